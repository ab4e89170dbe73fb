// The start of a session as a user meets it: paths on the command line, the
// folders of the last run reopened, the folder history with a folder that
// has gone, a folder dropped on the window at once, and folders that hold
// what a music folder should not (unreadable files, dangling links, link
// loops, names that are no UTF-8, damaged files).
#include "e2eenv.h"

#include "ui/main/mainpanes.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <unistd.h>

namespace {

void Grab(QWidget* widget, const char* name)
{
    if (qEnvironmentVariableIsEmpty("ORV_GRAB")) return;
    widget->grab().save(qEnvironmentVariable("ORV_GRAB") + name + ".png");
}

// The texts of the top-level folder nodes.
QStringList TopFolders(E2eWindow& w)
{
    QStringList out;
    TTreeNode* root = w.browser->Tree().RootNode();
    for (int i = 0; i < root->ChildCount(); ++i) out << root->Child(i)->Text;
    return out;
}

} // namespace

// A file and a folder on the command line (with an unknown path and the MP4
// switch among them): both open, the file's folder is selected, and a click
// on that already selected folder shows its file.
TEST(Qa5Startup, CommandLinePathsOpenAndTheSelectedFolderShowsOnAClick)
{
    MusicFolder music, other;
    FormMainEnv env;
    env.Answer(mrOk);
    const QString file = other.Path("02 v24.mp3");
    E2eWindow w(env, {music.root, "/mp4promode", music.dir.path() + "/gone", file});
    ASSERT_TRUE(w.WaitRead(5));
    EXPECT_EQ(TopFolders(w), QStringList({music.root, other.root}));
    Grab(w.form, "qa5_cmdline");
    ASSERT_TRUE(w.ShowFolder(other.root, 1));
    EXPECT_EQ(w.Column("File_Name"), "02 v24");
    ASSERT_TRUE(w.ShowFolder(music.root, 4));
    QStringList names = w.Column("File_Name").split('|');
    names.sort();   // files come in the order the folder lists them
    EXPECT_EQ(names, QStringList({"01 v23", "02 v24", "03 cue", "04 aac"}));
}

// The folders open at the end of a run come back at the next start; one
// that has gone since stays out of the table, its history entry rests, and
// the dead-folder command removes it from the history.
TEST(Qa5Startup, TheLastRunsFoldersReopenAndAGoneFolderLeavesTheHistory)
{
    MusicFolder kept, gone;
    FormMainEnv env;
    env.Answer(mrOk);
    {
        E2eWindow w(env, {kept.root, gone.root});
        ASSERT_TRUE(w.WaitRead(8));
        ASSERT_TRUE(env.Close());
        env.Destroy();
    }
    ASSERT_TRUE(QDir(gone.root).removeRecursively());
    E2eWindow w(env, {});
    ASSERT_TRUE(w.WaitRead(4));
    EXPECT_EQ(TopFolders(w), QStringList({kept.root, gone.root}));
    ASSERT_TRUE(w.ShowFolder(kept.root, 4));

    // The history lists the gone folder first (opened last), resting.
    const QList<QAction*>& reopen = w.form->Files.ReOpenActions;
    QAction* dead = w.form->Action("ActionDelHistoryDeadlink");
    w.form->MFileClick();
    ASSERT_TRUE(PumpUntil([&] { return !reopen[0]->isEnabled(); }, 5000));
    EXPECT_EQ(reopen[0]->statusTip(), gone.root);
    EXPECT_EQ(reopen[1]->statusTip(), kept.root);
    EXPECT_TRUE(reopen[1]->isEnabled());
    EXPECT_TRUE(dead->isEnabled());
    dead->trigger();
    ASSERT_TRUE(PumpUntil([&] { return w.browser->History().Count() == 1; }, 5000));
    w.form->MFileClick();
    EXPECT_EQ(reopen[0]->statusTip(), kept.root);
    EXPECT_FALSE(reopen[1]->isVisible());
    EXPECT_TRUE(env.Asked.isEmpty());
}
