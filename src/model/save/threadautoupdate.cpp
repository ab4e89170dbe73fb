#include "model/save/threadautoupdate.h"

#include "model/taglist.h"

#include <QThread>
#include <cmath>

bool FileChangedSince(const QString& fileName, TDateTime ageAtRead)
{
    TDateTime now;
    if (!FileAgeDateTime(fileName, now)) return false;
    // Whole seconds of the difference, counted from milliseconds (a day
    // fraction in a double is a few microseconds off).
    const qint64 ms = std::llround(std::fabs(now - ageAtRead) * 86400000.0);
    return ms / 1000 > 5;
}

TThreadAutoUpdate::TThreadAutoUpdate(TAutoUpdateHost host) : TThread(false), FHost(std::move(host))
{
    Start();
}

bool TThreadAutoUpdate::sleepUnlessTerminated(int ms)
{
    for (int slept = 0; slept < ms && !Terminated(); slept += 10) QThread::msleep(unsigned(std::min(10, ms - slept)));
    return !Terminated();
}

void TThreadAutoUpdate::Execute()
{
    // The lowest priority, not the idle one: an idle thread runs on Linux
    // only while no other thread wants a processor, so on a busy machine the
    // watch, and a save waiting for a file it holds, would stall for as long
    // as the machine stays busy.
    setPriority(QThread::LowestPriority);
    while (!Terminated()) {
        QList<TAutoUpdateHost::TShownFile> shown;
        if (!Synchronize([&] { shown = FHost.ShownFiles(); })) return;
        for (const auto& file : std::as_const(shown)) {
            if (Terminated()) return;
            try {
                if (!file.WrittenElsewhere) {
                    if (!FileChangedSince(file.FileName, file.AgeAtRead) &&
                        !CueSheetChangedSince(file.FileName, file.CueSheetAtRead))
                        continue;
                    // Another program may still be writing it.
                    if (!sleepUnlessTerminated(FHost.ReloadDelayMs)) return;
                }
                TTagList* model = nullptr;
                if (!Synchronize([&] { model = FHost.Hold(file.Node); })) return;
                if (!model) continue;
                try {
                    model->ReloadKeepingEdits(false);
                } catch (...) {
                }
                Synchronize([&] { FHost.Refreshed(file.Node, model); });
            } catch (...) {
                // One file's trouble never ends the watch.
            }
        }
        if (!sleepUnlessTerminated(FHost.PassPauseMs)) return;
    }
}
