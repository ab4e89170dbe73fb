// The folder tree pane in the main window: opening through the commands, the
// command line and the folders of the last run; the current view from the
// tree's selection; the folder history commands.
#include "model/taglist.h"
#include "platform/memini.h"
#include "platform/messages.h"
#include "platform/thread.h"
#include "ui/files/filebrowser.h"
#include "ui/files/foldertreemodel.h"
#include "ui/filters/filterviews.h"
#include "ui/table/tagtable.h"
#include "controls/vkstrgrid.h"
#include "ui/support/formmainenv.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QElapsedTimer>
#include <QFile>
#include <QFontMetrics>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QSignalSpy>
#include <QPushButton>
#include <QSplitter>
#include <QTreeView>
#include <QTest>
#include <QThread>
#include <cstdio>
#include <mutex>
#include <shared_mutex>
#include <gtest/gtest.h>

namespace {

// Rows of the tree view below `index`, indented by depth.
QStringList Rows(const QAbstractItemModel& m, const QModelIndex& index = {}, int depth = 0)
{
    QStringList out;
    for (int r = 0; r < m.rowCount(index); ++r) {
        const QModelIndex c = m.index(r, 0, index);
        out << QString(depth * 2, QLatin1Char(' ')) + c.data().toString();
        out += Rows(m, c, depth + 1);
    }
    return out;
}

struct Library {
    QTemporaryDir dir;
    QString root;
    Library()
    {
        root = dir.path() + "/music";
        for (const auto& [fixture, rel] : {std::pair{"id3v23.mp3", "a/one.mp3"}, std::pair{"tagged.flac", "a/two.flac"},
                                           std::pair{"tagged.m4a", "b/three.m4a"}})
            CopyFixtureTo(fixture, root + "/" + rel);
    }
};

// Opens the library in the window, shows its folder by a click on the
// folder's node and hides the filter header: the view then reads no model in
// the window.
void ShowLibraryWithoutFilterHeader(TFormMain& form, const Library& lib)
{
    TFileBrowser* browser = FileBrowserOf(form);
    browser->CommandLine = [&lib] { return QStringList{lib.root}; };
    ASSERT_TRUE(PumpUntil([&] { return browser->Tree().FileCount() == 3 && !browser->Opening().IsReading(); }));
    const TTreeNode* top = browser->Tree().RootNode()->Child(0);
    QTreeView* tree = form.Panes.JvTreeView1;
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(browser->Model()->IndexOf(top)).center());
    ASSERT_TRUE(PumpUntil([&] { return form.Files.ShownFiles.size() == 3; }));
    form.Action(QStringLiteral("ActionShowHeader"))->trigger();
    ASSERT_FALSE(form.Action(QStringLiteral("ActionShowHeader"))->isChecked());
    ASSERT_TRUE(PumpUntil([&] { return form.Files.ShownFiles.size() == 3; }));
}

} // namespace

