// Storing values from the tag table and taking them back: the cell, the
// related cells, the modified files and the Undo and Redo commands.
#include "editenv.h"
#include "controls/vktabcontrol.h"
#include "ui/main/objecttag.h"

#include <QLineEdit>
#include <QTimer>

TEST(CellEditing, AValueReachesModelCellAndModifiedFilesAndComesBack)
{
    EditEnv e;
    e.AddFile("a.mp3", {"TIT2=old", "TYER=1999", "TDRC=1999"});
    e.AddFile("b.mp3", {"TIT2=b"});
    e.Show({"TIT2", "TYER", "TDRC"});
    EXPECT_FALSE(e.Enabled("ActionUndo"));
    EXPECT_FALSE(e.Enabled("ActionRedo"));
    const int tit2 = e.Col("TIT2"), tyer = e.Col("TYER"), tdrc = e.Col("TDRC");
    e.table->GetCellText(tdrc, 1);   // the cell is current before the change

    // Columns 0 and 1 are the two fixed columns that Show puts before the keys, so SetCellValue
    // refuses both and returns false.
    EXPECT_FALSE(e.editing->SetCellValue(0, 1, "x"));
    EXPECT_FALSE(e.editing->SetCellValue(1, 1, "x"));
    // The blanks around the value are trimmed: "  new  " is stored and shown as "new".
    ASSERT_TRUE(e.editing->SetCellValue(tit2, 1, "  new  "));
    ASSERT_TRUE(e.editing->SetCellValue(tyer, 1, "2005"));
    EXPECT_EQ(e.grid->Cells(tit2, 1), "new");
    EXPECT_EQ(e.M(1).Values("TIT2"), "new");
    EXPECT_EQ(e.table->GetCellText(tdrc, 1), "2005");   // read anew after the year changed
    // Once the file holds a change, column 0 of its row shows the "*" status mark.
    EXPECT_EQ(e.table->GetCellText(0, 1), "*");
    // The two edits were both made on a.mp3, so the file is counted once.
    EXPECT_EQ(e.form->Files.ModifiedFiles.size(), 1);
    EXPECT_EQ(e.form->Panes.StatusPanels[1]->text(), "変更ファイル 1 file");
    EXPECT_TRUE(e.Enabled("ActionUndo"));
    EXPECT_TRUE(e.Enabled("ActionEditModified"));
    // Closing the group makes the next Undo take back both the title and the year at once.
    e.editing->UndoRedo().EndUndoGroup();

    e.Run("ActionUndo");
    EXPECT_EQ(e.M(1).Values("TIT2"), "old");
    EXPECT_EQ(e.M(1).Values("TYER"), "1999");
    EXPECT_EQ(e.grid->Cells(tit2, 1), "old");
    EXPECT_EQ(e.table->GetCellText(tdrc, 1), "1999");
    EXPECT_TRUE(e.form->Files.ModifiedFiles.isEmpty());
    EXPECT_EQ(e.form->Panes.StatusPanels[1]->text(), "");
    // Undo also clears the row's edit flags, so the file no longer counts as modified.
    EXPECT_EQ(e.M(1).EditFlags.load(), 0);
    EXPECT_FALSE(e.Enabled("ActionUndo"));
    EXPECT_TRUE(e.Enabled("ActionRedo"));
    EXPECT_EQ(e.grid->Row(), 1);
    EXPECT_EQ(e.grid->Col(), tit2);   // the first value of the group is the current cell

    e.Run("ActionRedo");
    EXPECT_EQ(e.M(1).Values("TIT2"), "new");
    EXPECT_EQ(e.form->Files.ModifiedFiles.size(), 1);
    EXPECT_FALSE(e.Enabled("ActionRedo"));
    // Asked stays empty, so no message was shown at any point of the edit, undo and redo.
    EXPECT_TRUE(e.env.Asked.isEmpty());
}

