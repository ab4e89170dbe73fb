/*
 * Converts the millimetre margins to dots at the page's resolution and fits the image into what is
 * left, keeping its aspect ratio. Subtracting the printable-area offset makes the margins count
 * from the paper's edge.
 */
#include "common/printlayout.h"

QRect PrintImageRect(const TPageGeometry& page, int imgW, int imgH, bool centre, int topMm, int bottomMm, int leftMm,
                     int rightMm)
{
    if (imgW <= 0 || imgH <= 0) return QRect();
    const double perMm = page.DotsPerInch / 25.4;
    auto px = [perMm](int mm) { return int(perMm * mm); };
    const int aW = page.PageWidth + 2 * page.OffsetX - px(leftMm) - px(rightMm);
    const int aH = page.PageHeight + 2 * page.OffsetY - px(topMm) - px(bottomMm);
    int x0 = px(leftMm) - page.OffsetX;
    int y0 = px(topMm) - page.OffsetY;
    int w, h;
    // The ratios are compared by cross-multiplying in 64 bits. With an area of 1000x1000 and an
    // image of 200x100, 100000 < 200000, so the width fills: the rectangle is 1000x500, and
    // centring adds 250 to y0.
    if (qint64(aW) * imgH < qint64(aH) * imgW) {
        w = aW;
        h = int(double(aW) / imgW * imgH);
        if (centre) y0 += (aH - h) / 2;
    } else {
        h = aH;
        w = int(double(aH) / imgH * imgW);
        if (centre) x0 += (aW - w) / 2;
    }
    return QRect(x0, y0, w, h);
}
