// The tag table's keys driven as key events: Delete, Alt with the arrows,
// the return from a whole-column selection, Enter and typing into a cell.
#include "editenv.h"

#include <QLineEdit>

TEST(TableKeys, DeleteEmptiesTheEditableSelectedCellsAsOneGroup)
{
    EditEnv e;
    e.AddAlbum("A", 6, {"1", "2", "3", "4", "5", "6"});
    e.Show({"TIT2", "TRCK", "File_Size"});
    const int tit2 = e.Col("TIT2"), trck = e.Col("TRCK");
    e.Select(0, 2, trck, 5);   // the fixed columns too
    e.Key(Qt::Key_Delete);
    EXPECT_EQ(e.Column("TIT2", 1, 6), "A1     A6");
    EXPECT_EQ(e.Column("TRCK", 1, 6), "1     6");
    EXPECT_EQ(e.Column("File_Name", 2, 5), "A2 A3 A4 A5");   // not selected: untouched
    EXPECT_EQ(e.grid->Cells(tit2, 3), "");
    e.Run("ActionUndo");
    EXPECT_EQ(e.Column("TIT2", 1, 6), "A1 A2 A3 A4 A5 A6");
    EXPECT_EQ(e.Column("TRCK", 1, 6), "1 2 3 4 5 6");
    EXPECT_FALSE(e.Enabled("ActionUndo"));
}

TEST(TableKeys, AltArrowsMoveByAlbum)
{
    EditEnv e;
    e.AddAlbum("A", 3);
    e.AddAlbum("B", 6);
    e.Show({"TIT2"});
    const int col = e.Col("TIT2");
    e.Select(col, 4, col, 4);
    e.Key(Qt::Key_Down, Qt::AltModifier);
    EXPECT_EQ(e.grid->Row(), 9);
    e.Key(Qt::Key_Down, Qt::AltModifier);
    EXPECT_EQ(e.grid->Row(), 9);   // the last row of the run: the next album is not entered
    e.Select(col, 5, col, 5);
    e.Key(Qt::Key_Up, Qt::AltModifier);
    EXPECT_EQ(e.grid->Row(), 4);
    e.Select(col, 4, col, 4);
    e.Key(Qt::Key_Down, Qt::AltModifier | Qt::ShiftModifier);
    EXPECT_EQ(e.grid->Selection(), GridRect(col, 4, col, 9));
    e.Select(col, 1, col, 1);
    e.Key(Qt::Key_Up, Qt::AltModifier);
    EXPECT_EQ(e.grid->Row(), 1);   // the first data row: nothing moves, the grid neither
}

TEST(TableKeys, ArrowsLeaveAWholeColumnAtTheRememberedCell)
{
    EditEnv e;
    e.AddAlbum("A", 8);
    e.Show({"TIT2", "TALB"});
    const int col = e.Col("TIT2");
    e.grid->SetCol(col);
    e.grid->SetRow(3);
    e.table->ArmSavedCellPos();
    e.table->SelectCellRange(col, col, -1, -1);   // the whole column
    e.table->AddSelectionRect();
    e.Key(Qt::Key_Down);
    EXPECT_EQ(e.grid->Row(), 4);   // back at row 3, then one down
    EXPECT_TRUE(e.form->Selection.SelRects.isEmpty());
    // With Shift the extra ranges stay and the release adds the new range.
    e.table->AddSelectionRect();
    e.Key(Qt::Key_Down, Qt::ShiftModifier);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Shift, Qt::NoModifier);
    QApplication::sendEvent(e.grid, &release);
    EXPECT_EQ(e.form->Selection.SelRects.size(), 2);
    // Ctrl with plus makes the table's font larger.
    const int size = e.grid->Font.pointSize();
    e.Key(Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier);
    EXPECT_EQ(e.grid->Font.pointSize(), size + 1);
}

TEST(TableKeys, EnterAndTypingOpenTheEditor)
{
    EditEnv e;
    e.AddFile("a.mp3", {"TIT2=title"});
    e.Show({"TIT2"});
    e.grid->SetCol(e.Col("TIT2"));
    e.grid->SetRow(1);
    int opened = 0;
    auto* editor = new QLineEdit(e.grid->viewport());
    editor->hide();
    e.form->Actions->Bind("ActionEditCell", [&](QObject*) {
        ++opened;
        editor->setText(e.grid->Cells(e.grid->Col(), e.grid->Row()));
        editor->show();
        e.form->Edit.CellEditor = editor;
    });
    e.Key(Qt::Key_Return, Qt::NoModifier, "\r");
    EXPECT_EQ(opened, 1);
    editor->hide();
    e.Key(Qt::Key_Space, Qt::NoModifier, " ");
    EXPECT_EQ(opened, 1);   // the space does nothing
    e.Key(Qt::Key_X, Qt::NoModifier, "x");
    EXPECT_EQ(opened, 2);
    EXPECT_EQ(editor->text(), "x");   // the typed letter replaces the cell's text
    EXPECT_EQ(editor->cursorPosition(), 1);
    e.Key(Qt::Key_Y, Qt::NoModifier, "y");   // the editor is open: the letter goes on
    EXPECT_EQ(editor->text(), "xy");
    EXPECT_EQ(e.M(1).Values("TIT2"), "title");   // nothing stored before the commit
    // A digit typed into a number editor: the fullwidth form becomes ASCII.
    editor->hide();
    editor->setInputMask("9999;_");
    e.Key(Qt::Key_1, Qt::NoModifier, QString(QChar(0xFF11)));
    EXPECT_EQ(editor->text(), "1");
    delete editor;
    e.form->Edit.CellEditor = nullptr;
}
