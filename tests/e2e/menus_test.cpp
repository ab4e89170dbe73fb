// The menus as a user opens them with files open and a row with a picture
// current: each command is enabled unless there is a reason for it to rest,
// and the reasons are listed here.
#include "e2eenv.h"

#include <QLabel>
#include <QMenu>
#include <QMenuBar>

namespace {

// Opens every menu of the menu bar (running what the menus run as they
// open) and returns the visible entries that are disabled, by action name.
QStringList DisabledEntries(TFormMain& form)
{
    QStringList out;
    std::function<void(QMenu*)> walk = [&](QMenu* m) {
        emit m->aboutToShow();
        for (QAction* a : m->actions()) {
            if (a->isSeparator() || !a->isVisible()) continue;
            if (a->menu()) walk(a->menu());
            else if (!a->isEnabled()) out << a->objectName();
        }
    };
    for (QAction* top : form.menuBar()->actions())
        if (top->menu()) walk(top->menu());
    return out;
}

} // namespace

TEST(Menus, EveryDisabledEntryHasAReason)
{
    MusicFolder music;
    FormMainEnv env;
    env.Answer(mrOk);
    E2eWindow w(env, {music.root});
    ASSERT_TRUE(w.ReadAndShow(music.root, 4));
    w.Click(w.Col("TIT2"), w.Row("01 v23.mp3"));
    ASSERT_TRUE(PumpUntil([&] { return w.form->Panes.Image1 && !w.form->Panes.Image1->pixmap().isNull(); }));

    // Disabled for a reason the state gives.
    const QMap<QString, const char*> reasons{
        {"ActionSave", "nothing modified"},
        {"ActionSaveSelected", "nothing modified"},
        {"ActionEditCancel", "nothing modified"},
        {"ActionEditModified", "nothing modified"},
        {"ActionUndo", "nothing done yet"},
        {"ActionRedo", "nothing undone"},
        {"ActionFindNext", "nothing searched yet"},
        {"ActionFindPrev", "nothing searched yet"},
        {"ActionViewBack", "one view only so far"},
        {"ActionViewFwd", "one view only so far"},
        {"ActionMTime", "editing modification times is off in the options"},
        {"ActionPicPaste", "no picture on the clipboard"},
        {"ActionPicFwd", "the only picture is first"},
        {"ActionPicBwd", "the only picture is last"},
        {"ActionCTime", "Linux cannot set a creation time (README)"},
    };
    // Not built yet (README): disabled until their dialogs land.
    const QStringList notBuilt{"ActionOption", "ActionShotCut"};

    QStringList unexplained;
    for (const QString& name : DisabledEntries(*w.form))
        if (!reasons.contains(name) && !notBuilt.contains(name)) unexplained << name;
    EXPECT_TRUE(unexplained.isEmpty()) << unexplained.join(' ').toStdString();
}
