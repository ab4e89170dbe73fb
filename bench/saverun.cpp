// Saves many modified files in one save run, the way the window does: the save
// thread hands the files over through the main thread, writers run per the
// limits, and completions are handled on the main thread's event loop. Reports
//  - files saved, seconds, files per second;
//  - the longest stall of the main thread (the largest gap between the ticks of
//    a 1 ms timer, less the 1 ms) and how many gaps exceeded 50 ms.
// Two rounds over copies of the test fixtures (MP3, FLAC, M4A in turn): values
// that fit the room in the files (written in place), then values that do not
// (every FLAC and M4A file written anew).
// With --window the same happens in the main window as a user does it: the
// folder of N copies is read and picked in the folder tree, one title is
// filled down over every row (an undo item per file), Save is pressed, and the
// run is timed until every saved file has been read again and its row shown.
// Besides seconds it reports the processor time of the save (all threads, and
// the main thread alone).
// Usage: saverun [--files N] [--limit L] [--window] [fixtures folder]
//
// Results (RelWithDebInfo, writer limit 3, 8 cores shared with other work at a
// load of 13 to 15; "before" and "after" run back to back). "Before" is the
// save that looked through the whole folder for leftovers of stopped saves at
// every file (n files in one folder: n looks of n entries); "after" looks
// through a folder again only once a share of its entries has been saved.
//
//   --window      seconds          processor s      longest stall ms
//   files         before  after    before  after    before  after
//    1,000          2.8     2.3       3.7    3.0        42     14
//    3,000         10.4     7.5      15.5   11.1        71     55
//   10,000         46.6    29.2      74.0   40.8        60    139
//   10,000         57.2    24.6      90.3   36.6       127     28   (an earlier pair)
//
// Per file, the window's save now costs nearly the same at 1,000 and 10,000
// files (3 to 4 ms of processor time; a third pair gave 3.7 and 38.2 s), and
// profiles at both sizes have the same shape. The stalls vary from run to run
// with the machine's load and stay far below a second.
//
//   rounds        in place s        rewrites s
//   files         before  after     before  after
//    1,000          1.7     1.6       10.6    5.7
//   10,000         44.4    24.2      116.9   79.3
#include "model/frames/frametable.h"
#include "model/save/saverun.h"
#include "model/taglist.h"
#include "model/tree/foldertree.h"
#include "platform/memini.h"
#include "platform/messages.h"
#include "settings/optionstore.h"
#include "tag/flac/flacwriter.h"
#include "tag/mp4/writerlimit.h"
#include "support/benchwindow.h"
#include "ui/edit/celledit.h"
#include "ui/files/filebrowser.h"
#include "ui/files/foldertreemodel.h"
#include "ui/main/formmain.h"
#include "ui/save/savecommands.h"
#include "ui/table/tagtable.h"
#include "controls/vkstrgrid.h"

#include <QAction>
#include <QApplication>
#include <QItemSelectionModel>
#include <QTreeView>
#include <ctime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

