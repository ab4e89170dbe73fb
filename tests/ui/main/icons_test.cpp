// Tool-bar icons against the window behind them: light icons on a dark
// palette, dark ones on a light palette, and icons made before the palette
// changed follow it.
#include "ui/main/icons.h"

#include <QApplication>
#include <QImage>
#include <QPalette>
#include <gtest/gtest.h>

namespace {

// The mean lightness of the drawn (opaque) pixels of `icon`.
int inkLightness(const QIcon& icon)
{
    const QImage image = icon.pixmap(32, 32).toImage().convertToFormat(QImage::Format_ARGB32);
    qint64 sum = 0, count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.alpha() < 128) continue;
            sum += c.lightness();
            ++count;
        }
    return count ? int(sum / count) : -1;
}

void setWindowColour(const QPalette& base, const QColor& window, const QColor& text)
{
    QPalette p = base;
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::ButtonText, text);
    QApplication::setPalette(p);
}

TEST(Icons, FollowTheLightnessOfThePalette)
{
    const QPalette original = QApplication::palette();
    setWindowColour(original, QColor(239, 239, 239), Qt::black);
    InstallIconTheme();
    const QIcon undo = ThemeIcon(QStringLiteral("edit-undo"));
    ASSERT_FALSE(undo.isNull());
    EXPECT_LT(inkLightness(undo), 110);

    setWindowColour(original, QColor(45, 45, 48), QColor(230, 230, 230));
    EXPECT_GT(inkLightness(undo), 150);   // an icon made before the change
    EXPECT_GT(inkLightness(ThemeIcon(QStringLiteral("edit-cut"))), 150);

    setWindowColour(original, QColor(239, 239, 239), Qt::black);
    EXPECT_LT(inkLightness(undo), 110);
    QApplication::setPalette(original);
}

} // namespace
