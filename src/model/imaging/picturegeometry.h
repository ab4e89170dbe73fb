#pragma once
// Geometry of the picture dialog's preview and trim frame, without widgets.
//
// All positions are integers in the client coordinates of the preview panel.
// A TTrimRect has Right and Bottom one past its last pixel (width = Right -
// Left), unlike QRect, whose right() is the last pixel.
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

struct TTrimRect {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
    bool Contains(const QPoint& p) const { return Left <= p.x() && p.x() < Right && Top <= p.y() && p.y() < Bottom; }
    QRect ToRect() const { return QRect(Left, Top, Width(), Height()); }
    static TTrimRect FromRect(const QRect& r) { return {r.x(), r.y(), r.x() + r.width(), r.y() + r.height()}; }
    bool operator==(const TTrimRect&) const = default;
};

// Where a picture of `picture` size is shown in a panel of client size `client`:
// inside the client less one pixel on every side, keeping the aspect ratio,
// never enlarged, centred. `Scale` is picture width / shown width (1 or more).
// A panel without room (client 2 pixels or less) or an empty picture keeps
// `current` as the bounds.
struct TPanelFit {
    QRect Bounds;
    double Scale = 1.0;
};
TPanelFit FitPictureToPanel(const QSize& picture, const QSize& client, const QRect& current);

// The working size after a reduction to `percent` (1 to 100) of `size`:
// each side truncated, and at least one pixel.
QSize ResizedSize(const QSize& size, double percent);

// ---- the trim frame -----------------------------------------------------------------
// Edges of the frame: at most one horizontal and one vertical flag.
enum TEdgeFlag : int { efRight = 0x0001, efLeft = 0x0010, efBottom = 0x0100, efTop = 0x1000 };
// Width of the band around the frame's border in which an edge can be grabbed.
inline constexpr int TrimGrabBand = 5;

// The edges under the point `p` for the frame `frame`: 0 inside the frame
// (away from its border) or outside the band around it.
int HoverEdgesAt(const QPoint& p, const TTrimRect& frame);

// The frame after the grabbed `edges` were dragged to `p`: the right (else the
// left) edge takes p's x, the bottom (else the top) edge takes p's y; the frame
// stays inside `preview` and at least one pixel wide and high.
TTrimRect DragFrame(const TTrimRect& frame, int edges, const QPoint& p, const TTrimRect& preview);

// The frame after a Ctrl+arrow key: `step` -1 or +1 moves the single edge that
// `hoverEdges` names (left/right for a horizontal key, top/bottom for a
// vertical one); corners and other flags move nothing.
TTrimRect MoveEdgeByKey(const TTrimRect& frame, int hoverEdges, bool horizontal, int step, const TTrimRect& preview);

// The frame's size in picture pixels while it is dragged: "W(W) x H(H) ",
// truncated.
QString FrameSizeText(const TTrimRect& frame, double scale);
// "W(W) x H(H) " of a picture.
QString PictureSizeText(const QSize& size);

// The cut of the working picture that a frame stands for: the source rectangle
// in the picture (rounded) and the size of the cut picture (rounded).
struct TTrimCut {
    QRect Source;
    QSize Size;
};
TTrimCut TrimCutFor(const TTrimRect& frame, const TTrimRect& preview, double scale, const QSize& picture);
