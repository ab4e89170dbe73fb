#pragma once
// The persistent tag cache: a data file of serialised tag models and an index
// mapping each file path to its size, modification time and record offset.
// A file whose size and time are unchanged is rebuilt from its record instead of
// being parsed again. Entries are only ever appended to the data file; dropped
// entries stay in the key list with an empty key (dead) until packing leaves
// them out. The tags of the open files are stored when the database closes.
//
// One mutex guards the key list, the data stream and the packing thread's
// reads. A lookup holds it; the record it found is read afterwards without it,
// through a second handle on the data file, whose bytes do not change while it
// is open (records are only appended when the cache closes, and a packed data
// file replaces it only then). A reader looking up many files takes the lock
// once for a whole chunk of them (LookupCachedFiles).
//
// Keys are full "/" paths compared exactly (case-sensitive, as the file system
// compares names). In the index a text holding "/" is a folder text; file names
// never hold one.
#include "platform/datetime.h"
#include "platform/streams.h"
#include "platform/stringlist.h"

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <QString>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class TTagList;
class TMemIniFile;
class TThreadPackDB;

// The cache's data file as it was opened, kept open to read records again
// later: a model rebuilt from the cache keeps only where its record lies and
// reads it once more when its lines are first made, so thousands of files
// opened from the cache hold no record bytes meanwhile. The bytes read here do
// not change while the file is open: records are only appended, and a packed
// or new data file takes the data file's name as a file of its own.
class TTagCacheRecordFile {
public:
    // Takes ownership of the descriptor.
    explicit TTagCacheRecordFile(int fd);
    ~TTagCacheRecordFile();
    TTagCacheRecordFile(const TTagCacheRecordFile&) = delete;
    TTagCacheRecordFile& operator=(const TTagCacheRecordFile&) = delete;
    // The `length` bytes at `offset`; false when they cannot all be read.
    bool Read(qint64 offset, qsizetype length, QByteArray& bytes) const;
    // The record of the entry at `offset` (its bytes after the length field),
    // in a data file of `dataSize` bytes; false when its length field does not
    // fit the data file or the read falls short. Any thread may call it at
    // any time: each thread reads through a window of its own, so records
    // read in the order they lie cost a system call only now and then.
    bool ReadRecord(qint64 offset, qint64 dataSize, QByteArray& record) const;

private:
    // The bytes from `offset` on, at least `length` of them, out of the
    // calling thread's window; null when the file holds fewer.
    const char* windowAt(qint64 offset, qsizetype length) const;

    int FFd;
    quint64 FSerial;   // tells this file from one made later at the same address
};

// Where a record read from the cache lies in its data file.
struct TTagCacheRecordPlace {
    std::shared_ptr<const TTagCacheRecordFile> File;
    qint64 At = 0;   // the record's first byte, after its length field
};

// One file of a lookup of several at once (TTagDatabase::LookupCachedFiles).
struct TTagCacheQuery {
    QString Path;
    TDateTime FileTime = 0;
    qint64 FileSize = 0;
    qint64 Offset = -1;   // out: the entry's length field in the data file; -1 on a miss
};

class TTagDatabaseItem {
public:
    TTagDatabaseItem() = default;
    TTagDatabaseItem(TDateTime fileTime, qint64 fileSize, quint32 dataOffset)
        : FileTime(fileTime), FileSize(fileSize), DataOffset(dataOffset) {}
    // Reads a 20-byte record (version 3 and above) or a 16-byte old record.
    // Raises EReadError when the record is cut short.
    static TTagDatabaseItem CreateFromIndex(TStream& stream, int version);
    // Writes the 20-byte record; offset 0 means the item's own offset.
    void WriteIndexRecord(TStream& stream, quint32 offset = 0) const;

    TDateTime FileTime = 0;
    qint64 FileSize = 0;
    quint32 DataOffset = 0;
};

struct TTagDatabaseEntry {
    QString Key;   // empty for a dead entry
    TTagDatabaseItem Item;
    // Dropped but still at its place with its key: the list keeps such
    // entries only until it is read as a whole (see TTagDatabase::MakeDead).
    bool Dead = false;
};

