// The Undo and Redo commands and what an undo step needs of the window: the
// table's cells, sort and column layout, the tabs and the folder tree.
#include "controls/vkstrgrid.h"
#include "controls/vktabcontrol.h"
#include "model/frames/frametable.h"
#include "model/undo/cellvalue.h"
#include "platform/dialogs.h"
#include "platform/stringlist.h"
#include "settings/optionstore.h"
#include "ui/edit/celledit.h"
#include "ui/files/filebrowser.h"
#include "ui/files/foldertreemodel.h"
#include "ui/main/formmain.h"
#include "ui/main/objecttag.h"
#include "ui/table/tagtable.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTextEdit>
#include <QTimer>
#include <QTreeView>

namespace {

struct BusyCursor {
    BusyCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QGuiApplication::restoreOverrideCursor(); }
};

// An edit control's own undo: true when the control is one (whether or not it could undo).
bool undoInEditControl(QWidget* w)
{
    if (auto* combo = qobject_cast<QComboBox*>(w)) w = combo->isEditable() ? combo->lineEdit() : nullptr;
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(w)) w = spin->findChild<QLineEdit*>();
    if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        if (edit->isUndoAvailable()) edit->undo();
        return true;
    }
    if (auto* text = qobject_cast<QPlainTextEdit*>(w)) {
        if (text->document()->isUndoAvailable()) text->undo();
        return true;
    }
    if (auto* text = qobject_cast<QTextEdit*>(w)) {
        if (text->document()->isUndoAvailable()) text->undo();
        return true;
    }
    return false;
}

} // namespace

TTreeNode* TCellEditing::findNode(TNodeHandle handle) const { return FTree ? FTree->Find(handle) : nullptr; }

void TCellEditing::UpdateUndoActions()
{
    if (!FForm.Actions) return;
    // Both stay off while a save run goes on; its end step enables them by
    // their lists. (Every saved file drops its undo items meanwhile: turning
    // them on and off per file would repaint the tool bars thousands of times.)
    const bool saving = FForm.Workers.SaveThread != nullptr;
    FForm.Action(QStringLiteral("ActionUndo"))->setEnabled(!saving && FUndoRedo.CanUndo());
    FForm.Action(QStringLiteral("ActionRedo"))->setEnabled(!saving && FUndoRedo.CanRedo());
}

void TCellEditing::bindUndoHooks()
{
    FHooks.FindNode = [this](TNodeHandle h) { return findNode(h); };
    FHooks.CellRestored = [this](TTreeNode* node, const QString& key) {
        TVkStrGrid& g = FTable.Grid();
        FTable.NoteFilterKeyChange(key);
        const int row = FTable.RowOfNode(node);
        if (row < g.FixedRows()) return;   // not shown: the model alone changed
        g.InvalidateCell(0, row);
        const TTagFrame* frame = nullptr;
        const int col = FTable.ColumnOfKey(key);
        if (col >= 2) {
            frame = FTable.GetColumnFrame(col);
            refreshCell(col, row);
            // Shared album values may show or hide anew over the whole run.
            if (key == QLatin1String("TPE2") || key == QLatin1String("TSO2") || key == QLatin1String("TALB") ||
                key == QLatin1String("TPOS"))
                g.InvalidateCol(col);
            else
                g.InvalidateRect(GridRect(col, FTable.AlbumRowBound(row, false, false), col,
                                          FTable.AlbumRowBound(row, false, true)));
        }
        // The model brought related frames in step: their cells are read again.
        for (const QString& related : RelatedColumnKeys(frame ? frame->Id : key.section(QChar(';'), 0, 0))) {
            const int c = FTable.ColumnOfKey(related);
            if (c < 0) continue;
            FTable.ResetCellCache(c, row);
            g.InvalidateCell(c, row);
        }
    };
    FHooks.MarkNodeModified = [this](TTreeNode* node) { MarkNodeModified(node); };
    FHooks.NodesUnmodified = [this](const QList<TTreeNode*>& nodes) { nodesUnmodified(nodes); };
    FHooks.CellStepDone = [this](TTreeNode* node, const QString& key) {
        QTimer* filter = FForm.Panes.TimerUpdateFilter;
        if (TagOf(filter) <= 3 && !filter->isActive()) filter->start();   // not put off by later steps
        const int row = FTable.RowOfNode(node), col = FTable.ColumnOfKey(key);
        TVkStrGrid& g = FTable.Grid();
        if (row >= g.FixedRows() && col >= 2) {
            g.SetCol(col);
            g.SetRow(row);
            PlaceRowUnderline();
        }
    };
    FHooks.ApplyGridSort = [this](int number) {
        TVkStrGrid& g = FTable.Grid();
        g.SortCol = std::abs(number);
        g.SortReverse = number < 0;
        FTable.StrGridMP3Sort(false, g.SortCol, g.SortReverse);
    };
    FHooks.ApplyColumnLayout = [this](const QString& header, const QList<int>& widths) {
        applyColumnLayout(header, widths);
    };
    FHooks.ApplyHeaderState = [this](const QList<int>& state) {
        if (ApplyHeaderState) ApplyHeaderState(state);
    };
    FHooks.ApplyTab = [this](int index) { applyTab(index); };
    FHooks.ApplyTreeSelection = [this](const QList<TTreeNode*>& nodes) { return applyTreeSelection(nodes); };
}

