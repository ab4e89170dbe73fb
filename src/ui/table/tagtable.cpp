// The tag table's structure: the grid's set-up, rows and their file nodes,
// columns and their frames, the lazy cell cache and showing a list of files.
#include "ui/table/tagtable.h"

#include "controls/vkstrgrid.h"
#include "model/blockwork.h"
#include "model/frames/frametable.h"
#include "model/pictures/infotexts.h"
#include "model/taglist.h"
#include "model/views/columnlayout.h"
#include "platform/strutils.h"
#include "settings/optionstore.h"
#include "ui/main/formmain.h"
#include "ui/main/objecttag.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLocale>
#include <QScopeGuard>
#include <QTimer>
#include <shared_mutex>
#include <utility>
#include <vector>

namespace {
const char* const kTableProperty = "orvTagTable";

// The hour-glass for the scope of a long operation, also when it raises.
struct BusyCursor {
    BusyCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QGuiApplication::restoreOverrideCursor(); }
};

} // namespace

TTagTable::TTagTable(TFormMain& form)
    : QObject(&form), FForm(form), FGrid(form.Panes.StrGridMP3)
{
    form.setProperty(kTableProperty, QVariant::fromValue(static_cast<QObject*>(this)));
    FClock.start();
    setupGrid();
    bindGridEvents();
    connect(&FrameTableNotifier(), &TFrameTableNotifier::FrameTableSwapped, this, [this] { syncFrameTable(); });
    qApp->installEventFilter(this);
}

TTagTable::~TTagTable()
{
    FSortAhead.Cancel();
    qApp->removeEventFilter(this);
    offerResizeEdges(0, nullptr);
    if (FTree && FTreeAlive && FTreeAlive()) FTree->RemoveObserver(this);
    FForm.setProperty(kTableProperty, QVariant());
}

void TTagTable::ObserveTree(TFolderTree& tree, std::function<bool()> alive)
{
    FTree = &tree;
    FTreeAlive = std::move(alive);
    tree.AddObserver(this);
}

TTagTable* TTagTable::Of(const TFormMain& form)
{
    return static_cast<TTagTable*>(form.property(kTableProperty).value<QObject*>());
}

void TTagTable::setupGrid()
{
    TVkStrGrid& g = *FGrid;
    TGridUpdateLock lock(g);
    g.SetFixedCols(2);
    g.SetFixedRows(1);
    g.DefaultDrawing = false;
    g.SetOptions(goFixedVertLine | goFixedHorzLine | goVertLine | goRangeSelect | goDrawFocusSelected |
                 goRowSizing | goColSizing | goTabs | goThumbTracking);
    g.FillMode = fmVertical;
    g.SetSortEnabled(true);
    g.SortWithFixed = true;
    g.FixedSizeEnabled = false;
    g.ShowHint = true;
    if (g.RowCount() < 2) g.SetRowCount(2);

    // The marker under the current row, placed by the editing code; the grid
    // keeps a one-pixel child of its viewport under the current row.
    FUnderline = new QFrame(g.viewport());
    FUnderline->setObjectName(QStringLiteral("ShapeUnderline"));
    FUnderline->setFixedHeight(1);
    FUnderline->setAutoFillBackground(true);
    FUnderline->hide();
    SetTagOf(FUnderline, 0);

    // The marker of a column move: a thin bar at the edge the column will take.
    FColumnMarker = new QFrame(g.viewport());
    FColumnMarker->setObjectName(QStringLiteral("ShapeColNew"));
    FColumnMarker->setAutoFillBackground(true);
    QPalette pal = FColumnMarker->palette();
    pal.setColor(QPalette::Window, pal.color(QPalette::Highlight));
    FColumnMarker->setPalette(pal);
    FColumnMarker->hide();

    FAutoScroll = new QTimer(this);
    FAutoScroll->setInterval(200);
    connect(FAutoScroll, &QTimer::timeout, this, [this] { autoScrollTick(); });
}