// The four texts that describe how tags are mapped when files are read; a
// change makes the cached records of the affected kinds stale.
struct TTagCacheMapping {
    QString ID3user, FLAC, MP4, CUE;
};

// What the database takes from the program around it. Set by the main window;
// every member may be left empty (no mapping check, nothing stored at closing).
struct TTagCacheHost {
    std::function<TTagCacheMapping()> CurrentMapping;
    TMemIniFile* Settings = nullptr;   // records the mapping texts and the program version
    // Kind code of a path: by name alone, or by content when `sniff` is set.
    std::function<quint16(const QString& path, bool sniff)> DetectFileKind;
    // Read at closing: false when the options turn the cache off.
    std::function<bool()> StoreAllowed;
    // The tag models of every open file, collected at closing.
    std::function<QList<TTagList*>()> OpenFiles;
    // The serialised tag model stored as the file's cache record.
    std::function<QByteArray(const TTagList&)> SaveRecord;
    // Called when packing has written a packed pair ("Database: Pack Done").
    std::function<void()> PackDone;
    // Packing's test whether a cached file is gone from a disk that can be
    // reached now (such entries are left out of the pack); when empty, the
    // file system answers. Runs on the packing thread.
    std::function<bool(const QString& path)> FileIsGone;
};

// Change flags of the mapping check.
enum : quint16 {
    tcStaleID3 = 0x01,
    tcStaleFLAC = 0x02,
    tcStaleMP4 = 0x04,
    tcStaleCUE = 0x08,
};

// The version byte of the indexes written here. From version 5 on, the
// record of a FLAC image read with a cue sheet beside it holds the sheet's
// stamps; such records of older indexes are dropped as the cache opens.
constexpr quint8 TagCacheIndexVersion = 5;

// Writes one entry of an index: the folder text when the folder differs from
// `previousFolder` (which then becomes it), the file name and the record with
// `offset` (0: the item's own). The index head is 16 bytes: 4, then zeros.
QByteArray TagCacheIndexHead();
void WriteIndexEntry(TStream& index, const QString& key, const TTagDatabaseItem& item, quint32 offset,
                     QString& previousFolder, TMemoryStream& work, TStringList& workList);

// File names of the pair and the packed pair, derived from the data file path.
QString TagCacheIndexPath(const QString& dataPath);
QString TagCachePackDataPath(const QString& dataPath);

class TTagDatabase {
public:
    TTagDatabase();
    // Closes the cache: waits for packing, swaps in a finished packed pair,
    // stores the tags of the open files and rewrites the index.
    ~TTagDatabase();
    TTagDatabase(const TTagDatabase&) = delete;
    TTagDatabase& operator=(const TTagDatabase&) = delete;

    TTagCacheHost Host;

    // Opens "<folder>/VELKOR/Orvandelle/history.dat" and its index. Damaged
    // entries are left out and the rest kept; an index that cannot be read at
    // all starts the cache empty. Never raises.
    void Open(const QString& folder);
    bool IsOpen() const;

    // Reads an index into the key list, keeping every entry that reads soundly
    // and leaving out damaged ones (which marks the list changed). Raises only
    // when the index cannot be opened or is shorter than its head.
    void ReadIndex(const QString& indexPath);
    // Writes the key list as an index (version 4) when it changed; the old
    // index stays until the new one is complete.
    void WriteIndex(const QString& indexPath);
    quint16 CheckMapping();

