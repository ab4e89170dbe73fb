#include "model/workers/decodepool.h"

#include "model/taglist.h"

#include <QThread>
#include <algorithm>

class TDecodePool::TDecoder : public TThread {
public:
    explicit TDecoder(TDecodePool& pool) : TThread(true), FPool(pool) {}

protected:
    void Execute() override
    {
        std::unique_lock lock(FPool.FMutex);
        for (;;) {
            ++FPool.FIdle;
            FPool.FWork.wait(lock, [this] { return FPool.FQuit || !FPool.FTodo.empty() || Terminated(); });
            --FPool.FIdle;
            if (FPool.FQuit || Terminated()) return;
            FPool.runOne(lock);
        }
    }

private:
    TDecodePool& FPool;
};

TDecodePool::TDecodePool(int threads, TDecode decode) : FDecode(std::move(decode)), FWanted(std::max(threads, 0)) {}

void TDecodePool::startDecoders()
{
    // Called with FMutex held, before the first job is queued: a decoder
    // waits for that mutex before it looks at the queue.
    for (int i = 0; i < FWanted; ++i) {
        FThreads.push_back(std::make_unique<TDecoder>(*this));
        FThreads.back()->Start();
    }
    FStarted = true;
}

TDecodePool::~TDecodePool()
{
    {
        std::lock_guard lock(FMutex);
        FQuit = true;
    }
    FWork.notify_all();
    for (auto& t : FThreads) t->WaitFor();
}

int TDecodePool::DefaultThreads()
{
    return std::clamp(QThread::idealThreadCount() - 1, 1, 4);
}

bool TDecodePool::runOne(std::unique_lock<std::mutex>& lock)
{
    if (FTodo.empty()) return false;
    std::shared_ptr<TSlot> slot = FTodo.front();
    FTodo.pop_front();
    lock.unlock();
    try {
        FDecode(*slot->Job);
    } catch (...) {
        slot->Job->Model.reset();
    }
    lock.lock();
    slot->Done = true;
    // Only a waiting taker needs a wake-up, and only when the job at the front
    // is finished: it takes jobs back in order, so a later job finishing first
    // would only wake it to wait again.
    if (FTakerWaiting && !FOrder.empty() && FOrder.front()->Done) FDone.notify_all();
    return true;
}

void TDecodePool::Submit(std::unique_ptr<TDecodeJob> job)
{
    auto slot = std::make_shared<TSlot>();
    slot->Job = std::move(job);
    std::unique_lock lock(FMutex);
    if (!FStarted) startDecoders();
    FOrder.push_back(slot);
    FTodo.push_back(slot);
    if (FThreads.empty()) {
        runOne(lock);
        return;
    }
    const bool idle = FIdle > 0;
    lock.unlock();
    if (idle) FWork.notify_one();
}

void TDecodePool::SubmitDone(std::unique_ptr<TDecodeJob> job)
{
    auto slot = std::make_shared<TSlot>();
    slot->Job = std::move(job);
    slot->Done = true;
    std::lock_guard lock(FMutex);
    FOrder.push_back(slot);
}

std::vector<std::unique_ptr<TDecodeJob>> TDecodePool::TakeDone(bool all, int maxPending,
                                                               const std::function<bool()>& stop)
{
    std::vector<std::unique_ptr<TDecodeJob>> out;
    std::unique_lock lock(FMutex);
    for (;;) {
        while (!FOrder.empty() && FOrder.front()->Done) {
            out.push_back(std::move(FOrder.front()->Job));
            FOrder.pop_front();
        }
        const bool wait = all ? !FOrder.empty() : int(FOrder.size()) > maxPending;
        if (!wait || (stop && stop())) return out;
        if (runOne(lock)) continue;
        FTakerWaiting = true;
        FDone.wait_for(lock, std::chrono::milliseconds(5));
        FTakerWaiting = false;
    }
}
