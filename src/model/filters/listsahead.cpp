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
    FWorker.Start(run, std::move(done));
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
