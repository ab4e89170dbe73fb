#include "model/filekind.h"
#include "model/support/modelenv.h"
#include "model/recordlines.h"
#include "model/tagdatabase.h"
#include "model/taglist.h"
#include "model/threadpackdb.h"
#include "platform/memini.h"
#include "support/testsupport.h"

#include <QDir>
#include <QMap>
#include <QElapsedTimer>
#include <QThread>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>
#include <atomic>
#include <memory>

namespace {

constexpr double kDay = 45000.5;   // a date-time in 2023
constexpr double kSecond = 1.0 / 86400.0;

struct Cache {
    QTemporaryDir dir;
    QString folder;
    std::vector<std::unique_ptr<TTagList>> models;

    Cache()
    {
        folder = dir.path();
        QDir().mkpath(folder + "/VELKOR/Orvandelle");
    }
    QString DataPath() const { return folder + "/VELKOR/Orvandelle/history.dat"; }
    QString IndexPath() const { return folder + "/VELKOR/Orvandelle/history.idx"; }

    TTagList* Model(const QString& path, qint64 size, double time, quint16 kind = 1)
    {
        models.push_back(std::make_unique<TTagList>());
        TTagList* m = models.back().get();
        m->FileName = path;
        m->FileSize = size;
        m->FileAgeAtRead = time;
        m->Kind = kind;
        return m;
    }
    std::unique_ptr<TTagDatabase> OpenDb(QList<TTagList*> store = {})
    {
        auto db = std::make_unique<TTagDatabase>();
        db->Host.StoreAllowed = [] { return true; };
        db->Host.OpenFiles = [store] { return store; };
        db->Host.SaveRecord = [](const TTagList& m) { return ("record of " + m.FileName).toUtf8(); };
        db->Open(folder);
        return db;
    }
    // Stores `n` files spread over a few folders and closes the cache.
    void Fill(int n)
    {
        QList<TTagList*> files;
        for (int i = 0; i < n; ++i)
            files << Model(QString("/music/folder%1/Track %2:\\x.flac").arg(i % 7).arg(i), 1000 + i, kDay + i);
        OpenDb(files).reset();
    }
};

} // namespace

TEST(TagCache, EmptyKeyListWritesOnlyTheHeadAndDeadEntriesStayEmptyTexts)
{
    Cache c;
    auto db = c.OpenDb();
    ASSERT_TRUE(db->IsOpen());
    db->DeleteEntry("/nothing");   // changes nothing
    EXPECT_FALSE(db->Changed());
    db.reset();
    EXPECT_FALSE(QFile::exists(c.IndexPath()));
    // A discarded (garbage) index leaves an empty, changed list: the head alone is written.
    WriteAll(c.IndexPath(), QByteArray(1, char(TagCacheIndexVersion)) + QByteArray(15, 0) + "\xFF\xFF");
    c.OpenDb().reset();
    EXPECT_EQ(ReadAll(c.IndexPath()), QByteArray(1, char(TagCacheIndexVersion)) + QByteArray(15, 0));

    TTagDatabase dead;
    TMemoryStream data;
    dead.StoreRecord("/a/b", kDay, 1, "r", data);
    dead.DeleteEntry("/a/b");
    QTemporaryDir d;
    dead.WriteIndex(d.filePath("x.idx"));
    const QByteArray idx = ReadAll(d.filePath("x.idx"));
    // The empty folder text, the empty name, then the record.
    EXPECT_EQ(idx.mid(16, 4), QByteArray(4, 0));
    EXPECT_EQ(idx.size(), 16 + 2 + 2 + 20);
}