// The reading's progress panel stands at the foot of the tree panel, whole,
// and showing it neither moves the table nor widens a narrow tree column: the
// table's relayout and repaint would hold up the window as the files come.
TEST(FileBrowser, TheReadingsProgressShowsUnderTheTreeAndLeavesTheTableWhereItIs)
{
    Library lib;
    FormMainEnv env;
    TFormMain& form = env.Create();
    form.resize(1100, 720);
    form.Panes.MainSplitter->setSizes({150, 950});
    QApplication::processEvents();
    TFileBrowser* browser = FileBrowserOf(form);
    ASSERT_NE(browser, nullptr);
    QWidget* grid = form.Panes.StrGridMP3;
    const QRect gridBefore(grid->mapTo(&form, QPoint()), grid->size());
    const QList<int> columnsBefore = form.Panes.MainSplitter->sizes();
    browser->ChooseFolder = [&](QString& folder) {
        folder = lib.root;
        return true;
    };
    form.Actions->Execute("ActionOpenFolder", form.Action("ActionOpenFolder"));
    // The layout the panel asks for, before the reading's end can hide it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QWidget* panel = form.Panes.PanelReadProgress;
    ASSERT_TRUE(panel->isVisibleTo(&form));
    EXPECT_TRUE(form.Panes.JvPanelTree->isAncestorOf(panel));
    EXPECT_EQ(panel->mapTo(form.Panes.JvPanelTree, QPoint(0, panel->height())).y(), form.Panes.JvPanelTree->height());
    EXPECT_TRUE(panel->rect().contains(form.Panes.ButtonReadAbort->geometry())) << "the abort button is not cut off";
    EXPECT_EQ(QRect(grid->mapTo(&form, QPoint()), grid->size()), gridBefore);
    EXPECT_EQ(form.Panes.MainSplitter->sizes(), columnsBefore);
    ASSERT_TRUE(PumpUntil([&] { return !browser->Opening().IsReading(); }));
    EXPECT_FALSE(panel->isVisibleTo(&form));
    EXPECT_EQ(QRect(grid->mapTo(&form, QPoint()), grid->size()), gridBefore);
    // Hidden, the marquee stops (after at most one more step): an idle window
    // paints nothing.
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 100) QApplication::processEvents(QEventLoop::AllEvents, 20);
    struct TCountPaints : QObject {
        int Paints = 0;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::Paint || e->type() == QEvent::StyleAnimationUpdate) ++Paints;
            return false;
        }
    } count;
    form.Panes.ProgressBarRead->installEventFilter(&count);
    QElapsedTimer idle;
    idle.start();
    while (idle.elapsed() < 500) QApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(count.Paints, 0);
}

TEST(FileBrowser, OpenFolderCommandFillsTheTreeAndTheHistory)
{
    Library lib;
    FormMainEnv env;
    TFormMain& form = env.Create();
    TFileBrowser* browser = FileBrowserOf(form);
    ASSERT_NE(browser, nullptr);
    QAction* open = form.Action("ActionOpenFolder");
    EXPECT_TRUE(open->isEnabled());
    QString started;
    browser->ChooseFolder = [&](QString& folder) {
        started = folder;
        folder = lib.root + "/a";
        return true;
    };
    form.Actions->Execute("ActionOpenFolder", open);
    EXPECT_TRUE(form.Panes.PanelReadProgress->isVisibleTo(&form));
    ASSERT_TRUE(PumpUntil([&] { return !browser->Opening().IsReading(); }));
    EXPECT_FALSE(form.Panes.PanelReadProgress->isVisibleTo(&form));
    EXPECT_EQ(form.Workers.ReadThread, nullptr);

    // Opening the parent afterwards files the first folder below it: one node per file.
    browser->ChooseFolder = [&](QString& folder) {
        EXPECT_EQ(folder, lib.root + "/a") << "the dialog starts at the folder opened last";
        folder = lib.root;
        return true;
    };
    form.Actions->Execute("ActionOpenFolder", open);
    ASSERT_TRUE(PumpUntil([&] { return !browser->Opening().IsReading(); }));
    EXPECT_EQ(Rows(*browser->Model()),
              (QStringList{"All Files", "  " + lib.root, "    a", "      one.mp3", "      two.flac", "    b", "      three.m4a"}));
    EXPECT_EQ(browser->Tree().FileCount(), 3);
    EXPECT_EQ(form.Files.FolderHistory.Count(), 2);
    EXPECT_EQ(form.Files.FolderHistory[0], lib.root);
    EXPECT_EQ(SettingsIni().ReadString("History", "lastFolder", QString()), lib.root);

    // Cancelling the dialog changes nothing.
    browser->ChooseFolder = [](QString&) { return false; };
    form.Actions->Execute("ActionOpenFolder", open);
    EXPECT_FALSE(browser->Opening().IsReading());
    EXPECT_EQ(form.Files.FolderHistory.Count(), 2);
}

