// Opens a folder in the main window as the user does (picked with the open-folder
// command, then its node clicked in the folder tree at once) and times it
// until the table is complete: the reading has ended,
// every file of the folder is a row of the table, and the window has painted.
// Reports that time, the files read from the tag cache, and the longest stall
// of the main thread (the largest gap between the ticks of a 1 ms timer, less
// the 1 ms) from the pick to the complete table.
//
// The settings and the tag cache live in SETTINGS (made when missing), so
// that runs in fresh processes share the cache: the first run fills it (it is
// written as the window closes), later runs read unchanged files from it.
// --ignore-cache reads every file, as the window's "read again" does.
// --compare RUNS runs this program RUNS times each way, each run a fresh
// process, parsing and from the cache in turn after one run that fills the
// cache, and prints the medians both ways, their ratio and the longest stall.
// Usage: openwindow --settings SETTINGS [--ignore-cache] [--compare RUNS] FOLDER
//
// QT_QPA_PLATFORM picks the screen (offscreen unless set; xcb under Xvfb).
//
// Results (RelWithDebInfo, offscreen, 8 cores with nothing else running;
// corpora of bench/make_tagread_corpus.sh as hard links, --compare medians):
//
//   files     parsing ms   from the cache ms   ratio   longest stall ms
//   3,000        83.3           51.5            1.6          33
//   30,000      593.8          381.5            1.6         118
//   100,000    2045           1089              1.9         318
//
// (the table above: the decoders made every model's lines as they read it.)
// The stall is the one stretch in which the table is built once the reading
// ends (filter lists, rows, sort, the current row's album runs, then a
// relayout and a paint); it grows with the files shown. Before the sort and
// the filter lists were reworked it was 240 to 300 ms at 30,000 files and
// 1.1 to 1.3 s at 100,000; before that, every opening of a clicked folder
// also waited 200 ms for the repaint that a selection change defers, and
// reading again without the cache dropped each cache entry by moving the
// whole key list (parsing 30,000 files took 4.3 s here).
//
// Then models from the cache stopped making their lines as they were read:
// the view reads the values it sorts, lists and groups by from each record,
// and the lines are made in idle time after the view is shown. The main
// thread readies the heap memory of the view while it waits for the reader,
// and the view's block work uses up to seven helpers. Same machine, quiet:
//
//   files     parsing ms   from the cache ms   ratio   longest stall ms
//   3,000        106.4           45.4            2.3          50
//   30,000       595.8          185.7            3.2         102 (parsing 99)
//   100,000     2173.9          634.4            3.4         285 (cache 199-246)
//
// With the filter lists and album runs of a few thousand files shared among
// threads too (3,000 files: 9 runs, 30,000: 7):
//
//   3,000         93.8           40.3            2.3          33
//   30,000       581.6          171.2            3.4          93 (cache 72-88)
//   100,000     2024.7          603.8            3.4         254
//
// With every filter list of a pass reading a file's values in one go:
//
//   30,000       614.0          169.7            3.6          94 (cache 64-94)
//   100,000     2124.0          599.8            3.5         287 (cache 164-221)
//
// Then each cache record kept an index of its named items (the view's three
// reads of every file look at names only), the filter lists and the table's
// rows were shown in two turns at the end of a reading, and the sort's
// collation table was made beside the reading:
//
//   3,000         89.4           41.9            2.1          29
//   30,000       599.4          167.9            3.6          75 (most runs 46-51)
//   100,000     2169.1          623.7            3.5         189 (cache 104-177)
//
// With the sort reading each file's album key beside its own values (the
// album runs of the table's new order no longer read every file), the rows'
// turn at 30,000 files is 31 to 37 ms instead of 40 to 46. Two rounds of 7:
//
//   30,000   748.2 / 564.3   181.7 / 271.5   4.1 / 2.1   57 / 59 (cache runs 40-51)
//   100,000     2265.5          636.9            3.6         182 (cache 100-148)
//   3,000         90.8           43.3            2.1          30
//
// (the second 30,000 round ran in the machine's slow state, see below; its
// single cache runs were 170 to 310 ms.)
//
// Then the main heap's free top was faulted in by a thread of its own
// instead of on the main thread (at 30,000 files it had spent 50 to 60 ms of
// the main thread's 250 zeroing pages), and the table's first paint no
// longer asked for a second one as it filled its cells' texts (3,000 files:
// 10 to 15 ms instead of 15 to 19). Rounds of 7 (100,000 files: 5):
//
//   3,000         87.2           33.5            2.6          28 (most runs 12-21)
//   30,000       531.2          142.4            3.7          43 (every run 36-43)
//   100,000     2192.8          603.8            3.6         161 (cache 101-131)
//
// (two other 30,000 rounds ran in the machine's slow state: 579 / 267 and
// 574 / 292 ms, longest stalls 58 and 52 ms.)
//
// Then a view shown as a reading ends had its filter lists and then its
// rows' order built beside the window (the window answers meanwhile and takes
// both ready-made), the idle making of lines waited for that view, and a grid
// row kept its file in itself and was permuted in place. Rounds of 7
// (100,000 files: 5):
//
//   3,000         97.5           38.9            2.5          19 (cache runs 10-16)
//   30,000       559.3          148.2            3.8          31 (cache runs 14-18)
//   100,000     2044.8          602.0            3.4          62 (cache 37-56, parsing 51-62)
//
// With a large table's models and track counts read on a few threads too:
//
//   100,000     2272.0          626.5            3.6          68 (cache 38-57, most 38-40;
//                                                                parsing 53-68)
//
// Then the block work's helpers were kept for the program's run, each
// started with its heap (a thread started per call made its heap on the
// call's time: 5 to 10 ms each on this machine with large pages), the sort
// got cheaper keys and sorts its blocks on several threads, a view made at a
// reading's end had its order made beside its filter lists on a sort thread
// kept for the table, and a grid row shrank to two words. Rounds of 7
// (100,000 files: 5):
//
//   3,000         98.4           31.1            3.2          17 (cache runs 9-17)
//   30,000       612.1          118.0            5.2          32 (cache runs 13-17; a round of 5)
//   100,000     1897.4          529.3            3.6          45 (cache runs 20-34)
//
// (another 30,000 round in the machine's slow state: 502.4 / 246.4 ms, 2.0,
// its cache runs 221 to 252 ms; the reading itself, 80 to 90 ms in the
// quiet state, then takes 200 to 260, its decoders waiting for the host to
// back the fresh memory they fault in.)
//
// Then the complete table stopped including a forced repaint of the whole
// window (its menus, tool bar and scroll bars: 8 to 10 ms both ways at 3,000
// files); the window paints what the opening left it to paint. The decoders
// reserve their heaps' room a chunk at a time and have it faulted in by one
// request (a thread's heap grew by a system call per page, 43,000 of them
// at 100,000 files, each holding up every other thread's faults), heaps
// grow by 64 MB of address space and so come in large pages (at 100,000
// files 5,000 faults instead of 59,000), and filing lets the window's
// timers in between its slices (files that came faster than they were
// filed held the main thread for 60 to 130 ms of slices back to back).
// Parsing got faster too. Rounds of 9, 7 and 5:
//
//   3,000         80.2           30.0            2.7          14
//   30,000       506.3          113.5            4.5          18 (cache runs 10-17)
//   100,000     1757.3          246.3            7.1          28 (cache runs 18-26)
//
// Then fresh memory was no longer faulted in on a reading's time: a decoder
// reserves heap room by its chunk's files rather than 2 MB a chunk, and the
// reader made ahead of an opening reserves its room while it waits (faulted
// in during a reading, fresh memory held up every decoder at once for 3 to 6
// ms on this machine). A view's filter lists are built on a thread kept for
// the window (a thread started for each view began 1 to 9 ms late), and the
// reading's progress panel stands under the folder tree: shown and hidden
// under the table, it resized the table as a reading began and as it ended,
// and the whole window was laid out and painted anew (6 to 11 ms each time,
// the scroll bars' style painting with threads the decoders kept busy).
// Rounds of 9, 7 and 5 on the quiet machine (parsing got faster too):
//
//   3,000         67.9           26.0            2.6          12
//   3,000         72.9           22.7            3.2          12 (another round)
//   30,000       383.4           94.8            4.0          15
//   30,000       465.1          106.7            4.4          16 (another round)
//   100,000     1479.8          234.8            6.3          24
//
// Then the packing of the tag cache and the next opening's reader waited
// until the window had shown what was read (started as the reading ended,
// both took a processor and faulted in fresh memory while the view was
// built), a table of a few thousand rows sorted its keys on one thread, and
// a peek found which of its names are derived once per thread. Rounds of 9,
// 7 and 5:
//
//   3,000         73.8           22.9            3.2           9
//   3,000         85.7           23.3            3.7          10 (another round)
//   30,000       445.9          103.9            4.3          17
//   30,000       574.1          115.1            5.0          23 (a slower round)
//   100,000     2031.7          319.5            6.4          28 (a slower round)
//
// Reading ahead the values the first view sorts and lists by, on the
// decoders as each model was rebuilt (they are idle half the reading), was
// tried and dropped: the view's turn after the reading got 3 ms shorter at
// 30,000 files, the reading 17 ms longer.
//
// Then the table kept its cells' texts fitted and laid out from paint to
// paint (a screen of cells laid out the same few texts again: 3 ms a paint,
// now 1; the first paint of a folder's files 4 to 7 ms, now 2 to 4). Rounds
// of 9, 7 and 5:
//
//   3,000         77.9           17.9            4.4           7
//   3,000         67.4           19.0            3.5           8 (another round)
//   3,000         67.6           17.3            3.9           8 (another round)
//   30,000       555.5          101.1            5.5          17
//   100,000     1890.2          258.9            7.3          36
//
// At 3,000 files the view's own costs, which a parsing run has as well, are
// now most of a cache run: the window's first paint of the progress panel,
// the tree and the labels as the reading starts (3 ms, which holds up the
// filing of the first files read), the view after the reading (lists and
// order 2.6 ms, rows 1.7, the paint 2.5, turns of the event loop between).
//
// Then a view of a few thousand files was shown as soon as its order was
// made, in the turn of its filter lists when it was made already (the
// window painted the lists alone first, then the whole table again), and
// filing told the tree view of a folder's files sixteen rows at a time
// (3,000 files filed in 2.9 ms, now 1.8). Rounds of 9, 7 and 5:
//
//   3,000         69.1           18.5            3.7           9
//   3,000         70.8           15.8            4.5          11 (another round)
//   3,000         73.1           16.9            4.3          14 (another round)
//   30,000       633.8           91.7            6.9          15
//   100,000     1829.5          243.9            7.5          27
//
// What a 3,000-file cache run spends now, on the main thread mostly: the
// first paint after the click (3 to 5 ms: Qt's raster engine hands large
// fills and strokes, such as the busy progress bar's, to a pool of threads,
// and waking them costs this virtual machine up to a millisecond each time),
// filing (1.8 ms), the lists and the order beside each other (2 to 2.5 ms,
// their threads waking 0.1 to 1.3 ms late), the rows (1.5 ms, of which the
// labels of the current file's details take 0.8) and the table's first paint
// (3.5 to 5 ms, its new scroll bar 1 to 2 of it, again through that pool).
// Tried and dropped: the decoder that lists a folder ahead of the walk also
// reading its files from the cache (the decoders were done a millisecond
// earlier, but the main thread's paint and filing came last anyway), waking
// the view's two workers as the walk ended and keeping them awake until
// their runs came (their late starts went, but the lists and the order took
// longer beside the spinning threads), and decoders or the walk spinning
// before they sleep (slower: the spinning took processors from the others).
//
// Measured beside each other later (rounds of 21 to 25, fresh processes in
// turn): a cache run that never showed the reading's progress panel (a
// reading must show it) would be 2 ms shorter, 15.5 instead of 17.6 ms.
// Showing it lays the tree's panel out anew and paints the panel, the tree
// and the window's fills on the main thread while the first files read wait
// to be filed; hiding it at the end costs nothing measurable. No change, or
// slower: painting the panel once before the opening, three, four or seven
// decoders instead of five, Qt's fill threads held to one or two, and the
// order (alone, or with the filter lists) made on the main thread. Querying
// the corpus' 3,000 files from plain threads takes 3.6 ms at best here, with
// four threads; more threads make each query slower (about 5 us at four, 8
// at six, 14 to 21 at eight). In that machine state the rounds gave
// 69.7 / 19.4 ms (3.6) and 71.2 / 19.2 ms (3.7) at 3,000 files, and
// 675.1 / 110.8 ms (6.1) at 30,000.
//
// Scheduler traces (perf, sched_switch) then showed why single cache runs
// here vary so much: this virtual machine tells the kernel nothing of its
// caches, so a thread that the main thread wakes is often run on the main
// thread's processor, ahead of it. The artwork panel's read of the current
// file's pictures, started on a new thread as the view was shown, took the
// main thread's processor in 7 of 12 cache runs, for 2 to 6 ms, while it
// painted the new rows. The read now starts once the window has painted them,
// on a thread kept for the panel: the rows' first paint took 2.2 to 2.4 ms in
// every run (was 2.2 to 6.7). Tried and dropped: the reader's threads run as
// batch work (SCHED_BATCH, which does not preempt on waking) no longer took
// the main thread's processor while it filed and painted (about 2 ms a run
// before), but the opening was no faster; the filter lists built on the main
// thread while the order is made beside it (the order's thread then woke at
// once, not 0.6 to 0.9 ms late) gained 0.3 to 0.4 ms, within the noise. With
// Qt's fills kept on the painting thread (a library preloaded for the test;
// the style's frames, scroll bars and busy bar hand them to Qt's thread pool,
// and the window cannot turn that off) a cache run was 0.8 ms shorter.
// Rounds of 15, 15, 7 and 5:
//
//   3,000         63.6           14.9            4.3          10
//   3,000         65.6           15.3            4.3          11 (another round)
//   30,000       512.7           97.6            5.3          12
//   100,000     1752.7          223.2            7.9          22
//
// At 3,000 files a cache run is now 10 to 15 ms of reading (most of it the
// files' queries, about 3 us each here, and the decoders' hand-overs), the
// lists and the order beside each other (3 to 10 ms, the sort the longer),
// the rows (2 ms) and their first paint (4 to 7 ms, of which the processor
// spends about 2; the rest waits for the threads of the style's painting).
//
// What was left before that in both ways was the view itself (at 3,000 files about 30 ms of
// the window's own events around the reading; at 30,000 files the filter
// lists, 15 to 20 ms, in the reading's last turn, then the rows with their
// sort and album runs, 26 to 35 ms, of which the sort's keys are 17 to 21,
// and the paint that follows them, about 10 ms, before the stall meter's
// timer gets its turn). On this virtual machine memory the process has
// not touched for a few seconds is given back to the host, and a run started
// after such a pause reads about twice as long from the cache (about 300
// instead of 170 ms at 30,000 files); --compare runs back to back.
#include "platform/dialogs.h"
#include "platform/heap.h"
#include "settings/settingsini.h"
#include "model/mediainfo.h"
#include "model/taglist.h"
#include "model/tree/foldertree.h"
#include "model/workers/fileopening.h"
#include "ui/files/filebrowser.h"
#include "ui/files/foldertreemodel.h"
#include "ui/main/formmain.h"
#include "ui/main/mainmenus.h"
#include "ui/main/programentry.h"
#include "ui/table/tagtable.h"
#include "controls/vkstrgrid.h"
#include "support/median.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>
#include <vector>