// Dropped entries stay at their place until the list is read or written as a
// whole: a path dropped and stored again is found with its new record, its
// neighbours stay found, and the dropped ones come first with empty keys.
TEST(TagCache, EntriesDroppedAndStoredAgainAreFoundAndListedDeadFirst)
{
    TTagDatabase db;
    TMemoryStream data;
    const auto path = [](int i) { return QString("/m/%1.mp3").arg(i, 3, 10, QChar('0')); };
    for (int i = 0; i < 100; ++i) db.StoreRecord(path(i), kDay + i, 100 + i, "r", data);
    for (int i = 0; i < 100; i += 2) db.DeleteEntry(path(i));
    db.StoreRecord(path(10), kDay, 7, "again", data);
    db.DeleteEntry(path(10));   // the stored-again entry, not the old one
    db.StoreRecord(path(10), kDay, 8, "third", data);
    db.StoreRecord(path(11), kDay, 9, "replaced", data);

    const std::vector<TTagDatabaseEntry> entries = db.Entries();
    QMap<QString, qint64> live;
    for (const TTagDatabaseEntry& e : entries)
        if (!e.Key.isEmpty()) {
            EXPECT_FALSE(live.contains(e.Key)) << "one live entry per path: " << e.Key.toStdString();
            live.insert(e.Key, e.Item.FileSize);
        }
    for (int i = 0; i < 100; ++i) {
        const qint64 size = i == 10 ? 8 : i == 11 ? 9 : i % 2 == 1 ? 100 + i : -1;
        EXPECT_EQ(live.value(path(i), -1), size) << i;
    }
    ASSERT_EQ(entries.size(), 100u + 3u);   // three stores of paths already there
    const size_t dead = 50 + 1 + 1;   // the even ones (the first 10 among them), the second 10, the first 11
    for (size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].Key.isEmpty(), i < dead) << i;
        EXPECT_FALSE(entries[i].Dead) << i;
        if (i > dead) {
            EXPECT_LT(entries[i - 1].Key, entries[i].Key) << i;
        }
    }
}

TEST(TagCache, OpeningMakesTheCacheFolderWhereNoneIsYet)
{
    Cache c;
    QDir(c.folder + "/VELKOR").removeRecursively();
    QList<TTagList*> store{c.Model("/music/a.mp3", 100, kDay)};
    auto db = c.OpenDb(store);
    ASSERT_TRUE(db->IsOpen());
    db.reset();
    EXPECT_TRUE(QFile::exists(c.IndexPath()));
    EXPECT_GE(c.OpenDb()->LookupCachedFile("/music/a.mp3", kDay, 100), 0);
}

TEST(TagCache, IndexLayoutIsByteForByte)
{
    TTagDatabase db;
    TMemoryStream data;
    db.StoreRecord("/m/a.mp3", 1.5, 300, "xyz", data);
    db.StoreRecord("/m/b.mp3", 2.0, 400, "q", data);
    QTemporaryDir d;
    db.WriteIndex(d.filePath("h.idx"));
    QByteArray expect = QByteArray(1, char(TagCacheIndexVersion)) + QByteArray(15, 0);
    const auto text = [](const QByteArray& t) { return QByteArray(1, char(t.size())) + QByteArray(1, 0) + t; };
    const auto rec = [](qint64 size, double time, quint32 off) {
        QByteArray r(20, 0);
        memcpy(r.data(), &size, 8);
        memcpy(r.data() + 8, &time, 8);
        memcpy(r.data() + 16, &off, 4);
        return r;
    };
    expect += text("/m/") + text("a.mp3") + rec(300, 1.5, 0) + text("b.mp3") + rec(400, 2.0, 7);
    EXPECT_EQ(ReadAll(d.filePath("h.idx")), expect);
    EXPECT_EQ(data.Bytes(), QByteArray("\x07\0\0\0xyz\x05\0\0\0q", 12));
}

TEST(TagCache, RoundTripOfManyRecordsAndTheTimeTolerance)
{
    Cache c;
    c.Fill(500);
    auto db = c.OpenDb();
    ASSERT_EQ(db->Entries().size(), 500u);
    QByteArray record;
    for (int i = 0; i < 500; ++i) {
        const QString path = QString("/music/folder%1/Track %2:\\x.flac").arg(i % 7).arg(i);
        ASSERT_GE(db->ReadCachedRecord(path, kDay + i + 4.9 * kSecond, 1000 + i, record), 0) << i;
        EXPECT_EQ(record, ("record of " + path).toUtf8());
    }
    const QString p0 = "/music/folder0/Track 0:\\x.flac";
    EXPECT_LT(db->ReadCachedRecord("/music/folder0/track 0:\\x.flac", kDay, 1000, record), 0);   // case counts
    EXPECT_LT(db->ReadCachedRecord(p0, kDay + 5.0 * kSecond, 1000, record), 0);
    EXPECT_LT(db->ReadCachedRecord(p0, kDay, 1000, record), 0);   // the miss dropped the entry
    const QString p1 = "/music/folder1/Track 1:\\x.flac";
    EXPECT_LT(db->ReadCachedRecord(p1, kDay + 1, 999, record), 0);
    EXPECT_TRUE(db->Entries()[0].Key.isEmpty());
    EXPECT_TRUE(db->Changed());
    db.reset();
    // Dead entries survive in the index until packing.
    auto again = c.OpenDb();
    EXPECT_EQ(again->Entries().size(), 500u);
    EXPECT_TRUE(again->Entries()[1].Key.isEmpty());
}