namespace {

class Window : public QObject {
public:
    TSaveRun* Run = nullptr;
    bool event(QEvent* e) override
    {
        if (e->type() != QEvent::Type(WM_TAGWRITER_DONE)) return QObject::event(e);
        auto* m = static_cast<TPostedMessage*>(e);
        auto* model = static_cast<TTagList*>(m->WParam);
        model->RefreshAfterSave(int(m->LParam));
        model->FreeFormatTag();
        Run->Completed(model, int(m->LParam));
        return true;
    }
};

struct Stalls {
    QElapsedTimer clock;
    qint64 last = 0, longest = 0;
    int over50 = 0;
    void tick()
    {
        const qint64 now = clock.elapsed();
        const qint64 gap = now - last - 1;
        if (gap > longest) longest = gap;
        if (gap > 50) ++over50;
        last = now;
    }
};

void round(const QString& fixtures, int files, bool rewrite)
{
    QTemporaryDir dir;
    TFolderTree tree;
    QList<TTreeNode*> modified, failedFiles;
    Window window;
    SetMainWindowTarget(&window);
    const char* kinds[] = {"id3v23.mp3", "tagged.flac", "tagged.m4a"};
    TTreeNode* folder = tree.FindOrAddFolderNode(tree.RootNode(), dir.path());
    for (int i = 0; i < files; ++i) {
        const QString name = QStringLiteral("%1_%2").arg(i).arg(QLatin1String(kinds[i % 3]));
        QFile::copy(fixtures + QLatin1Char('/') + QLatin1String(kinds[i % 3]), dir.filePath(name));
        QFile::setPermissions(dir.filePath(name), QFile::ReadOwner | QFile::WriteOwner);
        auto model = std::make_unique<TTagList>(dir.filePath(name), false, 0, 0);
        QString album = rewrite ? QString(20000, QLatin1Char('r')) : QStringLiteral("Album %1").arg(i);
        model->SetTagValue(QStringLiteral("TALB"), album);
        modified << tree.InsertFileNode(folder, name, std::move(model), false);
    }
    int failed = -1;
    TSaveRunHost host;
    host.ModifiedFiles = &modified;
    host.FailedFiles = &failedFiles;
    host.FindNode = [&](TNodeHandle h) { return tree.Find(h); };
    host.FlushCompletions = [&] { QCoreApplication::sendPostedEvents(&window, WM_TAGWRITER_DONE); };
    host.Ended = [&](bool, const QList<TTreeNode*>& f) { failed = int(f.size()); };
    TSaveRun run(host);
    window.Run = &run;

    Stalls stalls;
    QTimer ticker;
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&] { stalls.tick(); });
    QElapsedTimer wall;
    wall.start();
    stalls.clock.start();
    ticker.start();
    run.Start(0);
    while (failed < 0) QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    const double seconds = double(wall.elapsed()) / 1000.0;
    ticker.stop();
    std::printf("%-9s %5d files  %6.2f s  %7.1f files/s  failed %d  longest stall %lld ms  stalls over 50 ms %d\n",
                rewrite ? "rewrites" : "in place", files, seconds, files / seconds, failed, stalls.longest,
                stalls.over50);
    SetMainWindowTarget(nullptr);
}

double processSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

double mainThreadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// Pumps the event loop until `done` or `ms` have passed; false on timeout.
bool pumpUntil(const std::function<bool()>& done, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    }
    return true;
}