    // Index of the path's entry when it is valid for that size and time, with
    // the data stream at the entry; -1 otherwise (an invalid entry is dropped).
    int LookupCachedFile(const QString& path, TDateTime fileTime, qint64 fileSize);
    // Lookup and record read in one step: the record bytes (without the
    // length field) of a valid entry, and its index at the lookup; -1 on a
    // miss. An entry whose length field does not fit the data file is
    // dropped. `place`, when given, receives where the record lies, for
    // reading it again. The lookup holds the lock; the record is read from
    // the data file the lookup found it in, outside the lock, so that several
    // threads can look files up at once.
    int ReadCachedRecord(const QString& path, TDateTime fileTime, qint64 fileSize, QByteArray& record,
                         TTagCacheRecordPlace* place = nullptr);
    // The lookups of several files under one lock, for a reader that takes a
    // folder's files a chunk at a time: each query's Offset is set where its
    // valid entry lies (invalid entries are dropped as by LookupCachedFile).
    // `file` and `dataSize` receive the data file to read the records from,
    // with ReadFoundRecord, outside the lock. False when the data file has no
    // second handle to read through: nothing was looked up, and
    // ReadCachedRecord serves each file instead.
    bool LookupCachedFiles(std::vector<TTagCacheQuery>& queries, std::shared_ptr<const TTagCacheRecordFile>& file,
                           qint64& dataSize);
    // The record of a query that LookupCachedFiles found. An entry whose
    // record cannot be read is dropped (unless it changed meanwhile) and false
    // returned. Takes the lock only then.
    bool ReadFoundRecord(const TTagCacheQuery& query, const std::shared_ptr<const TTagCacheRecordFile>& file,
                         qint64 dataSize, QByteArray& record, TTagCacheRecordPlace* place = nullptr);
    bool StoreFileTags(TTagList& model, TStream& data);
    // Stores one record for a path (the core of StoreFileTags).
    bool StoreRecord(const QString& path, TDateTime fileTime, qint64 fileSize, const QByteArray& record,
                     TStream& data);
    void DeleteEntry(const QString& path);
    void DeleteEntryAt(int index);
    void StartPackThread();
    // Asks a running packing thread to stop soon, without waiting for it. A
    // stopped pack leaves no packed pair, so the cache stays as it was.
    void StopPacking();
    // Waits until a started packing thread has ended.
    void WaitForPackThread();

    // Snapshot of the key list (tests, diagnostics).
    std::vector<TTagDatabaseEntry> Entries() const;
    bool Changed() const { return FChanged; }
    int IndexVersion() const { return FIndexVersion; }
    QString DataPath() const;

private:
    friend class TThreadPackDB;
    void SortKeys();
    int FindKey(const QString& path) const;
    void MakeDead(int index);
    // Moves the dropped entries of `keys` to the front with empty keys, as
    // dead entries stand when the list is read as a whole or written.
    static void SettleDead(std::vector<TTagDatabaseEntry>& keys);
    // Drops the entries of an index before version 5 whose file is a FLAC
    // image with a cue sheet beside it (their records lack the sheet's stamps).
    void DropImagesStoredWithoutSheetStamps();
    int LookupLocked(const QString& path, TDateTime fileTime, qint64 fileSize);
    void DiscardCache(const QString& dataPath);
    // Packing's read of one live entry: its item and record, when the key is
    // still there and its length field fits the data file.
    bool ReadRecordAt(const QString& key, TTagDatabaseItem& item, QByteArray& record);
    // Reads the record at the data stream's position; false when its length
    // field does not fit the data file or the read falls short.
    bool readRecordLocked(QByteArray& record);
    void Close();
    void StoreOpenFiles(quint16 flags);
    // A new, empty data file. An old one is removed first rather than cut
    // short, so that records still being read from it stay as they were.
    void CreateDataFile(const QString& dataPath);

    mutable std::recursive_mutex FMutex;
    std::unique_ptr<TFileStream> FData;
    // The data file opened for reading records again (null while none is open).
    std::shared_ptr<const TTagCacheRecordFile> FRecordFile;
    QString FDataPath;
    // Size of the data file while it is open for reading: the file is only
    // written at closing, so lookups need not ask the system for it each time.
    qint64 FDataSize = 0;
    std::vector<TTagDatabaseEntry> FKeys;
    // Where FindKey found its last key: only a hint, checked before use.
    mutable size_t FLastFound = 0;
    bool FChanged = false;
    int FIndexVersion = 0;
    std::unique_ptr<TThreadPackDB> FPackThread;
    // Keys dropped while packing ran: the packed pair may still hold them, so
    // they are dropped again once it is swapped in.
    QStringList FDroppedSincePack;
};

// Completes a swap of the packed pair into the cache pair that a crash may
// have interrupted, or swaps in a finished packed pair. The packed index only
// exists once its data file is complete, so the pair it names is consistent.
// Returns false when the data file could not be replaced.
bool SwapInPackedPair(const QString& dataPath);
