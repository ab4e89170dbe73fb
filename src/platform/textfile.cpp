#include "platform/textfile.h"
#include "platform/codepage.h"
#include "platform/exceptions.h"
#include "platform/fileops.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringEncoder>

TTextFileContent DecodeText(const QByteArray& bytes, TTextEncoding fallback)
{
    TTextFileContent r;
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
    return {};
}

bool IsValidUtf8(const QByteArray& bytes)
{
    QStringDecoder dec(QStringDecoder::Utf8);
    (void)dec.decode(bytes);
    return !dec.hasError();
}

TTextFileContent ReadTextFile(const QString& fileName, TTextEncoding fallback, bool missingOk)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly)) {
        if (missingOk && !QFileInfo::exists(fileName)) {
            TTextFileContent r;
            r.encoding = fallback;
            return r;
        }
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, f.errorString()));
    }
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError)
        throw EReadError(QStringLiteral("Cannot read file \"%1\". %2").arg(fileName, f.errorString()));
    return DecodeText(bytes, fallback);
}

void WriteTextFile(const QString& fileName, const QString& text, TTextEncoding enc, bool withBom)
{
    AtomicWriteFile(fileName, EncodeText(text, enc, withBom));
}