// A reader looks up a chunk of a folder's files at once and reads their
// records afterwards: it must get the same answers as one lookup per file.
TEST(TagCache, ALookupOfSeveralFilesAnswersEachAsASingleLookupWould)
{
    Cache c;
    c.Fill(20);
    auto db = c.OpenDb();
    const auto path = [](int i) { return QString("/music/folder%1/Track %2:\\x.flac").arg(i % 7).arg(i); };
    std::vector<TTagCacheQuery> queries{
        {path(3), kDay + 3 + 4.9 * kSecond, 1003},   // within the time tolerance
        {"/music/folder0/none.flac", kDay, 1000},    // never stored
        {path(4), kDay + 4, 999},                    // its size changed: dropped
        {path(5), kDay + 5, 1005},
    };
    std::shared_ptr<const TTagCacheRecordFile> file;
    qint64 dataSize = 0;
    ASSERT_TRUE(db->LookupCachedFiles(queries, file, dataSize));
    EXPECT_EQ(dataSize, QFileInfo(c.DataPath()).size());
    EXPECT_GE(queries[0].Offset, 0);
    EXPECT_EQ(queries[1].Offset, -1);
    EXPECT_EQ(queries[2].Offset, -1);
    EXPECT_GT(queries[3].Offset, queries[0].Offset);
    QByteArray record;
    for (const int q : {0, 3}) {
        TTagCacheRecordPlace place;
        ASSERT_TRUE(db->ReadFoundRecord(queries[size_t(q)], file, dataSize, record, &place)) << q;
        EXPECT_EQ(record, ("record of " + queries[size_t(q)].Path).toUtf8()) << q;
        EXPECT_EQ(place.At, queries[size_t(q)].Offset + 4);
    }
    EXPECT_FALSE(db->ReadFoundRecord(queries[1], file, dataSize, record));
    EXPECT_LT(db->ReadCachedRecord(path(4), kDay + 4, 1004, record), 0) << "the stale entry was dropped";
    // A record that does not fit where the lookup found it is a miss, and its entry is dropped.
    TTagCacheQuery cut = queries[3];
    EXPECT_FALSE(db->ReadFoundRecord(cut, file, cut.Offset + 8, record));
    EXPECT_LT(db->ReadCachedRecord(path(5), kDay + 5, 1005, record), 0);
}

TEST(TagCache, ARecordStaysReadableWhereItLayAfterTheCacheStartsANewDataFile)
{
    Cache c;
    c.Fill(3);
    auto db = c.OpenDb();
    const QString path = "/music/folder1/Track 1:\\x.flac";
    QByteArray record;
    TTagCacheRecordPlace place;
    ASSERT_GE(db->ReadCachedRecord(path, kDay + 1, 1001, record, &place), 0);
    ASSERT_TRUE(place.File);
    QByteArray again;
    ASSERT_TRUE(place.File->Read(place.At, record.size(), again));
    EXPECT_EQ(again, record);
    EXPECT_FALSE(place.File->Read(place.At, record.size() + 4096, again));   // past the end
    db.reset();
    // Without its index the cache starts over with an empty data file; the
    // records already read keep their bytes all the same.
    ASSERT_TRUE(QFile::remove(c.IndexPath()));
    auto fresh = c.OpenDb();
    EXPECT_EQ(QFileInfo(c.DataPath()).size(), 0);
    ASSERT_TRUE(place.File->Read(place.At, record.size(), again));
    EXPECT_EQ(again, record);
}

