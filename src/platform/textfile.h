#pragma once
// Reading and writing whole text files with the encoding rules of the program:
// a byte-order mark decides the encoding on read; without one the caller's
// default applies. Writes replace the file atomically.
#include <QByteArray>
#include <QString>

enum class TTextEncoding { Ansi, UTF8, UTF16LE, UTF16BE };

struct TTextFileContent {
    QString text;
    TTextEncoding encoding = TTextEncoding::Ansi;
    bool hadBom = false;
};

// Decodes bytes: BOM first, else `fallback`. With `utf8WhenValid` and an ANSI
// fallback, bytes without a mark that hold anything beyond ASCII and are valid
// UTF-8 are read as UTF-8 (what editors on Linux write); pure ASCII reads the
// same either way and keeps the fallback.
TTextFileContent DecodeText(const QByteArray& bytes, TTextEncoding fallback, bool utf8WhenValid = false);
// Encodes text, with the encoding's BOM when `withBom` (never for ANSI).
QByteArray EncodeText(const QString& text, TTextEncoding enc, bool withBom);
// True when the bytes are valid UTF-8 (no BOM needed).
bool IsValidUtf8(const QByteArray& bytes);

// Raises EFOpenError when the file exists but cannot be read; a missing file
// raises too unless `missingOk`, which gives empty content.
TTextFileContent ReadTextFile(const QString& fileName, TTextEncoding fallback, bool missingOk = false,
                              bool utf8WhenValid = false);
// Raises EFileError/EWriteError; the old file stays intact on failure.
void WriteTextFile(const QString& fileName, const QString& text, TTextEncoding enc, bool withBom);
