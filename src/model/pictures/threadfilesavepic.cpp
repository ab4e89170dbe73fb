/*
 * Runs the picture export: Export reads each entry's embedded pictures from disk through a tag
 * model of its own, names each image with PictureExportNames and writes it, sorting every name
 * into written, existing or failed. Execute runs Export on this thread with Terminated as the stop
 * test. Unless the run was stopped, it queues the finished callback to the main thread.
 */
#include "model/pictures/threadfilesavepic.h"

#include "model/pictures.h"
#include "model/pictures/exportnames.h"
#include "model/taglist.h"

#include <QFileInfo>

TThreadFileSavePic::TThreadFileSavePic(const QList<TPictureExportEntry>& entries, bool replace, TFinished finished,
                                       const QStringList& onlyNames)
    : TThread(true), FEntries(entries), FReplace(replace), FFinished(std::move(finished)), FOnlyNames(onlyNames)
{
    FreeOnTerminate = true;
    start(QThread::LowPriority);
}

TPictureExportResult TThreadFileSavePic::Export(const QList<TPictureExportEntry>& entries, bool replace,
                                                const QStringList& onlyNames, const std::function<bool()>& stop)
{
    TPictureExportResult result;
    for (const TPictureExportEntry& entry : entries) {
        // The stop is checked only before each file, so a file whose pictures are being written is
        // finished first.
        if (stop && stop()) break;
        if (entry.FileName.isEmpty()) continue;
        // A model of our own that only names the file: the pictures are read
        // from the disk, never from the folder tree's model.
        TTagList reader;
        reader.FileName = entry.FileName;
        reader.Kind = entry.Kind;
        QList<TPictureListItem> pictures;
        reader.GetPictures(pictures);
        const QStringList names = PictureExportNames(entry.FileName, pictures);
        // names[j] is written from pictures[j]: one name per picture, in list order.
        for (int j = 0; j < names.size(); ++j) {
            const QString& name = names[j];
            if (!onlyNames.isEmpty() && !onlyNames.contains(name)) continue;
            if (!replace && QFileInfo::exists(name)) {
                result.Existing << name;
                continue;
            }
            try {
                WritePictureFile(name, pictures[j].Data, replace);
                result.Written << name;
            } catch (const std::exception&) {
                // Created meanwhile, or the folder cannot be written.
                (QFileInfo::exists(name) && !replace ? result.Existing : result.Failed) << name;
            }
        }
    }
    return result;
}

void TThreadFileSavePic::Execute()
{
    const TPictureExportResult result = Export(FEntries, FReplace, FOnlyNames, [this] { return Terminated(); });
    if (FFinished && !Terminated()) {
        // The callback and result are captured by value, not through this, because the thread
        // frees itself once Execute returns.
        const TFinished finished = FFinished;
        Queue([finished, result] { finished(result); });
    }
}
