// What the tag table's cells show and how they are painted: the status
// column, the header row, selections of several ranges, the find range, cells
// that cannot be edited, stripes that follow album runs, album values shown
// once per run and the line after each run.
#include "controls/celldraw.h"
#include "controls/vkstrgrid.h"
#include "model/frames/editability.h"
#include "model/frames/frametable.h"
#include "model/table/cellkeys.h"
#include "model/table/displaytext.h"
#include "model/taglist.h"
#include "platform/graphics.h"
#include "settings/optionstore.h"
#include "tag/id3/id3types.h"
#include "ui/main/formmain.h"
#include "ui/table/tagtable.h"

#include <QFontMetrics>
#include <QPainter>

namespace {

QColor sys(TColor c) { return ColorToQColor(c); }

// Draws a data cell's text: folders with a path ellipsis, other texts with an
// end ellipsis; a tall row wraps a single-line text; several lines are drawn
// one below the other. A single line stands on the baseline all cells of the
// row share, whichever font draws its characters.
void drawDataText(QPainter& p, const QRect& cell, const QString& text, bool right, bool folder, bool wrap)
{
    const QRect r = EdgeRect(cell.left() + 2, cell.top(), RectRight(cell) - 2, RectBottom(cell));
    if (r.width() <= 0 || text.isEmpty()) return;
    const QFontMetrics fm(p.font());
    const int top = cell.height() >= fm.height() + 2 ? r.top() + 1 : r.top();
    const Qt::Alignment h = right ? Qt::AlignRight : Qt::AlignLeft;
    const int baseline = cell.top() + TextBaseline(p.font(), cell.height());
    const auto drawLine = [&](const QString& shown) {
        const int x = right ? r.left() + r.width() - fm.horizontalAdvance(shown) : r.left();
        DrawTextOnBaseline(p, cell, x, baseline, shown, true);
    };
    if (folder) {
        const QString shown = ElidePath(text, r.width(), [&fm](const QString& s) { return fm.horizontalAdvance(s); });
        drawLine(shown);
        return;
    }
    if (text.contains(QLatin1Char('\n'))) {
        int y = top;
        for (QString line : text.split(QLatin1Char('\n'))) {
            if (y >= RectBottom(r)) break;
            if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
            p.drawText(EdgeRect(r.left(), y, RectRight(r), std::min(y + fm.height(), RectBottom(r))),
                       h | Qt::AlignTop | Qt::TextSingleLine, fm.elidedText(line, Qt::ElideRight, r.width()));
            y += fm.height();
        }
        return;
    }
    if (wrap) {
        p.drawText(EdgeRect(r.left(), top, RectRight(r), RectBottom(r)), h | Qt::AlignTop | Qt::TextWordWrap, text);
        return;
    }
    // Most texts fit: measuring only those that might not saves most of the work.
    const bool fits = qsizetype(r.width()) > text.size() * qsizetype(fm.maxWidth());
    drawLine(fits ? text : fm.elidedText(text, Qt::ElideRight, r.width()));
}

} // namespace

// ------------------------------------------------------------------ display text

QString TTagTable::GetCellDisplayText(int col, int row, bool withRawGenre)
{
    const QString text = GetCellText(col, row);
    const TTagFrame* frame = GetColumnFrame(col);
    if (!frame) return text;
    return CellDisplayText(*frame, text, *CurrentOptions(), withRawGenre);
}

bool TTagTable::IsCommonValueHiding() const
{
    return IsCommonValueHidingFrame(GetColumnFrame(FGrid->SortCol), *CurrentOptions());
}

int TTagTable::AlbumRowBound(int row, bool withDisc, bool forward)
{
    const auto modelAt = [this](int r) -> const TTagList* { return GetRowTagList(r); };
    const int rows = FGrid->RowCount(), fixed = FGrid->FixedRows();
    if (withDisc) return ::AlbumRowBound(row, true, forward, rows, fixed, modelAt);
    return forward ? FAlbumRuns.Last(row, rows, fixed, modelAt) : FAlbumRuns.First(row, rows, fixed, modelAt);
}

bool TTagTable::IsCommonAlbumValue(int col, int row, int first, int last)
{
    const QString text = GetCellText(col, row);
    if (first < 0) first = AlbumRowBound(row, false, false);
    if (GetCellText(col, first) != text) return false;
    if (last < 0) last = AlbumRowBound(row, false, true);
    if (last == first) return false;
    if (first > last) return true;
    const qint64 key = (qint64(col) << 32) | quint32(first);
    const auto known = FCommonValues.constFind(key);
    if (known != FCommonValues.constEnd() && last == AlbumRowBound(first, false, true)) return *known;
    bool common = true;
    for (int r = first + 1; r <= last && common; ++r) common = GetCellText(col, r) == text;
    if (last == AlbumRowBound(first, false, true)) FCommonValues.insert(key, common);
    return common;
}

// ------------------------------------------------------------------ painting

