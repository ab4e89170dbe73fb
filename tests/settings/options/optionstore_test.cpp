/*
 * Tests the option store end to end. CreateOptions builds TOptions from settings with defaults,
 * SaveOptions writes them back, and LoadOptions reloads into existing options and returns notice
 * codes. Other tests cover the clamping of bad stored values, the rule that the tag cache and
 * modification time editing exclude each other, and the delimiter being fixed for a run. They also
 * cover the option dialog state, the key order on save, snapshots published through PublishOptions
 * and CurrentOptions, and the way OpenSettingsIni rewrites a settings file as UTF-8 with a byte
 * order mark. The settings file tests use real files and switch the global code page, then set it
 * back to CP1252.
 */
#include "fakegenres.h"
#include "settings/optionlists.h"
#include "settings/optionstore.h"
#include "settings/settingsini.h"
#include "platform/codepage.h"
#include "support/testsupport.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class OptionStore : public ::testing::Test {
protected:
    void SetUp() override { InstallFakeGenres(); }
};

// Key names of a section, in file order.
QStringList keysOf(const TMemIniFile& ini, const QString& section)
{
    TStringList keys;
    ini.ReadSection(section, keys);
    return keys.ToQStringList();
}

} // namespace

TEST_F(OptionStore, EmptySettingsFileGivesEveryDefault)
{
    const TMemIniFile ini = IniFromText(QString());
    QList<int> notices;
    // The notice list is filled only when a pointer is passed; an empty file raises no conflict.
    const TOptions o = CreateOptions(ini, &notices);
    EXPECT_TRUE(notices.isEmpty());
    EXPECT_EQ(o.Extension, QStringList({"mp3", "mp4", "m4?", "flac|fla", "cue"}));
    EXPECT_FALSE(o.EditCTIME);
    EXPECT_FALSE(o.EditMTIME);
    EXPECT_TRUE(o.UseHistory);   // not editMTIME
    EXPECT_EQ(o.UpperIgnore.size(), 38);
    EXPECT_EQ(o.UpperIgnore.first(), "in");
    EXPECT_EQ(o.UpperIgnore.last(), "IX");
    EXPECT_TRUE(o.NoQuote);
    EXPECT_EQ(o.SortIgnoreThe, 2);
    EXPECT_EQ(o.COMMlangSt, "eng");
    EXPECT_EQ(o.WriteCountMax, 3);
    EXPECT_EQ(o.UndoMax, 100);
    EXPECT_EQ(o.FLACWriteKeys, -1);
    EXPECT_EQ(o.CueSheet, 0);
    EXPECT_EQ(o.UnderlineColor, 0x0000FF);
    EXPECT_EQ(o.StripedColor, 0xFFF1EC);
    EXPECT_EQ(o.FindRectColor, 0xF0CAA6);
    EXPECT_EQ(o.ReadOnlyBkColor, 0xE8E8E8);
    EXPECT_EQ(o.DeltaHeight, -1);
    EXPECT_EQ(o.WidthMin, 16);
    EXPECT_EQ(o.WidthMax, 360);
    // The default delimiter, the same character kMark holds in accessors_test.cpp.
    EXPECT_EQ(o.Delimiter, QString(QChar(0x23CE)));
    EXPECT_EQ(o.EditDelim, o.Delimiter);
    EXPECT_EQ(o.ScriptReplace.size(), 5);
    // The 80 entries come from the fake table without extended genres.
    EXPECT_EQ(o.GenreList.size(), 80);
}

TEST_F(OptionStore, DefaultsAndChangedValuesSurviveWriteAndRead)
{
    const TOptions defaults = CreateOptions(IniFromText(QString()));
    TMemIniFile ini = IniFromText(QString());
    SaveOptions(ini, defaults);
    // A round trip of the defaults must compare equal field by field.
    EXPECT_EQ(CreateOptions(ini), defaults);

    // The changed values cover list items that need quoting (a comma, quotes, a space), an
    // out-of-range SortIgnoreThe, grid cells with CR LF and extra association rows. The extension
    // list already ends with "cue", so the load adds nothing to it.
    TOptions changed = defaults;
    changed.Extension = {"mp3", "ogg file", "cue"};
    changed.EditCTIME = true;
    changed.UpperIgnore = {"of", "a,b", "say \"hi\""};
    changed.ScriptReplace = {"one", "two"};
    changed.NoQuote = false;
    changed.SortIgnoreThe = -1;
    changed.COMMlangR = 2;
    changed.COMMlangSt = "jpn";
    changed.POPM_R = 2;
    changed.POPMedit = 1;
    changed.WriteCountMax = 5;
    changed.UndoMax = 999;
    changed.UseHistory = false;
    changed.FLACWriteKeys = 3;
    changed.CueSheet = 5;
    changed.UnderlineColor = clBtnFace;
    changed.DetailColor = 0x123456;
    changed.DeltaHeight = 3;
    changed.WidthMin = 0;
    changed.WidthMax = 1000;
    changed.FilenameChar.SetCell(1, 5, "!");
    changed.UserReplace.SetCell(0, 9, "line\r\nbreak");
    changed.Associate.SetRowCount(4);
    changed.Associate.SetCell(acProgram, 2, "/usr/bin/mpv");
    changed.GenreList[3].Checked = false;
    changed.UserGenreList = {"J-Pop", "Anime"};
    TMemIniFile ini2 = IniFromText(QString());
    SaveOptions(ini2, changed);
    EXPECT_EQ(CreateOptions(ini2), changed);
}