TEST(FileBrowser, SelectionInTheTreeBecomesTheCurrentView)
{
    Library lib;
    FormMainEnv env;
    TFormMain& form = env.Create();
    TFileBrowser* browser = FileBrowserOf(form);
    browser->CommandLine = [&] { return QStringList{lib.root, "/mp4promode", lib.dir.path() + "/missing"}; };
    // The deferred start-up opens the command line and attaches the selection handling.
    ASSERT_TRUE(PumpUntil([&] { return browser->Tree().FileCount() == 3 && !browser->Opening().IsReading(); }));
    int changes = 0;
    QObject::connect(browser, &TFileBrowser::CurrentViewChanged, [&] { ++changes; });

    QTreeView* view = form.Panes.JvTreeView1;
    TTreeNode* top = browser->Tree().RootNode()->Child(0);
    TTreeNode* b = top->Child(1);
    view->selectionModel()->select(browser->Model()->IndexOf(top), QItemSelectionModel::ClearAndSelect);
    ASSERT_EQ(changes, 1);
    EXPECT_EQ(browser->CurrentView().size(), 3);
    EXPECT_EQ(form.Files.BaseFiles.size(), 3);
    EXPECT_EQ(form.Files.TopSelection, QList<TTreeNode*>{top});

    // A file below the selected folder added to the selection: no change.
    view->selectionModel()->select(browser->Model()->IndexOf(b->Child(0)), QItemSelectionModel::Select);
    EXPECT_EQ(changes, 1);

    view->selectionModel()->select(browser->Model()->IndexOf(b), QItemSelectionModel::ClearAndSelect);
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(form.Files.BaseFiles, QList<TTreeNode*>{b->Child(0)});

    // Closing the folder takes its nodes out of the window's lists.
    browser->Tree().RemoveNodeTree(b, false, true);
    EXPECT_TRUE(form.Files.BaseFiles.isEmpty());
    EXPECT_TRUE(browser->CurrentView().isEmpty());
}

TEST(FileBrowser, FoldersOfTheLastRunAreReopenedWithReplace)
{
    Library lib;
    const QByteArray ini = "[LastFolders]\nEnabled=1\nCount=2\n0=" + lib.root.toUtf8() + "/a\n1=" +
                           lib.dir.path().toUtf8() + "/gone\n";
    FormMainEnv env(&ini);
    TFormMain& form = env.Create();
    TFileBrowser* browser = FileBrowserOf(form);
    browser->CommandLine = [] { return QStringList(); };
    ASSERT_TRUE(PumpUntil([&] { return browser->Tree().FileCount() == 2 && !browser->Opening().IsReading(); }));
    EXPECT_TRUE(form.Menus.MLastFolders->isChecked());
    // A folder that no longer exists keeps an empty node and enters the
    // history; the end of the reading names it.
    EXPECT_EQ(browser->Tree().RootNode()->ChildCount(), 2);
    EXPECT_EQ(form.Files.FolderHistory[0], lib.dir.path() + "/gone");
    // Named still after the turns that follow the end (the table names its current cell there).
    QTest::qWait(100);
    EXPECT_EQ(form.Panes.StatusPanels[0]->text(),
              QString::fromUtf8("1 個のフォルダーを開けませんでした: ") + lib.dir.path() + "/gone");

    // The dead-folder command removes it from the history.
    form.Actions->Execute("ActionDelHistoryDeadlink", form.Action("ActionDelHistoryDeadlink"));
    ASSERT_TRUE(PumpUntil([&] { return form.Files.FolderHistory.Count() == 1; }));
    EXPECT_EQ(form.Files.FolderHistory[0], lib.root + "/a");

    // Reopening from the history goes through the reopen entries.
    form.UpdateReOpenEntries();
    form.Actions->Execute("ActionReOpen0", form.Action("ActionReOpen0"));
    EXPECT_TRUE(browser->Opening().IsReading());
    ASSERT_TRUE(PumpUntil([&] { return !browser->Opening().IsReading(); }));
    form.Actions->Execute("ActionDelHistoryAll", form.Action("ActionDelHistoryAll"));
    EXPECT_EQ(form.Files.FolderHistory.Count(), 0);
}

