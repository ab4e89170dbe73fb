#include "common/monitorclamp.h"

// One coordinate: `pos` and `extent` of the window, the monitor's start, and
// the work area's start and extent.
static int clampAxis(int pos, int extent, int monitorStart, int workStart, int workExtent)
{
    if (pos < workStart || extent > workExtent) return monitorStart;
    if (pos + extent > workStart + workExtent) return workStart + workExtent - extent;
    return pos;
}

QPoint ClampToMonitorWorkArea(const QPoint& topLeft, const QSize& size, const QVector<TMonitorArea>& monitors)
{
    const QPoint centre(topLeft.x() + size.width() / 2, topLeft.y() + size.height() / 2);
    for (const TMonitorArea& m : monitors) {
        if (!m.Bounds.contains(centre)) continue;
        return QPoint(clampAxis(topLeft.x(), size.width(), m.Bounds.left(), m.WorkArea.left(), m.WorkArea.width()),
                      clampAxis(topLeft.y(), size.height(), m.Bounds.top(), m.WorkArea.top(), m.WorkArea.height()));
    }
    return QPoint(0, 0);
}
