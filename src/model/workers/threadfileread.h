#pragma once
// The folder-reading thread: takes the entries of its queue in order, walks
// each folder below its path, and turns every supported file into a tag model,
// from the tag cache when the file's size and time are unchanged, otherwise by
// parsing it. The models reach the folder tree on the main thread in batches
// (a few per frame, never one blocking call per file), so the window stays
// responsive while thousands of files arrive.
//
// The reader never touches the tree, a node or a widget itself: hand-overs and
// the end report are posted to `Context` on the main thread, and a batch whose
// folder node was closed meanwhile (its handle no longer resolves, or it was
// cancelled) is freed there and ends the walk of that entry.
//
// Reading never writes to an audio file. A folder that cannot be listed, a
// dangling link, a file that vanished or cannot be read, a name that is not
// valid UTF-8 is skipped (counted in the statistics); a folder reached a second
// time through links is not walked again, so link loops end.
#include "model/tagdatabase.h"
#include "model/workers/readqueue.h"
#include "platform/thread.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>

class TDecodePool;
class TDecodePoolKeeper;
class TListingAhead;
struct TFileStamps;
struct TDecodeJob;
struct TFolderChunk;
class TTagDatabase;
class TFolderTree;
class TTreeNode;

struct TReadStats {
    int Files = 0;       // models handed over
    int FromCache = 0;   // of those, rebuilt from the tag cache
    int BadNames = 0;    // names skipped because they are not valid UTF-8
    int Unreadable = 0;  // folders that could not be listed, files that failed to read
    // Of those, the folders (an opened folder missing from the disk among
    // them), and the first of them (its path ends with "/").
    int UnlistedFolders = 0;
    QString FirstUnlisted;
};

struct TReadHost {
    TFolderTree* Tree = nullptr;        // main thread only
    TTagDatabase* Database = nullptr;   // null: every file is parsed
    QPointer<QObject> Context;          // main-thread receiver of hand-overs; gone: they are dropped
    // Asked on the reader (thread-safe): a save run is active, so files that
    // must be parsed wait.
    std::function<bool()> SaveRunning;
    // Main thread: the folder being read ("" when reading has ended).
    std::function<void(const QString& folder)> ShowStatus;
    // Main thread, after each batch: the file nodes that were added or replaced.
    std::function<void(const QList<TTreeNode*>& nodes)> FilesAdded;
    // Main thread, once, after the last batch.
    std::function<void(const TReadStats& stats)> Finished;
    // Size of a batch: the reader hands a batch over once this many
    // milliseconds passed since the last one or it holds BatchMax models.
    int BatchMs = 15;
    int BatchMax = 200;
    // Threads that read files beside the walk; 0 reads on the walking thread,
    // -1 picks a number for the machine.
    int DecodeThreads = -1;
    // Decoder threads kept between readings, borrowed for the run (none:
    // the reader starts its own).
    std::shared_ptr<TDecodePoolKeeper> Pools;
};

class TThreadFileRead : public TThread {
public:
    // Created suspended with an empty queue; the caller starts it held
    // (StartHeld), appends to its queue and lets it go (Release).
    explicit TThreadFileRead(const TReadHost& host);
    ~TThreadFileRead() override;

