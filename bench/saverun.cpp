// Saves many modified files in one save run, the way the window does: the save
// thread hands the files over through the main thread, writers run per the
// limits, and completions are handled on the main thread's event loop. Reports
//  - files saved, seconds, files per second;
//  - the longest stall of the main thread (the largest gap between the ticks of
//    a 1 ms timer, less the 1 ms) and how many gaps exceeded 50 ms.
// Two rounds over copies of the test fixtures (MP3, FLAC, M4A in turn): values
// that fit the room in the files (written in place), then values that do not
// (every FLAC and M4A file written anew).
// Usage: saverun [--files N] [--limit L] [fixtures folder]
#include "model/frames/frametable.h"
#include "model/save/saverun.h"
#include "model/taglist.h"
#include "model/tree/foldertree.h"
#include "platform/memini.h"
#include "platform/messages.h"
#include "settings/optionstore.h"
#include "tag/flac/flacwriter.h"
#include "tag/mp4/writerlimit.h"

#include <QCoreApplication>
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

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    int files = 1000, limit = 3;
    QString fixtures = QStringLiteral(ORV_FIXTURES_DIR);
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--files") && i + 1 < args.size()) files = args[++i].toInt();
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
    round(fixtures, files, false);
    round(fixtures, files, true);
    return 0;
}
