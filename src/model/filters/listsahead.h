#pragma once
// The filter lists of a view built on a thread of its own before the view
// shows them (BuildFilterItemsOfKeys over the view's files). The window
// answers meanwhile and the view takes the lists ready-made. The thread is
// kept for the owner's life and started with its heap as the owner is made:
// a thread started for each view cost 1 to 9 ms before it ran on some
// machines, on the time of a view that waits for it.
#include "model/filters/filteritems.h"
#include "settings/options.h"

#include <QObject>
#include <QStringList>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class TListsAhead {
public:
    TListsAhead();
    TListsAhead(const TListsAhead&) = delete;
    TListsAhead& operator=(const TListsAhead&) = delete;
    ~TListsAhead();

    // Starts building the lists of `keys` over `files` (a run started before
    // is dropped). `done` runs in a later turn of `context`'s thread once the
    // run has ended, built or not, unless it was dropped or `context` is gone
    // by then. The context outlives the run: it is the object that holds
    // this one. The files' models are read under their locks, and must stay
    // until the run has ended or been cancelled.
    void Start(std::vector<TFilterSource> files, QStringList keys, std::shared_ptr<const TOptions> options,
               QObject* context, std::function<void()> done);
    // The lists of the run started last (lists[k] for keys[k]), waiting for
    // it to end if need be; false when there is no run or it built nothing.
    // The run is gone after the call either way.
    bool Take(std::vector<TFilterItems>& lists);
    // Stops the run and waits until the thread has left it.
    void Cancel();
    // A run was started and neither taken nor cancelled.
    bool Running() const { return FRun != nullptr; }

private:
    struct TRun {
        std::vector<TFilterSource> Files;
        QStringList Keys;
        std::shared_ptr<const TOptions> Options;
        QObject* Context = nullptr;
        std::function<void()> Done;
        std::atomic<bool> Stop{false};
        std::vector<TFilterItems> Lists;
        bool Built = false;
        bool Finished = false;   // guarded by FMutex: the thread is done with the run
    };
    // Waits until the thread is done with `run` (or drops it unstarted).
    void waitFor(const std::shared_ptr<TRun>& run);
    void work();

    std::shared_ptr<TRun> FRun;   // the run started last (the owner's thread)
    std::mutex FMutex;
    std::condition_variable FWake, FFinished;
    std::shared_ptr<TRun> FQueued;   // guarded by FMutex
    bool FQuit = false;              // guarded by FMutex
    // Declared last: it starts once everything it uses is there.
    std::thread FWorker;
};
