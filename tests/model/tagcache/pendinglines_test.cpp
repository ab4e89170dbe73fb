// A model rebuilt from its cache record makes its lines when they are first
// asked for: whoever asks first, and whatever it asks, sees the same lines as
// a model that made them at once.
#include "model/filekind.h"
#include "model/tagdatabase.h"
#include "model/support/modelenv.h"
#include "model/taglist.h"
#include "support/testsupport.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <fcntl.h>
#include <QTemporaryDir>
#include <functional>
#include <shared_mutex>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace {

class PendingLines : public ModelTest {
protected:
    QTemporaryDir dir;
    QString file;
    QByteArray record;

    void SetUp() override
    {
        ModelTest::SetUp();
        file = CopyFixtureTo("tagged.flac", dir.path() + "/a.flac");
        TTagList m(file, false, 0, 0);
        ASSERT_GT(m.Count(), 5);
        TMemoryStream s;
        m.SaveToCacheStream(s);
        record = s.Bytes();
    }
    std::unique_ptr<TTagList> FromRecord() const
    {
        TMemoryStream s(record);
        auto m = TTagList::CreateFromCache(file, s, 45000.5, QFileInfo(file).size());
        EXPECT_TRUE(m->FromCache);
        return m;
    }
};

} // namespace

TEST_F(PendingLines, EveryWayOfAskingGivesTheLinesMadeAtOnce)
{
    const QStringList expected = FromRecord()->ToQStringList();
    ASSERT_TRUE(expected.contains("File_Ext=.flac"));
    ASSERT_TRUE(expected.join('\n').contains("STAT_MTIME="));
    const std::function<QStringList(TTagList&)> asks[] = {
        [](TTagList& m) { m.Count(); return m.ToQStringList(); },
        [](TTagList& m) { m.Values("TIT2"); return m.ToQStringList(); },
        [](TTagList& m) { m.IndexOfName("File_Name"); return m.ToQStringList(); },
        [](TTagList& m) { TStringList copy(m); return copy.ToQStringList(); },
        [](TTagList& m) { TStringList copy; copy = m; return copy.ToQStringList(); },
        [](TTagList& m) { TStringList all; all.AddStrings(m); return all.ToQStringList(); },
        [](TTagList& m) { TStringList t; t.SetText(m.Text()); return t.ToQStringList(); },
        [](TTagList& m) { EXPECT_FALSE(m[0].isEmpty()); return m.ToQStringList(); },
    };
    for (size_t i = 0; i < std::size(asks); ++i) {
        auto m = FromRecord();
        EXPECT_EQ(asks[i](*m), expected) << i;
    }
}

TEST_F(PendingLines, ChangesMadeFirstKeepTheRecordsOtherLines)
{
    const QStringList expected = FromRecord()->ToQStringList();
    {
        auto m = FromRecord();
        m->SetValues("TIT2", "Changed");
        QStringList want = expected;
        want[want.indexOf(QRegularExpression("^TIT2=.*"))] = "TIT2=Changed";
        EXPECT_EQ(m->ToQStringList(), want);
    }
    {
        auto m = FromRecord();
        m->Add("ZZZZ=added");
        EXPECT_EQ(m->ToQStringList(), expected + QStringList{"ZZZZ=added"});
    }
    {
        // Lines assigned over the pending ones replace them for good.
        auto m = FromRecord();
        TStringList other;
        other.Add("A=1");
        static_cast<TStringList&>(*m) = other;
        EXPECT_EQ(m->ToQStringList(), QStringList{"A=1"});
        EXPECT_EQ(m->Count(), 1);
    }
    {
        auto m = FromRecord();
        m->Clear();
        EXPECT_EQ(m->Count(), 0);
    }
}

