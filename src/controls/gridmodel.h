#pragma once
// TGridModel: the plain string grid without a window. It holds what a string
// grid control is made of — cell texts and per-cell objects, fixed rows and
// columns, row heights and column widths, the current cell and the selection
// anchor, the top row and left column, the option bits and the size of the
// client area — and computes the pixel layout from them (cell rectangles, the
// cell under a point, visible counts). Everything here works without a screen;
// the widget (TVkStrGrid) paints it and feeds it mouse and key input.
//
// Cell storage is per row and sparse: a row keeps only the columns up to its
// last written cell, objects only once one is set, so empty cells cost nothing.
#include "controls/gridtypes.h"
#include "platform/stringlist.h"

#include <QColor>
#include <QFont>
#include <QRect>
#include <QSharedData>
#include <QSharedDataPointer>
#include <QString>
#include <QVector>
#include <functional>
#include <span>

class QPainter;

// The drawing surface of a paint: the painter of the current paint plus the
// brush and font colours that cell drawing code sets before it draws.
struct TGridCanvas {
    QPainter* Painter = nullptr;
    QColor BrushColor;
    QColor FontColor;
    QFont Font;
    // Set while the grid paints its cells in order, left to right and top to
    // bottom: text running past a cell is covered by the cells painted after
    // it (and the grid lines), so texts need not be clipped one by one.
    bool CoverOverflow = false;
    void FillRect(const QRect& r) const;
    // Text with its top-left corner at (x, y), clipped to `clip`, after filling `clip`.
    void TextRect(const QRect& clip, int x, int y, const QString& text) const;
    void DrawFocusRect(const QRect& r) const;
    int TextWidth(const QString& text) const;
    int TextHeight(const QString& text) const;
};

// Drawing information of one axis, as the layout code needs it.
struct TGridAxisInfo {
    int EffectiveLineWidth = 0;
    int FixedBoundary = 0;   // pixel end of the fixed cells with their lines
    int GridBoundary = 0;    // pixel end of the last visible cell
    int GridExtent = 0;      // client size along the axis
    int LastFullVisibleCell = 0;
    int FullVisBoundary = 0;
    int FixedCellCount = 0;
    int FirstGridCell = 0;
    int GridCellCount = 0;
    const QVector<int>* Extents = nullptr;
    int Extent(int i) const { return (*Extents)[i]; }
};

struct TGridDrawInfo {
    TGridAxisInfo Horz;
    TGridAxisInfo Vert;
};

class TGridModel {
public:
    TGridModel();
    virtual ~TGridModel();
    TGridModel(const TGridModel&) = delete;
    TGridModel& operator=(const TGridModel&) = delete;

    QString Name;

    // ---- cell store ----
    QString Cells(int ACol, int ARow) const;
    void SetCells(int ACol, int ARow, const QString& value);
    void* Objects(int ACol, int ARow) const;
    void SetObjects(int ACol, int ARow, void* obj);
    // A whole row or column as a string list (texts and objects).
    TStringList Rows(int ARow) const;
    void SetRows(int ARow, const TStringList& list);   // assigns all columns
    TStringList Cols(int ACol) const;
    void SetCols(int ACol, const TStringList& list);
    void ClearRow(int ARow);   // texts and objects of a row
    void ClearCol(int ACol);
    // Swaps texts and objects of two cells (no notification beyond repaint).
    void SwapCells(int c1, int r1, int c2, int r2);

    // ---- counts ----
    int RowCount() const { return FRowCount; }
    int ColCount() const { return FColCount; }
    int FixedRows() const { return FFixedRows; }
    int FixedCols() const { return FFixedCols; }
    virtual void SetRowCount(int value);
    virtual void SetColCount(int value);
    virtual void SetFixedRows(int value);
    virtual void SetFixedCols(int value);

    // ---- extents ----
    int DefaultRowHeight() const { return FDefaultRowHeight; }
    void SetDefaultRowHeight(int value);
    int DefaultColWidth() const { return FDefaultColWidth; }
    void SetDefaultColWidth(int value);
    int RowHeights(int ARow) const;
    void SetRowHeights(int ARow, int value);
    int ColWidths(int ACol) const;
    void SetColWidths(int ACol, int value);
    int GridLineWidth() const { return FGridLineWidth; }
    void SetGridLineWidth(int value);

