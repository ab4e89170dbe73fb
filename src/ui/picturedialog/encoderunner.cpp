/*
 * Runs picture encodings one at a time on worker threads that free themselves, and hands each
 * outcome back through the thread's Queue. Submit either starts a job or puts it in the single
 * waiting slot. finished is reached through the queued callback, and it starts the waiting job
 * before it tells Done. Example: ids 1, 2 and 3 are submitted quickly; 1 runs, 3 replaces 2 in the
 * slot, and Done hears 1 and then 3.
 */
#include "ui/picturedialog/encoderunner.h"

#include "model/dropdata/pictureblocks.h"
#include "platform/fileops.h"
#include "platform/thread.h"

#include <QPointer>

namespace {

class TThreadEncodePicture final : public TThread {
public:
    using TDone = std::function<void(const TEncodeOutcome&)>;
    TThreadEncodePicture(const TEncodeRequest& request, quint64 id, TDone done)
        : TThread(true), FRequest(request), FId(id), FDone(std::move(done))
    {
        FreeOnTerminate = true;
        start();
    }

protected:
    void Execute() override
    {
        TEncodeOutcome outcome;
        outcome.Id = FId;
        outcome.Target = FRequest.Target;
        // Whatever happens, the runner hears of the job's end: it waits for it.
        try {
            const QByteArray bytes = EncodePicture(FRequest.Image, FRequest.Settings);
            if (!bytes.isEmpty() && !FRequest.Target.isEmpty()) {
                AtomicWriteFile(FRequest.Target, bytes);
                outcome.Size = bytes.size();
                outcome.Picture = DecodePictureBytes(bytes, TDropLimits());
                outcome.Ok = true;
            }
        } catch (...) {
            outcome.Ok = false;
        }
        // FDone is copied because the thread frees itself once Execute returns, which can be
        // before the queued call runs.
        const TDone done = FDone;
        Queue([done, outcome] { done(outcome); });
    }

private:
    const TEncodeRequest FRequest;
    const quint64 FId;
    const TDone FDone;
};

} // namespace

quint64 TEncodeRunner::Submit(const TEncodeRequest& request)
{
    const quint64 id = ++FLatest;
    if (FRunning)
        FPending.emplace(request, id);
    else
        start(request, id);
    return id;
}

void TEncodeRunner::start(const TEncodeRequest& request, quint64 id)
{
    FRunning = true;
    QPointer<TEncodeRunner> self(this);
    // The QPointer makes a job that ends after the runner is gone drop its outcome.
    new TThreadEncodePicture(request, id, [self](const TEncodeOutcome& outcome) {
        if (self) self->finished(outcome);
    });
}

void TEncodeRunner::finished(const TEncodeOutcome& outcome)
{
    FRunning = false;
    if (FPending) {
        const auto next = std::move(*FPending);
        FPending.reset();
        start(next.first, next.second);
    }
    if (Done) Done(outcome);
}
