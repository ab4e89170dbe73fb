// Pictures of the main window and of every dialog its menus open, for a
// person to look at (only with ORV_GRAB set: a path prefix for the PNG files).
#include "e2eenv.h"

#include "controls/vktabcontrol.h"

#include <QDialog>
#include <QTimer>

TEST(Look, TheWindowAndTheDialogsOfItsMenus)
{
    // Runs only when ORV_GRAB is set, and its value is put in front of every file name saved, so a
    // value such as "/tmp/shots/" gives "/tmp/shots/look_main.png".
    if (qEnvironmentVariableIsEmpty("ORV_GRAB")) GTEST_SKIP();
    const QString prefix = qEnvironmentVariable("ORV_GRAB");
    MusicFolder music;
    FormMainEnv env;
    env.Answer(mrCancel);
    E2eWindow w(env, {music.root});
    ASSERT_TRUE(w.ReadAndShow(music.root, 4));
    // Drags over the title cells of rows 1 to 4 so the picture shows a selection.
    w.Drag(w.Col("TIT2"), 1, w.Col("TIT2"), 4);
    // The condition is never true, so this only pumps events until the 300 timeout ends, letting
    // the window repaint before it is grabbed.
    PumpUntil([] { return false; }, 300);
    w.form->grab().save(prefix + "look_main.png");
    QWidget* tabs = w.form->Panes.VkTabControl1;
    tabs->grab().scaled(tabs->size() * 2).save(prefix + "look_tabs.png");
    qDebug() << "tabs" << w.form->Panes.VkTabControl1->count() << w.form->Panes.VkTabControl1->tabRect(0);
    for (const char* action : {"ActionOption", "ActionShotCut", "ActionTagMap", "ActionTagSelect", "ActionFromFilename",
                               "ActionToFilename", "ActionToDirName", "ActionUserConvert", "ActionID3v2Conv",
                               "ActionAbout", "ActionToolbarCustomize", "ActionShowDetail"}) {
        bool grabbed = false;
        QTimer poll;
        poll.setInterval(20);
        // A dialog run modally keeps trigger() from returning, so this timer, firing inside the
        // dialog's own event loop, is what grabs and closes it.
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            // Dialogs shown without being modal are not the active modal widget, so any other
            // visible top-level dialog is taken instead.
            for (QWidget* top : QApplication::topLevelWidgets())
                if (!modal && top != w.form && top->isVisible() && qobject_cast<QDialog*>(top)) modal = top;
            // The pump inside this handler lets the timer fire again, and the flag keeps that
            // second call from grabbing or closing twice.
            if (!modal || grabbed) return;
            grabbed = true;
            PumpUntil([] { return false; }, 200);
            modal->grab().save(prefix + "look_" + QString::fromLatin1(action) + ".png");
            // Closing the dialog ends its loop, so trigger() returns and the loop goes on to the
            // next action.
            if (auto* d = qobject_cast<QDialog*>(modal)) d->reject();
            else modal->close();
        });
        poll.start();
        w.form->Action(action)->trigger();
        poll.stop();
        // Commands that opened nothing still leave a picture of the window, under a name ending in
        // "_window".
        if (!grabbed) {
            PumpUntil([] { return false; }, 200);
            w.form->grab().save(prefix + "look_" + QString::fromLatin1(action) + "_window.png");
        }
        qDebug() << action << "grabbed dialog" << grabbed << "asked" << env.Asked.size();
        w.Activate();
    }
}
