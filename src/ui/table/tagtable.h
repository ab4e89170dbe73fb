#pragma once
// TTagTable: the main window's tag table (the grid StrGridMP3). One row per
// file of the current view, one column per frame of the tab's column layout.
//
// Structure of the grid: row 0 is the header, whose cell in a data column
// holds the column key as text and the column's TTagFrame as object (the
// frame table owns it); columns 0 and 1 are fixed, column 0 shows the file's
// status mark and holds the row's file node as object, column 1 is blank.
// Data cells are filled lazily: a cell's object is its cache mark (the row's
// tag model) once its text was read from the model; a null mark means the
// text is stale and is read again when the cell is next needed. Rows never
// shown therefore cost only their file node.
//
// The table keeps the window's selection state (TFormMain::Selection): the
// grid's own selection plus extra rectangles added by Ctrl and Shift clicks,
// and the row, column and cell lists built from them on demand.
//
// Everything here runs on the main thread. Other parts of the program reach
// the table through TTagTable::Of(form) and the accessors below; whoever
// changes a file's tag model outside the table declares its cells stale
// (ResetCellCache, RefreshRow).
#include "controls/gridtypes.h"
#include "model/table/albumruns.h"
#include "model/table/sortahead.h"
#include "model/tree/foldertree.h"

#include <QCursor>
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <functional>
#include <memory>

class QAction;
class QContextMenuEvent;
class QFrame;
class QMenu;
class QMouseEvent;
class QTimer;
class TFormMain;
class TFrameTable;
class TGridModel;
class TTagFrame;
class TTagList;
class TUserTable;
class TVkGridModel;
class TVkStrGrid;

class TTagTable : public QObject, public TFolderTreeObserver {
public:
    explicit TTagTable(TFormMain& form);
    ~TTagTable() override;

    // The table of a window (null before BindTagTable made it).
    static TTagTable* Of(const TFormMain& form);

    TVkStrGrid& Grid() const { return *FGrid; }
    TFormMain& Form() const { return FForm; }

    // ---- rows and columns ---------------------------------------------------
    // The file node of a data row (null for the blank row of an empty table,
    // the header row and rows outside the table).
    TTreeNode* RowNode(int row) const;
    // The tag model of a row's file, or null.
    TTagList* GetRowTagList(int row) const;
    // The row showing a file node, -1 when none does.
    int RowOfNode(const TTreeNode* node) const;
    // The frame of a data column (2 <= col < ColCount), else null.
    TTagFrame* GetColumnFrame(int col) const;
    // The column key of a column: its header text (a frame id, or for a user
    // frame id;description). Empty for the fixed columns.
    QString ColumnKey(int col) const;
    // The first data column whose key is `key` (ASCII case ignored), -1 for none.
    int ColumnOfKey(const QString& key) const;
    // The first column whose header object is `frame`, -1 for none.
    int ColumnOfFrame(const TTagFrame* frame) const;
    // The file of the current row (the row the underline marks, else the grid's current row).
    TTreeNode* CurrentFileNode() const;
    // Makes the row of `node` current (row 1 when it is not shown).
    void MakeNodeCurrent(const TTreeNode* node);

    // ---- cells -------------------------------------------------------------------
    // The text of a cell: the file's value for the column key, read from the
    // tag model when the cell's cache mark is null. Column 0 gives the status mark.
    QString GetCellText(int col, int row);
    // What the cell shows (sizes grouped, genres named, ratings as stars, ...).
    QString GetCellDisplayText(int col, int row, bool withRawGenre);
    // Marks cells stale. A col below the fixed columns means every data
    // column, a row below the fixed rows every data row (-1 for "every");
    // both "every" empties whole rows, status marks included.
    void ResetCellCache(int col, int row);
    // Reads a row again after its file changed outside the table, and repaints it.
    void RefreshRow(int row);
    // Puts a frame into a column: width (when the frame remembers one), key and
    // frame in the header; with `reset` the column's cells become stale and it repaints.
    void SetColumnHeader(int col, TTagFrame* frame, bool reset);

