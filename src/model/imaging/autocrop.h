#pragma once
// The automatic crop of the picture dialog: places the trim frame around the
// part of the picture that differs from its border colour (the colour of the
// top-left pixel).
#include "model/imaging/picturegeometry.h"

#include <QImage>

struct TAutoCropSettings {
    int ColorTolerance = 32;   // 20..120: a pixel differs when its RGB distance is at least this
    int LineRatio = 32;        // 10..60 percent: a line is content when more of it differs
};

// The frame around the content of `picture`, shown at `preview` with `scale`
// (picture pixel = preview offset x scale). Columns are searched from the
// right, then from the left up to the right edge found; rows from the bottom,
// then from the top, over the columns of the new frame. Right and Bottom lie
// one past the last content column and row. An edge without a content line
// keeps its place in `frame`; an empty picture or preview changes nothing.
TTrimRect AutoCropFrame(const QImage& picture, const TTrimRect& preview, const TTrimRect& frame, double scale,
                        const TAutoCropSettings& settings);
