#pragma once
// Keeping a window inside the work area of the monitor that holds its centre.
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QVector>

struct TMonitorArea {
    QRect Bounds;     // the whole monitor
    QRect WorkArea;   // without task bars and panels
};

// The new top-left corner for a window of `size` asked to stand at `topLeft`:
// the first monitor whose bounds contain the window's centre decides; each
// coordinate goes to the monitor's edge when the window starts before the work
// area or is larger than it, to the work area's far edge minus the size when it
// would pass that edge, and stays otherwise. (0, 0) when no monitor holds the
// centre.
QPoint ClampToMonitorWorkArea(const QPoint& topLeft, const QSize& size, const QVector<TMonitorArea>& monitors);
