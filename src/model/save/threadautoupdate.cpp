#include "model/save/threadautoupdate.h"

#include "model/save/shownfilewatch.h"
#include "model/taglist.h"

#include <QThread>
#include <chrono>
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

void TThreadAutoUpdate::TerminateRequested()
{
    std::lock_guard lock(FSleepMutex);
    FWake.notify_all();
}

bool TThreadAutoUpdate::sleepUnlessTerminated(int ms)
{
    std::unique_lock lock(FSleepMutex);
    FWake.wait_for(lock, std::chrono::milliseconds(ms), [this] { return Terminated(); });
    return !Terminated();
}

void TThreadAutoUpdate::Execute()
{
    // The lowest priority, not the idle one: an idle thread runs on Linux
    // only while no other thread wants a processor, so on a busy machine the
    // watch, and a save waiting for a file it holds, would stall for as long
    // as the machine stays busy.
    setPriority(QThread::LowestPriority);
    TShownFileWatch watch(FHost.IsNetworkFolder);
    while (!Terminated()) {
        if (!pass(watch)) return;
        if (!sleepUnlessTerminated(FHost.PassPauseMs)) return;
    }
}

bool TThreadAutoUpdate::pass(TShownFileWatch& watch)
{
    QList<TAutoUpdateHost::TShownFile> listed;
    bool relisted = false;
    if (!Synchronize([&] {
            const quint64 stamp = FHost.ShownStamp ? FHost.ShownStamp() : 0;
            if (FListed && FHost.ShownStamp && stamp == FStamp) return;
            listed = FHost.ShownFiles();
            FStamp = stamp;
            relisted = true;
        }))
        return false;
    if (relisted) {
        FListed = true;
        watch.SetShownFiles(listed);
    }
    const QList<int> rows = watch.FilesToQuery();
    if (rows.isEmpty()) return true;
    QList<TAutoUpdateHost::TShownFile> files;
    if (FHost.CurrentFiles) {
        QList<TNodeHandle> nodes;
        nodes.reserve(rows.size());
        for (int row : rows) nodes << watch.ShownFiles()[row].Node;
        if (!Synchronize([&] { files = FHost.CurrentFiles(nodes); })) return false;
    } else {
        for (int row : rows) files << watch.ShownFiles()[row];
    }
    for (qsizetype k = 0; k < files.size() && k < rows.size(); ++k) {
        if (Terminated()) return false;
        if (files[k].FileName.isEmpty()) continue;   // no longer open
        bool changed = false;
        if (!treat(files[k], changed)) return false;
        if (changed) watch.NoteChanged(rows[k]);
    }
    return true;
}

bool TThreadAutoUpdate::treat(const TAutoUpdateHost::TShownFile& file, bool& changed)
{
    try {
        if (!file.WrittenElsewhere) {
            if (!FileChangedSince(file.FileName, file.AgeAtRead) &&
                !CueSheetChangedSince(file.FileName, file.CueSheetAtRead))
                return true;
            // Another program may still be writing it.
            if (!sleepUnlessTerminated(FHost.ReloadDelayMs)) return false;
        }
        changed = true;
        TTagList* model = nullptr;
        if (!Synchronize([&] { model = FHost.Hold(file.Node); })) return false;
        if (!model) return true;
        try {
            model->ReloadKeepingEdits(false);
        } catch (...) {
        }
        Synchronize([&] { FHost.Refreshed(file.Node, model); });
    } catch (...) {
        // One file's trouble never ends the watch.
    }
    return true;
}
