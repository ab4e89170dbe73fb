#include "model/table/sortahead.h"

#include <utility>

namespace {

bool SameColumn(const TSortColumn& a, const TSortColumn& b)
{
    return a.Frame == b.Frame && a.StatusColumn == b.StatusColumn;
}

} // namespace

TSortAhead::TSortAhead() = default;

TSortAhead::~TSortAhead() { Cancel(); }

void TSortAhead::Start(QVector<const TTagList*> models, const TSortColumn& primary, const TSortColumn& secondary,
                       std::shared_ptr<const TOptions> options, std::shared_ptr<const TFrameTable> frames,
                       QObject* context, std::function<void()> done)
{
    if (FRun && FRun->Context == context && FRun->Frames == frames && SameColumn(FRun->Primary, primary) &&
        SameColumn(FRun->Secondary, secondary) && FRun->Options == options && FRun->Models == models) {
        // The same order, asked for again (a view made at a reading's end
        // has its order started beside its filter lists): it reports here.
        FWorker.Redirect(FRun, std::move(done));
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
    FWorker.Start(run, std::move(done));
    FRun = std::move(run);
}

void TSortAhead::TRun::Make()
{
    Order = SortOrder(Models, Primary, Secondary, *Options, &AlbumKeys, &Stop);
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
    FWorker.Wait(run);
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
    // Whoever waits for the order and has not heard learns that none comes.
    TAheadWorker::Post(run->Context, FWorker.Cancel(run));
}
