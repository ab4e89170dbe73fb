// The steps of the find and replace dialog: find, replace, replace all, and
// the dialog's own clipboard commands on its text boxes.
#include "ui/findreplace/formfindreplace.h"

#include "common/messagedialogs.h"
#include "common/regfindrep.h"
#include "controls/vkstrgrid.h"
#include "model/frames/editability.h"
#include "model/table/cellkeys.h"
#include "ui/edit/celledit.h"
#include "ui/main/formmain.h"
#include "ui/table/tagtable.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>

namespace {

const QString kNotFound = QStringLiteral("\n  not found!!");
const QString kReplacedCount = QStringLiteral("%1 個置換しました");

struct TWaitCursor {
    TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
};

// The window follows the undo store once at the end of a long run of stores,
// not after each of them.
class TUndoNoticeHold {
public:
    explicit TUndoNoticeHold(TUndoRedo& store) : FStore(store), FChanged(std::exchange(store.OnChanged, nullptr)) {}
    ~TUndoNoticeHold()
    {
        FStore.OnChanged = FChanged;
        FStore.Changed();
    }
    TUndoNoticeHold(const TUndoNoticeHold&) = delete;
    TUndoNoticeHold& operator=(const TUndoNoticeHold&) = delete;

private:
    TUndoRedo& FStore;
    std::function<void()> FChanged;
};

// The tag table as the search sees it: the texts it shows, and stores with
// undo through the editing part.
class TTableFindCells : public TFindCells {
public:
    TTableFindCells(TTagTable& table, TCellEditing& editing) : FTable(table), FEditing(editing) {}

    QString ShownText(int col, int row) override { return FTable.GetCellDisplayText(col, row, false); }

    bool CanReplace(int col, int row) override
    {
        const TTagFrame* frame = FTable.GetColumnFrame(col);
        const TTagList* model = FTable.GetRowTagList(row);
        return frame && model && IsFrameEditableFor(*frame, model, false);
    }

    bool Store(int col, int row, const QString& text) override { return FEditing.SetColumnRange(col, row, row, text); }

private:
    TTagTable& FTable;
    TCellEditing& FEditing;
};

// A regular expression the engine refuses outright is reported as such, in
// place of a search that could only say "not found" or "0 replaced".
bool refusedPattern(const QString& pattern, RegFindRepFlags flags, TFormMain& form)
{
    const QString refusal = flags & rfRegular ? RegularPatternRefusal(pattern) : QString();
    if (refusal.isEmpty()) return false;
    MessageDlgCentered(refusal, mtWarning, mbOK, &form, 0);
    return true;
}

} // namespace

void TFormFindReplace::ButtonFindClick(int tag)
{
    const QString pattern = ComboBoxFindStr->currentText();
    const RegFindRepFlags flags = Flags();
    if (refusedPattern(pattern, flags, FForm)) return;
    int step = RadioGroupUpDown->checkedId() == 1 ? 1 : -1;
    if (tag != 0) step = tag;
    // The table's new selection dropped the range while the dialog was not
    // active (find next from the window): take the range as activation does.
    if (FState.Range.IsEmpty()) FormActivate();

    TVkStrGrid& g = FTable.Grid();
    const QPoint saved = FTable.GetSavedCellPos();
    TTableFindCells cells(FTable, FEditing);
    const int key = FState.FindStep(cells, pattern, flags, step, MakeCellKey(g.Col(), g.Row()),
                                    MakeCellKey(saved.x(), saved.y()));
    if (key < 0) {
        MessageDlgCentered(pattern + kNotFound, mtInformation, mbOK, &FForm, 0);
        return;
    }
    int col = 0, row = 0;
    SplitCellKey(key, col, row);
    g.SetCol(col);
    g.SetRow(row);
}

void TFormFindReplace::ButtonReplaceClick(int tag)
{
    const RegFindRepFlags flags = Flags();
    if (refusedPattern(ComboBoxFindStr->currentText(), flags, FForm)) return;
    TVkStrGrid& g = FTable.Grid();
    TTableFindCells cells(FTable, FEditing);
    TFindReplace::ReplaceInCell(cells, g.Col(), g.Row(), ComboBoxFindStr->currentText(),
                                ComboBoxReplaceStr->currentText(), flags);
    FEditing.ReportRefusals();
    ButtonFindClick(tag);
}

void TFormFindReplace::ButtonReplaceAllClick()
{
    const RegFindRepFlags flags = Flags();
    if (refusedPattern(ComboBoxFindStr->currentText(), flags, FForm)) return;
    TCellEditing& editing = FEditing;
    // One undo takes back this replace all and nothing before it.
    editing.UndoRedo().EndUndoGroup();
    int total = 0;
    {
        const TWaitCursor wait;
        const TUndoNoticeHold hold(editing.UndoRedo());
        TGridUpdateLock lock(FTable.Grid());
        TTableFindCells cells(FTable, editing);
        total = FState.ReplaceAll(cells, ComboBoxFindStr->currentText(), ComboBoxReplaceStr->currentText(), flags);
    }
    editing.UndoRedo().EndUndoGroup();
    editing.ReportRefusals();
    MessageDlgCentered(kReplacedCount.arg(total), mtInformation, mbOK, &FForm, 0);
}

void TFormFindReplace::ComboBoxFindStrChange()
{
    FState.FindStart = fsSavedCell;
}

// ------------------------------------------------------------------ clipboard of the text boxes

void TFormFindReplace::ActionCopyExecute()
{
    if (QComboBox* box = focusedBox())
        if (box->lineEdit()->hasSelectedText()) box->lineEdit()->copy();
}

void TFormFindReplace::ActionCutExecute()
{
    if (QComboBox* box = focusedBox())
        if (box->lineEdit()->hasSelectedText()) box->lineEdit()->cut();
}

void TFormFindReplace::ActionPasteExecute()
{
    if (QComboBox* box = focusedBox())
        if (!QApplication::clipboard()->text().isEmpty()) box->lineEdit()->paste();
}
