#include "model/blockwork.h"

#include <QThread>
#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>
#include <vector>

void ForEachBlock(int count, int blockRows, const std::function<void(int block, int begin, int end, bool helper)>& work)
{
    const int blocks = BlockCount(count, blockRows);
    std::atomic<int> next{0};
    const auto take = [&](bool helper) {
        for (int b; (b = next.fetch_add(1)) < blocks;)
            work(b, b * blockRows, std::min(count, (b + 1) * blockRows), helper);
    };
    const int helpers = std::min({7, blocks - 1, QThread::idealThreadCount() - 1});
    std::vector<std::jthread> threads;
    try {
        for (int t = 0; t < helpers; ++t) threads.emplace_back(take, true);
    } catch (const std::system_error&) {
        // No more threads to be had: fewer hands take the blocks.
    }
    take(false);
}
