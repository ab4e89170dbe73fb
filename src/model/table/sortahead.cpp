#include "model/table/sortahead.h"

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

void TSortAhead::Start(QVector<const TTagList*> models, const TSortColumn& primary, const TSortColumn& secondary,
                       std::shared_ptr<const TOptions> options, std::shared_ptr<const TFrameTable> frames,
                       QObject* context, std::function<void()> done)
{
    Cancel();
    auto run = std::make_unique<TRun>();
    run->Models = std::move(models);
    run->Primary = primary;
    run->Secondary = secondary;
    run->Options = std::move(options);
    run->Frames = std::move(frames);
    run->Context = context;
    run->Done = std::move(done);
    TRun* r = run.get();
    // The run's own members only: it lives until its thread is joined.
    r->Thread = std::thread([r] {
        r->Order = SortOrder(r->Models, r->Primary, r->Secondary, *r->Options, &r->AlbumKeys, &r->Stop);
        if (!r->Stop.load()) Post(r->Context, r->Done);
    });
    FRun = std::move(run);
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
    FRun->Thread.join();
    const std::unique_ptr<TRun> run = std::move(FRun);
    // A run stopped early has no order.
    if (run->Order.size() != models.size()) return false;
    order = std::move(run->Order);
    albumKeys = std::move(run->AlbumKeys);
    return true;
}

void TSortAhead::Cancel()
{
    if (!FRun) return;
    const std::unique_ptr<TRun> run = std::move(FRun);
    run->Stop.store(true);
    run->Thread.join();
    // Whoever waits for the order learns that none comes.
    Post(run->Context, std::move(run->Done));
}
