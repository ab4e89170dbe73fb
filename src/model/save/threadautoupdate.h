#pragma once
// The refresh of files changed on disk: a worker that watches the files the
// tag table shows and, when another program changed one (its modification
// time moved more than 5 whole seconds from the time its tags were read, or
// the cue sheet its tracks were read from changed),
// reads it again keeping the user's pending edits, drops its tag-cache entry
// and refreshes its row.
//
// A pass asks only the files that may have changed: the folders of the shown
// files are watched through the system's change reports (TShownFileWatch),
// and a folder that cannot be watched is asked file by file, as every folder
// once was.
//
// The worker never touches the table or a model the main thread may free: it
// takes a list of the shown files (handle, path, time at read) on the main
// thread when the rows changed, takes the files it is to ask as they are now
// once per pass, tests the times on its own, and for a changed file asks
// the main thread to hold the model (Hold: still shown, not busy; the model is
// then kept alive) before it re-reads it. The re-read builds a fresh model off
// the main thread and swaps it in there (TTagList::ReloadKeepingEdits).
#include "model/cuesheetstamps.h"
#include "model/tree/treenode.h"
#include "platform/datetime.h"
#include "platform/thread.h"

#include <QList>
#include <QString>
#include <condition_variable>
#include <functional>
#include <mutex>

class TShownFileWatch;
class TTagList;

struct TAutoUpdateHost {
    struct TShownFile {
        TNodeHandle Node;
        QString FileName;
        TDateTime AgeAtRead = 0;
        // The cue sheet its tracks came from, when it has one beside it: a
        // change of the sheet is a change of the file.
        TCueSheetStamps CueSheetAtRead;
        // Written since it was read by a save through another path to it
        // (TTagList::WrittenThroughAnotherPath): read again whatever its time.
        bool WrittenElsewhere = false;
    };
    // Main thread: the files of the table's rows, top to bottom.
    std::function<QList<TShownFile>()> ShownFiles;
    // Main thread: a number that changes whenever ShownFiles may give another
    // list or another file may count as written elsewhere (rows shown,
    // sorted or dropped, files saved or moved). Empty: listed every pass.
    std::function<quint64()> ShownStamp;
    // Main thread: the files of `nodes` as they are now, in the same order;
    // an empty FileName for a node that is gone. Empty: as last listed.
    std::function<QList<TShownFile>(const QList<TNodeHandle>& nodes)> CurrentFiles;
    // Whether a folder lies on a network file system, where other clients'
    // changes are never reported (empty: the mount table decides).
    std::function<bool(const QString& folder)> IsNetworkFolder;
    // Main thread: the model of the node when it is still open and may be
    // re-read now, held until Refreshed; null otherwise.
    std::function<TTagList*(TNodeHandle node)> Hold;
    // Main thread: after the re-read of a held model (its cache entry is
    // dropped, its row refreshed when shown); the hold ends.
    std::function<void(TNodeHandle node, TTagList* model)> Refreshed;
    int PassPauseMs = 1000;
    int ReloadDelayMs = 500;
};

// Whether a file's time on disk moved more than 5 whole seconds from `ageAtRead`;
// false when the time cannot be read.
bool FileChangedSince(const QString& fileName, TDateTime ageAtRead);

class TThreadAutoUpdate : public TThread {
public:
    // Created running, at idle priority. The creator keeps it, asks it to stop
    // at closing and joins it (the platform's worker registry does).
    explicit TThreadAutoUpdate(TAutoUpdateHost host);

protected:
    void Execute() override;
    void TerminateRequested() override;

private:
    bool sleepUnlessTerminated(int ms);
    // One pass; false when the program is closing.
    bool pass(TShownFileWatch& watch);
    // Re-reads one file when it changed; false when the program is closing.
    // `changed` tells whether it counted as changed.
    bool treat(const TAutoUpdateHost::TShownFile& file, bool& changed);
    TAutoUpdateHost FHost;
    quint64 FStamp = 0;
    bool FListed = false;
    std::mutex FSleepMutex;
    std::condition_variable FWake;
};
