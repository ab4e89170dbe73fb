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
#include "ui/table/fittedtexts.h"
#include "ui/table/tagtable.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTextLayout>

namespace {

QColor sys(TColor c) { return ColorToQColor(c); }

enum class TCellAlign { Left, Centre, Right };

// The lines of a text broken at word boundaries (anywhere in a word wider than
// the width) to fit the width, as many as `maxLines`; the last line keeps the
// rest of the text.
QStringList wrapToWidth(const QFont& font, const QString& text, int width, int maxLines)
{
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        if (lines.size() + 1 == maxLines) {
            lines << text.mid(line.textStart());
            break;
        }
        lines << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines;
}

// Draws a data cell's text on the line lineSlots all cells of the row share (see
// CellLineSlots): folders with a path ellipsis, other lines with an end
// ellipsis; a row higher than the default wraps a single-line text; lines that
// do not fit are left out, and the last line shown ends in an ellipsis then.
void drawDataText(QPainter& p, const QRect& cell, const QString& text, TCellAlign align, bool folder,
                  int defaultRowHeight)
{
    const QRect r = EdgeRect(cell.left() + 2, cell.top(), RectRight(cell) - 2, RectBottom(cell));
    if (r.width() <= 0 || text.isEmpty()) return;
    // Kept for the program's life: fonts may not be destroyed after the application.
    static TFittedTexts* const fitted = new TFittedTexts;
    const TCellLineSlots lineSlots = CellLineSlots(p.font(), cell.height(), defaultRowHeight);
    QStringList lines;
    if (folder) {
        lines << text;
    } else if (text.contains(QLatin1Char('\n'))) {
        for (QString line : text.split(QLatin1Char('\n'))) {
            if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
            lines << line;
        }
    } else if (lineSlots.Count > 1 && QFontMetrics(p.font()).horizontalAdvance(text) > r.width()) {
        lines = wrapToWidth(p.font(), text, r.width(), lineSlots.Count);
    } else {
        lines << text;
    }
    const bool cut = lines.size() > lineSlots.Count;
    if (cut) lines.resize(lineSlots.Count);
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        if (cut && i + 1 == lines.size()) line += QChar(0x2026);
        TFittedText& shown = fitted->Fit(p, line, r.width(), folder);
        int x = r.left();
        if (align != TCellAlign::Left) {
            const int room = r.width() - fitted->WidthOf(shown);
            x += align == TCellAlign::Right ? room : room / 2;
        }
        DrawLaidOutLineOnBaseline(p, cell, x, cell.top() + lineSlots.FirstBaseline + i * lineSlots.Pitch, shown.Laid);
    }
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
        // The mark stands on the first line of the row's texts.
        canvas.FillRect(Rect);
        p.setPen(canvas.FontColor);
        drawDataText(p, Rect, text, TCellAlign::Centre, false, ARow > 0 ? g.DefaultRowHeight() : Rect.height());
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
        drawDataText(p, Rect, text, right ? TCellAlign::Right : TCellAlign::Left, IsFolderFrame(*frame),
                     g.DefaultRowHeight());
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
