/*
 * Holds a string grid's state apart from any widget: per-row cell texts and object pointers,
 * column widths and row heights, the fixed area, the current cell, the selection anchor and the
 * scroll position. CalcAxis turns that state and the client size into a pixel layout for each
 * axis, which hit testing, invalidation, scrolling and PaintGrid all read. Changes are reported
 * through virtual-style hooks, several of which do nothing here, and through optional On…
 * callbacks. Mouse handlers run a small state machine in FGridState: set on press, followed on
 * move, reset on release.
 */
#include "controls/gridmodel.h"

#include "controls/gridcursors.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <QScopeGuard>
#include <algorithm>
#include <vector>

// ---------------------------------------------------------------- canvas

void TGridCanvas::FillRect(const QRect& r) const
{
    // Without a painter the call does nothing, like the other drawing calls of the canvas.
    if (Painter) Painter->fillRect(r, BrushColor);
}

// Fills the whole clip first, so an empty text still clears the cell to the brush colour.
void TGridCanvas::TextRect(const QRect& clip, int x, int y, const QString& text) const
{
    if (!Painter) return;
    Painter->fillRect(clip, BrushColor);
    if (text.isEmpty()) return;
    Painter->setPen(FontColor);
    const QFontMetrics fm(Painter->font());
    // Room from x to the clip's right edge. For example, room 100 with a 10-character text and a
    // 12-pixel widest glyph gives 100 > 120, false, so the text takes the clipped path even if its
    // real width would fit.
    const int room = RectRight(clip) - x;
    // Measuring every text would cost as much as drawing it; only texts that
    // might not fit (by the widest glyph of the font) take the clipped path.
    const bool fits = qsizetype(room) > text.size() * qsizetype(fm.maxWidth()) && y + fm.height() <= RectBottom(clip);
    // Every text stands on the font's baseline below y, also one with Japanese
    // characters from a taller fallback font, so the texts of a row line up.
    if (CoverOverflow || fits) {
        Painter->drawText(QPoint(x, y + fm.ascent()), text);
        return;
    }
    // The clipped area runs from x to the clip's right and bottom edges. Nothing is drawn when
    // that area is empty or y is at or below the bottom.
    const QRect area = EdgeRect(x, clip.top(), RectRight(clip), RectBottom(clip));
    if (area.isEmpty() || y >= RectBottom(clip)) return;
    Painter->save();
    Painter->setClipRect(area, Qt::IntersectClip);
    Painter->drawText(QPoint(x, y + fm.ascent()), text);
    Painter->restore();
}

void TGridCanvas::DrawFocusRect(const QRect& r) const
{
    if (!Painter) return;
    // A dotted one-pixel outline in the font colour. The rectangle is shrunk by one pixel at its
    // right and bottom so the outline stays inside r.
    QPen pen(FontColor, 1, Qt::DotLine);
    Painter->save();
    Painter->setPen(pen);
    Painter->setBrush(Qt::NoBrush);
    Painter->drawRect(r.adjusted(0, 0, -1, -1));
    Painter->restore();
}

// While painting, the painter's font is measured; otherwise the Font held by the canvas is.
int TGridCanvas::TextWidth(const QString& text) const
{
    return QFontMetrics(Painter ? Painter->font() : Font).horizontalAdvance(text);
}

// The text is ignored: the result is the font's line height.
int TGridCanvas::TextHeight(const QString&) const
{
    return QFontMetrics(Painter ? Painter->font() : Font).height();
}

// ---------------------------------------------------------------- construction

TGridModel::TGridModel()
{
    // The counts are set before the fixed area, so SetColCount and SetRowCount see the initial
    // fixed counts. Then one fixed row and one fixed column are set, with the view, current cell
    // and anchor at the first data cell (1, 1).
    SetColCount(5);
    SetRowCount(5);
    FFixedRows = 1;
    FFixedCols = 1;
    FTopLeft = {1, 1};
    FCurrent = {1, 1};
    FAnchor = FCurrent;
}

TGridModel::~TGridModel() = default;

// ---------------------------------------------------------------- cells

TGridModel::TGridRowData& TGridModel::rowData(int r)
{
    // No bounds check: every caller validates ARow first.
    return FRows[r];
}

void TGridModel::ensureCols(TGridRowData& d, int cols)
{
    // Only grows the row's text array; a row already holding at least `cols` texts is left as it
    // is.
    if (d.TextCount() < cols) d.editMore().Texts.resize(cols);
}

QString TGridModel::Cells(int ACol, int ARow) const
{
    // A cell outside the grid, or beyond the texts stored for its row, reads as an empty string.
    if (ARow < 0 || ARow >= FRowCount || ACol < 0 || ACol >= FColCount) return QString();
    const TGridRowData& d = FRows[ARow];
    return ACol < d.TextCount() ? d.more()->Texts[ACol] : QString();
}

void TGridModel::SetCells(int ACol, int ARow, const QString& value)
{
    if (ARow < 0 || ARow >= FRowCount || ACol < 0 || ACol >= FColCount) return;
    TGridRowData& d = rowData(ARow);
    // Setting an empty text past the row's stored texts stores nothing and invalidates nothing, so
    // unused columns cost no storage.
    if (ACol >= d.TextCount()) {
        if (value.isEmpty()) return;
        ensureCols(d, ACol + 1);
    }
    d.editMore().Texts[ACol] = value;
    InvalidateCell(ACol, ARow);
}

void* TGridModel::Objects(int ACol, int ARow) const
{
    if (ARow < 0 || ARow >= FRowCount || ACol < 0 || ACol >= FColCount) return nullptr;
    return FRows[ARow].Object(ACol);
}

void TGridModel::SetObjects(int ACol, int ARow, void* obj)
{
    if (ARow < 0 || ARow >= FRowCount || ACol < 0 || ACol >= FColCount) return;
    TGridRowData& d = rowData(ARow);
    // Column 0's object lives in FirstObject; columns 1 and up live in MoreObjects at index column
    // − 1.
    if (ACol == 0) {
        d.FirstObject = obj;
        return;
    }
    // A null object past the stored ones is not stored. Otherwise MoreObjects grows to ACol
    // entries, so that index ACol − 1 exists.
    if (ACol > d.MoreObjectCount()) {
        if (!obj) return;
        d.editMore().MoreObjects.resize(ACol);
    }
    d.editMore().MoreObjects[ACol - 1] = obj;
}

TStringList TGridModel::Rows(int ARow) const
{
    // A row outside the grid gives FColCount empty strings with null objects, through the bounds
    // checks of Cells and Objects.
    TStringList l;
    for (int c = 0; c < FColCount; ++c) l.AddObject(Cells(c, ARow), Objects(c, ARow));
    return l;
}

void TGridModel::SetRows(int ARow, const TStringList& list)
{
    if (ARow < 0 || ARow >= FRowCount) return;
    // The row is emptied first, so list entries past FColCount are dropped and columns the list
    // doesn't reach end up empty.
    FRows[ARow] = TGridRowData();
    const int n = std::min(list.Count(), FColCount);
    for (int c = 0; c < n; ++c) {
        SetCells(c, ARow, list[c]);
        SetObjects(c, ARow, list.Objects(c));
    }
    // Columns past the list lost their texts without going through a setter, so they are
    // invalidated here.
    for (int c = n; c < FColCount; ++c) InvalidateCell(c, ARow);
}

TStringList TGridModel::Cols(int ACol) const
{
    TStringList l;
    for (int r = 0; r < FRowCount; ++r) l.AddObject(Cells(ACol, r), Objects(ACol, r));
    return l;
}

void TGridModel::SetCols(int ACol, const TStringList& list)
{
    if (ACol < 0 || ACol >= FColCount) return;
    // Rows past the list's end get an empty text and a null object.
    for (int r = 0; r < FRowCount; ++r) {
        SetCells(ACol, r, r < list.Count() ? list[r] : QString());
        SetObjects(ACol, r, r < list.Count() ? list.Objects(r) : nullptr);
    }
}

