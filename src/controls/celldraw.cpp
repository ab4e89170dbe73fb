#include "controls/celldraw.h"

#include "controls/gridutils.h"
#include "controls/vkstrgrid.h"

#include <QApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTextLayout>
#include <QToolTip>
#include <cmath>

int FontPixelHeight(const QFont& font)
{
    return QFontInfo(font).pixelSize();
}

int TextInset(int h)
{
    return int(2.0 * h / 12.0 + 0.5);
}

namespace {

// The ink of a line of text above and below its baseline, Latin and Japanese
// together, and the height of a line; measured once per font: a table paints
// many cells in one font.
struct TLineInk {
    int Above = 0;
    int Below = 0;
    int Height = 0;
};

const TLineInk& lineInk(const QFont& font)
{
    // A font's key is a text built on each call: it is compared only when
    // the font is not a copy of the last one measured (a grid paints all
    // its cells with copies of one font). The last font is never destroyed:
    // a font outliving the application may not be destroyed safely.
    static QFont* lastFont = nullptr;
    static QString lastKey;
    static TLineInk ink;
    if (lastFont && font.isCopyOf(*lastFont)) return ink;
    if (lastFont) *lastFont = font;
    else lastFont = new QFont(font);
    if (font.key() != lastKey) {
        const QFontMetrics fm(font);
        const QRect latin = fm.tightBoundingRect(QStringLiteral("Hdgjy"));
        const QRect japanese = fm.tightBoundingRect(QStringLiteral("あ漢アｶ"));
        ink.Above = std::max({-latin.top(), -japanese.top(), 0});
        ink.Below = std::max({latin.bottom() + 1, japanese.bottom() + 1, fm.descent(), 0});
        ink.Height = TextLineHeight(font);
        lastKey = font.key();
    }
    return ink;
}

} // namespace

int TextBaseline(const QFont& font, int cellHeight)
{
    const TLineInk& ink = lineInk(font);
    return (cellHeight - ink.Above - ink.Below) / 2 + ink.Above;
}

TCellLineSlots CellLineSlots(const QFont& font, int cellHeight, int defaultRowHeight)
{
    TCellLineSlots lineSlots;
    if (cellHeight <= defaultRowHeight) {
        lineSlots.FirstBaseline = TextBaseline(font, cellHeight);
        lineSlots.Pitch = cellHeight;
        return lineSlots;
    }
    const TLineInk& ink = lineInk(font);
    lineSlots.Pitch = std::max(1, QFontMetrics(font).height());
    lineSlots.FirstBaseline = TextBaseline(font, lineSlots.Pitch);
    lineSlots.Count = std::max(1, (cellHeight - lineSlots.FirstBaseline - ink.Below) / lineSlots.Pitch + 1);
    return lineSlots;
}

namespace {

// Whether a line's ink on the baseline stays within the clip from top to bottom.
bool inkInsideVertically(const TLineInk& ink, const QRect& clip, int baseline)
{
    return baseline - ink.Above >= clip.top() && baseline + ink.Below <= clip.top() + clip.height();
}

// Runs `draw` clipped to `clip` unless `inside`.
template <class TDraw>
void drawClippedUnless(QPainter& p, const QRect& clip, bool inside, TDraw draw)
{
    if (inside) {
        draw();
        return;
    }
    p.save();
    p.setClipRect(clip, Qt::IntersectClip);
    draw();
    p.restore();
}

} // namespace

void DrawTextOnBaseline(QPainter& p, const QRect& clip, int x, int baseline, const QString& text, bool fitsWidth)
{
    const TLineInk& ink = lineInk(p.font());
    const bool inside = inkInsideVertically(ink, clip, baseline) &&
                        (fitsWidth || (x >= clip.left() && x + QFontMetrics(p.font()).horizontalAdvance(text) <=
                                                               clip.left() + clip.width()));
    drawClippedUnless(p, clip, inside, [&] { p.drawText(QPoint(x, baseline), text); });
}

TLaidOutLine LayOutLine(const QString& text, const QFont& font, Qt::LayoutDirection direction)
{
    // As QPainter::drawText lays out a text drawn at a point: one line, in
    // the painter's direction, tabs at the same stops.
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    option.setTextDirection(direction);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    TLaidOutLine laid;
    if (!line.isValid()) return laid;
    laid.Runs = layout.glyphRuns();
    laid.Ascent = line.ascent();
    return laid;
}

void DrawLaidOutLineOnBaseline(QPainter& p, const QRect& clip, int x, int baseline, const TLaidOutLine& line)
{
    const TLineInk& ink = lineInk(p.font());
    drawClippedUnless(p, clip, inkInsideVertically(ink, clip, baseline), [&] {
        const QPointF origin(x, baseline - line.Ascent);
        for (const QGlyphRun& run : line.Runs) p.drawGlyphRun(origin, run);
    });
}

