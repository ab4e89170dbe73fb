#pragma once
// Page arithmetic for printing a picture on one page within margins.
#include <QRect>

struct TPageGeometry {
    double DotsPerInch = 0;   // horizontal resolution
    int OffsetX = 0;          // printable area's distance from the paper's edge
    int OffsetY = 0;
    int PageWidth = 0;        // printable area
    int PageHeight = 0;
};

// The rectangle (in printable-area coordinates) for an image of imgW x imgH
// fitted inside margins given in millimetres from the paper's edges, keeping
// its aspect ratio, at the top left or centred. Empty for an empty image.
QRect PrintImageRect(const TPageGeometry& page, int imgW, int imgH, bool centre, int topMm, int bottomMm, int leftMm,
                     int rightMm);
