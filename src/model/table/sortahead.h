#pragma once
// The order of a table's rows made on a thread of its own before the table
// shows them. Sorting the rows of a large folder takes long enough to stall
// the window (about 20 ms at 30,000 files, 100 at 100,000); made beside it, the
// window keeps answering meanwhile and the table takes the order ready-made.
#include "model/table/sortkeys.h"

#include <QObject>
#include <QVector>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>

class TFrameTable;

class TSortAhead {
public:
    TSortAhead() = default;
    TSortAhead(const TSortAhead&) = delete;
    TSortAhead& operator=(const TSortAhead&) = delete;
    ~TSortAhead() { Cancel(); }

    // Starts sorting `models` as SortOrder would (a run started before is
    // dropped). The columns' frames belong to `frames`, which the run keeps, as
    // it keeps `options`. `done` runs in a later turn of `context`'s thread
    // once the run ends or is dropped, unless `context` is gone by then. The
    // context outlives the run: it is the object that holds this one.
    void Start(QVector<const TTagList*> models, const TSortColumn& primary, const TSortColumn& secondary,
               std::shared_ptr<const TOptions> options, std::shared_ptr<const TFrameTable> frames, QObject* context,
               std::function<void()> done);
    // The order and album keys of the run started with exactly these
    // inputs, waiting for the run to end if need be. False when there is no
    // such run; any run is gone after the call either way.
    bool Take(const QVector<const TTagList*>& models, const TSortColumn& primary, const TSortColumn& secondary,
              const TOptions& options, QVector<int>& order, QVector<QString>& albumKeys);
    // Stops a run and waits for its thread: called before a model it may
    // read is freed or replaced.
    void Cancel();
    bool Running() const { return FRun != nullptr; }

private:
    struct TRun {
        QVector<const TTagList*> Models;
        TSortColumn Primary, Secondary;
        std::shared_ptr<const TOptions> Options;
        std::shared_ptr<const TFrameTable> Frames;
        QObject* Context = nullptr;
        std::function<void()> Done;
        std::atomic<bool> Stop{false};
        QVector<int> Order;
        QVector<QString> AlbumKeys;
        std::thread Thread;
    };
    std::unique_ptr<TRun> FRun;
};
