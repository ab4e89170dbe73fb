#pragma once
// TVkGridModel: everything the program's string grid adds to the plain grid,
// without a window: the nestable update lock, row and column operations that
// keep the current cell, top row and sort column in step, scroll ranges counted
// in cells, sizing also from fixed cells, cell colours and the sort mark, the
// fill handle and fill series, sorting, one-level undo, the clipboard and the
// Ctrl shortcuts. TVkStrGrid (vkstrgrid.h) puts it on screen. The members are
// spread over the vkgrid*.cpp files by concern.
#include "controls/gridmodel.h"

#include <QPoint>
#include <functional>

class TVkGridModel;

using TGridFillEvent = std::function<void(TVkGridModel* Sender, TShiftState Shift, TGridRect BaseRange, TGridRect Range)>;
using TGridFillHintEvent = std::function<void(TVkGridModel* Sender, TShiftState Shift, TGridRect BaseRange,
                                              TGridRect Range, int ACol, int ARow, QString& AHint)>;
using TGridFillDblClickEvent = std::function<void(TVkGridModel* Sender, TGridRect BaseRange)>;
using TGridSizeChangeEvent = std::function<void(TVkGridModel* Sender, TGridState GridState, int Index, int& NewSize)>;
using TGridSortEvent = std::function<void(TVkGridModel* Sender, int ASortCol, bool isReverse, bool ignoreCase,
                                          bool withFixed)>;
// Negative, zero or positive like a comparison of two rows.
using TGridSortCompare = int (*)(TVkGridModel& Grid, int Row1, int Row2);

// Range, page and position of one managed scroll bar, counted in cells.
struct TGridScrollInfo {
    int Min = 0;
    int Max = 0;
    int Page = 1;
    int Pos = 0;
    int TrackPos = 0;
};

// Width of the strip at the right end of a header cell that sorts when clicked.
constexpr int SortStripWidth = 12;

class TVkGridModel : public TGridModel {
public:
    TVkGridModel();
    ~TVkGridModel() override;

    // ---- properties ----
    TScrollStyle ScrollBars() const { return FScrollBars; }
    void SetScrollBars(TScrollStyle Value);
    int GetFixedRows() const { return FixedRows(); }
    void SetFixedRows(int Value) override;
    int GetRowCount() const { return RowCount(); }
    void SetRowCount(int Value) override;   // never below FixedRows + 1
    int GetColCount() const { return ColCount(); }
    void SetColCount(int Value) override;   // never below FixedCols + 1
    TGridFillMode FillMode = fmNone;
    QColor FillColor;
    TGridFillEvent OnFill;
    TGridFillHintEvent OnFillHint;
    TGridFillDblClickEvent OnFillDblClick;
    bool FixedSizeEnabled = false;
    TGridSizeChangeEvent OnSizeChange;
    bool SortEnabled() const { return FSortEnabled && FixedRows() > 0; }
    void SetSortEnabled(bool Value);
    bool SortWithFixed = false;
    int SortCol = -1;
    bool SortReverse = false;
    bool SortIgnoreCase = true;
    TGridSortEvent OnSort;
    bool ShowCellHint = false;
    bool CanUndo() const { return !FUndoStrings.IsEmpty(); }
    bool IsFilling() const { return FIsFilling; }

    // ---- update lock, rows and columns ----
    void BeginUpdate();
    void EndUpdate();
    int UpdateCount() const { return FUpdateCount; }
    void Clear();
    void DeleteRow(int ARow);
    void DeleteColumn(int ACol);
    void InsertRow(int ARow);
    void InsertColumn(int ACol);
    void MoveRow(int FromIndex, int ToIndex);
    void MoveColumn(int FromIndex, int ToIndex);
    void ColumnMoved(int FromIndex, int ToIndex) override;
    void ExchangeRows(int ARow1, int ARow2, bool withFixedCols);
    void ExchangeCols(int ACol1, int ACol2, bool withFixedRows);
    void InvalidateRect(const TGridRect& ARect);
    void InvalidateCol(int ACol);
    void InvalidateRow(int ARow);
    void FontToDefaultRowHeight(int ASpace);

    // ---- scrolling ----
    virtual void UpdateScrollRange();
    bool ScrollToTopRow(int Value);
    bool ScrollToLeftCol(int Value);
    bool DoMouseWheelDown(TShiftState Shift, QPoint MousePos);
    bool DoMouseWheelUp(TShiftState Shift, QPoint MousePos);
    void WMVScroll(TScrollCode Code);
    void WMHScroll(TScrollCode Code);
    void WMSize();
    const TGridScrollInfo& VertScrollInfo() const { return FVertScroll; }
    const TGridScrollInfo& HorzScrollInfo() const { return FHorzScroll; }
    void SetTrackPos(bool vertical, int pos) { (vertical ? FVertScroll : FHorzScroll).TrackPos = pos; }
    int CountCellsAtEnd(bool horizontal) const;

    // ---- sizing ----
    void CalcSizingState(int X, int Y, TGridState& State, int& Index, int& SizingPos, int& SizingOfs,
                         TGridDrawInfo& FixedInfo) override;
    int CalcSizingSize(bool horizontal, int pos) const;
    void CalcAxisSizingState(const TGridAxisInfo& axis, int pos, TGridState newState, TGridState& State,
                             int& Index, int& SizingPos, int& SizingOfs) const;
    int SizingIndex() const { return FSizingIndex1; }

