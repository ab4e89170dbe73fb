#include "common/captionfit.h"
#include "common/printers.h"
#include "common/recentlist.h"

#include <gtest/gtest.h>

namespace {
// One pixel per character keeps the widths easy to follow.
int charWidth(const QString& s) { return int(s.size()); }
} // namespace

TEST(RecentList, AddToMruList)
{
    struct Case { QStringList before; const char* text; int max; QStringList after; };
    const Case cases[] = {
        {{"b", "a"}, "A", 2, {"a", "b"}},            // found ignoring case, keeps its spelling
        {{"b", "a"}, "c", 2, {"c", "b"}},
        {{"b", "a"}, "c", 0, {"c", "b", "a"}},       // no limit
        {{"b", "a"}, "", 1, {"b", "a"}},             // empty text: nothing changes
        {{"x", "y", "z"}, "z", 2, {"z", "x"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TStringList l = TStringList::FromQStringList(c.before);
        EXPECT_EQ(AddToMruList(l, c.text, c.max), QString(c.text));
        EXPECT_EQ(l.ToQStringList(), c.after);
    }
}

TEST(CaptionFit, PathsLoseLeadingFolders)
{
    const QString path = "/aaaaaa/bb/ccc/file.mp3";
    struct Case { int width; const char* shown; };
    const Case cases[] = {
        {23, "/aaaaaa/bb/ccc/file.mp3"},
        {22, "/.../bb/ccc/file.mp3"},
        {19, "/.../ccc/file.mp3"},
        {16, "/.../file.mp3"},
        {12, ".../file.mp3"},
        {11, "file.mp3"},
        {3, "file.mp3"},                         // the last name is never cut
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        EXPECT_EQ(FitTextToWidth(path, c.width, charWidth, true), QString(c.shown));
    }
    EXPECT_EQ(FitTextToWidth("/music/", 100, charWidth, true), "/music");   // one trailing "/" goes
    EXPECT_EQ(FitTextToWidth("/", 100, charWidth, true), "/");
    EXPECT_EQ(FitTextToWidth("rel/a/b", 6, charWidth, true), ".../b");
}

TEST(CaptionFit, TextsLoseTheirEnd)
{
    EXPECT_EQ(FitTextToWidth("abcdefgh", 8, charWidth, false), "abcdefgh");
    EXPECT_EQ(FitTextToWidth("abcdefgh", 7, charWidth, false), "abcd...");
    EXPECT_EQ(FitTextToWidth("abcdefgh", 2, charWidth, false), "...");   // ends even when nothing fits
    EXPECT_EQ(FitTextToWidth(QString::fromUtf8("ab😀cd"), 5, charWidth, false), "ab...");   // no half pair
}

// (Setting the caption on a QAction needs a GUI application and is left to the
// window tests; the caption itself is built here.)
TEST(CaptionFit, Caption)
{
    EXPECT_EQ(RecentItemCaption("Rock & Roll", 10, 540, charWidth, false), "&A Rock && Roll");
    EXPECT_EQ(RecentItemCaption("/music/a&b/", 31, 360, charWidth, true), "&1F /music/a&&b");
    EXPECT_EQ(RecentItemCaption("abcdefgh", 0, 7, charWidth, false), "&0 abcd...");
}