namespace {

// With ORV_TRACE_EVENTS=MS, every event handled on the main thread that takes
// longer than MS milliseconds is printed with its receiver: what the stalls are.
class TracingApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* e) override
    {
        if (FTrace <= 0 || FDepth > 0) return QApplication::notify(receiver, e);
        ++FDepth;
        QElapsedTimer t;
        t.start();
        const int type = int(e->type());
        const bool r = QApplication::notify(receiver, e);
        const qint64 ms = t.elapsed();
        --FDepth;
        if (ms >= FTrace) {
            // A timer is named by its owner.
            const QObject* owner = receiver->parent();
            std::fprintf(stderr, "event %d to %s (%s) of %s: %lld ms\n", type, receiver->metaObject()->className(),
                         qPrintable(receiver->objectName()), owner ? owner->metaObject()->className() : "-", ms);
        }
        return r;
    }

private:
    int FTrace = qEnvironmentVariableIsEmpty("ORV_TRACE_EVENTS") ? 0 : qEnvironmentVariableIntValue("ORV_TRACE_EVENTS");
    int FDepth = 0;
};

struct Stalls {
    QElapsedTimer clock;
    qint64 last = 0, longest = 0;
    void tick()
    {
        const qint64 now = clock.elapsed();
        longest = std::max(longest, now - last - 1);
        last = now;
    }
};

