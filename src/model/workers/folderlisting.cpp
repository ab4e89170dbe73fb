#include "model/workers/folderlisting.h"

#include "model/filekind.h"
#include "model/workers/decodepool.h"
#include "platform/spinwait.h"

#include <QFile>
#include <QSet>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <fcntl.h>
#include <limits.h>
#include <mutex>
#include <numeric>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Listings held ahead of the walk at most: each keeps its folder open.
constexpr size_t kMostAhead = 24;

bool IsAscii(QByteArrayView bytes)
{
    for (const char c : bytes)
        if (uchar(c) >= 0x80) return false;
    return true;
}

// Queries the plain files with a name that holds a full stop: the files the
// walk reads (other entries it queries itself, or skips).
void QueryFiles(TFolderListing& listing)
{
    for (TFolderListing::TName& entry : listing.Names)
        if (entry.Type == DT_REG && entry.Name.contains(QLatin1Char('.')))
            entry.HaveStat = QueryEntry(*listing.Dir, entry, entry.Stat);
}

} // namespace

bool DropSheetsOfListedImages(std::vector<TFolderListing::TName>& names, const QString& folder,
                              const QStringList& extensionLines)
{
    const auto isSheet = [](const TFolderListing::TName& n) {
        return n.Type != DT_DIR && n.Name.endsWith(QLatin1String(".cue"), Qt::CaseInsensitive);
    };
    if (std::none_of(names.begin(), names.end(), isSheet)) return false;
    QSet<QString> listed;
    listed.reserve(qsizetype(names.size()));
    for (const TFolderListing::TName& n : names) listed.insert(n.Name);
    std::erase_if(names, [&](const TFolderListing::TName& n) {
        if (!isSheet(n)) return false;
        QString image = folder + n.Name;
        if (!FindSiblingFile(image, QStringLiteral(".flac")) && !FindSiblingFile(image, QStringLiteral(".fla")))
            return false;
        return listed.contains(image.mid(folder.size())) && PassesExtensionGate(image, extensionLines);
    });
    return true;
}

TOpenFolder::~TOpenFolder()
{
    ::close(Fd);
}

QByteArray BytesOf(const TFolderListing::TName& entry)
{
    return entry.Raw.isEmpty() ? entry.Name.toLatin1() : entry.Raw;
}

bool QueryEntry(const TOpenFolder& folder, const TFolderListing::TName& entry, TEntryQuery& query)
{
    constexpr unsigned kWanted = STATX_TYPE | STATX_SIZE | STATX_MTIME | STATX_CTIME | STATX_BTIME | STATX_INO;
    // An ASCII name: its bytes are its characters.
    char ascii[NAME_MAX + 1];
    const char* name = entry.Raw.constData();
    if (entry.Raw.isEmpty()) {
        const qsizetype length = entry.Name.size();
        if (length > NAME_MAX) return false;
        const QChar* text = entry.Name.constData();
        for (qsizetype i = 0; i < length; ++i) ascii[i] = char(text[i].unicode());
        ascii[length] = '\0';
        name = ascii;
    }
    struct statx sx;
    if (statx(folder.Fd, name, AT_STATX_SYNC_AS_STAT, kWanted, &sx) != 0) return false;
    // Only what is used is kept: a listing holds one for each entry.
    query.Mode = sx.stx_mode;
    query.Size = qint64(sx.stx_size);
    query.Stamps = FileStampsOf(sx);
    return true;
}

