#include "tagconvertenv.h"
#include "model/tagconvert/namesfromtags.h"
#include "settings/optionstore.h"

namespace {

class NamesFromTags : public TagConvertTest {
protected:
    QString folder() { return MakeFolderName(tags, settings, names, *CurrentOptions()); }
    QString file() { return MakeFileName(tags, settings, names, *CurrentOptions()); }
};

const QStringList album = {"TPE1=Artist", "TALB=Album", "TDRC=2001"};

} // namespace

TEST_F(NamesFromTags, FolderFromDefaultTemplates)
{
    struct Case { QStringList lines; const char* expected; };
    const Case cases[] = {
        {album, "/music/in/Artist/(2001) Album"},
        {album + QStringList{"TPE2=Various", "TCMP=1"}, "/music/in/Comp/Album"},
        {album + QStringList{"TCMP=0"}, "/music/in/Artist/(2001) Album"},
        {{"TPE1=AC\\DC", "TALB=Album", "TDRC=2001"}, "/music/in/AC-DC/(2001) Album"},   // one folder
        {{"TPE1=AC/DC", "TALB=Album", "TDRC=2001"}, "/music/in/AC-DC/(2001) Album"},
        {{"TPE1=Two\r\nLines", "TALB=Album"}, "/music/in/Two-Lines/() Album"},
        {{"TPE1=日本の歌手", "TALB=アルバム", "TDRC=2001"}, "/music/in/日本の歌手/(2001) アルバム"},
        {{"TPE1=..", "TALB=Album", "TDRC=2001"}, "/music/in/_/(2001) Album"},
        // no name that would be hidden
        {{"TPE1=../../evil", "TALB=.Album", "TDRC=2001"}, "/music/in/_-..-evil/(2001) .Album"},
        {{"TPE1=.hidden", "TALB=Album", "TDRC=2001"}, "/music/in/_hidden/(2001) Album"},
        // no value stands for a folder separator, whatever it holds
        {{"TPE1=Band_~_~DIR_SEPARATER~_~_Sub", "TALB=Album", "TDRC=2001"},
         "/music/in/Band_~_~DIR_SEPARATER~_~_Sub/(2001) Album"},
        {{"TPE1=Band\xEF\xBF\xBFSub", "TALB=Album", "TDRC=2001"}, "/music/in/Band\xEF\xBF\xBDSub/(2001) Album"},
    };
    settings.DirNameCompilation = "Comp\\%TALB%";
    for (const auto& c : cases) {
        reset(c.lines);
        EXPECT_EQ(folder(), QString::fromUtf8(c.expected)) << c.lines.join(';').toStdString();
    }
}

TEST_F(NamesFromTags, FolderSeparatorsAndBlanks)
{
    struct Case { const char* tmpl; bool underscores; const char* expected; };
    const Case cases[] = {
        {"\\%TPE1%\\%TALB%", false, "/music/in/Artist/Album"},
        {"%TPE1% \\  %TALB%", false, "/music/in/Artist/Album"},
        {"  %TPE1%\\%TALB%  ", false, "/music/in/Artist/Album"},
        {"%TPE1%\\%TIT3%\\%TALB%", false, "/music/in/Artist//Album"},   // no folder for the empty name
        {"%TPE1%\\..\\%TALB%", false, "/music/in/Artist/_/Album"},
        {"%TPE1%\\.%TALB%", false, "/music/in/Artist/_Album"},
        {"", false, "/music/in/"},
        {"My %TPE1%\\%TALB% 1", true, "/music/in/My_Artist/Album_1"},
    };
    reset(album);
    for (const auto& c : cases) {
        settings.DirName = c.tmpl;
        settings.SpaceToUnderscoreInDir = c.underscores;
        EXPECT_EQ(folder(), QString::fromUtf8(c.expected)) << c.tmpl;
    }
    reset(album, "/a.mp3");   // a file in the root folder
    settings.DirName = "%TPE1%";
    EXPECT_EQ(folder(), "/Artist");
    settings.DirName = "\\%TPE1%";
    EXPECT_EQ(folder(), "/Artist");
}

