/*
 * Counts writer ends under one mutex; a waiter sleeps on the condition until the count differs
 * from the value it read, or its deadline passes.
 */
#include "tag/writerends.h"

#include <QDeadlineTimer>
#include <QMutex>
#include <QWaitCondition>

namespace {
QMutex g_mutex;
QWaitCondition g_ended;
quint64 g_ends = 0;
} // namespace

quint64 WriterEnds()
{
    QMutexLocker lock(&g_mutex);
    return g_ends;
}

void NoteWriterEnded()
{
    QMutexLocker lock(&g_mutex);
    ++g_ends;
    g_ended.wakeAll();
}

void WaitForWriterEnd(quint64 seen, int timeoutMs)
{
    // One deadline for the whole loop, so a wakeup that finds the count unchanged does not restart
    // the full timeout.
    QDeadlineTimer deadline(timeoutMs);
    QMutexLocker lock(&g_mutex);
    while (g_ends == seen && !deadline.hasExpired()) g_ended.wait(&g_mutex, deadline);
}
