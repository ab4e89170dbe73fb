#include "platform/codepage.h"

#include <QLocale>
#include <QStringDecoder>
#include <QStringEncoder>
#include <algorithm>
#include <atomic>

static std::atomic<int> g_cp{-1};

TAnsiCodePage AnsiCodePageFromLocale()
{
    return QLocale::system().language() == QLocale::Japanese ? TAnsiCodePage::CP932 : TAnsiCodePage::CP1252;
}

TAnsiCodePage AnsiCodePage()
{
    int v = g_cp.load();
    if (v < 0) {
        v = int(AnsiCodePageFromLocale());
        g_cp.store(v);
    }
    return TAnsiCodePage(v);
}

void SetAnsiCodePage(TAnsiCodePage cp) { g_cp.store(int(cp)); }

// Windows-31J is Shift-JIS with the vendor extensions of code page 932.
static const char* codecName(TAnsiCodePage cp)
{
    return cp == TAnsiCodePage::CP932 ? "windows-31j" : "windows-1252";
}

static QString decodeWithConverter(const QByteArray& bytes, TAnsiCodePage cp)
{
    QStringDecoder dec(codecName(cp));
    if (!dec.isValid()) dec = QStringDecoder(cp == TAnsiCodePage::CP932 ? "Shift_JIS" : "ISO-8859-1");
    return dec.decode(bytes);
}

// Whether the code page's converter decodes every ASCII byte to the same
// character, asked once per code page.
static bool asciiDecodesAsItself(TAnsiCodePage cp)
{
    static const auto check = [](TAnsiCodePage page) {
        QByteArray ascii(128, Qt::Uninitialized);
        for (int i = 0; i < 128; ++i) ascii[i] = char(i);
        return decodeWithConverter(ascii, page) == QString::fromLatin1(ascii);
    };
    static const bool cp932 = check(TAnsiCodePage::CP932), cp1252 = check(TAnsiCodePage::CP1252);
    return cp == TAnsiCodePage::CP932 ? cp932 : cp1252;
}

QString DecodeCodePage(const QByteArray& bytes, TAnsiCodePage cp)
{
    // Tag texts are mostly ASCII: they need no converter.
    const bool ascii = std::all_of(bytes.cbegin(), bytes.cend(), [](char c) { return uchar(c) < 0x80; });
    if (ascii && asciiDecodesAsItself(cp)) return QString::fromLatin1(bytes);
    return decodeWithConverter(bytes, cp);
}

static QStringEncoder encoderFor(TAnsiCodePage cp)
{
    QStringEncoder enc(codecName(cp), QStringEncoder::Flag::Stateless);
    if (!enc.isValid()) enc = QStringEncoder(cp == TAnsiCodePage::CP932 ? "Shift_JIS" : "ISO-8859-1");
    return enc;
}

QByteArray EncodeCodePage(const QString& text, TAnsiCodePage cp)
{
    QStringEncoder enc = encoderFor(cp);
    QByteArray bytes = enc.encode(text);
    if (!enc.hasError()) return bytes;
    // A character the code page cannot hold becomes "?", as the system's own
    // conversion writes it; the converter's substitute would be a control byte.
    bytes.clear();
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype n = text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate() ? 2 : 1;
        QStringEncoder one = encoderFor(cp);
        const QByteArray b = one.encode(QStringView(text).mid(i, n));
        bytes += one.hasError() ? QByteArray("?") : b;
        i += n;
    }
    return bytes;
}

QString AnsiDecode(const QByteArray& bytes) { return DecodeCodePage(bytes, AnsiCodePage()); }
QByteArray AnsiEncode(const QString& text) { return EncodeCodePage(text, AnsiCodePage()); }

bool IsAnsiEncodable(const QString& text) { return AnsiDecode(AnsiEncode(text)) == text; }
