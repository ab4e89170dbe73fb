/*
 * Runs the filter-list build and the incremental search on worker threads, over snapshots of file
 * handles and their models, with Terminated() as the stop check both poll. The work runs off the
 * main thread and its result goes to FShow inside Synchronize. Terminated is checked again there,
 * so a stop asked for after the work but before the hand-over still discards the result. An
 * exception during the work ends the run without calling FShow.
 */
#include "model/filters/filterthreads.h"

#include "model/taglist.h"

#include <shared_mutex>

TThreadFilterLB::TThreadFilterLB(std::vector<TFilterSource> files, QString key, std::shared_ptr<const TOptions> options,
                                 TShow show)
    : TThread(true), FFiles(std::move(files)), FKey(std::move(key)), FOptions(std::move(options)), FShow(std::move(show))
{
}

void TThreadFilterLB::Execute()
{
    TFilterItems items;
    try {
        // On a false return nothing is handed over and the list box keeps its items.
        if (!BuildFilterItems(FFiles, FKey, *FOptions, items, [this] { return Terminated(); })) return;
    } catch (...) {
        return;   // the list box keeps its items
    }
    // The stop request counts up to the hand-over on the main thread.
    Synchronize([this, &items] {
        if (!Terminated() && FShow) FShow(items);
    });
}

TThreadIncSearch::TThreadIncSearch(std::vector<TFilterSource> files, QStringList words, bool allWords,
                                   std::optional<QStringList> keys, TShow show)
    : TThread(true), FFiles(std::move(files)), FAllWords(allWords), FShow(std::move(show))
{
    for (const QString& w : words) FWords.Add(w);
    if (keys) {
        FKeys.emplace();
        for (const QString& k : *keys) FKeys->Add(k);
    }
}

THandleList TThreadIncSearch::Search(const std::vector<TFilterSource>& files, const TStringList& words, bool allWords,
                                     const TStringList* keys, const std::function<bool()>& stop)
{
    THandleList matches;
    for (const TFilterSource& f : files) {
        // A stop returns an empty list, not the matches found so far.
        if (stop && stop()) return {};
        // Entries without a model or a handle are skipped and never count as matches.
        if (!f.Model || !f.Handle) continue;
        // The shared lock lets several readers test a model at once while a writer waits.
        std::shared_lock lock(f.Model->Lock);
        if (f.Model->MatchesSearchWords(words, allWords, keys)) matches.append(f.Handle);
    }
    return matches;
}

void TThreadIncSearch::Execute()
{
    setPriority(QThread::LowestPriority);
    THandleList matches;
    try {
        matches = Search(FFiles, FWords, FAllWords, FKeys ? &*FKeys : nullptr, [this] { return Terminated(); });
    } catch (...) {
        return;   // the view stays as it was
    }
    // A run already stopped skips Synchronize entirely.
    if (Terminated()) return;
    Synchronize([this, &matches] {
        if (!Terminated() && FShow) FShow(matches);
    });
}
