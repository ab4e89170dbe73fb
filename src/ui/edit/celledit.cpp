/*
 * Implements the storing side of TCellEditing: writing cells through the undo store and keeping
 * the table's cells, the tree's file images, the save and modified-files actions and the status
 * count in step with what was written. The object registers itself as a window property so Of can
 * find it, and it observes the folder tree for as long as the file browser lives. One cell write
 * runs SetCellValue, then StoreTagValueWithUndo, refreshCell and MarkNodeModified, and then resets
 * the caches of related columns. SetColumnRange and ClearSelectedCells are built on SetCellValue.
 * Refusals are collected and only the first is shown, either at once or once the event loop runs
 * again.
 */
#include "ui/edit/celledit.h"

#include "controls/vkstrgrid.h"
#include "model/frames/editability.h"
#include "model/frames/tagframe.h"
#include "model/table/cellkeys.h"
#include "model/taglist.h"
#include "model/undo/cellvalue.h"
#include "platform/dialogs.h"
#include "platform/graphics.h"
#include "settings/optionstore.h"
#include "ui/files/filebrowser.h"
#include "ui/main/formmain.h"
#include "ui/main/objecttag.h"
#include "ui/table/tagtable.h"

#include <QAction>
#include <QFrame>
#include <QLabel>
#include <QLocale>
#include <QTimer>

namespace {

// The constructor stores this object under this name and Of reads it back, so both must use the
// same name.
const char* const kEditingProperty = "orvCellEditing";
// The image of a modified file in the folder tree (the modified-files tool button's).
constexpr int imgModifiedFile = 33;
// Shown in front of the count in the second status panel. The panel is empty when no file is
// modified.
const QString kModifiedCountText = QStringLiteral("変更ファイル ");

// Columns whose values make up the album key: writing one changes the album runs.
bool isAlbumKeyColumn(const QString& key)
{
    return key == QLatin1String("TPE2") || key == QLatin1String("TSO2") || key == QLatin1String("TALB") ||
           key == QLatin1String("TPOS");
}

// Gives an empty string for zero or less and "1 file" for one. Larger counts use the current
// locale's digit grouping: 1234 gives "1,234 files" in an English locale.
QString formatFileCount(qsizetype n)
{
    if (n <= 0) return QString();
    if (n == 1) return QStringLiteral("1 file");
    return QLocale().toString(qint64(n)) + QStringLiteral(" files");
}

} // namespace

// The form is the QObject parent, so the form deletes this object.
TCellEditing::TCellEditing(TFormMain& form, TTagTable& table) : QObject(&form), FForm(form), FTable(table)
{
    // Stored as a QObject* so that Of can cast it back. Until this line runs, Of returns null.
    form.setProperty(kEditingProperty, QVariant::fromValue<QObject*>(this));
    FUndoRedo.OnChanged = [this] { UpdateUndoActions(); };
    // Without a file browser, FTree stays null, and MarkNodeModified and nodesUnmodified set the
    // images on the nodes directly.
    if (TFileBrowser* browser = FileBrowserOf(form)) {
        FTree = &browser->Tree();
        FTree->AddObserver(this);
        // The tree belongs to the browser. Clearing FTree when the browser is destroyed keeps the
        // destructor and later image updates off a deleted tree.
        connect(browser, &QObject::destroyed, this, [this] { FTree = nullptr; });
    }
    bindUndoHooks();
    watchTreeSelection();
}

TCellEditing::~TCellEditing()
{
    if (FTree) FTree->RemoveObserver(this);
    FUndoRedo.OnChanged = nullptr;
}

TCellEditing* TCellEditing::Of(const TFormMain& form)
{
    return static_cast<TCellEditing*>(form.property(kEditingProperty).value<QObject*>());
}

// ------------------------------------------------------------------ storing values

void TCellEditing::noteRefusal(const QString& message)
{
    // An empty message means the value was taken, so it is not a refusal.
    if (message.isEmpty()) return;
    // Only the first refusal is kept. If three of five cleared cells refuse, the user sees one
    // message.
    if (FRefusal.isEmpty()) FRefusal = message;
    // One zero-delay timer serves a whole batch of refusals, so the report comes after the user
    // action has stored all its values.
    if (!FReportPending) {
        FReportPending = true;
        QTimer::singleShot(0, this, [this] { ReportRefusals(); });
    }
}

void TCellEditing::ReportRefusals()
{
    // The flag is cleared before anything else, so the next refusal schedules a fresh report. A
    // timer that fires after an immediate report finds FRefusal empty and does nothing.
    FReportPending = false;
    if (FRefusal.isEmpty()) return;
    const QString message = FRefusal;
    FRefusal.clear();
    MessageDlg(message, mtError, mbOK);
}

bool TCellEditing::StoreTagValueWithUndo(TTagList* model, const TTagFrame* frame, const QString& value)
{
    QString message;
    // The free function checks the value, stores it together with its undo item and fills in the
    // message when it refuses.
    const bool ok = ::StoreTagValueWithUndo(FUndoRedo, model, frame, value, &message);
    noteRefusal(message);
    return ok;
}