    // ---- the files shown ---------------------------------------------------------------
    // Shows a list of files as the rows of the table. `keepIncSearch`: the list
    // is the result of the incremental search; `pushHistory`: the view is new,
    // not replayed from the view history. False when the table could not be
    // filled (it is then empty).
    bool ShowFileList(QList<TTreeNode*> list, bool keepIncSearch, bool pushHistory);
    // Counts the changes of the rows' files or their order.
    quint64 RowsGeneration() const { return FRowsGeneration; }
    // The rows as the folder tree's view gives them: ShowFileList of a new view.
    void SetRows(const QList<TTreeNode*>& nodes) { ShowFileList(nodes, false, true); }
    // Row heights: cue sheets of several tracks are as many lines high while
    // the auto row height command is ticked. With a sender the command toggles first.
    void ActionAutoRowHeightExecute(QObject* sender);

    // ---- selection ------------------------------------------------------------------------
    // Selects a cell range; col -1 selects whole rows, row -1 whole columns; a
    // negative end means the start.
    void SelectCellRange(int col, int colEnd, int row, int rowEnd);
    // The remembered cell (column, row) of the last range selection.
    QPoint GetSavedCellPos() const;
    // Arms the remembered cell: the next range selection stores the current cell.
    void ArmSavedCellPos();
    // Stores the current and top-left cells as the remembered position now.
    void StoreSavedCellPos();
    // Drops the extra selection rectangles and the row, column and cell lists.
    void ClearSelectionLists();
    // Every move that shrinks the grid's selection to the new current cell
    // comes here (the grid's OnSelectionCollapsed): the extra rectangles go
    // with the old selection unless the input adds or extends a range.
    void SelectionCollapsed(const TGridInput& input);
    // Adds the grid's selection to the extra rectangles; returns their number.
    int AddSelectionRect();
    // Selects every data cell (the select-all command).
    void SelectAll();
    // Ascending lists of the selection (grid selection and extra rectangles),
    // built when they hold at most one entry; with `allWhenSingle` and at most
    // one entry selected, every data row, column or cell.
    const QList<int>& GetSelectedRows(bool allWhenSingle);
    const QList<int>& GetSelectedCols(bool allWhenSingle);
    // Cell keys (row * 1000 + column).
    const QList<int>& GetSelectedCells(bool allWhenSingle);
    // The rectangles of the selection: the grid's own and the extra ones.
    QList<QRect> SelectionRects() const;
    // Whether a cell, row or column looks selected (grid selection or extra rectangle).
    bool IsCellSelected(int col, int row) const;

    // ---- filter keys --------------------------------------------------------------------
    // Records that a value of `key` changed: the first filter box whose key (or
    // a related frame) it is must be rebuilt. True while a rebuild is pending.
    bool NoteFilterKeyChange(const QString& key);

    // ---- album runs and shared values --------------------------------------------
    // First (forward false) or last row of the album run around a row.
    int AlbumRowBound(int row, bool withDisc, bool forward);
    // Whether values shared by an album run are hidden under the current sort column.
    bool IsCommonValueHiding() const;
    // Whether every row of the run around `row` shows the same text in `col`
    // (first, last -1: found from the run).
    bool IsCommonAlbumValue(int col, int row, int first, int last);

    // ---- sorting ------------------------------------------------------------------------
    // The grid's sort event: the same column again mirrors the rows, another
    // column sorts afresh. Called without a sender after setting the grid's
    // sort column and direction (layouts, undo).
    void StrGridMP3Sort(bool fromGrid, int ASortCol, bool isReverse);
    // A fresh sort of all data rows by column `col` (-1: the grid's sort
    // column), then album, disc, track and file name, then column `prevCol`.
    void SortRows(bool reverse, int prevCol, int col);
    // Starts sorting `files` beside the window as ShowFileList would order
    // them, so that showing them in a later turn takes the order ready-made
    // instead of stalling the window for it. `done` runs in a later turn once
    // the order is made (or dropped, when a file is removed or replaced
    // meanwhile). False, and `done` never runs, when there is nothing to sort.
    bool SortAhead(const QList<TTreeNode*>& files, std::function<void()> done);
    // The order started by SortAhead is made: showing its files takes it at once.
    bool OrderMadeAhead() { return FSortAhead.Made(); }