    // ---- options and appearance ----
    TGridOptions Options() const { return FOptions; }
    void SetOptions(TGridOptions value);
    bool HasOption(TGridOption o) const { return (FOptions & o) != 0; }
    bool DefaultDrawing = true;
    QColor Color = QColor(Qt::white);
    // The area beyond the last row and column takes Color, as if the grid ran
    // on (a grid floating over another control); else the window's background.
    bool ColorBeyondCells = false;
    QColor FixedColor = QColor(0xF0, 0xF0, 0xF0);
    QColor FontColor = QColor(Qt::black);
    QFont Font;
    TGridCanvas Canvas;

    // ---- current cell, selection, top-left ----
    int Row() const { return FCurrent.Y; }
    int Col() const { return FCurrent.X; }
    void SetRow(int value);
    void SetCol(int value);
    // Moves the current cell; the anchor follows when moveAnchor. Scrolls it
    // into view and fires OnClick when the cell changed.
    void FocusCell(int ACol, int ARow, bool moveAnchor);
    TGridCoord Anchor() const { return FAnchor; }
    // The normalised rectangle between anchor and current cell.
    TGridRect Selection() const;
    // Puts the anchor at (Left, Top) and the current cell at (Right, Bottom).
    void SetSelection(const TGridRect& r);
    int TopRow() const { return FTopLeft.Y; }
    int LeftCol() const { return FTopLeft.X; }
    void SetTopRow(int value);
    void SetLeftCol(int value);
    int VisibleRowCount() const;
    int VisibleColCount() const;
    TGridState GridState() const { return FGridState; }
    void SetGridState(TGridState s) { FGridState = s; }

    // ---- client area and layout ----
    int ClientWidth() const { return FClientWidth; }
    int ClientHeight() const { return FClientHeight; }
    void SetClientSize(int width, int height);
    TGridDrawInfo CalcDrawInfo() const;
    // Pixel rectangle of a cell; empty when the cell is out of view.
    QRect CellRect(int ACol, int ARow) const;
    // Pixel rectangle of the visible part of a cell range.
    QRect BoxRect(int ALeft, int ATop, int ARight, int ABottom) const;
    TGridCoord MouseToCell(int X, int Y) const;   // (-1, -1) outside the cells
    // Pixel start of cell `line` on an axis, 0 when it lies beyond the client area.
    static int LinePosOf(const TGridAxisInfo& axis, int line);
    bool CalcAxisRange(const TGridAxisInfo& axis, int& min, int& max, int& screenMin, int& screenMax,
                       bool includeLine) const;
    void GridRectToScreenRect(const TGridRect& GridRect, QRect& ScreenRect, bool IncludeLine) const;

    // ---- moves done by the base grid ----
    void BaseMoveRow(int FromIndex, int ToIndex);
    void BaseMoveColumn(int FromIndex, int ToIndex);
    // Rearranges rows `first` to `first` + n - 1 (n = from.size()): row
    // first + k takes what row first + from[k] held, texts, objects and height,
    // moved rather than copied. `from` must hold each of 0 to n - 1 once;
    // otherwise nothing changes and the result is false. The current cell and
    // the anchor keep their positions.
    bool PermuteRows(int first, std::span<const int> from);
    // Deletion moves the row or column to the end and lowers the count.
    void BaseDeleteRow(int ARow);
    void BaseDeleteColumn(int ACol);

