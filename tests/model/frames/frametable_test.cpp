/*
 * Tests the frame table and the definitions behind it. The tests check how a frame's kind, id
 * number and editability follow from its identifier, and the multi-line, multi-value and MP4
 * length rules that depend on the model's Kind. They also cover the table loaded from and saved to
 * INI settings. Table gives each test its own temporary folder and INI object, so values written
 * to the INI before load() shape the table that LoadFrameTable builds. The later tests cover a
 * deep copy, applying edits made in the frame list, and swapping the current table with its change
 * signal.
 */
#include "model/frames/frametable.h"
#include "model/frames/framenames.h"
#include "model/frames/framevalueclass.h"
#include "model/taglist.h"
#include "platform/memini.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct Table {
    QTemporaryDir dir;
    // Declared after dir, so the folder exists when the INI path is built, since members are
    // constructed in declaration order.
    TMemIniFile ini{dir.filePath("orvandelle.ini"), TTextEncoding::UTF8};
    TFrameTable table;
    void load() { table.LoadFrameTable(ini); }
};

// Returns one static tag list reset to the given Kind with no edit flags. Each call overwrites the
// previous state, so a pointer taken from it reflects only the latest call.
TTagList& model(quint16 kind)
{
    static TTagList m;
    m.Kind = kind;
    m.EditFlags = 0;
    return m;
}

} // namespace

TEST(TagFrame, DefinitionsByIdentifier)
{
    struct Case { const char* id; int frameId; int kind; bool editable; const char* name; };
    // Identifiers are case-sensitive: "File_Name" is a known pseudo frame, while "file_name" is
    // reported as erroneous. An unknown four-letter id gets FrameID 2 and the empty id gets
    // FrameID 1.
    const Case cases[] = {
        {"TIT2", 49, vkText, true, "タイトル"},
        {"TSSE", 79, vkText, false, nullptr},
        {"WCOP", 87, vkUrl, false, nullptr},
        {"TLEN", 53, vkNumber, false, nullptr},
        {"POPM", 21, vkRating, true, nullptr},
        {"File_Name", 0, vkText, true, "ファイル名"},
        {"file_name", 0, vkNone, false, "Erroneous frame, ie chars not in [a..z, A..Z, 0..9]"},
        {"STAT_MTIME", 0, vkDateTime, true, "更新日時"},
        {"chpl", 0, vkPairList, true, nullptr},
        {"ZZZZ", 2, vkUnknownFrame, false, "No known frame"},
        {"", 1, vkNone, false, "Padding"},
    };
    for (const auto& c : cases) {
        TTagFrame f(c.id, "", "", "", "", false);
        EXPECT_EQ(f.FrameID, c.frameId) << c.id;
        EXPECT_EQ(f.ValueKind, c.kind) << c.id;
        EXPECT_EQ(f.Editable, c.editable) << c.id;
        // A null name skips the display-name check for that case.
        if (c.name) {
            EXPECT_EQ(f.DisplayName, QString::fromUtf8(c.name)) << c.id;
        }
    }
    // With the last argument true, TIT2 becomes vkMultiLine instead of vkText.
    TTagFrame t("TIT2", "", "TITLE", "TITLE", QString::fromUtf8("©nam"), true);
    EXPECT_EQ(t.ValueKind, vkMultiLine);
    EXPECT_TRUE(t.Editable);
    EXPECT_EQ(t.Mp4Box, QString::fromUtf8("©nam"));
    // MP4 box names are padded with blanks to four characters, so an empty name becomes four
    // blanks.
    EXPECT_EQ(TTagFrame("TIT2", "", "", "", "", false).Mp4Box, "    ");
    EXPECT_EQ(TTagFrame("TIT2", "", "", "", "abc", false).Mp4Box, "abc ");
    EXPECT_EQ(ID3FrameDisplayName(102), QString::fromUtf8("クラシック:楽章名(iTunes)"));
}

