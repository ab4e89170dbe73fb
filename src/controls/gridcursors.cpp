/*
 * Maps the controls' cursor indexes to Qt cursors. A few negative indexes map to Qt's standard
 * shapes. The program's own indexes map to cursors built once from XPM resources, with each hot
 * spot read from its image's header. Any other index falls back to the arrow.
 */
#include "controls/gridcursors.h"

#include <QFile>
#include <QHash>
#include <QPixmap>

namespace {

struct OwnCursor {
    int index;
    const char* resource;
};

// The cursor resources; their hot spots are part of the images.
const OwnCursor kOwnCursors[] = {
    {crVkBoldCross, ":/controls/VkBoldCrossCursor.xpm"},
    {crVkBoldCrossPlus, ":/controls/VkBoldCrossPlusCursor.xpm"},
    {crVkUpDown, ":/controls/VkUpDownCursor.xpm"},
    {crVkDragPlus, ":/controls/VkDragPlusCursor.xpm"},
};

// Hot spot written in the XPM header ("w h colours chars x y").
QPoint XpmHotSpot(const QString& path)
{
    // Only the first quoted line is read: its fifth and sixth fields give the hot spot. A file
    // that can't be opened, or a header with fewer than six fields, gives (0, 0).
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {0, 0};
    while (!f.atEnd()) {
        const QByteArray line = f.readLine().trimmed();
        if (!line.startsWith('"')) continue;
        // Takes the text between the opening quote and the next quote, then splits it on single
        // spaces.
        const QList<QByteArray> parts = line.mid(1, line.indexOf('"', 1) - 1).split(' ');
        if (parts.size() >= 6) return {parts[4].toInt(), parts[5].toInt()};
        return {0, 0};
    }
    return {0, 0};
}

QHash<int, QCursor>& Table()
{
    // Built on first use. A resource that fails to load is left out, so ScreenCursor gives the
    // arrow for it and ScreenCursorLoaded reports false.
    static QHash<int, QCursor> table = [] {
        QHash<int, QCursor> t;
        for (const OwnCursor& c : kOwnCursors) {
            const QPixmap pm(QString::fromLatin1(c.resource));
            if (pm.isNull()) continue;
            const QPoint hot = XpmHotSpot(QString::fromLatin1(c.resource));
            t.insert(c.index, QCursor(pm, hot.x(), hot.y()));
        }
        return t;
    }();
    return table;
}

} // namespace

QCursor ScreenCursor(int index)
{
    switch (index) {
    case crIBeam: return QCursor(Qt::IBeamCursor);
    case crHourGlass: return QCursor(Qt::WaitCursor);
    case crDrag: return QCursor(Qt::DragMoveCursor);
    case crNoDrop: return QCursor(Qt::ForbiddenCursor);
    case crHSplit: return QCursor(Qt::SplitHCursor);
    case crVSplit: return QCursor(Qt::SplitVCursor);
    default: break;
    }
    const auto it = Table().constFind(index);
    return it != Table().constEnd() ? *it : QCursor(Qt::ArrowCursor);
}

bool ScreenCursorLoaded(int index)
{
    return Table().contains(index);
}