void TTagTable::syncFrameTable()
{
    // A new frame table was swapped in (the tag-mapping dialog's OK): each
    // column takes the new table's frame of its row (by key when the tables
    // are unrelated), its caption and key follow the frame, and the old table
    // stays alive until then, so no header points into freed frames.
    const auto current = CurrentFrameTable();
    if (current == FFrames) return;
    const auto previous = std::exchange(FFrames, current);
    TVkStrGrid& g = *FGrid;
    TGridUpdateLock lock(g);
    for (int c = g.FixedCols(); c < g.ColCount(); ++c) {
        const QString key = g.Cells(c, 0);
        TTagFrame* f = nullptr;
        if (FFrames) {
            const int row = previous && previous->RowCount() == FFrames->RowCount()
                                ? previous->RowOfTagFrame(GetColumnFrame(c))
                                : -1;
            f = row > 0 ? FFrames->TagFrameAtRow(row) : FFrames->FindTagFrameById(key);
        }
        g.SetObjects(c, 0, f);
        if (f && FrameDisplayName(*f) != key) {
            g.SetCells(c, 0, FrameDisplayName(*f));
            ResetCellCache(c, -1);
        }
    }
    invalidateRuns();
    g.InvalidateRow(0);
    // The header menu's items name the frames of the table: made anew.
    if (!FFrameItems.isEmpty()) {
        FFrameItems.clear();
        FAllItems.clear();
        buildFrameMenu();
    }
}

// ------------------------------------------------------------------ rows and columns

TTreeNode* TTagTable::RowNode(int row) const
{
    if (row < FGrid->FixedRows() || row >= FGrid->RowCount()) return nullptr;
    return static_cast<TTreeNode*>(FGrid->Objects(0, row));
}

TTagList* TTagTable::GetRowTagList(int row) const
{
    const TTreeNode* n = RowNode(row);
    return n ? n->Data() : nullptr;
}

void TTagTable::rebuildRowIndex() const
{
    FRowOfNode.clear();
    const int rows = FGrid->RowCount();
    FRowOfNode.reserve(rows);
    for (int r = FGrid->FixedRows(); r < rows; ++r)
        if (const TTreeNode* n = RowNode(r)) FRowOfNode.insert(n, r);
    FRowIndexValid = true;
}

int TTagTable::RowOfNode(const TTreeNode* node) const
{
    if (!node) return -1;
    if (FRowIndexValid) {
        // Rows move by sorts and mirrors; the index is checked before it is trusted.
        const int r = FRowOfNode.value(node, -1);
        if (r >= 0 && RowNode(r) == node) return r;
        if (r < 0 && FRowOfNode.size() == FGrid->RowCount() - FGrid->FixedRows()) return -1;
    }
    rebuildRowIndex();
    return FRowOfNode.value(node, -1);
}

TTagFrame* TTagTable::GetColumnFrame(int col) const
{
    if (col <= 1 || col >= FGrid->ColCount()) return nullptr;
    return static_cast<TTagFrame*>(FGrid->Objects(col, 0));
}

QString TTagTable::ColumnKey(int col) const
{
    return col >= FGrid->FixedCols() && col < FGrid->ColCount() ? FGrid->Cells(col, 0) : QString();
}

int TTagTable::ColumnOfKey(const QString& key) const
{
    for (int c = FGrid->FixedCols(); c < FGrid->ColCount(); ++c)
        if (SameText(FGrid->Cells(c, 0), key)) return c;
    return -1;
}

int TTagTable::ColumnOfFrame(const TTagFrame* frame) const
{
    if (!frame) return -1;
    for (int c = 0; c < FGrid->ColCount(); ++c)
        if (FGrid->Objects(c, 0) == frame) return c;
    return -1;
}

int TTagTable::currentUnderlineRow() const
{
    const int tagged = TagOf(FUnderline);
    return tagged > 0 ? tagged : FGrid->Row();
}

TTreeNode* TTagTable::CurrentFileNode() const { return RowNode(currentUnderlineRow()); }

void TTagTable::MakeNodeCurrent(const TTreeNode* node)
{
    const int r = RowOfNode(node);
    const int row = r >= FGrid->FixedRows() ? r : FGrid->FixedRows();
    if (row < FGrid->RowCount()) FGrid->SetRow(row);
}

void TTagTable::InvalidateRow(int row) { FGrid->InvalidateRow(row); }