TEST_F(OptionStore, BadValuesLoadAsTheControlsTakeThem)
{
    struct Case {
        const char* section;
        const char* key;
        const char* stored;
        std::function<int(const TOptions&)> field;
        int expect;
    };
    // Ranges can be read from the cases. WriteCountMax is clamped to 1..5 and falls back to 3 when
    // not a number. UndoMax "0x400" parses as 1024 and is clamped to 999. SortIgnoreThe outside
    // 0..2 becomes -1. COMMlangR is cut to 2, and COMMlangW and POPM_W to -1. deltaHeight is
    // clamped to -3..3. Colors accept hex or decimal. WidthMax has no range check.
    const Case cases[] = {
        {"option", "WriteCountMax", "9", [](const TOptions& o) { return o.WriteCountMax; }, 5},
        {"option", "WriteCountMax", "0", [](const TOptions& o) { return o.WriteCountMax; }, 1},
        {"option", "WriteCountMax", "abc", [](const TOptions& o) { return o.WriteCountMax; }, 3},
        {"option", "WriteCountMax", "", [](const TOptions& o) { return o.WriteCountMax; }, 3},
        {"option", "UndoMax", "0", [](const TOptions& o) { return o.UndoMax; }, 1},
        {"option", "UndoMax", "0x400", [](const TOptions& o) { return o.UndoMax; }, 999},
        {"option", "SortIgnoreThe", "5", [](const TOptions& o) { return o.SortIgnoreThe; }, -1},
        {"option", "SortIgnoreThe", "1", [](const TOptions& o) { return o.SortIgnoreThe; }, 1},
        {"option", "POPM_W", "-3", [](const TOptions& o) { return o.POPM_W; }, -1},
        {"option", "COMMlangR", "7", [](const TOptions& o) { return o.COMMlangR; }, 2},
        {"option", "COMMlangW", "-7", [](const TOptions& o) { return o.COMMlangW; }, -1},
        {"option", "CueSheet", "12", [](const TOptions& o) { return o.CueSheet; }, 5},
        {"option", "NoQuote", "0", [](const TOptions& o) { return int(o.NoQuote); }, 0},
        {"option", "NoQuote", "yes", [](const TOptions& o) { return int(o.NoQuote); }, 1},
        {"option", "FileDelConfirm", "-2", [](const TOptions& o) { return int(o.FileDelConfirm); }, 1},
        {"option", "UpdateCheck", "", [](const TOptions& o) { return int(o.UpdateCheck); }, 1},
        {"TagSelectDlg", "FLACWriteKeys", "2", [](const TOptions& o) { return o.FLACWriteKeys; }, 2},
        {"TagSelectDlg", "FLACWriteKeys", "x", [](const TOptions& o) { return o.FLACWriteKeys; }, -1},
        {"StrGridMP3", "deltaHeight", "7", [](const TOptions& o) { return o.DeltaHeight; }, 3},
        {"StrGridMP3", "deltaHeight", "-9", [](const TOptions& o) { return o.DeltaHeight; }, -3},
        {"StrGridMP3", "UnderlineColor", "0xff", [](const TOptions& o) { return o.UnderlineColor; }, 255},
        {"StrGridMP3", "UnderlineColor", "255", [](const TOptions& o) { return o.UnderlineColor; }, 255},
        {"StrGridMP3", "UnderlineColor", "0xFF00000F", [](const TOptions& o) { return o.UnderlineColor; },
         clBtnFace},
        {"StrGridMP3", "UnderlineColor", "red", [](const TOptions& o) { return o.UnderlineColor; }, 0x0000FF},
        {"StrGridMP3", "WidthMin", "oops", [](const TOptions& o) { return o.WidthMin; }, 16},
        {"StrGridMP3", "WidthMax", "-5", [](const TOptions& o) { return o.WidthMax; }, -5},
    };
    for (const Case& c : cases) {
        const TMemIniFile ini =
            IniFromText(QStringLiteral("[%1]\n%2=%3\n").arg(c.section, c.key, c.stored));
        EXPECT_EQ(c.field(CreateOptions(ini)), c.expect) << c.key << "=" << c.stored;
    }
}

