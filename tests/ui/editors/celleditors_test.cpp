// The in-place editors on the tag table: each kind opened on a row, typed
// into, committed, cancelled, moved on with Tab and arrows, applied to a run
// of rows, and what reaches the model and the undo store.
#include "ui/edit/editenv.h"
#include "ui/editors/celleditors.h"
#include "ui/editors/maskedit.h"

#include "settings/optionstore.h"
#include "support/testsupport.h"

#include <QComboBox>
#include <QFile>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSlider>
#include <QTest>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace {

// Press and release are delivered at once through sendEvent. No events are processed here, so each
// caller runs the event loop afterwards.
void SendKey(QWidget* w, int key, Qt::KeyboardModifiers mods, const QString& text)
{
    QKeyEvent press(QEvent::KeyPress, key, mods, text);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, mods, text);
    QApplication::sendEvent(w, &release);
}

// Types the characters one key at a time.
void Type(QWidget* w, const QString& text)
{
    // A letter is sent with the key code of its uppercase form. Any other character is sent with
    // its own code point, which for ASCII digits and punctuation is already Qt's key code; for
    // example '8' goes as Qt::Key_8.
    for (QChar c : text) SendKey(w, c.isLetter() ? Qt::Key_A + (c.toUpper().unicode() - 'A') : c.unicode(), Qt::NoModifier, QString(c));
    // Pending events run once, after the last character.
    QApplication::processEvents();
}

struct EditorsEnv : EditEnv {
    // Base classes are built before this member initialiser runs, so form is already set when the
    // editors are looked up.
    TCellEditors* editors = TCellEditors::Of(*form);

    // Opens the editor on (column of key, row) as Ctrl+E does.
    QWidget* Open(const char* key, int row)
    {
        // The cell is focused first so that ActionEditCell opens the editor on it. Events are then
        // processed so the editor is shown before ActiveEditor is asked for it.
        grid->FocusCell(Col(key), row, true);
        Run("ActionEditCell");
        QApplication::processEvents();
        return editors->ActiveEditor();
    }
    void Press(QWidget* w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = QString())
    {
        // A Return sent without text gets "\r", the text a keyboard sends with it.
        SendKey(w, key, mods, text.isEmpty() && (key == Qt::Key_Return) ? QStringLiteral("\r") : text);
        QApplication::processEvents();
    }
    int UndoCount() { return int(editing->UndoRedo().UndoList().size()); }
    // The current options are copied, changed and published, and changedOptions is set so that the
    // destructor runs its reset.
    void SetOptions(const std::function<void(TOptions&)>& change)
    {
        TOptions o = *CurrentOptions();
        change(o);
        PublishOptions(o);
        changedOptions = true;
    }
    // Once options were changed, only POPMedit is published back, set to 0.
    ~EditorsEnv()
    {
        if (changedOptions) {
            TOptions o = *CurrentOptions();
            o.POPMedit = 0;
            PublishOptions(o);
        }
    }
    bool changedOptions = false;
};

} // namespace

TEST(CellEditors, TextEditorCommitsOnEnterAndCancelsOnEscape)
{
    EditorsEnv e;
    e.AddFile("a.mp3", {"TIT2=old"});
    e.Show({"TIT2"});
    // A plain text tag opens Edit1, filled with the stored value.
    ASSERT_EQ(e.Open("TIT2", 1), e.editors->Edit1);
    EXPECT_EQ(e.editors->Edit1->text(), "old");
    EXPECT_EQ(e.form->Edit.CellEditor, e.editors->Edit1);
    // Everything is selected first, so the typed text replaces the old value.
    e.editors->Edit1->selectAll();
    Type(e.editors->Edit1, "typed");
    // Escape closes and hides the editor without storing anything or adding an undo entry.
    e.Press(e.editors->Edit1, Qt::Key_Escape);
    EXPECT_FALSE(e.editors->IsOpen());
    EXPECT_FALSE(e.editors->Edit1->isVisible());
    EXPECT_EQ(e.M(1).Values("TIT2"), "old");
    EXPECT_EQ(e.UndoCount(), 0);

    e.Open("TIT2", 1);
    e.editors->Edit1->selectAll();
    Type(e.editors->Edit1, "0");   // a title of "0" is a title, not an empty value
    e.Press(e.editors->Edit1, Qt::Key_Return);
    EXPECT_EQ(e.M(1).Values("TIT2"), "0");
    EXPECT_EQ(e.UndoCount(), 1);
    EXPECT_TRUE(e.Enabled("ActionUndo"));
    // After the commit the form holds no cell editor.
    EXPECT_EQ(e.form->Edit.CellEditor, nullptr);
}