TEST(FrameValueClass, MultiLineMultiValueAndMp4Limits)
{
    TTagFrame comm("COMM", "", "", "", "", false), tit2("TIT2", "", "", "", QString::fromUtf8("©nam"), false);
    TTagFrame tit3ml("TIT3", "", "", "", "", true), tpe1("TPE1", "", "", "", "", false);
    TTagFrame tpe2("TPE2", "", "", "", "", false), uslt("USLT", "", "", "", QString::fromUtf8("©lyr"), false);
    TTagFrame chpl("chpl", "", "", "", "chpl", false);
    // COMM is multi-line even without a model. TIT3 made multi-line counts as multi-line only
    // under some kinds.
    EXPECT_TRUE(IsMultiLineFrame(comm, nullptr));
    EXPECT_FALSE(IsMultiLineFrame(tit3ml, nullptr));
    EXPECT_FALSE(IsMultiLineFrame(tit3ml, &model(0x0301)));
    EXPECT_TRUE(IsMultiLineFrame(tit3ml, &model(2)));
    // TIT2 counts as multi-value with no model and with Kind 0x0401, but not with 0x0301 or 4.
    // TPE1 is multi-value under Kind 4 as well, and TPE2 is not multi-value even without a model.
    EXPECT_FALSE(IsMultiValueFrame(tit2, &model(0x0301)));
    EXPECT_FALSE(IsMultiValueFrame(tit2, &model(4)));
    EXPECT_TRUE(IsMultiValueFrame(tit2, &model(0x0401)));
    EXPECT_TRUE(IsMultiValueFrame(tit2, nullptr));
    EXPECT_TRUE(IsMultiValueFrame(tpe1, &model(4)));
    EXPECT_FALSE(IsMultiValueFrame(tpe2, nullptr));
    // Under Kind 4 the title box gets 255 and lyrics get -1. Kind 2, or the chpl box, gives 0.
    EXPECT_EQ(GetMp4FrameMaxLength(tit2, model(4)), 255);
    EXPECT_EQ(GetMp4FrameMaxLength(uslt, model(4)), -1);
    EXPECT_EQ(GetMp4FrameMaxLength(tit2, model(2)), 0);
    EXPECT_EQ(GetMp4FrameMaxLength(chpl, model(4)), 0);
}

TEST(FrameTable, DefaultTableRowsAndMapping)
{
    Table t;
    t.load();
    const TFrameTable& ft = t.table;
    // 17 pseudo rows, then 73 fixed frame rows from chpl to MVNM, then 16 user text rows and 8
    // user URL rows. The next test shows the user row counts come from the settings.
    ASSERT_EQ(ft.RowCount(), 17 + 73 + 16 + 8);
    EXPECT_EQ(ft.PseudoFrameCount, 17);
    EXPECT_EQ(ft.FirstInfoPseudoFrame, 6);
    EXPECT_EQ(ft.Row(1).Key, "File_Dir");
    EXPECT_EQ(ft.Row(17).Key, "FrameCount");
    EXPECT_EQ(ft.Row(18).Key, "chpl");
    EXPECT_EQ(ft.Row(90).Key, "MVNM");
    EXPECT_EQ(ft.Row(91).Key, "TXXX;PERFORMER");
    EXPECT_EQ(ft.Row(97).Key, "TXXX");
    EXPECT_EQ(ft.Row(107).Key, "WXXX");
    // Rows are numbered from 1, so row 0 and negative rows give no frame.
    EXPECT_EQ(ft.TagFrameAtRow(0), nullptr);
    EXPECT_EQ(ft.TagFrameAtRow(-1), nullptr);
    // Ids are found whatever their case.
    EXPECT_EQ(ft.FindTagFrameById("txxx;performer")->Description, "PERFORMER");
    // A trailing blank makes the key different: the lookup does not trim.
    EXPECT_EQ(ft.RowOfFrameId("TXXX;PERFORMER "), -1);
    // Multi-line through the FLAC line-break names; USLT's check-list item is checked.
    EXPECT_EQ(ft.FindTagFrameById("USLT")->ValueKind, vkMultiLine);
    bool usltChecked = false;
    // The FLAC names joined by '|' form one check-list item, and the item for USLT is checked.
    for (const auto& item : ft.CrLfFlacItems)
        if (item.Name == "LYRICS|LYRIC|UNSYNCED LYRICS") usltChecked = item.Checked;
    EXPECT_TRUE(usltChecked);
    EXPECT_EQ(ft.GetUserFrameDescriptions(),
              "PERFORMER,PRODUCER,replaygain_album_gain,replaygain_album_peak,replaygain_track_gain,"
              "replaygain_track_peak");
    const QStringList flac = ft.GetMappingText(mcFlac).split(',');
    // Each FLAC mapping is written as "id=name", so 18 '=' signs mean 18 mapped frames.
    EXPECT_EQ(ft.GetMappingText(mcFlac).count("=") , 18);
    EXPECT_TRUE(flac.first().startsWith("COMM=COMMENT"));
    // The USLT item, which holds blanks and '|', is written in quotes.
    EXPECT_TRUE(ft.GetMappingText(mcFlac).endsWith("\"USLT=LYRICS|LYRIC|UNSYNCED LYRICS\""));
    EXPECT_EQ(ft.GetMappingText(mcCue).count("="), 12);
    EXPECT_EQ(ft.GetMappingText(mcMp4).count("="), 37);
    EXPECT_EQ(ft.FindTagFrameByFormatName(ft.FlacFrameList, "album artist")->Id, "TPE2");
    EXPECT_EQ(ft.FindTagFrameByFormatName(ft.Mp4FrameList, "gnre")->Id, "TCON");
    EXPECT_EQ(ft.FindTagFrameByFormatName(ft.CueFrameList, "REM GENRE")->Id, "TCON");
    // Only a whole joined name counts. An empty name, or one with an unknown part, is not in the
    // list.
    EXPECT_TRUE(ft.IsAnyNameInList("LYRICS|LYRIC|UNSYNCED LYRICS"));
    EXPECT_FALSE(ft.IsAnyNameInList("TITLE|X"));
    EXPECT_FALSE(ft.IsAnyNameInList(""));
}

