#include "model/workers/threadfileread.h"

#include "model/filekind.h"
#include "model/tagdatabase.h"
#include "model/taglist.h"
#include "model/tree/foldertree.h"
#include "platform/datetime.h"
#include "settings/optionstore.h"

#include <QElapsedTimer>
#include <QFile>
#include <QMetaObject>
#include <algorithm>
#include <condition_variable>
#include <dirent.h>
#include <mutex>
#include <set>
#include <sys/stat.h>
#include <utility>
#include <vector>

struct TThreadFileRead::TShared {
    std::shared_ptr<TReadQueue> Queue = std::make_shared<TReadQueue>();
    std::atomic<bool> Stop{false};
    // Serial of an entry whose folder node went away: its walk ends.
    std::atomic<int> CancelledEntry{0};
    std::mutex Mutex;
    std::condition_variable BatchDone;
    int InFlight = 0;   // batches posted and not yet handled (or dropped)
    bool StatusPending = false;
    QString LatestStatus;
    QElapsedTimer Clock;
    TReadStats Stats;   // the reader's own until the end report
};

struct TThreadFileRead::TBatch {
    struct Item {
        TNodeHandle Parent;
        QString Relative;
        std::unique_ptr<TTagList> Model;
        bool Replace = false;
        int Entry = 0;
    };
    std::shared_ptr<TShared> Shared;
    std::vector<Item> Items;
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

namespace {

// Main thread: files the models of one batch into the tree.
void DeliverBatch(const TReadHost& host, TThreadFileRead::TShared& shared, std::vector<TThreadFileRead::TBatch::Item>& items)
{
    QList<TTreeNode*> added;
    for (auto& item : items) {
        TTreeNode* parent = host.Tree ? host.Tree->Find(item.Parent) : nullptr;
        if (shared.Stop.load() || !parent || shared.Queue->IsCancelled(item.Parent)) {
            item.Model.reset();
            shared.CancelledEntry.store(item.Entry);
            continue;
        }
        TTagList* model = item.Model.get();
        TTreeNode* node = host.Tree->InsertFileNode(parent, item.Relative, std::move(item.Model), item.Replace);
        if (node && node->Data() == model) added << node;
    }
    if (host.FilesAdded && !added.isEmpty()) host.FilesAdded(added);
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

TThreadFileRead::~TThreadFileRead() = default;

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
    FExtensions = CurrentOptions()->Extension;
    while (!stopping()) {
        std::optional<TReadEntry> entry = FShared->Queue->TakeOrEnd();
        if (!entry) break;
        FEntry = *entry;
        ++FEntrySerial;
        if (FEntry.IsFolder()) {
            FBaseFolder = FEntry.Path;
            FVisited = std::make_unique<TVisited>();
            readFolder(FEntry.Path, QFile::encodeName(FEntry.Path));
        } else {
            FBaseFolder = BaseFolderOf(FEntry.Path);
            readFile(FEntry.Path, 0, 0, false);
        }
    }
    if (stopping()) {
        FShared->Queue->End();
        FBatch.reset();   // read after the stop: dropped
    } else {
        flush(true);
    }
    FBatch.reset();
    const std::shared_ptr<const TReadHost> host = FHost;
    const TReadStats stats = FShared->Stats;
    if (host->Context)
        QMetaObject::invokeMethod(host->Context.data(), [host, stats] {
            if (host->ShowStatus) host->ShowStatus(QString());
            if (host->Finished) host->Finished(stats);
        }, Qt::QueuedConnection);
}

void TThreadFileRead::readFolder(const QString& folder, const QByteArray& folderBytes)
{
    DIR* dir = opendir(folderBytes.constData());
    if (!dir) {
        ++FShared->Stats.Unreadable;
        return;
    }
    struct stat ds;
    if (fstat(dirfd(dir), &ds) == 0 && !FVisited->Folders.insert({ds.st_dev, ds.st_ino}).second) {
        closedir(dir);   // reached again through a link: walked already
        return;
    }
    showStatus(folder);
    // Entries in name order, as a listing shows them; hidden entries (and "."
    // and "..") are left out.
    std::vector<std::pair<QString, QByteArray>> names;
    while (const dirent* e = readdir(dir)) {
        if (e->d_name[0] == '.') continue;
        const QByteArray raw(e->d_name);
        QString name = QFile::decodeName(raw);
        if (QFile::encodeName(name) != raw) {
            ++FShared->Stats.BadNames;   // could not be opened again by its name
            continue;
        }
        names.emplace_back(std::move(name), raw);
    }
    std::sort(names.begin(), names.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [name, raw] : names) {
        if (stopping() || entryCancelled()) break;
        struct stat st;
        if (fstatat(dirfd(dir), raw.constData(), &st, 0) != 0) continue;   // dangling link, vanished
        if (S_ISDIR(st.st_mode)) {
            readFolder(folder + name + QLatin1Char('/'), folderBytes + raw + '/');
        } else if (S_ISREG(st.st_mode) && name.contains(QLatin1Char('.'))) {
            readFile(folder + name, st.st_size, UnixTimeToDateTime(st.st_mtim), true);
        }
    }
    closedir(dir);
}

void TThreadFileRead::readFile(const QString& path, qint64 size, double fileTime, bool fromWalk)
{
    if (size == 0) {
        if (fromWalk) return;   // an empty file is never listed
        struct stat st;
        if (stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size == 0) return;
        size = st.st_size;
        fileTime = UnixTimeToDateTime(st.st_mtim);
    }
    std::unique_ptr<TTagList> model;
    try {
        TTagDatabase* db = FHost->Database;
        QByteArray record;
        if (db && db->ReadCachedRecord(path, fileTime, size, record) >= 0) {
            if (FEntry.IgnoreCache) {
                db->DeleteEntry(path);
            } else {
                TMemoryStream stream(record);
                model = TTagList::CreateFromCache(path, stream, fileTime, size);
                if (model->FromCache) ++FShared->Stats.FromCache;
                else db->DeleteEntry(path);   // unusable record: the file was read instead
            }
        }
        if (!model) {
            // Files that must be parsed wait while a save run writes files.
            while (FHost->SaveRunning && FHost->SaveRunning() && !stopping()) msleep(20);
            if (stopping()) return;
            QString p = path;
            const quint16 kind = DetectFileKind(p, true, FExtensions);
            if (kind == 0) return;
            model = std::make_unique<TTagList>(p, false, kind, p == path ? size : 0);
        }
    } catch (...) {
        ++FShared->Stats.Unreadable;
        return;
    }
    ++FShared->Stats.Files;
    if (!FBatch) {
        FBatch = std::make_shared<TBatch>();
        FBatch->Shared = FShared;
    }
    TBatch::Item item;
    item.Parent = FEntry.Parent;
    item.Relative = model->FileName.startsWith(FBaseFolder) ? model->FileName.mid(FBaseFolder.size())
                                                             : model->FileName.mid(model->FileName.lastIndexOf('/') + 1);
    item.Model = std::move(model);
    item.Replace = FEntry.Replace;
    item.Entry = FEntrySerial;
    FBatch->Items.push_back(std::move(item));
    flush(false);
}

void TThreadFileRead::flush(bool force)
{
    if (!FBatch || FBatch->Items.empty()) return;
    if (!force && int(FBatch->Items.size()) < FHost->BatchMax && FShared->Clock.elapsed() - FLastFlush < FHost->BatchMs)
        return;
    {
        // At most two batches wait on the main thread: the reader does not
        // run away from a busy window, and never waits once told to stop.
        std::unique_lock lock(FShared->Mutex);
        while (FShared->InFlight >= 2 && !stopping())
            FShared->BatchDone.wait_for(lock, std::chrono::milliseconds(5));
        if (stopping()) return;
        ++FShared->InFlight;
        FBatch->Posted = true;
    }
    std::shared_ptr<TBatch> batch = std::move(FBatch);
    FLastFlush = FShared->Clock.elapsed();
    const std::shared_ptr<const TReadHost> host = FHost;
    if (!host->Context) return;   // no receiver: the batch is dropped here
    QMetaObject::invokeMethod(host->Context.data(), [host, batch] {
        DeliverBatch(*host, *batch->Shared, batch->Items);
    }, Qt::QueuedConnection);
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