TEST(CellEditors, UntouchedEditorsWriteNothing)
{
    EditorsEnv e;
    e.AddFile("a.mp3", {"TYER=1750", "POPM=200", "TCMP=7"}, 0x0301);
    e.AddFile("b.mp3", {"TDRC=2020"}, 0x0401);
    // With POPMedit at 1, POPM opens the star slider, as StarsAndDateTimeStepping shows.
    e.SetOptions([](TOptions& o) { o.POPMedit = 1; });
    e.Show({"TYER", "TDAT", "POPM", "TCMP", "TDRC"});
    // Each editor is opened and committed with Return without changes. The key goes to the focus
    // widget, because a compound editor such as PanelDateTime puts the focus on an inner widget.
    for (const auto& [key, row] : {std::pair{"TYER", 1}, {"TDAT", 1}, {"POPM", 1}, {"TCMP", 1}, {"TDRC", 2}}) {
        ASSERT_TRUE(e.Open(key, row)) << key;
        QWidget* focus = QApplication::focusWidget();
        ASSERT_TRUE(focus) << key;
        e.Press(focus, Qt::Key_Return);
        EXPECT_FALSE(e.editors->IsOpen()) << key;
    }
    // No editor wrote anything: there is no undo entry and no modified file.
    EXPECT_EQ(e.UndoCount(), 0);
    EXPECT_TRUE(e.form->Files.ModifiedFiles.isEmpty());
}

TEST(CellEditors, ARunOfRowsIsOneUndoGroupAndTheFileNameOnlyItsRow)
{
    EditorsEnv e;
    e.AddAlbum("A", 5);
    e.Show({"TIT2", "File_Name"});
    const int tit2 = e.Col("TIT2");
    e.Select(tit2, 2, tit2, 4);   // anchor on row 2, current cell row 4
    e.Run("ActionEditCell");
    ASSERT_TRUE(e.editors->IsOpen());
    // EditRow is the current cell's row, 4, and EditEndRow is the anchor, 2, so the commit covers
    // rows 2 to 4.
    EXPECT_EQ(e.form->Edit.EditRow, 4);
    EXPECT_EQ(e.form->Edit.EditEndRow, 2);
    e.editors->Edit1->setText("same");
    e.Press(e.editors->Edit1, Qt::Key_Return);
    EXPECT_EQ(e.Column("TIT2", 1, 5), "A1 same same same A5");
    // The selection over the run is kept after the commit.
    EXPECT_EQ(e.grid->Selection(), GridRect(tit2, 2, tit2, 4));
    e.Run("ActionUndo");
    EXPECT_EQ(e.Column("TIT2", 1, 5), "A1 A2 A3 A4 A5");

    const int name = e.Col("File_Name");
    e.Select(name, 2, name, 4);
    e.Run("ActionEditCell");
    // For File_Name the run shrinks to the current row: EditEndRow becomes 4 and the selection
    // becomes that one cell.
    EXPECT_EQ(e.form->Edit.EditEndRow, 4);
    EXPECT_EQ(e.grid->Selection(), GridRect(name, 4, name, 4));
    e.editors->Edit1->setText("renamed");
    e.Press(e.editors->Edit1, Qt::Key_Return);
    EXPECT_EQ(e.Column("File_Name", 2, 4), "A2 A3 renamed");
}

TEST(CellEditors, TabAndArrowsCommitAndMoveOn)
{
    EditorsEnv e;
    e.AddAlbum("A", 3);
    e.Show({"TIT2", "TALB"});
    e.Open("TIT2", 1);
    e.editors->Edit1->setText("t1");
    // Tab commits "t1" and reopens Edit1 on the next column, TALB.
    e.Press(e.editors->Edit1, Qt::Key_Tab);
    EXPECT_EQ(e.M(1).Values("TIT2"), "t1");
    ASSERT_EQ(e.editors->ActiveEditor(), e.editors->Edit1);
    EXPECT_EQ(e.form->Edit.EditCol, e.Col("TALB"));
    e.editors->Edit1->setText("alb");
    // Down commits "alb" and reopens on row 2 in the same column.
    e.Press(e.editors->Edit1, Qt::Key_Down);
    EXPECT_EQ(e.M(1).Values("TALB"), "alb");
    EXPECT_EQ(e.form->Edit.EditRow, 2);
    e.Press(e.editors->Edit1, Qt::Key_Tab);   // the last column: commit only
    EXPECT_FALSE(e.editors->IsOpen());
    // There are two entries, "t1" and "alb". The commit at the last column stores row 2's
    // unchanged "A" and adds none.
    EXPECT_EQ(e.UndoCount(), 2);
}

TEST(CellEditors, AnEditorMovedOnLeavesTheCellItCameFromUnselected)
{
    // The same check is run twice, once moving with Down and once with Tab, each on a fresh
    // environment.
    for (const int key : {Qt::Key_Down, Qt::Key_Tab}) {
        EditorsEnv e;
        e.AddAlbum("A", 3);
        e.Show({"TIT2", "TALB"});
        // A click on the cell records it as the selection, then the edit begins.
        e.grid->FocusCell(e.Col("TIT2"), 1, true);
        e.table->AddSelectionRect();
        e.Run("ActionEditCell");
        ASSERT_EQ(e.editors->ActiveEditor(), e.editors->Edit1);
        e.Press(e.editors->Edit1, key);
        ASSERT_TRUE(e.editors->IsOpen()) << key;
        e.Press(e.editors->Edit1, Qt::Key_Escape);
        // Only the cell the editor moved to is selected: Delete clears it alone.
        const int col = key == Qt::Key_Tab ? e.Col("TALB") : e.Col("TIT2"), row = key == Qt::Key_Tab ? 1 : 2;
        // Selected cells are compared as row * 1000 + col. Tab leaves only TALB on row 1 selected,
        // Down only TIT2 on row 2.
        EXPECT_EQ(e.table->GetSelectedCells(false), QList<int>{row * 1000 + col}) << key;
        e.Key(Qt::Key_Delete);
        // With Down, row 2's title is emptied and the column reads "A1", a blank value, then "A3".
        // With Tab the titles stay whole.
        EXPECT_EQ(e.Column("TIT2", 1, 3), key == Qt::Key_Tab ? "A1 A2 A3" : "A1  A3") << key;
        // With Tab, row 1's album is emptied; with Down it keeps "A".
        EXPECT_EQ(e.Column("TALB", 1, 1), key == Qt::Key_Tab ? "" : "A") << key;
    }
}