    // ---- colours and sort mark ----
    void SetCanvasColor(int ACol, int ARow, TGridDrawState AState);
    void DrawCell(int ACol, int ARow, const QRect& ARect, TGridDrawState AState) override;
    void DrawSortMark(const QColor& MarkCol);
    bool IsSortPos(int X, int Y, int ACol, int ARow) const;
    static bool IsInGridRect(int ACol, int ARow, const TGridRect& Rect);
    bool IsFillBaseRange(int ACol, int ARow) const;
    bool IsFillRange(int ACol, int ARow) const;
    TGridRect FillBaseRange() const { return FFillBaseRange; }
    TGridRect FillRange() const { return FFillRange; }

    // ---- sorting ----
    void Sort();
    virtual void CustomSort(TGridSortCompare Compare);
    static int DefaultSortCompare(TVkGridModel& Grid, int Row1, int Row2);

    // ---- fill series ----
    void FillAuto(TShiftState Shift, TGridRect BaseRange, TGridRect Range);
    void FillHint(TShiftState Shift, TGridRect BaseRange, TGridRect Range, int ACol, int ARow, QString& AHint);
    void FillDown(TGridRect Rect);
    void PrepareFillSeries(int ACol, int ARow, int DCol, int DRow, TShiftState Shift, TGridRect BaseRange);
    QString FillSeriesValue(int N) const;
    int FillStrType() const { return FFillStrType; }

    // ---- keyboard, undo, clipboard ----
    void KeyDown(int& Key, TShiftState Shift) override;
    void UpdateUndoString(TGridRect GRect);
    void ClearUndo();
    void Undo();
    void GetCopyRange(bool bSelected, bool withFixed, TGridRect& Rect) const;
    void SelectAll();
    void CopyToClipboard(QChar delim, bool bReverse, bool bSelected, bool withFixed);
    void CutToClipboard(QChar delim, bool bReverse, bool bSelected);
    void PasteFromClipboard(QChar delim, bool bReverse, bool bFromCrrentCell, bool withFixed, bool bSetRowCount,
                            bool bSetColCount, bool bSizeUpOnly);
    // The clipboard text of a range.
    QString RangeToText(const TGridRect& R, QChar delim, bool bReverse) const;
    // The clipboard (the system clipboard unless a derived grid replaces it).
    virtual QString GetClipboardText(bool& hasText) const;
    virtual void SetClipboardText(const QString& text);

    // ---- mouse ----
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    int FindFillDownEnd() const;
    bool IsFillPos() const { return FIsFillPos; }
    // The fill preview: shown at a client point, hidden at the end of a drag.
    virtual void ShowFillHint(QPoint clientPos, const QString& hint);
    virtual void HideFillHint();
    // Milliseconds of a steady clock, wrapping like the system tick count.
    virtual quint32 TickCount() const;

protected:
    bool RedrawSuspended() const override;
    void TopLeftChanged() override;
    void SizeChanged(int OldColCount, int OldRowCount) override;
    void ColWidthsChanged() override;
    void RowHeightsChanged() override;
    void MoveRowByUser(int FromIndex, int ToIndex) override;
    void MoveColumnByUser(int FromIndex, int ToIndex) override;
    virtual void UpdateScrollPos();
    // Writes a scroll bar's state to the window (the widget overrides it).
    virtual void ApplyScrollInfo(bool vertical);
    // Child controls follow the current cell after scrolling (the widget).
    virtual void FollowCurrentCell() {}
    void QuickSortRows(int L, int R, TGridSortCompare Compare);
    void UpdateFillRange(TShiftState Shift, int ACol, int ARow, int X, int Y);
    // Whether a client point lies on the fill handle of the current selection.
    bool OnFillHandle(int X, int Y) const;
    void SizingEnd(int X, int Y);

private:
    TScrollStyle FScrollBars = ssBoth;
    int FUpdateCount = 0;
    // Fill series state of the line being filled.
    QString FFillStr;
    QString FFillStrB;
    long double FFillNum = 0;
    long double FFillDelta = 0;
    int FFillNumLength = 0;
    int FFillStrType = 0;
    QString FFillBaseText;   // the base cell's text, repeated as it is when the step is 0
    quint32 FMouseDownTimer = 0;
    bool FHandlePressTimed = false;    // FMouseDownTimer holds the time of a press on the fill handle
    bool FLastPressOnHandle = false;   // the last left press was on the fill handle
    int FSizingIndex1 = -1;
    TGridRect FFillBaseRange;
    TGridRect FFillRange;
    bool FIsFillPos = false;
    bool FIsFilling = false;
    TGridCoord FMouseLeftDownPos{-1, -1};
    TStringList FUndoStrings;
    TGridRect FUndoSelection;
    int FUndoColCount = 0;
    int FUndoRowCount = 0;
    bool FSortEnabled = false;
    bool FIsSortPos = false;
    TGridScrollInfo FVertScroll;
    TGridScrollInfo FHorzScroll;

    void updateAxisScrollRange(bool vertical);
    void scrollRequest(bool vertical, TScrollCode Code);
    double ParseFillDate(const QString& S);
    void SplitFillAffixes(QString& S1, QString& S2);
    void AnalyseFillPair(const QString& First, const QString& Second);
    static void CheckFillRowCells(const TVkGridModel& g, const TGridRect& base, int row, bool& allEmpty,
                                  bool& allFilled);
};

// Keeps a grid's update lock for a scope (also when an exception passes).
class TGridUpdateLock {
public:
    explicit TGridUpdateLock(TVkGridModel& g) : FGrid(g) { FGrid.BeginUpdate(); }
    ~TGridUpdateLock() { FGrid.EndUpdate(); }
    TGridUpdateLock(const TGridUpdateLock&) = delete;
    TGridUpdateLock& operator=(const TGridUpdateLock&) = delete;

private:
    TVkGridModel& FGrid;
};