TEST(CellEditing, RefusedValuesAreShownOnceAndChangeNothing)
{
    EditEnv e;
    e.AddAlbum("A", 3);
    e.Show({"TIT2", "TYER", "File_Name"});
    const int tyer = e.Col("TYER"), name = e.Col("File_Name");
    ASSERT_TRUE(e.editing->SetCellValue(tyer, 1, "2001"));
    e.editing->UndoRedo().EndUndoGroup();
    // "20x1" is refused for the whole range of rows 1 to 3, so none of the three rows is written.
    EXPECT_FALSE(e.editing->SetColumnRange(tyer, 1, 3, "20x1"));
    EXPECT_FALSE(e.editing->SetCellValue(name, 2, "../up"));
    // Column joins with blanks: row 1 keeps "2001" and rows 2 and 3 stay empty, which gives "2001"
    // followed by two blanks.
    EXPECT_EQ(e.Column("TYER", 1, 3), "2001  ");
    EXPECT_EQ(e.M(2).Values("File_Name"), "A2");
    QApplication::processEvents();
    ASSERT_EQ(e.env.Asked.size(), 1);   // one message for the action, naming the first refusal
    EXPECT_TRUE(e.env.Asked[0].text.contains("20x1"));
    e.Run("ActionUndo");                // takes back the last real edit
    // The three empty values joined by blanks give two blanks.
    EXPECT_EQ(e.Column("TYER", 1, 3), "  ");
}

TEST(CellEditing, UndoWaitsForASaveAndForgetsClosedAndSavedFiles)
{
    EditEnv e;
    e.AddAlbum("A", 3);
    e.Show({"TIT2"});
    const int tit2 = e.Col("TIT2");
    for (int r = 1; r <= 3; ++r) ASSERT_TRUE(e.editing->SetCellValue(tit2, r, "x"));
    e.editing->UndoRedo().EndUndoGroup();

    // While row 1's file carries BeingWritten, Undo changes nothing and asks once instead.
    e.M(1).SetEditFlag(BeingWritten);
    e.Run("ActionUndo");
    EXPECT_EQ(e.Column("TIT2", 1, 3), "x x x");
    ASSERT_EQ(e.env.Asked.size(), 1);
    e.M(1).ClearEditFlag(BeingWritten);

    // Saving row 1's file and closing row 2's file take their entries out of the group; the group
    // itself stays, holding only row 3.
    e.editing->FileSaved(e.table->RowNode(1));
    TTreeNode* closed = e.table->RowNode(2);
    e.tree->RemoveNodeTree(closed, false, true);
    QApplication::processEvents();
    EXPECT_EQ(e.editing->UndoRedo().UndoList().size(), 1u);
    e.Run("ActionUndo");
    // Closing a file renumbers the rows, so the third file's row is looked up by its node.
    const int row = e.table->RowOfNode(e.nodes[2]);
    EXPECT_EQ(e.M(row).Values("TIT2"), "A3");
    EXPECT_FALSE(e.Enabled("ActionUndo"));
}

TEST(CellEditing, UndoGoesToAnOpenTextEditorFirst)
{
    EditEnv e;
    e.AddFile("a.mp3", {"TIT2=t"});
    e.Show({"TIT2"});
    ASSERT_TRUE(e.editing->SetCellValue(e.Col("TIT2"), 1, "u"));
    // A focused line edit on the grid's viewport receives the Undo action before the table's own
    // store does.
    auto* editor = new QLineEdit(e.grid->viewport());
    editor->show();
    editor->setFocus();
    editor->insert("abc");
    QApplication::setActiveWindow(e.form);
    editor->setFocus();
    QApplication::processEvents();
    if (QApplication::focusWidget() != editor) GTEST_SKIP() << "no focus on this platform";
    e.Run("ActionUndo");
    // Undo clears the "abc" typed into the editor and leaves the table alone.
    EXPECT_EQ(editor->text(), "");
    EXPECT_EQ(e.M(1).Values("TIT2"), "u");   // the table's change stays
    e.Run("ActionRedo");                      // redo always works on the table
    delete editor;
}

