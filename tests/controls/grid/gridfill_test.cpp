/*
 * Tests the grid's automatic fill. RunFill writes the base texts into column 1 from row 20 and
 * extends the range down, or up for a negative count. It then calls FillAuto and reads back the
 * filled cells, nearest the base first. The cases cover series from two or more examples, single
 * values with and without Ctrl, dates, times and padded numbers. Other tests cover horizontal
 * fills, the preview hint and FillDown.
 */
#include "gridtestutil.h"

#include <QLocale>
#include <gtest/gtest.h>

namespace {

struct FillCase {
    QStringList base;
    int extra;         // rows filled beyond the base; negative fills upward
    TShiftState shift;
    QStringList expected;   // the filled cells, nearest the base first
};

QStringList RunFill(const FillCase& fc)
{
    // The C locale gives "." as the decimal separator and fixed number formatting, whatever the
    // system locale is.
    QLocale::setDefault(QLocale::c());
    TTestGrid g(3, 40);
    // Starting at row 20 leaves rows above for upward fills.
    const int top = 20;
    for (int i = 0; i < fc.base.size(); ++i) g.SetCells(1, top + i, fc.base[i]);
    const TGridRect base{1, top, 1, top + int(fc.base.size()) - 1};
    TGridRect range = base;
    if (fc.extra > 0) range.Bottom += fc.extra;
    else range.Top += fc.extra;
    g.FillAuto(fc.shift, base, range);
    QStringList out;
    if (fc.extra > 0)
        for (int r = base.Bottom + 1; r <= range.Bottom; ++r) out << g.Cells(1, r);
    else
        for (int r = base.Top - 1; r >= range.Top; --r) out << g.Cells(1, r);
    return out;
}

} // namespace

TEST(GridFill, SeriesFromExamples)
{
    // The step comes from the last two values: for 1, 2, 4 it is 2, giving 6 and 8. For 1.50, 1.75
    // it is 0.25, giving 2 and 2.25. A single number is copied unless Ctrl is held, while a single
    // "Track 1" counts up unless Ctrl is held.
    const FillCase cases[] = {
        {{"1", "2"}, 3, 0, {"3", "4", "5"}},
        {{"2", "1"}, 3, 0, {"0", "-1", "-2"}},
        {{"1", "2", "4"}, 2, 0, {"6", "8"}},
        {{"01", "03"}, 4, 0, {"05", "07", "09", "11"}},
        {{"1.5", "2"}, 3, 0, {"2.5", "3", "3.5"}},
        {{"Track 01", "Track 02"}, 8, 0,
         {"Track 03", "Track 04", "Track 05", "Track 06", "Track 07", "Track 08", "Track 09", "Track 10"}},
        {{"Disc 1 of 5", "Disc 2 of 5"}, 2, 0, {"Disc 2 of 5", "Disc 2 of 5"}},
        {{"a", "b"}, 2, 0, {"b", "b"}},
        {{"Track 1"}, 2, 0, {"Track 2", "Track 3"}},
        {{"Track 1"}, -2, 0, {"Track 0", "Track -1"}},
        {{"Track 1"}, 2, ssCtrl, {"Track 1", "Track 1"}},
        {{"5"}, 2, 0, {"5", "5"}},
        {{"5"}, 2, ssCtrl, {"6", "7"}},
        {{"5"}, -2, ssCtrl, {"4", "3"}},
        {{"12abc"}, 2, 0, {"13abc", "14abc"}},
        {{"1", "2"}, 2, ssCtrl, {"2", "2"}},   // Ctrl turns a pair into a copy
        {{"1", "2"}, -2, 0, {"0", "-1"}},      // upward the step runs back
        {{"2020/01/01", "2020/01/08"}, 2, 0, {"2020/01/15", "2020/01/22"}},
        {{"2020/01/31"}, 2, 0, {"2020/01/31", "2020/01/31"}},
        {{"2020/01/31"}, 2, ssCtrl, {"2020/02/01", "2020/02/02"}},
        {{"2020-01-01T10:00:00+09:00", "2020-01-01T11:00:00+09:00"}, 1, 0, {"2020-01-01T12:00:00+09:00"}},
        {{"2020/01/01 23:00:00", "2020/01/02 00:30:00"}, 1, 0, {"2020/01/02 02:00:00"}},
        {{"2020-01-01 10:00:00", "2020-01-02 10:00:00"}, 1, 0, {"2020-01-03"}},
        {{"2020.03.01", "2020.03.02"}, 1, 0, {"2020.03.03"}},
        {{"2020/13/01", "2020/13/02"}, 1, 0, {"2020/13/03"}},
        {{"2020_01_01", "2020_01_08"}, 1, 0, {"2020_01_15"}},
        // Padding keeps signs and fractions out of the zeros.
        {{"001", "000"}, 2, 0, {"-001", "-002"}},
        {{"1.50", "1.75"}, 2, 0, {"2", "2.25"}},
        {{"5.0"}, 2, 0, {"5.0", "5.0"}},
        // "nan" and "inf" are no numbers: they are copied.
        {{"nan"}, 1, ssCtrl, {"nan"}},
        {{"inf", "inf"}, 1, 0, {"inf"}},
    };
    // The joined base text labels a failing case.
    for (const FillCase& fc : cases) EXPECT_EQ(RunFill(fc), fc.expected) << fc.base.join(" | ").toStdString();
}

