/*
 * Builds the first-letter jump entries of a filter list and the grid of columns and rows that lays
 * them out.
 */
#include "model/filters/jumplist.h"

#include "model/filters/filteritems.h"

QList<TJumpEntry> BuildJumpEntries(const QStringList& itemTexts)
{
    QList<TJumpEntry> out{{QStringLiteral(" すべて"), 0}};
    QString last;
    // Item 0 is the all item, covered by the fixed first entry, so the walk starts at 1.
    for (int i = 1; i < itemTexts.size(); ++i) {
        const QString& text = itemTexts[i];
        if (text == FilterNoValueText) continue;
        const QString part = text.section(QLatin1Char('\t'), -1);
        if (part.isEmpty()) continue;
        // A surrogate pair is one character.
        const int len = part.at(0).isHighSurrogate() && part.size() > 1 ? 2 : 1;
        const QString first = part.left(len).toUpper();
        if (first == last) continue;
        last = first;
        out.append({first, i});
    }
    return out;
}

TJumpLayout JumpListLayout(int count)
{
    TJumpLayout l;
    l.Columns = 1;
    l.Rows = count;
    while (l.Rows > 16) {
        ++l.Columns;
        l.Rows = count / l.Columns;
    }
    // Example: 40 entries give 2 columns of 20, then 3 of 13; the remainder 1 leaves 13 - 1 = 12 >
    // 3, so rows become 14 and 3 × 14 holds all 40.
    const int r = count % l.Columns;
    if (r > 0) {
        if (l.Rows - r > l.Columns) ++l.Rows;
        else ++l.Columns;
    }
    return l;
}
