/*
 * Handles requests aimed at a document of the graph program, each on its own thread. No window of
 * that program can be found here, so a thread only checks that the document exists and may launch
 * the program associated with ".kvr". g_running counts the requests still running. A shared
 * Completion lets a caller wait until its request ends.
 */
#include "common/kelvra.h"
#include "common/launching.h"
#include "platform/strutils.h"
#include "platform/thread.h"

#include <QFileInfo>
#include <QMutex>
#include <atomic>
#include <memory>

namespace {

// Raised before the thread is created, so KelvraThreadBusy sees the request at once; lowered by
// Done when Execute ends.
std::atomic<int> g_running{0};
QMutex g_lastLaunchMutex;
// Guarded by g_lastLaunchMutex; holds the document launched within the last 500 ms, else empty.
QString g_lastLaunchedDocument;

struct Completion {
    // Shared between caller and thread, so the flag outlives whichever of them finishes first.
    std::atomic<bool> done{false};
};

class TKelvraThread : public TThread {
public:
    TKelvraThread(const QString& documentPath, const QByteArray& data, int code, bool ignoreForeground,
                  bool launchIfMissing, std::shared_ptr<Completion> completion)
        : TThread(false), DocumentPath(documentPath), Data(data), CommandCode(code),
          IgnoreForeground(ignoreForeground), LaunchIfMissing(launchIfMissing), FCompletion(std::move(completion))
    {
        FreeOnTerminate = true;
    }
    const QString DocumentPath;
    const QByteArray Data;   // a copy: the caller's buffer may go away at once
    const int CommandCode;
    const bool IgnoreForeground;
    const bool LaunchIfMissing;

protected:
    void Execute() override
    {
        // Ends the request however Execute ends, so a waiting caller never waits for ever.
        struct Done {
            Completion& c;
            ~Done()
            {
                c.done.store(true);
                --g_running;
            }
        } done{*FCompletion};
        if (!QFileInfo(DocumentPath).isFile()) return;
        // No window of the graph program can be found on this system, so there is
        // nothing to send to: only a launch remains.
        const bool needsWindow = CommandCode == 2 || CommandCode == 3 || CommandCode == 5;
        // Codes 2, 3 and 5 end here with nothing done; any other code only launches when
        // LaunchIfMissing is set.
        if (needsWindow || !LaunchIfMissing) return;
        const QString command = FindAssociatedCommand(QStringLiteral(".kvr"), true);
        if (command.isEmpty()) return;
        launch(command);
    }

private:
    std::shared_ptr<Completion> FCompletion;

    // A second request for the same document within 500 ms of a launch skips it.
    void launch(const QString& command)
    {
        {
            QMutexLocker lock(&g_lastLaunchMutex);
            // A request for the same document, compared by SameText, that comes while the name is
            // held returns without launching.
            if (SameText(DocumentPath, g_lastLaunchedDocument)) return;
            g_lastLaunchedDocument = DocumentPath;
        }
        RunCommandLine(KelvraLaunchArguments(command, DocumentPath), false, 5, false, QString());
        // The name stays held for 500 ms after the launch and is then cleared.
        QThread::msleep(500);
        QMutexLocker lock(&g_lastLaunchMutex);
        g_lastLaunchedDocument.clear();
    }
};

} // namespace

QByteArray KelvraTextData(const QString& text)
{
    QByteArray data;
    data.reserve((text.size() + 1) * 2);
    for (const QChar c : text) {
        // Each UTF-16 unit is written low byte first, and two zero bytes end the data, so "A"
        // gives 41 00 00 00.
        data.append(char(c.unicode() & 0xFF));
        data.append(char(c.unicode() >> 8));
    }
    data.append('\0');
    data.append('\0');
    return data;
}

bool StartKelvraThread(const QString& documentPath, const QByteArray& data, int code, bool ignoreForeground,
                       bool launchIfMissing, bool wait)
{
    auto completion = std::make_shared<Completion>();
    ++g_running;
    auto* thread = new TKelvraThread(documentPath, data, code, ignoreForeground, launchIfMissing, completion);
    thread->Start();
    while (wait && !completion->done.load()) QThread::msleep(30);
    return true;
}

bool KelvraSendText(const QString& documentPath, const QString& text, int code, bool ignoreForeground,
                    bool launchIfMissing, bool wait)
{
    return StartKelvraThread(documentPath, KelvraTextData(text), code, ignoreForeground, launchIfMissing, wait);
}

bool KelvraThreadBusy() { return g_running.load() > 0; }

QStringList KelvraLaunchArguments(const QString& strippedCommand, const QString& documentPath)
{
    return AssociatedCommandArguments(strippedCommand, QString()) << documentPath;
}

// Ignores its arguments and always returns false.
bool KelvraReserved(qint32, const QString&, const QString&) { return false; }
