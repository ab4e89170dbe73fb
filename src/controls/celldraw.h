#pragma once
// Drawing the text or a check box of one grid cell from a cell-drawing
// handler, and the cell hint that shows the full text of a cell too narrow
// to show it.
#include "controls/gridmodel.h"

#include <QGlyphRun>
#include <QList>

class QPainter;
class TVkStrGrid;

// Alignment codes: 0 centred, 1 right-aligned, anything else left-aligned.
void DrawCellText(const TGridCanvas& canvas, int fontPixelHeight, const QRect& rect, const QString& text,
                  int align, bool ellipsis);
void DrawCanvasCellText(const TGridCanvas& canvas, const QRect& rect, const QString& text, int align, bool ellipsis);
void DrawGridCellText(TGridModel& grid, const QRect& rect, const QString& text, int align, bool ellipsis);
void DrawGridCellTextAt(TGridModel& grid, const QRect& rect, int col, int row, int align, bool ellipsis);
void DrawCellTextWrapped(const TGridCanvas& canvas, const QRect& rect, const QString& text, bool centred);
void DrawGridCellTextWrappedAt(TGridModel& grid, const QRect& rect, int col, int row, bool centred);
// Draws a check box filling `rect`, then shrinks `rect` to the box's interior.
void DrawCellCheckBox(TGridModel& grid, QRect& rect, bool checked);

// The pixel height of the canvas's font.
int FontPixelHeight(const QFont& font);
// The text inset of a font height: 2 h / 12 rounded, halves up.
int TextInset(int fontPixelHeight);
// The baseline, counted from a cell's top, on which one line of text stands in
// the middle of a cell `cellHeight` pixels high. Japanese characters come from
// a fallback font whose glyphs sit higher above the baseline than Latin
// letters; laid out on their own each text would stand on its font's line and
// the texts of one row would not line up, so every text of a row takes this
// one baseline, which centres the ink of both scripts.
int TextBaseline(const QFont& font, int cellHeight);
// Where the lines of text of a cell stand, the same for every cell of a row so
// that the lines of a row line up whichever font draws their characters and
// however many lines a cell holds: a row no higher than the grid's default row
// holds one line on the baseline that centres it (TextBaseline); a higher row
// holds its lines from its top, one per font height (the height the automatic
// row heights give each line), each centred in its band.
struct TCellLineSlots {
    int FirstBaseline = 0;   // from the cell's top
    int Pitch = 0;           // from one baseline to the next
    int Count = 1;           // lines whose ink fits in the cell, at least one
};
TCellLineSlots CellLineSlots(const QFont& font, int cellHeight, int defaultRowHeight);
// Draws one line of text in the painter's font from x on the baseline; clipped
// to `clip` when its ink would reach outside it (`fitsWidth`: the caller knows
// the text is no wider than the clip, which spares measuring it).
void DrawTextOnBaseline(QPainter& p, const QRect& clip, int x, int baseline, const QString& text, bool fitsWidth);
// A line of plain text laid out once (LayOutLine), to be drawn again and
// again without laying it out each time.
struct TLaidOutLine {
    QList<QGlyphRun> Runs;
    qreal Ascent = 0;   // from the runs' origin down to their baseline
};
TLaidOutLine LayOutLine(const QString& text, const QFont& font, Qt::LayoutDirection direction);
// The same as DrawTextOnBaseline for a line laid out in the painter's font
// and its layout direction, no wider than the clip: the same pixels.
void DrawLaidOutLineOnBaseline(QPainter& p, const QRect& clip, int x, int baseline, const TLaidOutLine& line);
// Splits a text with its lines greedily to the width (the wrapped drawing).
QStringList WrapTextLines(const QFontMetrics& fm, const QString& text, int width);

// Puts the full text of a cut-off cell into the grid's hint; true when it did.
bool UpdateCellHint(TVkStrGrid& grid, int col, int row, QString text, const QString& extraHint, int margin = -1,
                    int textWidth = -1);
bool UpdateCellHintAtPoint(TVkStrGrid& grid, int X, int Y, int margin = -1, int textWidth = -1);
