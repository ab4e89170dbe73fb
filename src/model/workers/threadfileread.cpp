#include "model/workers/threadfileread.h"
#include "platform/heap.h"

#include "model/workers/decodepool.h"
#include "model/workers/folderlisting.h"

#include "model/filekind.h"
#include "model/table/sortkeys.h"
#include "model/tagdatabase.h"
#include "model/taglist.h"
#include "model/tree/foldertree.h"
#include "platform/datetime.h"
#include "platform/spinwait.h"
#include "settings/optionstore.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QTimer>
#include <algorithm>
#include <condition_variable>
#include <deque>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <set>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace {
// Heap room a decoder keeps ahead of a folder chunk's models, per file: a
// model read from the cache takes about three kilobytes. Room beyond what the
// chunk needs would be fresh memory faulted in during the reading, which on
// a virtual machine holds up every other thread for milliseconds.
constexpr size_t kFileHeapRoom = 4 * 1024;
// Heap room the reader makes while it waits to be released: it reads some of
// the chunks itself when the decoders are behind.
constexpr size_t kReaderHeapRoom = 4 * 1024 * 1024;
} // namespace

struct TThreadFileRead::TShared {
    std::shared_ptr<TReadQueue> Queue = std::make_shared<TReadQueue>();
    std::atomic<bool> Stop{false};
    // Serial of an entry whose folder node went away: its walk ends.
    std::atomic<int> CancelledEntry{0};
    std::mutex Mutex;
    std::condition_variable BatchDone;
    int InFlight = 0;   // batches posted and not yet handled (or dropped)
    // Batches waiting for the main thread, in order. Filed a time slice at a
    // time, so a slow tree view never holds the window for long.
    std::deque<std::shared_ptr<TThreadFileRead::TBatch>> Ready;
    bool StatusPending = false;
    QString LatestStatus;
    QElapsedTimer Clock;
    // The end report, run on the main thread once every batch is filed: a
    // batch left over from a full time slice is filed in a later turn, which
    // the report must not overtake. It is due when the reader's last post
    // arrives, after everything the reader posted before it.
    std::optional<TReadStats> EndStats;
    bool EndReportDue = false;
    int Filed = 0;   // files filed into the tree (main thread)
    // A slice of filing waits for its turn after the window's timers (main
    // thread): the reader's calls leave the filing to it meanwhile.
    bool FilingScheduled = false;
    // Counted by the reader and its decoders.
    std::atomic<int> Files{0}, FromCache{0}, BadNames{0}, Unreadable{0};
    // Kept by the reader alone (read once it is over).
    int UnlistedFolders = 0;
    QString FirstUnlisted;
    TReadStats Stats() const
    {
        return {Files.load(), FromCache.load(), BadNames.load(), Unreadable.load(), UnlistedFolders, FirstUnlisted};
    }
};

struct TThreadFileRead::TBatch {
    struct Item {
        TNodeHandle Parent;
        // Where the file goes below the folder node of its entry: the folder
        // ("" for the node itself, else "a/b") and the file's name.
        QString Folder;
        QString Name;
        // TFolderTree::NameHash of Name, made where the name was made: the
        // window files the node without reading the name.
        size_t NameHash = 0;
        std::unique_ptr<TTagList> Model;
        bool Replace = false;
        int Entry = 0;
        quint64 MovesBeforeRead = 0;   // TTagList::FinishedMoves as its reading began
    };
    TShared* Shared = nullptr;   // outlives every batch (its Ready list holds them)
    std::vector<Item> Items;
    size_t Next = 0;             // the first item not filed yet
    bool Posted = false;
    // A batch that is handled, or dropped because its receiver is gone, frees
    // its remaining models and lets the reader post the next one.
    ~TBatch()
    {
        if (!Posted) return;
        std::lock_guard lock(Shared->Mutex);
        --Shared->InFlight;
        Shared->BatchDone.notify_all();
    }
};

struct TThreadFileRead::TVisited {
    std::set<std::pair<dev_t, ino_t>> Folders;
};

// A run of files of one folder, read by one decoder thread. The folder stays
// open for as long as a chunk of it is queued, so its names are queried
// relative to it, as the walk queries them.
struct TFolderChunk {
    // Queried by the listing made ahead, by the walk (a link, or a type the
    // listing left open), or else by the chunk's decoder.
    using TName = TFolderListing::TName;
    std::shared_ptr<const TOpenFolder> Folder;
    QString FolderPath;
    // The folder's path below the base folder of its entry ("" or "a/b").
    QString RelativeFolder;
    // The folder holds no cue sheet: no image of it has one.
    bool NoSheets = false;
    std::vector<TName> Names;
    // The result: the files ready for the batch, in walk order; a file the
    // cache did not hold counts as parsed. The decoder makes them whole and
    // frees the names, so the walking thread only moves them on.
    std::vector<TThreadFileRead::TBatch::Item> Items;
    int Parsed = 0;
};