void TGridModel::ClearRow(int ARow)
{
    if (ARow < 0 || ARow >= FRowCount) return;
    // Replacing the row data drops all texts and objects of the row at once.
    FRows[ARow] = TGridRowData();
    InvalidateGridRect({0, ARow, FColCount - 1, ARow});
}

void TGridModel::ClearCol(int ACol)
{
    if (ACol < 0 || ACol >= FColCount) return;
    for (int r = 0; r < FRowCount; ++r) {
        TGridRowData& d = FRows[r];
        // Texts past the row's stored count are already empty. Column 0's object sits in
        // FirstObject rather than in MoreObjects.
        if (ACol < d.TextCount()) d.editMore().Texts[ACol].clear();
        if (ACol == 0) d.FirstObject = nullptr;
        else if (ACol <= d.MoreObjectCount()) d.editMore().MoreObjects[ACol - 1] = nullptr;
    }
    InvalidateGridRect({ACol, 0, ACol, FRowCount - 1});
}

void TGridModel::SwapCells(int c1, int r1, int c2, int r2)
{
    // Goes through the setters, so both cells are invalidated and storage grows only when needed.
    // An out-of-range cell reads empty and is not written.
    const QString t = Cells(c1, r1);
    void* o = Objects(c1, r1);
    SetCells(c1, r1, Cells(c2, r2));
    SetObjects(c1, r1, Objects(c2, r2));
    SetCells(c2, r2, t);
    SetObjects(c2, r2, o);
}

// ---------------------------------------------------------------- counts

void TGridModel::clampCurrentAndTopLeft()
{
    // Current cell and anchor may sit in the fixed area. The top-left stays between the fixed
    // count and the last cell: with 1 fixed column of 5, FTopLeft.X stays in 1..4.
    auto clampTo = [](int v, int lo, int hi) { return std::max(lo, std::min(v, hi)); };
    FCurrent.X = clampTo(FCurrent.X, 0, FColCount - 1);
    FCurrent.Y = clampTo(FCurrent.Y, 0, FRowCount - 1);
    FAnchor.X = clampTo(FAnchor.X, 0, FColCount - 1);
    FAnchor.Y = clampTo(FAnchor.Y, 0, FRowCount - 1);
    FTopLeft.X = clampTo(FTopLeft.X, FFixedCols, std::max(FFixedCols, FColCount - 1));
    FTopLeft.Y = clampTo(FTopLeft.Y, FFixedRows, std::max(FFixedRows, FRowCount - 1));
}

void TGridModel::SetRowCount(int value)
{
    // A grid keeps at least one row, and the fixed rows shrink to leave one scrolling row: with 3
    // fixed rows, SetRowCount(2) leaves 1 fixed row.
    value = std::max(1, value);
    if (value == FRowCount) return;
    const int oldRows = FRowCount;
    if (FFixedRows >= value) FFixedRows = value - 1;
    FRows.resize(value);
    FRowHeights.resize(value);
    // Only the new rows get the default height; existing rows keep theirs.
    for (int r = oldRows; r < value; ++r) FRowHeights[r] = FDefaultRowHeight;
    FRowCount = value;
    const TGridCoord oldTopLeft = FTopLeft;
    clampCurrentAndTopLeft();
    // SizeChanged receives the old counts; the new ones are already in FColCount and FRowCount.
    SizeChanged(FColCount, oldRows);
    if (!(oldTopLeft == FTopLeft)) TopLeftChanged();
    InvalidateGrid();
}

void TGridModel::SetColCount(int value)
{
    value = std::max(1, value);
    if (value == FColCount) return;
    const int oldCols = FColCount;
    if (FFixedCols >= value) FFixedCols = value - 1;
    FColWidths.resize(value);
    for (int c = oldCols; c < value; ++c) FColWidths[c] = FDefaultColWidth;
    // On shrinking, each row drops the texts of removed columns and any objects past value − 1
    // entries, since MoreObjects starts at column 1.
    if (value < oldCols) {
        for (TGridRowData& d : FRows) {
            if (d.TextCount() > value) d.editMore().Texts.resize(value);
            if (d.MoreObjectCount() > value - 1) d.editMore().MoreObjects.resize(value - 1);
        }
    }
    FColCount = value;
    const TGridCoord oldTopLeft = FTopLeft;
    clampCurrentAndTopLeft();
    // In row-select mode the anchor stays on the last column, so the selection spans the whole
    // row.
    if (HasOption(goRowSelect)) FAnchor.X = FColCount - 1;
    SizeChanged(oldCols, FRowCount);
    if (!(oldTopLeft == FTopLeft)) TopLeftChanged();
    InvalidateGrid();
}

void TGridModel::SetFixedRows(int value)
{
    // Clamped to 0..FRowCount − 1, so at least one row scrolls.
    FFixedRows = std::max(0, std::min(value, FRowCount - 1));
    moveToFirstDataCell();
}

void TGridModel::SetFixedCols(int value)
{
    FFixedCols = std::max(0, std::min(value, FColCount - 1));
    moveToFirstDataCell();
}

// Calls TopLeftChanged and InvalidateGrid even when the top-left and current cell were already
// there.
void TGridModel::moveToFirstDataCell()
{
    // A new fixed area puts the view and the current cell at its first data cell.
    FTopLeft = {FFixedCols, FFixedRows};
    FCurrent = FTopLeft;
    FAnchor = FCurrent;
    if (HasOption(goRowSelect)) FAnchor.X = FColCount - 1;
    TopLeftChanged();
    InvalidateGrid();
}

// ---------------------------------------------------------------- extents

void TGridModel::SetDefaultRowHeight(int value)
{
    // Resets every row, custom heights included, to the new default.
    FDefaultRowHeight = value;
    FRowHeights.fill(value);
    RowHeightsChanged();
    InvalidateGrid();
}

void TGridModel::SetDefaultColWidth(int value)
{
    // Resets every column, custom widths included, to the new default.
    FDefaultColWidth = value;
    FColWidths.fill(value);
    ColWidthsChanged();
    InvalidateGrid();
}

int TGridModel::RowHeights(int ARow) const
{
    // Indexes outside the grid read as the default height.
    return (ARow >= 0 && ARow < FRowCount) ? FRowHeights[ARow] : FDefaultRowHeight;
}

void TGridModel::SetRowHeights(int ARow, int value)
{
    // A negative height is stored as 0.
    if (ARow < 0 || ARow >= FRowCount || FRowHeights[ARow] == value) return;
    FRowHeights[ARow] = std::max(0, value);
    RowHeightsChanged();
    InvalidateGrid();
}

int TGridModel::ColWidths(int ACol) const
{
    return (ACol >= 0 && ACol < FColCount) ? FColWidths[ACol] : FDefaultColWidth;
}

void TGridModel::SetColWidths(int ACol, int value)
{
    if (ACol < 0 || ACol >= FColCount || FColWidths[ACol] == value) return;
    FColWidths[ACol] = std::max(0, value);
    ColWidthsChanged();
    InvalidateGrid();
}

void TGridModel::SetGridLineWidth(int value)
{
    // Negative widths become 0. The width counts only along an axis whose line options are on (see
    // CalcAxis).
    FGridLineWidth = std::max(0, value);
    ColWidthsChanged();
    InvalidateGrid();
}

void TGridModel::SetOptions(TGridOptions value)
{
    if (value == FOptions) return;
    // Turning editing off hides an open editor. Having editing with always-show on opens the
    // editor at once.
    const bool wasEditing = HasOption(goEditing);
    FOptions = value;
    if (wasEditing && !HasOption(goEditing)) HideEditor();
    // Row select moves the current cell to the first data column and the anchor to the last
    // column, so the selection covers the current row.
    if (HasOption(goRowSelect)) {
        FCurrent.X = FFixedCols;
        FAnchor.X = FColCount - 1;
    }
    if (HasOption(goEditing) && HasOption(goAlwaysShowEditor)) ShowEditor();
    InvalidateGrid();
}

