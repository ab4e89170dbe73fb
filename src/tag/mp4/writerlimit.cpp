/*
 * Holds the writer limit and the running-writer count in atomics that any thread may read or
 * change; the count is only ever lowered by a compare-exchange loop, and WaitForMP4Writers polls
 * it.
 */
#include "tag/mp4/writerlimit.h"

#include "tag/writerends.h"

#include <QElapsedTimer>
#include <QThread>
#include <atomic>

namespace {
std::atomic<int> gLimit{3};
std::atomic<int> gCount{0};
} // namespace

void SetMP4WriterLimit(int limit)
{
    // The unsigned subtraction keeps only 1 to 9: 0 wraps to the largest unsigned value and 10
    // gives 9, so both are ignored.
    if (unsigned(limit) - 1u <= 8u) gLimit.store(limit);
}

int GetMP4WriterLimit() { return gLimit.load(); }
int GetMP4WriterCount() { return gCount.load(); }

void RaiseMP4WriterCount() { gCount.fetch_add(1); }

void LowerMP4WriterCount()
{
    int n = gCount.load();
    // On a failed exchange n is reloaded, so concurrent lowers never take the count below 0.
    while (n > 0 && !gCount.compare_exchange_weak(n, n - 1)) {
    }
    NoteWriterEnded();
}

void WaitForMP4Writers(int timeoutMs)
{
    if (GetMP4WriterCount() <= 0) return;
    QElapsedTimer clock;
    clock.start();
    while (GetMP4WriterCount() > 0 && clock.elapsed() < timeoutMs) QThread::msleep(50);
    QThread::msleep(100);
}