TFolderListing ListFolder(const QByteArray& folderBytes)
{
    TFolderListing listing;
    const int fd = ::open(folderBytes.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return listing;
    listing.Dir = std::make_shared<const TOpenFolder>(fd);
    struct stat ds;
    if (fstat(fd, &ds) == 0) {
        listing.HaveId = true;
        listing.Device = ds.st_dev;
        listing.Inode = ds.st_ino;
    }
    // Entries as read, in a buffer of this thread's that keeps its room; then
    // sorted through their positions, so that each is moved once rather than
    // at every step of the sort.
    thread_local std::vector<TFolderListing::TName> read;
    thread_local std::vector<quint32> order;
    read.clear();
    // The entries come in blocks, read into a buffer of this thread's (a
    // folder opened the usual way would make a 32 KB one for each folder).
    constexpr size_t kBlock = 32768;
    thread_local std::unique_ptr<char[]> block;
    if (!block) block.reset(new char[kBlock]);
    for (;;) {
        const ssize_t got = getdents64(fd, block.get(), kBlock);
        if (got <= 0) break;   // the end, or a folder that cannot be read further
        for (ssize_t at = 0; at < got;) {
            const auto* e = reinterpret_cast<const struct dirent64*>(block.get() + at);
            at += e->d_reclen;
            if (e->d_name[0] == '.') continue;
            const QByteArrayView bytes(e->d_name);
            QString name;
            QByteArray raw;   // kept only where the name is not ASCII
            if (IsAscii(bytes)) {
                name = QString::fromLatin1(bytes);   // the same text in every encoding
            } else {
                raw = bytes.toByteArray();
                name = QFile::decodeName(raw);
                if (QFile::encodeName(name) != raw) {
                    ++listing.BadNames;   // could not be opened again by its name
                    continue;
                }
            }
            TFolderListing::TName& entry = read.emplace_back();
            entry.Name = std::move(name);
            entry.Raw = std::move(raw);
            entry.Type = e->d_type;
        }
    }
    order.resize(read.size());
    std::iota(order.begin(), order.end(), 0u);
    std::sort(order.begin(), order.end(), [](quint32 a, quint32 b) { return read[a].Name < read[b].Name; });
    listing.Names.reserve(read.size());
    for (const quint32 i : order) listing.Names.push_back(std::move(read[i]));
    read.clear();
    return listing;
}

struct TListingAhead::TSlot {
    QByteArray Folder;
    bool Handed = false;   // to the decoders (walking thread only)
    std::mutex Mutex;
    std::condition_variable Done;
    enum { Waiting, Running, Listed };
    std::atomic<int> State{Waiting};
    TFolderListing Result;   // set before State becomes Listed

    // Whoever comes first lists the folder: a decoder, or the walk when it
    // needs the listing before a decoder started on it.
    bool Start()
    {
        int waiting = Waiting;
        return State.compare_exchange_strong(waiting, Running);
    }
    void Finish(TFolderListing listing)
    {
        Result = std::move(listing);
        {
            std::lock_guard lock(Mutex);
            State.store(Listed);
        }
        Done.notify_all();
    }
    // A listing takes tens of microseconds: waited for awake at first.
    TFolderListing Wait()
    {
        constexpr auto kAwake = std::chrono::microseconds(500);
        if (!SpinUntil(kAwake, [this] { return State.load() == Listed; })) {
            std::unique_lock lock(Mutex);
            Done.wait(lock, [this] { return State.load() == Listed; });
        }
        return std::move(Result);
    }
};

TListingAhead::TListingAhead(TDecodePool& pool) : FPool(pool) {}

void TListingAhead::Prime(const QByteArray& folderBytes)
{
    TFolderListing listing = ListFolder(folderBytes);
    if (listing.Dir) Entered(folderBytes, listing);
    listing.Entered = true;
    auto slot = std::make_shared<TSlot>();
    slot->Folder = folderBytes;
    slot->Handed = true;
    slot->Finish(std::move(listing));
    FExpected.push_front(slot);
    ++FListedAhead;
}

void TListingAhead::Entered(const QByteArray& folderBytes, const TFolderListing& listing)
{
    std::vector<std::shared_ptr<TSlot>> folders;
    for (const TFolderListing::TName& entry : listing.Names) {
        if (entry.Type != DT_DIR) continue;
        folders.push_back(std::make_shared<TSlot>());
        folders.back()->Folder = folderBytes + BytesOf(entry) + '/';
    }
    // Walked depth first: the sub-folders come before the folders expected
    // after this one.
    FExpected.insert(FExpected.begin(), folders.begin(), folders.end());
    listAhead();
}

void TListingAhead::listAhead()
{
    std::vector<std::function<void()>> jobs;
    for (auto it = FExpected.begin(); it != FExpected.end() && FListedAhead < kMostAhead; ++it) {
        if ((*it)->Handed) continue;
        std::shared_ptr<TSlot> slot = *it;
        slot->Handed = true;
        ++FListedAhead;
        jobs.push_back([slot] {
            if (!slot->Start()) return;
            // The walk waits for the listing: it always gets one, empty (an
            // unreadable folder) when listing failed.
            TFolderListing listing;
            try {
                listing = ListFolder(slot->Folder);
                if (listing.Dir) QueryFiles(listing);
            } catch (...) {
                listing = TFolderListing();
            }
            slot->Finish(std::move(listing));
        });
    }
    FPool.SubmitSide(std::move(jobs));
}

TFolderListing TListingAhead::Take(const QByteArray& folderBytes)
{
    // The walk enters the folders in the order expected; one it reaches
    // otherwise (through a link) is listed here.
    const auto found = std::find_if(FExpected.begin(), FExpected.end(),
                                    [&](const std::shared_ptr<TSlot>& s) { return s->Folder == folderBytes; });
    if (found == FExpected.end()) return ListFolder(folderBytes);
    // Expected folders before it were skipped by the walk (it never does
    // unless it ends): they are dropped.
    for (auto it = FExpected.begin(); it != found + 1; ++it)
        if ((*it)->Handed) --FListedAhead;
    const std::shared_ptr<TSlot> slot = *found;
    FExpected.erase(FExpected.begin(), found + 1);
    listAhead();
    if (!slot->Handed || slot->Start()) return ListFolder(folderBytes);   // no decoder got to it yet
    return slot->Wait();
}
