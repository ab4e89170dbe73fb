#include "model/tagdatabase.h"

#include "common/programinfo.h"
#include "common/streamroutines.h"
#include "common/versioncompare.h"
#include "model/taglist.h"
#include "model/threadpackdb.h"
#include "platform/exceptions.h"
#include "platform/fileops.h"
#include "platform/memini.h"

#include <QDate>
#include <QtEndian>
#include <cstdio>
#include <cstring>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cmath>

namespace {

const QString kOldMapping = QStringLiteral("OldMapping");
constexpr quint8 kIndexVersion = 4;


// An MS-DOS date and time (date in the high 16 bits) as a date-time; 0 when it
// is no valid date.
TDateTime DosDateTime(quint32 v)
{
    const QDate date(int((v >> 25) + 1980), int((v >> 21) & 0xF), int((v >> 16) & 0x1F));
    const QTime time(int((v >> 11) & 0x1F), int((v >> 5) & 0x3F), int((v & 0x1F) * 2));
    if (!date.isValid() || !time.isValid()) return 0;
    return QDateTimeToDateTime(QDateTime(date, time));
}

qint64 RoundedMs(TDateTime t)
{
    return qint64(std::llround(t * 86400000.0));
}

} // namespace

QByteArray TagCacheIndexHead()
{
    QByteArray head(16, 0);
    head[0] = char(kIndexVersion);
    return head;
}

void WriteIndexEntry(TStream& index, const QString& key, const TTagDatabaseItem& item, quint32 offset,
                     QString& previousFolder, TMemoryStream& work, TStringList& workList)
{
    // Folders are compared exactly: keys that differ in case are different files.
    const qsizetype slash = key.lastIndexOf(QChar('/'));
    const QString folder = key.left(slash + 1);
    if (folder != previousFolder) {
        WriteStreamText(folder, TEncoding::UTF8(), &index, 2, false, &work, &workList, false);
        previousFolder = folder;
    }
    WriteStreamText(key.mid(slash + 1), TEncoding::UTF8(), &index, 2, false, &work, &workList, false);
    item.WriteIndexRecord(index, offset);
}

QString TagCacheIndexPath(const QString& dataPath)
{
    return QFileInfo(dataPath).path() + QChar('/') + QFileInfo(dataPath).completeBaseName() + QStringLiteral(".idx");
}

QString TagCachePackDataPath(const QString& dataPath)
{
    return QFileInfo(dataPath).path() + QChar('/') + QFileInfo(dataPath).completeBaseName()
         + QStringLiteral("_pac.dat");
}

TTagDatabaseItem TTagDatabaseItem::CreateFromIndex(TStream& stream, int version)
{
    TTagDatabaseItem item;
    if (version >= 3) {
        char rec[20];
        stream.ReadBuffer(rec, 20);
        TMemoryStream r(QByteArray(rec, 20));
        item.FileSize = qint64(ReadStreamInt(r, 8, false));
        const quint64 bits = ReadStreamInt(r, 8, false);
        std::memcpy(&item.FileTime, &bits, 8);
        item.DataOffset = quint32(ReadStreamInt(r, 4, false));
    } else {
        char rec[16];
        stream.ReadBuffer(rec, 16);
        TMemoryStream r(QByteArray(rec, 16));
        item.FileSize = qint64(ReadStreamInt(r, 8, false));
        item.FileTime = DosDateTime(quint32(ReadStreamInt(r, 4, false)));
        item.DataOffset = quint32(ReadStreamInt(r, 4, false));
    }
    if (!std::isfinite(item.FileTime)) item.FileTime = 0;
    return item;
}

void TTagDatabaseItem::WriteIndexRecord(TStream& stream, quint32 offset) const
{
    quint64 bits = 0;
    std::memcpy(&bits, &FileTime, 8);
    TMemoryStream r;
    WriteStreamInt64(r, quint64(FileSize), 8, false);
    WriteStreamInt64(r, bits, 8, false);
    WriteStreamInt(r, offset ? offset : DataOffset, 4, false);
    stream.WriteBytes(r.Bytes());
}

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
    if (!SwapInPackedPair(dataPath)) return;   // data file in the way: stay closed this run
    if (QFileInfo::exists(indexPath)) {
        try {
            FData = std::make_unique<TFileStream>(dataPath, fmOpenRead | fmShareDenyWrite);
            ReadIndex(indexPath);
            SortKeys();
            // An entry pointing past the end of the data file means the pair does not belong together.
            FDataSize = FData->Size();
            for (const auto& e : FKeys)
                if (!e.Key.isEmpty() && qint64(e.Item.DataOffset) + 4 > FDataSize)
                    throw EFormatError(QStringLiteral("The tag cache index does not match its data file"));
        } catch (const Exception&) {
            DiscardCache(dataPath);
            return;
        }
    }
    if (!FData) {
        try {
            FData = std::make_unique<TFileStream>(dataPath, fmCreate);
            FDataSize = 0;
        } catch (const Exception&) {
            FData.reset();
            return;
        }
    }
    try {
        CheckMapping();
    } catch (const Exception&) {
    }
}

// A damaged pair is dropped whole: the key list empties, a new data file starts
// and the next closing writes a matching index.
void TTagDatabase::DiscardCache(const QString& dataPath)
{
    FKeys.clear();
    FData.reset();
    FDataSize = 0;
    FChanged = true;
    FIndexVersion = kIndexVersion;
    try {
        FData = std::make_unique<TFileStream>(dataPath, fmCreate);
    } catch (const Exception&) {
        FData.reset();
    }
}