void DrawCellText(const TGridCanvas& canvas, int fontPixelHeight, const QRect& rect, const QString& text,
                  int align, bool ellipsis)
{
    if (!canvas.Painter) return;
    QPainter& p = *canvas.Painter;
    const int h = fontPixelHeight > 0 ? fontPixelHeight : FontPixelHeight(p.font());
    const int inset = std::max(2, TextInset(h));
    const int top = rect.height() >= h + 4 ? rect.top() + 1 : rect.top();
    const QRect textRect = EdgeRect(rect.left() + inset, top, RectRight(rect) - inset, RectBottom(rect));
    canvas.FillRect(rect);
    if (text.isEmpty() || textRect.width() <= 0) return;
    const QFontMetrics fm(p.font());
    p.setPen(canvas.FontColor);
    if (text.contains(QLatin1Char('\n'))) {
        const int flags = Qt::AlignTop | Qt::TextWordWrap |
                          (align == 0 ? Qt::AlignHCenter : align == 1 ? Qt::AlignRight : Qt::AlignLeft);
        p.drawText(textRect, flags, text);
        return;
    }
    // One line stands, from the top of the text rectangle, on the baseline
    // that Latin and Japanese texts share (see TextBaseline).
    const QString shown = ellipsis ? fm.elidedText(text, Qt::ElideRight, textRect.width()) : text;
    const int width = fm.horizontalAdvance(shown);
    int x = textRect.left();
    if (width <= textRect.width()) {
        if (align == 0) x += (textRect.width() - width) / 2;
        else if (align == 1) x += textRect.width() - width;
    }
    const int baseline = top + TextBaseline(p.font(), std::min(textRect.height(), lineInk(p.font()).Height));
    DrawTextOnBaseline(p, textRect, x, baseline, shown, width <= textRect.width());
}

void DrawCanvasCellText(const TGridCanvas& canvas, const QRect& rect, const QString& text, int align, bool ellipsis)
{
    DrawCellText(canvas, canvas.Painter ? FontPixelHeight(canvas.Painter->font()) : 0, rect, text, align, ellipsis);
}

void DrawGridCellText(TGridModel& grid, const QRect& rect, const QString& text, int align, bool ellipsis)
{
    DrawCanvasCellText(grid.Canvas, rect, text, align, ellipsis);
}

void DrawGridCellTextAt(TGridModel& grid, const QRect& rect, int col, int row, int align, bool ellipsis)
{
    DrawGridCellText(grid, rect, grid.Cells(col, row), align, ellipsis);
}

QStringList WrapTextLines(const QFontMetrics& fm, const QString& text, int width)
{
    QStringList lines;
    int start = 0;
    int fitting = 0;   // length of the last piece that fitted
    for (int len = 1; start + len <= text.size(); ++len) {
        if (fm.horizontalAdvance(text.mid(start, len)) < width) {
            fitting = len;
            continue;
        }
        if (fitting == 0) break;   // not even one character fits: the rest is the last line
        lines << text.mid(start, fitting);
        start += fitting;
        fitting = 0;
        len = 0;
    }
    if (start < text.size()) lines << text.mid(start);
    return lines;
}

void DrawCellTextWrapped(const TGridCanvas& canvas, const QRect& rect, const QString& text, bool centred)
{
    if (!canvas.Painter) return;
    QPainter& p = *canvas.Painter;
    const QStringList lines = WrapTextLines(QFontMetrics(p.font()), text, rect.width() - 4);
    QString joined;
    for (const QString& l : lines) joined += l + QLatin1String("\r\n");
    canvas.FillRect(rect);
    p.setPen(canvas.FontColor);
    // Without the no-prefix flag "&" marks the next character as underlined.
    p.drawText(rect.adjusted(2, 2, -2, -2),
               Qt::AlignTop | Qt::TextWordWrap | Qt::TextShowMnemonic | (centred ? Qt::AlignHCenter : Qt::AlignLeft),
               joined);
}

void DrawGridCellTextWrappedAt(TGridModel& grid, const QRect& rect, int col, int row, bool centred)
{
    DrawCellTextWrapped(grid.Canvas, rect, grid.Cells(col, row), centred);
}

void DrawCellCheckBox(TGridModel& grid, QRect& rect, bool checked)
{
    if (grid.Canvas.Painter) {
        QStyleOptionButton opt;
        opt.rect = rect;
        opt.state = QStyle::State_Enabled | (checked ? QStyle::State_On : QStyle::State_Off);
        QApplication::style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &opt, grid.Canvas.Painter);
    }
    // The box's interior: the frame takes two pixels on each side.
    rect.adjust(2, 2, -2, -2);
}

bool UpdateCellHint(TVkStrGrid& grid, int col, int row, QString text, const QString& extraHint, int margin,
                    int textWidth)
{
    if (!grid.ShowHint) return false;
    if (col < 0 || row < 0 || col >= grid.ColCount() || row >= grid.RowCount()) {
        grid.Hint = extraHint;
        return false;
    }
    if (text.isEmpty()) text = grid.Cells(col, row).replace(QLatin1String("\\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('|'), QChar(0x2502));
    // A resting mouse over the same cell costs this one comparison.
    if (grid.Hint == text) return false;
    if (margin < 0) margin = TextInset(FontPixelHeight(grid.Font));
    QToolTip::hideText();
    const QRect cell = grid.CellRect(col, row);
    if (textWidth < 0) textWidth = QFontMetrics(grid.Font).horizontalAdvance(text);
    const int room = RectRight(cell) - 2 * margin - cell.left() - grid.GridLineWidth();
    if (room > textWidth) {
        grid.Hint = extraHint;
        return false;
    }
    if (!extraHint.isEmpty()) text += QLatin1Char('|') + extraHint;
    grid.Hint = text;
    return true;
}

bool UpdateCellHintAtPoint(TVkStrGrid& grid, int X, int Y, int margin, int textWidth)
{
    const TGridCoord c = grid.MouseToCell(X, Y);
    if (c.Y < 0) {
        grid.Hint.clear();
        return false;
    }
    const QString text = grid.Cells(c.X, c.Y).replace(QLatin1String("\\n"), QLatin1String("\n"));
    return UpdateCellHint(grid, c.X, c.Y, text, QString(), margin, textWidth);
}
