// Tags and file names through the conversion dialog (its seam answered by the
// test): the page at closing decides, names that are not the file's own are
// refused and reported, and one Undo takes the run back.
#include "ui/commands/convertcommands.h"
#include "ui/edit/editenv.h"

namespace {

// The conversion dialog is replaced by a seam. Show records the page it was asked to open, reports
// closeOn as the page at closing and returns result; Settings hands back the settings field. The
// lambdas capture this, so a test can change these fields between runs.
struct ConvertEnv : EditEnv {
    int result = mrConvertSelected;
    TConvertPage closeOn = TConvertPage::DirName;
    std::optional<TConvertPage> openedOn;
    TConvertSettings settings;

    ConvertEnv()
    {
        TConvertDialogSeam seam;
        seam.Show = [this](std::optional<TConvertPage> page, TConvertPage& closing) {
            openedOn = page;
            closing = closeOn;
            return result;
        };
        seam.Settings = [this] { return settings; };
        // The file name is split at its first space: "07 Title" gives TRCK "07" and TIT2 "Title".
        seam.TagsFromPath = [](const TTagList& m) {
            const QString name = m.Values("File_Name");
            return QList<QPair<QString, QString>>{{"TRCK", name.section(' ', 0, 0)}, {"TIT2", name.section(' ', 1)}};
        };
        // Each row gets TCOM from its TPE1 plus " & co"; the second pair has no frame name, and
        // the checks look only at TCOM.
        seam.UserConversions = [](const TTagList& m) {
            return QList<QPair<QString, QString>>{{"TCOM", m.Values("TPE1") + " & co"}, {"", "ignored"}};
        };
        TConvertCommands::Of(*form)->SetConvertDialog(seam);
    }
    // Every file gets a .mp3 extension and a track count. A count above 1 marks a file such as the
    // 12-track cue, whose name the file-name conversion leaves as it is.
    void File(const QString& name, const QStringList& tags, quint16 tracks = 1)
    {
        TTreeNode* n = AddFile(name + ".mp3", QStringList{"File_Ext=.mp3"} + tags);
        n->Data()->TrackCount = tracks;
    }
};

} // namespace

TEST(TagConvertCommand, ThePageAtClosingDecidesAndAllTakesEveryRow)
{
    ConvertEnv e;
    e.File("01 one", {"TPE1=Artist", "TALB=First", "TDRC=2020", "TRCK=1", "TIT2=One"});
    e.File("02 two", {"TPE1=Artist", "TALB=First", "TDRC=2020", "TRCK=2", "TIT2=Two"});
    e.File("cue", {"TPE1=Other", "TALB=Second", "TRCK=1"}, 12);
    e.Show({"File_Dir", "File_Name", "TIT2"});
    e.Select(2, 1, 2, 1);   // one cell; "All" still converts every row
    e.result = mrConvertAll;
    e.closeOn = TConvertPage::DirName;
    e.settings.DirName = "%TPE1%\\%TALB%";
    e.Run("ActionFromFilename");
    // The command asked for the from-file-name page, but closeOn DirName decides. "%TPE1%\%TALB%"
    // puts rows 1 and 2 in /music/Artist/First/ and row 3 in /music/Other/Second/.
    ASSERT_TRUE(e.openedOn.has_value());
    EXPECT_EQ(*e.openedOn, TConvertPage::FromFileName);
    EXPECT_EQ(e.Column("File_Dir", 1, 3),
              "/music/Artist/First/ /music/Artist/First/ /music/Other/Second/");
    EXPECT_EQ(e.table->GetCellText(e.Col("File_Dir"), 1), "/music/Artist/First/");   // the cell is read anew
    EXPECT_EQ(e.form->Files.ModifiedFiles.size(), 3);
    // The rows the user selected stay the selection.
    EXPECT_EQ(e.table->GetSelectedRows(false), QList<int>{1});

    e.closeOn = TConvertPage::FileName;
    e.settings.FileName = "%TRCK%-%TIT2%";
    e.Run("ActionToFilename");
    EXPECT_EQ(e.Column("File_Name", 1, 3), "1-One 2-Two cue");   // the cue sheet of 12 tracks keeps its name
    // The second run stores nothing, so the next Undo takes back the file names and the one after
    // it the folders.
    e.Run("ActionToFilename");   // the same names again: nothing new to undo
    e.Run("ActionUndo");
    EXPECT_EQ(e.Column("File_Name", 1, 3), "01 one 02 two cue");
    EXPECT_EQ(e.M(1).Values("File_Dir"), "/music/Artist/First/");
    e.Run("ActionUndo");
    EXPECT_EQ(e.Column("File_Dir", 1, 3), "/music/ /music/ /music/");
    EXPECT_TRUE(e.form->Files.ModifiedFiles.isEmpty());
}

