/*
 * Implements the shared TEncoding singletons. UTF-8, ASCII and Latin-1 are coded directly, UTF-16
 * and UTF-32 use Qt's converters with a stored byte-order mark, and 932 and 1252 use the code-page
 * functions. Each accessor returns a function-local static built on first use. GetEncoding maps a
 * CodePage() number back to the same instance, and Default follows the ANSI code page in force at
 * the time of each call.
 */
#include "platform/encoding.h"
#include "platform/codepage.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace {

// One byte per character for code points below `limit`, "?" for the others
// (a surrogate pair counts as one character).
QByteArray singleByteBytes(const QString& t, char16_t limit)
{
    QByteArray r;
    r.reserve(t.size());
    for (qsizetype i = 0; i < t.size(); ++i) {
        const char16_t c = t[i].unicode();
        // A valid surrogate pair consumes both units. The high surrogate is at least 0xD800, which
        // is above both limits, so "a😀" encodes as "a?". A lone surrogate also becomes "?".
        if (QChar::isHighSurrogate(c) && i + 1 < t.size() && t[i + 1].isLowSurrogate()) ++i;
        r.append(c < limit ? char(c) : '?');
    }
    return r;
}

class Utf8Encoding : public TEncoding {
public:
    QByteArray GetBytes(const QString& t) const override { return t.toUtf8(); }
    QString GetString(const QByteArray& b) const override { return QString::fromUtf8(b); }
    QByteArray GetPreamble() const override { return QByteArrayLiteral("\xEF\xBB\xBF"); }
    int CodePage() const override { return 65001; }
};

class AsciiEncoding : public TEncoding {
public:
    // Characters outside 7-bit ASCII become "?" both ways.
    QByteArray GetBytes(const QString& t) const override { return singleByteBytes(t, 0x80); }
    QString GetString(const QByteArray& b) const override
    {
        QString r;
        r.reserve(b.size());
        // Each byte of 0x80 or above turns into one "?".
        for (char c : b) r.append(uchar(c) < 0x80 ? QChar(uchar(c)) : QChar('?'));
        return r;
    }
    int CodePage() const override { return 20127; }
};

class Latin1Encoding : public TEncoding {
public:
    QByteArray GetBytes(const QString& t) const override { return singleByteBytes(t, 0x100); }
    QString GetString(const QByteArray& b) const override { return QString::fromLatin1(b); }
    int CodePage() const override { return 28591; }
};

class QtEncoding : public TEncoding {
public:
    QtEncoding(QStringConverter::Encoding e, const char* bom, int bomLen, int cp)
        : FEnc(e), FBom(bom, bomLen), FCp(cp) {}
    // A fresh converter is made for each call, so no state carries from one call to the next.
    QByteArray GetBytes(const QString& t) const override { return QStringEncoder(FEnc).encode(t); }
    QString GetString(const QByteArray& b) const override { return QStringDecoder(FEnc).decode(b); }
    QByteArray GetPreamble() const override { return FBom; }
    int CodePage() const override { return FCp; }
private:
    QStringConverter::Encoding FEnc;
    QByteArray FBom;
    int FCp;
};

class CodePageEncoding : public TEncoding {
public:
    explicit CodePageEncoding(TAnsiCodePage cp) : FCp(cp) {}
    QByteArray GetBytes(const QString& t) const override { return EncodeCodePage(t, FCp); }
    QString GetString(const QByteArray& b) const override { return DecodeCodePage(b, FCp); }
    // Returns the same number GetEncoding accepts, so GetEncoding(e->CodePage()) gives back the
    // same instance for every encoding here.
    int CodePage() const override { return FCp == TAnsiCodePage::CP932 ? 932 : 1252; }
private:
    TAnsiCodePage FCp;
};

} // namespace

const TEncoding* TEncoding::UTF8() { static const Utf8Encoding e; return &e; }
const TEncoding* TEncoding::ASCII() { static const AsciiEncoding e; return &e; }
const TEncoding* TEncoding::Latin1() { static const Latin1Encoding e; return &e; }
const TEncoding* TEncoding::Unicode()
{
    static const QtEncoding e(QStringConverter::Utf16LE, "\xFF\xFE", 2, 1200);
    return &e;
}
const TEncoding* TEncoding::BigEndianUnicode()
{
    static const QtEncoding e(QStringConverter::Utf16BE, "\xFE\xFF", 2, 1201);
    return &e;
}
const TEncoding* TEncoding::UTF32()
{
    // The length is passed explicitly because the mark contains zero bytes, which would end a
    // C-string copy early.
    static const QtEncoding e(QStringConverter::Utf32LE, "\xFF\xFE\x00\x00", 4, 12000);
    return &e;
}

static const TEncoding* cp932() { static const CodePageEncoding e(TAnsiCodePage::CP932); return &e; }
static const TEncoding* cp1252() { static const CodePageEncoding e(TAnsiCodePage::CP1252); return &e; }

// Decided on every call, so after SetAnsiCodePage this returns the other instance; both instances
// persist.
const TEncoding* TEncoding::Default() { return AnsiCodePage() == TAnsiCodePage::CP932 ? cp932() : cp1252(); }

const TEncoding* TEncoding::GetEncoding(int codePage)
{
    switch (codePage) {
    case 65001: return UTF8();
    case 20127: return ASCII();
    case 1200: return Unicode();
    case 1201: return BigEndianUnicode();
    case 12000: return UTF32();
    // UTF-32 BE has no named accessor and is reachable only through this case.
    case 12001: {
        static const QtEncoding e(QStringConverter::Utf32BE, "\x00\x00\xFE\xFF", 4, 12001);
        return &e;
    }
    case 28591: return Latin1();
    case 932: return cp932();
    case 1252: return cp1252();
    // Callers must check for null; any number not listed here gives no encoding.
    default: return nullptr;
    }
}
