#include "platform/dialogs.h"
#include "platform/messages.h"
#include "platform/thread.h"

#include <QCoreApplication>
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

} // namespace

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