void TCellEditing::refreshCell(int col, int row)
{
    TVkStrGrid& g = FTable.Grid();
    TTagList* m = FTable.GetRowTagList(row);
    // Rows without a file, fixed columns and columns past the end are left alone.
    if (!m || col < g.FixedCols() || col >= g.ColCount()) return;
    const QString key = FTable.ColumnKey(col);
    // The text of an album key column is not set here. The cache reset and the GetCellText call
    // build it again.
    if (isAlbumKeyColumn(key)) {
        FTable.ResetCellCache(col, row);   // the row's album key is read again
        FTable.GetCellText(col, row);
    } else {
        // Other columns show the model's stored values for the key, and the model is kept as the
        // cell's object.
        g.SetCells(col, row, m->Values(key));
        g.SetObjects(col, row, m);
    }
    g.InvalidateCell(col, row);
}

bool TCellEditing::SetCellValue(int col, int row, const QString& value)
{
    TVkStrGrid& g = FTable.Grid();
    // Only columns from 2 on are written.
    if (col < 2 || col >= g.ColCount()) return false;
    TTagList* m = FTable.GetRowTagList(row);
    const TTagFrame* frame = FTable.GetColumnFrame(col);
    if (!m || !frame) return false;
    // The value is prepared against the frame, the file's model and the current options. The
    // prepared value, not the typed one, is what gets stored.
    const QString v = PrepareCellValue(*frame, *m, value, *CurrentOptions());
    // A refused store leaves the cell, the tree and the filter untouched.
    if (!StoreTagValueWithUndo(m, frame, v)) return false;
    refreshCell(col, row);
    g.InvalidateCell(0, row);
    MarkNodeModified(FTable.RowNode(row));
    const QString key = FTable.ColumnKey(col);
    // The refresh comes half a second after the first such edit: later edits
    // do not put it off again.
    QTimer* filter = FForm.Panes.TimerUpdateFilter;
    // The isActive check is what keeps later edits from restarting the half-second timer.
    if (FTable.NoteFilterKeyChange(key) && !filter->isActive()) filter->start();
    // Related keys without a column (ColumnOfKey gives -1) are skipped. The others have their
    // cache reset so they are read again when painted.
    for (const QString& related : RelatedColumnKeys(frame->Id)) {
        const int c = FTable.ColumnOfKey(related);
        if (c < 0) continue;
        FTable.ResetCellCache(c, row);
        g.InvalidateCell(c, row);
    }
    return true;
}

bool TCellEditing::SetColumnRange(int col, int first, int last, const QString& value)
{
    // The album bounds are read before anything is written. Example: writing rows 5..6 of an album
    // that spans rows 3..8 repaints rows 3..4 and 7..8 as well. When shared values are shown, lo
    // stays -1 and lo > 0 skips the extra repaint.
    int lo = -1, hi = -1;
    if (FTable.IsCommonValueHiding()) {
        lo = FTable.AlbumRowBound(first, false, false);
        hi = FTable.AlbumRowBound(last, false, true);
    }
    bool any = false;
    // Every row is tried, even after a refusal, and the result is true if any row took the value.
    for (int r = first; r <= last; ++r)
        if (SetCellValue(col, r, value)) any = true;
    if (any && lo > 0) {
        TVkStrGrid& g = FTable.Grid();
        // With shared values hidden, what the rest of the album shows depends on the written rows.
        if (lo < first) g.InvalidateRect(GridRect(col, lo, col, first - 1));
        if (hi > last) g.InvalidateRect(GridRect(col, last + 1, col, hi));
    }
    return any;
}

void TCellEditing::ClearSelectedCells()
{
    TVkStrGrid& g = FTable.Grid();
    // The cell keys are packed, and SplitCellKey turns each one back into a column and a row.
    const QList<int> cells = FTable.GetSelectedCells(false);
    {
        // All writes happen while the grid's update lock is held. The lock ends before the undo
        // group is closed.
        TGridUpdateLock lock(g);
        for (int key : cells) {
            int col = 0, row = 0;
            SplitCellKey(key, col, row);
            if (col < 2 || col >= g.ColCount()) continue;
            const TTagList* m = FTable.GetRowTagList(row);
            const TTagFrame* frame = FTable.GetColumnFrame(col);
            // Cells that the frame does not allow to be edited are skipped without a refusal
            // message.
            if (!m || !frame || !CanEditFrameCell(*frame, m)) continue;
            // Going through SetColumnRange for a single row repaints the hidden shared values of
            // the album, the same as for any range write.
            SetColumnRange(col, row, row, QString());
        }
    }
    // All cleared cells form one undo group, so one Undo brings them all back.
    FUndoRedo.EndUndoGroup();
    ReportRefusals();
}

