#include "model/save/threadrereadsaved.h"

#include "model/taglist.h"

#include <QElapsedTimer>
#include <vector>

TThreadRereadSaved::TThreadRereadSaved(TDone done) : TThread(false), FDone(std::move(done))
{
    Start();
}

TThreadRereadSaved::~TThreadRereadSaved()
{
    // The thread waits on members of this object: it ends before they go.
    Terminate();
    {
        QMutexLocker lock(&FMutex);
        FAdded.wakeAll();
    }
    WaitFor();
}

bool TThreadRereadSaved::Add(TTagList* model)
{
    QMutexLocker lock(&FMutex);
    if (FQueued.contains(model)) return false;
    FQueued.insert(model);
    FQueue.append(model);
    FAdded.wakeOne();
    return true;
}

int TThreadRereadSaved::Pending() const
{
    QMutexLocker lock(&FMutex);
    return int(FQueue.size());
}

void TThreadRereadSaved::Execute()
{
    struct TRead {
        TTagList* Model;
        std::unique_ptr<TTagList::TFreshRead> Fresh;
    };
    while (!Terminated()) {
        // The files queued are read one after another and handed over
        // together: one call to the main thread for up to kBatchFiles files,
        // or for what was read in kBatchMs, so that rows still appear soon.
        std::vector<TRead> batch;
        QElapsedTimer clock;
        for (;;) {
            TTagList* model = nullptr;
            {
                QMutexLocker lock(&FMutex);
                // Terminate() cannot wake the wait: it is woken now and then to look.
                if (FQueue.isEmpty() && batch.empty()) FAdded.wait(&FMutex, 100);
                if (FQueue.isEmpty() || Terminated()) break;
                model = FQueue.takeFirst();
                FQueued.remove(model);
            }
            if (batch.empty()) clock.start();
            std::unique_ptr<TTagList::TFreshRead> fresh;
            try {
                fresh = model->ReadAfterSave();
            } catch (...) {
                // One file's trouble never ends the worker; the model stays as the save left it.
            }
            batch.push_back({model, std::move(fresh)});
            if (batch.size() >= kBatchFiles || clock.elapsed() >= kBatchMs) break;
        }
        if (batch.empty()) continue;
        const bool handed = Synchronize([&] {
            for (TRead& read : batch) {
                try {
                    if (read.Fresh) read.Model->TakeOverAfterSave(*read.Fresh);
                } catch (...) {
                }
                FDone(read.Model);
            }
        });
        if (!handed) return;
    }
}