// Records are read outside the cache's lock, each thread through a window of
// its own on the data file: threads looking files up at once, and caches
// whose records lie at the same places, must never get each other's bytes.
TEST(TagCache, LookupsFromSeveralThreadsAndCachesEachGetTheirOwnRecords)
{
    constexpr int n = 400;
    const auto path = [](const char* top, int i) { return QString("/%1/folder%2/Track %3.flac").arg(top).arg(i % 7).arg(i); };
    Cache a, b;
    for (auto [cache, top] : {std::pair{&a, "music"}, std::pair{&b, "other"}}) {
        QList<TTagList*> files;
        for (int i = 0; i < n; ++i) files << cache->Model(path(top, i), 1000 + i, kDay + i);
        cache->OpenDb(files).reset();
    }
    auto db = a.OpenDb();
    std::atomic<int> wrong{0}, missed{0};
    std::vector<std::unique_ptr<QThread>> threads;
    const int steps[] = {1, 3, 7, 9};
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back(QThread::create([&, t] {
            QByteArray record;
            for (int k = 0; k < n; ++k) {
                const int i = (k * steps[t] + t * 97) % n;   // a different order on each thread
                if (db->ReadCachedRecord(path("music", i), kDay + i, 1000 + i, record) < 0) ++missed;
                else if (record != ("record of " + path("music", i)).toUtf8()) ++wrong;
            }
        }));
        threads.back()->start();
    }
    for (auto& t : threads) t->wait();
    EXPECT_EQ(missed.load(), 0);
    EXPECT_EQ(wrong.load(), 0);
    // The other cache's records lie at the same places in a file of the same size.
    auto other = b.OpenDb();
    QByteArray record;
    for (const int i : {0, 1, n / 2, n - 1}) {
        ASSERT_GE(other->ReadCachedRecord(path("other", i), kDay + i, 1000 + i, record), 0) << i;
        EXPECT_EQ(record, ("record of " + path("other", i)).toUtf8()) << i;
        ASSERT_GE(db->ReadCachedRecord(path("music", i), kDay + i, 1000 + i, record), 0) << i;
        EXPECT_EQ(record, ("record of " + path("music", i)).toUtf8()) << i;
    }
}

TEST(TagCache, OnlyUntouchedModelsAreStoredAtClosing)
{
    Cache c;
    TTagList* plain = c.Model("/m/plain.mp3", 10, kDay);
    TTagList* fromCache = c.Model("/m/cached.mp3", 10, kDay);
    fromCache->FromCache = true;
    TTagList* edited = c.Model("/m/edited.mp3", 10, kDay);
    edited->SetEditFlag(TagEdited);
    TTagList* noTime = c.Model("/m/notime.mp3", 10, 0);
    TTagList* other = c.Model("/m/x.wav", 10, kDay, 0);
    c.OpenDb({plain, fromCache, edited, noTime, other}).reset();
    auto db = c.OpenDb();
    ASSERT_EQ(db->Entries().size(), 1u);
    EXPECT_EQ(db->Entries()[0].Key, QString("/m/plain.mp3"));
}

TEST(TagCache, DamagedFilesGiveACleanMissOrAnEmptyCache)
{
    // `kept`: how many entries are still served at least (the sound ones).
    const struct { const char* what; int which; int kept; } cases[] = {
        {"truncated index", 0, 19}, {"truncated data", 1, 8}, {"garbage index", 2, 0},
        {"garbage record length", 3, 19}, {"no data file", 4, 0}, {"data cut short while open", 5, 8}};
    for (const auto& k : cases) {
        Cache c;
        c.Fill(20);
        QByteArray idx = ReadAll(c.IndexPath());
        QByteArray dat = ReadAll(c.DataPath());
        switch (k.which) {
        case 0: WriteAll(c.IndexPath(), idx.left(idx.size() - 7)); break;
        case 1: WriteAll(c.DataPath(), dat.left(dat.size() / 2)); break;
        case 2: WriteAll(c.IndexPath(), idx.left(16) + QByteArray(200, '\xEE')); break;
        case 3: dat.replace(0, 4, QByteArray("\xFF\xFF\xFF\x7F", 4)); WriteAll(c.DataPath(), dat); break;
        case 4: QFile::remove(c.DataPath()); break;
        }
        auto db = c.OpenDb();
        ASSERT_TRUE(db->IsOpen()) << k.what;
        if (k.which == 5) WriteAll(c.DataPath(), dat.left(dat.size() / 2));
        QByteArray record;
        int hits = 0;
        for (int i = 0; i < 20; ++i) {
            const QString path = QString("/music/folder%1/Track %2:\\x.flac").arg(i % 7).arg(i);
            if (db->ReadCachedRecord(path, kDay + i, 1000 + i, record) >= 0) {
                ++hits;
                EXPECT_EQ(record, ("record of " + path).toUtf8()) << k.what;
            }
        }
        EXPECT_LT(hits, 20) << k.what;
        EXPECT_GE(hits, k.kept) << k.what;
        // The next closing leaves a consistent pair behind.
        db.reset();
        auto next = c.OpenDb();
        for (const auto& e : next->Entries())
            if (!e.Key.isEmpty()) {
                EXPECT_LT(qint64(e.Item.DataOffset), QFileInfo(c.DataPath()).size()) << k.what;
            }
    }
}

