#include "ui/dragdrop/picturedownload.h"

#include "model/dropdata/pictureblocks.h"
#include "platform/streams.h"
#include "platform/thread.h"

namespace {

class TThreadDownloadPicture final : public TThread {
public:
    TThreadDownloadPicture(const QString& link, const THttpLimits& http, const TDropLimits& limits,
                           std::function<void(const QImage&)> done)
        : TThread(true), FLink(link), FHttp(http), FLimits(limits), FDone(std::move(done))
    {
        FreeOnTerminate = true;
        start(QThread::LowPriority);
    }

protected:
    void Execute() override
    {
        QImage image;
        TMemoryStream body;
        // The answer is never written to a file: it is checked and decoded in memory.
        // Closing the window stops the fetch at once instead of waiting out a slow server.
        const THttpStop stop = [this] { return Terminated(); };
        if (HttpGetToStream(FLink, body, FHttp, stop) && !Terminated())
            image = DecodePictureBytes(body.Bytes(), FLimits);
        if (Terminated()) return;
        const auto done = FDone;
        Queue([done, image] { done(image); });
    }

private:
    const QString FLink;
    const THttpLimits FHttp;
    const TDropLimits FLimits;
    const std::function<void(const QImage&)> FDone;
};

} // namespace

void StartPictureDownload(const QString& link, const THttpLimits& http, const TDropLimits& limits,
                          std::function<void(const QImage&)> done)
{
    THttpLimits bounded = http;
    bounded.MaxBodyBytes = qMin(bounded.MaxBodyBytes, limits.MaxPictureBytes);
    new TThreadDownloadPicture(link, bounded, limits, std::move(done));
}