// Runs the event loop until `done` or `ms` have passed; true when done. The
// loop sleeps between events as the program's own loop does (a timer wakes it
// to look at `done` now and then): a loop that spun would take a processor
// from the threads reading the files.
bool PumpUntil(const std::function<bool()>& done, int ms)
{
    QElapsedTimer t;
    t.start();
    QTimer wake;
    wake.start(5);
    while (!done()) {
        if (t.elapsed() > ms) return false;
        QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

int FilesShown(TTagTable& table)
{
    int n = 0;
    for (int r = 1; r < table.Grid().RowCount(); ++r)
        if (table.RowNode(r)) ++n;
    return n;
}

double MonotonicSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) + t.tv_nsec / 1e9;
}

// One opening in this process; prints its lines, returns the exit code.
int OpenOnce(const QString& folder, bool ignoreCache)
{
    PrepareSettingsFile(ProgramSettingsIniPath());
    StartTagServices();
    auto form = std::make_unique<TFormMain>();
    TFileBrowser* browser = FileBrowserOf(*form);
    // The deferred start-up would open this program's own arguments as paths.
    browser->CommandLine = [] { return QStringList(); };
    form->resize(1200, 760);
    form->show();
    TTagTable* table = TTagTable::Of(*form);
    // The deferred start-up (reopening the last folders is off) settles first.
    PumpUntil([] { return false; }, 300);
    if (form->Menus.MLastFolders->isChecked()) form->Menus.MLastFolders->trigger();

    Stalls stalls;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticker, &QTimer::timeout, [&] { stalls.tick(); });
    QElapsedTimer clock;
    clock.start();
    stalls.clock.start();
    const double monotonicAtOpen = MonotonicSeconds();
    ticker.start(1);
    browser->OpenPath(folder, false, true, ignoreCache);
    // The user clicks the folder's node, there from the start, to see its files.
    TTreeNode* node = browser->Tree().FindOrAddFolderNode(browser->Tree().RootNode(), folder);
    QTreeView* view = form->Panes.JvTreeView1;
    const QModelIndex index = browser->Model()->IndexOf(node);
    view->scrollTo(index);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
    // When the reading ended, the table first
    // showed every file: where the time goes.
    double ended = -1, shown = -1;
    const auto mark = [&](double& at, bool now) {
        if (at < 0 && now) at = clock.nsecsElapsed() / 1e6;
    };
    const bool complete = PumpUntil(
        [&] {
            const int files = browser->Tree().FileCount();
            const bool reading = browser->Opening().IsReading();
            const int rows = FilesShown(*table);
            mark(ended, !reading);
            mark(shown, files > 0 && rows >= files);
            return !reading && files > 0 && rows == files;
        },
        300000);
    // The window paints what the last changes left to paint (a forced repaint
    // of the whole window would time paints the program does not make).
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    const double ms = clock.nsecsElapsed() / 1e6;
    stalls.tick();
    ticker.stop();

    QList<TTreeNode*> nodes;
    browser->Tree().CollectChildFileNodes(browser->Tree().RootNode(), nodes);
    int cached = 0;
    for (const TTreeNode* n : nodes) cached += n->Data() && n->Data()->FromCache ? 1 : 0;
    std::printf("%d files (%d from the cache), %d rows shown\n", browser->Tree().FileCount(), cached,
                FilesShown(*table));
    if (!complete) {
        std::printf("the table did not become complete\n");
        return 1;
    }
    std::printf("reading ended at %.1f ms, every file first shown at %.1f ms\n", ended, shown);
    std::printf("open to a complete table: %.1f ms\n", ms);
    std::printf("longest main-thread stall: %lld ms\n", stalls.longest);
    // For profiles recorded with the same clock (perf record -k CLOCK_MONOTONIC, then --time).
    std::printf("monotonic clock: opened at %.6f s, complete at %.6f s\n", monotonicAtOpen, monotonicAtOpen + ms / 1e3);
    form->close();
    QApplication::processEvents();
    form.reset();
    ShutdownTagIO();
    DiscardSettingsIni();
    return 0;
}

