// The string grid's own scroll bars, counted in cells, and scrolling by wheel
// and scroll-bar requests.
#include "controls/vkgridmodel.h"

#include <algorithm>

namespace {

// Leaves the value as it is when the range is empty (Max below Min), for example Value 5, Min 1,
// Max 0 gives 5.
int ClampToRange(int Value, int Min, int Max)
{
    if (Max < Min) return Value;
    if (Value < Min) return Min;
    if (Value > Max) return Max;
    return Value;
}

} // namespace

void TVkGridModel::SetScrollBars(TScrollStyle Value)
{
    FScrollBars = Value;
    UpdateScrollRange();
}

// Counts back from the last cell, taking each cell's extent plus one grid line from the space
// after the fixed cells, until the space runs out, then drops one once two or more are counted.
// Example: 100 pixels, 40-pixel cells, 1-pixel lines leave 59, 18 and then -23, so three are
// counted and 2 is returned.
int TVkGridModel::CountCellsAtEnd(bool horizontal) const
{
    const TGridDrawInfo info = CalcDrawInfo();
    const TGridAxisInfo& a = horizontal ? info.Horz : info.Vert;
    int space = a.GridExtent - a.FixedBoundary;
    int counted = 0;
    for (int i = a.GridCellCount - 1; space > 0 && i >= a.FixedCellCount; --i) {
        space -= a.Extent(i) + GridLineWidth();
        ++counted;
    }
    return counted >= 2 ? counted - 1 : counted;
}

void TVkGridModel::updateAxisScrollRange(bool vertical)
{
    TGridScrollInfo& info = vertical ? FVertScroll : FHorzScroll;
    const int fixed = vertical ? FixedRows() : FixedCols();
    const int count = vertical ? RowCount() : ColCount();
    const int visible = vertical ? VisibleRowCount() : VisibleColCount();
    const bool managed = vertical ? (FScrollBars == ssVertical || FScrollBars == ssBoth)
                                  : (FScrollBars == ssHorizontal || FScrollBars == ssBoth);
    info.Min = fixed;
    // An unmanaged axis, or one whose data cells all fit, gets an empty range at Min.
    if (!managed || count - fixed == visible) {
        info.Page = 1;
        info.Max = info.Min;
    } else {
        // CountCellsAtEnd takes a horizontal flag, hence !vertical.
        info.Page = CountCellsAtEnd(!vertical);
        info.Max = count - 1;
        // Keeps the last page full: with 20 rows, 1 fixed and a page of 5, the top row is at most
        // 15.
        const int first = ClampToRange(vertical ? TopRow() : LeftCol(), fixed, count - info.Page);
        if (vertical) SetTopRow(first);
        else SetLeftCol(first);
    }
    info.Pos = vertical ? TopRow() : LeftCol();
    ApplyScrollInfo(vertical);
}

void TVkGridModel::UpdateScrollRange()
{
    updateAxisScrollRange(true);
    updateAxisScrollRange(false);
}

// Only the positions are refreshed here; the ranges stay as UpdateScrollRange left them.
void TVkGridModel::UpdateScrollPos()
{
    FHorzScroll.Pos = LeftCol();
    ApplyScrollInfo(false);
    FVertScroll.Pos = TopRow();
    ApplyScrollInfo(true);
}

// The window-less model writes nothing; the widget overrides this.
void TVkGridModel::ApplyScrollInfo(bool) {}

bool TVkGridModel::ScrollToTopRow(int Value)
{
    const TGridScrollInfo& info = FVertScroll;
    int v;
    // When the range is smaller than a page, the view goes back to Min.
    if (Value < info.Min || info.Min > info.Max - info.Page) v = info.Min;
    else if (Value > info.Max - info.Page + 1) v = info.Max - info.Page + 1;
    else v = Value;
    if (v < FixedRows()) v = FixedRows();
    else if (v + VisibleRowCount() >= RowCount()) v = RowCount() - VisibleRowCount();
    v = std::max(FixedRows(), std::min(v, RowCount() - 1));
    // False tells wheel callers that nothing moved.
    if (v == TopRow()) return false;
    SetTopRow(v);
    FVertScroll.Pos = TopRow();
    ApplyScrollInfo(true);
    return true;
}

bool TVkGridModel::ScrollToLeftCol(int Value)
{
    const TGridScrollInfo& info = FHorzScroll;
    int v;
    if (Value < info.Min) v = info.Min;
    else if (Value > info.Max - info.Page + 1) v = info.Max - info.Page + 1;
    else v = Value;
    v = std::min(v, ColCount() - 1);
    const int old = LeftCol();
    SetLeftCol(v);
    // Compares what SetLeftCol actually left with the old column.
    if (LeftCol() == old) return false;
    FHorzScroll.Pos = LeftCol();
    ApplyScrollInfo(false);
    return true;
}

bool TVkGridModel::DoMouseWheelDown(TShiftState, QPoint)
{
    return ScrollToTopRow(TopRow() + 1);
}

bool TVkGridModel::DoMouseWheelUp(TShiftState, QPoint)
{
    return ScrollToTopRow(TopRow() - 1);
}

void TVkGridModel::scrollRequest(bool vertical, TScrollCode Code)
{
    const int first = vertical ? TopRow() : LeftCol();
    const int page = vertical ? VisibleRowCount() : VisibleColCount();
    // The widget stores the dragged thumb position through SetTrackPos.
    const int track = (vertical ? FVertScroll : FHorzScroll).TrackPos;
    auto scrollTo = [&](int v) { vertical ? ScrollToTopRow(v) : ScrollToLeftCol(v); };
    switch (Code) {
    case scLineUp: scrollTo(first - 1); break;
    case scLineDown: scrollTo(first + 1); break;
    case scPageUp: scrollTo(first - page); break;
    case scPageDown: scrollTo(first + page); break;
    case scPosition: scrollTo(track); break;
    // Dragging the thumb scrolls only with goThumbTracking; the release (scPosition) always does.
    case scTrack:
        if (HasOption(goThumbTracking)) scrollTo(track);
        break;
    default: break;
    }
}

void TVkGridModel::WMVScroll(TScrollCode Code)
{
    scrollRequest(true, Code);
}

void TVkGridModel::WMHScroll(TScrollCode Code)
{
    scrollRequest(false, Code);
}

void TVkGridModel::WMSize()
{
    // The visible cell counts change with the client size, so the ranges are recounted.
    UpdateScrollRange();
}
