/*
 * Builds a rotated logical-font record from a Qt font and works out where a tab caption starts
 * inside its tab rectangle, so that the turned text sits centred along the tab.
 */
#include "common/rotatedcaption.h"

#include <cmath>

int LogFontHeight(const QFont& font)
{
    if (font.pixelSize() > 0) return -font.pixelSize();
    // A size in points is turned into pixels at 96 dpi: 9 points give lround(9 × 96 / 72) = 12,
    // stored as -12.
    return -int(std::lround(font.pointSizeF() * 96.0 / 72.0));
}

void MakeRotatedLogFont(TLogFont& lf, const QFont& font, int angle)
{
    // Only negative angles are raised: -90 becomes 270, stored as 2700 tenths.
    int a = angle;
    while (a < 0) a += 360;
    lf = TLogFont();
    lf.lfHeight = LogFontHeight(font);
    lf.lfEscapement = a * 10;
    lf.lfWeight = font.bold() ? 700 : 0;
    lf.lfItalic = font.italic() ? 1 : 0;
    lf.lfUnderline = font.underline() ? 1 : 0;
    lf.lfStrikeOut = font.strikeOut() ? 1 : 0;
    lf.lfCharSet = 1;
    lf.lfClipPrecision = 16;
    lf.lfFaceName = font.family().left(31);
}

TRotatedCaption RotatedCaptionPlacement(TTabPosition position, const QRect& rect, int textWidth, int fontHeight)
{
    const int l = rect.left(), t = rect.top(), r = rect.left() + rect.width(), b = rect.top() + rect.height();
    switch (position) {
    case tpTop: return {QPoint((l + r - textWidth) / 2, t + 3), 0};
    case tpBottom: return {QPoint((l + r - textWidth) / 2, b + fontHeight - 4), 0};
    // Text turned 90 degrees runs upward from its origin, so it starts half its width below the
    // centre: rect (0, 0, 20 × 100) and width 40 give (3, 70), ending at y 30.
    case tpLeft: return {QPoint(l + 3, (t + b + textWidth) / 2), 90};
    case tpRight: return {QPoint(r - 3, (t + b - textWidth) / 2), -90};
    }
    return {QPoint(l, t), 0};
}
