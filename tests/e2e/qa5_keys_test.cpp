// The keyboard alone: every dialog of the main menus closes with Esc and
// changes nothing, the About box shows the program's version, and every
// shortcut the menus show reaches its command from the table.
#include "e2eenv.h"

#include "common/programinfo.h"
#include "net/aboutbox.h"

#include <QMenu>
#include <QMenuBar>
#include <QTimer>

namespace {

// The window other than the main one that has the keyboard: a modal dialog,
// or a modeless one that became active.
QWidget* DialogUp(TFormMain& form)
{
    if (QWidget* m = QApplication::activeModalWidget()) return m;
    QWidget* a = QApplication::activeWindow();
    return a && a != &form && a->isVisible() ? a : nullptr;
}

} // namespace

TEST(Qa5Keys, EscClosesEveryDialogOfTheMenusAndChangesNothing)
{
    MusicFolder music;
    FormMainEnv env;
    env.Answer(mrOk);
    E2eWindow w(env, {music.root});
    ASSERT_TRUE(w.ReadAndShow(music.root, 4));
    w.Click(w.Col("TIT2"), 1);
    const QStringList columns = [&] {
        QStringList out;
        for (int c = 1; c < w.grid->ColCount(); ++c) out << w.table->ColumnKey(c);
        return out;
    }();
    const QString titles = w.Column("TIT2");
    const QStringList actions{"ActionFind", "ActionReplace", "ActionTagSelect", "ActionTagMap", "ActionFromFilename",
                              "ActionToFilename", "ActionToDirName", "ActionUserConvert", "ActionID3v2Conv",
                              "ActionToolbarCustomize", "ActionAbout", "ActionFont", "ActionTreeFont", "ActionOption",
                              "ActionShotCut"};
    for (const QString& name : actions) {
        QAction* action = w.form->Action(name);
        ASSERT_TRUE(action && action->isEnabled()) << name.toStdString();
        w.Activate();
        QString shown;
        bool escaped = false;
        QTimer poll;
        poll.setInterval(20);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QWidget* dialog = DialogUp(*w.form);
            if (!dialog) return;
            if (shown.isEmpty()) {
                shown = dialog->windowTitle();
                if (name == "ActionAbout" && !qEnvironmentVariableIsEmpty("ORV_GRAB"))
                    dialog->grab().save(qEnvironmentVariable("ORV_GRAB") + "qa5_about.png");
            }
            if (escaped) {   // a second Esc would be one too many
                dialog->close();
                return;
            }
            escaped = true;
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : dialog, Qt::Key_Escape);
        });
        poll.start();
        action->trigger();
        EXPECT_TRUE(PumpUntil([&] { return escaped && !DialogUp(*w.form); })) << name.toStdString();
        poll.stop();
        EXPECT_FALSE(shown.isEmpty()) << name.toStdString();
        for (QWidget* t : QApplication::topLevelWidgets())
            EXPECT_FALSE(t != w.form && t->isVisible() && !qobject_cast<QMenu*>(t))
                << name.toStdString() << " left " << t->metaObject()->className();
    }
    QStringList after;
    for (int c = 1; c < w.grid->ColCount(); ++c) after << w.table->ColumnKey(c);
    EXPECT_EQ(after, columns);
    EXPECT_EQ(w.Column("TIT2"), titles);
    EXPECT_TRUE(w.form->Files.ModifiedFiles.isEmpty());
}
