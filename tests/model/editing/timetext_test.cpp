// Date and time texts of the masked editors: chapter times, the switch
// between milliseconds and frames, stepping with carries, and the value a
// date editor gives back.
#include "model/editing/editmask.h"
#include "model/editing/timetext.h"

#include <gtest/gtest.h>

// Oversized parts carry upward, so 1:75:5 becomes 02:15:05. Digits past three in the fraction are
// cut (3456 gives 345). Parts that are not digits read as zero, and the underscore before 1 is
// ignored.
TEST(ChapterTime, PartsAreCountedInSecondsAndTheFractionKept)
{
    EXPECT_EQ(NormaliseChapterTime("1:75:5"), "02:15:05.00");
    EXPECT_EQ(NormaliseChapterTime(""), "00:00:00.00");
    EXPECT_EQ(NormaliseChapterTime("00:01:02.3456"), "00:01:02.345");
    EXPECT_EQ(NormaliseChapterTime("_1:x:07.5"), "01:00:07.5");
}

TEST(ChapterTime, FractionsSwitchBetweenMillisecondsAndFrames)
{
    // A three-digit fraction is read as milliseconds and becomes two-digit frames, and the reverse
    // also holds. At 25000, 500 ms rounds to frame 13, and frame 13 converts back to 520 ms. The
    // result is clamped: 999 ms at most, and a frame number always below the rate.
    const struct { const char* In; int Rate; const char* Out; } cases[] = {
        {"00:01:02.500", 25000, "00:01:02.13"},
        {"00:01:02.13", 25000, "00:01:02.520"},
        {"00:01:02.13", 29970, "00:01:02.434"},
        {"00:01:02.5_", 25000, "00:01:02.999"},   // 50 frames: held inside the second
        {"00:01:02.999", 25000, "00:01:02.24"},   // never the rate itself
        {"00:01:02.999", 29970, "00:01:02.29"},
        {"00:01:02", 25000, "00:01:02"},
        {"00:01:02.500", 0, "00:01:02.500"},
    };
    for (const auto& c : cases) EXPECT_EQ(ConvertTimeText(c.In, c.Rate), c.Out) << c.In << " @" << c.Rate;
}

TEST(DateTimeStep, PartUnderTheCaretStepsWithCarries)
{
    const QDate today(2024, 6, 10);
    // The caret position picks the part to step. At caret 10, 59.999 plus one carries into the
    // next minute. Stepping stops at zero, at 23:59:59.999, at year 1900 and at year 9999. A month
    // step from 31 January clamps to 28 February. An empty date is first filled with today, with
    // the day step at caret 9 added. With a rate, frame 24 plus one carries into the next second.
    const struct { const char* In; int Caret; int Step; int Rate; const char* Out; } cases[] = {
        {"00:00:59.999", 10, 1, 0, "00:01:00.000"},
        {"00:00:00.000", 10, -1, 0, "00:00:00.000"},
        {"00:01:00.500", 7, -1, 0, "00:00:59.500"},
        {"23:59:59.999", 10, 1, 0, "23:59:59.999"},   // cannot pass the last second of the day
        {"00:00:01.24_", 9, 1, 25000, "00:00:02.00"},
        {"00:00:01.98_", 9, 1, 0, "00:00:01.99"},
        {"2020-12-31T23:59:59", 18, 1, 0, "2021-01-01T00:00:00"},
        {"2020-03-01T00:10:00", 11, -1, 0, "2020-02-29T23:10:00"},
        {"2021-01-31T10:00:00", 5, 1, 0, "2021-02-28T10:00:00"},
        {"2020-12-15T__:__:__", 6, 1, 0, "2021-01-15T__:__:__"},
        {"1900-05-05T00:00:00", 2, -1, 0, "1900-05-05T00:00:00"},
        {"9999-12-31T00:00:00", 0, 1, 0, "9999-12-31T00:00:00"},
        {"9999-12-15T00:00:00", 5, 1, 0, "9999-12-15T00:00:00"},
        {"____-__-__T__:__:__", 9, 1, 0, "2024-06-11T__:__:__"},
        {"____-__-__T__:__:__", 10, 1, 0, "2024-06-10T__:__:__"},
        {"2020/05/06 10:00:00", 17, 1, 0, "2020/05/06 10:00:01"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StepDateTimePart(c.In, c.Caret, c.Step, c.Rate, today), c.Out) << c.In << " caret " << c.Caret;
}

TEST(DateTimeValue, EmptyTimeIsDroppedAndImpossibleDatesMendedOrRefused)
{
    // An empty time is dropped, and an empty month and day become 01. A month of 13 is mended to
    // 01. An impossible day such as 30 February returns the given fallback, and so does a fully
    // empty date. The slash form fills an empty time with zeros.
    const struct { const char* In; const char* Out; } cases[] = {
        {"2020-__-__T__:__:__", "2020-01-01"},
        {"____-__-__T__:__:__", "start"},
        {"2021-02-30T10:00:00", "start"},
        {"2021-13-05T10:00:00", "2021-01-05T10:00:00"},
        {"2021/05/06 __:__:__", "2021/05/06 00:00:00"},
        {"2021-05-06T10:20:30", "2021-05-06T10:20:30"},
    };
    for (const auto& c : cases) EXPECT_EQ(TakeDateTimeValue(c.In, "start"), c.Out) << c.In;
    // Empty fraction slots are cut, keeping two digits; three typed digits stay as they are.
    EXPECT_EQ(TakeChapterTime("00:01:02.5__"), "00:01:02.50");
    EXPECT_EQ(TakeChapterTime("00:01:02.500"), "00:01:02.500");
}

TEST(EditMask, DigitsFillSlotsAndLiteralsStay)
{
    const QString mask = "9999-99-99T99:99:99";
    // Digits fill the '9' slots in order, and empty slots show as '_'. The first non-digit ends
    // the fill, so "0x" leaves the day's second slot empty.
    EXPECT_EQ(MaskEditText(mask, "2020"), "2020-__-__T__:__:__");
    EXPECT_EQ(MaskEditText(mask, "2020-05-0xT"), "2020-05-0_T__:__:__");
    QString t = MaskEditText(mask, "");
    int caret = 3;
    ASSERT_TRUE(MaskTypeDigit(mask, t, caret, '7'));
    EXPECT_EQ(t, "___7-__-__T__:__:__");
    // The caret moves past the '-' literal after the written slot, so it lands at the next digit
    // slot.
    EXPECT_EQ(caret, 5);   // past the literal that follows
    caret = 4;
    ASSERT_TRUE(MaskTypeDigit(mask, t, caret, '1'));
    EXPECT_EQ(t, "___7-1_-__T__:__:__");
    caret = 19;
    // Caret 19 is past the last slot, so nothing is written and false is returned.
    EXPECT_FALSE(MaskTypeDigit(mask, t, caret, '1'));
    // Clearing slots 0 to 7 blanks every digit typed so far and gives back the empty mask text.
    MaskClearSlots(mask, t, 0, 7);
    EXPECT_EQ(t, MaskEditText(mask, ""));
    EXPECT_EQ(FullwidthToAscii(QChar(0xFF15)), QChar('5'));
}