namespace {

void RunEndReportWhenFiled(const std::shared_ptr<const TReadHost>& host,
                           const std::shared_ptr<TThreadFileRead::TShared>& shared);

// Whether two texts are equal; texts that share their characters (the files
// of one chunk share their folder's) are equal without reading them.
bool SameText(const QString& a, const QString& b)
{
    return (a.constData() == b.constData() && a.size() == b.size()) || a == b;
}

// Main thread: files the waiting models into the tree, in order, for at most
// a slice of time; what is left goes on in a later turn of the event loop.
void FileReadyBatches(const std::shared_ptr<const TReadHost>& host,
                      const std::shared_ptr<TThreadFileRead::TShared>& shared)
{
    // A slice is due already: it files this call's batch too, in its turn.
    if (shared->FilingScheduled) return;
    constexpr qint64 kSliceNs = 8'000'000;
    QElapsedTimer slice;
    slice.start();
    QList<TTreeNode*> added;
    bool more = false;
    // Files of one folder arrive one after another: the folder node the last
    // one went to takes the next directly, without a walk down the tree. Only
    // filing changes the tree meanwhile, so it holds for this turn.
    TTreeNode* lastFolder = nullptr;
    TNodeHandle lastParent;
    QString lastFolderPart;
    // The files that follow the first of a folder go to it in runs, as many
    // as are filed between two readings of the clock.
    std::vector<TFolderTree::TNamedFile> run;
    std::vector<const TTagList*> runModels;
    std::vector<TTreeNode*> runNodes;
    const auto fileRun = [&] {
        if (run.empty()) return;
        runNodes.resize(run.size());
        host->Tree->InsertNamedFileNodes(lastFolder, run, runNodes);
        for (size_t i = 0; i < run.size(); ++i)
            if (runNodes[i] && runNodes[i]->Data() == runModels[i]) added << runNodes[i];
        run.clear();
        runModels.clear();
    };
    constexpr size_t kRunMost = 16;
    unsigned filed = 0;
    for (;;) {
        std::shared_ptr<TThreadFileRead::TBatch> batch;
        {
            std::lock_guard lock(shared->Mutex);
            if (shared->Ready.empty()) break;
            batch = shared->Ready.front();
        }
        // The clock is read every 16 files rather than for each (a tenth of
        // what filing a file costs): 16 files take microseconds.
        while (batch->Next < batch->Items.size() && ((filed++ & 15) != 0 || slice.nsecsElapsed() < kSliceNs)) {
            auto& item = batch->Items[batch->Next++];
            TTreeNode* parent = host->Tree ? host->Tree->Find(item.Parent) : nullptr;
            if (shared->Stop.load() || !parent || shared->Queue->IsCancelled(item.Parent)) {
                item.Model.reset();
                shared->CancelledEntry.store(item.Entry);
                continue;
            }
            // A folder below the entry's node was closed since: the file
            // would bring its folder node back. The entry's other folders
            // are still filed.
            if (shared->Queue->IsPathCancelled(item.Model->FileName, item.Entry)) {
                item.Model.reset();
                continue;
            }
            // A save that renamed or moved files since this file's reading
            // began may have moved it away after the walk met it: it is filed
            // only where it still is, or it would come back under its old name.
            if (item.MovesBeforeRead < TTagList::FinishedMoves() && !QFileInfo::exists(item.Model->FileName)) {
                item.Model.reset();
                continue;
            }
            TTagList* model = item.Model.get();
            if (lastFolder && item.Parent == lastParent && SameText(item.Folder, lastFolderPart)) {
                runModels.push_back(model);
                run.push_back({std::move(item.Name), item.NameHash, std::move(item.Model), item.Replace});
                // Filed before the clock is read again: a run counts in the slice.
                if (run.size() >= kRunMost) fileRun();
                continue;
            }
            fileRun();
            QString relative =
                item.Folder.isEmpty() ? std::move(item.Name) : item.Folder + QLatin1Char('/') + item.Name;
            TTreeNode* node =
                host->Tree->InsertFileNode(parent, std::move(relative), std::move(item.Model), item.Replace);
            lastFolder = node ? node->Parent() : nullptr;
            if (node) {
                lastParent = item.Parent;
                lastFolderPart = item.Folder;
            }
            if (node && node->Data() == model) added << node;
        }
        fileRun();
        if (batch->Next < batch->Items.size()) {
            more = true;
            break;
        }
        {
            std::lock_guard lock(shared->Mutex);
            shared->Ready.pop_front();
        }
        batch.reset();   // outside the lock: its end lets the reader post the next
    }
    if (host->FilesAdded && !added.isEmpty()) host->FilesAdded(added);
    // The memory that the first view of the files read so far will take on
    // this thread (its sort keys, filter lists and rows), about a kilobyte a
    // file, is faulted in beside the reading: the view would otherwise fault
    // it in page by page while the user waits for it.
    shared->Filed += int(added.size());
    if (!added.isEmpty()) WarmHeapTop(size_t(shared->Filed) * 1024);
    // What is left goes on once the window's timers have had their turn: the
    // reader's posted calls come before them, and files that arrive faster
    // than they are filed (a large folder read from the cache) would hold
    // every timer of the window until the reading ends.
    if (more && host->Context) {
        shared->FilingScheduled = true;
        QTimer::singleShot(0, host->Context.data(), [host, shared] {
            shared->FilingScheduled = false;
            FileReadyBatches(host, shared);
        });
    }
    if (!more) RunEndReportWhenFiled(host, shared);
}

// Main thread: the reader's end report, once no batch waits to be filed.
void RunEndReportWhenFiled(const std::shared_ptr<const TReadHost>& host,
                           const std::shared_ptr<TThreadFileRead::TShared>& shared)
{
    TReadStats stats;
    {
        std::lock_guard lock(shared->Mutex);
        if (!shared->EndReportDue || !shared->Ready.empty() || !shared->EndStats) return;
        stats = *shared->EndStats;
        shared->EndStats.reset();
    }
    // The status line is cleared by the end report's receiver, and only for
    // the reading it shows: a reader replaced by a newer one may report its
    // end after that one's, and its clearing wiped the newer one's report.
    if (host->Finished) host->Finished(stats);
}

// An empty file is never listed.
bool IsListedFile(const TEntryQuery& query)
{
    return S_ISREG(query.Mode) && query.Size > 0;
}

void SetWalkStamps(TDecodeJob& job, const TEntryQuery& query, TLocalTimeConverter& times)
{
    job.Size = query.Size;
    job.Stamps = query.Stamps;
    job.HaveStamps = true;
    job.Time = times.Convert(job.Stamps.MTime);
}

// Where a file goes below the folder node of its entry: its path below the
// entry's base folder, or its bare name when it lies elsewhere.
void PlaceBelow(const QString& path, const QString& baseFolder, QString& folder, QString& name)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    name = path.mid(slash + 1);
    const qsizetype base = baseFolder.size();
    folder = path.startsWith(baseFolder) && slash > base ? path.mid(base, slash - base) : QString();
}