// ------------------------------------------------------------------ cells

QString TTagTable::statusText(int row) const
{
    const TTagList* m = GetRowTagList(row);
    return m ? m->GetStatusMark() : QString();
}

QString TTagTable::GetCellText(int col, int row)
{
    TVkStrGrid& g = *FGrid;
    if (row < 0 || col < 0 || row >= g.RowCount() || col >= g.ColCount()) return QString();
    // The heading row holds the columns' keys, which no file's values replace.
    if (row < g.FixedRows()) return g.Cells(col, row);
    QString text;
    if (TTagList* m = GetRowTagList(row)) {
        if (col == 0) {
            text = m->GetStatusMark();
        } else {
            if (g.Objects(col, row)) return g.Cells(col, row);
            const QString key = col > 1 ? g.Cells(col, 0) : QString();
            text = key.isEmpty() ? QString() : m->Values(key);
            g.SetObjects(col, row, m);
        }
    }
    if (g.Cells(col, row) != text) g.SetCells(col, row, text);
    return text;
}

void TTagTable::ResetCellCache(int col, int row)
{
    TVkStrGrid& g = *FGrid;
    const int fc = g.FixedCols(), fr = g.FixedRows();
    if (col < fc && row < fr) {
        for (int r = fr; r < g.RowCount(); ++r) {
            void* node = g.Objects(0, r);
            g.ClearRow(r);
            g.SetObjects(0, r, node);
        }
        invalidateRuns();
        return;
    }
    const int c0 = col < fc ? fc : col, c1 = col < fc ? g.ColCount() - 1 : col;
    const int r0 = row < fr ? fr : row, r1 = row < fr ? g.RowCount() - 1 : row;
    for (int r = r0; r <= r1; ++r) {
        for (int c = c0; c <= c1; ++c) g.SetObjects(c, r, nullptr);
        FAlbumRuns.InvalidateRow(r);
    }
    FCommonValues.clear();
}

void TTagTable::invalidateRuns()
{
    FAlbumRuns.Invalidate();
    FCommonValues.clear();
}

void TTagTable::RefreshRow(int row)
{
    if (row <= 0 || row >= FGrid->RowCount() || !GetRowTagList(row)) return;
    ResetCellCache(-1, row);
    GetCellText(0, row);
    FGrid->InvalidateRow(row);
}

void TTagTable::SetColumnHeader(int col, TTagFrame* frame, bool reset)
{
    if (!frame) return;
    TVkStrGrid& g = *FGrid;
    if (frame->ColumnWidth > 0) g.SetColWidths(col, frame->ColumnWidth);
    g.SetCells(col, 0, FrameDisplayName(*frame));
    g.SetObjects(col, 0, frame);
    if (reset) {
        ResetCellCache(col, -1);
        g.InvalidateCol(col);
    }
}

// ------------------------------------------------------------------ the files shown

void TTagTable::emptyTable()
{
    TVkStrGrid& g = *FGrid;
    FForm.Files.ShownFiles.clear();
    FUnderline->hide();
    g.SetRowCount(2);
    g.SetFixedRows(1);
    g.ClearRow(1);
    rowsChanged();
    invalidateRuns();
    ActionAutoRowHeightExecute(nullptr);
}

