#include "platform/heap.h"
#include "platform/sanitizer.h"

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>
#include <vector>
#include <gtest/gtest.h>

namespace {

const uintptr_t kPage = uintptr_t(sysconf(_SC_PAGESIZE));

// How many of the pages of [from, to) are in memory.
size_t ResidentPages(uintptr_t from, uintptr_t to)
{
    from &= ~(kPage - 1);
    std::vector<unsigned char> in((to - from + kPage - 1) / kPage);
    if (mincore(reinterpret_cast<void*>(from), to - from, in.data()) != 0) return 0;
    size_t n = 0;
    for (unsigned char c : in) n += c & 1;
    return n;
}

// Where the main heap's free top starts, as the warming finds it.
uintptr_t HeapTopStart()
{
    void* probe = std::malloc(256 * 1024);
    const auto at = uintptr_t(probe);
    std::free(probe);
    return at;
}

} // namespace

// The warming is asked for on the thread that will use the memory and done
// on another: the call returns at once, and the heap's free top comes into
// memory soon after, its contents and the blocks in use left as they were.
TEST(HeapWarming, BringsTheMainHeapsFreeTopIntoMemoryWithoutTouchingWhatIsInUse)
{
    if (kSanitizerAllocator) GTEST_SKIP() << "a sanitizer's allocator stands in for the heap";
    constexpr size_t kBytes = 8 * 1024 * 1024;
    // A heap tuned as the program's: 16 MB untouched at its top, blocks
    // under 4 MB served from it.
    mallopt(M_TOP_PAD, 16 * 1024 * 1024);
    mallopt(M_MMAP_THRESHOLD, 4 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
    auto* inUse = static_cast<unsigned char*>(std::malloc(64 * 1024));
    ASSERT_NE(inUse, nullptr);
    std::memset(inUse, 0x5a, 64 * 1024);

    const uintptr_t from = HeapTopStart() + kPage;   // past the top's own mark
    const uintptr_t end = uintptr_t(sbrk(0));
    ASSERT_GT(end, from + kBytes) << "the heap's top is not where the test expects it";
    const uintptr_t to = from + kBytes - kPage;
    const size_t pages = (to - (from & ~(kPage - 1)) + kPage - 1) / kPage;
    ASSERT_LT(ResidentPages(from, to), pages / 2) << "the top was in memory before the warming";

    WarmHeapTop(kBytes);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (ResidentPages(from, to) < pages && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(ResidentPages(from, to), pages);

    for (size_t i = 0; i < 64 * 1024; ++i)
        if (inUse[i] != 0x5a) FAIL() << "byte " << i << " of a block in use changed";
    // The warmed memory serves the next blocks as ordinary heap memory.
    auto* next = static_cast<unsigned char*>(std::malloc(1024 * 1024));
    ASSERT_NE(next, nullptr);
    std::memset(next, 0xa5, 1024 * 1024);
    EXPECT_EQ(next[1024 * 1024 - 1], 0xa5);
    std::free(next);
    std::free(inUse);
}

// A thread's heap grows page by page as allocations need it, each page
// faulted in when first written. Reserved room is in memory before the
// allocations reach it: the next megabyte of small blocks costs no faults.
TEST(HeapRoom, TheNextSmallBlocksOfAThreadFindTheirPagesInMemory)
{
    // Where the kernel takes no request to fault pages in, the room is
    // written page by page: the blocks find their pages in memory either way.
    if (kSanitizerAllocator) GTEST_SKIP() << "a sanitizer's allocator stands in for the heap";
    mallopt(M_MMAP_THRESHOLD, 4 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
    long faults = -1;
    // A thread of its own: a heap of its own, fresh.
    std::thread([&] {
        ReserveHeapRoom(2 * 1024 * 1024);
        rusage before{}, after{};
        getrusage(RUSAGE_THREAD, &before);
        std::vector<char*> blocks;
        for (int i = 0; i < 500; ++i) {
            blocks.push_back(static_cast<char*>(std::malloc(2000)));
            std::memset(blocks.back(), 0x5a, 2000);
        }
        getrusage(RUSAGE_THREAD, &after);
        faults = after.ru_minflt - before.ru_minflt;
        for (char* b : blocks) std::free(b);
    }).join();
    // Without the room about 250 pages fault in one by one.
    EXPECT_GE(faults, 0);
    EXPECT_LT(faults, 20);
}
