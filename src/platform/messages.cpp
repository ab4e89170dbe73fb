/*
 * Keeps the receiver for main-window messages behind one mutex, so PostMessage can fall back to it
 * from any thread; the QPointer reads as null once that object is destroyed.
 */
#include "platform/messages.h"

#include <QCoreApplication>
#include <QPointer>
#include <QMutex>

static QMutex g_targetMutex;
static QPointer<QObject> g_target;

void SetMainWindowTarget(QObject* target)
{
    QMutexLocker lock(&g_targetMutex);
    g_target = target;
}

QObject* MainWindowTarget()
{
    QMutexLocker lock(&g_targetMutex);
    return g_target.data();
}

bool PostMessage(QObject* target, int msg, void* wParam, qintptr lParam)
{
    QMutexLocker lock(&g_targetMutex);
    if (!target) target = g_target.data();
    if (!target) return false;
    QCoreApplication::postEvent(target, new TPostedMessage(msg, wParam, lParam));
    return true;
}
