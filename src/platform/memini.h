#pragma once
// In-memory INI file. Keeps the order of sections and keys, compares section and
// key names ignoring case, and writes the whole file back on UpdateFile (atomically).
// Encoding: a byte-order mark decides on load. Without one, a file whose bytes
// are valid UTF-8 and not plain ASCII is read as UTF-8 (as an editor on Linux
// saves it); otherwise the constructor's `fallback` applies (the ANSI code page
// unless told otherwise). The file is written in the encoding it was read in,
// UTF-8 always with its BOM.
#include "platform/stringlist.h"
#include "platform/textfile.h"

#include <QString>
#include <QStringList>
#include <QVector>
#include <memory>

class TMemIniFile {
public:
    // Loads `fileName` when it exists. Raises EFOpenError when it exists but
    // cannot be read; the file is never touched by a failed load.
    explicit TMemIniFile(const QString& fileName, TTextEncoding fallback = TTextEncoding::Ansi);

    const QString& FileName() const { return FFileName; }
    TTextEncoding Encoding() const { return FEncoding; }
    void SetEncoding(TTextEncoding enc) { FEncoding = enc; }
    // True when the file read had a BOM (or was written by us).
    bool HadBom() const { return FHadBom; }

    QString ReadString(const QString& section, const QString& ident, const QString& def) const;
    void WriteString(const QString& section, const QString& ident, const QString& value);
    // Decimal or "0x" hexadecimal; `def` when missing or not a number.
    int ReadInteger(const QString& section, const QString& ident, int def) const;
    void WriteInteger(const QString& section, const QString& ident, int value);
    bool ReadBool(const QString& section, const QString& ident, bool def) const;
    void WriteBool(const QString& section, const QString& ident, bool value);
    double ReadFloat(const QString& section, const QString& ident, double def) const;
    void WriteFloat(const QString& section, const QString& ident, double value);

    bool SectionExists(const QString& section) const;
    bool ValueExists(const QString& section, const QString& ident) const;
    // Key names of a section, in order.
    void ReadSection(const QString& section, TStringList& strings) const;
    void ReadSections(TStringList& strings) const;
    // The name=value lines of a section.
    void ReadSectionValues(const QString& section, TStringList& strings) const;
    void EraseSection(const QString& section);
    void DeleteKey(const QString& section, const QString& ident);
    void Clear();

    // The whole file as lines, and replacing the content from lines.
    void GetStrings(TStringList& list) const;
    void SetStrings(const TStringList& list);

    // Writes the file; raises on failure, leaving the old file intact.
    void UpdateFile();
    // Points the object at another file, optionally loading it.
    void Rename(const QString& fileName, bool reload);

private:
    struct Section {
        QString name;
        TStringList lines;
    };
    QString FFileName;
    TTextEncoding FEncoding;
    bool FHadBom = false;
    QVector<std::shared_ptr<Section>> FSections;

    void load();
    const Section* find(const QString& name) const;
    Section* find(const QString& name);
    Section& addSection(const QString& name);
};