TEST(FileBrowser, OpenFilesUsesTheExtensionFilterAndSkipsOtherFiles)
{
    Library lib;
    FormMainEnv env;
    TFormMain& form = env.Create();
    TFileBrowser* browser = FileBrowserOf(form);
    QString shownFilter;
    browser->ChooseFiles = [&](const QString& filter) {
        shownFilter = filter;
        return QStringList{lib.root + "/b/three.m4a", lib.dir.path() + "/notes.txt", lib.root + "/a/one.mp3"};
    };
    WriteAll(lib.dir.path() + "/notes.txt", "text");
    form.Actions->Execute("ActionOpenFiles", form.Action("ActionOpenFiles"));
    EXPECT_TRUE(shownFilter.startsWith(QString::fromUtf8("対応するファイル|*.mp3;")));
    ASSERT_TRUE(PumpUntil([&] { return !browser->Opening().IsReading(); }));
    EXPECT_EQ(browser->Tree().FileCount(), 2);
    EXPECT_EQ(QtFileDialogFilters("All|*.mp3;*.m4?|*.cue|*.cue"),
              (QStringList{"All (*.mp3 *.MP3 *.m4? *.M4?)", "*.cue (*.cue *.CUE)"}));
}

TEST(FileBrowser, ReadingStatusShortensTheFolderToThePanel)
{
    QFontMetrics fm(QApplication::font());
    const QString path = "/srv/music/artist/album/disc 1/";
    EXPECT_EQ(MinimizePath(path, fm, 100000), path);
    const QString shorter = MinimizePath(path, fm, fm.horizontalAdvance("/.../album/disc 1/"));
    EXPECT_EQ(shorter, "/.../album/disc 1/");
    EXPECT_EQ(MinimizePath(path, fm, 1), "");
    EXPECT_EQ(MinimizePath("/a/b/x.mp3", fm, 1), "x.mp3");
}

TEST(FileBrowser, SavingARenamedOrMovedFileKeepsTheTreeInStep)
{
    Library lib;
    FormMainEnv env;
    TFormMain& form = env.Create();
    TFileBrowser* browser = FileBrowserOf(form);
    browser->OpenPath(lib.root, false, false, false);
    ASSERT_TRUE(PumpUntil([&] { return !browser->Opening().IsReading(); }));
    // The end of each file's save, as the save theme handles it.
    form.SetMessageHandler(WM_TAGWRITER_DONE, [](TPostedMessage& m) {
        static_cast<TTagList*>(m.WParam)->RefreshAfterSave(int(m.LParam));
    });
    TTreeNode* top = browser->Tree().RootNode()->Child(0);
    TTagList* one = top->Child(0)->Child(0)->Data();
    QString value = "renamed";
    ASSERT_TRUE(one->SetTagValue("File_Name", value));
    one->SaveTags();
    ASSERT_TRUE(PumpUntil([&] { return !one->IsBeingWritten(); }));
    EXPECT_EQ(browser->Tree().GetNodePath(static_cast<TTreeNode*>(one->FileNode)), lib.root + "/a/renamed.mp3");

    TTagList* three = top->Child(1)->Child(0)->Data();
    value = lib.root + "/c/";
    ASSERT_TRUE(three->SetTagValue("File_Dir", value));
    three->SaveTags();
    ASSERT_TRUE(PumpUntil([&] { return !three->IsBeingWritten(); }));
    EXPECT_TRUE(QFile::exists(lib.root + "/c/three.m4a"));
    EXPECT_EQ(Rows(*browser->Model()),
              (QStringList{"All Files", "  " + lib.root, "    a", "      renamed.mp3", "      two.flac", "    c",
                           "      three.m4a"}));
    EXPECT_EQ(browser->Tree().GetNodePath(static_cast<TTreeNode*>(three->FileNode)), lib.root + "/c/three.m4a");
}