    // The state shared with the main thread. It outlives the thread object for
    // as long as a holder keeps it, so the main thread never needs the thread
    // object (which frees itself) to queue a path or ask for a stop.
    struct TShared;
    struct TBatch;
    std::shared_ptr<TShared> Shared() const { return FShared; }
    static std::shared_ptr<TReadQueue> QueueOf(const std::shared_ptr<TShared>& shared);
    // Main thread: stop after the current file; what was read so far stays,
    // what is still queued is dropped.
    static void RequestStop(const std::shared_ptr<TShared>& shared);
    // Starts the thread with nothing to read: it waits until Release hands it
    // its queue, or until it is terminated (then it ends at once). A reader
    // made ahead, while nothing waits for it, starts at once when a folder is
    // opened; one `releasedSoon` waits awake for a moment first.
    void StartHeld(bool releasedSoon);
    // Main thread: lets a held reader go, its queue filled. With `first` (the
    // queue's first entry) that entry's folder is listed here meanwhile and
    // its sub-folders are listed on the decoders (where the entry's folders
    // are listed ahead at all): the reader begins with the listings ready.
    void Release(const TReadEntry* first);
    // Sets the end report before the reader is released.
    void SetFinished(std::function<void(const TReadStats&)> finished) { FHost->Finished = std::move(finished); }

protected:
    void Execute() override;
    void TerminateRequested() override;

private:
    bool stopping() const;
    void takePool();
    // Whether the entry's folders are listed ahead on the decoders.
    bool listsAhead(const TReadEntry& entry) const;
    void readFolder(const QString& folder, const QByteArray& folderBytes);
    // A file named by a queue entry: queried here, then read as a walked one.
    void readFile(const QString& path);
    // A file of the entry being read: rebuilt from the tag cache here when
    // the cache holds it unchanged, otherwise handed to the decoders.
    void queueFile(std::unique_ptr<TDecodeJob> job);
    // A job for a file of the entry being read, with its marks.
    std::unique_ptr<TDecodeJob> newJob(const QString& path) const;
    // Hands a run of the folder's files to the decoders as one job.
    void queueChunk(std::shared_ptr<TFolderChunk> chunk);
    // Decoder threads: a file parsed, or a chunk of files read.
    void decode(TDecodeJob& job) const;
    // Decoder threads: the files of a chunk queried, looked up in the tag
    // cache under one lock, rebuilt from their records, or parsed when the
    // cache has none.
    void readChunk(TDecodeJob& job) const;
    bool jobCancelled(const TDecodeJob& job) const;
    // Files of one chunk: small while files must be parsed (so that parsing
    // spreads over the decoders), larger while they come from the cache.
    int FChunkSize = 16;
    // Takes the file's record from the tag cache; false when the cache has
    // none (or the read ignores the cache).
    bool takeCachedRecord(const TDecodeJob& job, QByteArray& record) const;
    // The file's model rebuilt from its record, its lines made: true when it
    // came from the record (otherwise the file was read).
    bool rebuildFromCache(TDecodeJob& job, const QByteArray& record) const;
    // Decoder threads: the file's model read from the file.
    void parse(TDecodeJob& job) const;
    // Hands the files decoded so far to the batch, in walk order, waiting
    // while too many are still out.
    void collect();
    // Hands over the files still being decoded once the walk is over.
    void collectLast();
    void takeBack(TDecodeJob& job);
    bool mainThreadIdle() const;
    void addToBatch(TDecodeJob& job);
    // A chunk's files, made ready by its decoder.
    void addToBatch(TFolderChunk& chunk);
    int DecodeThreads() const;
    void showStatus(const QString& folder);
    // A folder of the entry could not be listed.
    void noteUnlisted(const QString& folder);
    bool entryCancelled() const;
    // Posts the batch to the main thread when it is due (or `force`d); with
    // `last` it waits for room if the window is behind.
    void flush(bool force, bool last = false);

    std::shared_ptr<TShared> FShared;
    std::shared_ptr<TReadHost> FHost;
    QStringList FExtensions;
    // The entry being read.
    TReadEntry FEntry;
    int FEntrySerial = 0;
    quint64 FEntryWrites = 0;   // TTagList::FinishedWrites as the entry's reading began
    quint64 FEntryMoves = 0;    // TTagList::FinishedMoves then
    QString FBaseFolder;
    QString FShownFolder;
    std::shared_ptr<TBatch> FBatch;
    qint64 FLastFlush = 0;
    struct TVisited;
    std::unique_ptr<TVisited> FVisited;
    std::unique_ptr<TDecodePool> FPool;
    // The folders of the entry being walked, listed ahead on the decoders.
    std::unique_ptr<TListingAhead> FAhead;
    QByteArray FAheadFolder;   // the folder listed as the thread started
    // TTagList::FinishedWrites and FinishedMoves before that listing.
    quint64 FPrimedWrites = 0;
    quint64 FPrimedMoves = 0;
    // Set from StartHeld until Release has taken the pool and listed the
    // first folder: the pool and the listings are not the thread's until then.
    std::atomic<bool> FHeld{false};
    bool FStartedHeld = false;
    bool FReleasedSoon = false;
    // The record of the file being rebuilt from the cache: one buffer serves
    // every record (the models keep only where their records lie).
    QByteArray FRecord;
};
