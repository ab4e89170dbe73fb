// Fill down from the table: Ctrl+D over the main selection, and the end of a
// fill-handle drag with a two-row base.
#include "editenv.h"

TEST(FillDown, CtrlDNumbersTracksOverTheMainSelectionOnlyAndUndoesAtOnce)
{
    EditEnv e;
    e.AddAlbum("A", 5, {"01/9"});
    e.AddAlbum("B", 3);
    e.Show({"TIT2", "TRCK"});
    const int tit2 = e.Col("TIT2"), trck = e.Col("TRCK");
    // An extra range in another column takes no part in the fill.
    e.Select(tit2, 2, tit2, 4);
    e.table->AddSelectionRect();
    e.Select(tit2, 1, trck, 7);
    e.Run("ActionFill");
    EXPECT_EQ(e.Column("TRCK", 1, 8), "01/05 02/05 03/05 04/05 05/05 01/03 02/03 ");
    EXPECT_EQ(e.Column("TIT2", 1, 8), "A1 A1 A1 A1 A1 A1 A1 B3");
    EXPECT_EQ(e.grid->Cells(trck, 6), "01/03");
    EXPECT_EQ(e.form->Files.ModifiedFiles.size(), 7);
    e.Run("ActionUndo");
    EXPECT_EQ(e.Column("TRCK", 1, 8), "01/9       ");
    EXPECT_EQ(e.Column("TIT2", 1, 8), "A1 A2 A3 A4 A5 B1 B2 B3");
    EXPECT_TRUE(e.form->Files.ModifiedFiles.isEmpty());
    EXPECT_EQ(e.grid->Cells(tit2, 2), "A2");
    e.Run("ActionRedo");
    EXPECT_EQ(e.Column("TRCK", 7, 7), "02/03");
}

TEST(FillDown, AFillHandleDragContinuesASeries)
{
    EditEnv e;
    e.AddAlbum("A", 4);
    e.Show({"TIT2", "TBPM"});
    const int bpm = e.Col("TBPM");
    ASSERT_TRUE(e.editing->SetCellValue(bpm, 1, "100"));
    ASSERT_TRUE(e.editing->SetCellValue(bpm, 2, "110"));
    e.editing->UndoRedo().EndUndoGroup();
    e.grid->OnFill(e.grid, 0, GridRect(bpm, 1, bpm, 2), GridRect(bpm, 1, bpm, 4));
    EXPECT_EQ(e.Column("TBPM", 1, 4), "100 110 120 130");
    e.grid->OnFill(e.grid, ssCtrl, GridRect(bpm, 1, bpm, 2), GridRect(bpm, 1, bpm, 4));
    EXPECT_EQ(e.Column("TBPM", 1, 4), "100 110 110 110");
    e.Run("ActionUndo");
    EXPECT_EQ(e.Column("TBPM", 1, 4), "100 110 120 130");
}