// Every single damaged byte of either file, in several forms: the entries the
// damage does not touch are still served, and never with another's record.
TEST(TagCache, OneDamagedByteCostsOnlyTheEntriesItTouches)
{
    constexpr int n = 12;   // three folders of four files
    const auto path = [](int i) { return QString("/music/folder%1/Track %2.flac").arg(i % 3).arg(i); };
    Cache c;
    QList<TTagList*> files;
    for (int i = 0; i < n; ++i) files << c.Model(path(i), 1000 + i, kDay + i);
    c.OpenDb(files).reset();
    const QByteArray index = ReadAll(c.IndexPath());
    const QByteArray data = ReadAll(c.DataPath());
    // Where each entry's bytes lie in the data file, in the order they were stored.
    std::vector<qsizetype> starts;
    for (qsizetype at = 0; at < data.size(); at += qFromLittleEndian<quint32>(data.constData() + at)) starts.push_back(at);
    ASSERT_EQ(starts.size(), size_t(n));

    // One byte is changed in place and put back after each try.
    const auto patch = [](const QString& file, qsizetype at, char value) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.seek(at);
        f.write(&value, 1);
    };
    for (const bool inIndex : {true, false}) {
        const QString file = inIndex ? c.IndexPath() : c.DataPath();
        const QByteArray& original = inIndex ? index : data;
        for (qsizetype at = 0; at < original.size(); ++at) {
            for (const char flip : {'\x01', '\x80', '\xFF'}) {
                patch(file, at, char(original[at] ^ flip));
                auto db = std::make_unique<TTagDatabase>();
                db->Open(c.folder);
                ASSERT_TRUE(db->IsOpen());
                // The data entry whose record text holds the damaged byte, in
                // storage order (none when the byte is a length field).
                int hit = inIndex ? -1 : int(std::upper_bound(starts.begin(), starts.end(), at) - starts.begin()) - 1;
                if (hit >= 0 && at < starts[size_t(hit)] + 4) hit = -1;
                int served = 0;
                QByteArray record;
                for (int i = 0; i < n; ++i) {
                    if (db->ReadCachedRecord(path(i), kDay + i, 1000 + i, record) < 0) continue;
                    ++served;
                    // A damaged record text is served at this level: the record
                    // reader checks it (see the record test below).
                    if (i != hit) {
                        EXPECT_EQ(record, ("record of " + path(i)).toUtf8()) << inIndex << " " << at << " " << int(flip);
                    }
                }
                // Index damage costs at most one folder's entries; data damage
                // the damaged entry and the one before it, whose end it blurs.
                EXPECT_GE(served, inIndex ? n - 4 : n - 2) << (inIndex ? "index " : "data ") << at << " " << int(flip);
                patch(file, at, original[at]);
                if (QFileInfo(c.DataPath()).size() != data.size()) WriteAll(c.DataPath(), data);   // a cache started anew
            }
        }
    }
}

class TagCacheRecord : public ModelTest {};

TEST_F(TagCacheRecord, DamagedRecordsAreReadFromTheFileInstead)
{
    TTagList m;
    m.Kind = fkFLAC;
    m.Add("TIT2=Title");
    TMemoryStream good;
    m.SaveToCacheStream(good);
    const QByteArray bytes = good.Bytes();
    const auto loads = [](const QByteArray& record) {
        TMemoryStream stream(record);
        TTagList back;
        return back.LoadFromCacheStream(stream);
    };
    ASSERT_TRUE(loads(bytes));
    const struct { const char* what; QByteArray record; } cases[] = {
        {"unknown kind", QByteArray(bytes).replace(12, 2, QByteArray("\x10\0", 2))},
        {"kind 0", QByteArray(bytes).replace(12, 2, QByteArray(2, 0))},
        {"no byte-order mark", QByteArray(bytes).remove(20, 3)},
        {"text that is no UTF-8", QByteArray(bytes).replace(bytes.indexOf("Title"), 1, "\xD4")},
    };
    for (const auto& k : cases) EXPECT_FALSE(loads(k.record)) << k.what;
}