    // ---- repaint and notifications (the widget overrides them) ----
    virtual void InvalidateCell(int ACol, int ARow);
    virtual void InvalidateGrid();
    virtual void InvalidatePixels(const QRect& r);
    virtual void SetRedraw(bool on);
    // Repaints the whole control at once (the end of an update lock).
    virtual void Repaint();
    // True while changes must not invalidate cells one by one (an update lock).
    virtual bool RedrawSuspended() const { return false; }
    virtual bool WindowExists() const { return true; }
    virtual bool IsEnabled() const { return true; }
    virtual void SizeChanged(int OldColCount, int OldRowCount);
    virtual void TopLeftChanged();
    virtual void ColWidthsChanged();
    virtual void RowHeightsChanged();
    virtual void ColumnMoved(int FromIndex, int ToIndex);
    virtual void RowMoved(int FromIndex, int ToIndex);
    virtual void Click();
    virtual void DblClick();
    virtual void SetMouseCursor(int cursorId);   // an index of the cursor table (gridcursors.h)
    // Row or column moves the user makes by dragging a fixed cell.
    virtual void MoveRowByUser(int FromIndex, int ToIndex);
    virtual void MoveColumnByUser(int FromIndex, int ToIndex);

    // ---- in-place editor slot (the widget supplies the editor) ----
    bool EditorMode() const { return FEditorMode; }
    virtual void ShowEditor();
    virtual void HideEditor();
    virtual bool InplaceEditorShowing() const { return false; }
    virtual void InplaceEditorCopy() {}
    virtual void InplaceEditorPaste(const QString&) {}
    virtual void UpdateEditor() {}

    // ---- input (coordinates in client pixels) ----
    virtual void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y);
    virtual void MouseMove(TShiftState Shift, int X, int Y);
    virtual void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y);
    virtual void KeyDown(int& Key, TShiftState Shift);   // Qt key codes
    virtual bool LeftButtonDown() const { return FLeftDown; }
    // One step of a selection dragged past an edge of the scrolling cells
    // (the widget calls it on a timer while the button is held): the
    // selection grows by a row or column beyond that edge and the grid
    // scrolls to show it. True when the selection moved.
    bool SelectingScrollStep(int X, int Y);
    // Sizing hit test: state, index, line position and offset of a border.
    virtual void CalcSizingState(int X, int Y, TGridState& State, int& Index, int& SizingPos,
                                 int& SizingOfs, TGridDrawInfo& FixedInfo);
    int SizingPos() const { return FSizingPos; }

    // ---- painting ----
    // Paints every cell that meets `dirty` and the grid lines.
    void PaintGrid(QPainter& painter, const QRect& dirty);
    virtual void DrawCell(int ACol, int ARow, const QRect& ARect, TGridDrawState AState);
    // The plain string grid's drawing of a cell: colours chosen by the grid,
    // default text, OnDrawCell.
    void BaseDrawCell(int ACol, int ARow, const QRect& ARect, TGridDrawState AState);

    // ---- events ----
    std::function<void(TGridModel* Sender, int ACol, int ARow, const QRect& Rect, TGridDrawState State)> OnDrawCell;
    std::function<void(TGridModel* Sender)> OnClick;
    std::function<void(TGridModel* Sender)> OnDblClick;
    std::function<void(TGridModel* Sender, int ACol, int ARow, bool& CanSelect)> OnSelectCell;
    std::function<void(TGridModel* Sender, int ACol, int ARow)> OnFixedCellClick;
    std::function<void(TGridModel* Sender)> OnTopLeftChanged;
    std::function<void(TGridModel* Sender, int FromIndex, int ToIndex)> OnRowMoved;
    std::function<void(TGridModel* Sender, int FromIndex, int ToIndex)> OnColumnMoved;
    std::function<void(TGridModel* Sender, int ACol, int ARow, const QString& Value)> OnSetEditText;
    std::function<void(TGridModel* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)> OnMouseDown;
    std::function<void(TGridModel* Sender, TShiftState Shift, int X, int Y)> OnMouseMove;
    std::function<void(TGridModel* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)> OnMouseUp;
    std::function<void(TGridModel* Sender, int& Key, TShiftState Shift)> OnKeyDown;
    // After every move of the current cell that puts the anchor on it (the
    // selection shrinks to the new cell), with the input that made the move.
    std::function<void(TGridModel* Sender, const TGridInput& Input)> OnSelectionCollapsed;

    // ---- the input being handled ----
    // The key or mouse event the grid is handling now (Kind Code outside one).
    const TGridInput& Input() const { return FInput; }
    // Marks a key or mouse event as the input of every move made while it lives.
    class TInputScope {
    public:
        TInputScope(TGridModel& grid, const TGridInput& input) : FGrid(grid), FOuter(grid.FInput) { grid.FInput = input; }
        ~TInputScope() { FGrid.FInput = FOuter; }
        TInputScope(const TInputScope&) = delete;
        TInputScope& operator=(const TInputScope&) = delete;

    private:
        TGridModel& FGrid;
        TGridInput FOuter;
    };

