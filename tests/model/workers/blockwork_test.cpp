#include "model/blockwork.h"

#include <QScopeGuard>
#include <QThread>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace {

// What one call of ForEachBlock did: each block's range, and on which threads.
struct Visits {
    std::mutex mutex;
    std::vector<std::pair<int, int>> ranges;   // by block
    std::vector<int> calls;                    // by block
    std::atomic<int> onCaller{0}, onHelpers{0};
    std::thread::id caller = std::this_thread::get_id();

    explicit Visits(int blocks) : ranges(size_t(blocks)), calls(size_t(blocks)) {}

    void note(int block, int begin, int end, bool helper)
    {
        const bool here = std::this_thread::get_id() == caller;
        EXPECT_EQ(helper, !here);
        (here ? onCaller : onHelpers)++;
        const std::lock_guard lock(mutex);
        ranges[size_t(block)] = {begin, end};
        ++calls[size_t(block)];
    }

    // Every block once, the blocks covering [0, count) in order.
    void expectCovered(int count, int blockRows)
    {
        int at = 0;
        for (size_t b = 0; b < ranges.size(); ++b) {
            EXPECT_EQ(calls[b], 1) << "block " << b;
            EXPECT_EQ(ranges[b].first, at);
            EXPECT_EQ(ranges[b].second, std::min(count, at + blockRows));
            at += blockRows;
        }
    }
};

} // namespace

TEST(BlockWork, EveryBlockIsDoneOnceAndTheCallerHelpsUntilTheLast)
{
    StartBlockHelpers();
    struct Case {
        int count, blockRows;
    };
    for (const Case c : {Case{0, 512}, Case{1, 512}, Case{512, 512}, Case{513, 512}, Case{30000, 512}, Case{7, 1}}) {
        SCOPED_TRACE(testing::Message() << c.count << " rows in blocks of " << c.blockRows);
        Visits v(BlockCount(c.count, c.blockRows));
        ForEachBlock(c.count, c.blockRows, [&](int b, int begin, int end, bool helper) { v.note(b, begin, end, helper); });
        v.expectCovered(c.count, c.blockRows);
        // One block is the caller's own: no helper is asked.
        if (BlockCount(c.count, c.blockRows) == 1) {
            EXPECT_EQ(v.onHelpers.load(), 0);
        }
    }
}

TEST(BlockWork, ACallWhileEveryHelperIsBusyIsDoneByItsCaller)
{
    if (QThread::idealThreadCount() < 2) GTEST_SKIP() << "no helpers on one processor";
    StartBlockHelpers();
    // Another thread's call keeps its caller and every helper at a gate.
    const int helpers = std::min(7, QThread::idealThreadCount() - 1);
    std::atomic<bool> open{false};
    std::atomic<int> waiting{0};
    std::thread busy([&] {
        ForEachBlock(64, 1, [&](int, int, int, bool) {
            ++waiting;
            while (!open.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        });
    });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (waiting.load() < 1 + helpers && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const auto release = qScopeGuard([&] {
        open = true;
        busy.join();
    });
    ASSERT_EQ(waiting.load(), 1 + helpers);

    // This call returns although its helpers never come, having done every block itself.
    Visits v(100);
    ForEachBlock(100, 1, [&](int b, int begin, int end, bool helper) { v.note(b, begin, end, helper); });
    v.expectCovered(100, 1);
    EXPECT_EQ(v.onHelpers.load(), 0);
    open = true;

    // The helpers that came late to it left it alone, and serve the next call.
    Visits after(200);
    ForEachBlock(200, 1, [&](int b, int begin, int end, bool helper) {
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        after.note(b, begin, end, helper);
    });
    after.expectCovered(200, 1);
    EXPECT_GT(after.onHelpers.load(), 0);
}

TEST(BlockWork, CallsFromSeveralThreadsAndFromWithinABlockAllEnd)
{
    constexpr int Callers = 4, Outer = 16, Inner = 50;
    std::atomic<int> done{0};
    std::vector<std::thread> callers;
    std::vector<int> results(Callers, 0);
    for (int t = 0; t < Callers; ++t)
        callers.emplace_back([&, t] {
            std::vector<std::atomic<int>> inner(Outer);
            ForEachBlock(Outer, 1, [&](int b, int, int, bool) {
                // A block that shares its own work among the helpers in turn.
                ForEachBlock(Inner, 1, [&](int, int, int, bool) {
                    inner[size_t(b)]++;
                    ++done;
                });
            });
            // Every inner block was done before the calls returned.
            for (const std::atomic<int>& n : inner) results[size_t(t)] += n.load() == Inner ? 1 : 0;
        });
    for (std::thread& c : callers) c.join();
    EXPECT_EQ(done.load(), Callers * Outer * Inner);
    for (int r : results) EXPECT_EQ(r, Outer);
}