// The folder part of a path with its trailing "/".
QString BaseFolderOf(const QString& path)
{
    return path.left(path.lastIndexOf(QLatin1Char('/')) + 1);
}

} // namespace

TThreadFileRead::TThreadFileRead(const TReadHost& host)
    : TThread(true), FShared(std::make_shared<TShared>()), FHost(std::make_shared<TReadHost>(host))
{
    FShared->Clock.start();
}

TThreadFileRead::~TThreadFileRead()
{
    // Ended here, while what a held reader waits on still exists.
    if (isRunning()) {
        Terminate();
        WaitFor();
    }
}

int TThreadFileRead::DecodeThreads() const
{
    return FHost->DecodeThreads >= 0 ? FHost->DecodeThreads : TDecodePool::DefaultThreads();
}

std::shared_ptr<TReadQueue> TThreadFileRead::QueueOf(const std::shared_ptr<TShared>& shared)
{
    return shared->Queue;
}

void TThreadFileRead::RequestStop(const std::shared_ptr<TShared>& shared)
{
    shared->Stop.store(true);
    shared->Queue->End();
    std::lock_guard lock(shared->Mutex);
    shared->BatchDone.notify_all();
}

bool TThreadFileRead::stopping() const
{
    return Terminated() || FShared->Stop.load();
}

bool TThreadFileRead::entryCancelled() const
{
    return FShared->CancelledEntry.load() == FEntrySerial || FShared->Queue->IsCancelled(FEntry.Parent);
}