// ---------------------------------------------------------------- current cell and selection

TGridRect TGridModel::Selection() const
{
    // The normalised rectangle between anchor and current cell, whichever corner each holds. For
    // example, anchor (4, 2) and current (1, 5) give left 1, top 2, right 4, bottom 5.
    return {std::min(FAnchor.X, FCurrent.X), std::min(FAnchor.Y, FCurrent.Y), std::max(FAnchor.X, FCurrent.X),
            std::max(FAnchor.Y, FCurrent.Y)};
}

void TGridModel::SetSelection(const TGridRect& r)
{
    // Unlike MoveCurrent, this consults no OnSelectCell and does not stop either end from lying in
    // the fixed area. The rectangle's top-left becomes the anchor and its bottom-right the current
    // cell.
    auto clampCol = [this](int c) { return std::max(0, std::min(c, FColCount - 1)); };
    auto clampRow = [this](int r) { return std::max(0, std::min(r, FRowCount - 1)); };
    const TGridRect old = Selection();
    FAnchor = {clampCol(r.Left), clampRow(r.Top)};
    FCurrent = {clampCol(r.Right), clampRow(r.Bottom)};
    SelectionMoved(old);
    UpdateEditor();
}

void TGridModel::SelectionMoved(const TGridRect& oldSel)
{
    const TGridRect sel = Selection();
    // The selected cells are invalidated even when the rectangle is unchanged; only the fixed-cell
    // parts are skipped then.
    InvalidateGridRect(oldSel);
    InvalidateGridRect(sel);
    if (oldSel == sel) return;
    // A grid's owner may mark the selected rows in the fixed columns and the
    // selected columns in the fixed rows (a status column, a header): those
    // cells of the rows and columns left and entered are painted anew too.
    for (const TGridRect& r : {oldSel, sel}) {
        if (FFixedCols > 0) InvalidateGridRect({0, r.Top, FFixedCols - 1, r.Bottom});
        if (FFixedRows > 0) InvalidateGridRect({r.Left, 0, r.Right, FFixedRows - 1});
    }
}

void TGridModel::MoveAnchor(const TGridCoord& c)
{
    // In row-select mode the anchor is pinned to the last column, whatever column c names.
    const TGridRect old = Selection();
    FAnchor = c;
    if (HasOption(goRowSelect)) FAnchor.X = FColCount - 1;
    SelectionMoved(old);
}

void TGridModel::MoveCurrent(int ACol, int ARow, bool moveAnchor, bool show)
{
    if (ACol < 0 || ARow < 0 || ACol >= FColCount || ARow >= FRowCount) return;
    bool canSelect = true;
    // OnSelectCell can veto the move by clearing canSelect; then nothing changes, not even the
    // editor.
    if (OnSelectCell) OnSelectCell(this, ACol, ARow, canSelect);
    if (!canSelect) return;
    const TGridRect old = Selection();
    const bool changed = !(FCurrent == TGridCoord{ACol, ARow});
    // Moving to another cell closes the editor unless it is always shown.
    if (changed && !HasOption(goAlwaysShowEditor)) HideEditor();
    FCurrent = {ACol, ARow};
    // Without range selection, or when asked to, the anchor follows the current cell, collapsing
    // the selection to it (to its whole row under row select).
    if (moveAnchor || !HasOption(goRangeSelect)) {
        FAnchor = FCurrent;
        if (HasOption(goRowSelect)) FAnchor.X = FColCount - 1;
    }
    // Under row select the current column is always the first data column, whatever ACol was.
    if (HasOption(goRowSelect)) FCurrent.X = FFixedCols;
    // Scrolling comes before SelectionMoved, so its invalidation maps the cells with the new
    // top-left.
    if (show) ClampInView(FCurrent);
    SelectionMoved(old);
    // Reports the collapse, passing FInput along.
    if ((moveAnchor || !HasOption(goRangeSelect)) && OnSelectionCollapsed) OnSelectionCollapsed(this, FInput);
    // UpdateEditor and Click run only when the current cell moved, not for a move of the anchor
    // alone.
    if (changed) {
        UpdateEditor();
        Click();
    }
}

void TGridModel::FocusCell(int ACol, int ARow, bool moveAnchor)
{
    MoveCurrent(ACol, ARow, moveAnchor, true);
}

void TGridModel::SetRow(int value)
{
    // A call for the current row does nothing. A move collapses the selection and scrolls the cell
    // into view.
    if (value != FCurrent.Y) FocusCell(FCurrent.X, value, true);
}

void TGridModel::SetCol(int value)
{
    if (value != FCurrent.X) FocusCell(value, FCurrent.Y, true);
}

void TGridModel::SetTopRow(int value)
{
    // Clamped to the first scrolling row through the last row: with one fixed row, SetTopRow(0)
    // scrolls to row 1.
    value = std::max(FFixedRows, std::min(value, FRowCount - 1));
    if (value != FTopLeft.Y) MoveTopLeft(FTopLeft.X, value);
}

void TGridModel::SetLeftCol(int value)
{
    value = std::max(FFixedCols, std::min(value, FColCount - 1));
    if (value != FTopLeft.X) MoveTopLeft(value, FTopLeft.Y);
}

void TGridModel::MoveTopLeft(int ALeft, int ATop)
{
    // Invalidates before calling TopLeftChanged.
    if (FTopLeft == TGridCoord{ALeft, ATop}) return;
    FTopLeft = {ALeft, ATop};
    InvalidateGrid();
    TopLeftChanged();
}

// Walks back from `start` while the cells still fit the client area: the
// smallest first cell that keeps `start` fully visible.
static int MaxFirstCell(const TGridAxisInfo& axis, int start)
{
    int result = start;
    int line = axis.GridExtent + axis.EffectiveLineWidth;
    for (int i = start; i >= axis.FixedCellCount; --i) {
        line -= axis.Extent(i) + axis.EffectiveLineWidth;
        if (line < axis.FixedBoundary) break;
        result = i;
    }
    return result;
}

void TGridModel::ClampInView(const TGridCoord& c)
{
    const TGridDrawInfo info = CalcDrawInfo();
    int left = FTopLeft.X, top = FTopLeft.Y;
    // Only a scrolling cell moves the view; a fixed row or column in c leaves that axis alone.
    if (c.X >= FFixedCols) {
        // A cell before the view becomes its first cell. A cell past the last fully visible one
        // becomes the last fully visible cell, through MaxFirstCell.
        if (c.X < left) left = c.X;
        else if (c.X > info.Horz.LastFullVisibleCell) left = MaxFirstCell(info.Horz, c.X);
    }
    if (c.Y >= FFixedRows) {
        if (c.Y < top) top = c.Y;
        else if (c.Y > info.Vert.LastFullVisibleCell) top = MaxFirstCell(info.Vert, c.Y);
    }
    MoveTopLeft(left, top);
}

// ---------------------------------------------------------------- layout

void TGridModel::SetClientSize(int width, int height)
{
    // Negative sizes become 0; nothing is invalidated here.
    FClientWidth = std::max(0, width);
    FClientHeight = std::max(0, height);
}