TEST(TagConvertCommand, NamesTwoFilesWouldShareOrThatLeaveTheFolderAreReported)
{
    ConvertEnv e;
    // a and b would both be named "Same", so neither is renamed and one report names both paths; c
    // alone becomes "Own".
    e.File("a", {"TIT2=Same"});
    e.File("b", {"TIT2=Same"});
    e.File("c", {"TIT2=Own"});
    e.Show({"File_Name", "TIT2"});
    e.Select(2, 1, 2, 3);
    e.closeOn = TConvertPage::FileName;
    e.settings.FileName = "%TIT2%";
    e.Run("ActionToFilename");
    EXPECT_EQ(e.Column("File_Name", 1, 3), "a b Own");
    ASSERT_EQ(e.env.Asked.size(), 1);
    EXPECT_TRUE(e.env.Asked[0].text.contains("/music/a.mp3")) << e.env.Asked[0].text.toStdString();
    EXPECT_TRUE(e.env.Asked[0].text.contains("/music/b.mp3"));

    e.closeOn = TConvertPage::DirName;
    e.settings.DirName = "%TIT2%";
    // A title of ".." must not lift the folder out of /music/ up to the root.
    e.M(3).SetValues("TIT2", "..");
    e.Select(2, 3, 2, 3);
    e.Run("ActionToDirName");
    EXPECT_NE(e.M(3).Values("File_Dir"), "/");
    EXPECT_TRUE(e.M(3).Values("File_Dir").startsWith("/music/"));
}

TEST(TagConvertCommand, TagsFromPathsAndUserRowsStoreTheirValuesAndCancelDoesNothing)
{
    ConvertEnv e;
    e.File("07 Title", {"TPE1=Someone"});
    e.File("08 Next", {"TPE1=Else"});
    e.Show({"TRCK", "TIT2", "TCOM"});
    // The selection covers columns 2 to 4 of both rows.
    e.Select(2, 1, 4, 2);
    e.closeOn = TConvertPage::FromFileName;
    e.Run("ActionFromFilename");
    EXPECT_EQ(e.Column("TRCK", 1, 2), "07 08");
    EXPECT_EQ(e.table->GetCellText(e.Col("TIT2"), 2), "Next");
    e.closeOn = TConvertPage::User;
    e.Run("ActionUserConvert");
    EXPECT_EQ(e.Column("TCOM", 1, 2), "Someone & co Else & co");
    const size_t items = e.editing->UndoRedo().UndoList().size();
    // Cancel leaves the undo list as it was, so the two Undo calls below take back the user rows
    // and then the tags read from the file names.
    e.result = mrConvertCancel;
    e.Run("ActionUserConvert");
    EXPECT_EQ(e.editing->UndoRedo().UndoList().size(), items);
    e.Run("ActionUndo");
    EXPECT_EQ(e.Column("TCOM", 1, 2), " ");
    e.Run("ActionUndo");
    EXPECT_EQ(e.Column("TRCK", 1, 2), " ");
}
