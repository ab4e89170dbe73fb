#include "ui/clipboard/clipboardtext.h"

#include "common/delimitedrows.h"
#include "common/delimitedtext.h"
#include "platform/stringlist.h"

const QString kPasteLineBreakMarker = QStringLiteral("\\n_CRCell");

QString FormatClipboardCell(const QString& text, bool noQuote)
{
    if (text.isEmpty()) return text;
    QString t = text;
    if (t.contains(u'\n')) t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // A paste takes a cell that opens with a quote for a quoted one, so such a
    // cell is quoted too, as one with a line break or a TAB.
    if (t.contains(u'\n') || t.contains(u'\t') || t.startsWith(u'"') || !noQuote) t = QuoteIfNeeded(t, u'\t', u'"');
    return t;
}

QVector<QStringList> SplitPastedRows(const TStringList& rows)
{
    QVector<QStringList> table;
    table.reserve(rows.Count());
    for (int i = 0; i < rows.Count(); ++i) {
        // The reader has put markers in place of the line breaks inside cells,
        // so each row is one line of the table.
        const QVector<QStringList> one = SplitDelimitedTable(rows[i], u'\t');
        table.append(one.isEmpty() ? QStringList{QString()} : one.first());
    }
    return table;
}

void RepeatOverSelection(QVector<QStringList>& table, int selRows, int selCols)
{
    if (table.size() != 1 || selRows <= 1) return;
    QStringList& row = table.first();
    if (row.size() == 1 && selCols > 1) {
        const QString cell = row.first();
        while (row.size() < selCols) row.append(cell);
    }
    const QStringList copy = row;
    while (table.size() < selRows) table.append(copy);
}
