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
    ASSERT_TRUE(PumpUntil([&] { return !reopen[0]->isEnabled(); }));
    EXPECT_EQ(reopen[0]->statusTip(), gone.root);
    EXPECT_EQ(reopen[1]->statusTip(), kept.root);
    EXPECT_TRUE(reopen[1]->isEnabled());
    EXPECT_TRUE(dead->isEnabled());
    dead->trigger();
    ASSERT_TRUE(PumpUntil([&] { return w.browser->History().Count() == 1; }));
    w.form->MFileClick();
    EXPECT_EQ(reopen[0]->statusTip(), kept.root);
    EXPECT_FALSE(reopen[1]->isVisible());
    EXPECT_TRUE(env.Asked.isEmpty());
}

// A folder holding what a music folder should not: a name that is no UTF-8,
// a dangling link, links that loop back to the folder, a named pipe and a
// folder named like songs, damaged and empty files. Reading ends (nothing
// waits on the pipe or walks the loop forever), the good files show, and the
// status says what could not be opened.
TEST(Qa5Startup, AFolderOfOddEntriesIsReadWithoutHangingAndShowsTheGoodFiles)
{
    QTemporaryDir dir;
    const QString root = dir.path() + "/odd";
    QDir().mkpath(root + "/sub");
    CopyFixtureTo("id3v23.mp3", root + "/good.mp3");
    CopyFixtureTo("tagged.flac", root + "/sub/good.flac");
    const QByteArray r = QFile::encodeName(root);
    CopyFixtureTo("plain.mp3", root + "/tmpname.mp3");
    ASSERT_EQ(::rename((r + "/tmpname.mp3").constData(), (r + "/bad\xff\xfename.mp3").constData()), 0);
    ASSERT_EQ(::symlink("/nonexistent/gone.mp3", (r + "/dangling.mp3").constData()), 0);
    ASSERT_EQ(::symlink(r.constData(), (r + "/sub/loop").constData()), 0);
    ASSERT_EQ(::symlink("..", (r + "/sub/up").constData()), 0);
    ASSERT_EQ(::mkfifo((r + "/pipe.mp3").constData(), 0644), 0);
    QDir().mkpath(root + "/folder.mp3");
    WriteAll(root + "/empty.mp3", {});
    WriteAll(root + "/cut.flac", ReadAll(FixturePath("tagged.flac")).left(100));
    WriteAll(root + "/noise.m4a", QByteArray(5000, '\x5a'));
    WriteAll(root + "/huge.mp3", QByteArray("ID3\x03\x00\x00\x7f\x7f\x7f\x7f", 10) + QByteArray(300, '\0'));

    FormMainEnv env;
    env.Answer(mrOk);
    E2eWindow w(env, {root});
    ASSERT_TRUE(PumpUntil([&] { return w.browser->Tree().FileCount() > 0 && !w.browser->Opening().IsReading(); }));
    EXPECT_EQ(w.browser->Tree().FileCount(), 4);
    EXPECT_EQ(w.form->Panes.StatusPanels[0]->text(), QString::fromUtf8("1 個のファイルは名前を読めないため開けませんでした"));
    ASSERT_TRUE(w.ShowFolder(root, 4));
    QStringList names = w.Column("File_Name").split('|');
    names.sort();
    EXPECT_EQ(names, QStringList({"cut", "good", "good", "huge"}));
    Grab(w.form, "qa5_odd");

    // Edits of the damaged files cannot be saved: the save says so and
    // writes nothing into them.
    const QByteArray cut = ReadAll(root + "/cut.flac"), huge = ReadAll(root + "/huge.mp3");
    for (const QString& name : {QString("cut.flac"), QString("huge.mp3")}) {
        w.Click(w.Col("TIT2"), w.Row(name));
        w.Key(Qt::Key_E, Qt::ControlModifier);
        ASSERT_NE(w.form->Edit.CellEditor, nullptr);
        w.Type("X");
        w.Key(Qt::Key_Return);
    }
    w.Key(Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(PumpUntil([&] { return !env.Asked.isEmpty(); }));
    ASSERT_TRUE(w.SaveDone());
    EXPECT_TRUE(env.Asked[0].text.contains(root + "/cut.flac") && env.Asked[0].text.contains(root + "/huge.mp3"))
        << env.Asked[0].text.toStdString();
    EXPECT_EQ(ReadAll(root + "/cut.flac"), cut);
    EXPECT_EQ(ReadAll(root + "/huge.mp3"), huge);
    // The name that is no UTF-8 cannot be removed through Qt's names.
    ::unlink((r + "/bad\xff\xfename.mp3").constData());
}

// A folder dropped on the table before the window's start-up has run opens,
// and a click on it shows its one file.
TEST(Qa5Startup, AFolderDroppedRightAtTheStartOpens)
{
    QTemporaryDir dir;
    const QString root = dir.path() + "/single";
    QDir().mkpath(root);
    CopyFixtureTo("id3v24_v1.mp3", root + "/only.mp3");
    FormMainEnv env;
    env.Answer(mrOk);
    E2eWindow w(env, {});
    ASSERT_NO_FATAL_FAILURE(DropOnTable(w, root));
    ASSERT_TRUE(w.WaitRead(1));
    // The start-up runs after the drop.
    ASSERT_TRUE(PumpUntil([&] { return !w.form->Panes.TimerStart->isActive(); }));
    EXPECT_EQ(TopFolders(w), QStringList({root}));
    ASSERT_TRUE(w.ShowFolder(root, 1));
    EXPECT_EQ(w.Column("File_Name"), "only");
}

// Closing the window while a large folder is still read ends the reading
// at once (the window closes while files are left) and the folder is
// remembered for the next start.
TEST(Qa5Startup, ClosingWhileALargeFolderIsReadClosesPromptly)
{
    QTemporaryDir dir;
    const QString root = dir.path() + "/large";
    const QString source = CopyFixtureTo("id3v23.mp3", dir.path() + "/source.mp3");
    for (int d = 0; d < 40; ++d) {
        const QString sub = QStringLiteral("%1/disc %2").arg(root).arg(d);
        QDir().mkpath(sub);
        for (int f = 0; f < 100; ++f)
            ASSERT_EQ(::link(QFile::encodeName(source).constData(),
                             QFile::encodeName(QStringLiteral("%1/%2.mp3").arg(sub).arg(f)).constData()), 0);
    }
    FormMainEnv env;
    env.Answer(mrOk);
    {
        E2eWindow w(env, {root});
        ASSERT_TRUE(PumpUntil([&] { return w.browser->Tree().FileCount() > 20; }));
        ASSERT_TRUE(w.browser->Opening().IsReading());
        ASSERT_TRUE(env.Close());
        EXPECT_LT(w.browser->Tree().FileCount(), 4000);
        env.Destroy();
    }
    E2eWindow w(env, {});
    ASSERT_TRUE(PumpUntil([&] { return w.browser->Tree().FileCount() == 4000 && !w.browser->Opening().IsReading(); }, 300000));
    EXPECT_EQ(TopFolders(w), QStringList({root}));
}
