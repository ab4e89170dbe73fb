/*
 * Checks the info texts built for the list: counts with plural words, durations given in days,
 * byte sizes with a chosen unit, long paths shortened folder by folder, and the total lines for a
 * range of rows.
 */
#include "model/pictures/qtprint.h"
#include "model/pictures/infotexts.h"

#include <QLocale>
#include <gtest/gtest.h>

namespace {

class InfoTexts : public ::testing::Test {
protected:
    // Grouping and decimal signs depend on the default locale, so each test starts in US English
    // and the system locale comes back afterwards.
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void TearDown() override { QLocale::setDefault(QLocale::system()); }
};

TEST_F(InfoTexts, CountsAndDurations)
{
    // Zero and negative counts give an empty text, not "0 files".
    EXPECT_EQ(FormatCount(0, "file"), "");
    EXPECT_EQ(FormatCount(-3, "file"), "");
    EXPECT_EQ(FormatCount(1, "file"), "1 file");
    EXPECT_EQ(FormatCount(2, "file"), "2 files");
    EXPECT_EQ(FormatCount(1234, "file"), "1,234 files");

    // Durations are passed as fractions of a day, so one second is 1/86400; below an hour the text
    // is mm:ss, and from 10 days on the time of day is dropped.
    const double sec = 1.0 / 86400;
    const struct {
        double days;
        const char* text;
    } cases[] = {
        {0, "00:00"},
        {3599 * sec, "59:59"},
        {3600 * sec, "1:00:00"},
        {86399 * sec, "23:59:59"},
        {1 + (2 * 3600 + 3 * 60 + 4) * sec, "1 day+2:03:04"},
        {9 + 86399 * sec, "9 days+23:59:59"},
        {9.5, "9 days+12:00:00"},
        {10.5, "10 days"},
        {(4 * 60 + 5.4) * sec, "04:05"},   // fractions of a second are dropped
    };
    for (const auto& c : cases) EXPECT_EQ(FormatDuration(c.days), c.text) << c.days;
}

TEST_F(InfoTexts, SizesUseFourDigitsAfterChoosingTheUnit)
{
    // The unit goes up by 1024 each step, then four significant digits are kept: 1048575 bytes is
    // 1023.999 KB, shown as 1024KB, and 3457000 bytes is 3.2968 MB, shown as 3.297MB.
    const struct {
        double bytes;
        const char* text;
    } cases[] = {
        {0, "0B"},           {1023, "1023B"},          {1024, "1KB"},
        {1536, "1.5KB"},     {1048575, "1024KB"},      {3457000, "3.297MB"},
        {1073741824.0 * 3, "3GB"}, {1099511627776.0 * 12345, "1.235E+04TB"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatSize(c.bytes), c.text) << c.bytes;

    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(FormatSize(1536), "1,5KB");
    EXPECT_EQ(FormatGrouped(12345678), "12.345.678");
}

TEST_F(InfoTexts, PathGivesWayFolderByFolder)
{
    // The width of a text is its number of characters.
    const auto width = [](const QString& s) { return int(s.size()); };
    const QString path = "/music/Artist/Album/01.mp3";
    // Each step hides one more leading folder behind "/...", then the root slash goes, and last
    // only the file name is left.
    const char* steps[] = {"/music/Artist/Album/01.mp3", "/.../Artist/Album/01.mp3", "/.../Album/01.mp3",
                           "/.../01.mp3", ".../01.mp3", "01.mp3"};
    for (const char* step : steps)
        EXPECT_EQ(ShortenPath(path, int(strlen(step)), width), step);
    EXPECT_EQ(ShortenPath(path, 1, width), "01.mp3");   // the bare name even when it does not fit

    // A folder whose name starts with a dot is cut like any other.
    EXPECT_EQ(ShortenPath("/.hidden/abc/b.mp3", 16, width), "/.../abc/b.mp3");
    EXPECT_EQ(ShortenPath("relative/b.mp3", 10, width), ".../b.mp3");
}

TEST_F(InfoTexts, TotalsOfARange)
{
    // Count takes every row, but only rows marked true add their seconds and bytes: 50000 + 43784
    // = 93784 s is 1 day+2:03:04, and 3000000 + 1048576 = 4048576 bytes is 3.861MB.
    const QStringList lines = TotalsLines({{true, 3000000, 50000}, {false, 999, 999}, {true, 1048576, 43784}});
    EXPECT_EQ(lines, QStringList({"[Total]", "Count=3", "Time=1 day+2:03:04", "Size=3.861MB",
                                  "Size(bytes)=4,048,576"}));
    EXPECT_EQ(TotalsLines({{false, 0, 0}, {false, 0, 0}}),
              QStringList({"[Total]", "Count=2", "Time=00:00", "Size=0B", "Size(bytes)=0"}));
}

} // namespace
