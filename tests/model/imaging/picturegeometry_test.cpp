// Geometry of the picture dialog: fitting the preview, the trim frame's
// edges, drags and keys, and the cut a frame stands for.
#include "model/imaging/picturegeometry.h"

#include <gtest/gtest.h>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const TTrimRect& r, std::ostream* os)
{
    *os << '(' << r.Left << ',' << r.Top << ',' << r.Right << ',' << r.Bottom << ')';
}

namespace {

TEST(FitPictureToPanel, FitsKeepingTheRatioWithoutEnlarging)
{
    struct Case {
        QSize picture, client;
        QRect bounds;
        double scale;
    } cases[] = {
        {{1000, 500}, {402, 302}, {1, 51, 400, 200}, 2.5},      // wide: the width decides
        {{100, 50}, {402, 302}, {151, 126, 100, 50}, 1.0},      // small: unreduced, centred
        {{500, 1000}, {402, 302}, {126, 1, 150, 300}, 500.0 / 150.0},   // tall: the height decides
        {{400, 300}, {402, 302}, {1, 1, 400, 300}, 1.0},        // exactly the room
        {{20000, 1}, {402, 302}, {1, 150, 400, 1}, 50.0},       // a thin picture keeps one pixel
    };
    for (const Case& c : cases) {
        const TPanelFit fit = FitPictureToPanel(c.picture, c.client, QRect(7, 7, 7, 7));
        EXPECT_EQ(fit.Bounds, c.bounds) << c.picture.width() << "x" << c.picture.height();
        EXPECT_DOUBLE_EQ(fit.Scale, c.scale) << c.picture.width() << "x" << c.picture.height();
    }
}

TEST(FitPictureToPanel, APanelWithoutRoomOrAnEmptyPictureKeepsTheBounds)
{
    // No division by zero and no infinite scale: the bounds stay, the scale follows them.
    const TPanelFit narrow = FitPictureToPanel({1000, 500}, {2, 302}, QRect(0, 0, 100, 50));
    EXPECT_EQ(narrow.Bounds, QRect(0, 0, 100, 50));
    EXPECT_DOUBLE_EQ(narrow.Scale, 10.0);
    const TPanelFit none = FitPictureToPanel({1000, 500}, {0, 0}, QRect());
    EXPECT_DOUBLE_EQ(none.Scale, 1.0);
    const TPanelFit empty = FitPictureToPanel({0, 0}, {402, 302}, QRect(3, 3, 10, 10));
    EXPECT_EQ(empty.Bounds, QRect(3, 3, 10, 10));
    EXPECT_DOUBLE_EQ(empty.Scale, 1.0);
}

TEST(ResizedSize, TruncatesEachSideAndKeepsOnePixel)
{
    EXPECT_EQ(ResizedSize({640, 480}, 50), QSize(320, 240));
    EXPECT_EQ(ResizedSize({100, 100}, 33.3), QSize(33, 33));
    EXPECT_EQ(ResizedSize({640, 480}, 100), QSize(640, 480));
    EXPECT_EQ(ResizedSize({50, 3}, 1), QSize(1, 1));
}

TEST(TrimFrame, HoverFindsTheEdgesInTheBandAroundTheBorder)
{
    const TTrimRect f{100, 100, 200, 180};   // inner 105..195 x 105..175, outer 95..205 x 95..185
    struct Case {
        QPoint p;
        int edges;
    } cases[] = {
        {{150, 140}, 0},                    // inside, away from the border
        {{90, 140}, 0},                     // outside the band
        {{150, 186}, 0},
        {{198, 140}, efRight},
        {{195, 140}, 0},                    // on inner's right side: not beyond it
        {{100, 140}, efLeft},
        {{95, 140}, 0},                     // on outer's left side: not beyond it
        {{150, 178}, efBottom},
        {{150, 102}, efTop},
        {{198, 178}, efRight | efBottom},
        {{101, 101}, efLeft | efTop},
        {{198, 101}, efRight | efTop},
        {{101, 178}, efLeft | efBottom},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HoverEdgesAt(c.p, f), c.edges) << c.p.x() << "," << c.p.y();
}

TEST(TrimFrame, DragsStayInsideThePreviewAndNeverCross)
{
    const TTrimRect preview{10, 20, 410, 320};
    const TTrimRect f{50, 60, 300, 250};
    EXPECT_EQ(DragFrame(f, efRight, {350, 0}, preview), (TTrimRect{50, 60, 350, 250}));
    EXPECT_EQ(DragFrame(f, efRight | efBottom, {500, 400}, preview), (TTrimRect{50, 60, 410, 320}));
    EXPECT_EQ(DragFrame(f, efLeft | efTop, {0, 0}, preview), (TTrimRect{10, 20, 300, 250}));
    EXPECT_EQ(DragFrame(f, 0, {0, 0}, preview), f);
    // Across the opposite edge: one pixel stays.
    EXPECT_EQ(DragFrame(f, efLeft, {400, 0}, preview), (TTrimRect{299, 60, 300, 250}));
    EXPECT_EQ(DragFrame(f, efBottom, {0, 30}, preview), (TTrimRect{50, 60, 300, 61}));
}

TEST(TrimFrame, KeysMoveOnlyASingleRememberedEdge)
{
    const TTrimRect preview{0, 0, 400, 300};
    const TTrimRect f{50, 60, 399, 250};
    EXPECT_EQ(MoveEdgeByKey(f, efRight, true, 1, preview), (TTrimRect{50, 60, 400, 250}));
    // Never beyond the preview's right side.
    EXPECT_EQ(MoveEdgeByKey(MoveEdgeByKey(f, efRight, true, 1, preview), efRight, true, 1, preview),
              (TTrimRect{50, 60, 400, 250}));
    EXPECT_EQ(MoveEdgeByKey(f, efLeft, true, -1, preview), (TTrimRect{49, 60, 399, 250}));
    EXPECT_EQ(MoveEdgeByKey(f, efTop, false, 1, preview), (TTrimRect{50, 61, 399, 250}));
    EXPECT_EQ(MoveEdgeByKey(f, efBottom, false, -1, preview), (TTrimRect{50, 60, 399, 249}));
    // Corners, the other direction's edges and no edge move nothing.
    EXPECT_EQ(MoveEdgeByKey(f, efRight | efBottom, true, 1, preview), f);
    EXPECT_EQ(MoveEdgeByKey(f, efTop, true, 1, preview), f);
    EXPECT_EQ(MoveEdgeByKey(f, efLeft, false, 1, preview), f);
    EXPECT_EQ(MoveEdgeByKey(f, 0, false, 1, preview), f);
}

TEST(TrimFrame, StatusTruncatesWhileTheCutRounds)
{
    const TTrimRect preview{1, 51, 401, 251};   // 1000 x 500 shown at scale 2.5
    const TTrimRect frame{11, 61, 112, 161};    // 101 x 100 preview pixels
    EXPECT_EQ(FrameSizeText(frame, 2.5), "252(W) x 250(H) ");
    const TTrimCut cut = TrimCutFor(frame, preview, 2.5, {1000, 500});
    EXPECT_EQ(cut.Size, QSize(253, 250));
    EXPECT_EQ(cut.Source, QRect(25, 25, 253, 250));   // 2.5 x 10 + 0.5 = 25.5, truncated
    // A frame at the preview's far edges stays inside the picture.
    const TTrimCut whole = TrimCutFor(preview, preview, 2.5, {1000, 500});
    EXPECT_EQ(whole.Source, QRect(0, 0, 1000, 500));
    EXPECT_EQ(PictureSizeText({640, 480}), "640(W) x 480(H) ");
}

} // namespace
