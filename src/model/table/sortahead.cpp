#include "model/table/sortahead.h"

#include "platform/heap.h"

#include <QMetaObject>
#include <utility>

namespace {

bool SameColumn(const TSortColumn& a, const TSortColumn& b)
{
    return a.Frame == b.Frame && a.StatusColumn == b.StatusColumn;
}

// Runs `done` in a later turn of `context`'s thread; Qt drops the call when
// the context is gone by then.
void Post(QObject* context, std::function<void()> done)
{
    if (context && done) QMetaObject::invokeMethod(context, std::move(done), Qt::QueuedConnection);
}

} // namespace

TSortAhead::TSortAhead()
    : FWorker([this] { work(); })
{
}

TSortAhead::~TSortAhead()
{
    Cancel();
    {
        const std::lock_guard lock(FMutex);
        FQuit = true;
    }
    FWake.notify_one();
    FWorker.join();
}

void TSortAhead::Start(QVector<const TTagList*> models, const TSortColumn& primary, const TSortColumn& secondary,
                       std::shared_ptr<const TOptions> options, std::shared_ptr<const TFrameTable> frames,
                       QObject* context, std::function<void()> done)
{
    if (FRun && FRun->Context == context && FRun->Frames == frames && SameColumn(FRun->Primary, primary) &&
        SameColumn(FRun->Secondary, secondary) && FRun->Options == options && FRun->Models == models) {
        // The same order, asked for again (a view made at a reading's end
        // has its order started beside its filter lists): it reports here.
        std::function<void()> late;
        {
            const std::lock_guard lock(FMutex);
            if (FRun->Finished) late = std::move(done);
            else FRun->Done = std::move(done);
        }
        Post(context, std::move(late));
        return;
    }
    Cancel();
    auto run = std::make_shared<TRun>();
    run->Models = std::move(models);
    run->Primary = primary;
    run->Secondary = secondary;
    run->Options = std::move(options);
    run->Frames = std::move(frames);
    run->Context = context;
    run->Done = std::move(done);
    {
        const std::lock_guard lock(FMutex);
        FQueued = run;
    }
    FWake.notify_one();
    FRun = std::move(run);
}

void TSortAhead::work()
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
        r->Order = SortOrder(r->Models, r->Primary, r->Secondary, *r->Options, &r->AlbumKeys, &r->Stop);
        std::function<void()> done;
        {
            const std::lock_guard lock(FMutex);
            r->Finished = true;
            if (!r->Stop.load()) done = std::move(r->Done);
        }
        FFinished.notify_all();
        Post(r->Context, std::move(done));
    }
}

void TSortAhead::waitFor(const std::shared_ptr<TRun>& run)
{
    std::unique_lock lock(FMutex);
    // A run the worker has not taken yet is simply not made.
    if (FQueued == run) {
        FQueued.reset();
        run->Finished = true;
        return;
    }
    FFinished.wait(lock, [&] { return run->Finished; });
}

bool TSortAhead::Take(const QVector<const TTagList*>& models, const TSortColumn& primary,
                      const TSortColumn& secondary, const TOptions& options, QVector<int>& order,
                      QVector<QString>& albumKeys)
{
    if (!FRun) return false;
    const bool same = SameColumn(FRun->Primary, primary) && SameColumn(FRun->Secondary, secondary) &&
                      FRun->Options.get() == &options && FRun->Models == models;
    if (!same) {
        Cancel();
        return false;
    }
    const std::shared_ptr<TRun> run = std::move(FRun);
    // The worker takes every run it is given: waiting is shorter than sorting again.
    {
        std::unique_lock lock(FMutex);
        FFinished.wait(lock, [&] { return run->Finished; });
    }
    // A run stopped early has no order.
    if (run->Order.size() != models.size()) return false;
    order = std::move(run->Order);
    albumKeys = std::move(run->AlbumKeys);
    return true;
}

void TSortAhead::Cancel()
{
    if (!FRun) return;
    const std::shared_ptr<TRun> run = std::move(FRun);
    run->Stop.store(true);
    waitFor(run);
    // Whoever waits for the order and has not heard learns that none comes.
    std::function<void()> done;
    {
        const std::lock_guard lock(FMutex);
        done = std::move(run->Done);
    }
    Post(run->Context, std::move(done));
}
