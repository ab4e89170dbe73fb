// The automatic crop on generated pictures with borders.
#include "model/imaging/autocrop.h"

#include <QPainter>
#include <gtest/gtest.h>

inline void PrintTo(const TTrimRect& r, std::ostream* os)
{
    *os << '(' << r.Left << ',' << r.Top << ',' << r.Right << ',' << r.Bottom << ')';
}

namespace {

// A picture of `size` in `border` colour with a rectangle of `content` colour.
QImage bordered(QSize size, QRect content, QColor border = Qt::white, QColor inside = QColor(30, 30, 60))
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(border);
    QPainter(&image).fillRect(content, inside);
    return image;
}

TEST(AutoCrop, FramesTheContentInsideABorder)
{
    // 100 x 80 with a 10-pixel white border, shown unreduced at (5, 7): the
    // frame ends one past the last content column and row, so the cut keeps them.
    const QImage image = bordered({100, 80}, QRect(10, 10, 80, 60));
    const TTrimRect preview{5, 7, 105, 87};
    EXPECT_EQ(AutoCropFrame(image, preview, preview, 1.0, {}), (TTrimRect{15, 17, 95, 77}));
}

TEST(AutoCrop, SamplesAReducedPreviewAtItsScale)
{
    // 1000 x 500 shown at 400 x 200 (scale 2.5); content 100..899 x 50..449.
    const QImage image = bordered({1000, 500}, QRect(100, 50, 800, 400), QColor(250, 250, 250));
    const TTrimRect preview{1, 51, 401, 251};
    const TTrimRect r = AutoCropFrame(image, preview, preview, 2.5, {});
    EXPECT_EQ(r, (TTrimRect{1 + 40, 51 + 20, 1 + 360, 51 + 180}));
}

TEST(AutoCrop, ToleranceAndLineRatioDecideWhatIsContent)
{
    // A faint band (distance 30 from the border colour) and a dark core.
    QImage image = bordered({100, 100}, QRect(10, 10, 80, 80), Qt::white, QColor(255 - 17, 255 - 17, 255 - 17));
    QPainter(&image).fillRect(QRect(30, 30, 40, 40), Qt::black);
    const TTrimRect preview{0, 0, 100, 100};
    // Distance 29.4 < 32: the band counts as border.
    EXPECT_EQ(AutoCropFrame(image, preview, preview, 1.0, {32, 32}), (TTrimRect{30, 30, 70, 70}));
    // Tolerance 20: the band is content.
    EXPECT_EQ(AutoCropFrame(image, preview, preview, 1.0, {20, 32}), (TTrimRect{10, 10, 90, 90}));
    // A thin line covering 20 of 100 rows is content at 10 percent, not at 32.
    QImage line = bordered({100, 100}, QRect(50, 40, 1, 20));
    EXPECT_EQ(AutoCropFrame(line, preview, preview, 1.0, {32, 10}), (TTrimRect{50, 40, 51, 60}));
    EXPECT_EQ(AutoCropFrame(line, preview, preview, 1.0, {32, 32}), preview);
}

TEST(AutoCrop, EdgesWithoutContentKeepTheirPlace)
{
    const TTrimRect preview{0, 0, 60, 40};
    const TTrimRect frame{3, 4, 50, 30};
    // One colour: nothing moves.
    EXPECT_EQ(AutoCropFrame(bordered({60, 40}, QRect()), preview, frame, 1.0, {}), frame);
    // Content reaching the right and bottom sides: those edges go to the
    // preview's sides, the others to the content.
    EXPECT_EQ(AutoCropFrame(bordered({60, 40}, QRect(20, 10, 40, 30)), preview, frame, 1.0, {}),
              (TTrimRect{20, 10, 60, 40}));
    // No picture, or a preview of no size: the frame stays.
    EXPECT_EQ(AutoCropFrame(QImage(), preview, frame, 1.0, {}), frame);
    EXPECT_EQ(AutoCropFrame(bordered({60, 40}, QRect(20, 10, 5, 5)), TTrimRect{}, frame, 1.0, {}), frame);
}

} // namespace
