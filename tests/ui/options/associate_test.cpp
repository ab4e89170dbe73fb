#include "optionsenv.h"
#include "ui/options/associategrid.h"

#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>

namespace {

// The dialog shown on the association page, active, with one stored row.
struct AssociateEnv : OptionsEnv {
    AssociateEnv()
        : OptionsEnv({"[StrGridAssociate]", "Count=3", "1=,mp3|ogg,Shift,/usr/bin/mpv,\"--fs %1\"", "2=,flac,Ctrl,,%1"})
    {
        TAssociateGrid::ResetLastReleaseCell();
        Create();
        Dlg->SetActivePage(opAssociate);
        Show();
        Dlg->activateWindow();
        QApplication::setActiveWindow(Dlg.get());
        QApplication::processEvents();
        Grid = Dlg->StrGridAssociate;
    }
    // A click on a cell, as the mouse makes it.
    void ClickCell(int col, int row) { Click(Grid->viewport(), Grid->CellRect(col, row).center()); }
    TAssociateGrid* Grid = nullptr;
};

} // namespace

TEST(AssociateTable, ASecondClickOnACellOpensItsEditorAndLeavingItWritesTheCell)
{
    AssociateEnv e;
    e.ClickCell(2, 1);
    EXPECT_EQ(e.Grid->OpenEditor(), nullptr);
    e.ClickCell(2, 1);
    ASSERT_EQ(e.Grid->OpenEditor(), e.Grid->ComboBox1);
    EXPECT_EQ(e.Grid->ComboBox1->currentText(), "Shift");
    EXPECT_TRUE(e.Grid->ComboBox1->hasFocus());
    e.Grid->ComboBox1->setCurrentIndex(2);
    e.ClickCell(3, 2);   // leaving the editor for another cell
    EXPECT_EQ(e.Grid->OpenEditor(), nullptr);
    EXPECT_FALSE(e.Grid->ComboBox1->isVisible());
    EXPECT_EQ(e.Grid->Cells(2, 1), "Shift+Ctrl");

    // The program cell: typed, then Enter leaves the editor.
    e.ClickCell(3, 2);
    ASSERT_EQ(e.Grid->OpenEditor(), e.Grid->JvFilenameEdit1);
    e.Grid->JvFilenameEdit1->BrowseFile = [](QWidget*, const QString& current) { return current + "/chosen"; };
    e.Grid->JvFilenameEdit1->Edit()->setText("/opt/player");
    e.Grid->JvFilenameEdit1->Button()->click();
    ASSERT_EQ(e.Grid->OpenEditor(), e.Grid->JvFilenameEdit1);   // browsing stays in the editor
    Key(e.Grid->JvFilenameEdit1->Edit(), Qt::Key_Return);
    EXPECT_EQ(e.Grid->Cells(3, 2), "/opt/player/chosen");
    EXPECT_TRUE(e.Dlg->isVisible());   // Enter belonged to the editor, not to OK
}

TEST(AssociateTable, EscapeCancelsTheEditAndFixedCellsOpenNothing)
{
    AssociateEnv e;
    e.ClickCell(4, 1);
    e.ClickCell(4, 1);
    ASSERT_EQ(e.Grid->OpenEditor(), e.Grid->Edit1);
    EXPECT_EQ(e.Grid->Edit1->text(), "--fs %1");
    e.Grid->Edit1->setText("changed");
    Key(e.Grid->Edit1, Qt::Key_Escape);
    EXPECT_EQ(e.Grid->OpenEditor(), nullptr);
    EXPECT_EQ(e.Grid->Cells(4, 1), "--fs %1");
    EXPECT_TRUE(e.Dlg->isVisible());   // Escape belonged to the editor, not to Cancel

    for (const auto& [col, row] : {std::pair{0, 1}, std::pair{1, 0}}) {
        e.ClickCell(col, row);
        e.ClickCell(col, row);
        EXPECT_EQ(e.Grid->OpenEditor(), nullptr) << col << "," << row;
    }
    // A modifier that is not one of the items opens the list with nothing chosen.
    e.Grid->SetCells(2, 2, "Alt");
    e.Grid->FocusCell(2, 2, true);
    EXPECT_EQ(e.Dlg->ShowAssociateEditor(2, 2), e.Grid->ComboBox1);
    EXPECT_EQ(e.Grid->ComboBox1->currentIndex(), -1);
    e.Grid->CloseEditor();
    EXPECT_EQ(e.Grid->Cells(2, 2), "");

    // With no editor open, Escape in the table cancels the dialog.
    ASSERT_EQ(e.Grid->OpenEditor(), nullptr);
    Key(e.Grid, Qt::Key_Escape);
    EXPECT_FALSE(e.Dlg->isVisible());
    EXPECT_EQ(e.Dlg->result(), QDialog::Rejected);
}

TEST(AssociateTable, AnEditorInTheLastRowAddsAnEmptyRowAndOkStoresTheRows)
{
    AssociateEnv e;
    ASSERT_EQ(e.Grid->RowCount(), 3);
    e.ClickCell(1, 2);
    e.ClickCell(1, 2);
    EXPECT_EQ(e.Grid->RowCount(), 4);
    e.Grid->Edit1->setText("m4a");
    e.Dlg->ButtonOK->click();
    EXPECT_EQ(e.Value("StrGridAssociate", "Count"), "4");
    EXPECT_EQ(e.Value("StrGridAssociate", "2"), ",m4a,Ctrl,,%1");
    EXPECT_EQ(e.Value("StrGridAssociate", "3"), ",,,,");
    EXPECT_EQ(CurrentOptions()->Associate.Cell(1, 2), "m4a");
}

TEST(AssociateTable, CutAndPasteWithTheKeyboard)
{
    AssociateEnv e;
    e.Grid->SetSelection(GridRect(1, 1, 2, 1));
    Key(e.Grid, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), "mp3|ogg\tShift\r\n");
    EXPECT_EQ(e.Grid->Cells(1, 1), "");
    QApplication::clipboard()->setText("a\tb\tc\td\te\r\nf\tg\r\n");
    e.Grid->FocusCell(1, 2, true);
    Key(e.Grid, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(e.Grid->Cells(1, 2), "a");
    EXPECT_EQ(e.Grid->Cells(2, 3), "g");
    EXPECT_EQ(e.Grid->RowCount(), 4);   // grown as needed
}
