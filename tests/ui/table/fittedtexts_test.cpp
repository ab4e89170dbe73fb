// The table's cell texts, fitted and laid out once and kept: a text comes
// back fitted to the width asked for, and texts kept for one font, direction
// are never drawn for another.
#include "ui/table/fittedtexts.h"

#include <QFontMetrics>
#include <QImage>
#include <QRawFont>
#include <gtest/gtest.h>

namespace {

QFont PixelFont(int size)
{
    QFont font;
    font.setPixelSize(size);
    return font;
}

qreal LaidOutSize(const TFittedText& fitted)
{
    return fitted.Laid.Runs.isEmpty() ? 0 : fitted.Laid.Runs.first().rawFont().pixelSize();
}

} // namespace

TEST(FittedTexts, ATextIsFittedToItsWidthAndLaidOutForThePaintersFontAndDirection)
{
    TFittedTexts texts;
    QImage image(200, 40, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    p.setFont(PixelFont(12));
    const QString artist = QStringLiteral("The Performing Artist of Many Songs");
    const int full = QFontMetrics(p.font()).horizontalAdvance(artist);

    // Wide enough: shown whole; narrower: ending in an ellipsis, within the width.
    EXPECT_EQ(texts.Fit(p, artist, full + 10, false).Shown, artist);
    TFittedText& narrow = texts.Fit(p, artist, full / 2, false);
    EXPECT_TRUE(narrow.Shown.endsWith(QChar(0x2026))) << narrow.Shown.toStdString();
    EXPECT_LE(texts.WidthOf(narrow), full / 2);
    // A folder keeps its last component.
    EXPECT_TRUE(texts.Fit(p, QStringLiteral("/music/some/long/folder/Album 26"), 90, true)
                    .Shown.endsWith(QStringLiteral("Album 26")));
    EXPECT_EQ(LaidOutSize(texts.Fit(p, artist, full + 10, false)), 12);

    // Another font or direction: laid out anew.
    p.setFont(PixelFont(20));
    EXPECT_EQ(LaidOutSize(texts.Fit(p, artist, 1000, false)), 20);
    p.setLayoutDirection(Qt::RightToLeft);
    const QString mixed = QString::fromUtf8("שלום world");
    const TFittedText rightToLeft = texts.Fit(p, mixed, 1000, false);
    p.setLayoutDirection(Qt::LeftToRight);
    const TFittedText leftToRight = texts.Fit(p, mixed, 1000, false);
    ASSERT_FALSE(rightToLeft.Laid.Runs.isEmpty());
    EXPECT_NE(rightToLeft.Laid.Runs.first().positions(), leftToRight.Laid.Runs.first().positions());
}
