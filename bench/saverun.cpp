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
// With --side-by-side CORPUS the first N files (3,000 unless --files says
// otherwise) of a corpus made by bench/make_tagread_corpus.sh are copied
// twice: one copy is saved through the window as above, the other by kid3-cli
// (one call per folder: select all, set the title, save) and then by a
// mutagen script; it prints the three times and the ratios, per round and as
// medians of --rounds R rounds (1 unless given).
// Usage: saverun [--files N] [--limit L] [--window] [fixtures folder]
//        saverun --side-by-side CORPUS [--files N] [--rounds R] [--limit L]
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
//
// Side by side (--side-by-side on a corpus of bench/make_tagread_corpus.sh,
// 3,000 files in 63 folders, three minutes of audio each; 8 cores with one
// build running beside, load about 5), medians of 3 rounds:
//
//   window 5.02 s   kid3-cli 19.90 s   mutagen 6.07 s
//   kid3-cli / window 3.96   mutagen / window 1.21   longest main-thread stall 9 ms
//
// (rounds: window 5.02 / 5.72 / 4.53 s, kid3-cli 27.90 / 19.90 / 17.55 s,
// mutagen 6.07 / 7.24 / 5.00 s). The window's main thread is busy for nearly
// all of its save (4.4 to 5.4 s of processor time): the per-file steps it runs
// (the save road's checks and the rows shown again) are what is left.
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
#include "support/median.h"
#include "ui/edit/celledit.h"
#include "ui/files/filebrowser.h"
#include "ui/main/formmain.h"
#include "ui/save/savecommands.h"
#include "ui/table/tagtable.h"
#include "controls/vkstrgrid.h"

#include <QAction>
#include <QApplication>
#include <ctime>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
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

// Copies `files` of the test fixtures (MP3, FLAC, M4A in turn) into `root`.
void copyFixtures(const QString& fixtures, const QString& root, int files)
{
    QDir().mkpath(root);
    const char* kinds[] = {"id3v23.mp3", "tagged.flac", "tagged.m4a"};
    for (int i = 0; i < files; ++i) {
        const QString name = QStringLiteral("%1/%2_%3").arg(root).arg(i, 6, 10, QLatin1Char('0')).arg(QLatin1String(kinds[i % 3]));
        QFile::copy(fixtures + QLatin1Char('/') + QLatin1String(kinds[i % 3]), name);
        QFile::setPermissions(name, QFile::ReadOwner | QFile::WriteOwner);
    }
}

struct WindowSave {
    bool ok = false;
    double seconds = 0;
    qint64 longestStall = 0;
};

