#include "model/tagdatabase.h"

#include "common/programinfo.h"
#include "common/streamroutines.h"
#include "common/versioncompare.h"
#include "model/taglist.h"
#include "model/threadpackdb.h"
#include "platform/exceptions.h"
#include "platform/fileops.h"
#include "platform/memini.h"
#include "tag/flac/cuelist.h"

#include <cstdio>
#include <QDir>
#include <QFile>
#include <QtEndian>
#include <QFileInfo>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <fcntl.h>
#include <unistd.h>

namespace {

const QString kOldMapping = QStringLiteral("OldMapping");

qint64 RoundedMs(TDateTime t)
{
    return qint64(std::llround(t * 86400000.0));
}

} // namespace

bool SwapInPackedPair(const QString& dataPath)
{
    const QString packData = TagCachePackDataPath(dataPath);
    const QString packIndex = TagCacheIndexPath(packData);
    if (!QFileInfo::exists(packIndex)) {
        // A packed data file without its index was left by an unfinished pack.
        if (QFileInfo::exists(packData)) QFile::remove(packData);
        return true;
    }
    // First the data, then the index, each replaced with one rename. Should the
    // second step be cut off, the packed index still names the pair and the
    // next call finishes the swap.
    if (QFileInfo::exists(packData) && ::rename(QFile::encodeName(packData), QFile::encodeName(dataPath)) != 0)
        return false;
    return ::rename(QFile::encodeName(packIndex), QFile::encodeName(TagCacheIndexPath(dataPath))) == 0;
}

namespace {
std::atomic<quint64> gNextRecordFileSerial{1};
} // namespace

TTagCacheRecordFile::TTagCacheRecordFile(int fd) : FFd(fd), FSerial(gNextRecordFileSerial.fetch_add(1)) {}

TTagCacheRecordFile::~TTagCacheRecordFile()
{
    ::close(FFd);
}

const char* TTagCacheRecordFile::windowAt(qint64 offset, qsizetype length) const
{
    // Records lie end to end in the order their files were stored, which is
    // mostly the order they are asked for: one read brings the next ones.
    constexpr qsizetype kWindow = 64 * 1024;
    thread_local struct {
        quint64 File = 0;
        qint64 Start = 0;
        QByteArray Bytes;
    } window;
    if (window.File != FSerial || offset < window.Start || offset + length > window.Start + window.Bytes.size()) {
        window.File = 0;
        // The window may run past the end of the file: what is there must
        // hold the `length` bytes asked for.
        window.Bytes.resize(std::max(length, kWindow));
        qsizetype done = 0;
        while (done < window.Bytes.size()) {
            const ssize_t got = ::pread(FFd, window.Bytes.data() + done, size_t(window.Bytes.size() - done),
                                        off_t(offset + done));
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) break;
            done += got;
        }
        window.Bytes.resize(done);
        if (done < length) return nullptr;
        window.File = FSerial;
        window.Start = offset;
    }
    return window.Bytes.constData() + (offset - window.Start);
}

bool TTagCacheRecordFile::ReadRecord(qint64 offset, qint64 dataSize, QByteArray& record) const
{
    record.resize(0);   // keeps its room: a reader passes one buffer for every record
    if (offset < 0 || dataSize - offset < 4) return false;
    const char* head = windowAt(offset, 4);
    if (!head) return false;
    const qint64 n = qint32(qFromLittleEndian<quint32>(head));
    if (n < 4 || n - 4 > dataSize - offset - 4) return false;
    // Entries lie end to end: a sound one ends where the file ends or where
    // another entry's length field fits what is left. A damaged length field
    // would hand out a record cut short or run into the next one.
    const qint64 end = offset + n;
    const bool last = end == dataSize;
    if (!last && dataSize - end < 4) return false;
    const char* bytes = windowAt(offset, qsizetype(n + (last ? 0 : 4)));
    if (!bytes) return false;
    if (!last) {
        const qint64 following = qint32(qFromLittleEndian<quint32>(bytes + n));
        if (following < 4 || following > dataSize - end) return false;
    }
    record.append(bytes + 4, qsizetype(n - 4));
    return true;
}