// Fresh processes: one that fills the cache, then parsing and from the cache in turn.
int Compare(const QString& program, const QStringList& args, int runs)
{
    const auto run = [&](bool parse, double& ms, double& stall) {
        QProcess p;
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(program, (parse ? QStringList{QStringLiteral("--ignore-cache")} : QStringList()) + args);
        if (!p.waitForFinished(900000) || p.exitCode() != 0) return false;
        const QString out = QString::fromLocal8Bit(p.readAllStandardOutput());
        const auto t = QRegularExpression(QStringLiteral("complete table: ([0-9.]+) ms")).match(out);
        const auto s = QRegularExpression(QStringLiteral("stall: ([0-9.]+) ms")).match(out);
        if (!t.hasMatch() || !s.hasMatch()) return false;
        ms = t.captured(1).toDouble();
        stall = s.captured(1).toDouble();
        return true;
    };
    double ms = 0, stall = 0;
    if (!run(false, ms, stall)) {
        std::fprintf(stderr, "openwindow: a run failed\n");
        return 1;
    }
    std::vector<double> parsed, cached;
    double worst = 0;
    for (int i = 0; i < runs; ++i)
        for (const bool parse : {true, false}) {
            if (!run(parse, ms, stall)) {
                std::fprintf(stderr, "openwindow: a run failed\n");
                return 1;
            }
            (parse ? parsed : cached).push_back(ms);
            worst = std::max(worst, stall);
            std::printf("run %d %s: %.1f ms, stall %.0f ms\n", i + 1, parse ? "parsing   " : "from cache", ms, stall);
            std::fflush(stdout);
        }
    const double p = Median(parsed), c = Median(cached);
    std::printf("window, open to a complete table, medians of %d runs each: parsing %.1f ms, from the cache %.1f ms, "
                "ratio %.1f\n",
                runs, p, c, c > 0 ? p / c : 0.0);
    std::printf("longest main-thread stall of any run: %.0f ms\n", worst);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    TuneHeapForFileReading();   // as the program does
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QString settings, folder;
    bool ignoreCache = false;
    int compare = 0;
    QStringList passOn;
    for (int i = 1; i < argc; ++i) {
        const QString a = QString::fromLocal8Bit(argv[i]);
        if (a == QLatin1String("--settings") && i + 1 < argc) {
            settings = QString::fromLocal8Bit(argv[++i]);
            passOn << a << settings;
        } else if (a == QLatin1String("--ignore-cache")) {
            ignoreCache = true;
        } else if (a == QLatin1String("--compare") && i + 1 < argc) {
            compare = QString::fromLocal8Bit(argv[++i]).toInt();
        } else {
            folder = a;
            passOn << a;
        }
    }
    if (settings.isEmpty() || folder.isEmpty()) {
        std::fprintf(stderr, "usage: openwindow --settings SETTINGS [--ignore-cache] [--compare RUNS] FOLDER\n");
        return 2;
    }
    settings = QDir(settings).absolutePath();
    QDir().mkpath(settings + QStringLiteral("/tmp"));
    qputenv("APPDATA", settings.toUtf8());
    qputenv("XDG_CONFIG_HOME", settings.toUtf8());
    qputenv("TEMP", (settings + QStringLiteral("/tmp")).toUtf8());
    TracingApplication app(argc, argv);
    NameApplication();
    if (compare > 0) return Compare(QCoreApplication::applicationFilePath(), passOn, compare);
    // Every question is answered with its default: nothing waits for a person.
    SetMessageHandler([](const TMessageRequest& r) { return DefaultResultOf(r); });
    return OpenOnce(QDir(folder).absolutePath(), ignoreCache);
}
