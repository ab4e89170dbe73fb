// Cell colours, the highlight of a fill drag and the sort mark.
#include "controls/vkgridmodel.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <QPolygon>

bool TVkGridModel::IsInGridRect(int ACol, int ARow, const TGridRect& Rect)
{
    // All four bounds are inclusive.
    return Rect.Left <= ACol && ACol <= Rect.Right && Rect.Top <= ARow && ARow <= Rect.Bottom;
}

bool TVkGridModel::IsFillBaseRange(int ACol, int ARow) const
{
    return FIsFilling && IsInGridRect(ACol, ARow, FFillBaseRange);
}

bool TVkGridModel::IsFillRange(int ACol, int ARow) const
{
    return FIsFilling && IsInGridRect(ACol, ARow, FFillRange);
}

void TVkGridModel::SetCanvasColor(int ACol, int ARow, TGridDrawState AState)
{
    // During a fill drag, non-fixed cells of the fill range are drawn with HighlightedText. Base
    // cells get the palette's Highlight and the cells being filled get FillColor.
    if (!(AState & gdFixed) && IsFillRange(ACol, ARow)) {
        const QPalette pal = QGuiApplication::palette();
        Canvas.BrushColor = IsFillBaseRange(ACol, ARow) ? pal.color(QPalette::Highlight) : FillColor;
        Canvas.FontColor = pal.color(QPalette::HighlightedText);
        return;
    }
    BaseCanvasColor(AState);
}

void TVkGridModel::DrawCell(int ACol, int ARow, const QRect& ARect, TGridDrawState AState)
{
    // The sort column's header cell in row 0 gets its text first and the sort mark on top of it.
    if (SortEnabled() && ARow == 0 && ACol == SortCol) {
        // The header text is the owner's when it draws the cell; without a
        // handler the grid keeps its default text so that the header stays readable.
        if (OnDrawCell) OnDrawCell(this, ACol, ARow, ARect, AState);
        else if (DefaultDrawing) Canvas.TextRect(ARect, ARect.left() + 2, ARect.top() + 2, Cells(ACol, ARow));
        DrawSortMark(QGuiApplication::palette().color(QPalette::Highlight));
        return;
    }
    if (IsFillRange(ACol, ARow)) {
        if (DefaultDrawing) {
            SetCanvasColor(ACol, ARow, AState);
            Canvas.TextRect(ARect, ARect.left() + 2, ARect.top() + 2, Cells(ACol, ARow));
        }
        if (OnDrawCell) OnDrawCell(this, ACol, ARow, ARect, AState);
    } else {
        BaseDrawCell(ACol, ARow, ARect, AState);
    }
    // With default drawing off, the focus rectangle is drawn here, unless focus is already shown
    // by goDrawFocusSelected or row selection.
    if (!DefaultDrawing && (AState & gdFocused) && !(Options() & (goDrawFocusSelected | goRowSelect)))
        Canvas.DrawFocusRect(ARect);
}

void TVkGridModel::DrawSortMark(const QColor& MarkCol)
{
    if (!SortEnabled() || FixedRows() <= 0 || SortCol < 0 || !Canvas.Painter) return;
    const QRect R = CellRect(SortCol, 0);
    // The mark is drawn only when the whole header cell is visible.
    if (R.isEmpty() || R.width() < ColWidths(SortCol)) return;
    const int right = RectRight(R);
    const int left = right - SortStripWidth;
    const int mid = (R.top() + RectBottom(R)) / 2;
    // The strip behind the mark is filled first, 8 pixels high around the cell's middle.
    Canvas.FillRect(EdgeRect(left, mid - 4, right, mid + 4));
    const int xm = (left + right) / 2;
    // The triangle points up unless SortReverse is set. With mid at 10, the apex is at 6 and the
    // base at 12; reversed, the apex is at 12 and the base at 6.
    const int a = SortReverse ? mid + 2 : mid - 4;
    const int b = SortReverse ? mid - 4 : mid + 2;
    QPainter& p = *Canvas.Painter;
    p.save();
    p.setPen(MarkCol);
    p.setBrush(MarkCol);
    p.drawPolygon(QPolygon({QPoint(xm, a), QPoint(xm - 3, b), QPoint(xm + 3, b)}));
    p.restore();
}

bool TVkGridModel::IsSortPos(int X, int, int ACol, int ARow) const
{
    if (!SortEnabled() || ARow < 0 || ARow >= FixedRows() || ACol < 0) return false;
    if (!SortWithFixed && ACol < FixedCols()) return false;
    // When columns can be resized, a zone at the right edge is left for the sizing grip: with a
    // grid line width of 1 it is 3 pixels wide.
    const int zone = HasOption(goColSizing) ? (7 - GridLineWidth()) / 2 : 0;
    const QRect R = CellRect(ACol, ARow);
    if (R.isEmpty()) return false;
    const int right = RectRight(R);
    // True only for an X strictly inside the sort strip and to the left of that zone.
    return right - SortStripWidth < X && X < right - zone;
}
