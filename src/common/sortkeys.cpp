/*
 * Builds and compares four-slot sort keys for grid rows, each slot holding a cell's text and a
 * number read from it, and orders rows slot by slot.
 */
#include "common/sortkeys.h"

#include "common/numbertexts.h"

void SetGridSortKey(int slot, GridSortEntry& entry, const QString& cellText, const void* cellObject,
                    bool useObjects)
{
    if (slot < 0 || slot > 3) return;
    entry.Texts[slot] = cellText;
    if (useObjects) {
        entry.Numbers[slot] = double(quint32(reinterpret_cast<quintptr>(cellObject)));
        return;
    }
    const double v = StrToFloatLenient(cellText, GridSortNoNumber);
    // The parse failed when it fell below -1e300; the first character may then be a prefix: "A10"
    // gives 10 + 65 × 1000 = 65010.
    if (v >= GridSortFailedBelow) {
        entry.Numbers[slot] = v;
        return;
    }
    double number = GridSortNoNumber;
    if (cellText.size() >= 2) {
        const double rest = StrToFloatLenient(cellText.mid(1), GridSortNoNumber);
        if (rest > GridSortFailedBelow) number = rest + cellText[0].unicode() * GridSortPrefixWeight;
    }
    entry.Numbers[slot] = number;
}

void ClearGridSortKey(int slot, GridSortEntry& entry)
{
    if (slot < 0 || slot > 3) return;
    entry.Texts[slot].clear();
    entry.Numbers[slot] = 0;
}

qint32 CompareGridSortEntries(const GridSortEntry& a, const GridSortEntry& b)
{
    for (int slot = 0; slot < 4; ++slot) {
        // Numbers decide first; equal numbers fall back to case-sensitive text, and only keys
        // equal in all four slots fall back to row order.
        const double d = a.Numbers[slot] - b.Numbers[slot];
        if (d > 0) return 1;
        if (d < 0) return -1;
        const int c = QString::compare(a.Texts[slot], b.Texts[slot], Qt::CaseSensitive);
        if (c != 0) return c;
    }
    return a.Row < b.Row ? -1 : a.Row > b.Row ? 1 : 0;
}
