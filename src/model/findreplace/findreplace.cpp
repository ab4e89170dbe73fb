/*
 * Turns the dialog options into engine flags and carries out find steps and replacements over the
 * search range through TFindCells. FindStep reads FindStart once and resets it to fsNextCell, so
 * only the first step after the start has been set begins at the saved cell or the range start.
 * Replacing goes cell by cell: ReplaceAll calls ReplaceInCell for each replaceable cell of the
 * range.
 */
#include "model/findreplace/findreplace.h"

#include "model/table/cellkeys.h"

RegFindRepFlags FindFlags(const TFindOptions& o)
{
    RegFindRepFlags flags = rfMultiLine;
    if (o.MatchCase) flags |= rfMatchCase;
    if (o.WholeWord) flags |= rfWholeWord;
    if (o.Regular) {
        flags |= rfRegular;
        if (o.IgnoreKana) flags |= rfIgnoreKana;
        if (o.IgnoreZen) flags |= rfIgnoreWidth;
    }
    return flags;
}

int FindStartIndex(const TSearchRange& range, TFindStart start, int startKey, int step)
{
    const int n = range.Count();
    if (n == 0) return -1;
    if (start == fsRangeStart) return 0;
    const int i = range.IndexOf(startKey);
    // The double modulo keeps C++'s negative remainder in range: with n = 5, i = 0 and step -1,
    // ((0 - 1) % 5 + 5) % 5 = 4, the last cell.
    if (i >= 0) return start == fsSavedCell ? i : ((i + step) % n + n) % n;
    if (startKey < range.KeyAt(0)) return 0;
    if (startKey > range.KeyAt(n - 1)) return n - 1;
    // UpperBound gives the first cell after the key, which is the next cell going forward; going
    // back, the cell before it is the next.
    const int j = range.UpperBound(startKey);
    return step > 0 ? j : j - 1;
}

bool CellTextMatches(const QString& shownText, const QString& pattern, RegFindRepFlags flags)
{
    QString text = shownText;
    // CR LF becomes LF so a multi-line cell matches patterns written with single line breaks.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return FindMatchFrom(text, pattern, flags, true, 0) > 0;
}

int TFindReplace::FindStep(TFindCells& cells, const QString& pattern, RegFindRepFlags flags, int step,
                           int currentKey, int savedKey)
{
    const TFindStart start = FindStart;
    FindStart = fsNextCell;
    // Any negative step counts as -1 and anything else as +1, so the walk moves one cell at a
    // time.
    step = step < 0 ? -1 : 1;
    const int s = FindStartIndex(Range, start, start == fsSavedCell ? savedKey : currentKey, step);
    if (s < 0) return -1;
    const int n = Range.Count();
    int i = s;
    do {
        const int key = Range.KeyAt(i);
        int col = 0, row = 0;
        SplitCellKey(key, col, row);
        if ((Mode != 1 || cells.CanReplace(col, row)) && CellTextMatches(cells.ShownText(col, row), pattern, flags))
            return key;
        i += step;
        if (i < 0) i = n - 1;
        else if (i >= n) i = 0;
    } while (i != s);
    return -1;
}

int TFindReplace::ReplaceInCell(TFindCells& cells, int col, int row, const QString& pattern,
                                const QString& replacement, RegFindRepFlags flags)
{
    QString text = cells.ShownText(col, row);
    const int k = ReplaceTextCRLF(text, pattern, replacement, flags);
    // No match leaves the cell unstored, so no undo item is made for it.
    if (k <= 0) return 0;
    // A refused store (a value the field cannot hold) replaced nothing.
    return cells.Store(col, row, text) ? k : 0;
}

int TFindReplace::ReplaceAll(TFindCells& cells, const QString& pattern, const QString& replacement,
                             RegFindRepFlags flags)
{
    int total = 0;
    const int n = Range.Count();
    for (int i = 0; i < n; ++i) {
        int col = 0, row = 0;
        SplitCellKey(Range.KeyAt(i), col, row);
        // Cells that may not be changed are skipped and add nothing to the total.
        if (!cells.CanReplace(col, row)) continue;
        total += ReplaceInCell(cells, col, row, pattern, replacement, flags);
    }
    return total;
}
