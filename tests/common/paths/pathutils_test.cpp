/*
 * Tests path helpers: resolving an existing path to its long form, making relative paths absolute
 * against a base folder, doubling ampersands, and replacing chars that are not allowed in file
 * names either with full-width forms or by removing them.
 */
#include "common/pathutils.h"
#include "common/printers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(PathUtils, ToLongPathName)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("a b.mp3");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    EXPECT_EQ(ToLongPathName(file), file);
    EXPECT_EQ(ToLongPathName(dir.path()), dir.path());
    // A path that does not exist gives an empty string, as does an empty path.
    EXPECT_EQ(ToLongPathName(dir.filePath("missing.mp3")), QString());
    EXPECT_EQ(ToLongPathName(QString()), QString());
    // No length cap: a deep existing path comes back whole.
    QString deep = dir.path();
    for (int i = 0; i < 30; ++i) deep += "/folder_with_a_long_name";
    ASSERT_TRUE(QDir().mkpath(deep));
    EXPECT_EQ(ToLongPathName(deep), deep);
}

TEST(PathUtils, MakeAbsolutePath)
{
    const QString cwd = QDir::currentPath();
    struct Case { const char* path; const char* base; QString result; };
    // Relative paths are joined to the base and cleaned of "." and ".."; an empty base means the
    // current folder, and a relative base is taken from it too.
    const Case cases[] = {
        {"../b.mp3", "/music/x", "/music/b.mp3"},
        {"b.mp3", "/srv/share/m", "/srv/share/m/b.mp3"},
        {"b.mp3", "/srv/share/m/", "/srv/share/m/b.mp3"},
        {"./a/../b.mp3", "/m", "/m/b.mp3"},
        {"/b.mp3", "/music", "/b.mp3"},
        {"/x/../b.mp3", "/music", "/x/../b.mp3"},   // absolute: unchanged
        {"", "/music", ""},
        {"b.mp3", "", cwd + "/b.mp3"},
        {"b.mp3", "rel", cwd + "/rel/b.mp3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " in " + c.base);
        EXPECT_EQ(MakeAbsolutePath(c.path, c.base), c.result);
    }
    // MakeAbsolutePath must not change the current folder.
    EXPECT_EQ(QDir::currentPath(), cwd);
}

TEST(PathUtils, EscapeAmpersand)
{
    EXPECT_EQ(EscapeAmpersand("Tom & Jerry"), "Tom && Jerry");
    EXPECT_EQ(EscapeAmpersand("&&"), "&&&&");
    EXPECT_EQ(EscapeAmpersand("plain"), "plain");
}

TEST(PathUtils, ReplaceInvalidFileNameChars)
{
    // With true each invalid char becomes a full-width form; with false it is removed.
    EXPECT_EQ(ReplaceInvalidFileNameChars("AC/DC: Live?", true), QString::fromUtf8("AC／DC： Live？"));
    EXPECT_EQ(ReplaceInvalidFileNameChars("AC/DC: Live?", false), "ACDC Live");
    EXPECT_EQ(ReplaceInvalidFileNameChars("say \"hi\"", true), QString::fromUtf8("say ”hi”"));
    EXPECT_EQ(ReplaceInvalidFileNameChars("a\\b*c<d>e|f", true), QString::fromUtf8("a￥b＊c＜d＞e｜f"));
    EXPECT_EQ(ReplaceInvalidFileNameChars("a\\b*c<d>e|f\"", false), "abcdef");
    // One way only: full-width forms are never turned back.
    EXPECT_EQ(ReplaceInvalidFileNameChars(QString::fromUtf8("／："), false), QString::fromUtf8("／："));
}
