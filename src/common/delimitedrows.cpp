#include "common/delimitedrows.h"

namespace {

const QChar Quote(u'"');

bool isLineBreak(QChar c)
{
    return c == u'\r' || c == u'\n';
}

// The length of the line break at `at`: 2 for CR LF, 1 for a lone CR or LF.
qsizetype lineBreakLength(const QString& text, qsizetype at)
{
    if (at >= text.size() || !isLineBreak(text[at])) return 0;
    return text[at] == u'\r' && at + 1 < text.size() && text[at + 1] == u'\n' ? 2 : 1;
}

// Reads the field that starts at `at` into `value` and returns where it ends:
// at the delimiter or line break after it, or at the end of the text.
qsizetype readField(const QString& text, qsizetype at, QChar delimiter, QString& value)
{
    const qsizetype n = text.size();
    if (at < n && text[at] == Quote) {
        QString inner;
        qsizetype j = at + 1;
        while (j < n) {
            if (text[j] != Quote) {
                inner += text[j++];
            } else if (j + 1 < n && text[j + 1] == Quote) {
                inner += Quote;
                j += 2;
            } else {
                ++j;
                if (j == n || text[j] == delimiter || isLineBreak(text[j])) {
                    value = inner;
                    return j;
                }
                break;   // text after the closing quote: not a quoted field
            }
        }
    }
    qsizetype j = at;
    while (j < n && text[j] != delimiter && !isLineBreak(text[j])) ++j;
    value = text.mid(at, j - at);
    return j;
}

// Calls onRow(start, length, fields) for every row of the text.
template <typename OnRow>
void forEachRow(const QString& text, QChar delimiter, OnRow onRow)
{
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        const qsizetype start = i;
        QStringList fields;
        for (;;) {
            QString value;
            i = readField(text, i, delimiter, value);
            fields << value;
            if (i < n && text[i] == delimiter) ++i;
            else break;
        }
        onRow(start, i - start, std::move(fields));
        i += lineBreakLength(text, i);
    }
}

} // namespace

QStringList SplitDelimitedRows(const QString& text, QChar delimiter)
{
    QStringList rows;
    forEachRow(text, delimiter, [&](qsizetype start, qsizetype length, QStringList&&) {
        rows << text.mid(start, length);
    });
    return rows;
}

QVector<QStringList> SplitDelimitedTable(const QString& text, QChar delimiter)
{
    QVector<QStringList> rows;
    forEachRow(text, delimiter, [&](qsizetype, qsizetype, QStringList&& fields) { rows << std::move(fields); });
    return rows;
}
