/*
 * Brings clipboard HTML bytes into one form in three steps. toUtf8 turns UTF-16 into UTF-8 or
 * drops a UTF-8 byte-order mark. stripWindowsHeader then cuts away the description lines. Last,
 * NormalizeHtmlClipboardData turns LF into CR LF. The order matters: the header is searched as
 * ASCII bytes, so the data must be UTF-8 first.
 */
#include "common/htmlclipboarddata.h"

#include <QList>
#include <QString>

namespace {

// UTF-16 by byte-order mark, or by a zero byte beside the first characters
// (markup starts with ASCII, which UTF-16 writes with a zero byte).
QByteArray toUtf8(const QByteArray& data)
{
    if (data.size() >= 2) {
        const auto b0 = quint8(data[0]), b1 = quint8(data[1]);
        // A zero second byte after a non-zero first one reads as little-endian: "<" is 3C 00.
        const bool le = (b0 == 0xFF && b1 == 0xFE) || (b0 != 0 && b1 == 0);
        const bool be = (b0 == 0xFE && b1 == 0xFF) || (b0 == 0 && b1 != 0);
        if (le || be) {
            const bool bom = (b0 == 0xFF && b1 == 0xFE) || (b0 == 0xFE && b1 == 0xFF);
            const QByteArray body = data.mid(bom ? 2 : 0);
            // An odd last byte is dropped.
            const qsizetype units = body.size() / 2;
            QString text(units, Qt::Uninitialized);
            for (qsizetype i = 0; i < units; ++i) {
                const auto lo = quint8(body[2 * i + (le ? 0 : 1)]);
                const auto hi = quint8(body[2 * i + (le ? 1 : 0)]);
                text[i] = QChar(char16_t((hi << 8) | lo));
            }
            return text.toUtf8();
        }
    }
    // Without this, the "Version:" test below would fail on data that starts with a UTF-8 mark.
    if (data.startsWith("\xEF\xBB\xBF")) return data.mid(3);
    return data;
}

// The value of a "Name:number" description line, -1 when absent or no number.
qint64 headerOffset(const QByteArray& header, const QByteArray& name)
{
    for (const QByteArray& line : header.split('\n')) {
        const QByteArray l = line.trimmed();
        // The first line with the name wins, and the name is matched in its exact letter case.
        if (!l.startsWith(name + ':')) continue;
        bool ok = false;
        const qint64 v = l.mid(name.size() + 1).trimmed().toLongLong(&ok);
        return ok ? v : -1;
    }
    return -1;
}

QByteArray stripWindowsHeader(const QByteArray& data)
{
    if (!data.startsWith("Version:")) return data;
    const qsizetype firstTag = data.indexOf('<');
    // Description lines with no markup behind them give empty data.
    if (firstTag < 0) return {};
    const QByteArray header = data.left(firstTag);
    qint64 start = headerOffset(header, "StartHTML");
    qint64 end = headerOffset(header, "EndHTML");
    // The offsets count bytes of the converted data. For example, with the first tag at 105,
    // StartHTML 105 and EndHTML 300 in 400 bytes, bytes 105 to 299 are kept.
    if (start < firstTag || start > data.size()) start = firstTag;
    if (end <= start || end > data.size()) end = data.size();
    return data.mid(start, end - start);
}

} // namespace

QByteArray NormalizeHtmlClipboardData(const QByteArray& data)
{
    QByteArray html = stripWindowsHeader(toUtf8(data));
    // The line ends are left alone when any CR LF is already present.
    if (!html.contains("\r\n")) html.replace("\n", "\r\n");
    return html;
}