void TThreadFileRead::Execute()
{
    // The first view of what is read sorts it: what the first sort of the
    // run needs is made beside the reading, once.
    static std::atomic<bool> sortPrepared{false};
    std::jthread prepareSort;
    if (!sortPrepared.exchange(true)) {
        try {
            prepareSort = std::jthread([] { PrepareSortOrder(); });
        } catch (const std::system_error&) {
            // No thread to be had: the first sort makes it.
        }
    }
    // Held until the main thread hands over the queue and the pool (and may
    // still be listing the first folder then).
    const auto released = [this] { return !FHeld.load(); };
    // A reader made ahead of its opening has its heap ready while nothing
    // waits for it: made on the opening's time, the room was fresh memory
    // faulted in while the decoders ran, and held them all up.
    if (FStartedHeld && !FReleasedSoon) ReserveHeapRoom(kReaderHeapRoom);
    if (!(FReleasedSoon && SpinUntil(std::chrono::microseconds(500), released)))
        while (FHeld.load()) FHeld.wait(true);
    if (!FPool) {
        if (FStartedHeld) return;   // terminated while held: it never had anything to read
        takePool();
    }
    FExtensions = CurrentOptions()->Extension;
    while (!stopping()) {
        std::optional<TReadEntry> entry = FShared->Queue->TakeOrEnd();
        if (!entry) break;
        FEntry = *entry;
        FEntrySerial = entry->Serial;
        // Taken before any of the entry's files is queried or read: for the
        // folder listed as the reader was released, before that listing.
        const bool primed = FEntry.IsFolder() && !FAheadFolder.isEmpty() &&
                            FAheadFolder == QFile::encodeName(FEntry.Path);
        FEntryWrites = primed ? FPrimedWrites : TTagList::FinishedWrites();
        FEntryMoves = primed ? FPrimedMoves : TTagList::FinishedMoves();
        if (FEntry.IsFolder()) {
            FBaseFolder = FEntry.Path;
            FVisited = std::make_unique<TVisited>();
            const QByteArray folderBytes = QFile::encodeName(FEntry.Path);
            // The first folder may have been listed as the reader was made.
            if (FAheadFolder != folderBytes) FAhead.reset();
            FAheadFolder.clear();
            if (!FAhead && listsAhead(FEntry)) FAhead = std::make_unique<TListingAhead>(*FPool);
            readFolder(FEntry.Path, folderBytes);
            FAhead.reset();
        } else {
            FBaseFolder = BaseFolderOf(FEntry.Path);
            readFile(FEntry.Path);
        }
    }
    if (!stopping()) collectLast();
    // Its jobs are over (or dropped) before the pool serves another reader.
    FAhead.reset();
    if (FHost->Pools) FHost->Pools->Give(std::move(FPool));
    FPool.reset();
    if (stopping()) FShared->Queue->End();
    else flush(true, true);
    FBatch.reset();
    const std::shared_ptr<const TReadHost> host = FHost;
    const TReadStats stats = FShared->Stats();
    if (!host->Context) return;
    {
        // Only the numbers are kept here: the shared state holding the host
        // (whose end call holds the shared state) would never be freed.
        std::lock_guard lock(FShared->Mutex);
        FShared->EndStats = stats;
    }
    const std::shared_ptr<TShared> shared = FShared;
    QMetaObject::invokeMethod(host->Context.data(), [host, shared] {
        {
            std::lock_guard lock(shared->Mutex);
            shared->EndReportDue = true;
        }
        RunEndReportWhenFiled(host, shared);
    }, Qt::QueuedConnection);
}

void TThreadFileRead::takePool()
{
    TDecodePool::TDecode decodeJob = [this](TDecodeJob& job) { decode(job); };
    FPool = FHost->Pools ? FHost->Pools->Take(std::move(decodeJob))
                         : std::make_unique<TDecodePool>(DecodeThreads(), std::move(decodeJob));
}

bool TThreadFileRead::listsAhead(const TReadEntry& entry) const
{
    // Files read from the tag cache leave the decoders waiting for the walk
    // unless they list its folders; files that are parsed keep them busy
    // without it, and parse faster without listings in between.
    return entry.IsFolder() && FPool->Threads() > 0 && FHost->Database && !entry.IgnoreCache;
}

void TThreadFileRead::StartHeld(bool releasedSoon)
{
    FHeld.store(true);
    FStartedHeld = true;
    FReleasedSoon = releasedSoon;
    Start();
}

void TThreadFileRead::Release(const TReadEntry* first)
{
    // The thread goes on once this is over, however it ends.
    struct TOver {
        std::atomic<bool>& Flag;
        ~TOver()
        {
            Flag.store(false);
            Flag.notify_all();
        }
    } over{FHeld};
    FShared->Clock.start();
    takePool();
    if (first && listsAhead(*first)) {
        // The listings made ahead query files.
        FPrimedWrites = TTagList::FinishedWrites();
        FPrimedMoves = TTagList::FinishedMoves();
        FAheadFolder = QFile::encodeName(first->Path);
        FAhead = std::make_unique<TListingAhead>(*FPool);
        FAhead->Prime(FAheadFolder);
    }
}

void TThreadFileRead::TerminateRequested()
{
    FHeld.store(false);
    FHeld.notify_all();
}