int windowRound(const QString& fixtures, int files)
{
    TBenchWindow bench(QSize(1200, 760), [](const TMessageRequest&) { return mrOk; });
    TFormMain& form = *bench.form;
    QTemporaryDir dir;
    const QString root = dir.filePath(QStringLiteral("music"));
    QDir().mkpath(root);
    const char* kinds[] = {"id3v23.mp3", "tagged.flac", "tagged.m4a"};
    for (int i = 0; i < files; ++i) {
        const QString name = QStringLiteral("%1/%2_%3").arg(root).arg(i, 6, 10, QLatin1Char('0')).arg(QLatin1String(kinds[i % 3]));
        QFile::copy(fixtures + QLatin1Char('/') + QLatin1String(kinds[i % 3]), name);
        QFile::setPermissions(name, QFile::ReadOwner | QFile::WriteOwner);
    }
    TFileBrowser& browser = *FileBrowserOf(form);
    browser.AddPaths({root}, false);
    if (!pumpUntil([&] { return browser.Tree().FileCount() == files && !browser.Opening().IsReading(); }, 600000)) {
        std::printf("the folder was not read\n");
        return 1;
    }
    // The folder picked in the tree, as a click does.
    TTreeNode* folder = nullptr;
    std::function<void(TTreeNode*)> find = [&](TTreeNode* n) {
        for (int i = 0; i < n->ChildCount() && !folder; ++i) {
            if (n->Child(i)->Text.endsWith(QLatin1String("music"))) folder = n->Child(i);
            else find(n->Child(i));
        }
    };
    find(browser.Tree().RootNode());
    QTreeView* view = form.Panes.JvTreeView1;
    view->selectionModel()->setCurrentIndex(browser.Model()->IndexOf(folder), QItemSelectionModel::ClearAndSelect);
    TTagTable& table = *bench.table;
    TVkStrGrid& grid = table.Grid();
    if (!pumpUntil([&] { return grid.RowCount() == files + 1; }, 600000)) {
        std::printf("the table did not show the folder (%d rows)\n", grid.RowCount());
        return 1;
    }
    // One title over every row: typed into the first, filled down.
    const int title = table.ColumnOfKey(QStringLiteral("TIT2"));
    TCellEditing::Of(form)->SetCellValue(title, 1, QStringLiteral("Everyone"));
    table.ClearSelectionLists();
    table.SelectCellRange(title, title, 1, files);
    QElapsedTimer fillClock;
    fillClock.start();
    form.Action(QStringLiteral("ActionFill"))->trigger();
    const double fillSeconds = double(fillClock.elapsed()) / 1000.0;
    if (form.Files.ModifiedFiles.size() < files - 1) {
        std::printf("the fill left %lld files modified\n", qlonglong(form.Files.ModifiedFiles.size()));
        return 1;
    }
    QApplication::processEvents();

    Stalls stalls;
    QTimer ticker;
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&] { stalls.tick(); });
    TSaveCommands& save = *TSaveCommands::Of(form);
    const double cpu0 = mainThreadSeconds(), all0 = processSeconds();
    QElapsedTimer wall;
    wall.start();
    stalls.clock.start();
    ticker.start();
    form.Action(QStringLiteral("ActionSave"))->trigger();
    const bool ended = pumpUntil([&] {
        return form.Workers.SaveThread == nullptr && form.Files.ModifiedFiles.isEmpty() && save.RereadsPending() == 0;
    }, 1800000);
    const double seconds = double(wall.elapsed()) / 1000.0;
    const double cpu = mainThreadSeconds() - cpu0, all = processSeconds() - all0;
    ticker.stop();
    std::printf("window    %5d files  fill %5.2f s  save %6.2f s  processor %6.2f s (main thread %6.2f s)  %s  "
                "longest stall %lld ms  stalls over 50 ms %d\n",
                files, fillSeconds, seconds, all, cpu, ended ? "ended" : "NOT ENDED", stalls.longest, stalls.over50);
    return ended ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    const bool inWindow = [&] {
        for (int i = 1; i < argc; ++i)
            if (QByteArray(argv[i]) == "--window") return true;
        return false;
    }();
    if (inWindow && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    std::unique_ptr<QCoreApplication> app =
        inWindow ? std::make_unique<QApplication>(argc, argv) : std::make_unique<QCoreApplication>(argc, argv);
    int files = 1000, limit = 3;
    QString fixtures = QStringLiteral(ORV_FIXTURES_DIR);
    const QStringList args = QCoreApplication::arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--files") && i + 1 < args.size()) files = args[++i].toInt();
        else if (args[i] == QLatin1String("--window")) continue;
        else if (args[i] == QLatin1String("--limit") && i + 1 < args.size()) limit = args[++i].toInt();
        else fixtures = args[i];
    }
    TMemIniFile ini{QString()};
    auto table = std::make_shared<TFrameTable>();
    table->LoadFrameTable(ini);
    SetCurrentFrameTable(table);
    PublishOptions(TOptions());
    SetFlacWriterLimit(limit);
    SetMP4WriterLimit(limit);
    std::printf("writer limit %d\n", limit);
    if (inWindow) return windowRound(fixtures, files);
    round(fixtures, files, false);
    round(fixtures, files, true);
    return 0;
}
