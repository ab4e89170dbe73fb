#include "model/pictures/threadchangepic.h"

#include "model/save/writerthrottle.h"
#include "model/taglist.h"
#include "platform/fileops.h"
#include "tag/flac/flacwriter.h"
#include "tag/mp4/writerlimit.h"

#include <QFile>
#include <QFileInfo>

TThreadChangePic::TThreadChangePic(const QList<TNodeHandle>& nodes, TResolve resolve, const QString& pictureFile,
                                   int pictureType, const QString& description, int position, TProgress progress)
    : TThread(true), FNodes(nodes), FResolve(std::move(resolve)), FProgress(std::move(progress)), FPictureFile(pictureFile),
      FPictureType(pictureType), FDescription(description), FPosition(position), FDeleteMode(pictureFile.isEmpty())
{
    if (!FDeleteMode) {
        // Work from a copy of our own, made before the caller goes on: it may
        // replace or remove its prepared file for the next change meanwhile.
        try {
            const QString suffix = QFileInfo(pictureFile).suffix();
            FCopy = CreatePrivateTempFile(QStringLiteral("picture-"),
                                          suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix);
            QFile::remove(FCopy);
            if (QFile::copy(pictureFile, FCopy))
                FPictureFile = FCopy;
            else
                FCopy.clear();
        } catch (const std::exception&) {
            FCopy.clear();   // without a copy the caller's file is used
        }
    }
    FreeOnTerminate = true;
    start(QThread::LowPriority);
}

TThreadChangePic::TStep TThreadChangePic::ApplyNext()
{
    if (FNodes.isEmpty()) return TStep::Done;
    TTagList* model = FResolve ? FResolve(FNodes.first()) : nullptr;
    if (model && model->IsBeingWritten()) return TStep::Busy;
    const TNodeHandle node = FNodes.takeFirst();
    if (!model) return TStep::Applied;
    try {
        if (FDeleteMode)
            model->SetPictures(nullptr);
        else
            model->ChangePicture(FPictureFile, FPictureType, FDescription, FPosition);
    } catch (const std::exception&) {
        // The file is skipped; its completion message tells the failure.
    }
    // A change that began holds the write until its completion is handled.
    if (FProgress.Began && model->IsBeingWritten()) FProgress.Began(node, model);
    return TStep::Applied;
}

void TThreadChangePic::Execute()
{
    const int threshold = WriterThreshold(GetFlacWriterLimit(), GetMP4WriterLimit());
    bool more = true;
    while (more && !Terminated()) {
        if (!WaitForWriterSlot(threshold, kWriterPollMs)) continue;
        TStep step = TStep::Done;
        if (!Synchronize([&] { step = ApplyNext(); })) break;   // the program is closing
        if (step == TStep::Busy) msleep(kWriterPollMs);
        more = step != TStep::Done;
    }
    if (FProgress.Ended && !Terminated()) Synchronize([this] { FProgress.Ended(); });
    if (!FCopy.isEmpty()) QFile::remove(FCopy);
}