TEST(CellEditors, FocusLeavingClosingAndTabSwitchCommit)
{
    EditorsEnv e;
    e.AddFile("a.mp3", {"TIT2=old"});
    e.Show({"TIT2"});
    e.Open("TIT2", 1);
    e.editors->Edit1->setText("by focus");
    // Moving the focus back to the grid commits the edit and closes the editor.
    e.grid->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(e.M(1).Values("TIT2"), "by focus");
    EXPECT_FALSE(e.editors->IsOpen());

    e.Open("TIT2", 1);
    e.editors->Edit1->setText("by close");
    // The form's hook commits the open edit the same way a close does.
    e.form->Hooks.CommitCellEdit();
    EXPECT_EQ(e.M(1).Values("TIT2"), "by close");

    e.Open("TIT2", 1);
    e.editors->Edit1->setText("by hiding");
    e.editors->Edit1->hide();   // a new view hides the editor
    EXPECT_EQ(e.M(1).Values("TIT2"), "by hiding");
    EXPECT_FALSE(e.editors->IsOpen());
}

TEST(CellEditors, ChoiceEditorsAndTheZeroRule)
{
    EditorsEnv e;
    e.AddFile("a.m4a", {"TFLT=", "TCMP=1"}, 4);
    e.AddFile("b.mp3", {"POPM=196", "TYER=1999"}, 0x0301);
    e.Show({"TFLT", "TCMP", "POPM", "TYER"});
    ASSERT_EQ(e.Open("TFLT", 1), e.editors->JvComboBoxStik);
    // The empty TFLT value selects the first entry.
    EXPECT_EQ(e.editors->JvComboBoxStik->currentIndex(), 0);
    e.editors->JvComboBoxStik->setCurrentIndex(e.editors->JvComboBoxStik->findText("Audiobook"));
    e.Press(e.editors->JvComboBoxStik, Qt::Key_Return);
    EXPECT_EQ(e.M(1).Values("TFLT"), "Audiobook");

    ASSERT_EQ(e.Open("TCMP", 1), e.editors->ComboBoxBool);
    // TCMP=1 opens the yes/no combo on index 1.
    EXPECT_EQ(e.editors->ComboBoxBool->currentIndex(), 1);
    e.editors->ComboBoxBool->setCurrentIndex(0);
    e.Press(e.editors->ComboBoxBool, Qt::Key_Return);
    EXPECT_EQ(e.M(1).Values("TCMP"), "");   // "いいえ" writes the empty value

    ASSERT_EQ(e.Open("POPM", 2), e.editors->JvSpinEdit1);
    // Up steps the spin editor by one, from 196 to 197.
    e.Press(e.editors->JvSpinEdit1, Qt::Key_Up);
    EXPECT_EQ(e.editors->JvSpinEdit1->text(), "197");
    e.Press(e.editors->JvSpinEdit1, Qt::Key_Return);
    EXPECT_EQ(e.M(2).Values("POPM"), "197");

    ASSERT_EQ(e.Open("TYER", 2), e.editors->MaskEdit4);
    // Position 2 is the third digit of "1999". The "x" is skipped and the "8" replaces that 9,
    // which gives "1989".
    e.editors->MaskEdit4->setCursorPosition(2);
    Type(e.editors->MaskEdit4, "x8");   // only digits are typed, over the slots
    EXPECT_EQ(e.editors->MaskEdit4->text(), "1989");
    e.Press(e.editors->MaskEdit4, Qt::Key_Return);
    EXPECT_EQ(e.M(2).Values("TYER"), "1989");
}

