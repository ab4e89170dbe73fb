// Filter lists built on a kept thread before the view shows them: the lists
// a build in place gives, reported in a later turn; a run dropped for a newer
// one, or cancelled, never reports.
#include "model/filters/listsahead.h"
#include "model/taglist.h"

#include <QCoreApplication>
#include <QThread>
#include <atomic>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <shared_mutex>
#include <thread>
#include <vector>

namespace {

struct Files {
    std::vector<std::unique_ptr<TTagList>> models;
    std::vector<TFilterSource> sources;
    explicit Files(int count)
    {
        for (int i = 0; i < count; ++i) {
            auto m = std::make_unique<TTagList>();
            m->Add(QStringLiteral("TALB=Album %1").arg(i % 37));
            m->Add(QStringLiteral("TPE1=Artist %1;Guest %2").arg(i % 11).arg(i % 5));
            if (i % 9) m->Add(QStringLiteral("TCON=Genre %1").arg(i % 4));
            sources.push_back({TNodeHandle{quint64(i + 1)}, m.get()});
            models.push_back(std::move(m));
        }
    }
};

std::shared_ptr<const TOptions> Options()
{
    auto o = std::make_shared<TOptions>();
    o->Delimiter = QStringLiteral(";");
    return o;
}

QStringList Texts(const TFilterItems& items)
{
    QStringList out;
    for (const TFilterItem& i : items) out << i.Text + QStringLiteral(":%1").arg(i.Files ? i.Files->size() : -1);
    return out;
}

bool PumpUntil(const std::function<bool()>& done)
{
    for (int i = 0; i < 3000 && !done(); ++i) {
        QCoreApplication::processEvents();
        QThread::msleep(1);
    }
    return done();
}

} // namespace

TEST(ListsAhead, ListsMadeAheadAreTheListsMadeInPlaceAndReportInALaterTurn)
{
    const Files f(5000);
    const QStringList keys{"TCON", "TPE1", "TALB"};
    const std::shared_ptr<const TOptions> options = Options();
    std::vector<TFilterItems> inPlace;
    ASSERT_TRUE(BuildFilterItemsOfKeys(f.sources, keys, *options, inPlace));

    QObject context;
    int reports = 0;
    TListsAhead ahead;
    // Twice on the same thread: the second run finds it waiting again.
    for (int round = 0; round < 2; ++round) {
        ahead.Start(f.sources, keys, options, &context, [&] { ++reports; });
        EXPECT_EQ(reports, round) << "reported in a later turn, never within Start";
        EXPECT_TRUE(ahead.Running());
        ASSERT_TRUE(PumpUntil([&] { return reports == round + 1; }));
        std::vector<TFilterItems> lists;
        ASSERT_TRUE(ahead.Take(lists));
        ASSERT_EQ(lists.size(), inPlace.size());
        for (size_t k = 0; k < lists.size(); ++k) EXPECT_EQ(Texts(lists[k]), Texts(inPlace[k])) << k;
        EXPECT_FALSE(ahead.Running()) << "lists are taken once";
        EXPECT_FALSE(ahead.Take(lists));
    }
}

// A run held up by a model another thread writes is dropped by a newer run or
// by a cancel: it never reports, and the newer one does.
TEST(ListsAhead, ADroppedOrCancelledRunNeverReports)
{
    const Files f(200);
    const QStringList keys{"TALB"};
    QObject context;
    int first = 0, second = 0, third = 0;
    TListsAhead ahead;
    std::shared_mutex& held = f.models[1]->Lock;
    std::atomic<bool> holding{false};
    std::thread holder([&] {
        const std::unique_lock lock(held);
        holding = true;
        QThread::msleep(200);
    });
    while (!holding.load()) QThread::msleep(1);
    ahead.Start(f.sources, keys, Options(), &context, [&] { ++first; });
    ahead.Start(f.sources, keys, Options(), &context, [&] { ++second; });
    holder.join();
    ASSERT_TRUE(PumpUntil([&] { return second == 1; }));
    std::vector<TFilterItems> lists;
    ASSERT_TRUE(ahead.Take(lists));
    EXPECT_EQ(lists.size(), 1u);

    ahead.Start(f.sources, keys, Options(), &context, [&] { ++third; });
    ahead.Cancel();
    EXPECT_FALSE(ahead.Running());
    EXPECT_FALSE(ahead.Take(lists));
    for (int i = 0; i < 100; ++i) {   // a while for any late report
        QCoreApplication::processEvents();
        QThread::msleep(1);
    }
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(third, 0);
}

// A run made and cancelled before its report's turn came: the report the
// worker posted is not given.
TEST(ListsAhead, ARunCancelledAfterItWasMadeDoesNotReport)
{
    const Files f(20);
    QObject context;
    int reports = 0;
    TListsAhead ahead;
    ahead.Start(f.sources, {"TALB"}, Options(), &context, [&] { ++reports; });
    QThread::msleep(300);   // made by now, its report waiting in the queue
    ahead.Cancel();
    for (int i = 0; i < 50; ++i) {
        QCoreApplication::processEvents();
        QThread::msleep(1);
    }
    EXPECT_EQ(reports, 0);

    // Taken before its report's turn: the lists are had, the report is stale.
    ahead.Start(f.sources, {"TALB"}, Options(), &context, [&] { ++reports; });
    std::vector<TFilterItems> lists;
    ASSERT_TRUE(ahead.Take(lists));
    for (int i = 0; i < 50; ++i) {
        QCoreApplication::processEvents();
        QThread::msleep(1);
    }
    EXPECT_EQ(reports, 0);
}
