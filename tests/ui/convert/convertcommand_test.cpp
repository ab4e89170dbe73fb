// The conversion commands from the dialog to the models: the page at closing
// decides, all or the selected rows are converted as one undo step, and new
// names that would clash are reported and not stored.
#include "convertenv.h"
#include "model/tagconvert/userconversions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>

TEST(ConvertCommand, FileNamesFromTagsForAllRowsAsOneUndoStep)
{
    ConvertEnv e;
    e.AddTrack("/music/A/B", "a", {"TRCK=1/3", "TIT2=First", "TPOS=1/2"});
    e.AddTrack("/music/A/B", "b", {"TRCK=2/3", "TIT2=Se:cond"});
    e.AddTrack("/music/A/B", "c", {"TRCK=3/3", "TIT2=夜明け/前"});
    e.Show({"File_Name", "TIT2"});
    e.Select(2, 1, 2, 1);
    e.RunWith("ActionToFilename", [](TConvertDlg& d) {
        EXPECT_EQ(d.PageControl1->currentWidget(), d.TabSheetToFileName);
        EXPECT_TRUE(d.JvFooterBtnAll->isDefault());   // one row selected
        d.RadioGroupTRCK->SetItemIndex(2);
    }, &TConvertDlg::JvFooterBtnAll);

    EXPECT_EQ(e.M(1).Values("File_Name"), "1-01 First");
    EXPECT_EQ(e.M(2).Values("File_Name"), "02 Se-cond");
    EXPECT_EQ(e.M(3).Values("File_Name"), QString::fromUtf8("03 夜明け-前"));
    EXPECT_EQ(e.table->GetCellText(e.Col("File_Name"), 2), "02 Se-cond");   // the option table's replacements
    EXPECT_EQ(e.form->Files.ModifiedFiles.size(), 3);
    EXPECT_EQ(e.UndoItems(), 3);
    EXPECT_TRUE(e.editing->UndoRedo().UndoList().back().GroupEnd);
    EXPECT_EQ(e.table->GetSelectedRows(false), QList<int>({1}));   // "all" leaves the selection alone

    e.Run("ActionUndo");
    EXPECT_EQ(e.M(1).Values("File_Name"), "a");
    EXPECT_EQ(e.M(3).Values("File_Name"), "c");
    EXPECT_TRUE(e.form->Files.ModifiedFiles.isEmpty());

    // Cancel changes nothing; a second run of the same conversion stores nothing.
    e.RunWith("ActionToFilename", nullptr, &TConvertDlg::JvFooterBtnCancel);
    EXPECT_EQ(e.M(1).Values("File_Name"), "a");
    e.RunWith("ActionToFilename", nullptr, &TConvertDlg::JvFooterBtnAll);
    const int items = e.UndoItems();
    e.RunWith("ActionToFilename", nullptr, &TConvertDlg::JvFooterBtnAll);
    EXPECT_EQ(e.UndoItems(), items);
    EXPECT_TRUE(e.env.Asked.isEmpty());
}

TEST(ConvertCommand, ClashingNamesAreReportedAndNeitherFileIsRenamed)
{
    ConvertEnv e;
    e.AddTrack("/music/A/B", "a", {"TIT2=Same"});
    e.AddTrack("/music/A/B", "b", {"TIT2=Same"});
    e.AddTrack("/music/A/B", "c", {"TIT2=Other"});
    e.AddTrack("/music/A/B", "d", {});   // no title: no name
    e.Show({"File_Name"});
    e.RunWith("ActionToFilename", [](TConvertDlg& d) { d.LabeledEditFileName->setText("%TIT2%"); },
              &TConvertDlg::JvFooterBtnAll);
    EXPECT_EQ(e.M(1).Values("File_Name"), "a");
    EXPECT_EQ(e.M(2).Values("File_Name"), "b");
    EXPECT_EQ(e.M(3).Values("File_Name"), "Other");
    ASSERT_EQ(e.env.Asked.size(), 1);
    EXPECT_TRUE(e.env.Asked[0].text.contains("/music/A/B/a.mp3")) << e.env.Asked[0].text.toStdString();
    EXPECT_TRUE(e.env.Asked[0].text.contains("/music/A/B/b.mp3"));
    EXPECT_TRUE(e.env.Asked[0].text.contains("/music/A/B/d.mp3"));
    EXPECT_EQ(e.M(4).Values("File_Name"), "d");
}