void TTagTable::drawCell(int ACol, int ARow, const QRect& Rect, unsigned State)
{
    TVkStrGrid& g = *FGrid;
    TGridCanvas& canvas = g.Canvas;
    if (!canvas.Painter) return;
    QPainter& p = *canvas.Painter;
    const auto opt = CurrentOptions();
    const TCellEditState& edit = FForm.Edit;

    g.SetCanvasColor(ACol, ARow, State);
    TTagList* model = GetRowTagList(ARow);
    const QList<QRect>& extra = FForm.Selection.SelRects;

    // A fixed cell carries its own bottom line (the grid draws none between data rows).
    const auto fixedBottomLine = [&] {
        p.fillRect(EdgeRect(Rect.left(), RectBottom(Rect), RectRight(Rect), RectBottom(Rect) + 1), sys(clWindowFrame));
    };

    if (ACol == 1) {
        canvas.FillRect(Rect);
        if (ARow > 0) fixedBottomLine();
        return;
    }
    if (ACol == 0) {
        const QString text = model ? model->GetStatusMark() : QString();
        if (model && g.Cells(0, ARow) != text) g.SetCells(0, ARow, text);
        const TGridRect sel = g.Selection();
        if (ARow > 0 && (RowInRects(extra, ARow) || (sel.Top <= ARow && ARow <= sel.Bottom)))
            canvas.BrushColor = sys(clActiveCaption);
        DrawGridCellText(g, Rect, text, 0, false);
        if (ARow > 0) fixedBottomLine();
        return;
    }
    TTagFrame* frame = GetColumnFrame(ACol);
    if (ACol >= g.ColCount() || !frame || !FFrames || FFrames->RowOfTagFrame(frame) < 0) {
        canvas.FillRect(Rect);
        return;
    }
    if (ARow == 0) {
        const QString text = frame->Description.isEmpty() ? frame->Id : frame->Description;
        if (ColInRects(extra, ACol) || ACol == g.Col()) canvas.BrushColor = sys(clActiveCaption);
        DrawGridCellText(g, Rect, text, -1, true);
        return;
    }
    if (!model) {
        DrawGridCellText(g, Rect, QString(), -1, true);
        return;
    }

    // 1, 2: selections.
    if ((State & gdSelected) && edit.CellEditor) canvas.BrushColor = sys(clActiveCaption);
    const bool selectedLook = (State & gdSelected) || CellInRects(extra, ACol, ARow);
    if (selectedLook && !(State & gdFocused)) {
        canvas.FontColor = sys(clHighlightText);
        canvas.BrushColor = sys(clHighlight);
    }
    // 3, 4: text and alignment.
    const QString text = CellDisplayText(*frame, GetCellText(ACol, ARow), *opt, false);
    const bool right = IsRightAlignedValue(*frame, text);
    // 5: a cell the file cannot take a value for (also while it is being written).
    const QColor readOnlyBack = ColorToQColor(opt->ReadOnlyBkColor);
    if (!selectedLook && !IsFrameEditableFor(*frame, model, false)) {
        canvas.FontColor = ColorToQColor(opt->ReadOnlyColor);
        if (opt->UseROBkColor) canvas.BrushColor = readOnlyBack;
    }
    // 6: a genre number shown as its name.
    if (frame->FrameID == fiContentType && opt->UseGenreNumColor && !selectedLook &&
        g.Cells(ACol, ARow).compare(text, Qt::CaseInsensitive) != 0)
        canvas.FontColor = ColorToQColor(opt->GenreNumColor);
    // 7, 8: album runs; a value every file of the run shares is shown once.
    const int first = AlbumRowBound(ARow, false, false);
    const int last = AlbumRowBound(ARow, false, true);
    int stripeRow = ARow;
    bool hidden = false;
    if (!text.isEmpty() && IsCommonValueHiding() && IsCommonAlbumValue(ACol, ARow, first, last)) {
        stripeRow = first;
        if (ARow == first || ARow == g.TopRow()) canvas.FontColor = ColorToQColor(opt->CommonColor);
        else hidden = true;
    }
    // 9: the find-and-replace range; 10: stripes.
    const bool findActive = FindDialogActive && FindDialogActive();
    const bool findVisible = FindDialogVisible && FindDialogVisible();
    const bool inFindRange = (findActive || (findVisible && !(State & gdSelected))) && IsCellInSearchRange &&
                             IsCellInSearchRange(ACol, ARow);
    const QColor stripe = ColorToQColor(stripeRow % 2 == 0 ? opt->StripedColor : opt->StripedColor2);
    if (inFindRange) {
        if (!(ACol == g.Col() && ARow == g.Row())) canvas.BrushColor = ColorToQColor(opt->FindRectColor);
    } else if (canvas.BrushColor == g.Color) {
        canvas.BrushColor = stripe;
    }
    // 11, 12: background and text.
    canvas.FillRect(Rect);
    if (!hidden) {
        p.setPen(canvas.FontColor);
        const bool wrap = Rect.height() > g.DefaultRowHeight();
        drawDataText(p, Rect, text, right, IsFolderFrame(*frame), wrap);
    }
    // 13: the focused cell.
    if (State & gdFocused) canvas.DrawFocusRect(Rect);
    // 15: the line under the row: black after the last row of an album run,
    // else the cell's background, so that one album reads as one block.
    if (ARow != g.Row() || !FUnderline->isVisible()) {
        const QColor line = ARow == last ? QColor(Qt::black) : canvas.BrushColor;
        p.fillRect(EdgeRect(Rect.left(), RectBottom(Rect), RectRight(Rect) + 1, RectBottom(Rect) + 1), line);
    }
}