void TTagDatabase::ReadIndex(const QString& indexPath)
{
    std::lock_guard lock(FMutex);
    TFileStream file(indexPath, fmOpenRead | fmShareDenyWrite);
    TMemoryStream stream;
    stream.LoadFromStream(file);
    stream.SetPosition(0);
    char head[16];
    stream.ReadBuffer(head, 16);
    FIndexVersion = quint8(head[0]);
    FKeys.clear();
    TMemoryStream work;
    TStringList workList;
    const auto readText = [&] {
        if (stream.Remaining() < 2) throw EReadError(QStringLiteral("The tag cache index ends inside a text"));
        return ReadStreamText(stream, TEncoding::UTF8(), 2, false, &work, &workList);
    };
    if (FIndexVersion >= 3) {
        if (stream.Remaining() == 0) return;
        QString folder = readText();
        while (stream.Remaining() > 0) {
            const QString text = readText();
            if (text.contains(QChar('/'))) {
                folder = text;
                continue;
            }
            const TTagDatabaseItem item = TTagDatabaseItem::CreateFromIndex(stream, FIndexVersion);
            FKeys.push_back({folder + text, item});
        }
        return;
    }
    // The old form: a count, the records, then the keys as lines.
    const quint32 count = qFromLittleEndian<quint32>(head + 12);
    if (qint64(count) * 16 > stream.Remaining()) throw EReadError(QStringLiteral("The tag cache index is cut short"));
    stream.SetPosition(16 + qint64(count) * 16);
    QByteArray rest = stream.ReadBytes(stream.Remaining());
    if (rest.startsWith("\xEF\xBB\xBF")) rest.remove(0, 3);
    TStringList lines;
    lines.SetText(QString::fromUtf8(rest));
    FChanged = lines.Count() != int(count);
    if (FChanged) return;
    stream.SetPosition(16);
    for (int i = 0; i < lines.Count(); ++i) FKeys.push_back({lines[i], TTagDatabaseItem::CreateFromIndex(stream, 0)});
}

void TTagDatabase::WriteIndex(const QString& indexPath)
{
    std::lock_guard lock(FMutex);
    if (!FChanged) return;
    SortKeys();
    TMemoryStream out;
    out.WriteBytes(TagCacheIndexHead());
    TMemoryStream work;
    TStringList workList;
    QString previous = QStringLiteral(">");   // no folder equals it: the first entry writes its folder
    for (const auto& e : FKeys) WriteIndexEntry(out, e.Key, e.Item, 0, previous, work, workList);
    AtomicWriteFile(indexPath, out.Bytes());
}

void TTagDatabase::SortKeys()
{
    std::stable_sort(FKeys.begin(), FKeys.end(),
                     [](const TTagDatabaseEntry& a, const TTagDatabaseEntry& b) { return a.Key < b.Key; });
}

int TTagDatabase::FindKey(const QString& path) const
{
    if (path.isEmpty()) return -1;
    const auto it = std::lower_bound(FKeys.begin(), FKeys.end(), path,
                                     [](const TTagDatabaseEntry& e, const QString& k) { return e.Key < k; });
    return it != FKeys.end() && it->Key == path ? int(it - FKeys.begin()) : -1;
}

void TTagDatabase::MakeDead(int index)
{
    // Moved to the front with an empty key, which keeps the list sorted and
    // every later position unchanged.
    TTagDatabaseEntry e = std::move(FKeys[size_t(index)]);
    if (FPackThread) FDroppedSincePack << e.Key;
    e.Key.clear();
    FKeys.erase(FKeys.begin() + index);
    FKeys.insert(FKeys.begin(), std::move(e));
    FChanged = true;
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
    if (IsNewerVersion(QStringLiteral("1.3.7.1"), version)) return 0;
    if (flags == 0 && FIndexVersion > 3) return 0;
    for (size_t i = 0; i < FKeys.size(); ++i) {
        const QString key = FKeys[i].Key;
        if (key.isEmpty()) continue;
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
    record.clear();
    const qint64 at = FData->Position();
    if (at < 0 || FDataSize - at < 4) return false;
    try {
        const qint64 n = qint32(ReadStreamInt(*FData, 4, false));
        if (n < 4 || n - 4 > FDataSize - at - 4) return false;
        record.resize(n - 4);
        FData->ReadBuffer(record.data(), n - 4);
        return true;
    } catch (const Exception&) {
        // The file was cut short behind our back.
        record.clear();
        return false;
    }
}

int TTagDatabase::ReadCachedRecord(const QString& path, TDateTime fileTime, qint64 fileSize, QByteArray& record)
{
    std::lock_guard lock(FMutex);
    record.clear();
    const int i = LookupLocked(path, fileTime, fileSize);
    if (i < 0) return -1;
    if (readRecordLocked(record)) return i;
    MakeDead(i);
    return -1;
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
    if (index >= 0 && index < int(FKeys.size()) && !FKeys[size_t(index)].Key.isEmpty()) MakeDead(index);
}

void TTagDatabase::StartPackThread()
{
    std::lock_guard lock(FMutex);
    if (FPackThread || !FData || IsPackFinished()) return;
    FPackThread = std::make_unique<TThreadPackDB>(TagCachePackDataPath(FDataPath), this);
    FPackThread->start(QThread::LowestPriority);
}

void TTagDatabase::WaitForPackThread()
{
    if (!FPackThread) return;
    FPackThread->WaitFor();
}

std::vector<TTagDatabaseEntry> TTagDatabase::Entries() const
{
    std::lock_guard lock(FMutex);
    return FKeys;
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