TEST(TagCache, PackingKeepsExactlyTheLiveEntries)
{
    Cache c;
    // Ten real files in a real folder; two become dead, one is deleted from disk.
    const QString music = c.dir.filePath("music");
    QDir().mkpath(music);
    QList<TTagList*> files;
    for (int i = 0; i < 10; ++i) {
        const QString path = QString("%1/%2.mp3").arg(music).arg(i);
        WriteAll(path, "x");
        files << c.Model(path, 1, kDay + i);
    }
    c.OpenDb(files).reset();
    QFile::remove(music + "/9.mp3");
    auto db = c.OpenDb();
    db->DeleteEntry(music + "/0.mp3");
    db->DeleteEntry(music + "/1.mp3");
    bool done = false;
    db->Host.PackDone = [&] { done = true; };
    db->StartPackThread();
    db->WaitForPackThread();
    EXPECT_TRUE(IsPackFinished());
    EXPECT_TRUE(done);
    const QString packData = TagCachePackDataPath(c.DataPath());
    ASSERT_TRUE(QFile::exists(packData));
    ASSERT_TRUE(QFile::exists(TagCacheIndexPath(packData)));
    EXPECT_EQ(ReadAll(packData).left(16), QByteArray(1, char(TagCacheIndexVersion)) + QByteArray(15, 0));
    db->StartPackThread();   // once per run
    db->DeleteEntry(music + "/2.mp3");   // dropped after packing copied it: it stays dropped
    db.reset();
    EXPECT_FALSE(QFile::exists(packData));
    auto packed = c.OpenDb();
    const auto entries = packed->Entries();
    ASSERT_EQ(entries.size(), 7u);
    EXPECT_EQ(entries[0].Item.DataOffset, 16u);
    EXPECT_TRUE(entries[0].Key.isEmpty());
    QByteArray record;
    EXPECT_LT(packed->ReadCachedRecord(music + "/2.mp3", kDay + 2, 1, record), 0);
    for (int i = 3; i < 9; ++i) {
        const QString path = QString("%1/%2.mp3").arg(music).arg(i);
        EXPECT_GE(packed->ReadCachedRecord(path, kDay + i, 1, record), 0) << i;
        EXPECT_EQ(record, ("record of " + path).toUtf8());
    }
}

TEST(TagCache, PackingWritesTheKeysItScannedEvenWhenEntriesAreDroppedMeanwhile)
{
    Cache c;
    const auto path = [](int i) { return QString("/nowhere/%1.mp3").arg(i); };
    QList<TTagList*> files;
    for (int i = 0; i < 10; ++i) files << c.Model(path(i), 1, kDay + i);
    c.OpenDb(files).reset();
    auto db = c.OpenDb();
    db->DeleteEntry(path(0));   // two dead entries make packing worth it
    db->DeleteEntry(path(1));
    // File 4 is gone from its disk; while the scan looks at file 5, file 7 is
    // dropped, which moves every entry before it one position on.
    TTagDatabase* raw = db.get();
    db->Host.FileIsGone = [&](const QString& key) {
        if (key == path(5)) raw->DeleteEntry(path(7));
        return key == path(4);
    };
    ForgetFinishedPack();
    db->StartPackThread();
    db->WaitForPackThread();
    ASSERT_TRUE(IsPackFinished());
    db.reset();   // swaps the packed pair in
    auto packed = c.OpenDb();
    QStringList keys;
    for (const auto& e : packed->Entries()) keys << e.Key;
    EXPECT_EQ(keys, (QStringList{path(2), path(3), path(5), path(6), path(8), path(9)}));
    QByteArray record;
    for (int i : {2, 3, 5, 6, 8, 9}) {
        ASSERT_GE(packed->ReadCachedRecord(path(i), kDay + i, 1, record), 0) << i;
        EXPECT_EQ(record, ("record of " + path(i)).toUtf8());
    }
}

