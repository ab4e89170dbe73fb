/*
 * Checks the grid's sorting. Numbers compare numerically and texts with or without case, and a
 * mixed column keeps one consistent order. The current row follows its data through a large sort,
 * and fixed columns move only with SortWithFixed. A throwing comparison must release both the
 * update lock and the busy cursor.
 */
#include "gridtestutil.h"

#include <QGuiApplication>
#include <QLocale>
#include <gtest/gtest.h>

TEST(GridSort, NumbersNumericallyTextsIgnoringCase)
{
    QLocale::setDefault(QLocale::c());
    TTestGrid g(3, 2);
    g.SortCol = 1;
    g.SetColumn(1, {"10", "9", "100"});
    g.Sort();
    EXPECT_EQ(g.Column(1), QStringList({"9", "10", "100"}));
    g.SortReverse = true;
    g.Sort();
    EXPECT_EQ(g.Column(1), QStringList({"100", "10", "9"}));
    g.SortReverse = false;
    g.SetColumn(1, {"b", "B", "a"});
    g.SortIgnoreCase = false;
    g.Sort();
    // Case-sensitive order puts "B" before "a" and "b". Comparing a row with itself gives 0, and
    // with case ignored rows 1 and 3, "B" and "b", compare equal.
    EXPECT_EQ(g.Column(1), QStringList({"B", "a", "b"}));
    EXPECT_EQ(TVkGridModel::DefaultSortCompare(g, 1, 1), 0);
    g.SortIgnoreCase = true;
    EXPECT_EQ(TVkGridModel::DefaultSortCompare(g, 1, 3), 0);   // B and b
}

TEST(GridSort, MixedColumnIsAnOrderAndNanIsText)
{
    TTestGrid g(3, 2);
    g.SortCol = 1;
    g.SetColumn(1, {"nan", "inf", "3", "x", "-2", "10"});
    g.Sort();
    // Numbers, "inf" among them, come first in numeric order, followed by texts, "nan" among them,
    // in text order.
    EXPECT_EQ(g.Column(1), QStringList({"-2", "3", "10", "inf", "nan", "x"}));
    for (int a = 1; a < g.RowCount(); ++a) EXPECT_EQ(TVkGridModel::DefaultSortCompare(g, a, a), 0);
}

TEST(GridSort, TenThousandRowsCurrentRowFollowsItsData)
{
    for (bool numeric : {true, false}) {
        TTestGrid g(4, 2);
        g.SortCol = 2;
        QStringList texts;
        for (int i = 0; i < 10000; ++i) {
            // Scatters values over the rows so that the column starts unsorted. Column 3 holds
            // each row's text plus "!", which shows that whole rows move.
            const int v = (i * 7919) % 10007;
            texts << (numeric ? QString::number(v) : QString("t%1").arg(v));
        }
        g.SetColumn(2, texts);
        for (int r = 1; r < g.RowCount(); ++r) g.SetCells(3, r, g.Cells(2, r) + "!");
        g.SetCol(2);
        g.SetRow(1234);
        const QString current = g.Cells(2, 1234);
        g.Sort();
        // The text that was in row 1234 must now be found at the new current row.
        EXPECT_EQ(g.Cells(2, g.Row()), current);
        EXPECT_EQ(g.Col(), 2);
        for (int r = 2; r < g.RowCount(); ++r) {
            ASSERT_LE(TVkGridModel::DefaultSortCompare(g, r - 1, r), 0) << r;
            ASSERT_EQ(g.Cells(3, r), g.Cells(2, r) + "!");   // whole rows move
        }
        EXPECT_EQ(g.UpdateCount(), 0);
    }
}

TEST(GridSort, WithoutASortColumnRowsStayInPlace)
{
    TTestGrid g(3, 2);
    g.SetColumn(1, {"c", "a", "b", "a", "c"});
    g.SetColumn(2, {"1", "2", "3", "4", "5"});
    g.SetRow(2);
    g.SortCol = -1;
    g.Sort();
    EXPECT_EQ(g.Column(1), QStringList({"c", "a", "b", "a", "c"}));
    EXPECT_EQ(g.Column(2), QStringList({"1", "2", "3", "4", "5"}));
    EXPECT_EQ(g.Row(), 2);
}

TEST(GridSort, FixedColumnsMoveOnlyWithSortWithFixed)
{
    TTestGrid g(3, 2);
    g.SortCol = 1;
    g.SetColumn(1, {"b", "a"});
    g.SetCells(0, 1, "row1");
    g.SetCells(0, 2, "row2");
    g.Sort();
    EXPECT_EQ(g.Cells(0, 1), "row1");
    g.SortReverse = true;
    g.SortWithFixed = true;
    g.Sort();
    // Reversing "a", "b" gives "b", "a", and with SortWithFixed the fixed column's "row2" travels
    // with its row to row 1.
    EXPECT_EQ(g.Column(1), QStringList({"b", "a"}));
    EXPECT_EQ(g.Cells(0, 1), "row2");
}

namespace {
int ThrowingCompare(TVkGridModel&, int, int)
{
    throw std::runtime_error("compare");
}
} // namespace

TEST(GridSort, ThrowingComparisonLeavesNoLockOrBusyCursor)
{
    TTestGrid g(3, 10);
    g.SortCol = 1;
    EXPECT_THROW(g.CustomSort(&ThrowingCompare), std::runtime_error);
    EXPECT_EQ(g.UpdateCount(), 0);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    // Through Sort as well (the busy cursor is restored).
    struct Grid : TTestGrid {
        // Throws from CustomSort so that the test reaches the cursor handling in Sort.
        void CustomSort(TGridSortCompare) override { throw std::runtime_error("sort"); }
    } h;
    h.SortCol = 1;
    EXPECT_THROW(h.Sort(), std::runtime_error);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST(GridSort, SortEnabledNeedsAFixedRow)
{
    TTestGrid g;
    // With no fixed row, SetSortEnabled(true) has no effect.
    g.SetFixedRows(0);
    g.SetSortEnabled(true);
    EXPECT_FALSE(g.SortEnabled());
    g.SetFixedRows(1);
    g.SetSortEnabled(true);
    EXPECT_TRUE(g.SortEnabled());
}
