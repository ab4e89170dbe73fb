#pragma once
// The program's own in-window drag of a control with a hint window beside the
// cursor (a text, or a second text while Shift or Ctrl is held). It runs beside
// Qt's drag and drop: after a press the drag starts once the mouse has moved 5
// pixels, follows the mouse until the left button is released (drop) or the
// right button is pressed or Escape is typed (cancel), and sends enter, leave,
// move, drop and cancel messages to the drop targets under the cursor. One
// drag runs at a time.
#include "controls/hintwindow.h"

#include <QPoint>
#include <QString>
#include <functional>

class QWidget;

enum TDragMessage { dmDragEnter, dmDragLeave, dmDragMove, dmDragDrop, dmDragCancel };

class THintDragObject;

// What a target receives: the point in the target's client coordinates, the
// drag object and the target.
struct TDragRec {
    QPoint Pos;
    THintDragObject* Source = nullptr;
    QWidget* Target = nullptr;
};

// A drop target answers a message; true accepts the drag.
using TDragTargetHandler = std::function<bool(TDragMessage kind, const TDragRec& rec)>;
void RegisterHintDragTarget(QWidget* target, TDragTargetHandler handler);
void UnregisterHintDragTarget(QWidget* target);

// The drag object of a running drag: the dragged control, the cursor shown
// for an accepting or refusing target, and the end notification.
class THintDragObject {
public:
    explicit THintDragObject(QWidget* control) : Control(control) {}
    virtual ~THintDragObject() = default;
    QWidget* Control;
    std::function<void(QWidget* control, QWidget* target, QPoint pos, bool accepted)> OnEndDrag;
    virtual int GetDragCursor(bool accepted, QPoint pos) const;
    virtual void Finished(QWidget* target, QPoint pos, bool accepted);
};

// The cursor a drag from `control` shows over a target that accepts it
// (crDrag unless set).
void SetHintDragCursor(QWidget* control, int cursorId);

// A control may supply its own drag object when a drag starts (OnStartDrag);
// such an object is not freed by the drag and shows no hint window.
void SetHintDragStartHandler(QWidget* control, std::function<THintDragObject*(QWidget*)> handler);

class TDragHintWindow : public THintWindow {
public:
    virtual void ShowDragHint(bool showSubText);
    virtual void HideDragHint();
};

void BeginHintDrag(QWidget* control, bool immediately, const QString& Text, const QString& SubText);
void EndHintDrag(QWidget* control, bool drop);
void CancelHintDrag();
bool HintDragging(QWidget* control);
QString GetHintDragText();
QString GetHintDragSubText();
// SubText while Shift is held, or while Ctrl is held and SubText is not empty; else Text.
QString GetHintDragAutoText();
QWidget* GetLastDragControl();
// The hint window (for tests and owners).
TDragHintWindow& DragHintWindow();
