#include "platform/thread.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QMutex>
#include <QSet>
#include <QWaitCondition>
#include <deque>
#include <memory>

namespace {

struct SyncCall {
    std::function<void()> fn;
    bool done = false;
};

QMutex g_mutex;
QWaitCondition g_doneCond;
std::deque<std::shared_ptr<SyncCall>> g_pending;
QSet<TThread*> g_threads;
bool g_shuttingDown = false;

bool g_endRoutineAdded = false;

bool onMainThread()
{
    auto* app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

// Runs as the application object goes, when no event loop will delete a
// worker again: workers that free themselves and still run are told to stop
// (a call they wait for on the main thread is dropped), awaited and freed, so
// that none outlives the program's objects.
void endSelfFreeingThreads()
{
    QList<TThread*> running;
    {
        QMutexLocker lock(&g_mutex);
        g_endRoutineAdded = false;   // Qt forgets the routine once it has run
        g_shuttingDown = true;
        g_doneCond.wakeAll();
        for (TThread* t : std::as_const(g_threads))
            if (t->FreeOnTerminate && t->isRunning()) {
                t->Terminate();
                running << t;
            }
    }
    for (TThread* t : std::as_const(running)) t->wait();
    ReapFinishedThreads();
    QMutexLocker lock(&g_mutex);
    g_shuttingDown = false;
}

} // namespace

TThread::TThread(bool createSuspended)
{
    (void)createSuspended;   // a QThread never runs before Start()
    auto* app = QCoreApplication::instance();
    // A worker made by another worker lives on the main thread as well: the
    // deletion of one that frees itself is posted there, and the thread that
    // made it may have ended (and so never deliver it) by then.
    if (app && !onMainThread()) moveToThread(app->thread());
    QMutexLocker lock(&g_mutex);
    if (app && !g_endRoutineAdded) {
        qAddPostRoutine(endSelfFreeingThreads);
        g_endRoutineAdded = true;
    }
    g_threads.insert(this);
}

TThread::~TThread()
{
    {
        QMutexLocker lock(&g_mutex);
        g_threads.remove(this);
    }
    if (isRunning()) {
        Terminate();
        WaitFor();
    }
}

void TThread::run()
{
    try {
        Execute();
    } catch (...) {
        // An exception must not leave a worker's thread; workers report their
        // own errors. Anything reaching here is dropped rather than aborting.
    }
    if (FreeOnTerminate) {
        // Deleted on the main thread once the thread has really finished: by
        // the event loop, or by ReapFinishedThreads when no loop runs again
        // (closing, the end of the program). It stays registered until then.
        QObject::connect(this, &QThread::finished, this, &QObject::deleteLater);
    }
}

int TThread::WaitFor()
{
    if (QThread::currentThread() == this) return ReturnValue;
    if (onMainThread()) {
        while (!wait(QDeadlineTimer(5))) CheckSynchronize();
        CheckSynchronize();
    } else {
        wait();
    }
    return ReturnValue;
}

bool TThread::Synchronize(const std::function<void()>& fn)
{
    if (onMainThread()) {
        fn();
        return true;
    }
    auto call = std::make_shared<SyncCall>();
    call->fn = fn;
    {
        QMutexLocker lock(&g_mutex);
        if (g_shuttingDown) return false;
        g_pending.push_back(call);
    }
    QMetaObject::invokeMethod(QCoreApplication::instance(), [] { CheckSynchronize(); }, Qt::QueuedConnection);
    QMutexLocker lock(&g_mutex);
    while (!call->done && !g_shuttingDown) g_doneCond.wait(&g_mutex);
    // A dropped call must never run later: it refers to this worker's state.
    // Only the main thread runs calls and it is the one shutting down, so the
    // call is not running now.
    if (!call->done) std::erase(g_pending, call);
    return call->done;
}

void TThread::Queue(const std::function<void()>& fn)
{
    if (!QCoreApplication::instance()) {
        fn();
        return;
    }
    QMetaObject::invokeMethod(QCoreApplication::instance(), fn, Qt::QueuedConnection);
}

void TThread::CheckSynchronize()
{
    for (;;) {
        std::shared_ptr<SyncCall> call;
        {
            QMutexLocker lock(&g_mutex);
            if (g_pending.empty()) return;
            call = g_pending.front();
            g_pending.pop_front();
        }
        call->fn();
        QMutexLocker lock(&g_mutex);
        call->done = true;
        g_doneCond.wakeAll();
    }
}

void StopAllThreads()
{
    {
        QMutexLocker lock(&g_mutex);
        for (TThread* t : std::as_const(g_threads)) t->Terminate();
    }
    for (;;) {
        {
            QMutexLocker lock(&g_mutex);
            bool any = false;
            for (TThread* t : std::as_const(g_threads))
                if (t->isRunning()) any = true;
            if (!any) break;
        }
        TThread::CheckSynchronize();
        QThread::msleep(5);
    }
    TThread::CheckSynchronize();
    ReapFinishedThreads();
}

void ReapFinishedThreads()
{
    // Self-freeing workers are only ever deleted on the main thread (here or
    // by the event loop), so none goes away between the list and the delete.
    if (!onMainThread()) return;
    QList<TThread*> done;
    {
        QMutexLocker lock(&g_mutex);
        for (TThread* t : std::as_const(g_threads))
            if (t->FreeOnTerminate && t->isFinished()) done << t;
    }
    for (TThread* t : std::as_const(done)) {
        t->wait();
        delete t;   // leaves the registry; its pending deleteLater goes with it
    }
}

int RunningThreadCount()
{
    QMutexLocker lock(&g_mutex);
    int n = 0;
    for (TThread* t : std::as_const(g_threads))
        if (t->isRunning()) ++n;
    return n;
}

int RegisteredThreadCount()
{
    QMutexLocker lock(&g_mutex);
    return int(g_threads.size());
}
