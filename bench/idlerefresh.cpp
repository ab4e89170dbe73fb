// The refresh of files changed on disk while the user does nothing: the
// processor time the whole process spends per second of wall time (in % of
// one core) with many files shown, once with the folders watched through the
// system's change reports and once asking every shown file its time each
// pass, as every folder that cannot be watched still is. The host lists the
// shown files the way the window does (handle, path, time at read, cue sheet,
// written elsewhere). After each watched round a file is changed on disk, and
// the time until its refresh is printed (the pass pause is 1000 ms, the wait
// before a re-read 500 ms).
//
// Usage: idlerefresh [--files N] [--seconds S] [--rounds R]
// Makes N empty files (default 100,000) in folders of 12 in a temporary
// folder; each round measures S seconds (default 10) after the first pass
// ended; R rounds (default 3) alternate the two ways; medians are printed.
//
// Measured on the shared 8-core machine under a load of about 24 (other
// builds), 100,000 files in 8,334 folders, medians of 3 rounds of 10 s:
// watched 0.12% of a core, every file asked 18.3% (the way every folder was
// asked before); a file changed by another program was refreshed after 0.5 to
// 1.4 s.
#include "support/median.h"
#include "model/save/threadautoupdate.h"
#include "model/taglist.h"
#include "model/tree/foldertree.h"
#include "platform/datetime.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <sys/resource.h>
#include <sys/stat.h>
#include <utime.h>
#include <vector>

namespace {

double CpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// The main thread's event loop, asleep while nothing comes (as the window's).
void RunEventsFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    int files = 100000, seconds = 10, rounds = 3;
    const QStringList args = app.arguments().mid(1);
    for (int i = 0; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--files")) files = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--seconds")) seconds = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--rounds")) rounds = args[i + 1].toInt();
    }
    QTemporaryDir dir;
    TFolderTree tree;
    QList<TTreeNode*> shown;
    const QDateTime readAt = QDateTime::currentDateTime().addSecs(-3600);
    for (int i = 0; i < files; ++i) {
        const QString folder = dir.filePath(QStringLiteral("Album %1").arg(i / 12));
        if (i % 12 == 0) QDir().mkpath(folder);
        const QString path = folder + QStringLiteral("/Track %1.mp3").arg(i);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly)) return 1;
        f.close();
        f.setFileTime(readAt, QFileDevice::FileModificationTime);
        auto m = std::make_unique<TTagList>();
        m->FileName = path;
        FileAgeDateTime(path, m->FileAgeAtRead);
        shown << tree.InsertFileNode(tree.FindOrAddFolderNode(tree.RootNode(), folder),
                                     QStringLiteral("Track %1.mp3").arg(i), std::move(m), false);
    }

    std::atomic<int> refreshed{0}, passes{0};
    const auto entryOf = [](TTreeNode* n) {
        const TTagList* m = n->Data();
        return TAutoUpdateHost::TShownFile{n->Handle(), m->FileName, m->FileAgeAtRead, m->CueSheetAtRead,
                                           m->WrittenThroughAnotherPath()};
    };
    const auto hostFor = [&](bool watched) {
        TAutoUpdateHost host;
        host.ShownFiles = [&, watched] {
            if (!watched) ++passes;   // listed every pass
            QList<TAutoUpdateHost::TShownFile> out;
            for (TTreeNode* n : std::as_const(shown))
                if (n->Data()) out.append(entryOf(n));
            return out;
        };
        host.Hold = [&](TNodeHandle h) -> TTagList* {
            TTreeNode* n = tree.Find(h);
            return n ? n->Data() : nullptr;
        };
        host.Refreshed = [&](TNodeHandle, TTagList*) { ++refreshed; };
        if (watched) {
            host.ShownStamp = [&] {
                ++passes;
                return TTagList::FinishedWrites();
            };
            host.CurrentFiles = [&](const QList<TNodeHandle>& nodes) {
                QList<TAutoUpdateHost::TShownFile> out;
                for (TNodeHandle h : nodes) {
                    TTreeNode* n = tree.Find(h);
                    out.append(n && n->Data() ? entryOf(n) : TAutoUpdateHost::TShownFile{});
                }
                return out;
            };
        } else {
            // Every folder as one that cannot be watched, listed every pass.
            host.IsNetworkFolder = [](const QString&) { return true; };
        }
        return host;
    };

    std::printf("%d files shown in %d folders, %d s per round\n", files, (files + 11) / 12, seconds);
    std::vector<double> watchedLoad, queriedLoad, noticed;
    for (int r = 0; r < rounds; ++r) {
        for (const bool watched : {true, false}) {
            passes = 0;
            auto* thread = new TThreadAutoUpdate(hostFor(watched));
            // The first pass lists, watches and asks every file once: the
            // second begins when it is over.
            while (passes < 2) RunEventsFor(10);
            const double cpu0 = CpuSeconds();
            QElapsedTimer wall;
            wall.start();
            RunEventsFor(seconds * 1000);
            const double load = (CpuSeconds() - cpu0) / (wall.nsecsElapsed() / 1e9) * 100;
            (watched ? watchedLoad : queriedLoad).push_back(load);
            std::printf("round %d, %s: %.2f%% of a core\n", r + 1, watched ? "watched" : "every file asked", load);
            if (watched) {
                // Another program changes a file: how soon is it read again?
                const QString path = shown[(r * 7919) % files]->Data()->FileName;
                const int before = refreshed.load();
                QElapsedTimer seen;
                seen.start();
                const qint64 at = QDateTime::currentDateTime().addSecs(60).toSecsSinceEpoch();
                const utimbuf times{at, at};
                ::utime(QFile::encodeName(path).constData(), &times);
                while (refreshed.load() == before && seen.elapsed() < 10000) RunEventsFor(5);
                noticed.push_back(double(seen.elapsed()));
                std::printf("  a changed file refreshed after %lld ms\n", static_cast<long long>(seen.elapsed()));
            }
            thread->Terminate();
            thread->WaitFor();
            delete thread;
        }
    }
    const double w = Median(watchedLoad), q = Median(queriedLoad);
    std::printf("idle, medians of %d rounds: watched %.2f%% of a core, every file asked %.2f%% (%.0fx less); "
                "a changed file refreshed after %.0f ms\n",
                rounds, w, q, w > 0 ? q / w : 0.0, Median(noticed));
    return 0;
}
