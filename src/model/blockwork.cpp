#include "model/blockwork.h"

#include "platform/heap.h"

#include <QThread>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace {

// One call of ForEachBlock: the blocks its threads take one after another.
// Helpers that take part are counted, so that the caller returns (and its
// `work` goes out of scope) only once every one of them is done with it; a
// helper that comes to the call after the caller has closed it leaves it alone.
struct TBlockJob {
    const std::function<void(int, int, int, bool)>* Work = nullptr;
    int Count = 0, BlockRows = 1, Blocks = 0;
    std::atomic<int> Next{0};
    std::mutex Mutex;
    std::condition_variable Done;
    int Active = 0;
    bool Closed = false;

    void Take(bool helper)
    {
        for (int b; (b = Next.fetch_add(1)) < Blocks;)
            (*Work)(b, b * BlockRows, std::min(Count, (b + 1) * BlockRows), helper);
    }

    // A helper's part: nothing once the caller has closed the call.
    void Help()
    {
        {
            const std::lock_guard lock(Mutex);
            if (Closed) return;
            ++Active;
        }
        Take(true);
        const std::lock_guard lock(Mutex);
        if (--Active == 0) Done.notify_all();
    }

    // The caller's end: no helper joins from now on, and those at work finish.
    void Close()
    {
        std::unique_lock lock(Mutex);
        Closed = true;
        Done.wait(lock, [this] { return Active == 0; });
    }
};

// The helpers live as long as the program. Each made and faulted in its own
// heap as it started: a thread started for a call made its heap on that
// call's time, and on a virtual machine with large pages that took 5 to 10 ms.
class TBlockHelpers {
public:
    static TBlockHelpers& Instance()
    {
        static TBlockHelpers* helpers = new TBlockHelpers;   // never destroyed: its threads never end
        return *helpers;
    }

    int Count() const { return FCount; }

    // Offers `job` to `helpers` helpers; busy ones come to it when they are free.
    void Offer(const std::shared_ptr<TBlockJob>& job, int helpers)
    {
        {
            const std::lock_guard lock(FMutex);
            for (int i = 0; i < helpers; ++i) FQueue.push_back(job);
        }
        if (helpers == 1) FWake.notify_one();
        else FWake.notify_all();
    }

private:
    std::mutex FMutex;
    std::condition_variable FWake;
    std::deque<std::shared_ptr<TBlockJob>> FQueue;
    int FCount = 0;

    TBlockHelpers()
    {
        const int wanted = std::clamp(QThread::idealThreadCount() - 1, 0, 7);
        for (int t = 0; t < wanted; ++t) {
            try {
                std::thread([this] { run(); }).detach();
                ++FCount;
            } catch (const std::system_error&) {
                break;   // no more threads to be had: fewer hands take the blocks
            }
        }
    }

    void run()
    {
        WarmThreadHeap();
        for (;;) {
            std::shared_ptr<TBlockJob> job;
            {
                std::unique_lock lock(FMutex);
                FWake.wait(lock, [this] { return !FQueue.empty(); });
                job = std::move(FQueue.front());
                FQueue.pop_front();
            }
            job->Help();
        }
    }
};

} // namespace

void StartBlockHelpers()
{
    TBlockHelpers::Instance();
}

void ForEachBlock(int count, int blockRows, const std::function<void(int block, int begin, int end, bool helper)>& work)
{
    auto job = std::make_shared<TBlockJob>();
    job->Work = &work;
    job->Count = count;
    job->BlockRows = blockRows;
    job->Blocks = BlockCount(count, blockRows);
    TBlockHelpers& helpers = TBlockHelpers::Instance();
    const int wanted = std::min(job->Blocks - 1, helpers.Count());
    if (wanted > 0) helpers.Offer(job, wanted);
    job->Take(false);
    job->Close();
}