namespace {

// Stands for a save run: while the window has one, the reader holds back the
// files it must parse, so a test can click the tree while reading runs.
class HeldSaveRun : public TThread {
public:
    HeldSaveRun() : TThread(true) {}

protected:
    void Execute() override {}
};

// Opens `path` while `save` holds the reading back and clicks its top node
// in the folder tree, as the user does. Clearing form.Workers.SaveThread
// lets the reading go on.
void ClickFolderWhileItIsRead(TFormMain& form, HeldSaveRun& save, const QString& path)
{
    TFileBrowser* browser = FileBrowserOf(form);
    form.Workers.SaveThread = &save;
    browser->OpenPath(path, false, true, false);
    ASSERT_TRUE(browser->Opening().IsReading());
    const TTreeNode* root = browser->Tree().RootNode();
    TTreeNode* top = nullptr;
    for (int i = 0; i < root->ChildCount() && !top; ++i)
        if (root->Child(i)->Text == path) top = root->Child(i);
    ASSERT_NE(top, nullptr) << "no top node for " << path.toStdString();
    QTreeView* view = form.Panes.JvTreeView1;
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(browser->Model()->IndexOf(top)).center());
}

} // namespace

// A folder clicked while it is read shows the files that had arrived; once
// the reading ends, the view is built anew with all of them, as clicking again
// would.
TEST(FileBrowser, AFolderClickedWhileItIsReadShowsAllItsFilesOnceReadingEnds)
{
    Library lib;
    FormMainEnv env;
    TFormMain& form = env.Create();
    TFileBrowser* browser = FileBrowserOf(form);
    browser->CommandLine = [&] { return QStringList{lib.root + "/a"}; };
    ASSERT_TRUE(PumpUntil([&] { return browser->Tree().FileCount() == 2 && !browser->Opening().IsReading(); }));
    ASSERT_TRUE(browser->SelectionAttached());

    HeldSaveRun save;
    ASSERT_NO_FATAL_FAILURE(ClickFolderWhileItIsRead(form, save, lib.root));
    ASSERT_TRUE(browser->Opening().IsReading());
    EXPECT_EQ(form.Files.BaseFiles.size(), 2) << "the files of a/ read before";

    form.Workers.SaveThread = nullptr;
    ASSERT_TRUE(PumpUntil([&] { return !browser->Opening().IsReading(); }));
    EXPECT_EQ(browser->Tree().FileCount(), 3);
    // Shown as the reading ends (the table in the turn after its filter
    // lists), not after the wait that lets quick changes of the selection coalesce.
    EXPECT_FALSE(form.Panes.TimerStart->isActive());
    // The rows' order is made beside the window and the table comes as soon
    // as it reports, not when the view's wait for that report runs out (a
    // second; three files take microseconds).
    QElapsedTimer shownIn;
    shownIn.start();
    ASSERT_TRUE(PumpUntil([&] { return form.Files.ShownFiles.size() == 3; }));
    EXPECT_LT(shownIn.elapsed(), 800);
    EXPECT_EQ(form.Files.BaseFiles.size(), 3);
    EXPECT_EQ(form.Panes.StatusPanels[2]->text().section(QLatin1Char('['), 0, 0).trimmed(), "Total: 3 files");
    // In the order a sort of the shown rows gives.
    TTagTable* table = TTagTable::Of(form);
    const auto rowFiles = [&] {
        QStringList names;
        for (int r = 1; r < table->Grid().RowCount(); ++r)
            if (const TTreeNode* n = table->RowNode(r)) names << n->Text;
        return names;
    };
    const QStringList shown = rowFiles();
    table->SortRows(table->Grid().SortReverse, -1, -1);
    EXPECT_EQ(rowFiles(), shown);
    EXPECT_EQ(shown.size(), 3);
}

