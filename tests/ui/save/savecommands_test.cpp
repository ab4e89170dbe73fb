// Saving and the other file commands in the main window, end to end on copies
// of the fixtures: save with its report, save selected with a rename, reload,
// cancel, close and delete (refused while a file is being written), copying
// paths, playing through the association table, and the refresh of a file
// another program changed.
#include "model/taglist.h"
#include "platform/messages.h"
#include "settings/optionstore.h"
#include "support/envguard.h"
#include "controls/vkstrgrid.h"
#include "ui/edit/celledit.h"
#include "ui/files/foldertreemodel.h"
#include "ui/files/filebrowser.h"
#include "ui/save/savecommands.h"
#include "ui/support/formmainenv.h"
#include "ui/table/tagtable.h"

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QLabel>
#include <QProgressBar>
#include <QTreeView>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/stat.h>

namespace {

// Reads one tag through mutagen, independently of the program's own reader; the first value of the
// key is printed, or "-" when the key is absent, so a missing tag never compares equal to an empty
// string.
QString MutagenValue(const QString& path, const QString& key)
{
    // The path and key go in as arguments, not into the script text, so names with quotes or
    // spaces need no escaping.
    const ProcessResult r =
        RunPython("import mutagen,sys\nf=mutagen.File(sys.argv[1])\nprint(f[sys.argv[2]][0] if sys.argv[2] in f else '-')",
                  {path, key});
    return QString::fromUtf8(r.out).trimmed();
}

// The threads of this process in the idle scheduling class.
int IdleClassThreads()
{
    int n = 0;
    // Each entry under /proc/self/task is a thread id; a thread that ends between the listing and
    // the query makes sched_getscheduler fail with -1 and is not counted.
    for (const QString& tid : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        if (sched_getscheduler(tid.toInt()) == SCHED_IDLE) ++n;
    return n;
}

// A window with a folder of fixture copies open and every file shown in the table.
struct Window {
    // Members are destroyed in reverse order, so env and the window go before dir deletes the
    // copies they hold open.
    QTemporaryDir dir;
    FormMainEnv env;
    TFormMain* form = nullptr;
    TFileBrowser* browser = nullptr;
    TTagTable* table = nullptr;
    TSaveCommands* commands = nullptr;
    QList<TTreeNode*> files;

    // Each pair is (fixture, name in the folder); mode 0644 makes every copy writable whatever the
    // fixture's own mode, which the read-only test later changes on purpose.
    explicit Window(const QList<std::pair<const char*, const char*>>& copies)
    {
        for (const auto& [fixture, name] : copies) {
            QFile::copy(FixturePath(fixture), dir.filePath(name));
            ::chmod(QFile::encodeName(dir.filePath(name)).constData(), 0644);
        }
        form = &env.Create();
        browser = FileBrowserOf(*form);
        table = TTagTable::Of(*form);
        commands = TSaveCommands::Of(*form);
        // Opening reads the folder asynchronously; the wait ends only when reading has stopped and
        // every copy has a node. EXPECT rather than ASSERT lets the constructor go on, so a
        // timeout shows up as a failed check instead of a half-built window.
        browser->OpenPath(dir.path(), false, false, false);
        EXPECT_TRUE(PumpUntil([&] { return !browser->Opening().IsReading() && browser->Tree().FileCount() == copies.size(); }));
        browser->Tree().CollectChildFileNodes(browser->Tree().RootNode(), files);
        table->ShowFileList(files, false, false);
    }
    QString Path(const QString& name) const { return dir.filePath(name); }
    // Returns null for a name that is not one of the copies; callers dereference the result, so
    // only names passed to the constructor may be used.
    TTreeNode* Node(const QString& name) const
    {
        for (TTreeNode* n : files)
            if (n->Text == name) return n;
        return nullptr;
    }
    // An edit as the table makes it.
    void Edit(const QString& name, const QString& key, QString value)
    {
        TTreeNode* n = Node(name);
        ASSERT_TRUE(n->Data()->SetTagValue(key, value));
        // Without this the node is not in the modified list, and Save stays disabled as it is
        // before any edit.
        TCellEditing::Of(*form)->MarkNodeModified(n);
    }
    void SelectRows(const QStringList& names)
    {
        // The first name's range becomes the current selection; each later name first stores the
        // range before it. For {"a.mp3", "c.m4a"}: select a, store a, select c, then the store
        // after the loop keeps c too, so both rows count as selected.
        table->ClearSelectionLists();
        bool first = true;
        for (const QString& name : names) {
            const int row = table->RowOfNode(Node(name));
            if (!first) table->AddSelectionRect();
            table->SelectCellRange(-1, -1, row, row);
            first = false;
        }
        if (names.size() > 1) table->AddSelectionRect();
    }
    // Goes through the dispatcher with the action itself, as a menu or shortcut would, so the
    // action's enabled state and tag are consulted.
    void Run(const char* action) { form->Actions->Execute(action, form->Action(action)); }
    void SelectInTree(TTreeNode* node)
    {
        form->Panes.JvTreeView1->selectionModel()->select(browser->Model()->IndexOf(node),
                                                          QItemSelectionModel::ClearAndSelect);
        // Commands that choose between tree and table then act on the tree selection just made.
        commands->TreeIsActive = [] { return true; };
    }
};

} // namespace

TEST(SaveCommands, SaveWritesEveryModifiedFileAndReportsTheFailedOnes)
{
    // ro.mp3 is edited like the others and only then made read-only, so the edit sits in memory
    // and only its write fails.
    Window w({{"id3v23.mp3", "a.mp3"}, {"tagged.flac", "b.flac"}, {"tagged.m4a", "c.m4a"}, {"id3v23.mp3", "ro.mp3"}});
    QAction* save = w.form->Action("ActionSave");
    EXPECT_FALSE(save->isEnabled());   // nothing to save
    const QString audio = DecodedAudioMd5(w.Path("b.flac"));
    w.Edit("a.mp3", "TALB", "Album A");
    w.Edit("b.flac", "TALB", "Album B");
    w.Edit("c.m4a", "TALB", "Album C");
    w.Edit("ro.mp3", "TALB", "Never");
    ::chmod(QFile::encodeName(w.Path("ro.mp3")).constData(), 0444);
    EXPECT_TRUE(save->isEnabled());
    // Ok acknowledges the error report that the failed file raises.
    w.env.Answer(mrOk);
    w.Run("ActionSave");
    // The run works on a worker thread, so straight after Run the bar is shown and Undo is off
    // while it goes on.
    EXPECT_TRUE(w.form->Panes.ProgressBarSave->isVisibleTo(w.form));
    EXPECT_FALSE(w.form->Action("ActionUndo")->isEnabled());
    // SaveThread returns to null once the run has finished and reported.
    ASSERT_TRUE(PumpUntil([&] { return w.form->Workers.SaveThread == nullptr; }));
    EXPECT_FALSE(w.form->Panes.ProgressBarSave->isVisibleTo(w.form));
    EXPECT_EQ(MutagenValue(w.Path("a.mp3"), "TALB"), "Album A");
    EXPECT_EQ(MutagenValue(w.Path("b.flac"), "album"), "Album B");
    // The key is split into two literals because a hex escape takes every following hex digit, and
    // "a" would otherwise be swallowed into the escape.
    EXPECT_EQ(MutagenValue(w.Path("c.m4a"), "\xc2\xa9" "alb"), "Album C");
    // Writing the tag must leave the decoded audio of the FLAC exactly as it was.
    EXPECT_EQ(DecodedAudioMd5(w.Path("b.flac")), audio);
    // One report naming the failed file; it stays modified and Save stays on.
    ASSERT_EQ(w.env.Asked.size(), 1);
    EXPECT_EQ(w.env.Asked[0].type, mtError);
    // The report lists the failed paths, a CRLF, a fixed message, and then one "name: reason" line
    // per failed file.
    EXPECT_EQ(w.env.Asked[0].text, w.Path("ro.mp3") + QString::fromUtf8("\r\n\n以上のファイル の保存に失敗しました。"
                                                                       "\n\n[推定原因] ファイルが他のアプリで使用中、元ファイルのサイズ不足(尻切れ)、、、"
                                                                       "\n\nro.mp3: Cannot write \"") +
                                          w.Path("ro.mp3") + "\". The file is read-only.");
    // The failed file stays both modified and failed, so a later Save retries it.
    EXPECT_EQ(w.form->Files.ModifiedFiles, QList<TTreeNode*>{w.Node("ro.mp3")});
    EXPECT_EQ(w.form->Files.FailedFiles, QList<TTreeNode*>{w.Node("ro.mp3")});
    EXPECT_TRUE(save->isEnabled());
    EXPECT_EQ(w.Node("a.mp3")->ImageIndex, imgFile);

    // The same run started by closing: the failure keeps the window open and
    // clears the close mark; once the file can be written, closing saves and closes.
    w.env.Asked.clear();
    // Yes to the save-before-closing prompt, Ok to the error report that follows.
    w.env.Answer([](const TMessageRequest& r) { return r.buttons == mbYesNoCancel ? int(mrYes) : int(mrOk); });
    // Close returns false because the window waits for the save run, and here the read-only file
    // keeps it open.
    EXPECT_FALSE(w.env.Close());
    ASSERT_TRUE(PumpUntil([&] { return w.form->Workers.SaveThread == nullptr; }));
    EXPECT_TRUE(w.form->isVisible());
    EXPECT_EQ(TMainActions::Tag(save), 0);
    ::chmod(QFile::encodeName(w.Path("ro.mp3")).constData(), 0644);
    // Still false at the call: the window closes only after the run ends, hence the wait for it to
    // hide.
    EXPECT_FALSE(w.env.Close());
    ASSERT_TRUE(PumpUntil([&] { return !w.form->isVisible(); }));
    EXPECT_EQ(MutagenValue(w.Path("ro.mp3"), "TALB"), "Never");
}

TEST(SaveCommands, ARunShowsItsProgressAndTheFilesLeftWhileItGoesOn)
{
    Window w({{"id3v23.mp3", "a.mp3"}, {"tagged.flac", "b.flac"}, {"id3v23.mp3", "c.mp3"}});
    for (const char* name : {"a.mp3", "b.flac", "c.mp3"}) w.Edit(name, "TALB", "Progress");
    // The last file is held by another step (as the refresh of changed files
    // holds one it reads): the run waits for it after saving the other two.
    TTagList* held = w.Node("c.mp3")->Data();
    // A pinned list is treated as busy, so the run saves a.mp3 and b.flac and then stops at c.mp3
    // until it is unpinned.
    w.commands->Run().Pin(held);
    w.Run("ActionSave");
    QProgressBar* bar = w.form->Panes.ProgressBarSave;
    QLabel* count = w.form->Panes.StatusPanels[1];
    // The maximum is the number of modified files handed to the run: three here.
    EXPECT_EQ(bar->maximum(), 3);
    // With two of three saved, the bar reads 2 and the status panel counts the one modified file
    // left.
    ASSERT_TRUE(PumpUntil([&] { return bar->value() == 2 && count->text() == QString::fromUtf8("変更ファイル 1 file"); }))
        << bar->value() << " " << count->text().toStdString();
    EXPECT_NE(w.form->Workers.SaveThread, nullptr);
    w.commands->Run().Unpin(held);
    ASSERT_TRUE(PumpUntil([&] { return w.form->Workers.SaveThread == nullptr; }));
    // No modified file remains, so the counter panel is blank rather than showing zero.
    EXPECT_EQ(count->text(), "");
    EXPECT_EQ(MutagenValue(w.Path("c.mp3"), "TALB"), "Progress");
}

TEST(SaveCommands, SavePressedAgainInterruptsTheRunWhichStillEnds)
{
    Window w({{"id3v23.mp3", "a.mp3"}, {"tagged.flac", "b.flac"}, {"tagged.m4a", "c.m4a"}});
    for (const char* name : {"a.mp3", "b.flac", "c.m4a"}) w.Edit(name, "TALB", "Stopped");
    QAction* save = w.form->Action("ActionSave");
    // While a run is going the same action interrupts it, shown by its tooltip.
    w.Run("ActionSave");
    ASSERT_NE(w.form->Workers.SaveThread, nullptr);
    EXPECT_EQ(save->toolTip(), QString::fromUtf8("ファイルの保存を中断する"));
    w.Run("ActionSave");
    // The second press leaves tag 1 on the action, unlike the 0 left after the failed close above.
    EXPECT_EQ(TMainActions::Tag(save), 1);
    ASSERT_TRUE(PumpUntil([&] { return w.form->Workers.SaveThread == nullptr; }));
    EXPECT_FALSE(w.form->Panes.ProgressBarSave->isVisibleTo(w.form));
    EXPECT_EQ(save->toolTip(), QString::fromUtf8("すべての変更ファイルを保存する"));
    // What was not handed over keeps its edits and Save stays on for it.
    EXPECT_EQ(save->isEnabled(), !w.form->Files.ModifiedFiles.isEmpty());
    for (TTreeNode* n : w.form->Files.ModifiedFiles) EXPECT_NE(n->Data()->EditFlags.load() & TagEdited, 0);
    EXPECT_TRUE(w.env.Asked.isEmpty());
}

TEST(SaveCommands, SaveSelectedWritesOnlyTheSelectedFilesAndFollowsARename)
{
    Window w({{"id3v23.mp3", "a.mp3"}, {"tagged.flac", "b.flac"}});
    // "renamed" without an extension becomes renamed.mp3 on save, so the extension is kept.
    w.Edit("a.mp3", "File_Name", "renamed");
    w.Edit("a.mp3", "TIT2", "New title");
    w.Edit("b.flac", "TALB", "Not yet");
    w.SelectRows({"a.mp3"});
    // Refreshes the action's enabled state for the selection just made.
    w.commands->UpdateSaveSelected();
    EXPECT_TRUE(w.form->Action("ActionSaveSelected")->isEnabled());
    w.Run("ActionSaveSelected");
    TTreeNode* b = w.Node("b.flac");
    // Only the unselected b.flac stays modified once the selected file is written.
    ASSERT_TRUE(PumpUntil([&] { return w.form->Files.ModifiedFiles == QList<TTreeNode*>{b}; }));
    EXPECT_FALSE(QFile::exists(w.Path("a.mp3")));
    EXPECT_EQ(MutagenValue(w.Path("renamed.mp3"), "TIT2"), "New title");
    EXPECT_EQ(MutagenValue(w.Path("b.flac"), "album"), "Fixture Album");
    QList<TTreeNode*> now;
    // The tree still holds two files, and the renamed one is found under its new name.
    w.browser->Tree().CollectChildFileNodes(w.browser->Tree().RootNode(), now);
    EXPECT_EQ(now.size(), 2);
    EXPECT_TRUE(std::any_of(now.begin(), now.end(), [](TTreeNode* n) { return n->Text == "renamed.mp3"; }));
    EXPECT_TRUE(w.env.Asked.isEmpty());
}

TEST(SaveCommands, ASavedFileIsReadAgainOffTheMainThreadAndHeldMeanwhile)
{
    Window w({{"id3v23.mp3", "a.mp3"}, {"tagged.flac", "b.flac"}});
    TTagList* a = w.Node("a.mp3")->Data();
    const QString sizeBefore = a->Values("File_Size");
    // 3000 characters of lyrics make the file larger, so the size read back after the save must
    // differ.
    w.Edit("a.mp3", "USLT", QString(3000, QChar('x')));   // the file grows
    w.SelectRows({"a.mp3"});
    w.Run("ActionSaveSelected");   // an ID3 tag is written at once; its completion is posted
    // Delivers only the posted completion events for the form, so the checks below see the state
    // just after completion handling and before the worker's re-read ends.
    QCoreApplication::sendPostedEvents(w.form, WM_TAGWRITER_DONE);
    // Handled without a read: the edits count as saved, the read is the worker's.
    EXPECT_EQ(a->EditFlags.load(), 0);
    EXPECT_TRUE(w.form->Files.ModifiedFiles.isEmpty());
    EXPECT_EQ(w.commands->RereadsPending(), 1);
    EXPECT_EQ(a->Values("File_Size"), sizeBefore);
    // The pending re-read holds the list the way a running write does.
    EXPECT_TRUE(w.commands->Run().IsBusy(a));   // held: no close, delete or save meanwhile
    ASSERT_TRUE(PumpUntil([&] { return w.commands->RereadsPending() == 0; }));
    // The size now matches the file on disk, proving the re-read happened.
    EXPECT_EQ(a->Values("File_Size"), QString::number(QFileInfo(w.Path("a.mp3")).size()));
    EXPECT_NE(a->Values("File_Size"), sizeBefore);
    EXPECT_FALSE(w.commands->Run().IsBusy(a));
    EXPECT_EQ(a->EditFlags.load(), 0);
}

TEST(SaveCommands, CommandsThatDropAFileAreRefusedWhileItIsBeingWritten)
{
    Window w({{"id3v23.mp3", "a.mp3"}, {"tagged.flac", "b.flac"}});
    w.Edit("a.mp3", "TALB", "Kept");
    TTagList* a = w.Node("a.mp3")->Data();
    w.commands->Run().Pin(a);   // as a running write holds it
    // Yes would let any confirmation go ahead, so each of the four messages below can only be a
    // refusal.
    w.env.Answer(mrYes);
    w.SelectRows({"a.mp3"});
    w.Run("ActionEditCancel");
    w.Run("ActionDeleteFile");
    // Child(0) is the folder holding the copies; Reload and Close act on the tree selection.
    w.SelectInTree(w.browser->Tree().RootNode()->Child(0));
    w.Run("ActionReLoad");
    w.Run("ActionClose");
    ASSERT_EQ(w.env.Asked.size(), 4);
    for (const TMessageRequest& r : w.env.Asked) EXPECT_TRUE(r.text.startsWith(QString::fromUtf8("保存中のファイル")));
    // The node keeps the same list, so neither reload nor close replaced or dropped it.
    EXPECT_EQ(w.Node("a.mp3")->Data(), a);
    EXPECT_EQ(a->Values("TALB"), "Kept");
    EXPECT_TRUE(QFile::exists(w.Path("a.mp3")));
    EXPECT_EQ(w.browser->Tree().FileCount(), 2);
    w.commands->Run().Unpin(a);
}

TEST(SaveCommands, CancelReloadAndCloseAskBeforeTheyDropEdits)
{
    Window w({{"id3v23.mp3", "a.mp3"}, {"tagged.flac", "b.flac"}, {"tagged.m4a", "c.m4a"}});
    w.Edit("a.mp3", "TALB", "Edited");
    w.Edit("b.flac", "TALB", "Edited too");
    // Cancel edits: Cancel at the prompt keeps everything; Yes reads the file again.
    w.env.Answer(mrCancel);
    // Only a.mp3 among the selected files is modified, so the prompt names it alone and c.m4a is
    // not mentioned.
    w.SelectRows({"a.mp3", "c.m4a"});
    w.Run("ActionEditCancel");
    ASSERT_EQ(w.env.Asked.size(), 1);
    EXPECT_EQ(w.env.Asked[0].text, w.Path("a.mp3") + QString::fromUtf8("\r\n\n以上のファイル が変更されています。\n変更を破棄しますか?"));
    EXPECT_EQ(w.Node("a.mp3")->Data()->Values("TALB"), "Edited");
    w.env.Answer(mrYes);
    // Yes reads a.mp3 from disk again; b.flac was not selected and keeps its edit.
    w.Run("ActionEditCancel");
    EXPECT_EQ(w.Node("a.mp3")->Data()->Values("TALB"), "Fixture Album");
    EXPECT_EQ(w.form->Files.ModifiedFiles, QList<TTreeNode*>{w.Node("b.flac")});

    // Close with the root selected closes every folder, after the prompt.
    w.env.Asked.clear();
    w.env.Answer(mrCancel);
    w.SelectInTree(w.browser->Tree().RootNode());
    w.Run("ActionClose");
    ASSERT_EQ(w.env.Asked.size(), 1);
    // Cancel leaves every file open and b.flac still modified.
    EXPECT_EQ(w.browser->Tree().FileCount(), 3);
    EXPECT_EQ(w.form->Files.ModifiedFiles.size(), 1);
    w.env.Answer(mrYes);
    w.Run("ActionClose");
    EXPECT_EQ(w.browser->Tree().FileCount(), 0);
    EXPECT_TRUE(w.form->Files.ModifiedFiles.isEmpty());
    EXPECT_FALSE(w.form->Action("ActionSave")->isEnabled());
    EXPECT_EQ(w.table->RowNode(1), nullptr);
}

TEST(SaveCommands, ReloadReadsTheFolderAgainAndDropsVanishedFiles)
{
    Window w({{"id3v23.mp3", "a.mp3"}, {"tagged.flac", "b.flac"}});
    const QLabel* totals = w.form->Panes.StatusPanels[2];
    EXPECT_TRUE(totals->text().startsWith(" Total: 2 files ")) << totals->text().toStdString();
    QFile::remove(w.Path("b.flac"));
    w.SelectInTree(w.browser->Tree().RootNode()->Child(0));
    w.Run("ActionReLoad");
    // With no modified file, Reload runs without asking.
    EXPECT_TRUE(w.env.Asked.isEmpty());   // nothing modified: no prompt
    ASSERT_TRUE(PumpUntil([&] { return !w.browser->Opening().IsReading(); }));
    EXPECT_EQ(w.browser->Tree().FileCount(), 1);
    EXPECT_EQ(w.browser->Tree().StaleViewMark, 1);
    // The vanished file's row is gone, and the status bar no longer counts it.
    ASSERT_TRUE(PumpUntil([&] { return w.table->Grid().RowCount() == 2; }));
    EXPECT_TRUE(totals->text().startsWith(" Total: 1 file ")) << totals->text().toStdString();
}

TEST(SaveCommands, DeleteMovesToThePrivateTrashAndCopyPathsUsesCrLf)
{
    // The guard restores the variable afterwards; the trash is looked up under data/Trash/files as
    // the freedesktop trash layout places it.
    EnvGuard env({"XDG_DATA_HOME"});
    QTemporaryDir data;
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    Window w({{"id3v23.mp3", "a.mp3"}, {"tagged.flac", "b.flac"}, {"tagged.m4a", "c.m4a"}});
    w.SelectRows({"a.mp3", "c.m4a"});
    w.Run("ActionCopyFullpath");
    // Every path, the last one included, ends with CRLF.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), w.Path("a.mp3") + "\r\n" + w.Path("c.m4a") + "\r\n");

    w.Edit("a.mp3", "TALB", "Doomed");
    // One prompt covers the delete even though a.mp3 has an edit; Cancel keeps both files on disk.
    w.env.Answer(mrCancel);
    w.Run("ActionDeleteFile");
    ASSERT_EQ(w.env.Asked.size(), 1);
    EXPECT_TRUE(w.env.Asked[0].text.endsWith(QString::fromUtf8(" を削除しますか？（ごみ箱へ移動します。アンドゥできません。）")));
    EXPECT_TRUE(QFile::exists(w.Path("a.mp3")));
    w.env.Answer(mrOk);
    w.Run("ActionDeleteFile");
    EXPECT_FALSE(QFile::exists(w.Path("a.mp3")));
    EXPECT_FALSE(QFile::exists(w.Path("c.m4a")));
    QStringList trashed;
    // The iterator lists "." and ".." as well, which are removed before comparing.
    for (QDirIterator it(data.path() + "/Trash/files"); it.hasNext();) trashed << QFileInfo(it.next()).fileName();
    trashed.removeAll(".");
    trashed.removeAll("..");
    trashed.sort();
    EXPECT_EQ(trashed, (QStringList{"a.mp3", "c.m4a"}));
    EXPECT_EQ(w.browser->Tree().FileCount(), 1);
    // Deleting the modified a.mp3 also drops it from the modified list.
    EXPECT_TRUE(w.form->Files.ModifiedFiles.isEmpty());
}

TEST(SaveCommands, PlayStartsTheTableRowsProgramWithThePathAsOneArgument)
{
    // Columns: extension pattern ("|" between alternatives, "?" as a wildcard, leading dot
    // allowed), modifiers, program, arguments with %1 for the path. The last argument to
    // AssociatedCommandFor is the modifier mask: the "Shift+Ctrl" row matches masks 1, 2 and 3,
    // the "Alt" row mask 4.
    const QList<QStringList> rows = {
        {"", "mp3", "Shift+Ctrl", "", ""},                            // no program: passed over
        {"", "mp3|.flac|m4?", "Shift+Ctrl", "/usr/bin/player", ""},   // empty arguments: the file alone
        {"", "ogg", "Alt", "/usr/bin/other", "-x %1 --y"},
    };
    EXPECT_EQ(AssociatedCommandFor(rows, "/m/My Music/a.mp3", 1), (QStringList{"/usr/bin/player", "/m/My Music/a.mp3"}));
    // Extensions match regardless of case, so ".FLAC" hits the ".flac" entry.
    EXPECT_EQ(AssociatedCommandFor(rows, "/m/a.FLAC", 2), (QStringList{"/usr/bin/player", "/m/a.FLAC"}));
    EXPECT_EQ(AssociatedCommandFor(rows, "/m/a.m4b", 3), (QStringList{"/usr/bin/player", "/m/a.m4b"}));
    // Arguments are split on spaces before the path replaces %1, so a path full of quotes and
    // semicolons stays one argument and no shell ever sees it.
    EXPECT_EQ(AssociatedCommandFor(rows, "/m/x \"; rm -rf ~.ogg", 4),
              (QStringList{"/usr/bin/other", "-x", "/m/x \"; rm -rf ~.ogg", "--y"}));
    EXPECT_TRUE(AssociatedCommandFor(rows, "/m/a.mp3", 4).isEmpty());   // Alt only: no mp3 row
    // A row whose modifier is written in lower case yields nothing for mask 1.
    EXPECT_TRUE(AssociatedCommandFor({{"", "mp3", "ctrl", "/p", ""}}, "/m/a.mp3", 1).isEmpty());

    Window w(QList<std::pair<const char*, const char*>>{{"id3v23.mp3", "a.mp3"}});
    QStringList started;
    QString opened;
    // Both launchers are replaced to record their arguments, so nothing is really started.
    w.commands->StartProgram = [&](const QString& p, const QStringList& args) {
        started = QStringList{p} + args;
        return true;
    };
    w.commands->OpenDocument = [&](const QString& path) {
        opened = path;
        return true;
    };
    w.commands->TreeIsActive = [] { return false; };
    w.table->Grid().SetRow(1);
    // With no modifier held, Play hands the file to the desktop's default handler.
    w.commands->ModifierMask = [] { return 0; };
    w.Run("ActionPlay");
    EXPECT_EQ(opened, w.Path("a.mp3"));
    TOptions o = *CurrentOptions();
    // The empty first row is passed over, and the Ctrl row's bare "%1" gives the program the path
    // alone.
    o.Associate.Rows = {{"", "", "", "", ""}, {"", "mp3", "Ctrl", "/usr/bin/player", "%1"}};
    PublishOptions(o);
    w.commands->ModifierMask = [] { return 1; };
    w.Run("ActionPlay");
    EXPECT_EQ(started, (QStringList{"/usr/bin/player", w.Path("a.mp3")}));
    // Default options are published again so the changed association table does not leak into
    // other tests.
    PublishOptions(TOptions());

    // A cell's text as a web address; an empty cell opens nothing.
    QStringList addresses;
    w.commands->OpenAddress = [&](const QString& a) {
        addresses << a;
        return true;
    };
    w.table->Grid().SetCol(w.table->ColumnOfKey("TIT2"));
    ASSERT_GE(w.table->Grid().Col(), 2);
    w.Run("ActionGoWWW");
    EXPECT_EQ(addresses, QStringList{w.Node("a.mp3")->Data()->Values("TIT2")});
    QString empty;
    // RefreshRow brings the grid cell up to date with the emptied title; with an empty cell a
    // second GoWWW opens nothing.
    w.Node("a.mp3")->Data()->SetTagValue("TIT2", empty);
    w.table->RefreshRow(1);
    w.Run("ActionGoWWW");
    EXPECT_EQ(addresses.size(), 1);
}

TEST(SaveCommands, AFileChangedByAnotherProgramIsShownAgain)
{
    Window w(QList<std::pair<const char*, const char*>>{{"id3v23.mp3", "a.mp3"}});
    // Another program adds a composer frame behind the window's back.
    const ProcessResult r = RunPython("import mutagen.id3 as i,sys\nt=i.ID3(sys.argv[1])\n"
                                      "t.add(i.TCOM(encoding=3,text=['Outside']))\nt.save(sys.argv[1])",
                                      {w.Path("a.mp3")});
    ASSERT_EQ(r.exitCode, 0);
    // Moving the modification time a minute ahead makes it differ from the time seen at opening
    // even if both writes fall in the same clock tick.
    SetModificationTime(w.Path("a.mp3"), QDateTime::currentDateTime().addSecs(60));
    TTagList* a = w.Node("a.mp3")->Data();
    EXPECT_TRUE(PumpUntil([&] { return a->Values("TCOM") == "Outside"; }));
    // The watch goes on at a priority that a busy machine still serves: a
    // thread in the idle class gets no turn while every processor is taken,
    // and a save waits for a file the watch holds.
    EXPECT_EQ(IdleClassThreads(), 0);
}
