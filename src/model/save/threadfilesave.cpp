#include "model/save/threadfilesave.h"

#include "model/save/writerthrottle.h"
#include "model/taglist.h"

#include <QThread>

TThreadFileSave::TThreadFileSave(TSaveSource& source, int startDelayMs)
    : TThread(true), FSource(source), FStartDelay(startDelayMs)
{
}

bool TThreadFileSave::sleepUnlessTerminated(int ms)
{
    for (int slept = 0; slept < ms && !Terminated(); slept += 10) QThread::msleep(unsigned(std::min(10, ms - slept)));
    return !Terminated();
}

void TThreadFileSave::Execute()
{
    setPriority(QThread::LowPriority);
    if (FStartDelay > 0 && !sleepUnlessTerminated(FStartDelay)) return;
    // A limit changed in the options during the run counts from the next run.
    const int threshold = CurrentWriterThreshold();
    while (!Terminated()) {
        if (!WaitForWriterSlot(threshold, kWriterPollMs)) continue;
        TSaveSource::TTake take;
        if (!Synchronize([&] { take = FSource.TakeFirst(); })) return;   // the program is ending
        if (!take.Model) {
            if (!take.Waiting) return;
            sleepUnlessTerminated(20);
            continue;
        }
        bool saved = false, raised = false;
        try {
            saved = take.Model->SaveTags();
        } catch (...) {
            raised = true;
        }
        // A save step that began is settled by its completion message alone:
        // the main thread is told only of one that did not begin, which keeps
        // a run at one synchronised call per file. Told even when the program
        // is ending: the call is then dropped, and the run's end is the
        // window's teardown.
        if (!saved) Synchronize([&] { FSource.HandedOver(take.Model, saved, raised); });
    }
}