TGridAxisInfo TGridModel::CalcAxis(bool horizontal) const
{
    TGridAxisInfo a;
    const TGridOptions lineOpts = horizontal ? (goFixedVertLine | goVertLine) : (goFixedHorzLine | goHorzLine);
    // Lines count only when their options are on for that direction. Vertical lines separate
    // columns, so the horizontal axis checks goFixedVertLine and goVertLine.
    a.EffectiveLineWidth = (FOptions & lineOpts) ? FGridLineWidth : 0;
    a.FixedCellCount = horizontal ? FFixedCols : FFixedRows;
    a.FirstGridCell = horizontal ? FTopLeft.X : FTopLeft.Y;
    a.GridCellCount = horizontal ? FColCount : FRowCount;
    a.GridExtent = horizontal ? FClientWidth : FClientHeight;
    a.Extents = horizontal ? &FColWidths : &FRowHeights;
    a.FixedBoundary = 0;
    // FixedBoundary is the pixel where the scrolling cells start: each fixed cell's extent plus
    // its line.
    for (int i = 0; i < a.FixedCellCount; ++i) a.FixedBoundary += a.Extent(i) + a.EffectiveLineWidth;
    a.GridBoundary = a.FixedBoundary;
    a.FullVisBoundary = a.FixedBoundary;
    // LastFullVisibleCell starts at the first scrolling cell, so it names that cell even when no
    // cell fits.
    a.LastFullVisibleCell = a.FirstGridCell;
    for (int i = a.FirstGridCell; i < a.GridCellCount; ++i) {
        a.GridBoundary += a.Extent(i) + a.EffectiveLineWidth;
        if (a.GridBoundary > a.GridExtent + a.EffectiveLineWidth) {
            a.GridBoundary = a.GridExtent;
            break;
        }
        a.LastFullVisibleCell = i;
        a.FullVisBoundary = a.GridBoundary;
    }
    return a;
}

TGridDrawInfo TGridModel::CalcDrawInfo() const
{
    return {CalcAxis(true), CalcAxis(false)};
}

int TGridModel::VisibleRowCount() const
{
    const TGridAxisInfo a = CalcAxis(false);
    // Counts the first scrolling row even when no row fits fully, so the result is at least 1.
    return a.LastFullVisibleCell - FTopLeft.Y + 1;
}

int TGridModel::VisibleColCount() const
{
    const TGridAxisInfo a = CalcAxis(true);
    return a.LastFullVisibleCell - FTopLeft.X + 1;
}

int TGridModel::LinePosOf(const TGridAxisInfo& axis, int line)
{
    // Gives the pixel start of a cell. 0 also stands for not on screen: a cell scrolled off
    // between the fixed cells and the first visible one, or one starting past the client edge.
    // Cell 0 also starts at 0.
    int pos = 0;
    int start = 0;
    if (line >= axis.FixedCellCount) {
        start = axis.FirstGridCell;
        if (line >= axis.FirstGridCell) pos = axis.FixedBoundary;
    }
    for (int i = start; i < line; ++i) {
        pos += axis.Extent(i) + axis.EffectiveLineWidth;
        if (pos > axis.GridExtent) return 0;
    }
    return pos;
}

bool TGridModel::CalcAxisRange(const TGridAxisInfo& axis, int& min, int& max, int& screenMin, int& screenMax,
                               bool includeLine) const
{
    // A range starting in the scrolled-off part begins at the first visible cell instead. A range
    // lying wholly in that part is reported empty.
    if (min >= axis.FixedCellCount && min < axis.FirstGridCell) {
        if (max < axis.FirstGridCell) return false;
        min = axis.FirstGridCell;
    }
    // The end is cut to the last fully visible cell, plus the partly visible cell after it when
    // there is one and it starts on screen.
    if (max > axis.LastFullVisibleCell) {
        max = axis.LastFullVisibleCell;
        if (max < axis.GridCellCount - 1) ++max;
        if (LinePosOf(axis, max) == 0) --max;
    }
    screenMin = LinePosOf(axis, min);
    screenMax = LinePosOf(axis, max);
    // An end position of 0 (the end cell is cell 0 or off screen) takes the first cell's far edge
    // instead.
    if (screenMax == 0) screenMax = screenMin + axis.Extent(min);
    else screenMax += axis.Extent(max);
    screenMax = std::min(screenMax, axis.GridExtent);
    // With includeLine the trailing grid line belongs to the range; invalidation asks for this so
    // the line repaints too.
    if (includeLine) screenMax += axis.EffectiveLineWidth;
    return true;
}

void TGridModel::GridRectToScreenRect(const TGridRect& gr, QRect& ScreenRect, bool IncludeLine) const
{
    ScreenRect = QRect();
    // An inverted rectangle, or one wholly outside the grid, gives an empty rect. A partly outside
    // one is clamped to the grid below.
    if (gr.Left > gr.Right || gr.Top > gr.Bottom) return;
    if (gr.Left < 0 || gr.Top < 0 || gr.Right >= FColCount || gr.Bottom >= FRowCount) {
        if (gr.Right < 0 || gr.Bottom < 0 || gr.Left >= FColCount || gr.Top >= FRowCount) return;
    }
    const TGridDrawInfo info = CalcDrawInfo();
    // A range starting past the partly visible cell is off screen.
    if (gr.Left > info.Horz.LastFullVisibleCell + 1 || gr.Top > info.Vert.LastFullVisibleCell + 1) return;
    int l = std::max(0, gr.Left), r = std::min(gr.Right, FColCount - 1);
    int t = std::max(0, gr.Top), b = std::min(gr.Bottom, FRowCount - 1);
    int x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    if (!CalcAxisRange(info.Horz, l, r, x1, x2, IncludeLine)) return;
    if (!CalcAxisRange(info.Vert, t, b, y1, y2, IncludeLine)) return;
    // A result with no area is reported empty.
    if (x2 <= x1 || y2 <= y1) return;
    ScreenRect = EdgeRect(x1, y1, x2, y2);
}

QRect TGridModel::BoxRect(int ALeft, int ATop, int ARight, int ABottom) const
{
    QRect r;
    GridRectToScreenRect({ALeft, ATop, ARight, ABottom}, r, false);
    return r;
}

QRect TGridModel::CellRect(int ACol, int ARow) const
{
    // Empty for a cell that is off screen.
    return BoxRect(ACol, ARow, ACol, ARow);
}

int TGridModel::CalcAxisCoord(const TGridAxisInfo& axis, int pos) const
{
    // A position outside the client area hits nothing.
    if (pos < 0 || pos >= axis.GridExtent) return -1;
    int start, stop, line;
    if (pos < axis.FixedBoundary) {
        start = 0;
        stop = axis.FixedCellCount - 1;
        line = 0;
    } else {
        start = axis.FirstGridCell;
        stop = axis.GridCellCount - 1;
        line = axis.FixedBoundary;
    }
    // A position on the line after a cell counts as that cell, since each step adds extent plus
    // line. A position past the last cell gives -1.
    for (int i = start; i <= stop; ++i) {
        line += axis.Extent(i) + axis.EffectiveLineWidth;
        if (pos < line) return i;
        if (line > axis.GridExtent) break;
    }
    return -1;
}

TGridCoord TGridModel::MouseToCell(int X, int Y) const
{
    const TGridDrawInfo info = CalcDrawInfo();
    TGridCoord c{CalcAxisCoord(info.Horz, X), CalcAxisCoord(info.Vert, Y)};
    // A miss on either axis gives (-1, -1) for both.
    if (c.X < 0 || c.Y < 0) return {-1, -1};
    return c;
}

// ---------------------------------------------------------------- moves of the base grid

static void MoveAdjust(int& pos, int from, int to)
{
    // Where an index goes when the item at `from` moves to `to`. From 2 to 5 sends 2 to 5 and
    // shifts 3..5 down by one. From 5 to 2 shifts 2..4 up by one. Other indexes stay.
    if (pos == from) pos = to;
    else if (pos > from && pos <= to) --pos;
    else if (pos < from && pos >= to) ++pos;
}