TEST(CellEditors, StarsAndDateTimeStepping)
{
    EditorsEnv e;
    e.SetOptions([](TOptions& o) { o.POPMedit = 1; });
    e.AddFile("a.mp3", {"POPM=196", "TDRC=2020-12-31T23:59:59"}, 0x0401);
    e.Show({"POPM", "TDRC"});
    ASSERT_EQ(e.Open("POPM", 1), e.editors->JvTrackBarPOPM);
    // The stored 196 is shown as 4 on the slider; moving it to 5 stores "255".
    EXPECT_EQ(e.editors->JvTrackBarPOPM->value(), 4);
    e.editors->JvTrackBarPOPM->setValue(5);
    e.Press(e.editors->JvTrackBarPOPM, Qt::Key_Return);
    EXPECT_EQ(e.M(1).Values("POPM"), "255");

    ASSERT_EQ(e.Open("TDRC", 1), e.editors->PanelDateTime);
    TMaskEdit* m = e.editors->MaskEditDateTime;
    EXPECT_EQ(QApplication::focusWidget(), m);
    // Position 18 is the last digit of the seconds. Up adds one second, so 23:59:59 on 2020-12-31
    // rolls over into the next year, and the cursor stays where it was.
    m->setCursorPosition(18);
    e.Press(m, Qt::Key_Up);
    EXPECT_EQ(m->text(), "2021-01-01T00:00:00");
    EXPECT_EQ(m->cursorPosition(), 18);
    e.Press(m, Qt::Key_Return);
    EXPECT_EQ(e.M(1).Values("TDRC"), "2021-01-01T00:00:00");
}

TEST(CellEditors, MultiValueAndMultiLineText)
{
    EditorsEnv e;
    const QString delim(QChar(0x23CE));
    e.AddFile("a.mp3", {"TPE1=a" + delim + "b", "COMM=one\r\ntwo"}, 0x0401);
    e.Show({"TPE1", "COMM"});
    ASSERT_EQ(e.Open("TPE1", 1), e.editors->Memo1);
    // Each value separated by delim is shown on a line of its own.
    EXPECT_EQ(e.editors->Memo1->toPlainText(), "a\nb");
    e.editors->Memo1->moveCursor(QTextCursor::End);
    // Shift+Return adds a line instead of committing. On commit the lines are joined back with
    // delim.
    e.Press(e.editors->Memo1, Qt::Key_Return, Qt::ShiftModifier);
    Type(e.editors->Memo1, "c");
    e.Press(e.editors->Memo1, Qt::Key_Return);
    EXPECT_EQ(e.M(1).Values("TPE1"), "a" + delim + "b" + delim + "c");

    ASSERT_EQ(e.Open("COMM", 1), e.editors->Memo1);
    e.editors->Memo1->moveCursor(QTextCursor::End);
    Type(e.editors->Memo1, "!");
    e.Press(e.editors->Memo1, Qt::Key_Return);
    // A value that was stored with CRLF line breaks keeps them, rather than being split on delim.
    EXPECT_EQ(e.M(1).Values("COMM"), "one\r\ntwo!");
}