// Opens `root` (holding `files` files, in sub-folders or not) in the window,
// picks it in the folder tree, fills `title` down over every row and saves;
// timed from Save until every saved file has been read again and shown.
WindowSave windowSave(const QString& root, int files, const QString& title)
{
    WindowSave result;
    TBenchWindow bench(QSize(1200, 760), [](const TMessageRequest&) { return mrOk; });
    TFormMain& form = *bench.form;
    TFileBrowser& browser = *FileBrowserOf(form);
    browser.AddPaths({root}, false);
    if (!pumpUntil([&] { return browser.Tree().FileCount() == files && !browser.Opening().IsReading(); }, 120000)) {
        std::printf("the folder was not read: %d of %d files, %s\n", browser.Tree().FileCount(), files,
                    browser.Opening().IsReading() ? "still reading" : "reading ended");
        return result;
    }
    // Every file shown in the table, of all its folders.
    TTagTable& table = *bench.table;
    QList<TTreeNode*> nodes;
    browser.Tree().CollectChildFileNodes(browser.Tree().RootNode(), nodes);
    table.ShowFileList(nodes, false, false);
    TVkStrGrid& grid = table.Grid();
    if (!pumpUntil([&] { return grid.RowCount() == files + 1; }, 60000)) {
        std::printf("the table did not show the folder (%d rows)\n", grid.RowCount());
        return result;
    }
    // One title over every row: typed into the first, filled down.
    const int column = table.ColumnOfKey(QStringLiteral("TIT2"));
    TCellEditing::Of(form)->SetCellValue(column, 1, title);
    table.ClearSelectionLists();
    table.SelectCellRange(column, column, 1, files);
    QElapsedTimer fillClock;
    fillClock.start();
    form.Action(QStringLiteral("ActionFill"))->trigger();
    const double fillSeconds = double(fillClock.elapsed()) / 1000.0;
    if (form.Files.ModifiedFiles.size() < files - 1) {
        std::printf("the fill left %lld files modified\n", qlonglong(form.Files.ModifiedFiles.size()));
        return result;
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
    result.ok = pumpUntil([&] {
        return form.Workers.SaveThread == nullptr && form.Files.ModifiedFiles.isEmpty() && save.RereadsPending() == 0;
    }, 1800000);
    result.seconds = double(wall.elapsed()) / 1000.0;
    result.longestStall = stalls.longest;
    const double cpu = mainThreadSeconds() - cpu0, all = processSeconds() - all0;
    ticker.stop();
    std::printf("window    %5d files  fill %5.2f s  save %6.2f s  processor %6.2f s (main thread %6.2f s)  %s  "
                "longest stall %lld ms  stalls over 50 ms %d\n",
                files, fillSeconds, result.seconds, all, cpu, result.ok ? "ended" : "NOT ENDED", stalls.longest,
                stalls.over50);
    return result;
}

int windowRound(const QString& fixtures, int files)
{
    QTemporaryDir dir;
    const QString root = dir.filePath(QStringLiteral("music"));
    copyFixtures(fixtures, root, files);
    return windowSave(root, files, QStringLiteral("Everyone")).ok ? 0 : 1;
}

// The first `files` audio files below `corpus` (by path; hidden folders such
// as the corpus's hard-link sources left out), relative to it.
QStringList corpusFiles(const QString& corpus, int files)
{
    QStringList found;
    QDirIterator it(corpus, {QStringLiteral("*.mp3"), QStringLiteral("*.flac"), QStringLiteral("*.m4a")}, QDir::Files,
                    QDirIterator::Subdirectories);
    const QDir base(corpus);
    while (it.hasNext()) found << base.relativeFilePath(it.next());
    found.sort();
    found.erase(std::remove_if(found.begin(), found.end(), [](const QString& f) { return f.startsWith(QLatin1Char('.')); }),
                found.end());
    if (found.size() > files) found.resize(files);
    return found;
}

// Copies `names` from `corpus` into `root` (real copies, folders kept);
// returns the folders that hold them.
QStringList copyCorpus(const QString& corpus, const QStringList& names, const QString& root)
{
    QSet<QString> folders;
    for (const QString& name : names) {
        const QString target = root + QLatin1Char('/') + name;
        const QString folder = QFileInfo(target).path();
        if (!folders.contains(folder)) {
            QDir().mkpath(folder);
            folders.insert(folder);
        }
        QFile::copy(corpus + QLatin1Char('/') + name, target);
        QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    }
    QStringList sorted(folders.cbegin(), folders.cend());
    sorted.sort();
    return sorted;
}

// Runs `program` with `arguments` to its end; false when it did not end well.
bool runProgram(const QString& program, const QStringList& arguments)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.setStandardOutputFile(QProcess::nullDevice());
    p.start(program, arguments);
    return p.waitForFinished(-1) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Sets `title` in every file of `folders` with kid3-cli, one call per folder;
// seconds, or -1 when a call failed.
double kid3Save(const QStringList& folders, const QString& title)
{
    QElapsedTimer wall;
    wall.start();
    for (const QString& folder : folders) {
        const QStringList arguments{QStringLiteral("-c"), QStringLiteral("select all"), QStringLiteral("-c"),
                                    QStringLiteral("set title '%1'").arg(title), QStringLiteral("-c"),
                                    QStringLiteral("save"), folder};
        if (!runProgram(QStringLiteral("kid3-cli"), arguments)) return -1;
    }
    return double(wall.elapsed()) / 1000.0;
}

// Sets `title` in every file of `folders` with one mutagen script; seconds,
// or -1 when it failed.
double mutagenSave(const QStringList& folders, const QString& title)
{
    static const char* const script = R"(import sys, os, mutagen
title = sys.argv[1]
for folder in sys.argv[2:]:
    for name in sorted(os.listdir(folder)):
        f = mutagen.File(os.path.join(folder, name), easy=True)
        if f is None:
            continue
        f["title"] = [title]
        f.save()
)";
    QElapsedTimer wall;
    wall.start();
    if (!runProgram(QStringLiteral("/usr/bin/python3"),
                    QStringList{QStringLiteral("-c"), QLatin1String(script), title} + folders))
        return -1;
    return double(wall.elapsed()) / 1000.0;
}

