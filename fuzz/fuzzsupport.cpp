#include "fuzzsupport.h"

#include "model/filekind.h"
#include "model/frames/frametable.h"
#include "model/pictures.h"
#include "model/taglist.h"
#include "platform/codepage.h"
#include "platform/memini.h"
#include "platform/streams.h"
#include "settings/optionstore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <cstdlib>
#include <memory>
#include <unistd.h>

namespace {

QString scratchFolder;

void removeScratch()
{
    if (!scratchFolder.isEmpty()) QDir(scratchFolder).removeRecursively();
}

} // namespace

void FuzzSetUp()
{
    static bool done = false;
    if (done) return;
    done = true;
    static int argc = 1;
    static char name[] = "orv_fuzz";
    static char* argv[] = {name, nullptr};
    new QCoreApplication(argc, argv);   // lives as long as the process
    TMemIniFile ini{QString()};
    auto table = std::make_shared<TFrameTable>();
    table->LoadFrameTable(ini);
    SetCurrentFrameTable(table);
    PublishOptions(TOptions());
    // A folder in memory when there is one: every input is written as a file.
    QByteArray base = QDir("/dev/shm").exists() ? QByteArray("/dev/shm") : QDir::tempPath().toLocal8Bit();
    QByteArray pattern = base + "/orv_fuzz_XXXXXX";
    if (!mkdtemp(pattern.data())) abort();
    scratchFolder = QString::fromLocal8Bit(pattern);
    std::atexit(removeScratch);
}

QString WriteInputFile(const uint8_t* data, size_t size, const QString& ext)
{
    const QString path = scratchFolder + QStringLiteral("/input") + ext;
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) abort();
    if (f.write(reinterpret_cast<const char*>(data), qint64(size)) != qint64(size)) abort();
    return path;
}

void OpenAsTagModel(const QString& path, qint64 size)
{
    // Both modes, each under one of the two code pages that 8-bit texts are read in.
    for (bool infoMode : {false, true}) {
        SetAnsiCodePage(infoMode ? TAnsiCodePage::CP932 : TAnsiCodePage::CP1252);
        QString name = path;
        std::unique_ptr<TFileStream> opened;
        quint16 kind = DetectFileKind(name, true, {QStringLiteral("mp3|flac|fla|m4a|mp4|cue")}, &opened);
        if (kind == fkNone) {
            opened.reset();
            kind = DetectFileKind(name, false, {});
        }
        if (kind == fkNone) continue;
        TTagList model(name, infoMode, kind, size, nullptr, opened.get());
        // The picture panel reads and decodes the embedded pictures on its own.
        if (!infoMode) {
            QList<TPictureListItem> pictures;
            model.GetPictures(pictures);
        }
    }
}