TEST(FrameTable, StoredRowsCountsAndDefaultsComeBack)
{
    Table t;
    t.ini.WriteInteger("TagSelectDlg", "countTXXX", 7);
    t.ini.WriteInteger("TagSelectDlg", "countWXXX", 1);
    // TXXX06 is the seventh user text row and lies within the count of 7.
    t.ini.WriteString("FrameList", "TXXX06", "MOOD,MOOD,,");
    t.ini.WriteString("FrameList", "TXXX04", QString::fromUtf8("Ärger,,,"));
    // The quotes let the description hold blanks, and this description is longer than 32
    // characters.
    t.ini.WriteString("FrameList", "TXXX05", "\"A description longer than thirty-two letters\",,,");
    t.ini.WriteString("FrameList", "IPLS", "ChapterList,,,");       // an old chapter row is ignored
    t.ini.WriteString("FrameList", "TPE2", "Album,,,");             // old description brought up to date
    t.ini.WriteString("FrameList", "TCOM", "Composer,WRITER,,");    // default not placed elsewhere comes back
    t.ini.WriteString("FrameList", "TALB", "Album,OTHER,,");        // fixed default always wins
    t.ini.WriteString("FrameList", "TYER", "Year,DATE,,");          // a moved default stays moved
    t.load();
    const TFrameTable& ft = t.table;
    // The stored counts cut the user rows to 7 text rows and 1 URL row.
    EXPECT_EQ(ft.RowCount(), 17 + 73 + 7 + 1);
    const TTagFrame* mood = ft.FindTagFrameById("TXXX;MOOD");
    ASSERT_NE(mood, nullptr);
    // A described user row keeps the bare id TXXX but is found under the key "TXXX;MOOD".
    EXPECT_EQ(mood->Id, "TXXX");
    // MOOD in the second field gives the row a FLAC name, which puts it in the FLAC lookup list.
    EXPECT_TRUE(ft.FlacFrameList.contains(const_cast<TTagFrame*>(mood)));
    // Keys beyond short ASCII ids are found in any case as well.
    EXPECT_NE(ft.FindTagFrameById(QString::fromUtf8("txxx;äRGER")), nullptr);
    EXPECT_NE(ft.FindTagFrameById("TXXX;a DESCRIPTION longer than thirty-two letters"), nullptr);
    // A description shortened by one letter finds nothing, because the whole key must match.
    EXPECT_EQ(ft.FindTagFrameById("TXXX;a DESCRIPTION longer than thirty-two letter"), nullptr);
    EXPECT_EQ(ft.FindTagFrameById("IPLS")->Description, "InvolvedPeopleList(<v2.4)");
    EXPECT_EQ(ft.FindTagFrameById("TPE2")->Description, "Album Artist");
    EXPECT_EQ(ft.FindTagFrameById("TCOM")->FlacName, "COMPOSER");
    EXPECT_EQ(ft.FindTagFrameById("TALB")->FlacName, "ALBUM");
    EXPECT_EQ(ft.FindTagFrameById("TYER")->FlacName, "DATE");
    // TDRC has no FLAC name while TYER holds DATE.
    EXPECT_EQ(ft.FindTagFrameById("TDRC")->FlacName, "");
}

