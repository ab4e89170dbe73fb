#include "model/workers/decodepool.h"

#include "model/taglist.h"
#include "platform/heap.h"

#include <QThread>
#include <algorithm>

void TDecodePool::decoderLoop()
{
    // A decoder starts before any job: its heap is made now, not when the
    // first folder is read, with room in memory for the models of several
    // hundred files (its share of a folder of thousands read from the tag
    // cache). Faulting that room in as the first chunks come costs every
    // decoder the same milliseconds at once.
    ReserveHeapRoom(2 * 1024 * 1024);
    std::unique_lock lock(FMutex);
    for (;;) {
        ++FIdle;
        FWork.wait(lock, [this] { return FQuit || !FSide.empty() || !FTodo.empty(); });
        --FIdle;
        if (FQuit) return;
        if (!FSide.empty()) runSide(lock);
        else runOne(lock);
    }
}

TDecodePool::TDecodePool(int threads, TDecode decode)
    : FDecode(std::move(decode)),
      FWanted(std::max(threads, 0))
{
}

void TDecodePool::startDecoders()
{
    // Called with FMutex held, before the first job is queued: a decoder
    // waits for that mutex before it looks at the queue.
    for (int i = 0; i < FWanted; ++i) FThreads.emplace_back([this] { decoderLoop(); });
    FStarted = true;
}

void TDecodePool::StartNow()
{
    std::lock_guard lock(FMutex);
    if (!FStarted) startDecoders();
}

void TDecodePool::Drain()
{
    std::unique_lock lock(FMutex);
    FTodo.clear();
    FSide.clear();
    while (FRunning > 0) {
        FTakerWaiting = true;
        FDone.wait_for(lock, std::chrono::milliseconds(5));
    }
    FTakerWaiting = false;
    FOrder.clear();
}

void TDecodePool::Rebind(TDecode decode)
{
    std::lock_guard lock(FMutex);
    FDecode = std::move(decode);
}

TDecodePool::~TDecodePool()
{
    {
        std::lock_guard lock(FMutex);
        FQuit = true;
    }
    FWork.notify_all();
    for (auto& t : FThreads) t.join();
}

int TDecodePool::Pending()
{
    std::lock_guard lock(FMutex);
    return int(FOrder.size());
}

int TDecodePool::DefaultThreads()
{
    // One processor stays for the window (the walk mostly waits). Five
    // decoders read faster than four on an 8-processor machine, parsing and
    // from the tag cache alike (10 to 15% at 30,000 files); more were slower.
    return std::clamp(QThread::idealThreadCount() - 1, 1, 5);
}

bool TDecodePool::runOne(std::unique_lock<std::mutex>& lock)
{
    if (FTodo.empty()) return false;
    std::shared_ptr<TSlot> slot = FTodo.front();
    FTodo.pop_front();
    ++FRunning;
    const TDecode& decode = FDecode;   // not rebound while a job runs
    lock.unlock();
    try {
        decode(*slot->Job);
    } catch (...) {
        slot->Job->Model.reset();
    }
    lock.lock();
    slot->Done = true;
    jobEnded();
    return true;
}

void TDecodePool::runSide(std::unique_lock<std::mutex>& lock)
{
    std::function<void()> job = std::move(FSide.front());
    FSide.pop_front();
    ++FRunning;
    lock.unlock();
    try {
        job();
    } catch (...) {
    }
    job = nullptr;   // what it holds is freed outside the lock
    lock.lock();
    jobEnded();
}

void TDecodePool::jobEnded()
{
    --FRunning;
    // Only a waiting taker needs a wake-up, and only when the job at the front
    // is finished: it takes jobs back in order, so a later job finishing first
    // would only wake it to wait again.
    if (FTakerWaiting && ((!FOrder.empty() && FOrder.front()->Done) || FRunning == 0)) FDone.notify_all();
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

void TDecodePool::SubmitSide(std::vector<std::function<void()>> jobs)
{
    if (jobs.empty()) return;
    std::unique_lock lock(FMutex);
    if (!FStarted) startDecoders();
    for (auto& job : jobs) FSide.push_back(std::move(job));
    const int idle = FIdle;
    lock.unlock();
    if (idle == 0) return;
    // One wake-up call for all of them; no more decoders woken than jobs.
    if (size_t(idle) <= jobs.size()) FWork.notify_all();
    else
        for (size_t i = 0; i < jobs.size(); ++i) FWork.notify_one();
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

TDecodePoolKeeper::TDecodePoolKeeper(int threads) : FThreads(threads)
{
    if (threads <= 0) return;
    FKept = std::make_unique<TDecodePool>(threads, TDecodePool::TDecode());
    FKept->StartNow();
}

std::unique_ptr<TDecodePool> TDecodePoolKeeper::Take(TDecodePool::TDecode decode)
{
    std::unique_ptr<TDecodePool> pool;
    {
        std::lock_guard lock(FMutex);
        pool = std::move(FKept);
    }
    if (!pool) return std::make_unique<TDecodePool>(FThreads, std::move(decode));
    pool->Rebind(std::move(decode));
    return pool;
}

void TDecodePoolKeeper::Give(std::unique_ptr<TDecodePool> pool)
{
    if (!pool) return;
    pool->Drain();
    pool->Rebind(TDecodePool::TDecode());
    std::lock_guard lock(FMutex);
    if (!FKept && pool->Threads() == FThreads) FKept = std::move(pool);
    // Otherwise the pool goes here, its threads joined.
}