TEST_F(NamesFromTags, SlashInValueNeverMakesAFolderWhateverTheTable)
{
    // A table that lets "/" and "\" through unchanged.
    SetOptions([](TOptions& o) {
        for (int r = o.FilenameChar.FixedRows; r < o.FilenameChar.RowCount(); ++r)
            o.FilenameChar.SetCell(1, r, o.FilenameChar.Cell(0, r));
    });
    reset({"TPE1=../../etc", "TALB=Al\\bum", "TIT2=x/y"});
    settings.DirName = "%TPE1%\\%TALB%";
    EXPECT_EQ(folder(), QString::fromUtf8("/music/in/_／..／etc/Al\\bum"));
    settings.FileName = "%TIT2%";
    EXPECT_EQ(file(), QString::fromUtf8("x／y"));
}

TEST_F(NamesFromTags, FolderNamesKeepWithinNameLimit)
{
    reset({QStringLiteral("TPE1=") + QString(100, QChar(0x6B4C)), "TALB=Album"});   // 300 bytes
    settings.DirName = "%TPE1%\\%TALB%";
    const QStringList parts = folder().split('/');
    ASSERT_EQ(parts.size(), 5);
    EXPECT_EQ(parts[3], QString(85, QChar(0x6B4C)));
    EXPECT_EQ(parts[4], "Album");

    // A long value takes the same cut, and blanks beside a separator go however many.
    reset({QStringLiteral("TPE1=") + QString(100000, QChar('a')), QStringLiteral("TALB=") + QString(100000, QChar(' ')) + "x"});
    EXPECT_EQ(folder(), "/music/in/" + QString(255, QChar('a')) + "/x");
}

TEST_F(NamesFromTags, FileNames)
{
    struct Case { QStringList lines; bool discPrefix; bool underscores; const char* expected; };
    const Case cases[] = {
        {{"TRCK=7", "TIT2=Song"}, true, false, "07 Song"},
        {{"TRCK=7", "TIT2=Song", "TPOS=1/2"}, true, false, "1-07 Song"},
        {{"TRCK=7", "TIT2=Song", "TPOS=1/2"}, false, false, "07 Song"},
        {{"TRCK=7", "TIT2=Song"}, true, true, "07_Song"},
        {{"TRCK=7", "TIT2=What? A: \"B\" <c>|*"}, true, false, "07 What_ A- 'B' (c)--"},
        {{"TRCK=7", "TIT2=Song", "TPE2=Various", "TCMP=1"}, true, false, "07 Song (Various)"},
        {{"TRCK=2", "TIT2=さくら"}, true, false, "02 さくら"},
    };
    settings.TrackDigits = 2;
    for (const auto& c : cases) {
        reset(c.lines);
        settings.AddDiscPrefix = c.discPrefix;
        settings.SpaceToUnderscore = c.underscores;
        EXPECT_EQ(file(), QString::fromUtf8(c.expected)) << c.lines.join(';').toStdString();
    }
}

TEST_F(NamesFromTags, FileNameLength)
{
    settings.FileName = "%TIT2%";
    // Cut to the limit, then the blank the cut left at the end goes.
    const QString title = QString(63, QChar('a')) + QStringLiteral(" ") + QString(36, QChar('b'));
    reset({QStringLiteral("TIT2=") + title});
    EXPECT_EQ(file(), QString(63, QChar('a')));

    // A cut never splits a character that takes two UTF-16 units.
    settings.FileNameMaxLength = 8;
    const QString face = QString::fromUtf8("\U0001F600");
    reset({QStringLiteral("TIT2=a") + face + face + face + face});
    EXPECT_EQ(file(), QStringLiteral("a") + face + face + face);

    // Limits out of range are held to 8 to 256.
    settings.FileNameMaxLength = 2;
    reset({"TIT2=abcdefghijk"});
    EXPECT_EQ(file(), "abcdefgh");

    // The whole name, extension included, fits in 255 bytes: 83 characters of 3 bytes and ".mp3".
    settings.FileNameMaxLength = 256;
    reset({QStringLiteral("TIT2=") + QString(200, QChar(0x6B4C))});
    EXPECT_EQ(file(), QString(83, QChar(0x6B4C)));

    // A name of dots would not be a new name, and one starting with a dot would be hidden.
    for (const auto& [title, name] : {std::pair{"..", "_"}, std::pair{"../../escape", "_-..-escape"},
                                      std::pair{".hidden", "_hidden"}}) {
        reset({QStringLiteral("TIT2=") + title});
        EXPECT_EQ(file(), name);
    }
}
