#pragma once
// The countdown of a self-closing message dialog, and giving the focus only to
// a control that can take it.
#include "platform/thread.h"

#include <QDialog>
#include <QPointer>

// Counts down on a thread of its own and hands every change of the dialog (the
// caption, the closing with the time-out result) to the main thread, where it
// is carried out only while the dialog still exists. The dialog stays owned by
// whoever shows it; Terminate() stops the countdown within a short moment.
class TMessageDlgThread : public TThread {
public:
    TMessageDlgThread(QDialog* dialog, quint32 timeoutMs, int timeoutResult);

    // True once the countdown has closed the dialog.
    bool TimedOut() const { return FTimedOut.load(); }

protected:
    void Execute() override;

private:
    QPointer<QDialog> Dialog;
    const quint32 TimeoutMs;
    const int TimeoutResult;
    const QString FStartCaption;
    std::atomic<bool> FTimedOut{false};
    // Sleeps up to `ms`, waking early when told to stop; false when stopped.
    bool pause(int ms);
};

// Gives `control` the focus when it lies on a window and it and all its parents
// are visible and enabled; false (and the focus unchanged) otherwise.
bool SetFocusSafe(QWidget* control);
