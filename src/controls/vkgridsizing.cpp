// Row and column sizing that can also start on the borders of fixed cells and
// reports every new size through OnSizeChange before it is applied.
#include "controls/vkgridmodel.h"

void TVkGridModel::CalcAxisSizingState(const TGridAxisInfo& axis, int pos, TGridState newState, TGridState& State,
                                       int& Index, int& SizingPos, int& SizingOfs) const
{
    if (BaseAxisSizingState(axis, pos, newState, State, Index, SizingPos, SizingOfs) == 1) return;
    // The borders of the fixed cells (a hit here replaces one at the client edge).
    int range = axis.EffectiveLineWidth;
    int back = 0;
    if (range < 7) {
        range = 7;
        back = (7 - axis.EffectiveLineWidth) / 2;
    }
    int line = 0;
    for (int i = 0; i < axis.FixedCellCount; ++i) {
        line += axis.Extent(i);
        if (line > axis.GridBoundary) break;
        if (pos >= line - back && pos <= line - back + range) {
            State = newState;
            SizingPos = line;
            SizingOfs = line - pos;
            Index = i;
            return;
        }
        line += axis.EffectiveLineWidth;
    }
}

void TVkGridModel::CalcSizingState(int X, int Y, TGridState& State, int& Index, int& SizingPos, int& SizingOfs,
                                   TGridDrawInfo& FixedInfo)
{
    if (!FixedSizeEnabled) {
        TGridModel::CalcSizingState(X, Y, State, Index, SizingPos, SizingOfs, FixedInfo);
        FSizingIndex1 = Index;
        return;
    }
    State = gsNormal;
    Index = -1;
    if (Options() & (goColSizing | goRowSizing)) {
        FixedInfo.Horz.GridExtent = ClientWidth();
        FixedInfo.Vert.GridExtent = ClientHeight();
        if (Y <= FixedInfo.Vert.FixedBoundary && HasOption(goColSizing)) {
            CalcAxisSizingState(FixedInfo.Horz, X, gsColSizing, State, Index, SizingPos, SizingOfs);
        } else if (HasOption(goRowSizing)) {
            if (X >= FixedInfo.Horz.FixedBoundary) return;
            CalcAxisSizingState(FixedInfo.Vert, Y, gsRowSizing, State, Index, SizingPos, SizingOfs);
        }
    }
    FSizingIndex1 = Index;
}

int TVkGridModel::CalcSizingSize(bool horizontal, int pos) const
{
    const TGridDrawInfo info = CalcDrawInfo();
    return pos - CellStartPos(horizontal ? info.Horz : info.Vert, FSizingIndex1);
}

void TVkGridModel::SizingEnd(int X, int Y)
{
    const TGridState state = GridState();
    const bool cols = state == gsColSizing;
    int NewSize = CalcSizingSize(cols, cols ? X : Y);
    // The size is applied here once; the base grid's own sizing end is skipped
    // so that a size adjusted by OnSizeChange is the one that stays.
    SetGridState(gsNormal);
    InvalidateGrid();
    if (NewSize <= 1 || FSizingIndex1 < 0) return;
    if (OnSizeChange) OnSizeChange(this, state, FSizingIndex1, NewSize);
    if (cols) SetColWidths(FSizingIndex1, NewSize);
    else SetRowHeights(FSizingIndex1, NewSize);
}
