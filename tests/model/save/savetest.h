/*
 * SaveTags makes its DoneReceiver the main-window target for the length of each test. A test
 * starts a save, then waitDone runs the event loop until the receiver has stored the completion
 * code. The receiver stores that code only after it has run the model's post-save refresh and
 * freed the model's format tag.
 */
#pragma once
// A model save in tests: the completion message is taken as the main window
// takes it, and saved files are read back with mutagen.
#include "model/support/modelenv.h"
#include "model/taglist.h"
#include "platform/messages.h"
#include "support/testsupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>

class DoneReceiver : public QObject {
public:
    // Stays -1 until a completion message arrives, and it is not reset between saves.
    int code = -1;
    bool event(QEvent* e) override
    {
        if (e->type() != QEvent::Type(WM_TAGWRITER_DONE)) return QObject::event(e);
        auto* m = static_cast<TPostedMessage*>(e);
        code = int(m->LParam);
        auto* model = static_cast<TTagList*>(m->WParam);
        model->RefreshAfterSave(code);
        model->FreeFormatTag();
        return true;
    }
};

class SaveTags : public ModelTest {
protected:
    DoneReceiver receiver;
    void SetUp() override
    {
        ModelTest::SetUp();
        SetMainWindowTarget(&receiver);
    }
    void TearDown() override
    {
        SetMainWindowTarget(nullptr);
        ModelTest::TearDown();
    }
    // Gives -1 when no message arrived within 20 seconds.
    int waitDone()
    {
        QElapsedTimer t;
        t.start();
        while (receiver.code < 0 && t.elapsed() < 20000) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        return receiver.code;
    }
    static QString mutagenValue(const QString& path, const QString& key)
    {
        return QString::fromUtf8(
            RunPython("import mutagen,sys; f=mutagen.File(sys.argv[1]); print(f[sys.argv[2]][0])", {path, key}).out).trimmed();
    }
};
