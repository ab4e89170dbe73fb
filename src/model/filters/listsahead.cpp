#include "model/filters/listsahead.h"

#include "platform/heap.h"

#include <QMetaObject>
#include <utility>

TListsAhead::TListsAhead()
    : FWorker([this] { work(); })
{
}

TListsAhead::~TListsAhead()
{
    Cancel();
    {
        const std::lock_guard lock(FMutex);
        FQuit = true;
    }
    FWake.notify_one();
    FWorker.join();
}

void TListsAhead::Start(std::vector<TFilterSource> files, QStringList keys, std::shared_ptr<const TOptions> options,
                        QObject* context, std::function<void()> done)
{
    Cancel();
    auto run = std::make_shared<TRun>();
    run->Files = std::move(files);
    run->Keys = std::move(keys);
    run->Options = std::move(options);
    run->Context = context;
    run->Done = std::move(done);
    {
        const std::lock_guard lock(FMutex);
        FQueued = run;
    }
    FWake.notify_one();
    FRun = std::move(run);
}

void TListsAhead::work()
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
        // The run's own members only: the owner waits for Finished before it lets the run go.
        try {
            r->Built = BuildFilterItemsOfKeys(r->Files, r->Keys, *r->Options, r->Lists,
                                              [&r] { return r->Stop.load(); });
        } catch (...) {
            r->Built = false;   // the view builds its lists itself
        }
        std::function<void()> done;
        {
            const std::lock_guard lock(FMutex);
            r->Finished = true;
            if (!r->Stop.load()) done = std::move(r->Done);
        }
        FFinished.notify_all();
        // Qt drops the call when the context is gone by then.
        if (r->Context && done) QMetaObject::invokeMethod(r->Context, std::move(done), Qt::QueuedConnection);
    }
}

void TListsAhead::waitFor(const std::shared_ptr<TRun>& run)
{
    std::unique_lock lock(FMutex);
    // A run the thread has not taken yet is simply not made.
    if (FQueued == run) {
        FQueued.reset();
        run->Finished = true;
        return;
    }
    FFinished.wait(lock, [&] { return run->Finished; });
}

bool TListsAhead::Take(std::vector<TFilterItems>& lists)
{
    if (!FRun) return false;
    const std::shared_ptr<TRun> run = std::move(FRun);
    waitFor(run);
    if (!run->Built || run->Stop.load()) return false;
    lists = std::move(run->Lists);
    return true;
}

void TListsAhead::Cancel()
{
    if (!FRun) return;
    const std::shared_ptr<TRun> run = std::move(FRun);
    run->Stop.store(true);
    waitFor(run);
}