TEST_F(OptionStore, ValuesOutOfRangeAreWrittenBackAsLoaded)
{
    TMemIniFile ini = IniFromText("[option]\nSortIgnoreThe=5\nWriteCountMax=9\n[StrGridMP3]\nUnderlineColor=0xff\n");
    // Saving writes the clamped loaded values, not the stored text. Keys that were missing are
    // written with their defaults, and colors are written in hex.
    SaveOptions(ini, CreateOptions(ini));
    EXPECT_EQ(ini.ReadString("option", "SortIgnoreThe", ""), "-1");
    EXPECT_EQ(ini.ReadString("option", "WriteCountMax", ""), "5");
    EXPECT_EQ(ini.ReadString("TagSelectDlg", "FLACWriteKeys", ""), "-1");
    EXPECT_EQ(ini.ReadString("StrGridMP3", "UnderlineColor", ""), "0x00FF");
    EXPECT_EQ(ini.ReadString("StrGridMP3", "stripedColor", ""), "0xFFF1EC");
    EXPECT_EQ(ini.ReadString("StrGridMP3", "PicBackColor", ""), "0xFF00000F");
}

TEST_F(OptionStore, ExtensionListAlwaysHandlesCueSheets)
{
    struct Case {
        const char* ini;
        QStringList expect;
    };
    // "cue" is appended unless an entry already matches it regardless of case, as ".CUE" does. An
    // empty list gives only "cue".
    const Case cases[] = {
        {"[option]\nextension=mp3,flac\n", {"mp3", "flac", "cue"}},
        {"[option]\nextension=mp3,.CUE\n", {"mp3", ".CUE"}},
        {"[option]\nextension=\n", {"cue"}},
        {"", {"mp3", "mp4", "m4?", "flac|fla", "cue"}},
    };
    for (const Case& c : cases) EXPECT_EQ(CreateOptions(IniFromText(c.ini)).Extension, c.expect) << c.ini;

    // An exception list that is present but empty stays empty.
    EXPECT_TRUE(CreateOptions(IniFromText("[option]\nUpperIgnore=\n")).UpperIgnore.isEmpty());
}

TEST_F(OptionStore, MissingKeysWithCurrentValueDefaultsKeepTheCurrentValue)
{
    TOptions o;
    o.Extension = {"wav"};
    o.DetailColor = 0x111111;
    o.PicBackColor = 0x222222;
    o.WidthMin = 7;
    o.WidthMax = 70;
    // For these fields a missing key keeps the value already in the options, but "cue" is still
    // appended.
    LoadOptions(IniFromText(QString()), o);
    EXPECT_EQ(o.Extension, QStringList({"wav", "cue"}));
    EXPECT_EQ(o.DetailColor, 0x111111);
    EXPECT_EQ(o.PicBackColor, 0x222222);
    EXPECT_EQ(o.WidthMin, 7);
    EXPECT_EQ(o.WidthMax, 70);
}

TEST_F(OptionStore, TagCacheAndModificationTimeEditingExcludeEachOther)
{
    // editMTIME alone: the cache default follows it, no notice.
    QList<int> notices;
    // Without a stored UseHistory, its default becomes the opposite of editMTIME.
    TOptions o = CreateOptions(IniFromText("[option]\neditMTIME=1\n"), &notices);
    EXPECT_TRUE(o.EditMTIME);
    EXPECT_FALSE(o.UseHistory);
    EXPECT_TRUE(notices.isEmpty());

    // Both stored on: the cache wins, with notice 608.
    o = CreateOptions(IniFromText("[option]\neditMTIME=1\nMTIMEnochange=1\nUseHistory=1\n"), &notices);
    EXPECT_TRUE(o.UseHistory);
    EXPECT_FALSE(o.EditMTIME);
    EXPECT_FALSE(o.MTIMEnochange);
    EXPECT_EQ(notices, QList<int>({onEditMTIMEDisabled}));

    // A reload that brings editMTIME back while the cache is on: notice 609.
    TOptions current = CreateOptions(IniFromText(QString()));
    ASSERT_TRUE(current.UseHistory);
    notices = LoadOptions(IniFromText("[option]\neditMTIME=1\nUseHistory=0\n"), current);
    EXPECT_TRUE(current.EditMTIME);
    EXPECT_FALSE(current.UseHistory);
    EXPECT_EQ(notices, QList<int>({onUseHistoryDisabled}));

    // The same rules as clicks.
    notices.clear();
    // SetUseHistory applies the same exclusion when the user ticks the box, appending a notice to
    // the list.
    SetUseHistory(current, true, notices);
    EXPECT_FALSE(current.EditMTIME);
    EXPECT_EQ(notices, QList<int>({onEditMTIMEDisabled}));
}

