// The selection lists the table's commands work on follow the selection: a
// new selection made with the keys or the mouse is what the next command
// takes, not the cells of the one before.
#include "ui/edit/editenv.h"

TEST(SelectionLists, ANewSelectionReplacesTheListsOfTheOneBefore)
{
    EditEnv e;
    e.AddFile("1.mp3", {"TIT2=a1", "TPE1=b1"});
    e.AddFile("2.mp3", {"TIT2=a2", "TPE1=b2"});
    e.AddFile("3.mp3", {"TIT2=a3", "TPE1=b3"});
    e.Show({"TIT2", "TPE1"});
    e.grid->setFocus();
    e.grid->FocusCell(e.Col("TIT2"), 1, true);
    e.Key(Qt::Key_Down, Qt::ShiftModifier);
    e.Key(Qt::Key_Delete);
    EXPECT_EQ(e.Column("TIT2", 1, 3), "  a3");
    e.Key(Qt::Key_Right);
    e.Key(Qt::Key_Down, Qt::ShiftModifier);
    e.Key(Qt::Key_Delete);
    EXPECT_EQ(e.Column("TPE1", 1, 3), "b1  ");
    EXPECT_EQ(e.Column("TIT2", 1, 3), "  a3");
}
