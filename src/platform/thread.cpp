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

bool onMainThread()
{
    auto* app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

} // namespace

TThread::TThread(bool createSuspended)
{
    QMutexLocker lock(&g_mutex);
    g_threads.insert(this);
    (void)createSuspended;   // a QThread never runs before Start()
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
        {
            QMutexLocker lock(&g_mutex);
            g_threads.remove(this);
        }
        // Deleted on the main thread once the thread has really finished.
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
    QList<TThread*> threads;
    {
        QMutexLocker lock(&g_mutex);
        threads = g_threads.values();
    }
    for (TThread* t : threads) t->Terminate();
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
}

int RunningThreadCount()
{
    QMutexLocker lock(&g_mutex);
    int n = 0;
    for (TThread* t : std::as_const(g_threads))
        if (t->isRunning()) ++n;
    return n;
}
