/*
 * Converts between bytes and text for files. DecodeText takes the encoding from a byte-order mark,
 * else optionally UTF-8 when non-ASCII bytes form valid UTF-8, else the caller's fallback, and
 * reports which it used and whether a mark was there. EncodeText is the reverse, with an optional
 * mark. ReadTextFile and WriteTextFile add the file access: reading raises EFOpenError or
 * EReadError, and writing goes through AtomicWriteFile.
 */
#include "platform/textfile.h"
#include "platform/codepage.h"
#include "platform/exceptions.h"
#include "platform/fileops.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringEncoder>

namespace {

bool hasNonAscii(const QByteArray& bytes)
{
    // True on the first byte with its high bit set.
    for (const char c : bytes)
        if (uchar(c) >= 0x80) return true;
    return false;
}

} // namespace

TTextFileContent DecodeText(const QByteArray& bytes, TTextEncoding fallback, bool utf8WhenValid)
{
    TTextFileContent r;
    // The mark is stripped, so the decoded text never starts with it.
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        r.encoding = TTextEncoding::UTF8;
        r.hadBom = true;
        r.text = QString::fromUtf8(bytes.mid(3));
    } else if (bytes.startsWith("\xFF\xFE")) {
        r.encoding = TTextEncoding::UTF16LE;
        r.hadBom = true;
        r.text = QStringDecoder(QStringDecoder::Utf16LE).decode(bytes.mid(2));
    } else if (bytes.startsWith("\xFE\xFF")) {
        r.encoding = TTextEncoding::UTF16BE;
        r.hadBom = true;
        r.text = QStringDecoder(QStringDecoder::Utf16BE).decode(bytes.mid(2));
    } else if (utf8WhenValid && fallback == TTextEncoding::Ansi && hasNonAscii(bytes) && IsValidUtf8(bytes)) {
        r.encoding = TTextEncoding::UTF8;
        r.text = QString::fromUtf8(bytes);
    } else {
        r.encoding = fallback;
        switch (fallback) {
        case TTextEncoding::Ansi: r.text = AnsiDecode(bytes); break;
        case TTextEncoding::UTF8: r.text = QString::fromUtf8(bytes); break;
        case TTextEncoding::UTF16LE: r.text = QStringDecoder(QStringDecoder::Utf16LE).decode(bytes); break;
        case TTextEncoding::UTF16BE: r.text = QStringDecoder(QStringDecoder::Utf16BE).decode(bytes); break;
        }
    }
    return r;
}

QByteArray EncodeText(const QString& text, TTextEncoding enc, bool withBom)
{
    switch (enc) {
    case TTextEncoding::Ansi: return AnsiEncode(text);
    case TTextEncoding::UTF8: return (withBom ? QByteArray("\xEF\xBB\xBF") : QByteArray()) + text.toUtf8();
    case TTextEncoding::UTF16LE:
        return (withBom ? QByteArray("\xFF\xFE") : QByteArray()) + QStringEncoder(QStringEncoder::Utf16LE).encode(text);
    case TTextEncoding::UTF16BE:
        return (withBom ? QByteArray("\xFE\xFF") : QByteArray()) + QStringEncoder(QStringEncoder::Utf16BE).encode(text);
    }
    // Reached only for a value outside the enumerators, giving no bytes.
    return {};
}

bool IsValidUtf8(const QByteArray& bytes)
{
    // Strict: no overlong forms, no surrogates, nothing above U+10FFFF, and no
    // sequence cut off at the end.
    const auto* p = reinterpret_cast<const uchar*>(bytes.constData());
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n;) {
        const uchar b = p[i];
        if (b < 0x80) {
            ++i;
            continue;
        }
        int extra = 0;
        // The second-byte range rejects overlong forms (E0 80..9F, F0 80..8F), surrogates (ED
        // A0..BF) and code points above U+10FFFF (F4 90..BF).
        uchar low = 0x80, high = 0xBF;   // allowed range of the second byte
        if (b >= 0xC2 && b <= 0xDF) extra = 1;
        else if (b == 0xE0) extra = 2, low = 0xA0;
        else if (b == 0xED) extra = 2, high = 0x9F;
        else if (b >= 0xE1 && b <= 0xEF) extra = 2;
        else if (b == 0xF0) extra = 3, low = 0x90;
        else if (b == 0xF4) extra = 3, high = 0x8F;
        else if (b >= 0xF1 && b <= 0xF3) extra = 3;
        else return false;
        // The lead needs `extra` bytes after it; a lone C3 as the last byte leaves 1, equal to
        // extra, and fails.
        if (n - i <= extra) return false;
        if (p[i + 1] < low || p[i + 1] > high) return false;
        // Each remaining byte must have the form 10xxxxxx.
        for (int k = 2; k <= extra; ++k)
            if ((p[i + k] & 0xC0) != 0x80) return false;
        i += extra + 1;
    }
    return true;
}

TTextFileContent ReadTextFile(const QString& fileName, TTextEncoding fallback, bool missingOk, bool utf8WhenValid)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly)) {
        // Only a missing file with missingOk gives empty text in the fallback encoding; a file
        // that exists but cannot be opened still raises.
        if (missingOk && !QFileInfo::exists(fileName)) {
            TTextFileContent r;
            r.encoding = fallback;
            return r;
        }
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, f.errorString()));
    }
    const QByteArray bytes = f.readAll();
    // readAll returns what it got even on error, so the device error is checked here.
    if (f.error() != QFileDevice::NoError)
        throw EReadError(QStringLiteral("Cannot read file \"%1\". %2").arg(fileName, f.errorString()));
    return DecodeText(bytes, fallback, utf8WhenValid);
}

void WriteTextFile(const QString& fileName, const QString& text, TTextEncoding enc, bool withBom)
{
    // The whole text is encoded before anything is written.
    AtomicWriteFile(fileName, EncodeText(text, enc, withBom));
}
