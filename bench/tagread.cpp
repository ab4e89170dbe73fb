// Reads every supported file below the given folders into a tag model, as the
// folder reader does (no cache), and prints files per second. With --dump it
// prints each file's model lines instead: the path, then key=value lines.
// With --cache DIR the files are read through the tag cache kept in DIR: the
// first run fills it, later runs rebuild the models from their records.
// With --cold the audio files and the cache files are first dropped from the
// system's file cache, as after a restart, so that reading them costs disk
// reads again (files not read recently are what opening a library meets).
#include "model/filekind.h"
#include "model/filetimes.h"
#include "model/frames/frametable.h"
#include "model/tagdatabase.h"
#include "model/taglist.h"
#include "platform/heap.h"
#include "platform/memini.h"
#include "settings/optionstore.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>
#include <memory>

static double ProcessCpuSeconds()
{
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec + t.tv_nsec / 1e9;
}

// Asks the system to forget the cached pages of a file (clean pages only).
static void dropFromFileCache(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    ::close(fd);
}

int main(int argc, char** argv)
{
    TuneHeapForFileReading();   // as the program does
    QCoreApplication app(argc, argv);
    bool dump = false, cold = false;
    QString cacheDir;
    QStringList folders;
    const QStringList args = app.arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--dump")) dump = true;
        else if (args[i] == QLatin1String("--cache") && i + 1 < args.size()) cacheDir = args[++i];
        else if (args[i] == QLatin1String("--cold")) cold = true;
        else folders << args[i];
    }
    if (folders.isEmpty()) {
        std::fprintf(stderr, "usage: tagread [--dump] [--cache DIR] [--cold] folder...\n");
        return 1;
    }
    TMemIniFile ini{QString()};
    auto table = std::make_shared<TFrameTable>();
    table->LoadFrameTable(ini);
    SetCurrentFrameTable(table);
    PublishOptions(TOptions());

    std::vector<std::unique_ptr<TTagList>> models;
    auto db = std::make_unique<TTagDatabase>();
    if (!cacheDir.isEmpty()) {
        db->Host.DetectFileKind = [](const QString& p, bool sniff) {
            QString path = p;
            return DetectFileKind(path, sniff);
        };
        db->Host.StoreAllowed = [] { return true; };
        db->Host.OpenFiles = [&models] {
            QList<TTagList*> list;
            for (auto& m : models) list << m.get();
            return list;
        };
        db->Host.SaveRecord = [](const TTagList& m) {
            TMemoryStream s;
            m.SaveToCacheStream(s);
            return s.Bytes();
        };
        QDir().mkpath(QDir(cacheDir).filePath(QStringLiteral("VELKOR/Orvandelle")));
        db->Open(cacheDir);
    }
    int hits = 0, files = 0;
    // Each file as the folder reader meets it: its size and time come from the
    // walk's one stat; the cache is asked first and the file is only opened
    // (kind detection, parsing) when the cache misses.
    auto readFile = [&](const QString& path, TDateTime age, qint64 size, const TFileStamps& stamps) {
        std::unique_ptr<TTagList> model;
        QByteArray record;
        if (!cacheDir.isEmpty() && db->ReadCachedRecord(path, age, size, record) >= 0) {
            TMemoryStream stream(record);
            model = TTagList::CreateFromCache(path, stream, age, size, &stamps);
            if (model->FromCache) ++hits;
        } else {
            QString p = path;
            std::unique_ptr<TFileStream> opened;
            const quint16 kind = DetectFileKind(p, true, CurrentOptions()->Extension, &opened);
            if (kind == 0) return;
            // As the folder reader does: the walk's size and stamps only
            // describe the file read when the kind test kept the name (a cue
            // sheet's FLAC file is another file).
            const bool same = p == path;
            model = std::make_unique<TTagList>(p, false, kind, same ? size : 0, same ? &stamps : nullptr,
                                               opened.get());
        }
        ++files;
        if (dump) {
            std::printf("%s\n", qPrintable(model->FileName));
            std::printf("#size=%lld age=%.9f play=%d kind=%u tracks=%u rate=%d flags=%d\n",
                        static_cast<long long>(model->FileSize), double(model->FileAgeAtRead), model->PlayLength,
                        unsigned(model->Kind), unsigned(model->TrackCount), model->Mp4FrameRate,
                        model->EditFlags.load());
            for (int i = 0; i < model->Count(); ++i) std::printf("%s\n", (*model)[i].toUtf8().constData());
            std::printf("\n");
        }
        models.push_back(std::move(model));   // kept, as the folder tree keeps them
    };
    std::function<void(const QString&)> walk = [&](const QString& folder) {
        DIR* dir = opendir(QFile::encodeName(folder).constData());
        if (!dir) return;
        while (const dirent* e = readdir(dir)) {
            const QString name = QFile::decodeName(e->d_name);
            if (name.startsWith(QChar('.'))) continue;   // hidden, "." and ".."
            // As the folder reader walks: one query gives kind, size and time stamps.
            struct statx sx;
            if (statx(dirfd(dir), e->d_name, AT_STATX_SYNC_AS_STAT,
                      STATX_TYPE | STATX_SIZE | STATX_MTIME | STATX_CTIME | STATX_BTIME, &sx) != 0)
                continue;
            const QString path = folder + name;
            if (S_ISDIR(sx.stx_mode)) walk(path + QChar('/'));
            else if (S_ISREG(sx.stx_mode) && sx.stx_size > 0 && name.contains(QChar('.'))) {
                const TFileStamps stamps = FileStampsOf(sx);
                readFile(path, UnixTimeToDateTime(stamps.MTime), qint64(sx.stx_size), stamps);
            }
        }
        closedir(dir);
    };
    if (cold) {
        QStringList roots = folders;
        if (!cacheDir.isEmpty()) roots << cacheDir;
        for (const QString& root : roots) {
            QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext()) dropFromFileCache(it.next());
        }
    }
    // The processor time is printed beside the wall time: on a loaded machine
    // it varies far less between runs.
    QElapsedTimer timer;
    timer.start();
    const double cpu0 = ProcessCpuSeconds();
    for (QString folder : folders) {
        folder = QFileInfo(folder).absoluteFilePath();
        if (!folder.endsWith(QChar('/'))) folder += QChar('/');
        walk(folder);
    }
    const double secs = timer.nsecsElapsed() / 1e9;
    const double cpu = ProcessCpuSeconds() - cpu0;
    if (!dump)
        std::printf("%d files (%d from the cache) in %.3f s: %.0f files/s (cpu %.3f s)\n", files, hits, secs,
                    secs > 0 ? files / secs : 0.0, cpu);
    db.reset();   // closing stores the records of the files read from disk
    return 0;
}
