/*
 * Runs a mouse drag between widgets with a hint window beside the cursor, keeping all state in one
 * global TDragState rather than using Qt's drag and drop. BeginHintDrag ends the control's pending
 * press and calls HintDragStart, which gets or creates the drag object and installs an
 * application-wide event filter. The filter turns mouse moves into HintDragMove and a left
 * release, right press or Escape into HintDragFinish. Registered targets receive enter, move,
 * leave, drop and cancel messages through SendDragMessage. Only one drag runs at a time, because
 * BeginHintDrag returns while dragged is set.
 */
#include "controls/hintdrag.h"

#include "controls/gridcursors.h"

#include <QApplication>
#include <QHash>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QStyle>
#include <QWidget>
#include <cstdlib>

namespace {

// Pixels the cursor must move on either axis before a drag that did not start immediately counts
// as moved.
constexpr int kDragThreshold = 5;

// Takes the mouse for the running drag: every mouse event of the application
// passes here first, as a mouse capture would deliver them.
class TCaptureFilter : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* e) override;
};

struct TDragState {
    // dragged is set from BeginHintDrag until the drag finishes and blocks a second drag;
    // lastDragged keeps the control after the drag ends. Both become null if the widget is
    // destroyed.
    QPointer<QWidget> dragged;
    QPointer<QWidget> lastDragged;
    THintDragObject* object = nullptr;
    // True when HintDragStart created the object itself; HintDragFinish then deletes it, while
    // objects from a start handler are left to their creator.
    bool ownsObject = false;
    QPointer<QWidget> target;
    TCaptureFilter* capture = nullptr;
    QPoint startPoint;
    QPoint dragPoint;
    bool moved = false;
    QString text;
    QString subText;
    QHash<QWidget*, TDragTargetHandler> targets;
    QHash<QWidget*, std::function<THintDragObject*(QWidget*)>> startHandlers;
    QHash<const QWidget*, int> dragCursors;
};

TDragState& State()
{
    static TDragState s;
    return s;
}

bool SendDragMessage(QWidget* target, TDragMessage kind, THintDragObject* obj, QPoint screenPoint)
{
    if (!target) return false;
    const auto it = State().targets.constFind(target);
    if (it == State().targets.constEnd()) return false;
    TDragRec rec;
    // Cancel carries no position; every other message gets the point mapped into the target's
    // coordinates.
    rec.Pos = (kind == dmDragCancel) ? QPoint() : target->mapFromGlobal(screenPoint);
    rec.Source = obj;
    rec.Target = target;
    // The handler's answer matters: for move it picks the cursor, for leave it decides between
    // drop and cancel.
    return (*it)(kind, rec);
}

// The enabled registered target under a screen point.
QWidget* FindDragTarget(QPoint screenPoint, QWidget* under)
{
    // When no widget is found at the point, the widget the mouse event went to, or its child under
    // the point, is tried instead.
    QWidget* w = QApplication::widgetAt(screenPoint);
    if (!w && under) {
        w = under;
        if (QWidget* child = under->childAt(under->mapFromGlobal(screenPoint))) w = child;
    }
    // The walk up stops at the nearest registered ancestor; a disabled one yields null rather than
    // a search further up.
    for (; w; w = w->parentWidget())
        if (State().targets.contains(w)) return w->isEnabled() ? w : nullptr;
    return nullptr;
}

void HintDragMove(QPoint point, QWidget* under = nullptr)
{
    TDragState& s = State();
    if (!s.object) return;
    // E.g. a move of (3,4) from the start point is ignored, while (5,0) starts the drag; once
    // moved, the threshold no longer applies.
    if (!s.moved && std::abs(point.x() - s.startPoint.x()) < kDragThreshold &&
        std::abs(point.y() - s.startPoint.y()) < kDragThreshold)
        return;
    s.moved = true;
    QWidget* newTarget = FindDragTarget(point, under);
    // Leave goes to the old target at the last point and enter to the new one at the new point;
    // either may be null, which SendDragMessage ignores.
    if (newTarget != s.target) {
        SendDragMessage(s.target, dmDragLeave, s.object, s.dragPoint);
        s.target = newTarget;
        s.dragPoint = point;
        SendDragMessage(s.target, dmDragEnter, s.object, point);
    }
    s.dragPoint = point;
    const bool accepted = SendDragMessage(s.target, dmDragMove, s.object, point);
    // With the base object, the cursor is crNoDrop when no target accepted the move, else the
    // control's cursor from SetHintDragCursor or crDrag.
    QGuiApplication::changeOverrideCursor(ScreenCursor(s.object->GetDragCursor(accepted, point)));
    // The hint shows only for objects created here, with subText while Shift or Ctrl is held.
    if (!s.text.isEmpty() && s.ownsObject) {
        const Qt::KeyboardModifiers m = QGuiApplication::queryKeyboardModifiers();
        DragHintWindow().ShowDragHint(m & (Qt::ShiftModifier | Qt::ControlModifier));
    }
}