void TThreadFileRead::readFolder(const QString& folder, const QByteArray& folderBytes)
{
    // Entries in name order, as a listing shows them, usually listed ahead
    // by a decoder while the folders before it were walked.
    TFolderListing listing = FAhead ? FAhead->Take(folderBytes) : ListFolder(folderBytes);
    if (!listing.Dir) {
        ++FShared->Unreadable;
        noteUnlisted(folder);
        return;
    }
    // Shared with the chunks of its files, which query them on other threads.
    const std::shared_ptr<const TOpenFolder> dir = std::move(listing.Dir);
    if (listing.HaveId && !FVisited->Folders.insert({listing.Device, listing.Inode}).second)
        return;   // reached again through a link: walked already
    FShared->BadNames += listing.BadNames;
    if (FAhead && !listing.Entered) FAhead->Entered(folderBytes, listing);
    showStatus(folder);
    std::vector<TFolderListing::TName>& names = listing.Names;
    const bool noSheets = !DropSheetsOfListedImages(names, folder, FExtensions);
    // With the tag cache, the folder's files go to the decoders in chunks:
    // each decoder queries its files, looks them all up under one lock and
    // rebuilds them from their records. Files that are parsed anyway (no
    // cache, or the entry ignores it) go one by one, which spreads the
    // parsing best.
    const bool chunked = FHost->Database && !FEntry.IgnoreCache;
    // The folder below the entry's base folder, without its closing "/".
    QString relativeFolder = folder.startsWith(FBaseFolder) ? folder.mid(FBaseFolder.size()) : QString();
    if (relativeFolder.endsWith(QLatin1Char('/'))) relativeFolder.chop(1);
    std::shared_ptr<TFolderChunk> chunk;
    TLocalTimeConverter times;
    const auto queueRun = [&] {
        if (chunk) queueChunk(std::move(chunk));
        chunk.reset();
    };
    for (TFolderListing::TName& entry : names) {
        if (stopping() || entryCancelled()) break;
        // The listing tells folders apart without a query. Sub-folders are
        // walked in their place: the files before them are queued first.
        if (entry.Type == DT_DIR) {
            queueRun();
            readFolder(folder + entry.Name + QLatin1Char('/'), folderBytes + BytesOf(entry) + '/');
            continue;
        }
        const bool named = entry.Name.contains(QLatin1Char('.'));
        if (entry.Type == DT_REG && !named) continue;
        // A link or an entry of a type the listing leaves open is queried
        // here, as it may be a folder to walk in its place. Plain files were
        // queried by the listing made ahead, or else by the chunk's decoder.
        TEntryQuery queried;
        const bool query = !chunked || entry.Type != DT_REG;
        if (query) {
            if (!QueryEntry(*dir, entry, queried)) continue;   // dangling link, vanished
            if (S_ISDIR(queried.Mode)) {
                queueRun();
                readFolder(folder + entry.Name + QLatin1Char('/'), folderBytes + BytesOf(entry) + '/');
                continue;
            }
            if (!IsListedFile(queried) || !named) continue;
        }
        if (!chunked) {
            auto job = newJob(folder + entry.Name);
            SetWalkStamps(*job, queried, times);
            job->NoSheetsBeside = noSheets;
            queueFile(std::move(job));
            continue;
        }
        if (!chunk) {
            chunk = std::make_shared<TFolderChunk>();
            chunk->Folder = dir;
            chunk->FolderPath = folder;
            chunk->RelativeFolder = relativeFolder;
            chunk->NoSheets = noSheets;
            chunk->Names.reserve(size_t(FChunkSize));
        }
        chunk->Names.push_back(std::move(entry));
        if (query) {
            chunk->Names.back().HaveStat = true;
            chunk->Names.back().Stat = queried;
        }
        if (int(chunk->Names.size()) >= FChunkSize) queueRun();
    }
    queueRun();
}

void TThreadFileRead::readFile(const QString& path)
{
    struct stat st;
    if (stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size == 0) return;
    auto job = newJob(path);
    job->Size = st.st_size;
    job->Time = UnixTimeToDateTime(st.st_mtim);
    queueFile(std::move(job));
}

std::unique_ptr<TDecodeJob> TThreadFileRead::newJob(const QString& path) const
{
    auto job = std::make_unique<TDecodeJob>();
    job->Path = path;
    job->Parent = FEntry.Parent;
    job->BaseFolder = FBaseFolder;
    job->Replace = FEntry.Replace;
    job->IgnoreCache = FEntry.IgnoreCache;
    job->Entry = FEntrySerial;
    job->WritesBeforeRead = FEntryWrites;
    job->MovesBeforeRead = FEntryMoves;
    return job;
}

