#pragma once
// Owner-drawn tab captions turned by 90 degrees for tabs on the left or right.
#include <QPainter>
#include <QRect>
#include <QWidget>

// Draws the caption of tab `index` of a QTabBar or QTabWidget into `rect`:
// fills the rectangle with the painter's brush, then writes the caption in the
// control's font, turned for side tabs; an active tab is underlined in the
// selection colour. Anything else as `control` draws nothing.
void DrawRotatedTabCaption(QPainter& painter, QWidget* control, int index, const QRect& rect, bool active);
