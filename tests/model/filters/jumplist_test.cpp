/*
 * Checks the jump list built from filter item texts and the grid it is laid out in.
 */
#include "model/filters/jumplist.h"

#include <gtest/gtest.h>

// One entry per upper-cased first letter of the text after the last tab. The all item keeps its
// entry with the count stripped. Empty texts and the no-value item give none. Index is the first
// item with that letter, so "Zed\tbanana" is filed under B.
TEST(JumpList, OneEntryPerFirstLetterOfTheLastPart)
{
    const QList<TJumpEntry> e =
        BuildJumpEntries({" すべて(5項目)", "apple", "Avocado", "Zed\tbanana", "", "cherry", "(未定義)"});
    QStringList texts;
    QList<int> indexes;
    for (const TJumpEntry& x : e) {
        texts << x.Text;
        indexes << x.Index;
    }
    EXPECT_EQ(texts, QStringList({" すべて", "A", "B", "C"}));
    EXPECT_EQ(indexes, QList<int>({0, 1, 3, 5}));
}

TEST(JumpList, LayoutAddsColumnsBeyondSixteenRows)
{
    const struct {
        int n, cols, rows;
    } cases[] = {{2, 1, 2}, {16, 1, 16}, {17, 2, 9}, {35, 3, 12}, {33, 2, 17}, {40, 3, 14}};
    for (const auto& c : cases) {
        const TJumpLayout l = JumpListLayout(c.n);
        EXPECT_EQ(l.Columns, c.cols) << c.n;
        EXPECT_EQ(l.Rows, c.rows) << c.n;
        EXPECT_GE(l.Columns * l.Rows, c.n) << c.n;
    }
}
