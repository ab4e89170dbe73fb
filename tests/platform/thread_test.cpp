#include "platform/dialogs.h"
#include "platform/messages.h"
#include "platform/thread.h"
#include "support/envguard.h"
#include "support/testsupport.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <thread>
#include <gtest/gtest.h>

namespace {

class Worker : public TThread {
public:
    int steps = 0;
    bool sawMain = false;
protected:
    void Execute() override
    {
        while (!Terminated() && steps < 1000000) {
            ++steps;
            if (steps == 3)
                Synchronize([this] { sawMain = QThread::currentThread() == QCoreApplication::instance()->thread(); });
        }
    }
};

class Receiver : public QObject {
public:
    int msg = 0;
    qintptr lParam = 0;
    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::Type(WM_TAGWRITER_DONE)) {
            auto* m = static_cast<TPostedMessage*>(e);
            msg = m->Msg;
            lParam = m->LParam;
            return true;
        }
        return QObject::event(e);
    }
};

// A worker that frees itself and counts its deletion; it runs until told to
// stop, or for a fixed time without looking at Terminated (a worker busy with
// one long item).
std::atomic<int> g_freed{0};
QString g_freedMark;   // when set, each deletion also appends a line here

class SelfFreeing : public TThread {
public:
    enum Mode { Quick, UntilTerminated, Sleepy };
    explicit SelfFreeing(Mode mode) : FMode(mode) { FreeOnTerminate = true; }
    ~SelfFreeing() override
    {
        ++g_freed;
        if (g_freedMark.isEmpty()) return;
        QFile f(g_freedMark);
        if (f.open(QIODevice::Append)) f.write("freed\n");
    }
protected:
    void Execute() override
    {
        if (FMode == Sleepy) QThread::msleep(300);
        while (FMode == UntilTerminated && !Terminated()) QThread::msleep(1);
    }
private:
    Mode FMode;
};

// Starts a quick self-freeing worker and returns once its thread has ended.
// No event is handled meanwhile, so nothing has deleted it yet.
void StartAndLetFinish()
{
    auto* t = new SelfFreeing(SelfFreeing::Quick);
    t->Start();
    while (!t->isFinished()) QThread::msleep(1);
}

} // namespace

TEST(Thread, SelfFreeingWorkersAreFreedWithoutAnEventLoop)
{
    g_freed = 0;
    StartAndLetFinish();
    EXPECT_EQ(RegisteredThreadCount(), 1);   // finished, not yet deleted
    ReapFinishedThreads();
    EXPECT_EQ(g_freed, 1);
    EXPECT_EQ(RegisteredThreadCount(), 0);

    // Stopping all threads ends the running ones, frees those that free
    // themselves and leaves none registered.
    StartAndLetFinish();
    (new SelfFreeing(SelfFreeing::UntilTerminated))->Start();
    EXPECT_EQ(RegisteredThreadCount(), 2);
    StopAllThreads();
    EXPECT_EQ(g_freed, 3);
    EXPECT_EQ(RunningThreadCount(), 0);
    EXPECT_EQ(RegisteredThreadCount(), 0);

    // The event loop still frees them as before; a later reap finds nothing.
    StartAndLetFinish();
    EXPECT_TRUE(PumpUntil([] { return g_freed == 4; }));
    ReapFinishedThreads();
    EXPECT_EQ(g_freed, 4);
    EXPECT_EQ(RegisteredThreadCount(), 0);

    // So does it for one started by a thread that has ended since.
    std::thread([] { (new SelfFreeing(SelfFreeing::Quick))->Start(); }).join();
    EXPECT_TRUE(PumpUntil([] { return g_freed == 5; }));
    EXPECT_EQ(RegisteredThreadCount(), 0);
}

TEST(Thread, SynchronizeRunsOnMainWhileMainWaits)
{
    Worker w;
    w.Start();
    w.WaitFor();   // must not deadlock although the worker synchronises
    EXPECT_TRUE(w.sawMain);
    EXPECT_EQ(w.steps, 1000000);

    Worker endless;
    endless.Start();
    StopAllThreads();   // terminates and joins every registered worker
    EXPECT_FALSE(endless.isRunning());

    Receiver r;
    SetMainWindowTarget(&r);
    EXPECT_EQ(WM_TAGWRITER_DONE, 1125);
    std::thread([] { PostMessage(nullptr, WM_TAGWRITER_DONE, nullptr, 4); }).join();
    QCoreApplication::processEvents();
    EXPECT_EQ(r.msg, WM_TAGWRITER_DONE);
    EXPECT_EQ(r.lParam, 4);
    SetMainWindowTarget(nullptr);
}

TEST(Dialogs, HandlerAnswersAndDefaultsFollowTheButtons)
{
    TMessageRequest seen;
    auto old = SetMessageHandler([&](const TMessageRequest& r) { seen = r; return mrNo; });
    EXPECT_EQ(MessageDlg("save?", mtConfirmation, mbYesNoCancel), mrNo);
    EXPECT_EQ(seen.text, "save?");
    EXPECT_EQ(seen.buttons, mbYesNoCancel);
    MessageBox("t", "c", MB_YESNOCANCEL | MB_DEFBUTTON2 | MB_ICONQUESTION);
    EXPECT_EQ(seen.defaultResult, IDNO);
    EXPECT_EQ(seen.type, mtConfirmation);
    SetMessageHandler(nullptr);
    EXPECT_EQ(MessageDlg("x", mtWarning, mbOKCancel), mrOk);   // no handler: the default button
    EXPECT_EQ(MessageBox("x", "c", MB_OKCANCEL | MB_DEFBUTTON2), IDCANCEL);
    SetMessageHandler(old);
}

// Run in a child of this program (see below): leaves one finished and one
// still running self-freeing worker behind when the program returns.
TEST(ThreadEnd, ChildLeavesWorkersBehind)
{
    g_freedMark = qEnvironmentVariable("ORV_THREAD_END_MARK");
    if (g_freedMark.isEmpty()) GTEST_SKIP() << "run by ThreadEnd.WorkersLeftAtExitAreFreed";
    StartAndLetFinish();
    (new SelfFreeing(SelfFreeing::Sleepy))->Start();   // ends after the test program's loop
}

TEST(ThreadEnd, WorkersLeftAtExitAreFreed)
{
    QTemporaryDir dir;
    const QString mark = dir.filePath(QStringLiteral("freed"));
    EnvGuard env{"ORV_THREAD_END_MARK"};
    qputenv("ORV_THREAD_END_MARK", mark.toLocal8Bit());
    const ProcessResult r = RunProcess(QCoreApplication::applicationFilePath(),
                                       {QStringLiteral("--gtest_filter=ThreadEnd.ChildLeavesWorkersBehind")});
    // Under the leak checker a worker left undeleted also fails the child.
    EXPECT_EQ(r.exitCode, 0) << r.out.constData() << r.err.constData();
    EXPECT_EQ(ReadAll(mark), QByteArray("freed\nfreed\n"));
}