void TThreadFileRead::queueChunk(std::shared_ptr<TFolderChunk> chunk)
{
    auto job = newJob(QString());
    job->Chunk = std::move(chunk);
    FPool->Submit(std::move(job));
    collect();
}

void TThreadFileRead::queueFile(std::unique_ptr<TDecodeJob> job)
{
    // The cache is asked here, in walk order. A model rebuilt from its record
    // costs less than handing the job to a decoder: it is rebuilt here.
    // Parsing a file is the decoders' work, several at a time. One buffer
    // serves every record, so a folder opened from the cache allocates no
    // memory for its records.
    if (takeCachedRecord(*job, FRecord)) {
        if (rebuildFromCache(*job, FRecord)) ++FShared->FromCache;
        FPool->SubmitDone(std::move(job));
    } else {
        FPool->Submit(std::move(job));
    }
    collect();
}

void TThreadFileRead::collect()
{
    // A few dozen files (or chunks) in flight keep the decoders busy without
    // reading far ahead of a stop or a closed folder. Jobs come back in
    // order, so the oldest one holds back every later one: chunks of files
    // that must be parsed take long (the walk runs queued ones itself while
    // it waits), and a dozen small ones left the decoders idle at every
    // folder (a first opening with an empty tag cache took 20 to 40% longer
    // than parsing without the cache, now 5%). Those are bounded by files.
    constexpr int kFilesAhead = 64, kChunksAhead = 12, kChunkedFilesAhead = 128;
    const int ahead = FHost->Database && !FEntry.IgnoreCache ? std::max(kChunksAhead, kChunkedFilesAhead / FChunkSize)
                                                             : kFilesAhead;
    for (auto& job : FPool->TakeDone(false, ahead, [this] { return stopping(); })) takeBack(*job);
}

void TThreadFileRead::collectLast()
{
    // The last files go to the main thread as they are done rather than all
    // at once at the end: it files them while the decoders finish the rest.
    for (int pending = FPool->Pending(); pending > 0 && !stopping(); pending = FPool->Pending()) {
        for (auto& job : FPool->TakeDone(false, pending - 1, [this] { return stopping(); })) takeBack(*job);
        if (mainThreadIdle()) flush(true);
    }
}

void TThreadFileRead::takeBack(TDecodeJob& job)
{
    if (!job.Chunk) {
        addToBatch(job);
        return;
    }
    // Chunks grow while their files come from the cache and shrink again
    // when files must be parsed.
    constexpr int kSmallest = 4, kLargest = 128;
    FChunkSize = job.Chunk->Parsed > 0 ? kSmallest : std::min(FChunkSize * 2, kLargest);
    addToBatch(*job.Chunk);
}

bool TThreadFileRead::mainThreadIdle() const
{
    std::lock_guard lock(FShared->Mutex);
    return FShared->InFlight == 0;
}

void TThreadFileRead::addToBatch(TFolderChunk& chunk)
{
    std::vector<TBatch::Item>& items = chunk.Items;
    if (items.empty()) return;
    FShared->Files += int(items.size());
    if (!FBatch) {
        FBatch = std::make_shared<TBatch>();
        FBatch->Shared = FShared.get();
    }
    if (FBatch->Items.empty()) {
        FBatch->Items = std::move(items);
    } else {
        FBatch->Items.reserve(FBatch->Items.size() + items.size());
        std::move(items.begin(), items.end(), std::back_inserter(FBatch->Items));
    }
    // A window with nothing left to file takes the chunk at once: it files
    // while the decoders read on, and the end of the reading does not wait
    // for one large last batch.
    flush(mainThreadIdle());
}

void TThreadFileRead::addToBatch(TDecodeJob& job)
{
    if (!job.Model) return;
    ++FShared->Files;
    if (!FBatch) {
        FBatch = std::make_shared<TBatch>();
        FBatch->Shared = FShared.get();
    }
    TTagList& model = *job.Model;
    TBatch::Item item;
    item.Parent = job.Parent;
    PlaceBelow(model.FileName, job.BaseFolder, item.Folder, item.Name);
    item.NameHash = TFolderTree::NameHash(item.Name);
    item.Model = std::move(job.Model);
    item.Model->WritesBeforeRead = job.WritesBeforeRead;
    item.MovesBeforeRead = job.MovesBeforeRead;
    item.Replace = job.Replace;
    item.Entry = job.Entry;
    FBatch->Items.push_back(std::move(item));
    flush(false);
}

bool TThreadFileRead::jobCancelled(const TDecodeJob& job) const
{
    return stopping() || FShared->CancelledEntry.load() == job.Entry || FShared->Queue->IsCancelled(job.Parent);
}

void TThreadFileRead::decode(TDecodeJob& job) const
{
    if (job.Chunk) readChunk(job);
    else parse(job);
}