TEST(GridFill, HorizontalFillAndRangesInsideTheBase)
{
    TTestGrid g(10, 5);
    g.SetCells(1, 1, "x1");
    g.SetCells(2, 1, "x2");
    // The base is columns 1 to 2 of row 1, and the fill runs along the row to column 4.
    g.FillAuto(0, {1, 1, 2, 1}, {1, 1, 4, 1});
    EXPECT_EQ(g.Cells(3, 1), "x3");
    EXPECT_EQ(g.Cells(4, 1), "x4");
    g.FillAuto(0, {1, 1, 2, 1}, {1, 1, 2, 1});   // equal to the base: nothing written
    g.FillAuto(0, {1, 1, 4, 1}, {2, 1, 4, 1});   // inside the base: nothing written
    EXPECT_EQ(g.Cells(2, 1), "x2");
}

TEST(GridFill, HintPreviewsTheValueOfTheCell)
{
    TTestGrid g(3, 20);
    g.SetCells(1, 5, "Track 01");
    g.SetCells(1, 6, "Track 02");
    const TGridRect base{1, 5, 1, 6};
    QString hint = "unchanged";
    // Row 9 is three steps past the base's last row 6, whose value is 02, so the hint is 02 + 3 =
    // 05.
    g.FillHint(0, base, {1, 5, 1, 9}, 1, 9, hint);
    EXPECT_EQ(hint, "Track 05");
    // Row 3 is two rows above the base's top value 01, so the hint is 01 − 2 = −1, padded to two
    // digits after the sign.
    g.FillHint(0, base, {1, 3, 1, 6}, 1, 3, hint);
    EXPECT_EQ(hint, "Track -01");   // the zeros follow the sign
    hint = "unchanged";
    g.SetCells(1, 7, "Track 03");
    g.FillHint(0, {1, 5, 1, 7}, {1, 5, 1, 9}, 1, 6, hint);   // strictly inside the base
    // A hint for a cell inside the base leaves the string as it was.
    EXPECT_EQ(hint, "unchanged");
}

TEST(GridFill, FillDownCopiesTheTopRow)
{
    TTestGrid g(4, 6);
    g.SetCells(1, 1, "a");
    g.SetCells(2, 1, "b");
    // Copies row 1 of columns 1 to 2 into rows 2 to 4; row 5 lies outside the range and stays
    // empty.
    g.FillDown({1, 1, 2, 4});
    EXPECT_EQ(g.Column(1), QStringList({"a", "a", "a", "a", ""}));
    EXPECT_EQ(g.Column(2), QStringList({"b", "b", "b", "b", ""}));
    // FillDown records no undo step.
    EXPECT_FALSE(g.CanUndo());
}