TEST(FrameTable, SaveKeepsExtraItemsAndRoundTrips)
{
    Table t;
    // A fifth field, beyond the four the table uses, must survive the save.
    t.ini.WriteString("FrameList", "TIT2", "Title,TITLE,TITLE,\u00A9nam,extra");
    t.ini.WriteString("FrameList", "TXXX15", "keep,me,,");
    t.ini.WriteInteger("TagSelectDlg", "countTXXX", 10);
    t.load();
    t.table.Row(t.table.RowOfFrameId("TXXX")).Description = "NEW";   // first unnamed text row
    t.table.SaveFrameTable(t.ini);
    EXPECT_EQ(t.ini.ReadString("FrameList", "TIT2", ""), QString::fromUtf8("Title,TITLE,TITLE,©nam,extra"));
    // Six named default user text rows take TXXX00 to TXXX05, so the first unnamed row is TXXX06.
    EXPECT_EQ(t.ini.ReadString("FrameList", "TXXX06", ""), "NEW,,,");
    EXPECT_EQ(t.ini.ReadString("FrameList", "TXXX15", ""), "keep,me,,");   // rows beyond the count stay
    // Saving also writes the frame grid's column widths.
    EXPECT_EQ(t.ini.ReadString("FrameList", "StrGridFramesColWidths", ""), "20,44,148,77,124,77,79,74");
    TFrameTable again;
    // A fresh table loaded from the saved INI finds the renamed row under its new key.
    again.LoadFrameTable(t.ini);
    EXPECT_NE(again.FindTagFrameById("TXXX;NEW"), nullptr);
}

TEST(FrameTable, CopyIsDeepAndKeepsLookups)
{
    Table t;
    t.load();
    TTagFrame* title = t.table.FindTagFrameById("TIT2");
    title->ColumnFlag = true;
    title->ColumnWidth = 123;
    // The copy constructor duplicates every frame instead of sharing the original's.
    const TFrameTable copy(t.table);
    ASSERT_EQ(copy.RowCount(), t.table.RowCount());
    TTagFrame* copied = copy.FindTagFrameById("TIT2");
    ASSERT_NE(copied, nullptr);
    EXPECT_NE(copied, title);
    EXPECT_TRUE(copied->ColumnFlag);
    EXPECT_EQ(copied->ColumnWidth, 123);
    // The lookup lists hold the copy's own frames, in the same order.
    ASSERT_EQ(copy.FlacFrameList.size(), t.table.FlacFrameList.size());
    for (qsizetype i = 0; i < copy.FlacFrameList.size(); ++i) {
        // The lookup lists are rebuilt to point at the copy's frames at the same rows, not at the
        // original's pointers.
        EXPECT_EQ(copy.RowOfTagFrame(copy.FlacFrameList[i]), t.table.RowOfTagFrame(t.table.FlacFrameList[i]));
        EXPECT_NE(copy.FlacFrameList[i], t.table.FlacFrameList[i]);
    }
    EXPECT_EQ(copy.FindTagFrameByFormatName(copy.Mp4FrameList, "\u00A9nam"), copied);
    EXPECT_EQ(copy.GetMappingText(mcMp4), t.table.GetMappingText(mcMp4));
    // Changing the copy leaves the original as it was.
    copied->Description = "Changed";
    EXPECT_EQ(title->Description, "Title");
}

