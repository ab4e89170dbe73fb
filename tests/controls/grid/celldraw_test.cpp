// Cell texts as the grids draw them: a line with Japanese characters, which
// come from a taller fallback font, stands on the same baseline as a Latin one.
#include "controls/celldraw.h"

#include <QImage>
#include <QPainter>
#include <functional>
#include <gtest/gtest.h>

namespace {

// The first and last pixel rows with dark ink in `r` of `image`.
std::pair<int, int> InkRows(const QImage& image, const QRect& r)
{
    int first = -1, last = -1;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (qGray(image.pixel(x, y)) < 128) {
                if (first < 0) first = y;
                last = y;
                break;
            }
    return {first, last};
}

} // namespace

TEST(CellDraw, LatinAndJapaneseTextsOfARowShareOneBaseline)
{
    QFont font;
    font.setPixelSize(12);
    const int lineHeight = QFontMetrics(font).boundingRect(QString::fromUtf8("あ漢")).height() + 1;
    const int cellWidth = 120;
    // Each way a grid draws a cell's text, given the canvas, the cell and the text.
    const std::pair<const char*, std::function<void(TGridCanvas&, const QRect&, const QString&)>> ways[] = {
        {"left with ellipsis", [](TGridCanvas& c, const QRect& r, const QString& t) { DrawCellText(c, 0, r, t, -1, true); }},
        {"left, cut", [](TGridCanvas& c, const QRect& r, const QString& t) { DrawCellText(c, 0, r, t, -1, false); }},
        {"default drawing", [](TGridCanvas& c, const QRect& r, const QString& t) { c.TextRect(r, r.left() + 2, r.top() + 2, t); }},
    };
    // "H" alone, then "H" before Japanese characters that fit, then so many
    // that the text is cut: the "H" stands at the same height every time.
    const QString texts[] = {QStringLiteral("H"), QString::fromUtf8("H漢字"), QString::fromUtf8("H") + QString::fromUtf8("漢").repeated(40)};
    for (const auto& [name, draw] : ways) {
        QImage image(cellWidth * 3, lineHeight + 4, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter p(&image);
        p.setFont(font);
        TGridCanvas canvas;
        canvas.Painter = &p;
        canvas.Font = font;
        canvas.BrushColor = Qt::white;
        canvas.FontColor = Qt::black;
        for (int i = 0; i < 3; ++i) draw(canvas, QRect(i * cellWidth, 0, cellWidth, image.height()), texts[i]);
        p.end();
        const int h = QFontMetrics(font).horizontalAdvance(QStringLiteral("H"));
        // The columns of the "H" only, from the text inset of 2 pixels.
        const auto ink = [&](int i) { return InkRows(image, QRect(i * cellWidth, 0, 2 + h - 1, image.height())); };
        ASSERT_GE(ink(0).first, 0) << name;
        EXPECT_EQ(ink(1), ink(0)) << name;
        EXPECT_EQ(ink(2), ink(0)) << name;
    }
}

// A text laid out once and drawn again must look exactly as the text drawn
// directly: the table draws its cells' texts that way, and any shift of a
// pixel (a baseline off by the font's fractional ascent, a right-to-left run
// laid out the other way, a tab, a fallback font) would show.
TEST(CellDraw, ATextLaidOutOnceIsDrawnPixelForPixelAsTheTextItself)
{
    QFont font;
    font.setPixelSize(13);
    const QString texts[] = {
        QStringLiteral("The Performing Artist"),
        QString::fromUtf8("An Album…"),
        QString::fromUtf8("あ漢アｶ and Latin"),
        QString::fromUtf8("שלום world"),
        QString::fromUtf8("مرحبا 123"),
        QStringLiteral("tab\there"),
        QString::fromUtf8("e\u0301 combining"),
        QStringLiteral("  leading and trailing  "),
        QStringLiteral("<b>not rich</b> &amp;"),
        QString::fromUtf8("\xF0\x9F\x8E\xB5 note"),
        QStringLiteral("fi ffl AV To Wa"),
    };
    const QRect clip(4, 2, 300, 22);
    for (const QString& text : texts) {
        const auto paint = [&](bool laidOut) {
            QImage image(320, 28, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::white);
            QPainter p(&image);
            p.setFont(font);
            p.setPen(Qt::black);
            const int baseline = clip.top() + 16;
            if (laidOut) {
                DrawLaidOutLineOnBaseline(p, clip, clip.left(), baseline, LayOutLine(text, font, p.layoutDirection()));
            } else {
                DrawTextOnBaseline(p, clip, clip.left(), baseline, text, true);
            }
            return image;
        };
        const QImage direct = paint(false);
        EXPECT_EQ(paint(true), direct) << text.toStdString();
        // Something was drawn at all.
        EXPECT_NE(direct, [&] { QImage blank(direct.size(), direct.format()); blank.fill(Qt::white); return blank; }())
            << text.toStdString();
    }
}