void TCellEditing::MarkNodeModified(TTreeNode* node)
{
    // A file already listed changes nothing here: a command that writes many
    // cells of one file, or 100,000 files once more, pays only the lookup.
    if (node && !FModified.Add(FForm.Files.ModifiedFiles, node)) return;
    // A null node updates only the actions and the count.
    if (node) {
        if (FTree) FTree->SetNodeImages(node, imgModifiedFile, imgModifiedFile);
        else node->ImageIndex = node->SelectedIndex = imgModifiedFile;
    }
    const bool any = !FForm.Files.ModifiedFiles.isEmpty();
    // ActionSave is touched only when it is bound.
    if (FForm.Actions->IsBound(QStringLiteral("ActionSave"))) FForm.Action(QStringLiteral("ActionSave"))->setEnabled(any);
    FForm.Action(QStringLiteral("ActionEditModified"))->setEnabled(any);
    ShowModifiedCount();
}

void TCellEditing::nodesUnmodified(const QList<TTreeNode*>& nodes)
{
    // The nodes leave the modified list through the same index that MarkNodeModified adds them
    // with, so a later edit marks them again.
    FModified.Remove(FForm.Files.ModifiedFiles, nodes);
    for (TTreeNode* n : nodes) {
        if (FTree) FTree->SetNodeImages(n, imgFile, imgFileSelected);
        else {
            n->ImageIndex = imgFile;
            n->SelectedIndex = imgFileSelected;
        }
    }
    ShowModifiedCount();
}

void TCellEditing::ShowModifiedCount()
{
    const qsizetype n = FForm.Files.ModifiedFiles.size();
    // The panel may be absent. With 3 modified files it shows the prefix followed by "3 files".
    if (QLabel* panel = FForm.Panes.StatusPanels[1]) panel->setText(n > 0 ? kModifiedCountText + formatFileCount(n) : QString());
}

bool TCellEditing::PlaceRowUnderline()
{
    TVkStrGrid& g = FTable.Grid();
    QFrame* shape = FTable.ShapeUnderline();
    if (!shape) return false;
    // The shape's tag holds the row it last underlined. That row is repainted so the old line
    // disappears; a tag of 0 or one out of range is skipped.
    const int tagged = TagOf(shape);
    if (tagged > 0 && tagged < g.RowCount()) g.InvalidateRow(tagged);
    const int row = g.Row();
    // With top row 10 and 20 visible rows, rows 10 to 29 count as visible.
    const bool visible = row >= g.TopRow() && row < g.TopRow() + g.VisibleRowCount();
    // The tag is set even when the line is hidden, so the next call still repaints this row.
    SetTagOf(shape, row);
    bool moved = false;
    if (visible) {
        const QRect cell = g.CellRect(g.LeftCol(), row);
        // The line ends at the right edge of the cell just past the last visible column, capped at
        // the client width. If that cell has no width, the line runs to the full client width.
        const QRect after = g.CellRect(g.LeftCol() + g.VisibleColCount(), row);
        const int right = after.width() > 0 ? std::min(RectRight(after), g.ClientWidth()) : g.ClientWidth();
        const QRect r(0, RectBottom(cell), right, 1);
        // The geometry is set only when it changes. The result is true only for a visible line
        // that moved.
        moved = shape->geometry() != r;
        if (moved) shape->setGeometry(r);
        QPalette pal = shape->palette();
        pal.setColor(QPalette::Window, ColorToQColor(CurrentOptions()->UnderlineColor));
        shape->setPalette(pal);
    }
    shape->setVisible(visible);
    if (!KeyAutoRepeat) SetTagOf(&g, g.TopRow());
    shape->update();
    return moved && visible;
}

void TCellEditing::ActionEditModifiedExecute(QObject* sender)
{
    QAction* a = FForm.Action(QStringLiteral("ActionEditModified"));
    // When the action is called from code with no sender, the check mark is switched here.
    if (!sender) a->setChecked(!a->isChecked());   // a click has switched it already
    TMainFileLists& f = FForm.Files;
    // BaseFiles becomes the modified files when the action is checked. Otherwise it becomes the
    // file nodes under each top-selected tree node, or stays empty when there is no tree.
    f.BaseFiles.clear();
    if (a->isChecked()) {
        f.BaseFiles = f.ModifiedFiles;
    } else if (FTree) {
        for (TTreeNode* n : f.TopSelection) FTree->CollectChildFileNodes(n, f.BaseFiles);
    }
    // The repaint command is preferred when it is bound. Otherwise the table shows the list
    // directly.
    if (FForm.Actions->IsBound(QStringLiteral("ActionRepaint"))) FForm.Actions->Execute(QStringLiteral("ActionRepaint"));
    else FTable.ShowFileList(f.BaseFiles, false, true);
}

// ------------------------------------------------------------------ files leaving the tree

void TCellEditing::NodeAboutToBeRemoved(TTreeNode* node, bool)
{
    // Only the handle is kept. The undo items of all removed nodes go in one batch in RemovalDone.
    if (node) FRemoved.insert(node->Handle());
}

void TCellEditing::RemovalDone()
{
    if (FRemoved.isEmpty()) return;
    // The set is emptied before the undo items are removed, so the next removal starts with an
    // empty set.
    const QSet<TNodeHandle> removed = std::exchange(FRemoved, {});
    FUndoRedo.RemoveUndoItemsForNodes(removed);
}

void TCellEditing::FileSaved(TTreeNode* node)
{
    if (node) FUndoRedo.RemoveUndoItemsForNode(node->Handle());
}
