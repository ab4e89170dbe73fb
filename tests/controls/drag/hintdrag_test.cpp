/*
 * Tests the hint drag by sending synthetic mouse and key events to a small scene. Scene builds a
 * shown window with a source and a target. The target's callback logs each message as "kind x,y"
 * and returns the scene's accept flag. A drag starts with BeginHintDrag. Target messages appear
 * only once the cursor moves past a threshold, and the drag ends on a release (drop, or cancel if
 * refused) or on Escape (cancel).
 */
#include "controls/hintdrag.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

struct Scene {
    QWidget window;
    // Owned by the window, so it is freed with the scene.
    QWidget* source;
    QWidget* target;
    QStringList log;
    // What the target callback answers; false makes a release end in cancel instead of drop.
    bool accept = true;
    QList<bool> finished;
    QList<QWidget*> finishedTargets;
    Scene()
    {
        window.resize(400, 200);
        source = new QWidget(&window);
        source->setGeometry(0, 0, 100, 100);
        target = new QWidget(&window);
        target->setGeometry(200, 0, 100, 100);
        window.show();
        // Lets the shown window settle so that mapToGlobal and mapFromGlobal give real screen
        // positions.
        QApplication::processEvents();
        RegisterHintDragTarget(target, [this](TDragMessage kind, const TDragRec& rec) {
            // The log relies on the message kinds being the values 0 to 4 in this order.
            static const char* names[] = {"enter", "leave", "move", "drop", "cancel"};
            log << QString("%1 %2,%3").arg(names[kind]).arg(rec.Pos.x()).arg(rec.Pos.y());
            return accept;
        });
        SetHintDragStartHandler(source, [this](QWidget* c) -> THintDragObject* {
            Q_UNUSED(c);
            // A start handler that returns no object.
            return nullptr;   // the drag makes its own object
        });
    }
    void MouseTo(QWidget* w, QPoint global, Qt::MouseButtons buttons = Qt::LeftButton)
    {
        // A move event carries NoButton as its own button, while buttons says which are held, as
        // during a drag.
        QMouseEvent e(QEvent::MouseMove, QPointF(w->mapFromGlobal(global)), QPointF(global), Qt::NoButton, buttons,
                      Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }
    void Button(QWidget* w, QEvent::Type type, QPoint global, Qt::MouseButton b)
    {
        QMouseEvent e(type, QPointF(w->mapFromGlobal(global)), QPointF(global), b,
                      type == QEvent::MouseButtonPress ? Qt::MouseButtons(b) : Qt::MouseButtons(), Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }
};

} // namespace

TEST(HintDrag, DragFromSourceToTargetAndDrop)
{
    Scene s;
    BeginHintDrag(s.source, false, "Text", "Sub");
    ASSERT_TRUE(HintDragging(s.source));
    EXPECT_FALSE(HintDragging(s.target));
    BeginHintDrag(s.target, false, "Other", "Other");   // one drag at a time
    // The refused second start leaves the first drag's text in place.
    EXPECT_EQ(GetHintDragText(), "Text");
    const QPoint start = QCursor::pos();
    s.MouseTo(s.target, start + QPoint(4, 4));   // below the threshold
    EXPECT_TRUE(s.log.isEmpty());
    const QPoint over = s.target->mapToGlobal(QPoint(50, 40));
    s.MouseTo(s.target, over);
    const QPoint local = s.target->mapFromGlobal(over);
    const QString at = QString("%1,%2").arg(local.x()).arg(local.y());
    // The first move past the threshold sends enter and then move, both with the same local point.
    EXPECT_EQ(s.log, QStringList({"enter " + at, "move " + at}));
    EXPECT_TRUE(DragHintWindow().isVisible());
    EXPECT_EQ(DragHintWindow().text(), "Text");
    s.Button(s.target, QEvent::MouseButtonRelease, over, Qt::LeftButton);
    // Release over an accepting target sends leave and then drop at the last position.
    EXPECT_EQ(s.log.mid(2), QStringList({"leave " + at, "drop " + at}));
    EXPECT_FALSE(HintDragging(s.source));
    EXPECT_FALSE(DragHintWindow().isVisible());
    // The source stays recorded as the last dragged control after the drop.
    EXPECT_EQ(GetLastDragControl(), s.source);
}

TEST(HintDrag, EscapeCancelsAndRefusalCancels)
{
    Scene s;
    BeginHintDrag(s.source, true, "Text", "");
    const QPoint over = s.target->mapToGlobal(QPoint(30, 30));
    s.MouseTo(s.target, over);
    ASSERT_TRUE(s.log.contains(QString("enter %1,%2").arg(s.target->mapFromGlobal(over).x()).arg(s.target->mapFromGlobal(over).y())));
    QKeyEvent other(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
    QApplication::sendEvent(s.target, &other);
    EXPECT_TRUE(HintDragging(s.source));   // other keys leave the drag running
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(s.target, &esc);
    EXPECT_FALSE(HintDragging(s.source));
    // A cancel carries position 0,0 and comes right after leave.
    EXPECT_EQ(s.log.last(), "cancel 0,0");
    EXPECT_TRUE(s.log[s.log.size() - 2].startsWith("leave"));

    // A target that refuses gets cancel instead of drop.
    s.log.clear();
    s.accept = false;
    // A new drag can start on the same scene once the previous one is cancelled.
    BeginHintDrag(s.source, true, "Text", "");
    s.MouseTo(s.target, over);
    s.Button(s.target, QEvent::MouseButtonRelease, over, Qt::LeftButton);
    EXPECT_EQ(s.log.last(), "cancel 0,0");
    EXPECT_FALSE(s.log.join(' ').contains("drop"));
}

TEST(HintDrag, ReleaseBeforeMovingEndsWithoutTargetMessages)
{
    Scene s;
    bool endAccepted = true;
    QWidget* endTarget = s.source;
    // Replaces the scene's handler with one that returns its own object. On end, the object
    // records the target and the result and then deletes itself.
    SetHintDragStartHandler(s.source, [&](QWidget* c) -> THintDragObject* {
        auto* obj = new THintDragObject(c);
        obj->OnEndDrag = [&, obj](QWidget*, QWidget* target, QPoint, bool accepted) {
            endTarget = target;
            endAccepted = accepted;
            delete obj;   // supplied by the control: the control frees it
        };
        return obj;
    });
    BeginHintDrag(s.source, false, "Text", "Sub");
    // Releases at the current cursor position with no move in between, so no target is ever
    // entered.
    s.Button(s.source, QEvent::MouseButtonRelease, QCursor::pos(), Qt::LeftButton);
    EXPECT_TRUE(s.log.isEmpty());
    EXPECT_FALSE(endAccepted);
    // With no target reached, OnEndDrag gets a null target and accepted false.
    EXPECT_EQ(endTarget, nullptr);
    EXPECT_FALSE(HintDragging(s.source));
}