TEST(FrameTable, RowEditsApplyNamesFlagsAndUserDescriptions)
{
    Table t;
    t.load();
    TFrameTable& ft = t.table;
    std::vector<TFrameRowEdit> edits;
    // One edit per row, starting from the row's current description and mapping with Shown false.
    // Rows the test does not touch therefore keep their names.
    for (int r = 1; r <= ft.RowCount(); ++r) {
        const TFrameRow& row = ft.Row(r);
        edits.push_back({false, row.Description, row.Mapping});
    }
    // Rows are numbered from 1 and the edits vector from 0, hence the minus one.
    const auto edit = [&](const QString& key) -> TFrameRowEdit& { return edits[size_t(ft.RowOfFrameId(key) - 1)]; };
    edit("TIT2").Shown = true;
    // Blanks around the names are trimmed when the edits are applied, as the checks below show.
    edit("TIT3").Mapping = {" SUBTITLE2 ", "REM SUB", " ----:com.apple.iTunes:SUB "};
    edit("File_Dir").Description = "Folder";
    edit("File_Dir").Mapping = {"DIR", "", ""};           // pseudo rows keep no format names
    const int txxx = ft.RowOfFrameId("TXXX");              // first unnamed text row
    edits[size_t(txxx - 1)].Mapping = {"MOOD", "", "----:com.apple.iTunes:MOOD"};
    const int wxxx = ft.RowOfFrameId("WXXX");
    edits[size_t(wxxx - 1)].Mapping = {"", "REM LINK", ""};
    edit("TPE3").Description = "";                         // an ordinary frame stays without one
    edit("TALB").Mapping = {"PASTED", "", ""};               // fixed mappings stay
    ft.ApplyRowEdits(edits);

    EXPECT_TRUE(ft.FindTagFrameById("TIT2")->ColumnFlag);
    // Only rows marked Shown get the column flag.
    EXPECT_FALSE(ft.FindTagFrameById("TALB")->ColumnFlag);
    const TTagFrame* sub = ft.FindTagFrameById("TIT3");
    EXPECT_EQ(sub->FlacName, "SUBTITLE2");
    EXPECT_EQ(sub->CueName, "REM SUB");
    EXPECT_EQ(sub->Mp4Box, "----:com.apple.iTunes:SUB");
    EXPECT_EQ(ft.Row(ft.RowOfFrameId("TIT3")).Cell(mcFlac), "SUBTITLE2");
    // Format-name lookups ignore case: "subtitle2" finds the SUBTITLE2 row.
    EXPECT_EQ(ft.FindTagFrameByFormatName(ft.FlacFrameList, "subtitle2"), sub);
    // "SUBTITLE" finds no frame after the edit.
    EXPECT_EQ(ft.FindTagFrameByFormatName(ft.FlacFrameList, "SUBTITLE"), nullptr);
    const TTagFrame* dir = ft.FindTagFrameById("File_Dir");
    EXPECT_EQ(dir->Description, "Folder");
    EXPECT_EQ(dir->FlacName, "");
    EXPECT_EQ(ft.FindTagFrameById("TPE3")->Description, "");
    EXPECT_EQ(ft.FindTagFrameById("TALB")->FlacName, "ALBUM");
    EXPECT_EQ(ft.FindTagFrameById("TALB")->CueName, "TITLE(ALBUM)");
    // User frames take a format name as description and are keyed by it.
    EXPECT_EQ(ft.Row(txxx).Key, "TXXX;MOOD");
    EXPECT_EQ(ft.FindTagFrameById("TXXX;MOOD"), ft.TagFrameAtRow(txxx));
    // The display name of a described user row is its key.
    EXPECT_EQ(FrameDisplayName(*ft.TagFrameAtRow(txxx)), "TXXX;MOOD");
    EXPECT_EQ(ft.Row(wxxx).Key, "WXXX;REM LINK");
    EXPECT_EQ(ft.FindTagFrameByFormatName(ft.CueFrameList, "REM LINK"), ft.TagFrameAtRow(wxxx));
}

TEST(FrameTable, SwapTellsListenersOnce)
{
    Table t;
    t.load();
    // Two distinct copies, so the second swap is a real change of table.
    auto first = std::make_shared<const TFrameTable>(t.table);
    auto second = std::make_shared<const TFrameTable>(t.table);
    // The current table is process-wide, so it is saved here and restored at the end.
    const auto before = CurrentFrameTable();
    SetCurrentFrameTable(first);
    int told = 0;
    QObject context;
    // The handler checks that the new table is already current when the signal fires.
    QObject::connect(&FrameTableNotifier(), &TFrameTableNotifier::FrameTableSwapped, &context, [&] {
        ++told;
        EXPECT_EQ(CurrentFrameTable(), second);
    });
    SetCurrentFrameTable(second);
    SetCurrentFrameTable(second);   // the same table again: nothing to tell
    EXPECT_EQ(told, 1);
    // Disconnected before the restore, so restoring the old table is not counted.
    QObject::disconnect(&FrameTableNotifier(), nullptr, &context, nullptr);
    SetCurrentFrameTable(before);
}
