// The find and replace dialog on a window of made-up files: opening it,
// finding forward and back with wrapping, replacing one and all, undo, the
// options and histories it keeps.
#include "ui/edit/editenv.h"
#include "ui/findreplace/formfindreplace.h"

#include "model/table/cellkeys.h"
#include "platform/graphics.h"
#include "platform/memini.h"
#include "settings/optionstore.h"
#include "settings/settingsini.h"
#include "support/testsupport.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QKeyEvent>
#include <QMouseEvent>

namespace {

struct FindEnv : EditEnv {
    TFormFindReplace* dlg = nullptr;

    FindEnv() { dlg = TFormFindReplace::Of(*form); }

    // Opens the dialog as the menu command does (ActionFind or ActionReplace).
    void Open(const char* action)
    {
        Run(action);
        QApplication::processEvents();
    }
    // Types a text into a box as the user does (the old text selected first).
    void Type(QComboBox* box, const QString& text)
    {
        box->lineEdit()->setFocus();
        box->lineEdit()->selectAll();
        KeyTo(box->lineEdit(), Qt::Key_Delete);
        for (QChar c : text) {
            const bool ascii = c.isLetterOrNumber() && c.unicode() < 128;
            KeyTo(box->lineEdit(), ascii ? int(c.toUpper().unicode()) : int(Qt::Key_unknown), {}, QString(c));
        }
    }
    static void KeyTo(QWidget* w, int key, Qt::KeyboardModifiers mods = {}, const QString& text = {})
    {
        QKeyEvent press(QEvent::KeyPress, key, mods, text);
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, key, mods, text);
        QApplication::sendEvent(w, &release);
    }
    // A left click in the middle of a button.
    void Click(QAbstractButton* b)
    {
        const QPointF at = QRectF(b->rect()).center();
        const QPointF global = b->mapToGlobal(at);
        QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(b, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(b, &release);
        QApplication::processEvents();
    }
    // A selection made as the table's mouse makes it: the lists start afresh
    // and the new rectangle is added when the button is released.
    void Pick(int left, int top, int right, int bottom)
    {
        table->ClearSelectionLists();
        Select(left, top, right, bottom);
        table->AddSelectionRect();
    }
    QPoint Current() const { return {grid->Col(), grid->Row()}; }
    // The texts of the message boxes shown since the last call.
    QStringList Messages()
    {
        QStringList out;
        for (const TMessageRequest& r : env.Asked) out << r.text;
        env.Asked.clear();
        return out;
    }
};

// ------------------------------------------------------------------ finding

TEST(FindReplaceDialog, FindNextAndPreviousWrapAroundTheTable)
{
    FindEnv e;
    e.AddFile("a.mp3", {"TIT2=x one", "TALB=album"});
    e.AddFile("b.mp3", {"TIT2=two", "TALB=album"});
    e.AddFile("c.mp3", {"TIT2=three x", "TALB=album"});
    e.Show({"TIT2", "TALB"});
    const int tit2 = e.Col("TIT2"), talb = e.Col("TALB");
    e.grid->FocusCell(talb, 2, true);
    EXPECT_FALSE(e.Enabled("ActionFindNext"));

    e.Open("ActionFind");
    ASSERT_TRUE(e.dlg->isVisible());
    EXPECT_TRUE(e.Enabled("ActionFindNext"));
    EXPECT_TRUE(e.Enabled("ActionFindPrev"));
    // A single selected cell: the whole table is the range.
    EXPECT_EQ(e.dlg->State().Range.Count(), 6);
    EXPECT_TRUE(e.dlg->State().Range.IsWholeTable());
    e.Type(e.dlg->ComboBoxFindStr, "X");   // letter case ignored

    // No remembered cell: the walk begins at the first cell of the table.
    e.Click(e.dlg->ButtonFind);
    EXPECT_EQ(e.Current(), QPoint(tit2, 1));
    e.Click(e.dlg->ButtonFind);
    EXPECT_EQ(e.Current(), QPoint(tit2, 3));
    e.Click(e.dlg->ButtonFind);   // past the last cell to the first
    EXPECT_EQ(e.Current(), QPoint(tit2, 1));
    // Find previous goes up, past the first cell to the last, while the dialog still says down.
    e.Run("ActionFindPrev");
    EXPECT_EQ(e.Current(), QPoint(tit2, 3));
    EXPECT_EQ(e.dlg->RadioGroupUpDown->checkedId(), 1);
    e.Run("ActionFindNext");
    EXPECT_EQ(e.Current(), QPoint(tit2, 1));
    // The dialog's direction up.
    e.Click(e.dlg->RadioGroupUpDown->button(0));
    e.Click(e.dlg->ButtonFind);
    EXPECT_EQ(e.Current(), QPoint(tit2, 3));
    EXPECT_TRUE(e.Messages().isEmpty());

    // Nothing matches: a message, and the current cell stays.
    e.Type(e.dlg->ComboBoxFindStr, "zzz");
    e.Click(e.dlg->ButtonFind);
    EXPECT_EQ(e.Messages(), QStringList{"zzz\n  not found!!"});
    EXPECT_EQ(e.Current(), QPoint(tit2, 3));

    // The current cell as the only match: found again after a full round.
    e.Type(e.dlg->ComboBoxFindStr, "three");
    e.Click(e.dlg->ButtonFind);
    e.Click(e.dlg->ButtonFind);
    EXPECT_EQ(e.Current(), QPoint(tit2, 3));
    EXPECT_TRUE(e.Messages().isEmpty());

    // Closing drops the range and switches find next off again.
    e.Click(e.dlg->ButtonCancel);
    EXPECT_FALSE(e.dlg->isVisible());
    EXPECT_TRUE(e.dlg->State().Range.IsEmpty());
    EXPECT_FALSE(e.Enabled("ActionFindNext"));
    e.form->Actions->Execute("ActionFindNext", e.form->Action("ActionFindNext"));
    EXPECT_EQ(e.Current(), QPoint(tit2, 3));
}

TEST(FindReplaceDialog, EnterInTheFindBoxFindsAndAnEditedTextStartsAtTheRememberedCell)
{
    FindEnv e;
    for (const char* n : {"a.mp3", "b.mp3", "c.mp3", "d.mp3"}) e.AddFile(n, {"TIT2=song"});
    e.Show({"TIT2"});
    const int tit2 = e.Col("TIT2");
    e.grid->FocusCell(tit2, 3, true);
    e.table->StoreSavedCellPos();   // the table remembers row 3
    e.Open("ActionFind");
    e.Type(e.dlg->ComboBoxFindStr, "song");
    EXPECT_EQ(e.dlg->State().FindStart, fsSavedCell);
    e.KeyTo(e.dlg->ComboBoxFindStr->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(e.Current(), QPoint(tit2, 3));   // the remembered cell is examined first
    e.KeyTo(e.dlg->ComboBoxFindStr->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(e.Current(), QPoint(tit2, 4));
    // Enter put the text into the history.
    EXPECT_EQ(e.dlg->ComboBoxFindStr->itemText(0), "song");
    EXPECT_EQ(e.dlg->ComboBoxFindStr->currentText(), "song");
}

// ------------------------------------------------------------------ opening and the range

TEST(FindReplaceDialog, ModesShowTheirControlsAndKeepTheirHeight)
{
    FindEnv e;
    e.AddAlbum("A", 3);
    e.Show({"TIT2", "TALB"});
    DialogPlaced = false;
    e.Open("ActionFind");
    EXPECT_EQ(e.dlg->windowTitle(), "検索");
    EXPECT_TRUE(e.dlg->PanelReplace1->isHidden());
    EXPECT_TRUE(e.dlg->ButtonReplaceAll->isHidden() || !e.dlg->ButtonReplaceAll->isVisible());
    const int findHeight = e.dlg->height();
    EXPECT_EQ(e.dlg->minimumHeight(), e.dlg->maximumHeight());
    EXPECT_LT(e.dlg->minimumWidth(), e.dlg->width() + 1);
    EXPECT_EQ(e.dlg->pos(), e.form->frameGeometry().topLeft() + QPoint(24, 24));

    // Replace while shown: the mode changes in place; the start of the next find stays.
    e.dlg->State().FindStart = fsNextCell;
    e.dlg->move(e.dlg->pos() + QPoint(50, 10));
    const QPoint moved = e.dlg->pos();
    e.Open("ActionReplace");
    EXPECT_EQ(e.dlg->windowTitle(), "置換");
    EXPECT_TRUE(e.dlg->PanelReplace1->isVisible());
    EXPECT_TRUE(e.dlg->ButtonReplaceAll->isVisible());
    EXPECT_GT(e.dlg->height(), findHeight);
    EXPECT_EQ(e.dlg->State().FindStart, fsNextCell);
    EXPECT_EQ(e.dlg->State().Mode, 1);

    // Reopened later, the dialog stays where the user left it.
    e.Click(e.dlg->ButtonCancel);
    e.Open("ActionFind");
    EXPECT_EQ(e.dlg->pos(), moved);
    EXPECT_EQ(e.dlg->height(), findHeight);
}

TEST(FindReplaceDialog, TheSelectionBecomesTheRange)
{
    FindEnv e;
    e.AddAlbum("A", 5);
    e.Show({"TIT2", "TALB", "TRCK"});
    const int tit2 = e.Col("TIT2"), trck = e.Col("TRCK");
    // Ten cells: columns TALB..TRCK of rows 1..5, current cell at the far corner.
    e.Pick(trck, 5, e.Col("TALB"), 1);
    e.Open("ActionFind");
    EXPECT_EQ(e.dlg->State().Range.Count(), 10);
    EXPECT_EQ(e.Current(), QPoint(e.Col("TALB"), 1));   // the first cell of the range
    EXPECT_EQ(e.dlg->State().FindStart, fsRangeStart);
    EXPECT_TRUE(e.dlg->IsCellInSearchRange(trck, 5));
    EXPECT_FALSE(e.dlg->IsCellInSearchRange(tit2, 1));
    e.Click(e.dlg->ButtonCancel);

    // Two cells stay a range of two.
    e.Pick(tit2, 2, tit2, 3);
    e.Open("ActionFind");
    EXPECT_EQ(e.dlg->State().Range.Count(), 2);
    EXPECT_EQ(e.Current(), QPoint(tit2, 2));
    e.Type(e.dlg->ComboBoxFindStr, "A");
    e.Click(e.dlg->ButtonFind);
    EXPECT_EQ(e.Current(), QPoint(tit2, 2));
    e.Click(e.dlg->ButtonFind);
    EXPECT_EQ(e.Current(), QPoint(tit2, 3));
    e.Click(e.dlg->ButtonFind);
    EXPECT_EQ(e.Current(), QPoint(tit2, 2));

    // A new selection of several cells made in the table while the dialog is
    // open drops the range; find next from the window then takes the new one.
    e.Pick(trck, 4, trck, 5);
    EXPECT_TRUE(e.dlg->State().Range.IsEmpty());
    e.Run("ActionFindNext");
    EXPECT_FALSE(e.dlg->State().Range.IsEmpty());
    EXPECT_TRUE(e.Messages().isEmpty());
    EXPECT_EQ(e.grid->Col(), tit2);   // the whole table: the next "A" after row 2
}

TEST(FindReplaceDialog, RangeIsPaintedInTheFindColourWhileTheDialogIsActive)
{
    FindEnv e;
    e.AddAlbum("A", 4);
    e.Show({"TIT2", "TALB"});
    const int tit2 = e.Col("TIT2"), talb = e.Col("TALB");
    e.Select(tit2, 1, talb, 2);
    e.Open("ActionFind");
    if (!e.dlg->isActiveWindow()) GTEST_SKIP() << "the window system did not activate the dialog";
    const QImage shot = e.grid->grab().toImage();
    const QColor findColour = ColorToQColor(CurrentOptions()->FindRectColor);
    // In the range (the current cell keeps its own look), and outside it.
    EXPECT_EQ(shot.pixelColor(e.grid->CellRect(talb, 2).topLeft() + QPoint(3, 3)), findColour);
    EXPECT_NE(shot.pixelColor(e.grid->CellRect(talb, 4).topLeft() + QPoint(3, 3)), findColour);
    // Closing takes the marking away.
    e.Click(e.dlg->ButtonCancel);
    const QImage after = e.grid->grab().toImage();
    EXPECT_NE(after.pixelColor(e.grid->CellRect(talb, 2).topLeft() + QPoint(3, 3)), findColour);
}

// ------------------------------------------------------------------ replacing

TEST(FindReplaceDialog, ReplaceAllInASelectionChangesOnlyItsEditableCells)
{
    FindEnv e;
    e.AddFile("a.mp3", {"TIT2=t1 a1", "File_Size=1100"});
    e.AddFile("b.mp3", {"TIT2=t2", "File_Size=1200"});
    e.AddFile("c.mp3", {"TIT2=t1", "File_Size=1300"});
    e.Show({"TIT2", "File_Size"});
    const int tit2 = e.Col("TIT2"), size = e.Col("File_Size");
    e.Select(tit2, 1, size, 2);
    e.Open("ActionReplace");
    EXPECT_EQ(e.dlg->State().Range.Count(), 4);
    e.Type(e.dlg->ComboBoxFindStr, "1");
    e.Type(e.dlg->ComboBoxReplaceStr, "9");
    e.Click(e.dlg->ButtonReplaceAll);
    EXPECT_EQ(e.Messages(), QStringList{"2 個置換しました"});   // replacements, not cells
    EXPECT_EQ(e.M(1).Values("TIT2"), "t9 a9");
    EXPECT_EQ(e.M(2).Values("TIT2"), "t2");
    EXPECT_EQ(e.M(3).Values("TIT2"), "t1");       // outside the selection
    EXPECT_EQ(e.M(1).Values("File_Size"), "1100");   // not editable
    EXPECT_EQ(e.grid->Cells(tit2, 1), "t9 a9");
    EXPECT_EQ(e.form->Files.ModifiedFiles.size(), 1);
    // The range and the current cell stay.
    EXPECT_EQ(e.dlg->State().Range.Count(), 4);
    EXPECT_EQ(e.Current(), QPoint(tit2, 1));

    // Nothing to replace: a count of 0.
    e.Click(e.dlg->ButtonReplaceAll);
    EXPECT_EQ(e.Messages(), QStringList{"0 個置換しました"});

    // A file that is being saved is passed over.
    e.M(2).SetEditFlag(BeingWritten);
    e.Type(e.dlg->ComboBoxFindStr, "t");
    e.Type(e.dlg->ComboBoxReplaceStr, "T");
    e.Click(e.dlg->ButtonReplaceAll);
    EXPECT_EQ(e.Messages(), QStringList{"1 個置換しました"});
    EXPECT_EQ(e.M(1).Values("TIT2"), "T9 a9");
    EXPECT_EQ(e.M(2).Values("TIT2"), "t2");
    e.M(2).ClearEditFlag(BeingWritten);
}

TEST(FindReplaceDialog, ValuesTheFieldRefusesAreNotCountedAndTheReasonIsShown)
{
    FindEnv e;
    e.AddFile("a.mp3", {"TYER=1999", "TIT2=1999 live"});
    e.Show({"TYER", "TIT2"});
    e.Open("ActionReplace");
    e.Type(e.dlg->ComboBoxFindStr, "19");
    e.Type(e.dlg->ComboBoxReplaceStr, "x");
    e.Click(e.dlg->ButtonReplaceAll);
    const QStringList messages = e.Messages();
    ASSERT_EQ(messages.size(), 2);
    EXPECT_TRUE(messages[0].contains("x99")) << messages[0].toStdString();   // why the year was refused
    EXPECT_EQ(messages[1], "1 個置換しました");
    EXPECT_EQ(e.M(1).Values("TYER"), "1999");
    EXPECT_EQ(e.M(1).Values("TIT2"), "x99 live");
}

TEST(FindReplaceDialog, ReplaceWorksOnTheCurrentCellAndFindsOnOverEditableCellsOnly)
{
    FindEnv e;
    e.AddFile("a.mp3", {"TIT2=aa", "File_Size=5"});
    e.AddFile("b.mp3", {"TIT2=b", "File_Size=5"});
    e.AddFile("c.mp3", {"TIT2=a", "File_Size=5"});
    e.Show({"TIT2", "File_Size"});
    const int tit2 = e.Col("TIT2");
    e.Select(tit2, 1, e.Col("File_Size"), 3);
    e.Open("ActionReplace");
    e.Type(e.dlg->ComboBoxFindStr, "a");
    e.Type(e.dlg->ComboBoxReplaceStr, "xa");
    // The first cell of the range is current; it still matches after the
    // replacement, and the find that follows begins with it again.
    e.Click(e.dlg->ButtonReplace);
    EXPECT_EQ(e.M(1).Values("TIT2"), "xaxa");
    EXPECT_EQ(e.Current(), QPoint(tit2, 1));
    e.Click(e.dlg->ButtonReplace);
    EXPECT_EQ(e.M(1).Values("TIT2"), "xxaxxa");
    EXPECT_EQ(e.Current(), QPoint(tit2, 3));   // File_Size holds no "a" and is not editable anyway
    // Find "5": only the size cells hold it and they cannot be replaced.
    e.Type(e.dlg->ComboBoxFindStr, "5");
    e.Click(e.dlg->ButtonFind);
    EXPECT_EQ(e.Messages(), QStringList{"5\n  not found!!"});
    // In find mode they are found.
    e.Open("ActionFind");
    e.Click(e.dlg->ButtonFind);
    EXPECT_TRUE(e.Messages().isEmpty());
    EXPECT_EQ(e.grid->Col(), e.Col("File_Size"));
}

TEST(FindReplaceDialog, OneUndoTakesBackTheWholeReplaceAllAndNothingBefore)
{
    FindEnv e;
    e.AddAlbum("Blue", 6);
    e.Show({"TIT2", "TALB"});
    const int tit2 = e.Col("TIT2"), talb = e.Col("TALB");
    ASSERT_TRUE(CurrentOptions()->UndoGroup);
    // An edit whose undo group is still open.
    ASSERT_TRUE(e.editing->SetCellValue(tit2, 1, "before"));
    e.grid->FocusCell(tit2, 2, true);
    e.Open("ActionReplace");
    e.Type(e.dlg->ComboBoxFindStr, "Blue");
    e.Type(e.dlg->ComboBoxReplaceStr, "Red");
    e.Click(e.dlg->ButtonReplaceAll);
    EXPECT_EQ(e.Messages(), QStringList{"11 個置換しました"});
    EXPECT_EQ(e.Column("TALB", 1, 6), "Red Red Red Red Red Red");
    EXPECT_EQ(e.Column("TIT2", 1, 3), "before Red2 Red3");
    EXPECT_TRUE(e.Enabled("ActionUndo"));

    // Undo in the window (in the dialog's text box it would undo the typing).
    e.Click(e.dlg->ButtonCancel);
    e.grid->setFocus();
    e.Run("ActionUndo");
    EXPECT_EQ(e.Column("TALB", 1, 6), "Blue Blue Blue Blue Blue Blue");
    EXPECT_EQ(e.Column("TIT2", 1, 3), "before Blue2 Blue3");
    EXPECT_EQ(e.grid->Cells(talb, 6), "Blue");
    e.Run("ActionUndo");
    EXPECT_EQ(e.M(1).Values("TIT2"), "Blue1");
    EXPECT_FALSE(e.Enabled("ActionUndo"));
    e.Run("ActionRedo");
    e.Run("ActionRedo");
    EXPECT_EQ(e.Column("TALB", 1, 6), "Red Red Red Red Red Red");
}

TEST(FindReplaceDialog, RegularExpressionWithGroupsFindsAndReplaces)
{
    FindEnv e;
    e.AddFile("a.mp3", {"TIT2=Artist One - Song A"});
    e.AddFile("b.mp3", {"TIT2=plain title"});
    e.AddFile("c.mp3", {"TIT2=Band - Tune"});
    e.Show({"TIT2"});
    const int tit2 = e.Col("TIT2");
    e.grid->FocusCell(tit2, 2, true);
    e.Open("ActionReplace");
    e.Click(e.dlg->CheckBoxRegular);
    ASSERT_TRUE(e.dlg->CheckBoxRegular->isChecked());
    EXPECT_FALSE(e.dlg->CheckBoxWholeWord->isEnabled());
    EXPECT_TRUE(e.dlg->CheckBoxIgnoreKana->isEnabled());
    e.Type(e.dlg->ComboBoxFindStr, "^(.+?) - (.+)$");
    e.Type(e.dlg->ComboBoxReplaceStr, "\\2 / $1");
    e.Click(e.dlg->ButtonFind);
    EXPECT_EQ(e.Current(), QPoint(tit2, 1));
    e.Click(e.dlg->ButtonReplaceAll);
    EXPECT_EQ(e.Messages(), QStringList{"2 個置換しました"});
    EXPECT_EQ(e.M(1).Values("TIT2"), "Song A / Artist One");
    EXPECT_EQ(e.M(2).Values("TIT2"), "plain title");
    EXPECT_EQ(e.M(3).Values("TIT2"), "Tune / Band");
    // An invalid expression finds nothing and replaces nothing.
    e.Type(e.dlg->ComboBoxFindStr, "(");
    e.Click(e.dlg->ButtonReplaceAll);
    EXPECT_EQ(e.Messages(), QStringList{"0 個置換しました"});
    // An expression that would lift the program's match limit is refused with its reason.
    e.Type(e.dlg->ComboBoxFindStr, "(*LIMIT_MATCH=2000000000)^(.+)$");
    for (QPushButton* b : {e.dlg->ButtonFind, e.dlg->ButtonReplaceAll}) {
        e.Click(b);
        const QStringList shown = e.Messages();
        ASSERT_EQ(shown.size(), 1);
        EXPECT_TRUE(shown[0].contains("(*LIMIT_MATCH=...)")) << shown[0].toStdString();
    }
    EXPECT_EQ(e.M(2).Values("TIT2"), "plain title");
}

// ------------------------------------------------------------------ options and histories

TEST(FindReplaceDialog, HistoryKeepsThirtyTwoTextsNewestFirst)
{
    FindEnv e;
    e.AddAlbum("A", 2);
    e.Show({"TIT2"});
    e.Open("ActionFind");
    QComboBox* box = e.dlg->ComboBoxFindStr;
    QStringList items{"ABC"};
    for (int i = 1; i < 32; ++i) items << QStringLiteral("t%1").arg(i);
    box->addItems(items);
    e.Type(box, "t5");
    e.Type(box, "abc");
    e.dlg->CheckBoxMatchCase->setFocus();   // leaving the box
    QApplication::processEvents();
    ASSERT_EQ(box->count(), 32);
    EXPECT_EQ(box->itemText(0), "ABC");   // keeps its own spelling
    EXPECT_EQ(box->currentText(), "abc");
    e.Type(box, "new");
    e.dlg->CheckBoxMatchCase->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(box->count(), 32);
    EXPECT_EQ(box->itemText(0), "new");
    EXPECT_EQ(box->itemText(31), "t30");   // the oldest went
    // An empty text changes nothing.
    e.Type(box, "");
    e.dlg->CheckBoxMatchCase->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(box->itemText(0), "new");
}

TEST(FindReplaceDialog, OptionsWidthAndHistoriesSurviveARestartTheDirectionDoesNot)
{
    QByteArray ini;
    int width = 0;
    {
        FindEnv e;
        e.AddAlbum("A", 2);
        e.Show({"TIT2"});
        e.Open("ActionReplace");
        e.Click(e.dlg->CheckBoxRegular);
        e.Click(e.dlg->CheckBoxWholeWord);   // disabled: stays unchecked
        e.Click(e.dlg->CheckBoxIgnoreZen);
        e.Click(e.dlg->RadioGroupUpDown->button(0));
        e.Type(e.dlg->ComboBoxFindStr, "\"quoted\"");
        e.Type(e.dlg->ComboBoxReplaceStr, "with");
        e.dlg->CheckBoxMatchCase->setFocus();
        e.dlg->resize(e.dlg->width() + 40, e.dlg->height());
        width = e.dlg->width();
        QApplication::processEvents();
        EXPECT_EQ(e.dlg->Flags(), rfRegular | rfMultiLine | rfIgnoreWidth);
        e.env.Destroy();
        ini = ReadAll(e.env.IniPath);
    }
    FormMainEnv env(&ini);
    TFormMain& form = env.Create();
    TFormFindReplace* dlg = TFormFindReplace::Of(form);
    ASSERT_TRUE(dlg);
    EXPECT_TRUE(dlg->CheckBoxRegular->isChecked());
    EXPECT_FALSE(dlg->CheckBoxWholeWord->isChecked());
    EXPECT_FALSE(dlg->CheckBoxWholeWord->isEnabled());
    EXPECT_TRUE(dlg->CheckBoxIgnoreZen->isChecked());
    EXPECT_TRUE(dlg->CheckBoxIgnoreKana->isEnabled());
    EXPECT_FALSE(dlg->CheckBoxMatchCase->isChecked());
    EXPECT_EQ(dlg->width(), width);
    EXPECT_EQ(dlg->RadioGroupUpDown->checkedId(), 1);
    ASSERT_EQ(dlg->ComboBoxFindStr->count(), 1);
    EXPECT_EQ(dlg->ComboBoxFindStr->itemText(0), "\"quoted\"");   // one quoted item keeps its quotes
    EXPECT_EQ(dlg->ComboBoxReplaceStr->itemText(0), "with");
    EXPECT_TRUE(dlg->ComboBoxFindStr->currentText().isEmpty());
}

TEST(FindReplaceDialog, WithoutSettingsEverythingStartsEmptyAndUnchecked)
{
    FindEnv e;
    TFormFindReplace* d = e.dlg;
    for (QCheckBox* b : {d->CheckBoxMatchCase, d->CheckBoxWholeWord, d->CheckBoxRegular, d->CheckBoxIgnoreKana,
                         d->CheckBoxIgnoreZen})
        EXPECT_FALSE(b->isChecked()) << b->text().toStdString();
    EXPECT_TRUE(d->CheckBoxRegular->isEnabled());
    EXPECT_FALSE(d->CheckBoxIgnoreKana->isEnabled());
    EXPECT_EQ(d->ComboBoxFindStr->count(), 0);
    EXPECT_EQ(d->Flags(), rfMultiLine);
    // Kana and width boxes count only with regular expressions.
    d->CheckBoxIgnoreKana->setChecked(true);
    EXPECT_EQ(d->Flags(), rfMultiLine);
}

TEST(FindReplaceDialog, ClipboardKeysActOnTheFocusedTextBox)
{
    FindEnv e;
    e.AddAlbum("A", 2);
    e.Show({"TIT2"});
    e.Open("ActionReplace");
    e.Type(e.dlg->ComboBoxFindStr, "hello");
    e.dlg->ComboBoxFindStr->lineEdit()->selectAll();
    e.dlg->ActionCut->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), "hello");
    EXPECT_TRUE(e.dlg->ComboBoxFindStr->currentText().isEmpty());
    e.dlg->ComboBoxReplaceStr->lineEdit()->setFocus();
    e.dlg->ActionPaste->trigger();
    EXPECT_EQ(e.dlg->ComboBoxReplaceStr->currentText(), "hello");
    // Elsewhere the keys do nothing.
    QApplication::clipboard()->setText("other");
    e.dlg->CheckBoxMatchCase->setFocus();
    e.dlg->ActionPaste->trigger();
    EXPECT_EQ(e.dlg->ComboBoxReplaceStr->currentText(), "hello");
}

TEST(FindReplaceDialog, Look)
{
    if (qEnvironmentVariableIsEmpty("ORV_GRAB")) GTEST_SKIP();
    const QString prefix = qEnvironmentVariable("ORV_GRAB");
    FindEnv e;
    e.AddAlbum("A", 6);
    e.Show({"TIT2", "TALB", "TRCK"});
    e.Select(e.Col("TIT2"), 2, e.Col("TALB"), 4);
    e.Open("ActionFind");
    e.dlg->grab().save(prefix + "findreplace_find.png");
    e.Open("ActionReplace");
    e.Type(e.dlg->ComboBoxFindStr, "A");
    e.dlg->grab().save(prefix + "findreplace_replace.png");
    e.form->grab().save(prefix + "findreplace_table.png");
}

} // namespace