TEST(CellEditors, PeopleListSubGrid)
{
    EditorsEnv e;
    e.AddFile("a.mp3", {"TIPL=producer=X\r\nmix=Y"}, 0x0401);
    e.Show({"TIPL"});
    ASSERT_EQ(e.Open("TIPL", 1), e.editors->StrGridDbl);
    TVkStrGrid* g = e.editors->StrGridDbl;
    // Four rows: the heading, the two name=value pairs, and an empty row for a new pair.
    EXPECT_EQ(g->RowCount(), 4);
    EXPECT_EQ(g->Cells(0, 0), "Involvement");
    EXPECT_EQ(g->Cells(1, 2), "Y");
    // Opening the sub-grid adds no undo entry by itself.
    EXPECT_FALSE(e.Enabled("ActionUndo"));
    // Type a new name in the empty row, then its value after Tab.
    g->FocusCell(0, 3, true);
    // Typing into a grid cell opens Edit2 with the letter typed. After that, Tab moves the editor
    // to the value column.
    Type(g, "m");
    ASSERT_TRUE(e.editors->Edit2->isVisible());
    Type(e.editors->Edit2, "aster");
    e.Press(e.editors->Edit2, Qt::Key_Tab);
    ASSERT_TRUE(e.editors->Edit2->isVisible());
    Type(e.editors->Edit2, "Z");
    e.Press(e.editors->Edit2, Qt::Key_Return);
    EXPECT_EQ(g->Cells(0, 3), "master");
    EXPECT_EQ(g->Cells(1, 3), "Z");
    // A row whose name is blank is dropped.
    g->FocusCell(0, 1, true);
    // Delete blanks row 1's name. Ctrl+Return then commits the whole grid and drops that row, so
    // the stored value is "mix=Y\r\nmaster=Z" with one undo entry.
    e.Press(g, Qt::Key_Delete);
    e.Press(g, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_FALSE(e.editors->IsOpen());
    EXPECT_EQ(e.M(1).Values("TIPL"), "mix=Y\r\nmaster=Z");
    EXPECT_EQ(e.UndoCount(), 1);
}

TEST(CellEditors, ChapterTimesInTheirTimeEditor)
{
    EditorsEnv e;
    TTreeNode* node = e.AddFile("a.m4a", {"chpl=1:75:5=Intro\r\n00:01:02.500=Next"}, 4);
    node->Data()->Mp4FrameRate = 25000000;
    e.Show({"chpl"});
    ASSERT_EQ(e.Open("chpl", 1), e.editors->StrGridDbl);
    TVkStrGrid* g = e.editors->StrGridDbl;
    EXPECT_EQ(g->Cells(0, 0), "Time(.ms/.frames)");
    g->FocusCell(0, 1, true);
    e.Press(g, Qt::Key_Return);
    ASSERT_TRUE(e.editors->SubTimeEdit->isVisible());
    // The stored 1:75:5 comes up with its minutes above 59 carried into the hour, 02:15:05.00, and
    // the last mask slot left empty.
    EXPECT_EQ(e.editors->SubTimeEdit->text(), "02:15:05.00_");
    e.Press(e.editors->SubTimeEdit, Qt::Key_Return);
    // After Return the cell holds the time without the empty slot.
    EXPECT_EQ(g->Cells(0, 1), "02:15:05.00");
    g->OnFixedCellClick(g, 0, 0);   // the time heading switches milliseconds and frames
    EXPECT_EQ(g->Cells(0, 2), "00:01:02.13");
    g->OnFixedCellClick(g, 0, 0);
    EXPECT_EQ(g->Cells(0, 2), "00:01:02.520");
    // Escape discards the grid's changes, so the stored chapters stay as they were.
    e.Press(g, Qt::Key_Escape);
    EXPECT_FALSE(e.editors->IsOpen());
    EXPECT_EQ(e.M(1).Values("chpl"), "1:75:5=Intro\r\n00:01:02.500=Next");
}

TEST(CellEditors, TheCloseButtonSitsInTheSubGridsTopRightCorner)
{
    EditorsEnv e;
    e.AddFile("a.m4a", {"chpl=00:00:00.000=Intro\r\n00:01:02.500=Next"}, 4);
    e.Show({"chpl"});
    ASSERT_EQ(e.Open("chpl", 1), e.editors->StrGridDbl);
    TVkStrGrid* g = e.editors->StrGridDbl;
    QToolButton* close = e.editors->SpeedButtonClose;
    ASSERT_TRUE(close->isVisible());
    // The button is a child of the sub-grid, so its geometry is measured in the grid's
    // coordinates.
    ASSERT_EQ(close->parentWidget(), g);
    // As big as its mark, its right edge on the cells' right edge: it covers
    // no more of the heading than its own corner.
    const QRect cells = g->viewport()->geometry();
    EXPECT_EQ(close->size(), close->sizeHint());
    EXPECT_EQ(close->geometry().right(), cells.right());
    EXPECT_EQ(close->geometry().top(), cells.top());
    EXPECT_GE(g->RowHeights(0), close->height());   // the heading holds it; row 1 stays free
    e.Press(g, Qt::Key_Escape);
}

TEST(CellEditors, PerTrackGridOfACueSheet)
{
    EditorsEnv e;
    TTreeNode* node = e.AddFile("a.cue", {"TIT2=t1\r\nt2\r\nt3", "TPE1=one"}, 8);
    node->Data()->TrackCount = 3;
    e.Show({"TIT2", "TPE1", "COMM"});
    ASSERT_EQ(e.Open("TPE1", 1), e.editors->StrGrid1);
    TVkStrGrid* g = e.editors->StrGrid1;
    // A value common to all tracks is shown as a single row under the heading.
    EXPECT_EQ(g->RowCount(), 2);
    EXPECT_EQ(g->Cells(0, 1), "共通");
    EXPECT_EQ(g->RowHeights(1), g->DefaultRowHeight());
    g->OnFixedCellClick(g, 0, 0);   // one value per track, each starting with the common one
    // Switching to per-track values gives the heading plus one row for each of the three tracks.
    EXPECT_EQ(g->RowCount(), 4);
    EXPECT_EQ(g->Cells(1, 3), "one");
    g->SetCells(1, 2, "two");
    // The close button commits the grid: track 2 holds "two" and the other tracks keep "one".
    e.editors->SpeedButtonClose->click();
    EXPECT_EQ(e.M(1).Values("TPE1"), "one\r\ntwo\r\none");

    ASSERT_EQ(e.Open("TIT2", 1), e.editors->StrGrid1);
    EXPECT_EQ(g->RowCount(), 4);
    EXPECT_EQ(g->Cells(0, 0), "");   // titles stay per track
    e.Press(g, Qt::Key_Escape);

    // Several values of one track are edited one per line.
    const QString delim(QChar(0x23CE));
    // Track 1 gets the two values x and y, and tracks 2 and 3 get z.
    ASSERT_TRUE(e.editing->SetCellValue(e.Col("TPE1"), 1, "x" + delim + "y\r\nz\r\nz"));
    ASSERT_EQ(e.Open("TPE1", 1), e.editors->StrGrid1);
    g->FocusCell(1, 1, true);
    e.Press(g, Qt::Key_Return);
    ASSERT_TRUE(e.editors->Memo2->isVisible());
    EXPECT_EQ(e.editors->Memo2->toPlainText(), "x\ny");
    e.editors->Memo2->moveCursor(QTextCursor::End);
    // Alt+Return adds a line in Memo2 instead of committing.
    e.Press(e.editors->Memo2, Qt::Key_Return, Qt::AltModifier);
    Type(e.editors->Memo2, "w");
    e.Press(e.editors->Memo2, Qt::Key_Return);
    // Memo2's lines come back into the cell joined with delim.
    EXPECT_EQ(g->Cells(1, 1), "x" + delim + "y" + delim + "w");
    e.Press(g, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(e.M(1).Values("TPE1"), "x" + delim + "y" + delim + "w\r\nz\r\nz");

    // A common comment shows five lines high.
    ASSERT_TRUE(e.editing->SetCellValue(e.Col("COMM"), 1, "note"));
    ASSERT_EQ(e.Open("COMM", 1), e.editors->StrGrid1);
    EXPECT_EQ(g->RowCount(), 2);
    // A common comment's row is five default rows high plus 5.
    EXPECT_EQ(g->RowHeights(1), 5 * g->DefaultRowHeight() + 5);
}

TEST(CellEditors, SubGridsShowNoBandOfTheWindowsColourBelowTheirRows)
{
    EditorsEnv e;
    e.AddFile("a.mp3", {"TIPL=producer=X"}, 0x0401);
    TTreeNode* cue = e.AddFile("c.cue", {"TIT2=t1\r\nt2\r\nt3"}, 8);
    cue->Data()->TrackCount = 3;
    e.Show({"TIPL", "TIT2"});
    const QColor window = QGuiApplication::palette().color(QPalette::Window);
    const struct {
        const char* Key;
        int Row;
        TVkStrGrid* Grid;
    } cases[] = {{"TIPL", 1, e.editors->StrGridDbl}, {"TIT2", 2, e.editors->StrGrid1}};
    for (const auto& c : cases) {
        ASSERT_EQ(e.Open(c.Key, c.Row), c.Grid) << c.Key;
        const QImage shot = c.Grid->viewport()->grab().toImage();
        // The scan starts two pixels below the bottom of the last row.
        const int lastRowEnd = c.Grid->CellRect(0, c.Grid->RowCount() - 1).bottom() + 2;
        // Every second pixel row down the middle of the viewport is checked; none of them may show
        // the window colour.
        for (int y = lastRowEnd; y < shot.height(); y += 2)
            ASSERT_NE(shot.pixelColor(shot.width() / 2, y), window) << c.Key << " y " << y;
        // When ORV_GRAB is set, an image of the form is saved under that prefix.
        if (!qEnvironmentVariableIsEmpty("ORV_GRAB"))
            e.form->grab().save(qEnvironmentVariable("ORV_GRAB") + QStringLiteral("subgrid-%1.png").arg(c.Key));
        e.Press(c.Grid, Qt::Key_Escape);
    }
}

TEST(CellEditors, PerTrackGridHighlightsTheCurrentTracksNumber)
{
    EditorsEnv e;
    TTreeNode* node = e.AddFile("a.cue", {"TIT2=t1\r\nt2\r\nt3"}, 8);
    node->Data()->TrackCount = 3;
    e.Show({"TIT2"});
    ASSERT_EQ(e.Open("TIT2", 1), e.editors->StrGrid1);
    TVkStrGrid* g = e.editors->StrGrid1;
    const QColor highlight = QGuiApplication::palette().color(QPalette::Highlight);
    // The colour inside a track-number cell, beside its text.
    auto numberBack = [g] {
        const QImage shot = g->viewport()->grab().toImage();
        QList<QColor> out;
        for (int row = 1; row <= 3; ++row) out << shot.pixelColor(g->CellRect(0, row).topLeft() + QPoint(2, 2));
        return out;
    };
    // A click in the value column of row 2 makes row 2 the current row.
    QTest::mouseClick(g->viewport(), Qt::LeftButton, Qt::NoModifier, g->CellRect(1, 2).center());
    ASSERT_EQ(g->Row(), 2);
    QList<QColor> back = numberBack();
    EXPECT_NE(back[0], highlight);
    EXPECT_EQ(back[1], highlight);
    EXPECT_NE(back[2], highlight);
    EXPECT_EQ(g->Cells(0, 2), "2");
    // The mark follows the current row when a key moves it.
    QTest::keyClick(g, Qt::Key_Down);
    QApplication::processEvents();
    back = numberBack();
    EXPECT_NE(back[1], highlight);
    EXPECT_EQ(back[2], highlight);
    if (!qEnvironmentVariableIsEmpty("ORV_GRAB"))
        e.form->grab().save(qEnvironmentVariable("ORV_GRAB") + QStringLiteral("pertrack-current.png"));
    e.Press(g, Qt::Key_Escape);
}

TEST(CellEditors, ComposedTextStartsTheEdit)
{
    EditorsEnv e;
    e.AddFile("a.mp3", {"TIT2=old", "TYER=1999"});
    e.Show({"TIT2", "TYER"});
    e.grid->FocusCell(e.Col("TIT2"), 1, true);
    // Text committed by an input method to the grid opens Edit1 with that text.
    QInputMethodEvent commit;
    commit.setCommitString(QString::fromUtf8("日本語"));
    QApplication::sendEvent(e.grid, &commit);
    ASSERT_EQ(e.editors->ActiveEditor(), e.editors->Edit1);
    EXPECT_EQ(e.editors->Edit1->text(), QString::fromUtf8("日本語"));
    e.Press(e.editors->Edit1, Qt::Key_Return);
    EXPECT_EQ(e.M(1).Values("TIT2"), QString::fromUtf8("日本語"));

    // Full-width digits from the input method fill a year's slots.
    e.grid->FocusCell(e.Col("TYER"), 1, true);
    QInputMethodEvent digits;
    // Fullwidth digits committed to a year cell open MaskEdit4 and fill its slots as ASCII "2011".
    digits.setCommitString(QString::fromUtf8("２０１１"));
    QApplication::sendEvent(e.grid, &digits);
    ASSERT_EQ(e.editors->ActiveEditor(), e.editors->MaskEdit4);
    EXPECT_EQ(e.editors->MaskEdit4->text(), "2011");
}

TEST(CellEditors, AFixtureFileEditedInPlace)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("song.mp3");
    ASSERT_TRUE(QFile::copy(FixturePath("id3v24_v1.mp3"), path));
    // The copy is made writable for the owner, whatever permissions it came with.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    EditorsEnv e;
    auto model = std::make_unique<TTagList>(path, false, 0, QFileInfo(path).size());
    TTreeNode* folder = e.tree->FindOrAddFolderNode(e.tree->RootNode(), dir.path());
    e.nodes << e.tree->InsertFileNode(folder, "song.mp3", std::move(model), false);
    e.Show({"TIT2", "TRCK"});
    const QString before = e.M(1).Values("TIT2");
    ASSERT_EQ(e.Open("TIT2", 1), e.editors->Edit1);
    EXPECT_EQ(e.editors->Edit1->text(), before);
    e.editors->Edit1->setText("Edited");
    e.Press(e.editors->Edit1, Qt::Key_Tab);
    EXPECT_EQ(e.M(1).Values("TIT2"), "Edited");
    ASSERT_EQ(e.editors->ActiveEditor(), e.editors->Edit1);   // on to the track number
    e.Press(e.editors->Edit1, Qt::Key_Escape);
    e.Run("ActionUndo");
    EXPECT_EQ(e.M(1).Values("TIT2"), before);
}

TEST(CellEditors, GenreShowsNamesAndCompletesWhatIsTyped)
{
    EditorsEnv e;
    e.AddFile("a.mp3", {"TCON=(17)"}, 0x0301);
    e.Show({"TCON"});
    e.form->GenreList = QStringList{"Jazz", "Rock"};
    ASSERT_EQ(e.Open("TCON", 1), e.editors->JvComboBoxGenre);
    QLineEdit* line = e.editors->JvComboBoxGenre->lineEdit();
    EXPECT_EQ(line->text(), "Rock");
    line->clear();
    Type(line, "ja");
    // "ja" is completed to the genre list's entry; the comparison ignores case.
    EXPECT_EQ(e.editors->JvComboBoxGenre->currentText().toLower(), "jazz");
    e.Press(line, Qt::Key_Return);
    EXPECT_FALSE(e.editors->IsOpen());
    EXPECT_EQ(e.UndoCount(), 1);
    // Either stored form of the chosen genre is accepted.
    EXPECT_TRUE(e.M(1).Values("TCON") == "(8)" || e.M(1).Values("TCON") == "Jazz") << e.M(1).Values("TCON").toStdString();
}

TEST(CellEditors, SizeKeysAndRowInsertion)
{
    EditorsEnv e;
    e.AddFile("a.mp3", {"TIT2=t", "TIPL=a=1\r\nb=2"}, 0x0401);
    e.Show({"TIT2", "TIPL"});
    QWidget* edit = e.Open("TIT2", 1);
    const int width = edit->width(), height = edit->height();
    // Ctrl+Plus makes the editor 4 pixels wider.
    e.Press(edit, Qt::Key_Plus, Qt::ControlModifier);
    EXPECT_EQ(edit->width(), width + 4);
    e.Press(edit, Qt::Key_Plus, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(edit->height(), height);   // a one-line editor keeps its height
    e.Press(edit, Qt::Key_Escape);

    ASSERT_EQ(e.Open("TIPL", 1), e.editors->StrGridDbl);
    TVkStrGrid* g = e.editors->StrGridDbl;
    g->FocusCell(0, 2, true);
    // An empty row is inserted at the current row 2, which pushes "b" down to row 3.
    e.editors->InsertRow2Click();
    EXPECT_EQ(g->Row(), 2);
    EXPECT_EQ(g->Cells(0, 2), "");
    EXPECT_EQ(g->Cells(0, 3), "b");
}

TEST(CellEditors, TypingIntoTheTableStartsMaskedEditsWithTheDigit)
{
    EditorsEnv e;
    e.AddFile("a.mp3", {"TYER=1999", "TDRC=2020-05-06T10:20:30", "TCOM=x"}, 0x0301);
    e.AddFile("b.mp3", {"TDRC=2020-05-06T10:20:30"}, 0x0401);
    e.Show({"TYER", "TDRC"});
    e.grid->FocusCell(e.Col("TYER"), 1, true);
    e.grid->setFocus();
    // A digit typed on the table opens the year mask with that digit in its first slot and the
    // other three slots empty.
    e.Key(Qt::Key_2, Qt::NoModifier, "2");
    ASSERT_EQ(e.editors->ActiveEditor(), e.editors->MaskEdit4);
    EXPECT_EQ(e.editors->MaskEdit4->text(), "2___");
    Type(e.editors->MaskEdit4, "011");
    EXPECT_EQ(e.editors->MaskEdit4->text(), "2011");
    e.Press(e.editors->MaskEdit4, Qt::Key_Return);
    EXPECT_EQ(e.M(1).Values("TYER"), "2011");

    e.grid->FocusCell(e.Col("TDRC"), 2, true);
    e.grid->setFocus();
    e.Key(Qt::Key_1, Qt::NoModifier, "1");
    ASSERT_EQ(e.editors->ActiveEditor(), e.editors->PanelDateTime);
    EXPECT_EQ(e.editors->MaskEditDateTime->text(), "1___-__-__T__:__:__");
    // With "1999" typed, the date's empty month and day are filled in as 01 when it is stored.
    Type(e.editors->MaskEditDateTime, "999");
    e.Press(e.editors->MaskEditDateTime, Qt::Key_Return);
    EXPECT_EQ(e.M(2).Values("TDRC"), "1999-01-01");   // the empty time dropped, the date mended
}

TEST(CellEditors, TheAlbumsCommonValueStandsForTheWholeAlbum)
{
    EditorsEnv e;
    e.AddAlbum("A", 3);
    e.Show({"TALB", "TIT2"});
    const int talb = e.Col("TALB");
    e.grid->SortCol = talb;   // values shared by an album are shown once
    ASSERT_TRUE(e.table->IsCommonValueHiding());
    e.Open("TALB", 1);
    e.editors->Edit1->setText("B");
    e.Press(e.editors->Edit1, Qt::Key_Return);
    // With the album's shared value shown once, editing row 1 writes all three rows and selects
    // the whole run.
    EXPECT_EQ(e.Column("TALB", 1, 3), "B B B");
    EXPECT_EQ(e.grid->Selection(), GridRect(talb, 1, talb, 3));
    e.Run("ActionUndo");
    EXPECT_EQ(e.Column("TALB", 1, 3), "A A A");

    e.Open("TALB", 2);   // a later row of the album writes that row only
    e.editors->Edit1->setText("C");
    e.Press(e.editors->Edit1, Qt::Key_Return);
    EXPECT_EQ(e.Column("TALB", 1, 3), "A C A");
}

TEST(CellEditors, PerTrackGenresInTheGenreList)
{
    EditorsEnv e;
    TTreeNode* node = e.AddFile("a.cue", {"TCON=Rock\r\nPop"}, 8);
    node->Data()->TrackCount = 2;
    e.Show({"TCON"});
    e.form->GenreList = QStringList{"Jazz", "Rock"};
    ASSERT_EQ(e.Open("TCON", 1), e.editors->StrGrid1);
    TVkStrGrid* g = e.editors->StrGrid1;
    // Row 2, column 1 is track 2's value, "Pop".
    g->FocusCell(1, 2, true);
    e.Press(g, Qt::Key_Return);
    ASSERT_TRUE(e.editors->SubGenre->isVisible());
    QLineEdit* line = e.editors->SubGenre->lineEdit();
    EXPECT_EQ(line->text(), "Pop");
    line->clear();
    Type(line, "jaz");
    // Return commits only the genre combo inside the grid. The grid stays open until Ctrl+Return.
    e.Press(line, Qt::Key_Return);
    EXPECT_FALSE(e.editors->SubGenre->isVisible());
    EXPECT_EQ(g->Cells(1, 2), "Jazz");
    EXPECT_TRUE(e.editors->IsOpen());
    e.Press(g, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(e.M(1).Values("TCON"), "Rock\r\nJazz");
}

TEST(CellEditors, KeysTypedFastIntoTheTableReachTheEditorInOrder)
{
    EditorsEnv e;
    e.AddFile("a.mp3", {"TIT2=old", "TCON=Rock"});
    e.Show({"TIT2", "TCON"});
    e.form->GenreList = QStringList{"Blues", "Jazz", "Rock"};
    // Making the form active lets key events sent with no target go to whichever widget has the
    // focus.
    QApplication::setActiveWindow(e.form);
    for (const char* key : {"TIT2", "TCON"}) {
        SCOPED_TRACE(key);
        e.grid->setFocus();
        e.grid->FocusCell(e.Col(key), 1, true);
        QApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), e.grid);
        // As the keyboard sends them, through the window: each key goes to
        // whatever has the focus when it arrives.
        QTest::keyClicks(static_cast<QWidget*>(nullptr), "Jazz", Qt::NoModifier, 15);
        QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Return, Qt::NoModifier, 15);
        EXPECT_FALSE(e.editors->IsOpen());
        EXPECT_EQ(e.M(1).Values(key), "Jazz");
    }
    // Text an input method commits to the table while the editor it opened
    // takes over goes on in the editor, in order.
    e.grid->setFocus();
    e.grid->FocusCell(e.Col("TIT2"), 1, true);
    // The first piece opens the editor and the later pieces must be appended, which gives "Bebop".
    for (const char* part : {"B", "e", "bo", "p"}) {
        QInputMethodEvent commit;
        commit.setCommitString(QString::fromLatin1(part));
        QApplication::sendEvent(e.grid, &commit);
        QTest::qWait(15);
    }
    QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Return);
    EXPECT_EQ(e.M(1).Values("TIT2"), "Bebop");
}