TEST(TagCache, APackStoppedMidwayLeavesTheCacheWhole)
{
    // Stopped while it scans (at a known entry) and while it writes (whenever
    // the packed data file has appeared): after closing and opening again the
    // cache serves every live entry and none of the dropped ones, from the old
    // pair or a finished packed one, and no half-written pair is left beside it.
    const auto path = [](int i) { return QString("/nowhere/%1.mp3").arg(i); };
    const int n = 4000;
    for (const bool duringScan : {true, false}) {
        Cache c;
        QList<TTagList*> files;
        for (int i = 0; i < n; ++i) files << c.Model(path(i), 1, kDay + i);
        c.OpenDb(files).reset();
        auto db = c.OpenDb();
        for (int i = 0; i < n; i += 3) db->DeleteEntry(path(i));
        TTagDatabase* raw = db.get();
        if (duringScan)
            db->Host.FileIsGone = [&](const QString& key) {
                if (key == path(n / 2)) raw->StopPacking();
                return false;
            };
        const QString packData = TagCachePackDataPath(c.DataPath());
        ForgetFinishedPack();
        db->StartPackThread();
        if (!duringScan) {
            QElapsedTimer t;
            t.start();
            while (!QFile::exists(packData) && !IsPackFinished() && t.elapsed() < 20000) QThread::usleep(200);
            db->StopPacking();
        }
        db->WaitForPackThread();
        if (duringScan) {
            EXPECT_FALSE(QFile::exists(packData));
        }
        db.reset();
        EXPECT_FALSE(QFile::exists(packData)) << duringScan;
        EXPECT_FALSE(QFile::exists(TagCacheIndexPath(packData))) << duringScan;
        auto reopened = c.OpenDb();
        QByteArray record;
        for (int i = 0; i < n; ++i) {
            const bool live = i % 3 != 0;
            ASSERT_EQ(reopened->ReadCachedRecord(path(i), kDay + i, 1, record) >= 0, live) << i << " " << duringScan;
            if (live) {
                ASSERT_EQ(record, ("record of " + path(i)).toUtf8()) << i;
            }
        }
    }
}

TEST(TagCache, InterruptedSwapIsFinishedAtOpening)
{
    Cache c;
    c.Fill(5);
    // A packed pair whose data file already took the cache's name when the
    // program stopped: only the packed index is left beside it.
    TTagDatabase packedDb;
    TMemoryStream data;
    data.WriteBytes(QByteArray(1, char(TagCacheIndexVersion)) + QByteArray(15, 0));
    packedDb.StoreRecord("/new/one.mp3", kDay, 5, "packed", data);
    const QString packIdx = TagCacheIndexPath(TagCachePackDataPath(c.DataPath()));
    packedDb.WriteIndex(packIdx);
    WriteAll(c.DataPath(), data.Bytes());
    auto db = c.OpenDb();
    ASSERT_EQ(db->Entries().size(), 1u);
    QByteArray record;
    EXPECT_GE(db->ReadCachedRecord("/new/one.mp3", kDay, 5, record), 0);
    EXPECT_EQ(record, QByteArray("packed"));
    EXPECT_FALSE(QFile::exists(packIdx));
    db.reset();

    // A packing cut off before its index was complete leaves a data file alone:
    // it is removed and the cache pair stays as it was.
    const QString packData = TagCachePackDataPath(c.DataPath());
    WriteAll(packData, QByteArray(1, char(TagCacheIndexVersion)) + QByteArray(15, 0) + "half");
    auto after = c.OpenDb();
    EXPECT_FALSE(QFile::exists(packData));
    EXPECT_GE(after->ReadCachedRecord("/new/one.mp3", kDay, 5, record), 0);
}

