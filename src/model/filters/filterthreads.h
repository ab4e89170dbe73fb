#pragma once
// The two workers of the filter header and the search box. Each gets an
// immutable snapshot of its input (file handles with their models, the
// options) and reads each model under its shared lock; the window stops and
// joins them before a listed model can be freed. A result reaches the main
// thread through Synchronize and is handed over only when the worker was not
// asked to stop by then, so a stale run never replaces a newer view.
#include "model/filters/filteritems.h"
#include "platform/stringlist.h"
#include "platform/thread.h"
#include "settings/options.h"

#include <functional>
#include <memory>
#include <optional>

// Builds the items of one filter list in the background.
class TThreadFilterLB : public TThread {
public:
    using TShow = std::function<void(TFilterItems& items)>;
    TThreadFilterLB(std::vector<TFilterSource> files, QString key, std::shared_ptr<const TOptions> options, TShow show);

protected:
    void Execute() override;

private:
    std::vector<TFilterSource> FFiles;
    QString FKey;
    std::shared_ptr<const TOptions> FOptions;
    TShow FShow;
};

// Tests each file against the search words in the background, at low priority.
class TThreadIncSearch : public TThread {
public:
    using TShow = std::function<void(const THandleList& matches)>;
    // `keys` null: every line of a model is searched.
    TThreadIncSearch(std::vector<TFilterSource> files, QStringList words, bool allWords,
                     std::optional<QStringList> keys, TShow show);

    // The search over a snapshot, without a thread (`stop` polled before each file).
    static THandleList Search(const std::vector<TFilterSource>& files, const TStringList& words, bool allWords,
                              const TStringList* keys, const std::function<bool()>& stop);

protected:
    void Execute() override;

private:
    std::vector<TFilterSource> FFiles;
    TStringList FWords;
    bool FAllWords;
    std::optional<TStringList> FKeys;
    TShow FShow;
};
