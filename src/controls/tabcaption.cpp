/*
 * Draws a tab caption turned for its side. The tab bar's shape or the tab widget's position is
 * mapped to a TTabPosition. The text width and the font height go to RotatedCaptionPlacement, and
 * the painter is moved to the returned origin and turned by its angle before writing. The
 * painter's state is saved and restored around all of this, so the caller's pen, font and
 * transform come back unchanged.
 */
#include "controls/tabcaption.h"
#include "common/rotatedcaption.h"

#include <QTabBar>
#include <QTabWidget>

namespace {

// Rounded and triangular shapes of one side map to the same position; the north shapes and any
// other value give tpTop.
TTabPosition positionOf(QTabBar::Shape shape)
{
    switch (shape) {
    case QTabBar::RoundedSouth:
    case QTabBar::TriangularSouth: return tpBottom;
    case QTabBar::RoundedWest:
    case QTabBar::TriangularWest: return tpLeft;
    case QTabBar::RoundedEast:
    case QTabBar::TriangularEast: return tpRight;
    default: return tpTop;
    }
}

// North and any value not listed give tpTop.
TTabPosition positionOf(QTabWidget::TabPosition p)
{
    switch (p) {
    case QTabWidget::South: return tpBottom;
    case QTabWidget::West: return tpLeft;
    case QTabWidget::East: return tpRight;
    default: return tpTop;
    }
}

} // namespace

void DrawRotatedTabCaption(QPainter& painter, QWidget* control, int index, const QRect& rect, bool active)
{
    QString caption;
    TTabPosition position = tpTop;
    if (auto* bar = qobject_cast<QTabBar*>(control)) {
        caption = bar->tabText(index);
        position = positionOf(bar->shape());
    } else if (auto* pages = qobject_cast<QTabWidget*>(control)) {
        caption = pages->tabText(index);
        position = positionOf(pages->tabPosition());
    } else {
        return;
    }
    QFont font = control->font();
    const int width = QFontMetrics(font).horizontalAdvance(caption);
    painter.save();
    // The caller's brush clears the whole cell before the caption is written over it.
    painter.fillRect(rect, painter.brush());
    if (active) {
        font.setUnderline(true);
        // Only the pen takes the selection colour; the fill above has already used the brush.
        painter.setPen(control->palette().color(QPalette::Highlight));
    }
    painter.setFont(font);
    // The width is the unturned length of the text; placement uses it together with the font
    // height to fit the turned text into rect.
    const TRotatedCaption place = RotatedCaptionPlacement(position, rect, width, LogFontHeight(font));
    painter.translate(place.Origin);
    painter.rotate(-place.Angle);   // the angle counts counter-clockwise, the painter clockwise
    // The origin is the top of the text cell, as the caption's box starts there.
    painter.drawText(QPoint(0, QFontMetrics(font).ascent()), caption);
    painter.restore();
}
