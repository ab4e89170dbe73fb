#pragma once
// The filter lists of a view built on a thread kept for the window before the
// view shows them (BuildFilterItemsOfKeys over the view's files). The window
// answers meanwhile and the view takes the lists ready-made.
#include "model/aheadworker.h"
#include "model/filters/filteritems.h"
#include "settings/options.h"

#include <QObject>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class TListsAhead {
public:
    TListsAhead();
    TListsAhead(const TListsAhead&) = delete;
    TListsAhead& operator=(const TListsAhead&) = delete;
    ~TListsAhead();

    // Starts building the lists of `keys` over `files` (a run started before
    // is dropped). `done` runs in a later turn of `context`'s thread once the
    // run has ended, built or not, unless it was dropped or `context` is gone
    // by then. The context outlives the run: it is the object that holds
    // this one. The files' models are read under their locks, and must stay
    // until the run has ended or been cancelled.
    void Start(std::vector<TFilterSource> files, QStringList keys, std::shared_ptr<const TOptions> options,
               QObject* context, std::function<void()> done);
    // The lists of the run started last (lists[k] for keys[k]), waiting for
    // it to end if need be; false when there is no run or it built nothing.
    // The run is gone after the call either way.
    bool Take(std::vector<TFilterItems>& lists);
    // Stops the run and waits until the thread has left it.
    void Cancel();
    // A run was started and neither taken nor cancelled.
    bool Running() const { return FRun != nullptr; }

private:
    struct TRun : TAheadWorker::TRun {
        std::vector<TFilterSource> Files;
        QStringList Keys;
        std::shared_ptr<const TOptions> Options;
        std::vector<TFilterItems> Lists;
        bool Built = false;
        void Make() override;
    };

    std::shared_ptr<TRun> FRun;   // the run started last (the owner's thread)
    // Declared last: its thread starts once everything it uses is there.
    TAheadWorker FWorker;
};