void TThreadFileRead::readChunk(TDecodeJob& chunkJob) const
{
    TFolderChunk& chunk = *chunkJob.Chunk;
    TTagDatabase* db = FHost->Database;
    // The files as jobs of this thread's own: made, used and freed here.
    std::vector<TDecodeJob> files;
    std::vector<QString*> names;
    std::vector<TTagCacheQuery> queries;
    files.reserve(chunk.Names.size());
    names.reserve(chunk.Names.size());
    queries.reserve(chunk.Names.size());
    // The queries first, one after another: a system call costs less when
    // the system's own code and data are still at hand from the last one.
    for (TFolderChunk::TName& name : chunk.Names) {
        if (jobCancelled(chunkJob)) return;
        if (!name.HaveStat) name.HaveStat = QueryEntry(*chunk.Folder, name, name.Stat);
    }
    TLocalTimeConverter times;
    for (TFolderChunk::TName& name : chunk.Names) {
        // Left out: a file that vanished, or became a folder, since the listing.
        if (!name.HaveStat || !IsListedFile(name.Stat)) continue;
        TDecodeJob& job = files.emplace_back();
        // Copied in, not shared: the folder's text is shared by every file of
        // the chunk, and taking a count on it from several threads costs more
        // than copying it.
        job.Path.reserve(chunk.FolderPath.size() + name.Name.size());
        job.Path.append(QStringView(chunk.FolderPath)).append(QStringView(name.Name));
        job.Parent = chunkJob.Parent;
        job.Entry = chunkJob.Entry;
        job.IgnoreCache = chunkJob.IgnoreCache;
        job.NoSheetsBeside = chunk.NoSheets;
        SetWalkStamps(job, name.Stat, times);
        names.push_back(&name.Name);
        queries.push_back({job.Path, job.Time, job.Size});
    }
    std::shared_ptr<const TTagCacheRecordFile> data;
    qint64 dataSize = 0;
    // The chunk's models (a few kilobytes each, most of a folder's files
    // read from the cache) are carved from room its heap gains in one step.
    ReserveHeapRoom(chunk.Names.size() * kFileHeapRoom);
    const bool found = db && db->LookupCachedFiles(queries, data, dataSize);
    // One buffer per thread serves every record: the models make their lines
    // from it and keep none of it.
    thread_local QByteArray record;
    // Counted here and added once for the chunk, however it ends: a count
    // that every decoder adds to for each file is memory they all write to.
    int fromCache = 0;
    struct TAddWhenDone {
        std::atomic<int>& To;
        const int& Count;
        ~TAddWhenDone() { To += Count; }
    } addWhenDone{FShared->FromCache, fromCache};
    chunk.Items.reserve(files.size());
    for (size_t i = 0; i < files.size(); ++i) {
        if (jobCancelled(chunkJob)) return;
        TDecodeJob& job = files[i];
        const bool hit = found ? db->ReadFoundRecord(queries[i], data, dataSize, record)
                               : takeCachedRecord(job, record);
        if (hit) {
            if (rebuildFromCache(job, record)) ++fromCache;
        } else {
            ++chunk.Parsed;
            parse(job);
        }
        if (!job.Model) continue;
        TBatch::Item& item = chunk.Items.emplace_back();
        item.Parent = chunkJob.Parent;
        // The kind test may have read another file than the one listed.
        if (job.Model->FileName == job.Path) {
            item.Folder = chunk.RelativeFolder;
            item.Name = std::move(*names[i]);
        } else {
            PlaceBelow(job.Model->FileName, chunkJob.BaseFolder, item.Folder, item.Name);
        }
        item.NameHash = TFolderTree::NameHash(item.Name);
        item.Model = std::move(job.Model);
        item.Model->WritesBeforeRead = chunkJob.WritesBeforeRead;
        item.MovesBeforeRead = chunkJob.MovesBeforeRead;
        item.Replace = chunkJob.Replace;
        item.Entry = chunkJob.Entry;
    }
    // What the walking thread no longer needs is freed here, beside the other
    // decoders, rather than one chunk after another on the walking thread.
    std::vector<TFolderChunk::TName>().swap(chunk.Names);
    chunk.Folder.reset();
}

bool TThreadFileRead::takeCachedRecord(const TDecodeJob& job, QByteArray& record) const
{
    TTagDatabase* db = FHost->Database;
    if (!db) return false;
    if (job.IgnoreCache) {
        // Read again from the file: its record goes unread.
        db->DeleteEntry(job.Path);
        return false;
    }
    return db->ReadCachedRecord(job.Path, job.Time, job.Size, record) >= 0;
}