void HintDragFinish(bool drop)
{
    TDragState& s = State();
    // dragged is cleared first, so HintDragging reports false while the messages below run.
    s.dragged = nullptr;
    THintDragObject* obj = s.object;
    const bool owned = s.ownsObject;
    // Cleanup runs on every exit, exceptions included: it clears object, hides the hint and
    // deletes an owned object after Finished has used it.
    struct Cleanup {
        THintDragObject* obj;
        bool owned;
        ~Cleanup()
        {
            State().object = nullptr;
            DragHintWindow().HideDragHint();
            if (owned) delete obj;
        }
    } cleanup{obj, owned};
    // The filter is removed before anything else so no further events reach it; deleteLater is
    // used because this may run inside that filter's own eventFilter.
    if (s.capture) {
        qApp->removeEventFilter(s.capture);
        s.capture->deleteLater();
        s.capture = nullptr;
        QGuiApplication::restoreOverrideCursor();
    }
    QWidget* target = s.target;
    QPoint targetPoint = target ? target->mapFromGlobal(s.dragPoint) : s.dragPoint;
    // Leave is sent whenever the drag has moved; its answer decides drop or cancel.
    bool accepted = s.moved && SendDragMessage(target, dmDragLeave, obj, s.dragPoint) && drop;
    // object is cleared before drop or cancel, so the filter ignores events those handlers cause.
    s.object = nullptr;
    if (accepted) {
        SendDragMessage(target, dmDragDrop, obj, s.dragPoint);
    } else {
        s.dragPoint = QPoint();
        targetPoint = QPoint();
        SendDragMessage(target, dmDragCancel, obj, QPoint());
    }
    // Finished gets the target-local point on a drop and an empty point on a cancel.
    if (obj) obj->Finished(target, targetPoint, accepted);
    s.target = nullptr;
}

bool TCaptureFilter::eventFilter(QObject* watched, QEvent* e)
{
    TDragState& s = State();
    // With no drag running, the filter passes every event on.
    if (!s.object) return false;
    try {
        switch (e->type()) {
        case QEvent::MouseMove: {
            auto* m = static_cast<QMouseEvent*>(e);
            HintDragMove(m->globalPosition().toPoint(), qobject_cast<QWidget*>(watched));
            // Mouse moves are consumed, so the widgets under the cursor do not see them during the
            // drag.
            return true;
        }
        case QEvent::MouseButtonRelease:
            if (static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
                HintDragFinish(true);
                return true;
            }
            return false;
        case QEvent::MouseButtonPress:
            if (static_cast<QMouseEvent*>(e)->button() == Qt::RightButton) {
                HintDragFinish(false);
                return true;
            }
            return false;
        case QEvent::KeyPress:
            // Escape cancels; other keys leave the drag running.
            if (static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape) {
                HintDragFinish(false);
                return true;
            }
            return false;
        default:
            return false;
        }
    } catch (...) {
        // An exception from a handler still ends the drag as cancelled before it propagates.
        if (s.object) HintDragFinish(false);
        throw;
    }
}

void HintDragStart(QWidget* control, bool immediately)
{
    TDragState& s = State();
    s.dragged = control;
    s.lastDragged = control;
    s.ownsObject = false;
    try {
        THintDragObject* obj = nullptr;
        const auto h = s.startHandlers.constFind(control);
        // A start handler may supply its own object; if none is registered or it returns null, a
        // plain THintDragObject is created and owned here.
        if (h != s.startHandlers.constEnd()) obj = (*h)(control);
        if (!obj) {
            obj = new THintDragObject(control);
            s.ownsObject = true;
        }
        s.object = obj;
        s.target = nullptr;
        s.startPoint = QCursor::pos();
        s.dragPoint = s.startPoint;
        // immediately marks the drag as moved at once, skipping the threshold, and sends the first
        // move right away.
        s.moved = immediately;
        s.capture = new TCaptureFilter;
        qApp->installEventFilter(s.capture);
        // The override cursor pushed here is popped in HintDragFinish together with the filter
        // removal.
        QGuiApplication::setOverrideCursor(QCursor(Qt::ArrowCursor));
        if (immediately) HintDragMove(s.startPoint, control);
    } catch (...) {
        s.dragged = nullptr;
        throw;
    }
}

} // namespace

