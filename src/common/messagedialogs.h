#pragma once
// Message dialogs that can close themselves: after the given seconds the dialog
// ends with its default button's result, announced by a notice at the end of
// the text and a countdown in the caption. Every message of the program goes
// through MessageDlgTimeout; the dialog itself is shown by the message handler
// the program installs (src/controls/messagebox.cpp), so code without widgets
// can call these functions.
#include "platform/dialogs.h"

#include <QPoint>
#include <QRect>
#include <QString>

// The modal result a time-out gives for a default button (one TMsgDlgBtn flag):
// that button's result; 0 for anything else.
int TimeoutResultOf(unsigned defaultButton);
// "\n\n<N>秒後に自動で閉じます" (Japanese) or "\n\nThis dialog closes after <N> seconds.".
QString ClosingNotice(unsigned seconds, bool japanese);
// The caption while counting down: start + " (remain R sec)", R the remaining
// whole seconds rounded to the nearest, never below 0.
QString CountdownCaption(const QString& startCaption, quint32 timeoutMs, quint32 elapsedMs);
// Top-left corner that centres a dialog of `size` over `reference` (halves
// truncated toward zero).
QPoint CenteredTopLeft(const QRect& reference, const QSize& size);

// Shows a message; with seconds > 0 it closes itself with the default button's
// result. `owner` (a window, may be null) is what the dialog is centred over
// unless `atCursor`.
int MessageDlgTimeout(const QString& text, TMsgDlgType type, TMsgDlgButtons buttons, unsigned defaultButton,
                      QObject* owner, unsigned seconds, bool atCursor);
int MessageDlgCentered(const QString& text, TMsgDlgType type, TMsgDlgButtons buttons, QObject* owner, unsigned seconds);
int MessageDlgAtCursor(const QString& text, TMsgDlgType type, TMsgDlgButtons buttons, unsigned defaultButton,
                       unsigned seconds);
int MessageDlgAtCursorOk(const QString& text, TMsgDlgType type, TMsgDlgButtons buttons, unsigned seconds);