// A file that leaves the tree while a view waits for its rows' order is not
// among the rows that come.
TEST(FileBrowser, AFileRemovedWhileAViewWaitsForItsOrderIsNotShown)
{
    Library lib;
    FormMainEnv env;
    TFormMain& form = env.Create();
    ASSERT_NO_FATAL_FAILURE(ShowLibraryWithoutFilterHeader(form, lib));
    TFileBrowser* browser = FileBrowserOf(form);

    TTreeNode* kept = form.Files.ShownFiles[0];
    TTreeNode* gone = form.Files.ShownFiles[1];
    const QString goneName = gone->Text;
    {
        // The view is sent to wait for its order, which waits for this model.
        std::unique_lock lock(kept->Data()->Lock);
        form.Hooks.ShowTableLaterDuring([&] { form.Action(QStringLiteral("ActionRepaint"))->trigger(); }, {});
    }
    browser->Tree().RemoveNodeTree(gone, false, true);
    ASSERT_TRUE(PumpUntil([&] { return form.Files.ShownFiles.size() == 2; }));
    QTest::qWait(50);   // the waiting view has come
    TTagTable* table = TTagTable::Of(form);
    ASSERT_EQ(table->Grid().RowCount(), 3);
    for (int r = 1; r < table->Grid().RowCount(); ++r) {
        ASSERT_NE(table->RowNode(r), nullptr);
        EXPECT_NE(table->RowNode(r)->Text, goneName);
    }
    for (const TTreeNode* n : form.Files.ShownFiles) EXPECT_NE(n->Text, goneName);
}

// A view of a few files whose rows' order is made already is shown at once,
// not a turn later (the window would paint its filter lists alone first); one
// whose order is still being made waits for it.
TEST(FileBrowser, ASmallViewIsShownAtOnceWhenItsOrderIsMadeAlready)
{
    Library lib;
    FormMainEnv env;
    TFormMain& form = env.Create();
    ASSERT_NO_FATAL_FAILURE(ShowLibraryWithoutFilterHeader(form, lib));
    TTagTable* table = TTagTable::Of(form);
    const auto repaint = [&] { form.Action(QStringLiteral("ActionRepaint"))->trigger(); };

    ASSERT_TRUE(table->SortAhead(form.Files.BaseFiles, {}));
    QElapsedTimer clock;
    clock.start();
    while (!table->OrderMadeAhead() && clock.elapsed() < 10000) QThread::msleep(1);
    ASSERT_TRUE(table->OrderMadeAhead());
    bool shown = false;
    form.Hooks.ShowTableLaterDuring(repaint, [&] { shown = true; });
    EXPECT_TRUE(shown);
    EXPECT_EQ(table->Grid().RowCount(), 4);

    bool shownLater = false;
    {
        // The order waits for this model.
        std::unique_lock lock(form.Files.ShownFiles[0]->Data()->Lock);
        form.Hooks.ShowTableLaterDuring(repaint, [&] { shownLater = true; });
        EXPECT_FALSE(shownLater);
    }
    EXPECT_TRUE(PumpUntil([&] { return shownLater; }));
    EXPECT_EQ(table->Grid().RowCount(), 4);
}

