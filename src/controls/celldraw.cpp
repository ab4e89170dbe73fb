#include "controls/celldraw.h"

#include "controls/vkstrgrid.h"

#include <QApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>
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

int TextBaseline(const QFont& font, int cellHeight)
{
    // Measured once per font: a table paints many cells in one font.
    static QString lastKey;
    static int above = 0, below = 0;
    if (font.key() != lastKey) {
        const QFontMetrics fm(font);
        const QRect latin = fm.tightBoundingRect(QStringLiteral("Hdgjy"));
        const QRect japanese = fm.tightBoundingRect(QStringLiteral("あ漢アｶ"));
        above = std::max({-latin.top(), -japanese.top(), 0});
        below = std::max({latin.bottom() + 1, japanese.bottom() + 1, fm.descent(), 0});
        lastKey = font.key();
    }
    return (cellHeight - above - below) / 2 + above;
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
    const bool multiLine = text.contains(QLatin1Char('\n'));
    if (!multiLine && (align == 0 || align == 1) && fm.horizontalAdvance(text) > textRect.width()) align = -1;
    int flags = Qt::AlignTop | (align == 0 ? Qt::AlignHCenter : align == 1 ? Qt::AlignRight : Qt::AlignLeft);
    QString shown = text;
    if (multiLine) flags |= Qt::TextWordWrap;
    else {
        flags |= Qt::TextSingleLine;
        if (ellipsis) shown = fm.elidedText(text, Qt::ElideRight, textRect.width());
    }
    p.setPen(canvas.FontColor);
    p.drawText(textRect, flags, shown);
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
