#pragma once
// The re-read of saved files: once a save or picture change of a file has
// ended (TTagList::FinishSave on the main thread), the file is read again on
// this worker and the result handed over on the main thread
// (TTagList::RereadAfterSave), so that the main thread never waits on the disk.
//
// Files queued while one is read are read next and handed over together, in
// one call to the main thread, so that a long save run costs the main thread
// a call per batch of files rather than per file.
//
// The creator keeps every queued model alive until Done has been called for it
// (the window pins it, so nothing frees, re-reads or saves it meanwhile). A
// model queued twice is read once.
#include "platform/thread.h"

#include <QList>
#include <QMutex>
#include <QSet>
#include <QWaitCondition>
#include <functional>

class TTagList;

class TThreadRereadSaved : public TThread {
public:
    // Main thread: after the re-read of `model`, taken over or not.
    using TDone = std::function<void(TTagList* model)>;
    // Created running, waiting for files.
    explicit TThreadRereadSaved(TDone done);
    // Stops and joins the thread (queued models are left unread).
    ~TThreadRereadSaved() override;

    // Queues a model; false when it is queued already (and not yet being read).
    bool Add(TTagList* model);
    // Models queued and not yet read.
    int Pending() const;

protected:
    void Execute() override;

private:
    // A batch is handed over once it holds this many files, or once its
    // first file was taken this long ago.
    static constexpr size_t kBatchFiles = 64;
    static constexpr qint64 kBatchMs = 20;

    TDone FDone;
    mutable QMutex FMutex;
    QWaitCondition FAdded;
    QList<TTagList*> FQueue;
    // The models of FQueue: whether one is queued costs no search of the queue,
    // which grows to thousands while a long save run outpaces the re-reads.
    QSet<TTagList*> FQueued;
};