template <typename T> static void MoveItem(QVector<T>& v, int from, int to)
{
    if (from == to) return;
    // Rotates the slice between the two positions: moving from 1 to 3 turns [a, b, c, d] into [a,
    // c, d, b].
    T item = std::move(v[from]);
    if (from < to) std::move(v.begin() + from + 1, v.begin() + to + 1, v.begin() + from);
    else std::move_backward(v.begin() + to, v.begin() + from, v.begin() + from + 1);
    v[to] = std::move(item);
}

void TGridModel::BaseMoveRow(int FromIndex, int ToIndex)
{
    if (FromIndex < 0 || ToIndex < 0 || FromIndex >= FRowCount || ToIndex >= FRowCount || FromIndex == ToIndex)
        return;
    // Heights move here and the row data in RowMoved. The current cell and the anchor follow their
    // rows.
    MoveItem(FRowHeights, FromIndex, ToIndex);
    MoveAdjust(FCurrent.Y, FromIndex, ToIndex);
    MoveAdjust(FAnchor.Y, FromIndex, ToIndex);
    RowMoved(FromIndex, ToIndex);
    RowHeightsChanged();
    UpdateEditor();
}

bool TGridModel::PermuteRows(int first, std::span<const int> from)
{
    const qsizetype n = qsizetype(from.size());
    // The permutation covers rows first..first + n − 1 and must name each of 0..n − 1 exactly
    // once. Otherwise nothing changes and the result is false.
    if (first < 0 || n > FRowCount - first) return false;
    std::vector<bool> seen(size_t(n), false);
    for (const int k : from) {
        if (k < 0 || k >= n || seen[size_t(k)]) return false;
        seen[size_t(k)] = true;
    }
    // Each cycle of the permutation moves its rows once, in place: a new
    // array for a large table's rows costs more in fresh memory than the moves.
    std::vector<bool> moved(size_t(n), false);
    bool heightsMoved = false;
    // Afterwards row first + i holds what row first + from[i] held. For example, from {2, 0, 1}
    // leaves the rows as old 2, old 0, old 1.
    TGridRowData* rows = FRows.data() + first;
    int* heights = FRowHeights.data() + first;
    const auto take = [&](qsizetype to, TGridRowData&& row, int height) {
        rows[to] = std::move(row);
        // RowHeightsChanged is reported only when some row ended up with a different height.
        heightsMoved = heightsMoved || heights[to] != height;
        heights[to] = height;
        moved[size_t(to)] = true;
    };
    for (qsizetype start = 0; start < n; ++start) {
        if (moved[size_t(start)]) continue;
        TGridRowData held = std::move(rows[start]);
        const int heldHeight = heights[start];
        qsizetype to = start;
        // Follows one cycle: each slot takes the row its source names, until the cycle returns to
        // start, whose slot then takes the held original. With from {2, 0, 1}, slot 0 is filled
        // from 2, slot 2 from 1, then slot 1 from the held old 0.
        for (qsizetype src = from[size_t(to)]; src != start; src = from[size_t(to)]) {
            take(to, std::move(rows[src]), heights[src]);
            to = src;
        }
        take(to, std::move(held), heldHeight);
    }
    if (heightsMoved) RowHeightsChanged();
    InvalidateGrid();
    return true;
}

void TGridModel::BaseMoveColumn(int FromIndex, int ToIndex)
{
    if (FromIndex < 0 || ToIndex < 0 || FromIndex >= FColCount || ToIndex >= FColCount || FromIndex == ToIndex)
        return;
    // Widths move here and the texts and objects in ColumnMoved. The current cell and the anchor
    // follow their columns.
    MoveItem(FColWidths, FromIndex, ToIndex);
    MoveAdjust(FCurrent.X, FromIndex, ToIndex);
    MoveAdjust(FAnchor.X, FromIndex, ToIndex);
    ColumnMoved(FromIndex, ToIndex);
    ColWidthsChanged();
    UpdateEditor();
}

void TGridModel::RowMoved(int FromIndex, int ToIndex)
{
    // Moves the row's texts and objects, then notifies OnRowMoved.
    MoveItem(FRows, FromIndex, ToIndex);
    InvalidateGrid();
    if (OnRowMoved) OnRowMoved(this, FromIndex, ToIndex);
}

void TGridModel::ColumnMoved(int FromIndex, int ToIndex)
{
    for (TGridRowData& d : FRows) {
        // The row must hold both positions for the move, so its arrays need at least max(from, to)
        // + 1 entries.
        const int need = std::max(FromIndex, ToIndex) + 1;
        // Texts move only in rows storing one at or past the lower index; a shorter row has
        // nothing in the moved span.
        if (d.TextCount() > std::min(FromIndex, ToIndex)) {
            ensureCols(d, need);
            MoveItem(d.editMore().Texts, FromIndex, ToIndex);
        }
        if (d.FirstObject || d.MoreObjectCount() > 0) {
            // Gathers the row's objects into one array, column 0 included and long enough for both
            // indexes. The array is moved, then split back into FirstObject and MoreObjects.
            QVector<void*> objects(std::max<qsizetype>(need, d.MoreObjectCount() + 1));
            for (qsizetype c = 0; c < objects.size(); ++c) objects[c] = d.Object(int(c));
            MoveItem(objects, FromIndex, ToIndex);
            d.FirstObject = objects[0];
            // A row whose only object is the first keeps nothing beyond.
            if (d.more() || std::any_of(objects.cbegin() + 1, objects.cend(), [](void* o) { return o != nullptr; }))
                d.editMore().MoreObjects = objects.mid(1);
        }
    }
    InvalidateGrid();
    if (OnColumnMoved) OnColumnMoved(this, FromIndex, ToIndex);
}

void TGridModel::BaseDeleteRow(int ARow)
{
    if (ARow < 0 || ARow >= FRowCount) return;
    // Deletion moves the row to the end, then drops the last row. The qualified call uses this
    // class's SetRowCount.
    BaseMoveRow(ARow, FRowCount - 1);
    TGridModel::SetRowCount(FRowCount - 1);
}

void TGridModel::BaseDeleteColumn(int ACol)
{
    if (ACol < 0 || ACol >= FColCount) return;
    // Deletion moves the column to the end, then drops the last column, through this class's
    // SetColCount.
    BaseMoveColumn(ACol, FColCount - 1);
    TGridModel::SetColCount(FColCount - 1);
}

// ---------------------------------------------------------------- notifications

void TGridModel::InvalidateCell(int ACol, int ARow)
{
    InvalidateGridRect({ACol, ARow, ACol, ARow});
}

void TGridModel::InvalidateGridRect(const TGridRect& r)
{
    // Nothing is requested without a window or while redraw is suspended.
    if (!WindowExists() || RedrawSuspended()) return;
    QRect px;
    GridRectToScreenRect(r, px, true);
    if (px.isEmpty()) return;
    // A cell of the region being painted is drawn from what it holds now
    // (its text is filled in as it is drawn): asking for it again would
    // paint the region twice. What lies beyond the client area is not painted.
    if (!FPaintingRect.isNull() && FPaintingRect.contains(px & QRect(0, 0, FClientWidth, FClientHeight))) return;
    InvalidatePixels(px);
}

// In the base model these hooks do nothing; Repaint falls back to InvalidateGrid.
void TGridModel::InvalidateGrid() {}
void TGridModel::InvalidatePixels(const QRect&) {}
void TGridModel::SetRedraw(bool) {}
void TGridModel::Repaint() { InvalidateGrid(); }
void TGridModel::SizeChanged(int, int) {}
void TGridModel::ColWidthsChanged() {}
void TGridModel::RowHeightsChanged() {}
void TGridModel::SetMouseCursor(int) {}

void TGridModel::TopLeftChanged()
{
    if (OnTopLeftChanged) OnTopLeftChanged(this);
}

void TGridModel::Click()
{
    if (OnClick) OnClick(this);
}

void TGridModel::DblClick()
{
    // With editing on, a double click opens the editor before the handler runs.
    if (HasOption(goEditing)) ShowEditor();
    if (OnDblClick) OnDblClick(this);
}

