/*
 * Runs the countdown of a self-closing dialog. The thread keeps the dialog's starting caption and
 * queues a caption update to the main thread about once a second. When the time is up, it records
 * the time-out and queues the closing with the time-out result. SetFocusSafe checks a control
 * before giving it the focus.
 */
#include "controls/messagedialogs.h"
#include "common/messagedialogs.h"
#include "common/probes.h"

TMessageDlgThread::TMessageDlgThread(QDialog* dialog, quint32 timeoutMs, int timeoutResult)
    : TThread(true), Dialog(dialog), TimeoutMs(timeoutMs), TimeoutResult(timeoutResult),
      FStartCaption(dialog->windowTitle())
{
}

bool TMessageDlgThread::pause(int ms)
{
    // Sleeps in 50 ms steps so that Terminate is noticed within about 50 ms; a request of 1000 ms
    // is twenty naps.
    for (int slept = 0; slept < ms && !Terminated(); slept += 50) QThread::msleep(50);
    return !Terminated();
}

void TMessageDlgThread::Execute()
{
    const quint32 start = GetTickCount();
    quint32 last = start;
    while (!Terminated()) {
        // The test uses the reading taken before the last pause, so the caption
        // shows 0 for one pass before the dialog closes.
        if (TickCountDiff(last, start) >= TimeoutMs) {
            // Set before the close is queued, so TimedOut already reads true when exec returns
            // from that close.
            FTimedOut.store(true);
            const QPointer<QDialog> dlg = Dialog;
            const int result = TimeoutResult;
            Queue([dlg, result] {
                if (dlg) dlg->done(result);
            });
            break;
        }
        last = GetTickCount();
        const QString caption = CountdownCaption(FStartCaption, TimeoutMs, TickCountDiff(last, start));
        const QPointer<QDialog> dlg = Dialog;
        Queue([dlg, caption] {
            if (dlg) dlg->setWindowTitle(caption);
        });
        if (!pause(1000)) break;
    }
}

bool SetFocusSafe(QWidget* control)
{
    // A control without a parent widget is refused, so a top-level window itself never gets the
    // focus here.
    if (!control || !control->parentWidget() || !control->isVisible() || !control->isEnabled()) return false;
    control->setFocus();
    return true;
}