bool TThreadFileRead::rebuildFromCache(TDecodeJob& job, const QByteArray& record) const
{
    TTagDatabase* db = FHost->Database;
    try {
        // The stream shares the buffer for as long as it lives, and so does
        // the model, which makes its lines from it when they are first asked
        // for: the window's first view of the files reads only the few values
        // it sorts and lists by (TTagList::PeekValues), and making every
        // file's lines here would cost more than the rest of the opening.
        TMemoryStream stream(record);
        job.Model = TTagList::CreateFromCache(job.Path, stream, job.Time, job.Size, job.HaveStamps ? &job.Stamps : nullptr,
                                              nullptr, job.NoSheetsBeside);
        if (job.Model->FromCache) return true;
        db->DeleteEntry(job.Path);   // unusable record: the file was read instead
    } catch (...) {
        job.Model.reset();
        ++FShared->Unreadable;
    }
    return false;
}

void TThreadFileRead::parse(TDecodeJob& job) const
{
    if (jobCancelled(job)) return;
    try {
        // Files that must be parsed wait while a save run writes files.
        while (FHost->SaveRunning && FHost->SaveRunning() && !stopping()) msleep(20);
        if (stopping()) return;
        QString p = job.Path;
        std::unique_ptr<TFileStream> opened;   // the kind test's open file, read on by the model
        const quint16 kind = DetectFileKind(p, true, FExtensions, &opened);
        if (kind == 0) return;
        // The walk's size and stamps are the file's unless the kind test chose another file.
        const bool same = p == job.Path;
        job.Model = std::make_unique<TTagList>(p, false, kind, same ? job.Size : 0,
                                               same && job.HaveStamps ? &job.Stamps : nullptr, opened.get());
        // The read found the file is not of the kind its name gave (a text
        // named .mp3): no row, and it counts as a file that failed to read.
        if (job.Model->Kind == fkNone) {
            job.Model.reset();
            ++FShared->Unreadable;
        }
    } catch (...) {
        job.Model.reset();
        ++FShared->Unreadable;
    }
}

void TThreadFileRead::flush(bool force, bool last)
{
    if (!FBatch || FBatch->Items.empty()) return;
    if (!force && int(FBatch->Items.size()) < FHost->BatchMax && FShared->Clock.elapsed() - FLastFlush < FHost->BatchMs)
        return;
    {
        // At most two batches wait on the main thread. While it is behind,
        // the walk goes on and this batch grows: waiting here would leave the
        // decoders without files (a window can take a while to come round to
        // a batch). Only the last batch, or one grown large, waits, so the
        // reader does not run away from a busy window; none waits once the
        // reader is told to stop.
        std::unique_lock lock(FShared->Mutex);
        const int most = 10 * std::max(FHost->BatchMax, 1);
        if (FShared->InFlight >= 2 && !last && int(FBatch->Items.size()) < most) return;
        while (FShared->InFlight >= 2 && !stopping())
            FShared->BatchDone.wait_for(lock, std::chrono::milliseconds(5));
        if (stopping()) return;
        ++FShared->InFlight;
        FBatch->Posted = true;
    }
    FLastFlush = FShared->Clock.elapsed();
    const std::shared_ptr<const TReadHost> host = FHost;
    if (!host->Context) {
        FBatch.reset();   // no receiver: the batch is dropped here
        return;
    }
    {
        std::lock_guard lock(FShared->Mutex);
        FShared->Ready.push_back(std::move(FBatch));
    }
    const std::shared_ptr<TShared> shared = FShared;
    QMetaObject::invokeMethod(host->Context.data(), [host, shared] { FileReadyBatches(host, shared); },
                              Qt::QueuedConnection);
}

void TThreadFileRead::noteUnlisted(const QString& folder)
{
    if (FShared->UnlistedFolders++ == 0) FShared->FirstUnlisted = folder;
}

void TThreadFileRead::showStatus(const QString& folder)
{
    if (folder == FShownFolder) return;
    FShownFolder = folder;
    bool post = false;
    {
        std::lock_guard lock(FShared->Mutex);
        FShared->LatestStatus = folder;
        post = !FShared->StatusPending;
        FShared->StatusPending = true;
    }
    const std::shared_ptr<const TReadHost> host = FHost;
    if (!post || !host->Context || !host->ShowStatus) return;
    const std::shared_ptr<TShared> shared = FShared;
    // One status call in flight at a time: a fast walk through many small
    // folders shows the latest folder, not a backlog of old ones.
    QMetaObject::invokeMethod(host->Context.data(), [host, shared] {
        QString text;
        {
            std::lock_guard lock(shared->Mutex);
            text = shared->LatestStatus;
            shared->StatusPending = false;
        }
        if (!shared->Stop.load()) host->ShowStatus(text);
    }, Qt::QueuedConnection);
}