void TGridModel::ShowEditor()
{
    if (!HasOption(goEditing)) return;
    // Showing the editor needs goEditing; hiding it works in every mode.
    FEditorMode = true;
    UpdateEditor();
}

void TGridModel::HideEditor()
{
    FEditorMode = false;
    UpdateEditor();
}

// ---------------------------------------------------------------- painting

void TGridModel::PaintGrid(QPainter& painter, const QRect& dirty)
{
    // The region being painted is held during the paint, so InvalidateGridRect can skip requests
    // inside it. The scope guard clears it on every exit.
    FPaintingRect = dirty;
    const auto painted = qScopeGuard([this] { FPaintingRect = QRect(); });
    const TGridDrawInfo info = CalcDrawInfo();
    Canvas.Painter = &painter;
    // During the paint, TextRect draws every text without its clipped path.
    Canvas.CoverOverflow = true;
    Canvas.Font = Font;
    // The canvas and the painter take the grid's Font for the whole paint.
    painter.setFont(Font);
    const QPalette pal = QGuiApplication::palette();

    // Cell positions along each axis: the fixed cells, then the scrolling
    // cells from the first visible one, as long as they start on screen.
    struct Span { int index, start, end; };
    // Each span is a cell's pixel start and end along the axis, its line excluded. The scrolling
    // spans start at FixedBoundary and stop before the first cell starting at or past the client
    // edge, so the last span can reach beyond that edge.
    auto spans = [](const TGridAxisInfo& a) {
        QVector<Span> out;
        int pos = 0;
        for (int i = 0; i < a.FixedCellCount && pos < a.GridExtent; ++i) {
            out.push_back({i, pos, pos + a.Extent(i)});
            pos += a.Extent(i) + a.EffectiveLineWidth;
        }
        pos = a.FixedBoundary;
        for (int i = a.FirstGridCell; i < a.GridCellCount && pos < a.GridExtent; ++i) {
            out.push_back({i, pos, pos + a.Extent(i)});
            pos += a.Extent(i) + a.EffectiveLineWidth;
        }
        return out;
    };
    const QVector<Span> cols = spans(info.Horz);
    const QVector<Span> rows = spans(info.Vert);
    const TGridRect sel = Selection();
    // With focused-selected or row-select drawing, the focused cell is painted like the rest of
    // the selection and gets no focus rectangle.
    const bool focusSel = (FOptions & (goDrawFocusSelected | goRowSelect)) != 0;

    // Without the option for lines between scrolling cells the gap between
    // them shows the grid's colour, and a cell-drawing handler may draw into
    // it (a line of its own along the cell's right or bottom edge).
    if (info.Vert.EffectiveLineWidth > 0 && !HasOption(goHorzLine))
        for (const Span& r : rows)
            if (r.index >= FFixedRows)
                painter.fillRect(EdgeRect(0, r.end, FClientWidth, r.end + info.Vert.EffectiveLineWidth), Color);
    if (info.Horz.EffectiveLineWidth > 0 && !HasOption(goVertLine))
        for (const Span& c : cols)
            if (c.index >= FFixedCols)
                painter.fillRect(EdgeRect(c.end, 0, c.end + info.Horz.EffectiveLineWidth, FClientHeight), Color);

    for (const Span& r : rows) {
        // Cells wholly outside the dirty rectangle are skipped; DrawCell and OnDrawCell are not
        // called for them.
        if (r.end <= dirty.top() || r.start > dirty.bottom()) continue;
        for (const Span& c : cols) {
            if (c.end <= dirty.left() || c.start > dirty.right()) continue;
            const QRect where = EdgeRect(c.start, r.start, c.end, r.end);
            TGridDrawState state = 0;
            // Fixed cells are never marked selected or focused.
            const bool fixed = c.index < FFixedCols || r.index < FFixedRows;
            if (fixed) state |= gdFixed;
            else {
                if (c.index >= sel.Left && c.index <= sel.Right && r.index >= sel.Top && r.index <= sel.Bottom)
                    state |= gdSelected;
                if (c.index == FCurrent.X && r.index == FCurrent.Y) state |= gdFocused;
                if (HasOption(goRowSelect) && (state & gdSelected)) state |= gdRowSelected;
            }
            // With DefaultDrawing the canvas colours are set for each cell before DrawCell;
            // without it the handler sets its own.
            if (DefaultDrawing) BaseCanvasColor(state);
            DrawCell(c.index, r.index, where, state);
            if (DefaultDrawing && (state & gdFocused) && !focusSel) Canvas.DrawFocusRect(where);
        }
    }

    // Grid lines and the area beyond the last cells.
    const QColor fixedLine = pal.color(QPalette::Dark);
    const QColor line = pal.color(QPalette::Midlight).darker(110);
    // The far edge of the last painted column and row, where the grid lines and the background
    // fill take over.
    const int gridRight = cols.isEmpty() ? 0 : cols.last().end;
    const int gridBottom = rows.isEmpty() ? 0 : rows.last().end;
    if (info.Horz.EffectiveLineWidth > 0) {
        for (const Span& c : cols) {
            // Lines between scrolling columns are drawn only with goVertLine; without it, their
            // gaps were filled in the grid colour above.
            if (c.index >= FFixedCols && !HasOption(goVertLine)) continue;
            const QColor col = c.index < FFixedCols ? fixedLine : line;
            painter.fillRect(EdgeRect(c.end, 0, c.end + info.Horz.EffectiveLineWidth,
                                      std::min(gridBottom + info.Vert.EffectiveLineWidth, FClientHeight)),
                             col);
        }
    }
    if (info.Vert.EffectiveLineWidth > 0) {
        for (const Span& r : rows) {
            if (r.index >= FFixedRows && !HasOption(goHorzLine)) continue;
            const QColor col = r.index < FFixedRows ? fixedLine : line;
            painter.fillRect(EdgeRect(0, r.end, std::min(gridRight + info.Horz.EffectiveLineWidth, FClientWidth),
                                      r.end + info.Vert.EffectiveLineWidth),
                             col);
        }
    }
    // With ColorBeyondCells, the area right of and below the cells takes the grid colour;
    // otherwise it takes the palette's window colour.
    const QColor back = ColorBeyondCells ? Color : pal.color(QPalette::Window);
    const int usedRight = gridRight + info.Horz.EffectiveLineWidth;
    const int usedBottom = gridBottom + info.Vert.EffectiveLineWidth;
    if (usedRight < FClientWidth) painter.fillRect(EdgeRect(usedRight, 0, FClientWidth, FClientHeight), back);
    // The bottom fill stops at usedRight, so the two fills don't overlap.
    if (usedBottom < FClientHeight) painter.fillRect(EdgeRect(0, usedBottom, usedRight, FClientHeight), back);

    // While a column or row is being sized, a dotted line marks its tracked edge at FSizingPos.
    if (FGridState == gsColSizing || FGridState == gsRowSizing) {
        painter.setPen(QPen(FontColor, 1, Qt::DotLine));
        if (FGridState == gsColSizing) painter.drawLine(FSizingPos, 0, FSizingPos, FClientHeight);
        else painter.drawLine(0, FSizingPos, FClientWidth, FSizingPos);
    }
    // The painter is cleared, so canvas calls outside a paint draw nothing.
    Canvas.Painter = nullptr;
    Canvas.CoverOverflow = false;
}

void TGridModel::BaseCanvasColor(TGridDrawState AState)
{
    Canvas.FontColor = FontColor;
    Canvas.BrushColor = Color;
    // Fixed cells take FixedColor with the normal font colour.
    if (AState & gdFixed) {
        Canvas.BrushColor = FixedColor;
        return;
    }
    if ((AState & gdSelected)) {
        const bool focusSel = (FOptions & (goDrawFocusSelected | goRowSelect)) != 0;
        // A focused cell inside the selection keeps the normal colours unless the focused cell is
        // drawn as selected; PaintGrid then adds its focus rectangle.
        if ((AState & gdFocused) && !focusSel) return;
        const QPalette pal = QGuiApplication::palette();
        Canvas.FontColor = pal.color(QPalette::HighlightedText);
        Canvas.BrushColor = pal.color(QPalette::Highlight);
    }
}

