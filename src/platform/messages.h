#pragma once
// Window messages posted between threads and the main window. A posted message
// is a QEvent whose type is the message number, carrying two parameters; the
// main window handles it in its event() override.
#include <QEvent>
#include <QObject>

constexpr int WM_USER = 0x0400;
// Posted when one file's save ends: WParam = the file's tag model, LParam = result code.
constexpr int WM_TAGWRITER_DONE = WM_USER + 101;   // 1125

class TPostedMessage : public QEvent {
public:
    TPostedMessage(int msg, void* wParam, qintptr lParam)
        : QEvent(QEvent::Type(msg)), Msg(msg), WParam(wParam), LParam(lParam) {}
    int Msg;
    void* WParam;
    qintptr LParam;
};

// The object that receives messages addressed to the main window.
void SetMainWindowTarget(QObject* target);
QObject* MainWindowTarget();
// Posts a message to `target` (the main window when null). Safe from any thread.
// Returns false when there is no receiver.
bool PostMessage(QObject* target, int msg, void* wParam, qintptr lParam);
