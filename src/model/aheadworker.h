#pragma once
// One thread, kept for its owner's life, that makes runs one at a time ahead
// of a view that will take their results (the order of a table's rows, the
// filter lists of a view, the pictures of the current file). Started with its
// heap as the owner is made: a thread started for each run began 1 to 9 ms
// late on some machines, and made its heap on the run's time. The owner keeps the run it started last; a new
// run replaces a queued one that has not started.
#include <QObject>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class TAheadWorker {
public:
    // What a run makes, and where its report goes. The worker's thread calls
    // Make(), which reads and writes only the run's own members; the owner
    // looks at them once Wait has returned.
    struct TRun {
        virtual ~TRun() = default;
        virtual void Make() = 0;
        std::atomic<bool> Stop{false};
        QObject* Context = nullptr;   // outlives the run: the owner's owner

    private:
        friend class TAheadWorker;
        std::function<void()> FDone;   // guarded by the worker's mutex until posted
        bool FFinished = false;        // guarded too: the worker is done with the run
    };

    TAheadWorker();
    TAheadWorker(const TAheadWorker&) = delete;
    TAheadWorker& operator=(const TAheadWorker&) = delete;
    ~TAheadWorker();

    // Queues `run`. `done` runs in a later turn of the run's context's thread
    // once the run is made, unless it was stopped or the context is gone by then.
    void Start(const std::shared_ptr<TRun>& run, std::function<void()> done);
    // The run's report goes to `done` instead, at once when it was made already.
    void Redirect(const std::shared_ptr<TRun>& run, std::function<void()> done);
    // Waits until the worker has made `run` (or left it stopped).
    void Wait(const std::shared_ptr<TRun>& run);
    // Whether the worker has made `run` and it was not stopped: Wait would
    // not wait.
    bool Made(const std::shared_ptr<TRun>& run);
    // Stops the run (a run not started yet is not made), waits until the
    // worker has left it, and gives its report when that was not posted.
    std::function<void()> Cancel(const std::shared_ptr<TRun>& run);
    // Runs `done` in a later turn of `context`'s thread; Qt drops the call when
    // the context is gone by then.
    static void Post(QObject* context, std::function<void()> done);

private:
    void work();

    std::mutex FMutex;
    std::condition_variable FWake, FFinished;
    std::shared_ptr<TRun> FQueued;   // guarded by FMutex
    bool FQuit = false;              // guarded by FMutex
    // Declared last: it starts once everything it uses is there.
    std::thread FWorker;
};
