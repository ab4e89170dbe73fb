/*
 * Geometry helpers for the picture dialog's preview and trim frame. FitPictureToPanel gives the
 * shown bounds and the scale from preview to picture. HoverEdgesAt finds the grabbed edges,
 * DragFrame and MoveEdgeByKey move them inside the preview, and TrimCutFor maps the final frame
 * back to picture pixels with that scale.
 */
#include "model/imaging/picturegeometry.h"

#include <algorithm>
#include <cmath>

namespace {
// Truncates toward zero.
int truncated(double v) { return int(std::trunc(v)); }
// Rounds half up for positive values (2.5 gives 3), but -2.5 gives -2.
int rounded(double v) { return int(std::trunc(v + 0.5)); }
} // namespace

// Example: a 400x300 picture in a 202x102 client leaves 200x100. Ratio 0.75 exceeds 0.5, so height
// limits: h 100, w rounded(133.3) 133. The bounds are (34,1,133,100) and the scale is 400/133.
TPanelFit FitPictureToPanel(const QSize& picture, const QSize& client, const QRect& current)
{
    TPanelFit fit{current, 1.0};
    const int pw = picture.width(), ph = picture.height();
    if (pw <= 0 || ph <= 0) return fit;
    const int aW = client.width() - 2, aH = client.height() - 2;
    if (aW > 0 && aH > 0) {
        const double ratio = double(ph) / double(pw);
        int w, h;
        if (ratio > double(aH) / double(aW)) {
            h = aH >= ph ? ph : aH;
            w = rounded(h / ratio);
        } else {
            w = aW >= pw ? pw : aW;
            h = rounded(ratio * w);
        }
        // A very thin picture still shows one pixel of it.
        w = std::max(w, 1);
        h = std::max(h, 1);
        fit.Bounds = QRect((client.width() - w) / 2, (client.height() - h) / 2, w, h);
    }
    // Without room the scale is taken from `current`, and it stays 1 when that is empty.
    if (fit.Bounds.width() > 0) fit.Scale = double(pw) / double(fit.Bounds.width());
    return fit;
}

// Example: 50% of 333x1 gives 166x1, the zero height raised to 1.
QSize ResizedSize(const QSize& size, double percent)
{
    const double f = percent / 100.0;
    return QSize(std::max(1, truncated(f * size.width())), std::max(1, truncated(f * size.height())));
}

// For a frame spanning x 10..100 the band is x 5..105, so x 97 flags the right edge and x 12 the
// left. In a frame narrower than twice the band, the inner rect is inverted and the right test,
// made first, wins.
int HoverEdgesAt(const QPoint& p, const TTrimRect& r)
{
    const TTrimRect outer{r.Left - TrimGrabBand, r.Top - TrimGrabBand, r.Right + TrimGrabBand, r.Bottom + TrimGrabBand};
    const TTrimRect inner{r.Left + TrimGrabBand, r.Top + TrimGrabBand, r.Right - TrimGrabBand, r.Bottom - TrimGrabBand};
    if (inner.Contains(p) || !outer.Contains(p)) return 0;
    int flags = 0;
    if (p.x() > inner.Right)
        flags |= efRight;
    else if (p.x() < inner.Left && p.x() > outer.Left)
        flags |= efLeft;
    if (p.y() > inner.Bottom)
        flags |= efBottom;
    else if (p.y() > outer.Top && p.y() < inner.Top)
        flags |= efTop;
    return flags;
}

TTrimRect DragFrame(const TTrimRect& frame, int edges, const QPoint& p, const TTrimRect& preview)
{
    if (edges == 0) return frame;
    TTrimRect r = frame;
    // With both horizontal flags the right edge wins; the frame keeps at least one pixel before
    // being clamped into the preview.
    if (edges & efRight)
        r.Right = std::max(p.x(), r.Left + 1);
    else if (edges & efLeft)
        r.Left = std::min(p.x(), r.Right - 1);
    if (edges & efBottom)
        r.Bottom = std::max(p.y(), r.Top + 1);
    else if (edges & efTop)
        r.Top = std::min(p.y(), r.Bottom - 1);
    r.Right = std::min(r.Right, preview.Right);
    r.Left = std::max(r.Left, preview.Left);
    r.Bottom = std::min(r.Bottom, preview.Bottom);
    r.Top = std::max(r.Top, preview.Top);
    return r;
}

// Only an exact single flag moves anything, so a corner (two flags) or a key across the hovered
// edge leaves the frame unchanged.
TTrimRect MoveEdgeByKey(const TTrimRect& frame, int hoverEdges, bool horizontal, int step, const TTrimRect& preview)
{
    if (horizontal) {
        if (hoverEdges == efLeft) return DragFrame(frame, efLeft, QPoint(frame.Left + step, frame.Top), preview);
        if (hoverEdges == efRight) return DragFrame(frame, efRight, QPoint(frame.Right + step, frame.Top), preview);
    } else {
        if (hoverEdges == efTop) return DragFrame(frame, efTop, QPoint(frame.Left, frame.Top + step), preview);
        if (hoverEdges == efBottom) return DragFrame(frame, efBottom, QPoint(frame.Left, frame.Bottom + step), preview);
    }
    return frame;
}

QString FrameSizeText(const TTrimRect& frame, double scale)
{
    // Sides are truncated, unlike TrimCutFor, which rounds.
    return PictureSizeText(QSize(truncated(scale * frame.Width()), truncated(scale * frame.Height())));
}

QString PictureSizeText(const QSize& size)
{
    return QStringLiteral("%1(W) x %2(H) ").arg(size.width()).arg(size.height());
}

// Size and Source are rounded separately, so they can differ by a pixel. Example: scale 2.5, frame
// Left 11 with width 3 and preview Left 10 give a Size width of 8, but Source columns 3 to 10,
// which is 7 wide.
TTrimCut TrimCutFor(const TTrimRect& frame, const TTrimRect& preview, double s, const QSize& picture)
{
    TTrimCut cut;
    cut.Size = QSize(std::max(1, rounded(s * frame.Width())), std::max(1, rounded(s * frame.Height())));
    const int left = std::clamp(rounded(s * (frame.Left - preview.Left)), 0, picture.width());
    const int top = std::clamp(rounded(s * (frame.Top - preview.Top)), 0, picture.height());
    // Right is clamped to at least left (and bottom to at least top), so the Source rectangle
    // never has a negative size.
    const int right = std::clamp(rounded(s * (frame.Right - preview.Left)), left, picture.width());
    const int bottom = std::clamp(rounded(s * (frame.Bottom - preview.Top)), top, picture.height());
    cut.Source = QRect(left, top, right - left, bottom - top);
    return cut;
}