// The same files of the corpus copied twice: one copy saved through the
// window, the other by kid3-cli and then by a mutagen script; `rounds` times,
// medians printed at the end.
int sideBySide(const QString& corpus, int files, int rounds)
{
    const QStringList names = corpusFiles(corpus, files);
    if (names.size() < files) {
        std::printf("the corpus holds %lld files, not %d\n", qlonglong(names.size()), files);
        return 1;
    }
    QList<double> window, kid3, mutagen;
    qint64 longestStall = 0;
    qsizetype folderCount = 0;
    for (int r = 0; r < rounds; ++r) {
        QTemporaryDir dir;
        const QString ours = dir.filePath(QStringLiteral("window")), theirs = dir.filePath(QStringLiteral("kid3"));
        copyCorpus(corpus, names, ours);
        const QStringList folders = copyCorpus(corpus, names, theirs);
        folderCount = folders.size();
        const QString title = QStringLiteral("Saved In Round %1").arg(r + 1);
        const WindowSave w = windowSave(ours, files, title);
        const double k = kid3Save(folders, title);
        const double m = mutagenSave(folders, title + QStringLiteral(" Again"));
        if (!w.ok || k < 0 || m < 0) {
            std::printf("round %d failed (window %s, kid3-cli %s, mutagen %s)\n", r + 1, w.ok ? "ok" : "failed",
                        k < 0 ? "failed" : "ok", m < 0 ? "failed" : "ok");
            return 1;
        }
        std::printf("round %d   window %6.2f s  kid3-cli %6.2f s  mutagen %6.2f s\n", r + 1, w.seconds, k, m);
        std::fflush(stdout);
        window << w.seconds;
        kid3 << k;
        mutagen << m;
        longestStall = std::max(longestStall, w.longestStall);
    }
    const double wm = Median(window), km = Median(kid3), mm = Median(mutagen);
    std::printf("side by side, %d files in %lld folders, medians of %d rounds:\n"
                "  window %.2f s   kid3-cli %.2f s   mutagen %.2f s\n"
                "  kid3-cli / window %.2f   mutagen / window %.2f   longest main-thread stall %lld ms\n",
                files, qlonglong(folderCount), rounds, wm, km, mm, km / wm, mm / wm, longestStall);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const auto given = [&](const char* flag) {
        for (int i = 1; i < argc; ++i)
            if (QByteArray(argv[i]) == flag) return true;
        return false;
    };
    const bool inWindow = given("--window") || given("--side-by-side");
    if (inWindow && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    std::unique_ptr<QCoreApplication> app =
        inWindow ? std::make_unique<QApplication>(argc, argv) : std::make_unique<QCoreApplication>(argc, argv);
    int files = -1, limit = 3, rounds = 1;
    QString fixtures = QStringLiteral(ORV_FIXTURES_DIR), corpus;
    const QStringList args = QCoreApplication::arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--files") && i + 1 < args.size()) files = args[++i].toInt();
        else if (args[i] == QLatin1String("--window")) continue;
        else if (args[i] == QLatin1String("--side-by-side") && i + 1 < args.size()) corpus = args[++i];
        else if (args[i] == QLatin1String("--rounds") && i + 1 < args.size()) rounds = std::max(1, args[++i].toInt());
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
    if (!corpus.isEmpty()) return sideBySide(corpus, files < 0 ? 3000 : files, rounds);
    if (files < 0) files = 1000;
    if (inWindow) return windowRound(fixtures, files);
    round(fixtures, files, false);
    round(fixtures, files, true);
    return 0;
}
