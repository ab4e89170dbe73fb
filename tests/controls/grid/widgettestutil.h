/*
 * Builds mouse and wheel events and sends them straight to a widget, and provides a fixture that
 * shows a grid of known geometry so tests can aim at cell pixels. Press, Move and Release all go
 * through SendMouse, and each can carry keyboard modifiers. Wheel reports whether any handler
 * accepted its event.
 */
#pragma once
// Helpers for offscreen widget tests of the grid: sending mouse and wheel events.
#include "controls/vkstrgrid.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWheelEvent>

inline void SendMouse(QWidget* w, QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons buttons,
                      Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    // The global position is mapped from the widget itself, so a handler that reads either the
    // local or the global position sees the same point.
    QMouseEvent e(type, QPointF(pos), QPointF(w->mapToGlobal(pos)), button, buttons, mods);
    QApplication::sendEvent(w, &e);
}

inline void Press(QWidget* w, QPoint p, Qt::KeyboardModifiers mods = Qt::NoModifier, Qt::MouseButton b = Qt::LeftButton)
{
    SendMouse(w, QEvent::MouseButtonPress, p, b, b, mods);
}
inline void Move(QWidget* w, QPoint p, Qt::MouseButtons buttons, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    SendMouse(w, QEvent::MouseMove, p, Qt::NoButton, buttons, mods);
}
inline void Release(QWidget* w, QPoint p, Qt::KeyboardModifiers mods = Qt::NoModifier, Qt::MouseButton b = Qt::LeftButton)
{
    // A release passes NoButton as the held buttons, because no button is down once it is
    // released.
    SendMouse(w, QEvent::MouseButtonRelease, p, b, Qt::NoButton, mods);
}
inline bool Wheel(QWidget* w, int delta)
{
    QWheelEvent e(QPointF(10, 10), QPointF(w->mapToGlobal(QPoint(10, 10))), QPoint(), QPoint(0, delta), Qt::NoButton,
                  Qt::NoModifier, Qt::NoScrollPhase, false);
    // Qt events start out accepted, so the flag is cleared first; the return value then tells only
    // whether the widget took the wheel step.
    e.setAccepted(false);
    QApplication::sendEvent(w, &e);
    return e.isAccepted();
}

// A shown grid with 50 x 20 cells (1-pixel lines) and a 300 x 200 client area.
struct TShownGrid {
    TVkStrGrid grid;
    explicit TShownGrid(int cols = 10, int rows = 20)
    {
        grid.SetDefaultColWidth(50);
        grid.SetDefaultRowHeight(20);
        grid.SetColCount(cols);
        grid.SetRowCount(rows);
        grid.setFrameShape(QFrame::NoFrame);
        // With the vertical bar off, no scroll bar takes width from the 300-pixel client area,
        // which keeps the column pixel positions predictable.
        grid.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        grid.resize(300, 200);
        grid.show();
        // Lets the show and resize take effect before a test sends events at cell positions.
        QApplication::processEvents();
    }
    QWidget* vp() { return grid.viewport(); }
};