TEST(ConvertCommand, ThePageAtClosingDecidesAndSelectedRowsOnly)
{
    ConvertEnv e;
    e.AddTrack("/music/A/B", "a", {"TPE1=Artist", "TALB=Album", "TDRC=2001"});
    e.AddTrack("/music/A/B", "b", {"TPE1=..", "TALB=Album", "TDRC=2001"});
    e.AddTrack("/music/A/B", "c", {"TPE1=Other", "TALB=X"});
    e.Show({"File_Dir"});
    e.Select(2, 2, 2, 3);
    // Opened for file names, switched to folder names.
    e.RunWith("ActionToFilename", [](TConvertDlg& d) {
        EXPECT_TRUE(d.JvFooterBtnSelected->isDefault());
        d.PageControl1->setCurrentWidget(d.TabSheetToDirName);
    }, &TConvertDlg::JvFooterBtnSelected);
    EXPECT_EQ(e.M(1).Values("File_Dir"), "/music/A/B/");
    // ".." names no folder above: it becomes a folder "_".
    EXPECT_EQ(e.M(2).Values("File_Dir"), "/music/A/B/_/(2001) Album/");
    EXPECT_EQ(e.M(3).Values("File_Dir"), "/music/A/B/Other/() X/");
    EXPECT_EQ(e.UndoItems(), 2);
}

TEST(ConvertCommand, TagsFromFileNames)
{
    ConvertEnv e;
    // Rows sorted by file name: "07 Day" first.
    e.AddTrack("/music/The_Artist/The_Album", "1-05_Night_Song", {"TIT2=old", "TPOS=9"});
    e.AddTrack("/music/The_Artist/The_Album", "07 Day", {"TPOS=1/2"});
    e.Show({"TPOS", "TRCK", "TIT2", "TPE1"});
    e.grid->FocusCell(2, 2, true);
    e.RunWith("ActionFromFilename", [](TConvertDlg& d) {
        d.CheckBoxTPE1->setChecked(true);
        EXPECT_FALSE(d.StrGridRef->isEnabled());   // placeholders are of no use on this page
        EXPECT_EQ(d.LabelTIT2->text(), "Night Song");
        EXPECT_EQ(d.LabelTPOS->text(), "1");
        EXPECT_EQ(d.LabelTPE1->text(), "The Artist");
    }, &TConvertDlg::JvFooterBtnAll);
    EXPECT_EQ(e.M(2).Values("TIT2"), "Night Song");
    EXPECT_EQ(e.M(2).Values("TPOS"), "1");
    EXPECT_EQ(e.M(2).Values("TRCK"), "05");
    EXPECT_EQ(e.M(2).Values("TPE1"), "The Artist");
    EXPECT_EQ(e.M(1).Values("TPOS"), "1/2");   // no disc in the name: the disc stays
    EXPECT_EQ(e.M(1).Values("TIT2"), "Day");
    EXPECT_EQ(e.table->GetCellText(e.Col("TIT2"), 2), "Night Song");
    e.Run("ActionUndo");
    EXPECT_EQ(e.M(2).Values("TIT2"), "old");
    EXPECT_EQ(e.M(1).Values("TIT2"), "");
}

TEST(ConvertCommand, UserRowsEditedInTheGridAndApplied)
{
    ConvertEnv e;
    e.AddTrack("/music/A/B", "a", {"TALB=Album", "TDRC=2020-07-04", "TIT2=t"});
    e.Show({"TSOA", "TCOM"});
    e.RunWith("ActionUserConvert", [&](TConvertDlg& d) {
        TVkStrGrid& g = *d.StrGridUserConv;
        EXPECT_EQ(g.Cells(1, 1), DefaultUserRowTarget);
        EXPECT_EQ(d.LabelSample->text(), "(2020-07) Album");
        // Switch row 1 on with a click on its box.
        e.ClickCell(g, 0, 1);
        EXPECT_EQ(g.Cells(0, 1), "1");
        // Row 2: TCOM from the title and album, typed into the floating editors.
        g.FocusCell(2, 2, true);
        EXPECT_EQ(d.EditorRow(), 2);
        EXPECT_EQ(d.JvComboBoxUser->currentIndex(), -1);   // an empty row chooses no frame
        const int item = d.JvComboBoxUser->findText("TCOM", Qt::MatchStartsWith);
        ASSERT_GE(item, 0);
        d.JvComboBoxUser->setCurrentIndex(item);
        emit d.JvComboBoxUser->activated(item);
        d.EditUser->setText("%TIT2% - %TALB%");
        EXPECT_EQ(d.LabelSample->text(), "t - Album");
        e.ClickCell(g, 0, 2);
    }, &TConvertDlg::JvFooterBtnAll);
    EXPECT_EQ(e.M(1).Values("TSOA"), "(2020-07) Album");
    EXPECT_EQ(e.M(1).Values("TCOM"), "t - Album");
    EXPECT_EQ(e.table->GetCellText(e.Col("TCOM"), 1), "t - Album");
    EXPECT_EQ(e.UndoItems(), 2);
    e.Run("ActionUndo");
    EXPECT_EQ(e.M(1).Values("TSOA"), "");
}
