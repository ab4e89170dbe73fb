// Reads every supported file below the given folders into a tag model, as the
// folder reader does (no cache), and prints files per second. With --dump it
// prints each file's model lines instead: the path, then key=value lines.
// With --cache DIR the files are read through the tag cache kept in DIR: the
// first run fills it, later runs rebuild the models from their records.
#include "model/filekind.h"
#include "model/frames/frametable.h"
#include "model/tagdatabase.h"
#include "model/taglist.h"
#include "platform/memini.h"
#include "settings/optionstore.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <cstdio>
#include <memory>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    bool dump = false;
    QString cacheDir;
    QStringList folders;
    const QStringList args = app.arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--dump")) dump = true;
        else if (args[i] == QLatin1String("--cache") && i + 1 < args.size()) cacheDir = args[++i];
        else folders << args[i];
    }
    if (folders.isEmpty()) {
        std::fprintf(stderr, "usage: tagread [--dump] folder...\n");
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
    int hits = 0;
    QElapsedTimer timer;
    timer.start();
    int files = 0;
    for (const QString& folder : folders) {
        QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QString path = it.next();
            const quint16 kind = DetectFileKind(path, true);
            if (kind == 0) continue;
            std::unique_ptr<TTagList> model;
            TDateTime age = 0;
            const qint64 size = QFileInfo(path).size();
            QByteArray record;
            if (!cacheDir.isEmpty() && FileAgeDateTime(path, age) && db->ReadCachedRecord(path, age, size, record) >= 0) {
                TMemoryStream stream(record);
                model = TTagList::CreateFromCache(path, stream, age, size);
                if (model->FromCache) ++hits;
            }
            if (!model) model = std::make_unique<TTagList>(path, false, kind, size);
            ++files;
            if (dump) {
                std::printf("%s\n", qPrintable(path));
                for (int i = 0; i < model->Count(); ++i) std::printf("%s\n", (*model)[i].toUtf8().constData());
                std::printf("\n");
            }
            if (!cacheDir.isEmpty()) models.push_back(std::move(model));
        }
    }
    const double secs = timer.nsecsElapsed() / 1e9;
    if (!dump)
        std::printf("%d files (%d from the cache) in %.3f s: %.0f files/s\n", files, hits, secs,
                    secs > 0 ? files / secs : 0.0);
    db.reset();   // closing stores the records of the files read from disk
    return 0;
}