protected:
    // What a row holds beyond its first column's object: its cached cell
    // texts (up to the last written column) and the other columns' objects
    // (from column 1 on). Most rows of a large table have neither yet.
    struct TGridRowMore : QSharedData {
        QVector<QString> Texts;
        QVector<void*> MoreObjects;
    };
    // A row is two words: a table of 100,000 rows allocates, clears and
    // moves little more than its first column's objects (the file nodes).
    struct TGridRowData {
        void* FirstObject = nullptr;
        QSharedDataPointer<TGridRowMore> More;   // null until something beyond is set

        const TGridRowMore* more() const { return More.constData(); }
        TGridRowMore& editMore()
        {
            if (!More) More = new TGridRowMore;
            return *More;
        }
        qsizetype TextCount() const { return more() ? more()->Texts.size() : 0; }
        qsizetype MoreObjectCount() const { return more() ? more()->MoreObjects.size() : 0; }
        void* Object(int col) const
        {
            if (col == 0) return FirstObject;
            return col - 1 < MoreObjectCount() ? more()->MoreObjects[col - 1] : nullptr;
        }
    };
    QVector<TGridRowData> FRows;
    QVector<int> FRowHeights;
    QVector<int> FColWidths;
    int FRowCount = 0;
    int FColCount = 0;
    int FFixedRows = 0;
    int FFixedCols = 0;
    int FDefaultRowHeight = 24;
    int FDefaultColWidth = 64;
    int FGridLineWidth = 1;
    TGridOptions FOptions = DefaultGridOptions;
    TGridCoord FCurrent;
    TGridCoord FAnchor;
    TGridCoord FTopLeft;
    int FClientWidth = 0;
    int FClientHeight = 0;
    TGridState FGridState = gsNormal;
    bool FEditorMode = false;
    bool FLeftDown = false;
    // Sizing and moving drags of the base grid.
    int FSizingIndex = -1;
    int FSizingPos = 0;
    int FSizingOfs = 0;
    int FMoveIndex = -1;
    TGridCoord FFixedDownCell{-1, -1};
    TGridInput FInput;
    QRect FPaintingRect;   // the region PaintGrid is drawing; null outside it

    // Anchor only (keeps the current cell).
    void MoveAnchor(const TGridCoord& c);
    void MoveCurrent(int ACol, int ARow, bool moveAnchor, bool show);
    void ClampInView(const TGridCoord& c);
    void MoveTopLeft(int ALeft, int ATop);
    void InvalidateGridRect(const TGridRect& r);
    void SelectionMoved(const TGridRect& oldSel);
    TGridAxisInfo CalcAxis(bool horizontal) const;
    int CalcAxisCoord(const TGridAxisInfo& axis, int pos) const;
    // Base sizing hit test along one axis over the scrolling cells.
    // Returns 1 for a border of a scrolling cell, 2 for the client edge, 0 for none.
    int BaseAxisSizingState(const TGridAxisInfo& axis, int pos, TGridState newState, TGridState& State,
                            int& Index, int& SizingPos, int& SizingOfs) const;
    // Pixel start of a visible cell (fixed or scrolling) along an axis.
    static int CellStartPos(const TGridAxisInfo& axis, int index);
    // The colours the plain grid gives a cell in a drawing state.
    void BaseCanvasColor(TGridDrawState AState);
    void BaseSizingEnd(int X, int Y);

private:
    TGridRowData& rowData(int r);
    void ensureCols(TGridRowData& d, int cols);
    void clampCurrentAndTopLeft();
    void moveToFirstDataCell();
};
