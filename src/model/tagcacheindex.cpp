// The tag cache's index file: its head, its texts and 20-byte records, and a
// reader that keeps every entry that reads soundly. Damage costs only the
// entries it touches: a damaged entry is left out, and where the damage has
// put the reading out of step (a text length, say), reading picks up again at
// the next folder text that is followed by a sound entry.
#include "model/tagdatabase.h"

#include "common/streamroutines.h"
#include "platform/exceptions.h"
#include "platform/fileops.h"

#include <QDate>
#include <QFileInfo>
#include <QtEndian>
#include <cmath>
#include <cstring>

namespace {

// An MS-DOS date and time (date in the high 16 bits) as a date-time; 0 when it
// is no valid date.
TDateTime DosDateTime(quint32 v)
{
    const QDate date(int((v >> 25) + 1980), int((v >> 21) & 0xF), int((v >> 16) & 0x1F));
    const QTime time(int((v >> 11) & 0x1F), int((v >> 5) & 0x3F), int((v & 0x1F) * 2));
    if (!date.isValid() || !time.isValid()) return 0;
    return QDateTimeToDateTime(QDateTime(date, time));
}

constexpr qsizetype kRecordSize = 20;
// Date-times from 1899-12-31 up to the end of 9999: a file time outside them is damage.
constexpr double kLastDay = 2958466.0;

bool isFolderText(const QString& text)
{
    return text.contains(QChar('/'));
}

// Reads the current form of an index (version 3 and above).
class TIndexReader {
public:
    // `dataSize` is the data file's size, or -1 when it is not known.
    TIndexReader(const QByteArray& bytes, qint64 dataSize) : b(bytes), FDataSize(dataSize) {}

    // Appends the sound entries to `keys`; true when everything read soundly.
    bool Read(std::vector<TTagDatabaseEntry>& keys)
    {
        bool allSound = true;
        qsizetype pos = 16;
        if (pos >= b.size()) return true;
        QString folder, text;
        qsizetype next = 0;
        // The first text is the current folder, whatever it holds.
        if (readText(pos, folder, next)) {
            pos = next;
        } else {
            allSound = false;
            pos = resync(pos + 1, folder);
        }
        while (pos < b.size()) {
            if (!readText(pos, text, next)) {
                allSound = false;
                pos = resync(pos + 1, folder);
                continue;
            }
            if (isFolderText(text)) {
                folder = text;
                pos = next;
                continue;
            }
            TTagDatabaseItem item;
            if (readRecord(next, item) && soundKey(folder, text)) {
                // An entry whose record lies beyond a data file cut short is
                // left out; reading is still in step.
                if (FDataSize < 0 || qint64(item.DataOffset) + 4 <= FDataSize) keys.push_back({folder + text, item});
                else allSound = false;
                pos = next + kRecordSize;
                continue;
            }
            allSound = false;
            // A damaged record, or a name under a damaged folder: when what
            // follows reads on in step, only this entry is lost.
            if (next + kRecordSize <= b.size() && readsOn(next + kRecordSize)) pos = next + kRecordSize;
            else pos = resync(pos + 1, folder);
        }
        return allSound;
    }

private:
    const QByteArray& b;
    qint64 FDataSize;

    // A text at `at`: a 2-byte length and as many bytes of UTF-8 (no NUL, which
    // the writer never stores). `next` is the position after it.
    bool readText(qsizetype at, QString& text, qsizetype& next) const
    {
        if (at + 2 > b.size()) return false;
        const qsizetype length = qFromLittleEndian<quint16>(b.constData() + at);
        if (at + 2 + length > b.size()) return false;
        const QByteArray bytes = QByteArray::fromRawData(b.constData() + at + 2, length);
        if (bytes.contains('\0') || !bytes.isValidUtf8()) return false;
        text = QString::fromUtf8(bytes);
        next = at + 2 + length;
        return true;
    }

    bool readRecord(qsizetype at, TTagDatabaseItem& item) const
    {
        if (at + kRecordSize > b.size()) return false;
        TMemoryStream r(b.mid(at, kRecordSize));
        item = TTagDatabaseItem::CreateFromIndex(r, 4);
        return item.FileSize >= 0 && item.FileTime >= 1.0 && item.FileTime < kLastDay;
    }