TEST(TagCache, MappingChangeDropsTheStaleKinds)
{
    Cache c;
    QList<TTagList*> files{c.Model("/m/a.mp3", 1, kDay, 1), c.Model("/m/b.flac", 1, kDay, 2),
                           c.Model("/m/c.m4a", 1, kDay, 4)};
    TMemIniFile ini(c.dir.filePath("s.ini"));
    ini.WriteString("Infomation", "Version", "1.3.7.1");
    TTagCacheMapping mapping{"id3", "flac", "mp4", "cue"};
    const auto setup = [&](TTagDatabase& db) {
        db.Host.Settings = &ini;
        db.Host.CurrentMapping = [&] { return mapping; };
        db.Host.DetectFileKind = [](const QString& p, bool) -> quint16 {
            return p.endsWith(".mp3") ? 1 : p.endsWith(".flac") ? 2 : p.endsWith(".m4a") ? 4 : 0;
        };
    };
    {
        auto db = c.OpenDb(files);
        setup(*db);
        db->CheckMapping();
    }
    auto db = c.OpenDb();
    setup(*db);
    EXPECT_EQ(db->CheckMapping(), 0);
    EXPECT_EQ(db->Entries().size(), 3u);
    mapping.FLAC = "changed";
    EXPECT_EQ(db->CheckMapping(), tcStaleFLAC);
    QByteArray record;
    EXPECT_LT(db->ReadCachedRecord("/m/b.flac", kDay, 1, record), 0);
    EXPECT_GE(db->ReadCachedRecord("/m/a.mp3", kDay, 1, record), 0);
    EXPECT_GE(db->ReadCachedRecord("/m/c.m4a", kDay, 1, record), 0);
}

// Records of indexes before version 5 hold no cue sheet stamps: the entries
// of FLAC images with a sheet beside them go as such a cache opens, once; the
// rest stay.
TEST(TagCache, AnOlderIndexLosesTheImagesStoredWithoutTheirCueSheetsStamps)
{
    Cache c;
    const QString music = c.dir.filePath("music");
    QDir().mkpath(music);
    WriteAll(music + "/image.cue", "FILE \"image.flac\" WAVE\r\n");
    TMemIniFile ini(c.dir.filePath("s.ini"));
    ini.WriteString("Infomation", "Version", "1.3.7.1");
    const auto open = [&](QList<TTagList*> store) {
        auto db = std::make_unique<TTagDatabase>();
        db->Host.Settings = &ini;
        db->Host.CurrentMapping = [] { return TTagCacheMapping{"id3", "flac", "mp4", "cue"}; };
        db->Host.DetectFileKind = [](const QString& p, bool) -> quint16 { return p.endsWith(".flac") ? 2 : 1; };
        db->Host.StoreAllowed = [] { return true; };
        db->Host.OpenFiles = [store] { return store; };
        db->Host.SaveRecord = [](const TTagList& m) { return ("record of " + m.FileName).toUtf8(); };
        db->Open(c.folder);
        return db;
    };
    open({c.Model(music + "/image.flac", 1, kDay, 2), c.Model(music + "/plain.flac", 1, kDay, 2),
          c.Model(music + "/song.mp3", 1, kDay, 1)})
        .reset();
    QByteArray index = ReadAll(c.IndexPath());
    index[0] = 4;
    WriteAll(c.IndexPath(), index);

    for (int run = 0; run < 2; ++run) {
        auto db = open({});
        QByteArray record;
        EXPECT_LT(db->ReadCachedRecord(music + "/image.flac", kDay, 1, record), 0) << run;
        EXPECT_GE(db->ReadCachedRecord(music + "/plain.flac", kDay, 1, record), 0) << run;
        EXPECT_GE(db->ReadCachedRecord(music + "/song.mp3", kDay, 1, record), 0) << run;
        db.reset();
        EXPECT_EQ(ReadAll(c.IndexPath()).at(0), char(TagCacheIndexVersion)) << run;
    }
}

TEST(TagCacheRecordLines, LinesCutFromOneBlockBehaveAsStringsOfTheirOwn)
{
    // The lines of a record share one block of memory; each must still act as
    // a string of its own: NUL-terminated, copied on change, alive after the
    // others (and the list) are gone.
    std::vector<QString> lines;
    ReadRecordLines("TIT2=Title,\"COMM=a, b\",TALB=Album", lines);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1], "COMM=a, b");
    for (const QString& l : lines) EXPECT_EQ(l.utf16()[l.size()], 0);
    QString copy = lines[0];
    lines[0].append("!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!");   // longer than the room before the next line
    lines[0].replace("Title", "T");
    EXPECT_EQ(copy, "TIT2=Title");
    EXPECT_EQ(lines[1], "COMM=a, b");
    EXPECT_EQ(lines[2], "TALB=Album");
    QString last = lines[2];
    lines.clear();
    EXPECT_EQ(last, "TALB=Album");
    last += "s and more text past the block's end";   // the last owner changes it in place or moves it
    EXPECT_EQ(last, "TALB=Albums and more text past the block's end");
    EXPECT_EQ(copy, "TIT2=Title");
}
