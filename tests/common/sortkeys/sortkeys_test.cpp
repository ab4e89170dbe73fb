/*
 * Tests grid sort keys: GetGridCellSortKey fills one of four slots of a GridSortEntry with a
 * cell's text and a number derived from it, or with the value of the cell's object pointer, and
 * CompareGridSortEntries orders entries slot by slot, with the row deciding last. FakeGrid
 * supplies the two lookups the key code calls, from maps keyed by column and row.
 */
#include "common/printers.h"
#include "common/sortkeys.h"

#include <QLocale>
#include <algorithm>
#include <gtest/gtest.h>
#include <map>

namespace {

// The two things sorting asks of a grid.
struct FakeGrid {
    std::map<std::pair<int, int>, QString> cells;
    std::map<std::pair<int, int>, void*> objects;
    // Unset cells read as empty text and unset objects as null.
    QString Cells(int c, int r) const { auto it = cells.find({c, r}); return it == cells.end() ? QString() : it->second; }
    void* Objects(int c, int r) const { auto it = objects.find({c, r}); return it == objects.end() ? nullptr : it->second; }
};

double keyOf(const QString& text)
{
    FakeGrid g;
    g.cells[{0, 0}] = text;
    GridSortEntry e;
    // Slot 0 from column 0, row 0, without objects; the text must be stored unchanged.
    GetGridCellSortKey(0, e, g, 0, 0, false);
    EXPECT_EQ(e.Texts[0], text);
    return e.Numbers[0];
}

// Sorts single-column cells and returns them in order.
QStringList sorted(const QStringList& cells)
{
    FakeGrid g;
    std::vector<GridSortEntry> entries(cells.size());
    for (int r = 0; r < cells.size(); ++r) {
        g.cells[{0, r}] = cells[r];
        entries[r].Row = r;
        GetGridCellSortKey(0, entries[r], g, 0, r, false);
        // Slots 1 to 3 use column -1, which clears them, so only slot 0 and then the row decide.
        for (int slot = 1; slot < 4; ++slot) GetGridCellSortKey(slot, entries[r], g, -1, r, false);
    }
    std::sort(entries.begin(), entries.end(),
              [](const GridSortEntry& a, const GridSortEntry& b) { return CompareGridSortEntries(a, b) < 0; });
    QStringList out;
    for (const auto& e : entries) out << cells[e.Row];
    return out;
}

} // namespace

TEST(SortKeys, CellNumbers)
{
    // The C locale keeps number parsing the same on every machine.
    QLocale::setDefault(QLocale::c());
    struct Case { const char* text; double number; };
    // A leading char before a number gives its char code times 1000 plus the number: "A10" is 65 x
    // 1000 + 10 = 65010 and "A1500" is 65000 + 1500 = 66500; text without digits gets
    // GridSortNoNumber.
    const Case cases[] = {
        {"12", 12}, {"-3.5", -3.5}, {" 7 ", 7}, {"A10", 65010}, {"B2", 66002}, {"a10", 97010}, {"A1500", 66500},
        {"#5", 35005}, {"x", GridSortNoNumber}, {"abc", GridSortNoNumber}, {"", GridSortNoNumber},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_DOUBLE_EQ(keyOf(c.text), c.number);
    }
}

TEST(SortKeys, Ordering)
{
    QLocale::setDefault(QLocale::c());
    // Numbers sort by value, not as text.
    EXPECT_EQ(sorted({"10", "9"}), (QStringList{"9", "10"}));
    EXPECT_EQ(sorted({"x10", "x9"}), (QStringList{"x9", "x10"}));
    // The prefix decides for numbers below 1000 only: A1500 (66500) comes after B2 (66002).
    EXPECT_EQ(sorted({"B2", "a10", "A10", "A1500"}), (QStringList{"A10", "B2", "A1500", "a10"}));
    // Cells without a number come first, in text order, then the numbers.
    EXPECT_EQ(sorted({"5", "abc", "", "x"}), (QStringList{"", "abc", "x", "5"}));
}

TEST(SortKeys, ObjectsEmptySlotsAndRows)
{
    FakeGrid g;
    g.cells[{1, 0}] = "text";
    g.objects[{1, 0}] = reinterpret_cast<void*>(quintptr(0x1234));
    GridSortEntry e;
    // With objects on, the number is the object pointer's value.
    GetGridCellSortKey(0, e, g, 1, 0, true);
    EXPECT_EQ(e.Texts[0], "text");
    EXPECT_DOUBLE_EQ(e.Numbers[0], double(0x1234));
    GetGridCellSortKey(1, e, g, 2, 0, true);   // no object
    EXPECT_DOUBLE_EQ(e.Numbers[1], 0);
    e.Texts[2] = "old";
    e.Numbers[2] = 5;
    GetGridCellSortKey(2, e, g, -1, 0, false);
    EXPECT_EQ(e.Texts[2], "");
    EXPECT_DOUBLE_EQ(e.Numbers[2], 0);

    GridSortEntry a, b;
    a.Row = 3;
    b.Row = 7;
    // With all slots equal the lower row comes first.
    EXPECT_LT(CompareGridSortEntries(a, b), 0);
    EXPECT_GT(CompareGridSortEntries(b, a), 0);
    b.Texts[3] = "a";   // a later slot decides when earlier ones are equal
    EXPECT_LT(CompareGridSortEntries(a, b), 0);
    // Slot 1 outranks slot 3, so the number set here overturns the text difference.
    a.Numbers[1] = 1;
    EXPECT_GT(CompareGridSortEntries(a, b), 0);
}
