#pragma once
// The order of a table's rows made on a thread of its own before the table
// shows them. Sorting the rows of a large folder takes long enough to stall
// the window (about 20 ms at 30,000 files, 100 at 100,000); made beside it, the
// window keeps answering meanwhile and the table takes the order ready-made.
#include "model/aheadworker.h"
#include "model/table/sortkeys.h"

#include <QObject>
#include <QVector>
#include <functional>
#include <memory>

class TFrameTable;

class TSortAhead {
public:
    TSortAhead();
    TSortAhead(const TSortAhead&) = delete;
    TSortAhead& operator=(const TSortAhead&) = delete;
    ~TSortAhead();

    // Starts sorting `models` as SortOrder would. The columns' frames belong
    // to `frames`, which the run keeps, as it keeps `options`. `done` runs in
    // a later turn of `context`'s thread once the run ends or is dropped,
    // unless `context` is gone by then. The context outlives the run: it is
    // the object that holds this one. A run started before for exactly these
    // inputs goes on (or stays done) and reports to `done` instead; any other
    // is dropped.
    void Start(QVector<const TTagList*> models, const TSortColumn& primary, const TSortColumn& secondary,
               std::shared_ptr<const TOptions> options, std::shared_ptr<const TFrameTable> frames, QObject* context,
               std::function<void()> done);
    // The order and album keys of the run started with exactly these
    // inputs, waiting for the run to end if need be. False when there is no
    // such run; any run is gone after the call either way.
    bool Take(const QVector<const TTagList*>& models, const TSortColumn& primary, const TSortColumn& secondary,
              const TOptions& options, QVector<int>& order, QVector<QString>& albumKeys);
    // Stops a run and waits for it to end: called before a model it may
    // read is freed or replaced.
    void Cancel();
    bool Running() const { return FRun != nullptr; }
    // A run is there and its order is made: taking it would not wait.
    bool Made() { return FRun && FWorker.Made(FRun); }

private:
    struct TRun : TAheadWorker::TRun {
        QVector<const TTagList*> Models;
        TSortColumn Primary, Secondary;
        std::shared_ptr<const TOptions> Options;
        std::shared_ptr<const TFrameTable> Frames;
        QVector<int> Order;
        QVector<QString> AlbumKeys;
        void Make() override;
    };

    std::shared_ptr<TRun> FRun;   // the run started last (the owner's thread)
    // Declared last: its thread starts once everything it uses is there.
    TAheadWorker FWorker;
};