    // ---- column layouts ------------------------------------------------------------------
    void CaptureColumnLayout(TUserTable* layout, bool evenWithCtrl = false);
    void ApplyColumnLayout(TUserTable* layout, const QString& previousSortKey);
    // What a tab switch does to the table: the new tab's layout, then a fresh sort.
    void TabChanged();

    // ---- column commands ------------------------------------------------------------------
    void ActionAutoColSizeExecute(QObject* sender);
    void ActionDeleteColExecute(QObject* sender);
    void ActionAutoExistColsExecute(QObject* sender);
    void ActionTagSelectExecute(QObject* sender);
    void PopupMenuColPopup();
    void MAllOnOffClick(QAction* allItem);
    void MFrameOnOffClick(QAction* item);
    // Selected cells whose file can edit the cell's frame; without `countAll`
    // 1 at the first one.
    int CountSupportedSelectedCells(bool countAll);
    // The per-frame items of the column-selection menu and the format "All" items.
    QList<QAction*> FrameMenuItems() const { return FFrameItems; }

    // ---- what other parts of the program hook in --------------------------------
    // Undo items (the undo store is kept elsewhere): a sort to take back, the
    // column layout before a column change (from, to: a column move, else -1),
    // and the filter header before a new file list.
    std::function<void(int previousSortCol)> PushSortUndo;
    std::function<void(int fromIndex, int toIndex)> PushColumnLayoutUndo;
    std::function<void()> PushHeaderUndo;
    // The view history takes a new view (ShowFileList with pushHistory).
    std::function<void()> PushViewHistory;
    // The click handler of the table (file-information panel, caption, ...).
    std::function<void()> RowClicked;
    // Drags the files of these full paths out of the program.
    std::function<void(const QStringList& paths)> StartFileDrag;
    // Whether a cell is in the find-and-replace range, and whether that dialog
    // is active and visible (painting colours the range).
    std::function<bool(int col, int row)> IsCellInSearchRange;
    std::function<bool()> FindDialogActive;
    std::function<bool()> FindDialogVisible;
    // A rectangle was added to the selection (find and replace drops its
    // range, the incremental search may run again over the selected columns).
    std::function<void()> SelectionRectAdded;
    // Shows the display-options dialog; true when the user confirmed.
    std::function<bool()> ShowTagSelectDialog;
    // An applied layout chose another key for filter box `box` (0 to 2): the
    // filter lists are built again from that box on, which shows the files anew.
    std::function<void(int box)> FilterKeyChanged;
    // The row underline: the editing code places it under the current row.
    QFrame* ShapeUnderline() const { return FUnderline; }
    // Repaints the cells of one row (the grid's own repaint).
    void InvalidateRow(int row);

    // ---- tree observer --------------------------------------------------------------------
    // Follows the folder tree's removals; `alive` tells whether the tree still
    // exists when the table goes (the window frees its parts in any order).
    void ObserveTree(TFolderTree& tree, std::function<bool()> alive);
    void NodeAboutToBeRemoved(TTreeNode* node, bool keepRows) override;
    void NodeChanged(TTreeNode* node) override;

    // ---- mouse (the grid's events) ----------------------------------------------------------
    int MouseSelectMode() const { return FMouseSelectMode; }
    void ResetMouseSelectMode() { FMouseSelectMode = 0; }

    // ---- resizing the floating control by its border (tableresize.cpp) -------------------------
    // The control over the table that the mouse can resize: the details panel
    // while it is shown, else the open in-place editor; null when neither.
    QWidget* FloatingControl() const;
    // Borders of the floating control offered or being dragged (ResizeRight ...), 0 for none.
    int ResizeEdges() const { return FResizeEdges; }
    enum : int { ResizeRight = 0x0001, ResizeLeft = 0x0010, ResizeBottom = 0x0100, ResizeTop = 0x1000 };

protected:
    // Mouse events over the table, the floating control and its parts: the
    // control's border follows the mouse (tableresize.cpp).
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    friend class TTagTablePainter;
    void setupGrid();
    void bindGridEvents();
    void syncFrameTable();
    void rebuildRowIndex() const;
    void emptyTable();
    void dropDeadRows();
    // The status bar's count, length and size of the shown files.
    void showTotals();
    int currentUnderlineRow() const;
    QString statusText(int row) const;