bool TTagCacheRecordFile::Read(qint64 offset, qsizetype length, QByteArray& bytes) const
{
    if (offset < 0 || length < 0) return false;
    bytes.resize(length);
    qsizetype done = 0;
    while (done < length) {
        const ssize_t n = ::pread(FFd, bytes.data() + done, size_t(length - done), off_t(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += n;
    }
    return true;
}

TTagDatabase::TTagDatabase() = default;

TTagDatabase::~TTagDatabase()
{
    try {
        Close();
    } catch (...) {
        // Closing absorbs its errors: the next run reads what is on disk.
    }
}

bool TTagDatabase::IsOpen() const
{
    std::lock_guard lock(FMutex);
    return FData != nullptr;
}

QString TTagDatabase::DataPath() const
{
    std::lock_guard lock(FMutex);
    return FDataPath;
}

void TTagDatabase::Open(const QString& folder)
{
    std::lock_guard lock(FMutex);
    QString base = folder;
    if (base.isEmpty()) {
        const QString exe = GetExePath();
        base = exe.left(exe.lastIndexOf(QChar('/')) + 1);
    }
    if (!base.endsWith(QChar('/'))) base += QChar('/');
    const QString dataPath = base + QStringLiteral("VELKOR/Orvandelle/history.dat");
    const QString indexPath = TagCacheIndexPath(dataPath);
    FDataPath = dataPath;
    // The settings may live elsewhere (beside the program, or a file given to
    // the program), so nothing else need have made the cache's folder.
    QDir().mkpath(QFileInfo(dataPath).path());
    if (!SwapInPackedPair(dataPath)) return;   // data file in the way: stay closed this run
    if (QFileInfo::exists(indexPath)) {
        try {
            FData = std::make_unique<TFileStream>(dataPath, fmOpenRead | fmShareDenyWrite);
            FDataSize = FData->Size();
            const int again = ::fcntl(FData->Handle(), F_DUPFD_CLOEXEC, 0);
            if (again >= 0) FRecordFile = std::make_shared<const TTagCacheRecordFile>(again);
            // Damaged entries are left out as the index is read (entries that
            // point past the end of the data file among them); the rest stay.
            ReadIndex(indexPath);
            SortKeys();
        } catch (const Exception&) {
            DiscardCache(dataPath);
            return;
        }
    }
    if (!FData) {
        CreateDataFile(dataPath);
        if (!FData) return;
    }
    try {
        CheckMapping();
    } catch (const Exception&) {
    }
}

// A pair whose index cannot be read at all is dropped: the key list empties, a
// new data file starts and the next closing writes a matching index.
void TTagDatabase::DiscardCache(const QString& dataPath)
{
    FKeys.clear();
    FChanged = true;
    FIndexVersion = TagCacheIndexVersion;
    CreateDataFile(dataPath);
}

void TTagDatabase::CreateDataFile(const QString& dataPath)
{
    FData.reset();
    FRecordFile.reset();
    FDataSize = 0;
    QFile::remove(dataPath);
    try {
        FData = std::make_unique<TFileStream>(dataPath, fmCreate);
    } catch (const Exception&) {
        FData.reset();
    }
}

void TTagDatabase::SortKeys()
{
    std::stable_sort(FKeys.begin(), FKeys.end(),
                     [](const TTagDatabaseEntry& a, const TTagDatabaseEntry& b) { return a.Key < b.Key; });
}

int TTagDatabase::FindKey(const QString& path) const
{
    if (path.isEmpty()) return -1;
    // A folder's files are asked for in name order, which is nearly always
    // the order of the keys: the entry after the last one found is tried
    // before searching.
    const size_t next = FLastFound + 1;
    if (next < FKeys.size() && !FKeys[next].Dead && FKeys[next].Key == path) {
        FLastFound = next;
        return int(next);
    }
    auto it = std::lower_bound(FKeys.begin(), FKeys.end(), path,
                               [](const TTagDatabaseEntry& e, const QString& k) { return e.Key < k; });
    // A dropped entry may still stand beside the live one of its key.
    while (it != FKeys.end() && it->Dead && it->Key == path) ++it;
    if (it == FKeys.end() || it->Key != path) return -1;
    FLastFound = size_t(it - FKeys.begin());
    return int(FLastFound);
}

void TTagDatabase::MakeDead(int index)
{
    // Marked where it stands: reading a whole library again drops every
    // entry, and moving each one to the front at once moved the whole list
    // each time. The marked entries move to the front with empty keys (the
    // list stays sorted) when the list is read as a whole or written.
    TTagDatabaseEntry& e = FKeys[size_t(index)];
    if (e.Dead || e.Key.isEmpty()) return;
    if (FPackThread) FDroppedSincePack << e.Key;
    e.Dead = true;
    FChanged = true;
}

void TTagDatabase::SettleDead(std::vector<TTagDatabaseEntry>& keys)
{
    const auto live = std::stable_partition(keys.begin(), keys.end(),
                                            [](const TTagDatabaseEntry& e) { return e.Dead || e.Key.isEmpty(); });
    for (auto it = keys.begin(); it != live; ++it) {
        it->Key.clear();
        it->Dead = false;
    }
}

quint16 TTagDatabase::CheckMapping()
{
    std::lock_guard lock(FMutex);
    if (!Host.CurrentMapping || !Host.Settings) return 0;
    const TTagCacheMapping now = Host.CurrentMapping();
    TMemIniFile& ini = *Host.Settings;
    const QString version = ini.ReadString(QStringLiteral("Infomation"), QStringLiteral("Version"), QStringLiteral("0"));
    quint16 flags = 0;
    const struct { const char* key; const QString& text; quint16 flag; } texts[] = {
        {"ID3user", now.ID3user, tcStaleID3 | tcStaleFLAC | tcStaleMP4 | tcStaleCUE},
        {"FLAC", now.FLAC, tcStaleFLAC},
        {"MP4", now.MP4, tcStaleMP4},
        {"CUE", now.CUE, tcStaleCUE},
    };
    for (const auto& t : texts) {
        if (ini.ReadString(kOldMapping, t.key, QString()) != t.text) {
            ini.WriteString(kOldMapping, t.key, t.text);
            flags |= t.flag;
        }
    }
    if (FIndexVersion < 5) DropImagesStoredWithoutSheetStamps();
    if (IsNewerVersion(QStringLiteral("1.3.7.1"), version)) return 0;
    if (flags == 0 && FIndexVersion > 3) return 0;
    for (size_t i = 0; i < FKeys.size(); ++i) {
        const QString key = FKeys[i].Key;
        if (key.isEmpty() || FKeys[i].Dead) continue;
        quint16 kind = Host.DetectFileKind ? Host.DetectFileKind(key, false) : 0;
        if (kind == 0 && Host.DetectFileKind) kind = Host.DetectFileKind(key, true);
        bool drop = true;
        switch (kind & 0xFF) {
        case 1: drop = flags & tcStaleID3; break;
        case 2: drop = (flags & tcStaleFLAC) || (FIndexVersion <= 3 && FKeys[i].Item.FileSize > 50000000); break;
        case 4: drop = flags & tcStaleMP4; break;
        default: break;
        }
        if (drop) MakeDead(int(i));
    }
    return flags;
}

void TTagDatabase::DropImagesStoredWithoutSheetStamps()
{
    if (!Host.DetectFileKind) return;
    for (size_t i = 0; i < FKeys.size(); ++i) {
        const QString& key = FKeys[i].Key;
        if (!key.isEmpty() && !FKeys[i].Dead && (Host.DetectFileKind(key, false) & 0xFF) == 2 && QFileInfo::exists(CueFileNameFor(key)))
            MakeDead(int(i));
    }
    // The index is written anew, in the current version, so that this runs once.
    if (!FKeys.empty()) FChanged = true;
}

int TTagDatabase::LookupLocked(const QString& path, TDateTime fileTime, qint64 fileSize)
{
    if (!FData) return -1;
    const int i = FindKey(path);
    if (i < 0) return -1;
    const TTagDatabaseItem& item = FKeys[size_t(i)].Item;
    const bool valid = qint64(item.DataOffset) < FDataSize && item.FileSize == fileSize
                    && std::llabs(RoundedMs(item.FileTime) - RoundedMs(fileTime)) / 1000 <= 4;
    if (!valid) {
        MakeDead(i);
        return -1;
    }
    FData->SetPosition(item.DataOffset);
    return i;
}

int TTagDatabase::LookupCachedFile(const QString& path, TDateTime fileTime, qint64 fileSize)
{
    std::lock_guard lock(FMutex);
    return LookupLocked(path, fileTime, fileSize);
}

bool TTagDatabase::ReadRecordAt(const QString& key, TTagDatabaseItem& item, QByteArray& record)
{
    std::lock_guard lock(FMutex);
    const int i = FindKey(key);
    if (i < 0 || !FData) return false;
    item = FKeys[size_t(i)].Item;
    FData->SetPosition(item.DataOffset);
    return readRecordLocked(record);
}

bool TTagDatabase::readRecordLocked(QByteArray& record)
{
    record.resize(0);   // keeps its room: a reader passes one buffer for every record
    const qint64 at = FData->Position();
    if (at < 0 || FDataSize - at < 4) return false;
    try {
        const qint64 n = qint32(ReadStreamInt(*FData, 4, false));
        if (n < 4 || n - 4 > FDataSize - at - 4) return false;
        // Entries lie end to end: a sound one ends where the file ends or where
        // another entry's length field fits what is left. A damaged length field
        // would hand out a record cut short or run into the next one.
        const qint64 end = at + n;
        if (end != FDataSize) {
            if (FDataSize - end < 4) return false;
            FData->SetPosition(end);
            const qint64 following = qint32(ReadStreamInt(*FData, 4, false));
            if (following < 4 || following > FDataSize - end) return false;
            FData->SetPosition(at + 4);
        }
        record.resize(n - 4);
        FData->ReadBuffer(record.data(), n - 4);
        return true;
    } catch (const Exception&) {
        // The file was cut short behind our back.
        record.resize(0);
        return false;
    }
}

bool TTagDatabase::LookupCachedFiles(std::vector<TTagCacheQuery>& queries,
                                     std::shared_ptr<const TTagCacheRecordFile>& file, qint64& dataSize)
{
    std::lock_guard lock(FMutex);
    if (!FRecordFile) return false;
    file = FRecordFile;
    dataSize = FDataSize;
    for (TTagCacheQuery& q : queries) {
        const int i = LookupLocked(q.Path, q.FileTime, q.FileSize);
        q.Offset = i < 0 ? -1 : qint64(FKeys[size_t(i)].Item.DataOffset);
    }
    return true;
}

bool TTagDatabase::ReadFoundRecord(const TTagCacheQuery& query, const std::shared_ptr<const TTagCacheRecordFile>& file,
                                   qint64 dataSize, QByteArray& record, TTagCacheRecordPlace* place)
{
    record.resize(0);
    if (query.Offset < 0 || !file) return false;
    // The data file's bytes do not change while it is open (records are only
    // appended at closing), so the read needs no lock.
    if (file->ReadRecord(query.Offset, dataSize, record)) {
        if (place) *place = {file, query.Offset + 4};
        return true;
    }
    std::lock_guard lock(FMutex);
    // Dropped unless another thread has changed the entry meanwhile.
    const int again = FindKey(query.Path);
    if (again >= 0 && FKeys[size_t(again)].Item.DataOffset == quint32(query.Offset)) MakeDead(again);
    return false;
}

int TTagDatabase::ReadCachedRecord(const QString& path, TDateTime fileTime, qint64 fileSize, QByteArray& record,
                                   TTagCacheRecordPlace* place)
{
    record.resize(0);
    std::shared_ptr<const TTagCacheRecordFile> file;
    qint64 offset = 0, dataSize = 0;
    int i = -1;
    {
        std::lock_guard lock(FMutex);
        i = LookupLocked(path, fileTime, fileSize);
        if (i < 0) return -1;
        if (!FRecordFile) {
            // No second handle on the data file: read through the stream.
            if (readRecordLocked(record)) return i;
            MakeDead(i);
            return -1;
        }
        file = FRecordFile;
        offset = FKeys[size_t(i)].Item.DataOffset;
        dataSize = FDataSize;
    }
    TTagCacheQuery query{path, fileTime, fileSize, offset};
    return ReadFoundRecord(query, file, dataSize, record, place) ? i : -1;
}

bool TTagDatabase::StoreFileTags(TTagList& model, TStream& data)
{
    if (!Host.SaveRecord) return false;
    if (std::floor(model.FileAgeAtRead) <= 0) return false;
    return StoreRecord(model.FileName, model.FileAgeAtRead, model.FileSize, Host.SaveRecord(model), data);
}

bool TTagDatabase::StoreRecord(const QString& path, TDateTime fileTime, qint64 fileSize, const QByteArray& record,
                               TStream& data)
{
    std::lock_guard lock(FMutex);
    if (std::floor(fileTime) <= 0 || path.isEmpty()) return false;
    const int old = FindKey(path);
    if (old >= 0) MakeDead(old);
    const qint64 offset = data.Size();
    if (offset + record.size() + 4 > qint64(0xFFFFFFFF)) return false;   // offsets are 32 bits
    data.Seek(0, soEnd);
    WriteStreamInt(data, quint32(record.size() + 4), 4, false);
    data.WriteBytes(record);
    if (&data == FData.get()) FDataSize = offset + 4 + record.size();
    // Inserted in order, so that later stores and lookups find it.
    const auto at = std::lower_bound(FKeys.begin(), FKeys.end(), path,
                                     [](const TTagDatabaseEntry& e, const QString& k) { return e.Key < k; });
    FKeys.insert(at, {path, TTagDatabaseItem(fileTime, fileSize, quint32(offset))});
    FChanged = true;
    return true;
}

void TTagDatabase::DeleteEntry(const QString& path)
{
    std::lock_guard lock(FMutex);
    const int i = FindKey(path);
    if (i >= 0) MakeDead(i);
}

void TTagDatabase::DeleteEntryAt(int index)
{
    std::lock_guard lock(FMutex);
    if (index >= 0 && index < int(FKeys.size())) MakeDead(index);
}

void TTagDatabase::StartPackThread()
{
    std::lock_guard lock(FMutex);
    if (FPackThread || !FData || IsPackFinished()) return;
    FPackThread = std::make_unique<TThreadPackDB>(TagCachePackDataPath(FDataPath), this);
    FPackThread->start(QThread::LowestPriority);
}

void TTagDatabase::StopPacking()
{
    std::lock_guard lock(FMutex);
    if (FPackThread) FPackThread->Terminate();
}

void TTagDatabase::WaitForPackThread()
{
    if (!FPackThread) return;
    FPackThread->WaitFor();
}

std::vector<TTagDatabaseEntry> TTagDatabase::Entries() const
{
    std::vector<TTagDatabaseEntry> keys;
    {
        std::lock_guard lock(FMutex);
        keys = FKeys;
    }
    SettleDead(keys);
    return keys;
}

void TTagDatabase::Close()
{
    // Packing must be over before the pair it reads and writes is touched.
    if (FPackThread) {
        FPackThread->Terminate();
        FPackThread->WaitFor();
        FPackThread.reset();
    }
    std::lock_guard lock(FMutex);
    FRecordFile.reset();
    if (!FData) {
        FKeys.clear();
        return;
    }
    FData.reset();
    const QString indexPath = TagCacheIndexPath(FDataPath);
    if (!Host.StoreAllowed || !Host.StoreAllowed()) {
        FKeys.clear();
        return;
    }
    try {
        if (QFileInfo::exists(TagCacheIndexPath(TagCachePackDataPath(FDataPath)))) {
            FKeys.clear();
            FChanged = true;
            if (!SwapInPackedPair(FDataPath)) throw EFileError(QStringLiteral("cannot delete"));
            ReadIndex(indexPath);
            SortKeys();
            for (const QString& key : FDroppedSincePack) {
                const int i = FindKey(key);
                if (i >= 0) MakeDead(i);
            }
        }
        StoreOpenFiles(CheckMapping());
        WriteIndex(indexPath);
    } catch (const Exception&) {
    }
    FKeys.clear();
}

void TTagDatabase::StoreOpenFiles(quint16 flags)
{
    const QList<TTagList*> files = Host.OpenFiles ? Host.OpenFiles() : QList<TTagList*>();
    if (files.isEmpty()) return;
    TFileStream data(FDataPath, fmOpenReadWrite | fmShareDenyWrite);
    for (TTagList* model : files) {
        if (!model || model->FromCache || model->EditFlags.load() != 0) continue;
        bool stale = true;
        switch (model->Kind & 0xFF) {
        case 1: stale = flags & tcStaleID3; break;
        case 2: stale = flags & (tcStaleFLAC | tcStaleCUE); break;
        case 4: stale = flags & tcStaleMP4; break;
        case 8: stale = flags & tcStaleCUE; break;
        default: break;
        }
        if (stale) continue;
        StoreFileTags(*model, data);
    }
    data.FlushToDisk();
    data.Close();
}
