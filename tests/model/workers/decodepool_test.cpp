#include "model/taglist.h"
#include "model/workers/decodepool.h"
#include "model/workers/folderlisting.h"
#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

namespace {

// A pool of one decoder whose ordered jobs wait at a gate, logging what ran.
struct GatedPool {
    std::mutex mutex;
    std::vector<QString> ran;
    std::atomic<bool> open{false};
    std::atomic<int> started{0};
    TDecodePool pool{1, [this](TDecodeJob& job) {
                         ++started;
                         while (!open.load()) std::this_thread::yield();
                         log(job.Path);
                     }};
    void log(const QString& what)
    {
        std::lock_guard lock(mutex);
        ran.push_back(what);
    }
    void submit(const QString& name)
    {
        auto job = std::make_unique<TDecodeJob>();
        job->Path = name;
        pool.Submit(std::move(job));
    }
};

} // namespace

TEST(DecodePool, JobsOutsideTheOrderRunFirstAndAreDroppedWhenTheHolderIsDone)
{
    GatedPool p;
    p.submit("first");
    while (p.started.load() == 0) std::this_thread::yield();   // the decoder is busy with it
    p.submit("second");
    p.pool.SubmitSide({[&] { p.log("side"); }, [&] { p.log("side 2"); }});
    p.open = true;
    // The decoder runs them all (a taker would run queued jobs itself).
    ASSERT_TRUE(PumpUntil([&] {
        std::lock_guard lock(p.mutex);
        return p.ran.size() == 4;
    }));
    const auto done = p.pool.TakeDone(true, 0, {});
    ASSERT_EQ(done.size(), 2u);
    EXPECT_EQ(done[0]->Path, "first");
    EXPECT_EQ(done[1]->Path, "second");
    EXPECT_EQ(p.ran, (std::vector<QString>{"first", "side", "side 2", "second"}));

    // A side job no decoder took is dropped with the holder's use.
    p.open = false;
    p.started = 0;
    p.submit("third");
    while (p.started.load() == 0) std::this_thread::yield();
    p.pool.SubmitSide({[&] { p.log("dropped"); }});
    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        p.open = true;
    });
    p.pool.Drain();
    release.join();
    EXPECT_EQ(p.ran.back(), "third");
    EXPECT_EQ(std::count(p.ran.begin(), p.ran.end(), "dropped"), 0);
}

TEST(FolderListing, ListsInNameOrderWithoutHiddenEntriesAndCountsNamesThatAreNotUtf8)
{
    QTemporaryDir dir;
    const QString root = dir.path() + "/f";
    for (const char* name : {"b.mp3", "a.mp3", "Sub/x.mp3", ".hidden.mp3", "ä.mp3", "C.mp3"}) {
        const QString path = root + "/" + QString::fromUtf8(name);
        QDir().mkpath(QFileInfo(path).path());
        WriteAll(path, "x");
    }
    FILE* fp = fopen((QFile::encodeName(root) + "/bad\xff.mp3").constData(), "wb");
    ASSERT_NE(fp, nullptr);
    fclose(fp);

    const TFolderListing listing = ListFolder(QFile::encodeName(root) + '/');
    ASSERT_TRUE(listing.Dir);
    EXPECT_TRUE(listing.HaveId);
    QStringList names;
    for (const auto& n : listing.Names) names << n.Name + (n.Type == DT_DIR ? "/" : "");
    EXPECT_EQ(names, (QStringList{"C.mp3", "Sub/", "a.mp3", "b.mp3", QString::fromUtf8("ä.mp3")}));
    EXPECT_EQ(listing.BadNames, 1);
    // Each entry is queried by its bytes, whether it keeps them (a name that
    // is not ASCII) or they are its text.
    for (const auto& n : listing.Names) {
        EXPECT_EQ(BytesOf(n), QFile::encodeName(n.Name));
        TEntryQuery query;
        ASSERT_TRUE(QueryEntry(*listing.Dir, n, query)) << n.Name.toStdString();
        EXPECT_EQ(S_ISDIR(query.Mode), n.Type == DT_DIR) << n.Name.toStdString();
    }
    EXPECT_FALSE(ListFolder(QFile::encodeName(root) + "/missing/").Dir);
}

TEST(FolderListing, FoldersListedAheadAreTheFoldersListedInWalkOrder)
{
    // Three levels: the walk enters a/, a/x/, a/y/, then b/ and b/z/; a folder
    // it reaches otherwise (through a link) is listed when it asks for it.
    // A listing made ahead carries the query of each plain file with a full
    // stop in its name, the files the walk reads.
    QTemporaryDir dir;
    const QByteArray root = QFile::encodeName(dir.path()) + "/lib/";
    for (const char* name :
         {"lib/a/x/1.mp3", "lib/a/y/2.mp3", "lib/a/3.mp3", "lib/a/notes", "lib/b/z/4.mp3", "elsewhere/5.mp3"}) {
        const QString path = dir.path() + "/" + name;
        QDir().mkpath(QFileInfo(path).path());
        WriteAll(path, "x");
    }
    TDecodePool pool(2, [](TDecodeJob&) {});
    pool.StartNow();
    const auto names = [](const TFolderListing& l) {
        QStringList out;
        for (const auto& n : l.Names) out << n.Name;
        return out;
    };
    TListingAhead ahead(pool);
    ahead.Prime(root);
    // Time for the decoders to list a/ and b/ ahead (else the walk lists them).
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    QStringList walked, queried;
    std::function<void(const QByteArray&)> walk = [&](const QByteArray& folder) {
        const TFolderListing listing = ahead.Take(folder);
        EXPECT_EQ(names(listing), names(ListFolder(folder))) << folder.constData();
        for (const auto& n : listing.Names) {
            if (!n.HaveStat) continue;
            queried << n.Name;
            EXPECT_EQ(n.Stat.Size, 1) << n.Name.toStdString();
        }
        if (!listing.Entered) ahead.Entered(folder, listing);
        walked << QString::fromUtf8(folder.startsWith(root) ? folder.mid(root.size()) : "(elsewhere)");
        for (const auto& n : listing.Names)
            if (n.Type == DT_DIR) walk(folder + BytesOf(n) + '/');
    };
    walk(root);
    walk(QFile::encodeName(dir.path()) + "/elsewhere/");
    EXPECT_EQ(walked, (QStringList{"", "a/", "a/x/", "a/y/", "b/", "b/z/", "(elsewhere)"}));
    EXPECT_TRUE(queried.contains("3.mp3")) << "a/ was listed ahead";
    EXPECT_FALSE(queried.contains("notes"));
    EXPECT_FALSE(queried.contains("5.mp3")) << "a folder the walk lists itself is not queried";
    pool.Drain();
}