    // painting
    void drawCell(int ACol, int ARow, const QRect& Rect, unsigned State);
    // mouse
    void mouseDown(TMouseButton Button, unsigned Shift, int X, int Y);
    void mouseMove(unsigned Shift, int X, int Y);
    void mouseUp(TMouseButton Button, unsigned Shift, int X, int Y);
    void releaseSelection(TMouseButton Button, unsigned Shift, int X, int Y);
    bool contextMenuEvent(QContextMenuEvent* e);
    void popupMenuAt(const QPoint& pos);
    void dblClick();
    void updateHint(int col, int row);
    void columnMoveOver(int X, int Y);
    void columnMoveDrop(int X, int Y);
    void autoScrollTick();
    // resizing the floating control
    bool floatingMouse(QWidget* sender, QMouseEvent* e);
    void offerResizeEdges(int edges, QWidget* under);
    void restoreResizeCursor();
    void resizeFloatingControl(QWidget* control, const QPoint& p);
    void subGridHint(TVkStrGrid* grid, const QPoint& pos);
    // columns
    void buildFrameMenu();
    void deleteColumnKeepingWidth(int col);
    void appendFrameColumn(TTagFrame* frame);

    TFormMain& FForm;
    TVkStrGrid* FGrid = nullptr;
    TFolderTree* FTree = nullptr;
    std::function<bool()> FTreeAlive;
    QFrame* FUnderline = nullptr;
    QFrame* FColumnMarker = nullptr;
    std::shared_ptr<const TFrameTable> FFrames;
    TAlbumRuns FAlbumRuns;
    // What a sort column stands for: a fixed column (0, 1 and -1) the status mark.
    TSortColumn sortColumnOf(int col) const;
    TSortAhead FSortAhead;
    // Whether a column's value is shared by an album run, by column and the
    // run's first row: a run of thousands of rows is compared once, not per
    // painted cell. Cleared with every change of cells, rows or columns.
    QHash<qint64, bool> FCommonValues;
    void invalidateRuns();
    mutable QHash<const TTreeNode*, int> FRowOfNode;
    mutable bool FRowIndexValid = false;
    quint64 FRowsGeneration = 0;
    // The rows were shown, dropped or put in another order.
    void rowsChanged()
    {
        FRowIndexValid = false;
        ++FRowsGeneration;
    }
    bool FDeadRows = false;
    // Set while the table moves the current cell itself and keeps the extra
    // rectangles in step (mirroring the rows).
    bool FKeepRangesOnMove = false;
    // Mouse state: press tick, selection mode and the column being moved.
    int FMouseSelectMode = 0;
    QElapsedTimer FClock;
    qint64 FLastPressTick = 0;
    int FMoveFromCol = -1;
    bool FMovingColumn = false;
    QPoint FMovePressPoint;
    // A right press opens the pop-up menu on its release unless the mouse dragged.
    QPoint FRightPressPoint;
    bool FRightDragged = false;
    QTimer* FAutoScroll = nullptr;
    int FAutoScrollStep = 0;
    QList<QAction*> FFrameItems;
    QList<QAction*> FAllItems;   // MAllFLAC, MAllCUE, MAllMP4
    // Resizing: the borders offered, the widget showing the size cursor (and its own cursor),
    // the table's focus policy while a press must not take the focus from
    // the control, and the control whose parts follow the mouse without a button.
    int FResizeEdges = 0;
    QPointer<QWidget> FCursorWidget;
    QCursor FSavedCursor;
    bool FCursorWasSet = false;
    bool FFocusHeld = false;
    Qt::FocusPolicy FGridFocusPolicy = Qt::StrongFocus;
    QPointer<QWidget> FTrackedControl;
    mutable QPointer<QWidget> FPanelDetail;
};

// Creates the tag table of the window and binds its commands (BindThemes).
void BindTagTable(TFormMain& form);