bool TTagTable::ShowFileList(QList<TTreeNode*> list, bool keepIncSearch, bool pushHistory)
{
    syncFrameTable();
    TVkStrGrid& g = *FGrid;
    // An order made ahead serves this showing only (its sort takes it); one
    // it did not take must not serve a later sort, which reads the files as
    // they are then.
    const auto dropOrderAhead = qScopeGuard([this] { FSortAhead.Cancel(); });
    // Only file nodes with a tag model make rows.
    list.removeIf([](const TTreeNode* n) { return !n || !n->Data(); });
    QList<TTreeNode*>& shown = FForm.Files.ShownFiles;
    if (list == shown && !list.isEmpty()) {
        g.InvalidateGrid();
        // The same files may still differ in size or length from the last showing.
        showTotals();
        return true;
    }
    if (list.isEmpty()) {
        g.InvalidateGrid();
        emptyTable();
        showTotals();
        return true;
    }
    try {
        BusyCursor busy;
        if (PushHeaderUndo && !shown.isEmpty()) PushHeaderUndo();
        if (pushHistory && PushViewHistory) {
            QAction* modifiedOnly = FForm.Action(QStringLiteral("ActionEditModified"));
            if (!modifiedOnly || !modifiedOnly->isChecked()) PushViewHistory();
        }
        shown = list;
        if (!keepIncSearch) {
            FForm.Files.IncSearchBase = shown;
            QComboBox* inc = FForm.Panes.JvComboBoxIncSearch;
            if (inc && !inc->currentText().isEmpty()) {
                const QSignalBlocker block(inc);
                inc->setCurrentText(QString());
                FForm.SearchSort.IncSearchText.clear();
                FForm.SearchSort.IncSearchWordCount = 0;
            }
        }
        const TTreeNode* current = RowNode(g.Row());
        QAction* id3Conv = FForm.Action(QStringLiteral("ActionID3v2Conv"));
        bool anyId3 = false;
        {
            TGridUpdateLock lock(g);
            g.SetRowCount(int(shown.size()) + 1);
            g.SetFixedRows(1);
            // Read through a constant list: the list shares its array with
            // the one passed in, which a write access would copy.
            const QList<TTreeNode*>& files = shown;
            for (int i = 0; i < files.size(); ++i) {
                // Once one MP3 is found no further model is read: a large
                // view's models lie all over memory.
                if (!anyId3) anyId3 = (files[i]->Data()->Kind & 0xFF) == 1;
                g.ClearRow(i + 1);
                g.SetObjects(0, i + 1, files[i]);
            }
            rowsChanged();
            invalidateRuns();
            ClearSelectionLists();
            ActionAutoRowHeightExecute(nullptr);
            SortRows(g.SortReverse, -1, -1);
            const int row = current ? RowOfNode(current) : -1;
            g.SetRow(row >= 1 ? row : 1);
            if (g.Row() <= g.VisibleRowCount()) g.SetTopRow(1);
        }
        // The conversion of ID3 versions applies only when an MP3 file is shown.
        if (id3Conv && FForm.Actions->IsBound(QStringLiteral("ActionID3v2Conv"))) id3Conv->setEnabled(anyId3);
        showTotals();
        if (RowClicked) RowClicked();
        FForm.DragStartPoint = NoDragPoint;
        return true;
    } catch (const std::exception&) {
        emptyTable();
        return false;
    }
}

void TTagTable::showTotals()
{
    QLabel* totals = FForm.Panes.StatusPanels[2];
    if (!totals) return;
    const QList<TTreeNode*>& shown = FForm.Files.ShownFiles;
    // An empty view has no totals: those of the last one would be stale.
    if (shown.isEmpty()) {
        totals->clear();
        return;
    }
    // Summed as integers, a large view's on a few threads: its models lie all over memory.
    struct TSums {
        qint64 bytes = 0;
        quint64 seconds = 0;
    };
    const int count = int(shown.size());
    const int rows = BlockRowsFor(count, 4096, 16384);
    std::vector<TSums> sums(size_t(BlockCount(count, rows)));
    ForEachBlock(count, rows, [&](int b, int begin, int end, bool helper) {
        TSums& s = sums[size_t(b)];
        for (int k = begin; k < end; ++k) {
            const TTagList* m = shown[k]->Data();
            if (!m) continue;
            std::shared_lock lock(m->Lock, std::defer_lock);
            if (helper) lock.lock();
            s.bytes += m->FileSize;
            s.seconds += quint32(m->PlayLength);
        }
    });
    TSums total;
    for (const TSums& s : sums) {
        total.bytes += s.bytes;
        total.seconds += s.seconds;
    }
    const double bytes = double(total.bytes), days = double(total.seconds) / 60.0 / 60.0 / 24.0;
    totals->setText(QStringLiteral(" Total: ") + FormatCount(shown.size(), QStringLiteral("file")) +
                    QStringLiteral(" [") + FormatDuration(days) + QStringLiteral("] ") + FormatSize(bytes));
}

