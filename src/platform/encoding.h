#pragma once
// Text encodings as objects, for code that is handed "an encoding" to read or
// write text fields with (tag formats, the cache index). Instances are shared
// singletons and never freed.
#include <QByteArray>
#include <QString>

class TEncoding {
public:
    virtual ~TEncoding() = default;
    virtual QByteArray GetBytes(const QString& text) const = 0;
    // Invalid bytes decode to replacement characters; the read never stops.
    virtual QString GetString(const QByteArray& bytes) const = 0;
    // The byte-order mark of the encoding (empty for code pages).
    virtual QByteArray GetPreamble() const { return {}; }
    // Windows code page number: 65001 UTF-8, 20127 US-ASCII, 1200/1201 UTF-16
    // LE/BE, 12000/12001 UTF-32 LE/BE, 28591 Latin-1, 932, 1252.
    virtual int CodePage() const = 0;

    static const TEncoding* UTF8();
    static const TEncoding* ASCII();
    static const TEncoding* Unicode();            // UTF-16 LE
    static const TEncoding* BigEndianUnicode();   // UTF-16 BE
    static const TEncoding* UTF32();              // UTF-32 LE
    static const TEncoding* Latin1();             // ISO-8859-1, byte = code point
    // The ANSI code page of this run (see codepage.h).
    static const TEncoding* Default();
    // Any of the above by code page number; nullptr for an unknown one.
    static const TEncoding* GetEncoding(int codePage);
};