TEST_F(OptionStore, DelimiterIsFixedAtCreation)
{
    // An empty stored delimiter gives the default; a delimiter of several characters is kept as
    // stored.
    EXPECT_EQ(CreateOptions(IniFromText("[option]\ndelimiter=\n")).Delimiter, QString(QChar(0x23CE)));
    EXPECT_EQ(CreateOptions(IniFromText("[option]\ndelimiter=;\n")).Delimiter, ";");
    EXPECT_EQ(CreateOptions(IniFromText("[option]\ndelimiter=//\n")).Delimiter, "//");

    // A reload shows the run's delimiter again; what the dialog shows is stored for the next run.
    TMemIniFile ini = IniFromText("[option]\ndelimiter=;\n");
    TOptions o = CreateOptions(ini);
    o.EditDelim = "|";
    LoadOptions(ini, o);
    EXPECT_EQ(o.EditDelim, ";");
    o.EditDelim = "|";
    // The four numbers are width, height, left pane width and last page. EditDelim is written as
    // the delimiter for the next run.
    WriteOptionDialogState(ini, {700, 450, 141, 6}, o.EditDelim);
    EXPECT_EQ(o.Delimiter, ";");
    EXPECT_EQ(CreateOptions(ini).Delimiter, "|");
}

TEST_F(OptionStore, DialogStateFallsBackToTheFirstPage)
{
    // Missing or unreadable values take those of current.
    const TOptionDialogState current{701, 447, 141, 0};
    const int pages = 12;
    EXPECT_EQ(ReadOptionDialogState(IniFromText(QString()), current, pages), current);
    EXPECT_EQ(ReadOptionDialogState(IniFromText("[option]\nLastPageIdx=11\n"), current, pages).LastPageIdx, 11);
    // A page index outside 0..pages-1 falls back to 0.
    EXPECT_EQ(ReadOptionDialogState(IniFromText("[option]\nLastPageIdx=12\n"), current, pages).LastPageIdx, 0);
    EXPECT_EQ(ReadOptionDialogState(IniFromText("[option]\nLastPageIdx=-1\n"), current, pages).LastPageIdx, 0);
    const TOptionDialogState read =
        ReadOptionDialogState(IniFromText("[option]\nWidth=800\nHeight=x\nLeftWidth=200\n"), current, pages);
    // Height "x" is unreadable, so the current 447 is kept.
    EXPECT_EQ(read, (TOptionDialogState{800, 447, 200, 0}));
}

TEST_F(OptionStore, SaveWritesKeysInTheirOrderAndKeepsExistingPlaces)
{
    // Keys already in the file keep their places, the unknown key "mine" survives, and the other
    // keys are appended in a fixed order.
    TMemIniFile ini = IniFromText("[option]\nUseHistory=0\nmine=kept\n");
    TOptions o = CreateOptions(ini);
    o.CrLfFLAC = {{"COMMENT", true}, {"TITLE", false}, {"LYRICS|LYRIC|UNSYNCED LYRICS", true}};
    SaveOptions(ini, o);
    const QStringList expect = {
        "UseHistory", "mine", "extension", "editCTIME", "editMTIME", "MTIMEnochange", "UpperIgnore", "NoQuote",
        "SortIgnoreThe", "SortInfoTabs", "ExtractionInfoTabs", "FileDelConfirm", "COMMlangR", "COMMlangW",
        "COMMlangSt", "ID3DelimFB2K", "POPM_R", "POPM_W", "POPMedit", "WordWrap", "UndoMax", "UndoGroup",
        "UpdateCheck", "WriteCountMax", "UseMediaInfo", "MP4Read", "NoUseMultiMP4", "FLACenabledCR", "CueSheet",
    };
    EXPECT_EQ(keysOf(ini, "option"), expect);
    // Only checked entries are written. Names joined by "|" become separate items, and an item
    // with a space is quoted.
    EXPECT_EQ(ini.ReadString("option", "FLACenabledCR", ""), "COMMENT,LYRICS,LYRIC,\"UNSYNCED LYRICS\"");
    EXPECT_EQ(keysOf(ini, "StrGridMP3"),
              QStringList({"UnderlineColor", "stripedColor", "stripedColor2", "EditCtrlColor", "findRectColor",
                           "detailColor", "readOnlyColor", "readOnlyBkColor", "PicBackColor", "GenreNumColor",
                           "CommonColor", "UseROBkColor", "UseGenreNumColor", "HideCommonText", "deltaHeight",
                           "WidthMin", "WidthMax"}));
    TStringList sections;
    ini.ReadSections(sections);
    EXPECT_EQ(sections.ToQStringList(),
              QStringList({"option", "invalidChar", "StrGridUserReplace", "StrGridAssociate", "ScriptReplace",
                           "TagSelectDlg", "StrGridMP3", "GenreList", "UserGenreList"}));
}

