#include "model/filters/listsahead.h"

#include <utility>

TListsAhead::TListsAhead() = default;

TListsAhead::~TListsAhead() { Cancel(); }

void TListsAhead::Start(std::vector<TFilterSource> files, QStringList keys, std::shared_ptr<const TOptions> options,
                        QObject* context, std::function<void()> done)
{
    Cancel();
    auto run = std::make_shared<TRun>();
    run->Files = std::move(files);
    run->Keys = std::move(keys);
    run->Options = std::move(options);
    run->Context = context;
    // The worker posts the report of a run it has made; the run may be
    // dropped before the report's turn comes, and then it is not given.
    auto report = [made = std::weak_ptr<TRun>(run), done = std::move(done)] {
        const std::shared_ptr<TRun> r = made.lock();
        if (r && !r->Stop.load()) done();
    };
    FWorker.Start(run, std::move(report));
    FRun = std::move(run);
}

void TListsAhead::TRun::Make()
{
    try {
        Built = BuildFilterItemsOfKeys(Files, Keys, *Options, Lists, [this] { return Stop.load(); });
    } catch (...) {
        Built = false;   // the view builds its lists itself
    }
}

bool TListsAhead::Take(std::vector<TFilterItems>& lists)
{
    if (!FRun) return false;
    const std::shared_ptr<TRun> run = std::move(FRun);
    FWorker.Wait(run);
    if (!run->Built) return false;
    lists = std::move(run->Lists);
    return true;
}

void TListsAhead::Cancel()
{
    if (FRun) FWorker.Cancel(std::exchange(FRun, {}));
}
