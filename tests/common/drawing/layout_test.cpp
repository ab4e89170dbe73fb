/*
 * Pins two drawing helpers to exact numbers: PrintImageRect, which scales a picture into a page's
 * printable area and can centre it, and the rotated-caption pair, where MakeRotatedLogFont fills a
 * TLogFont from a QFont and an angle and RotatedCaptionPlacement gives a caption's origin and
 * angle beside a rectangle.
 */
#include "common/printlayout.h"
#include "common/rotatedcaption.h"

#include <gtest/gtest.h>

namespace {

TEST(PrintLayout, FitsThePictureWithinMargins)
{
    TPageGeometry landscape{254.0, 50, 50, 2900, 2000};
    TPageGeometry portrait{254.0, 50, 50, 2000, 2900};
    struct Case {
        TPageGeometry page;
        int w, h;
        bool centre;
        // A QRect built from two points keeps its bottom-right corner inclusive, which is why the
        // expected right and bottom edges carry a -1.
        QRect rect;   // left, top, right, bottom as the printer takes it
    };
    const Case cases[] = {
        {landscape, 800, 400, true, QRect(QPoint(50, 300), QPoint(2850 - 1, 1700 - 1))},
        {landscape, 800, 400, false, QRect(QPoint(50, 50), QPoint(2850 - 1, 1450 - 1))},
        {portrait, 400, 800, true, QRect(QPoint(300, 50), QPoint(1700 - 1, 2850 - 1))},
        {portrait, 1900, 2800, false, QRect(50, 50, 1900, 2800)},   // exact fit: the height limits
    };
    // Worked: the centred landscape case expects 2800 by 1400, 3.5 times 800 by 400, leaving 300
    // above and below in the 2000-high page; uncentred, the same rectangle starts at the top
    // margin of 50.
    for (const Case& c : cases) EXPECT_EQ(PrintImageRect(c.page, c.w, c.h, c.centre, 10, 10, 10, 10), c.rect) << c.w;
    // A zero width must give an empty rectangle rather than a scaled one.
    EXPECT_TRUE(PrintImageRect(landscape, 0, 400, true, 10, 10, 10, 10).isEmpty());
}

TEST(RotatedCaption, LogFontAndPlacement)
{
    QFont font(QStringLiteral("A very long family name that has more than thirty-one characters"));
    font.setPointSize(9);
    font.setBold(true);
    font.setItalic(true);
    TLogFont lf;
    MakeRotatedLogFont(lf, font, -90);
    // Escapement is in tenths of a degree: -90 is expected as 2700, while the loop below keeps 450
    // as 4500 and turns -360 into 0.
    EXPECT_EQ(lf.lfEscapement, 2700);
    EXPECT_EQ(lf.lfWeight, 700);
    EXPECT_EQ(lf.lfItalic, 1);
    EXPECT_EQ(lf.lfUnderline, 0);
    EXPECT_EQ(lf.lfHeight, -12);
    EXPECT_EQ(lf.lfClipPrecision, 16);
    EXPECT_EQ(lf.lfCharSet, 1);
    // The long family name is cut to 31 characters.
    EXPECT_EQ(lf.lfFaceName.size(), 31);
    for (const auto& [angle, tenths] : {std::pair{90, 900}, {450, 4500}, {-360, 0}, {0, 0}}) {
        MakeRotatedLogFont(lf, QFont(), angle);
        EXPECT_EQ(lf.lfEscapement, tenths) << angle;
        EXPECT_EQ(lf.lfWeight, 0);
    }

    const TRotatedCaption right = RotatedCaptionPlacement(tpRight, QRect(0, 0, 24, 100), 40, -12);
    EXPECT_EQ(right.Origin, QPoint(21, 30));
    EXPECT_EQ(right.Angle, -90);
    const TRotatedCaption left = RotatedCaptionPlacement(tpLeft, QRect(0, 0, 24, 100), 40, -12);
    EXPECT_EQ(left.Origin, QPoint(3, 70));
    EXPECT_EQ(left.Angle, 90);
    EXPECT_EQ(RotatedCaptionPlacement(tpTop, QRect(10, 0, 100, 20), 40, -12).Origin, QPoint(40, 3));
    EXPECT_EQ(RotatedCaptionPlacement(tpBottom, QRect(10, 0, 100, 20), 40, -12).Origin, QPoint(40, 4));
}

} // namespace