void TCellEditing::PushColumnLayoutUndo(int fromIndex, int toIndex)
{
    TVkStrGrid& g = FTable.Grid();
    QList<int> widths;
    TStringList header;
    for (int c = 0; c < g.ColCount(); ++c) {
        widths.append(g.ColWidths(c));
        header.Add(g.Cells(c, 0));
    }
    if (fromIndex >= 0 && toIndex >= 0 && fromIndex < widths.size() && toIndex < widths.size()) {
        // The grid has moved the column already: the item describes the layout before the move.
        widths.move(toIndex, fromIndex);
        header.Move(toIndex, fromIndex);
    }
    // A layout equal to the one just recorded adds no step (deleting a column
    // reports the column's move to the end as well).
    const QString text = header.CommaText();
    const TUndoList& receiving = FUndoRedo.Mode == 1 ? FUndoRedo.RedoList() : FUndoRedo.UndoList();
    if (!receiving.empty()) {
        const TUndoItem& last = receiving.back();
        if (last.Target == TUndoTarget::Grid && !last.IsGridSort() && last.Text == text && last.List == widths) return;
    }
    FUndoRedo.PushStructural(TUndoTarget::Grid, text, widths, 0);
}

void TCellEditing::applyColumnLayout(const QString& headerText, const QList<int>& widths)
{
    PushColumnLayoutUndo(-1, -1);
    TVkStrGrid& g = FTable.Grid();
    TStringList header;
    header.SetCommaText(headerText);
    {
        TGridUpdateLock lock(g);
        g.SetColCount(header.Count());
        for (int c = 0; c < g.ColCount() && c < header.Count(); ++c) g.SetCells(c, 0, header[c]);
        for (int c = 0; c < g.FixedCols(); ++c) g.SetObjects(c, 0, nullptr);
        FTable.ResetCellCache(-1, -1);
        for (int c = g.FixedCols(); c < g.ColCount(); ++c) {
            if (c < widths.size()) g.SetColWidths(c, widths[c]);
            g.SetObjects(c, 0, const_cast<TTagFrame*>(FindTagFrameById(g.Cells(c, 0))));
        }
    }
    FForm.UpdateColumnActions();
}

void TCellEditing::applyTab(int index)
{
    TVkTabControl* tabs = FForm.Panes.VkTabControl1;
    if (!tabs || index >= tabs->count()) return;   // the tab was closed since
    bool allow = true;
    if (tabs->OnChanging) tabs->OnChanging(tabs, allow);
    if (!allow) return;
    {
        const QSignalBlocker quiet(tabs);   // the switch is replayed below, without a view-history entry
        tabs->setCurrentIndex(index);
    }
    FTable.TabChanged();   // a replay: no view-history entry
}

bool TCellEditing::applyTreeSelection(const QList<TTreeNode*>& nodes)
{
    TFileBrowser* browser = FileBrowserOf(FForm);
    QTreeView* view = FForm.Panes.JvTreeView1;
    if (!browser || !view || !view->selectionModel()) return true;
    QItemSelection selection;
    for (TTreeNode* n : nodes) {
        const QModelIndex index = browser->Model()->IndexOf(n);
        if (index.isValid()) selection.select(index, index);
    }
    view->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    return true;
}

void TCellEditing::watchTreeSelection()
{
    TFileBrowser* browser = FileBrowserOf(FForm);
    if (!browser) return;
    // A new view replaced the files below the previous tree selection: that
    // selection becomes an undo item.
    connect(browser, &TFileBrowser::CurrentViewChanged, this, [this] {
        if (!FLastTopSelection.isEmpty()) FUndoRedo.PushTreeSelection(FLastTopSelection);
        FLastTopSelection.clear();
        for (TTreeNode* n : FForm.Files.TopSelection) FLastTopSelection.append(n->Handle());
    });
}

void TCellEditing::runStep(bool undo)
{
    if (undo ? !FUndoRedo.CanUndo() : !FUndoRedo.CanRedo()) return;
    TStepResult result;
    {
        BusyCursor busy;
        TGridUpdateLock lock(FTable.Grid());
        result = ExecuteUndoStep(FUndoRedo, undo, CurrentOptions()->UndoGroup, FHooks);
    }
    if (result == TStepResult::Failed) FUndoRedo.ClearUndoRedo();   // no half-applied group stays
    else if (result == TStepResult::Blocked) MessageDlg(msgUndoWhileSaving, mtInformation, mbOK);
    UpdateUndoActions();
}

void TCellEditing::ActionUndoExecute(QObject*)
{
    QWidget* active = QApplication::focusWidget();
    if (undoInEditControl(active)) return;
    if (auto* grid = qobject_cast<TVkStrGrid*>(active); grid && grid != &FTable.Grid()) {
        // A sub-grid editor keeps its own one-level undo.
        if (grid->CanUndo()) grid->Undo();
        return;
    }
    runStep(true);
}

void TCellEditing::ActionRedoExecute(QObject*) { runStep(false); }