void TTagTable::ActionAutoRowHeightExecute(QObject* sender)
{
    QAction* a = FForm.Action(QStringLiteral("ActionAutoRowHeight"));
    if (sender && a) a->setChecked(!a->isChecked());
    const bool autoHeight = a && a->isChecked();
    TVkStrGrid& g = *FGrid;
    TGridUpdateLock lock(g);
    const int line = QFontMetrics(g.Font).height();
    const int fixed = g.FixedRows(), count = g.RowCount() - fixed;
    // The files' track counts are read first, those of a large table on a
    // few threads: its models lie all over memory.
    std::vector<quint16> tracks(size_t(std::max(0, count)), 0);
    if (autoHeight) {
        quint16* out = tracks.data();
        ForEachBlock(count, BlockRowsFor(count, 4096, 16384), [&](int, int begin, int end, bool helper) {
            for (int k = begin; k < end; ++k) {
                const TTagList* m = GetRowTagList(fixed + k);
                if (!m) continue;
                if (helper) {
                    std::shared_lock lock(m->Lock);
                    out[k] = m->TrackCount;
                } else {
                    out[k] = m->TrackCount;
                }
            }
        });
    }
    for (int k = 0; k < count; ++k) {
        const int h = tracks[size_t(k)] >= 2 ? line * tracks[size_t(k)] : g.DefaultRowHeight();
        if (g.RowHeights(fixed + k) != h) g.SetRowHeights(fixed + k, h);
    }
}

// ------------------------------------------------------------------ filter keys

bool TTagTable::NoteFilterKeyChange(const QString& key)
{
    int level = 100;
    for (int k = 0; k < 3; ++k) {
        const QComboBox* box = FForm.Panes.ComboBoxFilter[k];
        if (box && !key.isEmpty() && box->toolTip().contains(key)) {
            level = k + 1;
            break;
        }
    }
    QTimer* timer = FForm.Panes.TimerUpdateFilter;
    if (level < TagOf(timer)) SetTagOf(timer, level);
    return TagOf(timer) < 4;
}

// ------------------------------------------------------------------ the folder tree

void TTagTable::NodeAboutToBeRemoved(TTreeNode* node, bool keepRows)
{
    if (!node->IsFileNode()) return;
    // A sort beside the window may read the model that is about to go.
    FSortAhead.Cancel();
    const int r = RowOfNode(node);
    // The node is freed after this call: no row or list may keep it. Its row
    // becomes a row without file at once and goes with the next pass, so that
    // a folder of many files leaves the table in one pass, not one per file.
    if (r >= 0) {
        FGrid->ClearRow(r);
        FRowOfNode.remove(node);
        FDeadRows = true;
        if (!keepRows) QTimer::singleShot(0, this, [this] { dropDeadRows(); });
    }
    // The window's lists of nodes are cleaned by the file browser in one pass.
    invalidateRuns();
}

void TTagTable::NodeChanged(TTreeNode* node)
{
    // The node's model may be replaced: a sort beside the window reading it stops.
    if (node->IsFileNode()) FSortAhead.Cancel();
}

void TTagTable::dropDeadRows()
{
    if (!FDeadRows) return;
    FDeadRows = false;
    TVkStrGrid& g = *FGrid;
    QList<TTreeNode*> nodes;
    QVector<int> heights;
    for (int r = g.FixedRows(); r < g.RowCount(); ++r)
        if (TTreeNode* n = RowNode(r)) {
            nodes.append(n);
            heights.append(g.RowHeights(r));
        }
    if (nodes.size() == g.RowCount() - g.FixedRows()) return;
    if (nodes.isEmpty()) {
        emptyTable();
        showTotals();
        return;
    }
    const TTreeNode* current = CurrentFileNode();
    TGridUpdateLock lock(g);
    ClearSelectionLists();
    g.SetRowCount(int(nodes.size()) + 1);
    for (int i = 0; i < nodes.size(); ++i) {
        g.ClearRow(i + 1);
        g.SetObjects(0, i + 1, nodes[i]);
        g.SetRowHeights(i + 1, heights[i]);
    }
    rowsChanged();
    invalidateRuns();
    MakeNodeCurrent(current);
    // The files that left are no longer counted.
    showTotals();
}