// A run of files filed into a folder reaches the tree view as one insertion
// of rows that the model and the view agree on.
TEST(FileBrowser, TheTreeModelReportsARunOfFilesAsTheRowsItHolds)
{
    TFolderTree tree;
    TFolderTreeModel model(tree);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QTreeView view;
    view.setModel(&model);
    TTreeNode* folder = tree.FindOrAddFolderNode(tree.RootNode(), QStringLiteral("/m"));
    tree.InsertFileNode(folder, QStringLiteral("a.mp3"), std::make_unique<TTagList>(), false);
    view.expandAll();
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    std::vector<TFolderTree::TNamedFile> files;
    for (const char* name : {"b.mp3", "c.mp3", "d.mp3"})
        files.push_back({QString::fromLatin1(name), TFolderTree::NameHash(QString::fromLatin1(name)),
                         std::make_unique<TTagList>(), false});
    std::vector<TTreeNode*> nodes(files.size());
    tree.InsertNamedFileNodes(folder, files, nodes);
    ASSERT_EQ(inserted.size(), 1);
    EXPECT_EQ(inserted[0][1].toInt(), 1);
    EXPECT_EQ(inserted[0][2].toInt(), 3);
    const QModelIndex parent = model.IndexOf(folder);
    ASSERT_EQ(model.rowCount(parent), 4);
    for (int row = 0; row < 4; ++row)
        EXPECT_EQ(model.NodeOf(model.index(row, 0, parent)), folder->Child(row)) << row;
    EXPECT_EQ(model.data(model.index(3, 0, parent)).toString(), QStringLiteral("d.mp3"));
}

// The table shown at a reading's end names its current cell in the status
// panel that tells the reading's problems: those are named still once it is shown.
TEST(FileBrowser, TheReadingsProblemsStayNamedOnceItsTableIsShown)
{
    Library lib;
    const QByteArray a = QFile::encodeName(lib.root + "/a");
    CopyFixtureTo("plain.mp3", lib.root + "/a/tmpname.mp3");
    ASSERT_EQ(::rename((a + "/tmpname.mp3").constData(), (a + "/bad\xff\xfename.mp3").constData()), 0);
    FormMainEnv env;
    TFormMain& form = env.Create();
    TFileBrowser* browser = FileBrowserOf(form);
    browser->CommandLine = [&] { return QStringList{lib.root + "/b"}; };
    ASSERT_TRUE(PumpUntil([&] { return browser->Tree().FileCount() == 1 && !browser->Opening().IsReading(); }));
    ASSERT_TRUE(browser->SelectionAttached());

    // The folder is clicked while it is read: its view is built anew as the reading ends.
    HeldSaveRun save;
    ASSERT_NO_FATAL_FAILURE(ClickFolderWhileItIsRead(form, save, lib.root + "/a"));
    form.Workers.SaveThread = nullptr;
    ASSERT_TRUE(PumpUntil([&] { return !browser->Opening().IsReading(); }));
    ASSERT_TRUE(PumpUntil([&] { return form.Files.ShownFiles.size() == 2; }));
    QTest::qWait(50);
    EXPECT_EQ(form.Panes.StatusPanels[0]->text(),
              QString::fromUtf8("1 個のファイルは名前を読めないため開けませんでした"));
}

namespace {

// The texts of the three filter lists.
QStringList FilterTexts(const TFormMain& form)
{
    QStringList out;
    for (int k = 0; k < 3; ++k) {
        const QListWidget* list = form.Panes.ListBoxFilter[k];
        for (int i = 0; i < list->count(); ++i) out << QString::number(k) + ":" + list->item(i)->text();
    }
    return out;
}

// A window whose reading of the whole library ends while its top folder is
// clicked, with a view of three files counted as large: its filter lists are
// built beside the window. `held` (one of a/'s models, read before) is locked
// by the caller so that the building waits.
struct ReadingEndsWithListsAhead {
    Library lib;
    FormMainEnv env;
    TFormMain* form = nullptr;
    TFileBrowser* browser = nullptr;
    TFilterViews* views = nullptr;
    TTreeNode* held = nullptr;
    HeldSaveRun save;