void TGridModel::DrawCell(int ACol, int ARow, const QRect& ARect, TGridDrawState AState)
{
    BaseDrawCell(ACol, ARow, ARect, AState);
}

void TGridModel::BaseDrawCell(int ACol, int ARow, const QRect& ARect, TGridDrawState AState)
{
    // The default text starts 2 pixels in from the cell's left and top. The handler runs after it
    // and may paint over it.
    if (DefaultDrawing) Canvas.TextRect(ARect, ARect.left() + 2, ARect.top() + 2, Cells(ACol, ARow));
    if (OnDrawCell) OnDrawCell(this, ACol, ARow, ARect, AState);
}

// ---------------------------------------------------------------- sizing of the base grid

int TGridModel::BaseAxisSizingState(const TGridAxisInfo& axis, int pos, TGridState newState, TGridState& State,
                                    int& Index, int& SizingPos, int& SizingOfs) const
{
    // The hit zone around a line is at least 7 pixels wide. With line width 1, back is 3, so a
    // cell ending at 100 is hit from 97 to 104.
    int range = axis.EffectiveLineWidth;
    int back = 0;
    if (range < 7) {
        range = 7;
        back = (7 - axis.EffectiveLineWidth) / 2;
    }
    int line = axis.FixedBoundary;
    for (int i = axis.FirstGridCell; i < axis.GridCellCount; ++i) {
        line += axis.Extent(i);
        // Only lines inside the drawn cells count.
        if (line > axis.GridBoundary) break;
        if (pos >= line - back && pos <= line - back + range) {
            State = newState;
            SizingPos = line;
            // SizingOfs keeps the mouse's distance to the line, so the tracked line doesn't jump
            // when the drag starts.
            SizingOfs = line - pos;
            Index = i;
            return 1;
        }
        line += axis.EffectiveLineWidth;
    }
    // When the client edge cuts off the last cell, grabbing that edge sizes the partly visible
    // cell; the result 2 marks this case.
    if (axis.GridBoundary == axis.GridExtent && pos >= axis.GridExtent - back && pos <= axis.GridExtent) {
        State = newState;
        SizingPos = axis.GridExtent;
        SizingOfs = axis.GridExtent - pos;
        Index = axis.LastFullVisibleCell + 1;
        return 2;
    }
    return 0;
}

int TGridModel::CellStartPos(const TGridAxisInfo& axis, int index)
{
    // Gives the pixel start of a cell, like LinePosOf but without its off-screen 0.
    int start = 0;
    if (index < axis.FixedCellCount) {
        for (int i = 0; i < index; ++i) start += axis.Extent(i) + axis.EffectiveLineWidth;
    } else {
        start = axis.FixedBoundary;
        for (int i = axis.FirstGridCell; i < index; ++i) start += axis.Extent(i) + axis.EffectiveLineWidth;
    }
    return start;
}

void TGridModel::CalcSizingState(int X, int Y, TGridState& State, int& Index, int& SizingPos, int& SizingOfs,
                                 TGridDrawInfo& FixedInfo)
{
    State = gsNormal;
    Index = -1;
    if (!(FOptions & (goColSizing | goRowSizing))) return;
    FixedInfo.Horz.GridExtent = FClientWidth;
    FixedInfo.Vert.GridExtent = FClientHeight;
    // Columns are sized only from the fixed rows and rows only from the fixed columns. A press
    // past the fixed area on the other axis leaves the state normal.
    if (X > FixedInfo.Horz.FixedBoundary && HasOption(goColSizing)) {
        if (Y >= FixedInfo.Vert.FixedBoundary) return;
        BaseAxisSizingState(FixedInfo.Horz, X, gsColSizing, State, Index, SizingPos, SizingOfs);
    } else if (Y > FixedInfo.Vert.FixedBoundary && HasOption(goRowSizing)) {
        if (X >= FixedInfo.Horz.FixedBoundary) return;
        BaseAxisSizingState(FixedInfo.Vert, Y, gsRowSizing, State, Index, SizingPos, SizingOfs);
    }
}

void TGridModel::BaseSizingEnd(int, int)
{
    // The base grid applies the size of the tracked sizing line.
    const bool cols = FGridState == gsColSizing;
    const TGridAxisInfo a = CalcAxis(cols);
    if (FSizingIndex < 0 || FSizingIndex >= a.GridCellCount) return;
    // The new size is the tracked line's position minus the cell's start: a cell starting at 50
    // with the line dropped at 120 gets width 70. Sizes of 1 or less are ignored.
    const int size = FSizingPos - CellStartPos(a, FSizingIndex);
    if (size > 1) {
        if (cols) SetColWidths(FSizingIndex, size);
        else SetRowHeights(FSizingIndex, size);
    }
}

// ---------------------------------------------------------------- mouse of the base grid

void TGridModel::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    if (Button == mbLeft) {
        FLeftDown = true;
        // A double click runs DblClick instead of selecting or sizing.
        if (Shift & ssDouble) {
            DblClick();
        } else {
            TGridDrawInfo info = CalcDrawInfo();
            TGridState state = gsNormal;
            int index = -1, pos = 0, ofs = 0;
            CalcSizingState(X, Y, state, index, pos, ofs, info);
            // A press on a sizing line starts sizing and repaints to show the tracked line.
            if (state != gsNormal) {
                FGridState = state;
                FSizingIndex = index;
                FSizingPos = pos;
                FSizingOfs = ofs;
                InvalidateGrid();
            } else {
                const TGridCoord cell = MouseToCell(X, Y);
                FFixedDownCell = {-1, -1};
                if (cell.X >= FFixedCols && cell.Y >= FFixedRows) {
                    // Shift with range selection moves only the anchor and keeps the current cell.
                    // A drag selection starts only when editing is off.
                    if ((Shift & ssShift) && HasOption(goRangeSelect)) MoveAnchor(cell);
                    else MoveCurrent(cell.X, cell.Y, true, true);
                    if (HasOption(goRangeSelect) && !HasOption(goEditing)) FGridState = gsSelecting;
                } else if (cell.X >= 0) {
                    // A press on a fixed cell is remembered for a click on release. In a fixed
                    // column it may start a row move, and in a fixed row a column move.
                    FFixedDownCell = cell;
                    if (HasOption(goRowMoving) && cell.X < FFixedCols && cell.Y >= FFixedRows) {
                        FGridState = gsRowMoving;
                        FMoveIndex = cell.Y;
                    } else if (HasOption(goColMoving) && cell.Y < FFixedRows && cell.X >= FFixedCols) {
                        FGridState = gsColMoving;
                        FMoveIndex = cell.X;
                    }
                }
            }
        }
    }
    if (OnMouseDown) OnMouseDown(this, Button, Shift, X, Y);
}

void TGridModel::MouseMove(TShiftState Shift, int X, int Y)
{
    switch (FGridState) {
    case gsSelecting: {
        const TGridCoord cell = MouseToCell(X, Y);
        // Dragging extends the selection only over scrolling cells.
        if (cell.X >= FFixedCols && cell.Y >= FFixedRows && !(cell == FAnchor)) MoveAnchor(cell);
        break;
    }
    case gsColSizing:
    case gsRowSizing: {
        // The tracked line is the mouse position plus the offset taken on press.
        const int pos = (FGridState == gsColSizing ? X : Y) + FSizingOfs;
        if (pos != FSizingPos) {
            FSizingPos = pos;
            InvalidateGrid();
        }
        break;
    }
    case gsNormal:
        // With no button pressed, the cursor shows the split shapes over sizing lines.
        if (!FLeftDown) {
            TGridDrawInfo info = CalcDrawInfo();
            TGridState state = gsNormal;
            int index = -1, pos = 0, ofs = 0;
            CalcSizingState(X, Y, state, index, pos, ofs, info);
            SetMouseCursor(state == gsColSizing ? crHSplit : state == gsRowSizing ? crVSplit : crDefault);
        }
        break;
    default:
        break;
    }
    if (OnMouseMove) OnMouseMove(this, Shift, X, Y);
}

