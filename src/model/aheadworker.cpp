/*
 * Runs each queued run on one thread that lives as long as this object, then hands its report to
 * the run's context thread. Start fills a single queue slot, replacing any run not yet taken. work
 * takes the run, calls Make, marks it finished under the mutex, and posts FDone unless Stop was
 * set. Wait, Made and Cancel read the finished flag under that same mutex.
 */
#include "model/aheadworker.h"

#include "platform/heap.h"

#include <QMetaObject>
#include <utility>

TAheadWorker::TAheadWorker()
    : FWorker([this] { work(); })
{
}

TAheadWorker::~TAheadWorker()
{
    {
        const std::lock_guard lock(FMutex);
        // Set under the mutex, so the worker cannot miss this wake between its check and its wait.
        FQuit = true;
    }
    FWake.notify_one();
    FWorker.join();
}

void TAheadWorker::Start(const std::shared_ptr<TRun>& run, std::function<void()> done)
{
    {
        const std::lock_guard lock(FMutex);
        run->FDone = std::move(done);
        FQueued = run;
    }
    FWake.notify_one();
}

void TAheadWorker::Redirect(const std::shared_ptr<TRun>& run, std::function<void()> done)
{
    std::function<void()> late;
    {
        const std::lock_guard lock(FMutex);
        // Once finished, the worker has already passed the point where it takes FDone, so `done`
        // is posted from here.
        if (run->FFinished) late = std::move(done);
        else run->FDone = std::move(done);
    }
    Post(run->Context, std::move(late));
}

void TAheadWorker::work()
{
    WarmThreadHeap(2 * 1024 * 1024);
    for (;;) {
        std::shared_ptr<TRun> r;
        {
            std::unique_lock lock(FMutex);
            FWake.wait(lock, [this] { return FQuit || FQueued; });
            if (FQuit) return;
            r = std::move(FQueued);
        }
        r->Make();
        std::function<void()> done;
        {
            const std::lock_guard lock(FMutex);
            r->FFinished = true;
            if (!r->Stop.load()) done = std::move(r->FDone);
        }
        FFinished.notify_all();
        Post(r->Context, std::move(done));
    }
}

void TAheadWorker::Wait(const std::shared_ptr<TRun>& run)
{
    // A queued run is made too: waiting is shorter than making it again.
    std::unique_lock lock(FMutex);
    FFinished.wait(lock, [&] { return run->FFinished; });
}

bool TAheadWorker::Made(const std::shared_ptr<TRun>& run)
{
    const std::lock_guard lock(FMutex);
    return run->FFinished && !run->Stop.load();
}

std::function<void()> TAheadWorker::Cancel(const std::shared_ptr<TRun>& run)
{
    run->Stop.store(true);
    std::unique_lock lock(FMutex);
    // A run the worker has not taken yet is simply not made.
    if (FQueued == run) {
        FQueued.reset();
        // Marked finished here so the wait below returns at once, because the worker never takes
        // this run.
        run->FFinished = true;
    }
    FFinished.wait(lock, [&] { return run->FFinished; });
    return std::move(run->FDone);
}

void TAheadWorker::Post(QObject* context, std::function<void()> done)
{
    if (context && done) QMetaObject::invokeMethod(context, std::move(done), Qt::QueuedConnection);
}
