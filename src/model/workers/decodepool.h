#pragma once
// Turning files into tag models on several threads at once, for the
// folder-reading thread: reading tags is mostly waiting for the disk and
// decoding, so a few files in flight make a folder open several times faster.
// Jobs come back in the order they were submitted, so files keep their walk
// order in the folder tree.
#include "model/filetimes.h"
#include "model/tree/treenode.h"

#include <QString>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class TTagList;
struct TFolderChunk;

struct TDecodeJob {
    // The file, as the walk met it.
    QString Path;
    qint64 Size = 0;
    double Time = 0;
    // Its time stamps from the walk's query, when it made one.
    TFileStamps Stamps;
    bool HaveStamps = false;
    // The walk's listing of its folder holds no cue sheet.
    bool NoSheetsBeside = false;
    // The queue entry it belongs to.
    TNodeHandle Parent;
    QString BaseFolder;
    bool Replace = false;
    bool IgnoreCache = false;
    int Entry = 0;
    // The count of finished writes as its entry's reading began (the model's
    // TTagList::WritesBeforeRead).
    quint64 WritesBeforeRead = 0;
    // The count of files renamed or moved by saves as that reading began.
    quint64 MovesBeforeRead = 0;
    // The result: null when the file is not handled, skipped or unreadable.
    std::unique_ptr<TTagList> Model;
    // Set for a job that is a run of a folder's files rather than one file:
    // one thread queries them all and reads them from the tag cache, which
    // costs a wake-up per chunk instead of one per file.
    std::shared_ptr<TFolderChunk> Chunk;
};

class TDecodePool {
public:
    using TDecode = std::function<void(TDecodeJob& job)>;
    // `threads` 0 decodes each job in Submit, on the caller's thread. The
    // decoders start with the first job submitted (or StartNow): a folder
    // whose files all come from the tag cache (SubmitDone) starts and joins
    // no thread. The decoders are threads of the pool's own, joined by it;
    // they only ever run the jobs of the reader that holds the pool.
    TDecodePool(int threads, TDecode decode);
    // Stops and joins the decoders; jobs not taken are dropped.
    ~TDecodePool();
    TDecodePool(const TDecodePool&) = delete;
    TDecodePool& operator=(const TDecodePool&) = delete;

    void Submit(std::unique_ptr<TDecodeJob> job);
    // Jobs outside the order, each run by the first idle decoder before any
    // job of the order (the holder waits for what they yield). Dropped when
    // the holder's use ends before a decoder took them. Handed over together:
    // waking the decoders one call at a time costs the caller a system call
    // for each.
    void SubmitSide(std::vector<std::function<void()>> jobs);
    // A job finished by the caller, kept in its place in the order.
    void SubmitDone(std::unique_ptr<TDecodeJob> job);
    // The finished jobs at the front, in submission order. With `all` it waits
    // until every submitted job is finished; otherwise it waits only while more
    // than `maxPending` are out. `stop` ends a wait early. Rather than wait
    // idle, the caller decodes jobs no decoder has started yet.
    std::vector<std::unique_ptr<TDecodeJob>> TakeDone(bool all, int maxPending, const std::function<bool()>& stop);
    // Jobs submitted and not yet taken back.
    int Pending();
    // A sensible number of decoder threads for this machine.
    static int DefaultThreads();
    int Threads() const { return FWanted; }
    // Starts the decoders now, before any job.
    void StartNow();
    // Ends the holder's use: jobs no decoder has started are dropped, the
    // ones running are awaited, and what was not taken back is dropped. The
    // pool is then empty and may serve another holder (Rebind).
    void Drain();
    // The decode function for the next holder; only on an empty pool.
    void Rebind(TDecode decode);

private:
    struct TSlot {
        std::unique_ptr<TDecodeJob> Job;
        bool Done = false;
    };
    bool runOne(std::unique_lock<std::mutex>& lock);
    void runSide(std::unique_lock<std::mutex>& lock);
    void jobEnded();
    void startDecoders();
    void decoderLoop();

    TDecode FDecode;
    std::mutex FMutex;
    std::condition_variable FWork;   // a job to take, or quitting
    std::condition_variable FDone;   // a job finished
    std::deque<std::shared_ptr<TSlot>> FOrder;   // every job not yet taken back, in order
    std::deque<std::shared_ptr<TSlot>> FTodo;    // jobs no decoder has started
    std::deque<std::function<void()>> FSide;     // jobs outside the order, not started
    bool FQuit = false;
    int FIdle = 0;               // decoders waiting for work
    int FRunning = 0;            // jobs being decoded now
    bool FTakerWaiting = false;  // TakeDone (or Drain) waits for a job to finish
    int FWanted = 0;             // decoder threads to start with the first job
    bool FStarted = false;
    std::vector<std::thread> FThreads;
};

// Decoder threads kept between readings. Starting a thread costs about a
// millisecond on some machines (its stack, its heap's first large page),
// which is more than reading a folder of a thousand files from the tag cache
// takes; so the opening keeps one pool, started when the opening is made, and
// each reader borrows it for its run. Two readers may overlap for a moment
// (one ending as the next starts): the second then makes a pool of its own.
class TDecodePoolKeeper {
public:
    explicit TDecodePoolKeeper(int threads);
    // The kept pool bound to `decode`, or a new one when it is lent out.
    std::unique_ptr<TDecodePool> Take(TDecodePool::TDecode decode);
    // A pool back from its reader: drained and kept, unless one is kept already.
    void Give(std::unique_ptr<TDecodePool> pool);

private:
    std::mutex FMutex;
    int FThreads;
    std::unique_ptr<TDecodePool> FKept;
};