// Along one axis: the cell the dragged selection reaches for the mouse at
// `pos`: the one before the first visible when the mouse is over the fixed
// cells (or before them), the one after the last fully visible when it is
// past them and there are more, else the cell under the mouse or `current`.
static int SelectingTarget(const TGridAxisInfo& axis, int pos, int hit, int current)
{
    const int fixed = axis.FixedCellCount, count = axis.GridCellCount;
    if (pos < axis.FixedBoundary) return std::max(fixed, axis.FirstGridCell - 1);
    // Past the last fully visible cell the target steps one further, when the mouse is at or past
    // the client edge or more cells remain.
    if (pos > axis.FullVisBoundary && (pos >= axis.GridExtent || axis.LastFullVisibleCell + 1 < count))
        return std::min(count - 1, axis.LastFullVisibleCell + 1);
    return hit >= fixed ? hit : current;
}

bool TGridModel::SelectingScrollStep(int X, int Y)
{
    // Only a drag selection scrolls. Each call moves the anchor at most one cell past the view and
    // scrolls it in, returning whether anything moved.
    if (FGridState != gsSelecting) return false;
    const TGridDrawInfo info = CalcDrawInfo();
    const TGridCoord hit = MouseToCell(X, Y);
    const TGridCoord target{SelectingTarget(info.Horz, X, hit.X, FAnchor.X),
                            SelectingTarget(info.Vert, Y, hit.Y, FAnchor.Y)};
    // A target in the fixed area, or on the anchor itself, ends the step.
    if (target.X < FFixedCols || target.Y < FFixedRows || target == FAnchor) return false;
    MoveAnchor(target);
    ClampInView(target);
    return true;
}

void TGridModel::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    if (Button == mbLeft) {
        // The cell under the release point decides a row or column move and a fixed-cell click.
        const TGridCoord cell = MouseToCell(X, Y);
        switch (FGridState) {
        case gsColSizing:
        case gsRowSizing:
            BaseSizingEnd(X, Y);
            InvalidateGrid();
            break;
        case gsRowMoving:
            // A row dropped on a scrolling row other than its own moves there.
            if (cell.Y >= FFixedRows && cell.Y != FMoveIndex) MoveRowByUser(FMoveIndex, cell.Y);
            break;
        case gsColMoving:
            if (cell.X >= FFixedCols && cell.X != FMoveIndex) MoveColumnByUser(FMoveIndex, cell.X);
            break;
        default:
            break;
        }
        // A fixed-cell click fires only when press and release fall on the same fixed cell.
        if (FFixedDownCell.X >= 0 && cell == FFixedDownCell && OnFixedCellClick)
            OnFixedCellClick(this, cell.X, cell.Y);
        FFixedDownCell = {-1, -1};
        // Every left release ends sizing, moving and selecting.
        FGridState = gsNormal;
        FLeftDown = false;
    }
    if (OnMouseUp) OnMouseUp(this, Button, Shift, X, Y);
}

void TGridModel::MoveRowByUser(int FromIndex, int ToIndex)
{
    // Moves by the user go through the same row move as any other.
    BaseMoveRow(FromIndex, ToIndex);
}

void TGridModel::MoveColumnByUser(int FromIndex, int ToIndex)
{
    BaseMoveColumn(FromIndex, ToIndex);
}

// ---------------------------------------------------------------- keys of the base grid

void TGridModel::KeyDown(int& Key, TShiftState Shift)
{
    // OnKeyDown may consume a key by setting it to 0.
    if (OnKeyDown) OnKeyDown(this, Key, Shift);
    if (Key == 0) return;
    const TGridDrawInfo info = CalcDrawInfo();
    TGridCoord cur = FCurrent;
    TGridCoord topLeft = FTopLeft;
    // A page is the number of fully visible rows, at least 1.
    const int page = std::max(1, VisibleRowCount());
    const bool ctrl = Shift & ssCtrl;
    // Shift with a moving key extends the selection from its anchor.
    bool extend = (Shift & ssShift) && HasOption(goRangeSelect);
    switch (Key) {
    case Qt::Key_Up:
        // Ctrl with an arrow scrolls the view and leaves the current cell where it is.
        if (ctrl) --topLeft.Y;
        else --cur.Y;
        break;
    case Qt::Key_Down:
        if (ctrl) ++topLeft.Y;
        else ++cur.Y;
        break;
    case Qt::Key_Left:
        if (ctrl) --topLeft.X;
        else --cur.X;
        break;
    case Qt::Key_Right:
        if (ctrl) ++topLeft.X;
        else ++cur.X;
        break;
    case Qt::Key_PageUp:
        // Ctrl+PageUp and Ctrl+PageDown jump to the first and last fully visible rows without
        // scrolling.
        if (ctrl) cur.Y = FTopLeft.Y;
        else {
            cur.Y -= page;
            topLeft.Y -= page;
        }
        break;
    case Qt::Key_PageDown:
        if (ctrl) cur.Y = info.Vert.LastFullVisibleCell;
        else {
            cur.Y += page;
            topLeft.Y += page;
        }
        break;
    case Qt::Key_Home:
        // With Ctrl or under row select, Home and End go to the grid's first and last data cells.
        // Otherwise they go to the first or last column of the current row.
        if (ctrl || HasOption(goRowSelect)) cur = {FFixedCols, FFixedRows};
        else cur.X = FFixedCols;
        break;
    case Qt::Key_End:
        if (ctrl || HasOption(goRowSelect)) cur = {FColCount - 1, FRowCount - 1};
        else cur.X = FColCount - 1;
        break;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        if (!HasOption(goTabs)) return;
        extend = false;   // Shift+Tab steps back a cell, it selects nothing
        // Tab wraps from the last column to the first data column of the next row, and from the
        // last row to the first data row. Backtab, or Shift+Tab, goes the other way.
        if (Key == Qt::Key_Backtab || (Shift & ssShift)) {
            if (--cur.X < FFixedCols) {
                cur.X = FColCount - 1;
                if (--cur.Y < FFixedRows) cur.Y = FRowCount - 1;
            }
        } else if (++cur.X >= FColCount) {
            cur.X = FFixedCols;
            if (++cur.Y >= FRowCount) cur.Y = FFixedRows;
        }
        break;
    // F2 opens the editor without moving.
    case Qt::Key_F2:
        ShowEditor();
        return;
    default:
        return;
    }
    cur.X = std::max(FFixedCols, std::min(cur.X, FColCount - 1));
    cur.Y = std::max(FFixedRows, std::min(cur.Y, FRowCount - 1));
    // The view can't scroll past where the last cell is fully visible: the top-left is capped at
    // MaxFirstCell of the last cell.
    topLeft.X = std::max(FFixedCols, std::min(topLeft.X, MaxFirstCell(info.Horz, FColCount - 1)));
    topLeft.Y = std::max(FFixedRows, std::min(topLeft.Y, MaxFirstCell(info.Vert, FRowCount - 1)));
    if (!(topLeft == FTopLeft)) MoveTopLeft(topLeft.X, topLeft.Y);
    // The view moves first, then the current cell, which FocusCell scrolls into view if needed.
    // With extend set, the anchor stays.
    if (!(cur == FCurrent)) FocusCell(cur.X, cur.Y, !extend);
}