TEST_F(OptionStore, SnapshotsDoNotChangeUnderTheirReader)
{
    // PublishOptions stores a copy. A reader's shared_ptr keeps its snapshot after a later
    // publish.
    TOptions o = CreateOptions(IniFromText(QString()));
    o.SortIgnoreThe = 1;
    PublishOptions(o);
    const std::shared_ptr<const TOptions> before = CurrentOptions();
    o.SortIgnoreThe = 0;
    PublishOptions(o);
    EXPECT_EQ(before->SortIgnoreThe, 1);
    EXPECT_EQ(CurrentOptions()->SortIgnoreThe, 0);
}

TEST(SettingsIni, Utf8FileFromAnEditorKeepsItsCharacters)
{
    // Saved by an editor that writes UTF-8 without a mark: it must not pass
    // through the code page on its way to the UTF-8 file with its mark.
    QTemporaryDir dir;
    const QString text = QString::fromUtf8("[option]\nCOMMlangSt=⏎ 日本 ü\n");
    // The UTF-8 text must load unchanged under either code page.
    for (const TAnsiCodePage page : {TAnsiCodePage::CP1252, TAnsiCodePage::CP932}) {
        SetAnsiCodePage(page);
        const QString path = dir.filePath("orvandelle.ini");
        WriteAll(path, text.toUtf8());
        // Opening rewrites the file at once with a byte order mark and CR LF line ends. Discarding
        // it lets the next pass open it afresh.
        TMemIniFile& ini = OpenSettingsIni(path);
        EXPECT_EQ(ini.ReadString("option", "COMMlangSt", ""), QString::fromUtf8("⏎ 日本 ü"));
        EXPECT_TRUE(ReadAll(path).startsWith(QByteArray("\xEF\xBB\xBF[option]\r\nCOMMlangSt=") +
                                             QString::fromUtf8("⏎ 日本 ü").toUtf8()));
        DiscardSettingsIni();
    }
    // Sets the code page back for later tests.
    SetAnsiCodePage(TAnsiCodePage::CP1252);
}

TEST(SettingsIni, FileWithoutByteOrderMarkIsRewrittenAsUtf8)
{
    QTemporaryDir dir;
    SetAnsiCodePage(TAnsiCodePage::CP932);
    const QString path = dir.filePath("orvandelle.ini");
    // Bytes of the code page without a mark, read through CP932 here.
    WriteAll(path, QByteArray("[option]\r\nCOMMlangSt=\x93\xfa\x96\x7b\r\n"));
    TMemIniFile& ini = OpenSettingsIni(path);
    EXPECT_EQ(ini.ReadString("option", "COMMlangSt", ""), QString::fromUtf8("日本"));
    const QByteArray bytes = ReadAll(path);
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    EXPECT_TRUE(bytes.contains(QString::fromUtf8("日本").toUtf8()));
    ini.WriteString("option", "x", "1");
    // Closing writes the pending change to the file and leaves the settings file closed.
    CloseSettingsIni();
    EXPECT_FALSE(SettingsIniOpen());
    EXPECT_TRUE(ReadAll(path).contains("x=1"));
    SetAnsiCodePage(TAnsiCodePage::CP1252);

    // A missing file is created only when written.
    const QString fresh = dir.filePath("new.ini");
    // Opening a missing file does not create it; closing writes it with the mark.
    OpenSettingsIni(fresh);
    EXPECT_FALSE(QFileInfo::exists(fresh));
    CloseSettingsIni();
    EXPECT_TRUE(ReadAll(fresh).startsWith("\xEF\xBB\xBF"));
}