    // A live key is a full path; a dead one is empty (an empty name after the
    // empty folder that the writer puts first).
    static bool soundKey(const QString& folder, const QString& name)
    {
        if (name.isEmpty()) return folder.isEmpty();
        return folder.startsWith(QChar('/'));
    }

    // A file-name text with a sound record at `at`.
    bool nameEntryAt(qsizetype at) const
    {
        QString name;
        qsizetype next = 0;
        TTagDatabaseItem item;
        return readText(at, name, next) && !name.isEmpty() && !isFolderText(name) && readRecord(next, item);
    }

    // A folder text as the writer makes it ("/" at both ends) followed by a sound entry.
    bool folderEntryAt(qsizetype at, QString& folder, qsizetype& next) const
    {
        if (at + 3 > b.size() || b[at + 2] != '/') return false;
        const qsizetype length = qFromLittleEndian<quint16>(b.constData() + at);
        if (length == 0 || at + 2 + length > b.size() || b[at + 1 + length] != '/') return false;
        return readText(at, folder, next) && nameEntryAt(next);
    }

    // True when reading at `at` goes on soundly: the end, or a sound entry.
    bool readsOn(qsizetype at) const
    {
        QString folder;
        qsizetype next = 0;
        return at == b.size() || nameEntryAt(at) || folderEntryAt(at, folder, next);
    }

    // The position after the next folder text from `from` on that is followed
    // by a sound entry, which becomes the current folder; the end when none is left.
    qsizetype resync(qsizetype from, QString& folder) const
    {
        for (qsizetype at = from; at + 2 < b.size(); ++at) {
            qsizetype next = 0;
            if (folderEntryAt(at, folder, next)) return next;
        }
        return b.size();
    }
};

} // namespace

QByteArray TagCacheIndexHead()
{
    QByteArray head(16, 0);
    head[0] = char(TagCacheIndexVersion);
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

void TTagDatabase::ReadIndex(const QString& indexPath)
{
    std::lock_guard lock(FMutex);
    TFileStream file(indexPath, fmOpenRead | fmShareDenyWrite);
    TMemoryStream stream;
    stream.LoadFromStream(file);
    const QByteArray bytes = stream.Bytes();
    if (bytes.size() < 16) throw EReadError(QStringLiteral("The tag cache index ends inside its head"));
    FIndexVersion = quint8(bytes[0]);
    FKeys.clear();
    const qint64 dataSize = !FDataPath.isEmpty() && QFileInfo::exists(FDataPath) ? QFileInfo(FDataPath).size() : -1;
    if (FIndexVersion >= 3) {
        // What was left out is gone from the index the next closing writes.
        if (!TIndexReader(bytes, dataSize).Read(FKeys)) FChanged = true;
        return;
    }
    // The old form: a count, the records, then the keys as lines.
    const quint32 count = qFromLittleEndian<quint32>(bytes.constData() + 12);
    if (qint64(count) * 16 <= bytes.size() - 16) {
        QByteArray rest = bytes.mid(16 + qsizetype(count) * 16);
        if (rest.startsWith("\xEF\xBB\xBF")) rest.remove(0, 3);
        TStringList lines;
        lines.SetText(QString::fromUtf8(rest));
        if (lines.Count() == int(count)) {
            stream.SetPosition(16);
            for (int i = 0; i < lines.Count(); ++i)
                FKeys.push_back({lines[i], TTagDatabaseItem::CreateFromIndex(stream, 0)});
            return;
        }
    }
    // Not an old index after all: its version byte may be what was damaged.
    // Read as the current form, it keeps what reads soundly; an old index that
    // does not add up is dropped whole.
    FChanged = true;
    std::vector<TTagDatabaseEntry> current;
    TIndexReader(bytes, dataSize).Read(current);
    if (!current.empty()) {
        FKeys = std::move(current);
        FIndexVersion = 3;
    }
}

void TTagDatabase::WriteIndex(const QString& indexPath)
{
    std::lock_guard lock(FMutex);
    if (!FChanged) return;
    SettleDead(FKeys);
    SortKeys();
    TMemoryStream out;
    out.WriteBytes(TagCacheIndexHead());
    TMemoryStream work;
    TStringList workList;
    QString previous = QStringLiteral(">");   // no folder equals it: the first entry writes its folder
    for (const auto& e : FKeys) WriteIndexEntry(out, e.Key, e.Item, 0, previous, work, workList);
    AtomicWriteFile(indexPath, out.Bytes());
}