void RegisterHintDragTarget(QWidget* target, TDragTargetHandler handler)
{
    State().targets.insert(target, std::move(handler));
    // The entry removes itself when the widget is destroyed, so the table drops destroyed widgets.
    QObject::connect(target, &QObject::destroyed, [target] { State().targets.remove(target); });
}

void UnregisterHintDragTarget(QWidget* target)
{
    State().targets.remove(target);
}

void SetHintDragCursor(QWidget* control, int cursorId)
{
    State().dragCursors.insert(control, cursorId);
    QObject::connect(control, &QObject::destroyed, [control] { State().dragCursors.remove(control); });
}

void SetHintDragStartHandler(QWidget* control, std::function<THintDragObject*(QWidget*)> handler)
{
    State().startHandlers.insert(control, std::move(handler));
}

int THintDragObject::GetDragCursor(bool accepted, QPoint) const
{
    // Accepted drags use the control's cursor from SetHintDragCursor, or crDrag when none was set;
    // refused ones show crNoDrop.
    return accepted ? State().dragCursors.value(Control, crDrag) : crNoDrop;
}

void THintDragObject::Finished(QWidget* target, QPoint pos, bool accepted)
{
    if (OnEndDrag) OnEndDrag(Control, target, pos, accepted);
}

void TDragHintWindow::ShowDragHint(bool showSubText)
{
    const TDragState& s = State();
    const QString text = showSubText ? s.subText : s.text;
    const int caption = QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight);
    const QPoint at(s.dragPoint.x() + 32 - caption + 8, s.dragPoint.y() + 32 - caption);
    QRect r = CalcHintRect(1920, text);
    r.setBottom(r.bottom() + 4);
    r.moveTopLeft(at);
    ActivateHint(r, text);
}

void TDragHintWindow::HideDragHint()
{
    ReleaseHandle();
}

TDragHintWindow& DragHintWindow()
{
    // Created on first use and not deleted here.
    static TDragHintWindow* window = new TDragHintWindow;
    return *window;
}

void BeginHintDrag(QWidget* control, bool immediately, const QString& Text, const QString& SubText)
{
    TDragState& s = State();
    // A drag that is already running, or a null control, makes this call do nothing.
    if (s.dragged || !control) return;
    s.dragged = control;
    // The control's own press ends first, as a release at the cursor.
    if (QGuiApplication::mouseButtons() & Qt::LeftButton) {
        const QPoint local = control->mapFromGlobal(QCursor::pos());
        QMouseEvent up(QEvent::MouseButtonRelease, QPointF(local), QPointF(QCursor::pos()), Qt::LeftButton,
                       Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(control, &up);
    }
    s.text = Text;
    s.subText = SubText;
    // The release handler may have cancelled the drag; the start goes ahead only while dragged
    // still names this control.
    if (s.dragged == control) HintDragStart(control, immediately);
}

void EndHintDrag(QWidget* control, bool drop)
{
    // Only the widget that started the running drag can end it.
    if (HintDragging(control)) HintDragFinish(drop);
}

void CancelHintDrag()
{
    if (State().object) HintDragFinish(false);
    // dragged is cleared even without an object, undoing a BeginHintDrag that set it but never
    // started.
    State().dragged = nullptr;
}

bool HintDragging(QWidget* control)
{
    const TDragState& s = State();
    return s.dragged && s.object && s.dragged == control;
}

QString GetHintDragText()
{
    return State().text;
}

QString GetHintDragSubText()
{
    return State().subText;
}

QString GetHintDragAutoText()
{
    const Qt::KeyboardModifiers m = QGuiApplication::queryKeyboardModifiers();
    // Shift always picks subText; Ctrl picks it only when subText is non-empty.
    if ((m & Qt::ShiftModifier) || ((m & Qt::ControlModifier) && !State().subText.isEmpty())) return State().subText;
    return State().text;
}

QWidget* GetLastDragControl()
{
    return State().lastDragged;
}