TEST(CellEditing, SortsAndColumnLayoutsAreTakenBackBetweenCells)
{
    EditEnv e;
    // Within each album the track texts run "2", "1", so sorting by track gives a different order
    // than sorting by title.
    e.AddAlbum("B", 2, {"2", "1"});
    e.AddAlbum("A", 2, {"2", "1"});
    e.Show({"TIT2", "TALB", "TRCK"});
    const QString header = e.grid->Rows(0).CommaText();
    auto order = [&] { return e.Column("TIT2", 1, 4); };
    ASSERT_TRUE(e.editing->SetCellValue(e.Col("TIT2"), 1, "first"));
    e.editing->UndoRedo().EndUndoGroup();
    // Sorts by track number and by title, then the track column deleted.
    e.table->StrGridMP3Sort(true, e.Col("TRCK"), false);
    const QString byTrack = order();
    e.table->StrGridMP3Sort(true, e.Col("TIT2"), false);
    const QString byTitle = order();
    ASSERT_NE(byTrack, byTitle);
    e.grid->SetCol(e.Col("TRCK"));
    e.Run("ActionDeleteCol");
    ASSERT_EQ(e.Col("TRCK"), -1);

    // The store is taken back newest first: the column delete, the title sort, the track sort,
    // then the edit. Redo runs in the opposite order.
    e.Run("ActionUndo");
    EXPECT_EQ(e.grid->Rows(0).CommaText(), header);
    EXPECT_NE(e.table->GetColumnFrame(e.Col("TRCK")), nullptr);
    e.Run("ActionUndo");
    EXPECT_EQ(order(), byTrack);
    e.Run("ActionUndo");
    e.Run("ActionUndo");
    EXPECT_FALSE(e.Enabled("ActionUndo"));
    EXPECT_FALSE(order().contains("first"));

    e.Run("ActionRedo");
    EXPECT_TRUE(order().contains("first"));
    e.Run("ActionRedo");
    e.Run("ActionRedo");
    EXPECT_EQ(order(), byTitle);
    e.Run("ActionRedo");
    EXPECT_EQ(e.Col("TRCK"), -1);
    EXPECT_FALSE(e.Enabled("ActionRedo"));
}

TEST(CellEditing, OnlyTheModifiedFilesCanBeShown)
{
    EditEnv e;
    e.AddAlbum("A", 3);
    e.Show({"TIT2"});
    const int tit2 = e.Col("TIT2");
    EXPECT_FALSE(e.Enabled("ActionEditModified"));
    ASSERT_TRUE(e.editing->SetCellValue(tit2, 1, "x"));
    ASSERT_TRUE(e.editing->SetCellValue(tit2, 3, "y"));
    // A second edit on row 3 adds no second entry: two rows changed, so there are two modified
    // files.
    ASSERT_TRUE(e.editing->SetCellValue(tit2, 3, "z"));   // marked once
    EXPECT_EQ(e.form->Files.ModifiedFiles.size(), 2);
    EXPECT_EQ(e.form->Panes.StatusPanels[1]->text(), "変更ファイル 2 files");
    e.form->Actions->Execute("ActionEditModified");   // program code switches it over itself
    EXPECT_TRUE(e.form->Action("ActionEditModified")->isChecked());
    // Only the files of rows 1 and 3 stay shown.
    EXPECT_EQ(e.form->Files.ShownFiles, (QList<TTreeNode*>{e.nodes[0], e.nodes[2]}));
}

TEST(CellEditing, ATabSwitchIsTakenBackWithItsLayout)
{
    EditEnv e;
    e.AddAlbum("A", 2);
    e.Show({"TIT2", "TALB"});
    TVkTabControl* tabs = e.form->Panes.VkTabControl1;
    ASSERT_EQ(tabs->currentIndex(), 0);
    {
        // The blocker keeps addTab from reporting a tab change of its own.
        const QSignalBlocker quiet(tabs);
        tabs->addTab("second");
    }
    auto layout = std::make_unique<TUserTable>();
    // The second tab's layout lists two leading entries and then TPE2 with a width of 80.
    layout->Columns = {{QString(), 20}, {QString(), 0}, {"TPE2", 80}};
    e.form->TabLayouts.push_back(std::move(layout));
    // The user switches tabs: the tab strip asks before it changes and reports after.
    bool allow = true;
    tabs->OnChanging(tabs, allow);
    tabs->setCurrentIndex(1);
    tabs->OnChange(tabs);
    QApplication::processEvents();
    ASSERT_GE(e.Col("TPE2"), 2);
    ASSERT_TRUE(e.editing->SetCellValue(e.Col("TPE2"), 1, "other"));
    e.editing->UndoRedo().EndUndoGroup();

    // The first Undo takes back only the value and keeps tab 1. The second takes back the switch
    // along with its layout, so TPE2 is gone and TALB is back.
    e.Run("ActionUndo");
    // "artist" is the TPE2 value that AddAlbum gives every file.
    EXPECT_EQ(e.M(1).Values("TPE2"), "artist");
    EXPECT_EQ(tabs->currentIndex(), 1);
    e.Run("ActionUndo");
    EXPECT_EQ(tabs->currentIndex(), 0);
    EXPECT_GE(e.Col("TALB"), 2);
    EXPECT_EQ(e.Col("TPE2"), -1);
    e.Run("ActionRedo");
    EXPECT_EQ(tabs->currentIndex(), 1);
    EXPECT_GE(e.Col("TPE2"), 2);
    e.Run("ActionRedo");
    EXPECT_EQ(e.M(1).Values("TPE2"), "other");
}
