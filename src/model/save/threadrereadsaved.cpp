#include "model/save/threadrereadsaved.h"

#include "model/taglist.h"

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
    while (!Terminated()) {
        TTagList* model = nullptr;
        {
            QMutexLocker lock(&FMutex);
            // Terminate() cannot wake the wait: it is woken now and then to look.
            if (FQueue.isEmpty()) FAdded.wait(&FMutex, 100);
            if (FQueue.isEmpty() || Terminated()) continue;
            model = FQueue.takeFirst();
            FQueued.remove(model);
        }
        try {
            model->RereadAfterSave();
        } catch (...) {
            // One file's trouble never ends the worker; the model stays as the save left it.
        }
        if (!Synchronize([&] { FDone(model); })) return;
    }
}
