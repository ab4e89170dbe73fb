#pragma once
// Worker thread base. A worker overrides Execute(), checks Terminated() between
// items and talks to the main thread only through Synchronize (waits) or Queue
// (does not wait). Every worker is registered, so that closing the program can
// stop and join them all (StopAllThreads) before the objects they use go away.
//
// Synchronize never deadlocks against a main thread that waits for the worker:
// WaitFor() on the main thread runs the worker's pending calls while it waits.
#include <QObject>
#include <QThread>
#include <atomic>
#include <functional>

class TThread : public QThread {
public:
    explicit TThread(bool createSuspended = true);
    ~TThread() override;

    void Start() { start(); }
    void Terminate()
    {
        FTerminated.store(true);
        TerminateRequested();
    }
    bool Terminated() const { return FTerminated.load(); }
    // Delete the object when Execute ends (the thread is then never waited for
    // through this pointer again). The main thread's event loop deletes it;
    // when no loop runs any more, StopAllThreads, ReapFinishedThreads or the
    // end of the application object does.
    bool FreeOnTerminate = false;
    // Waits for the end of the thread; on the main thread, pending Synchronize
    // calls keep running meanwhile. Returns the value of ReturnValue.
    int WaitFor();
    int ReturnValue = 0;

    // Runs `fn` on the main thread and waits for it (directly when already there).
    // Returns false when the program is shutting down and the call was dropped.
    static bool Synchronize(const std::function<void()>& fn);
    // Runs `fn` on the main thread later, without waiting.
    static void Queue(const std::function<void()>& fn);
    // Runs the Synchronize calls that are waiting (main thread only).
    static void CheckSynchronize();

protected:
    virtual void Execute() = 0;
    // Called by Terminate, on the thread that asks: a worker that sleeps
    // without checking Terminated() wakes itself here.
    virtual void TerminateRequested() {}
    void run() override;

private:
    std::atomic<bool> FTerminated{false};
};

// Asks every registered worker to terminate and waits for all of them; then
// frees the workers that free themselves (ReapFinishedThreads).
void StopAllThreads();
// Main thread: frees the workers that free themselves and have finished, when
// the event loop has not done it yet.
void ReapFinishedThreads();
// Number of registered workers that are still running.
int RunningThreadCount();
// Number of workers not yet deleted, running or not.
int RegisteredThreadCount();