    void SetUp()
    {
        form = &env.Create();
        browser = FileBrowserOf(*form);
        views = TFilterViews::Of(*form);
        ASSERT_NE(views, nullptr);
        views->ListsAheadFrom = 1;
        browser->CommandLine = [&] { return QStringList{lib.root + "/a"}; };
        ASSERT_TRUE(PumpUntil([&] { return browser->Tree().FileCount() == 2 && !browser->Opening().IsReading(); }));
        ASSERT_NO_FATAL_FAILURE(ClickFolderWhileItIsRead(*form, save, lib.root));
        // The click's view is built as the reading ends, however long the
        // reading takes on a busy machine: the start timer's own wait (which
        // lets quick changes of the selection coalesce) does not run out
        // first and build it in the window while a test holds a model.
        form->Panes.TimerStart->stop();
        ASSERT_FALSE(form->Files.BaseFiles.isEmpty());
        held = form->Files.BaseFiles[0];
    }
    void EndReading()
    {
        form->Workers.SaveThread = nullptr;
        ASSERT_TRUE(PumpUntil([&] { return !browser->Opening().IsReading(); }));
    }
};

} // namespace

// The filter lists of a large view shown as a reading ends are built beside
// the window: the window goes on answering meanwhile, and the view comes with
// the lists and the table a build in the window gives.
TEST(FileBrowser, AReadingsLargeViewBuildsItsFilterListsBesideTheWindow)
{
    ReadingEndsWithListsAhead w;
    ASSERT_NO_FATAL_FAILURE(w.SetUp());
    std::unique_lock lock(w.held->Data()->Lock);
    ASSERT_NO_FATAL_FAILURE(w.EndReading());
    EXPECT_TRUE(w.views->ListsBuildingAhead());
    bool answered = false;
    QTimer::singleShot(10, [&] { answered = true; });
    ASSERT_TRUE(PumpUntil([&] { return answered; }, 5000)) << "the window answers while the lists are built";
    EXPECT_TRUE(w.views->ListsBuildingAhead()) << "the view waits for its lists";
    EXPECT_NE(w.form->Files.ShownFiles.size(), 3);

    lock.unlock();
    ASSERT_TRUE(PumpUntil([&] { return w.form->Files.ShownFiles.size() == 3; }));
    EXPECT_FALSE(w.views->ListsBuildingAhead());
    const QStringList ahead = FilterTexts(*w.form);
    EXPECT_GT(ahead.size(), 3);
    // The same view built in the window.
    w.form->Action(QStringLiteral("ActionRepaint"))->trigger();
    ASSERT_TRUE(PumpUntil([&] { return w.form->Files.ShownFiles.size() == 3; }));
    EXPECT_EQ(FilterTexts(*w.form), ahead);
}

// A file that leaves the tree while the lists are built ahead stops the
// building; the view still comes, building its lists itself, without the file.
TEST(FileBrowser, AFileRemovedWhileTheListsAreBuiltAheadLeavesTheView)
{
    ReadingEndsWithListsAhead w;
    ASSERT_NO_FATAL_FAILURE(w.SetUp());
    std::unique_lock lock(w.held->Data()->Lock);
    ASSERT_NO_FATAL_FAILURE(w.EndReading());
    ASSERT_TRUE(w.views->ListsBuildingAhead());
    lock.unlock();
    const QString gone = w.held->Text;
    w.browser->Tree().RemoveNodeTree(w.held, false, true);
    ASSERT_TRUE(PumpUntil([&] { return !w.views->ListsBuildingAhead() && w.form->Files.ShownFiles.size() == 2; }));
    for (const TTreeNode* n : w.form->Files.ShownFiles) EXPECT_NE(n->Text, gone);
    // The lists are those of the files left, as a build in the window gives them.
    const QStringList lists = FilterTexts(*w.form);
    w.form->Action(QStringLiteral("ActionRepaint"))->trigger();
    ASSERT_TRUE(PumpUntil([&] { return w.form->Files.ShownFiles.size() == 2; }));
    EXPECT_EQ(FilterTexts(*w.form), lists);
}