TEST_F(PendingLines, ThreadsAskingAtOnceAllSeeTheWholeLines)
{
    const QStringList expected = FromRecord()->ToQStringList();
    for (int round = 0; round < 20; ++round) {
        auto m = FromRecord();
        std::atomic<bool> go{false};
        std::atomic<int> wrong{0};
        std::vector<std::thread> readers;
        for (int t = 0; t < 6; ++t) {
            readers.emplace_back([&, t] {
                while (!go.load()) std::this_thread::yield();
                std::shared_lock lock(m->Lock);   // as workers read a model
                const QStringList got = t % 2 ? m->ToQStringList() : QStringList();
                if (t % 2 ? got != expected : m->Count() != expected.size()) ++wrong;
            });
        }
        go.store(true);
        const int count = m->Count();   // the main thread reads without the lock
        for (auto& r : readers) r.join();
        EXPECT_EQ(count, expected.size());
        EXPECT_EQ(wrong.load(), 0) << round;
    }
}

TEST_F(PendingLines, TheFilesStampsAreThoseOfTheReadNotOfTheFirstLook)
{
    auto m = FromRecord();
    const QString mtime = FromRecord()->Values("STAT_MTIME");
    // The file is touched after the read: the model still shows what was read.
    ASSERT_TRUE(SetFileModificationTime(file, 86400000LL * 365 * 20));
    EXPECT_EQ(m->Values("STAT_MTIME"), mtime);
}

TEST_F(PendingLines, ARecordLeftInTheDataFileIsReadThereOrTheFileReadInstead)
{
    // A record whose title differs from the file's, stored after a length
    // field as the cache's data file holds it.
    auto edited = FromRecord();
    const QString fileTitle = edited->Values("TIT2");
    edited->SetValues("TIT2", "From the record");
    TMemoryStream s;
    edited->SaveToCacheStream(s);
    const QByteArray stored = s.Bytes();
    const QString dataPath = dir.path() + "/history.dat";
    const auto modelAt = [&] {
        TTagCacheRecordPlace place{std::make_shared<const TTagCacheRecordFile>(
                                       ::open(QFile::encodeName(dataPath).constData(), O_RDONLY | O_CLOEXEC)),
                                   4};
        TMemoryStream r(stored);
        auto m = TTagList::CreateFromCache(file, r, 45000.5, QFileInfo(file).size(), nullptr, &place);
        EXPECT_TRUE(m->FromCache);
        return m;
    };
    WriteAll(dataPath, QByteArray(4, 'n') + stored);
    auto kept = modelAt();
    TMemoryStream inMemory(stored);
    auto reference = TTagList::CreateFromCache(file, inMemory, 45000.5, QFileInfo(file).size());
    EXPECT_EQ(kept->ToQStringList(), reference->ToQStringList());
    EXPECT_EQ(kept->Values("TIT2"), "From the record");

    // Bytes that changed after the record was read, or a file cut short, are
    // not taken for it: the lines are the audio file's.
    auto changed = modelAt();
    auto cut = modelAt();
    QByteArray other = stored;
    other.replace("From the record", "From elsewhere!");
    WriteAll(dataPath, QByteArray(4, 'n') + other);
    EXPECT_EQ(changed->Values("TIT2"), fileTitle);
    WriteAll(dataPath, QByteArray(4, 'n') + stored.left(stored.size() - 1));
    EXPECT_EQ(cut->Values("TIT2"), fileTitle);
    EXPECT_TRUE(cut->ToQStringList().join('\n').contains("File_Ext=.flac"));

    // One bit changed anywhere is seen: in the head, across the check's
    // 16- and 48-byte steps, and in every byte of the tail it takes last.
    QList<qsizetype> positions{0, 7, 8, 15, 16, 47, 48, stored.size() / 2};
    for (qsizetype i = stored.size() - 17; i < stored.size(); ++i) positions << i;
    for (const qsizetype at : positions) {
        WriteAll(dataPath, QByteArray(4, 'n') + stored);
        auto model = modelAt();
        QByteArray flipped = stored;
        flipped[at] = char(flipped[at] ^ 0x01);
        WriteAll(dataPath, QByteArray(4, 'n') + flipped);
        EXPECT_EQ(model->Values("TIT2"), fileTitle) << "byte " << at << " of " << stored.size();
    }
}
