#include "platform/heap.h"
#include "platform/sanitizer.h"

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <malloc.h>
#include <mutex>
#include <string>
#include <sys/mman.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Faults in a range of the heap on a thread of its own, so that the thread
// that will use the memory does not pay for it. The kernel's populate
// request faults pages in as a write would but leaves what they hold
// unchanged, so it is safe on memory the owner is using or about to use, and
// on memory handed back to the system meanwhile (it then only fails).
class TopWarmer {
public:
    // Whether the kernel takes the populate request (Linux 5.14 and later).
    static bool Works()
    {
        static const bool works = [] {
            const long page = sysconf(_SC_PAGESIZE);
            void* p = mmap(nullptr, size_t(page), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (p == MAP_FAILED) return false;
            const bool ok = madvise(p, size_t(page), kPopulateWrite) == 0;
            munmap(p, size_t(page));
            return ok;
        }();
        return works;
    }
    // Never destroyed: its thread lives as long as the program.
    static TopWarmer& Instance()
    {
        static TopWarmer* warmer = new TopWarmer;
        return *warmer;
    }
    // Asks for [from, to) to be faulted in; a range not yet started joins the new one.
    void Warm(uintptr_t from, uintptr_t to)
    {
        {
            std::lock_guard lock(FMutex);
            FFrom = FTo > FFrom ? std::min(FFrom, from) : from;
            FTo = std::max(FTo, to);
        }
        FWake.notify_one();
    }

    static constexpr int kPopulateWrite = 23;   // MADV_POPULATE_WRITE

private:
    std::mutex FMutex;
    std::condition_variable FWake;
    uintptr_t FFrom = 0, FTo = 0;

    TopWarmer()
    {
        std::thread([this] { run(); }).detach();
    }
    void run()
    {
        const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
        for (;;) {
            uintptr_t from, to;
            {
                std::unique_lock lock(FMutex);
                FWake.wait(lock, [this] { return FTo > FFrom; });
                from = FFrom & ~(page - 1);
                to = FTo;
                FFrom = FTo = 0;
            }
            // A range partly handed back to the system fails; its pages are not needed.
            madvise(reinterpret_cast<void*>(from), to - from, kPopulateWrite);
        }
    }
};

constexpr char kHugePages[] = "glibc.malloc.hugetlb=1";

// Whether the system gives large pages only to memory that asks for them.
bool LargePagesOnRequest()
{
    std::ifstream f("/sys/kernel/mm/transparent_hugepage/enabled");
    std::string modes;
    std::getline(f, modes);
    return modes.find("[madvise]") != std::string::npos;
}

// The arguments the program was started with.
std::vector<std::string> StartArguments()
{
    std::ifstream f("/proc/self/cmdline", std::ios::binary);
    const std::string all((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    std::vector<std::string> args;
    for (size_t at = 0; at < all.size();) {
        const size_t end = all.find('\0', at);
        args.push_back(all.substr(at, end == std::string::npos ? std::string::npos : end - at));
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return args;
}

// The C library asks for large pages for its heaps only when told so as the
// program starts. Every first touch of a page costs a fault, and on some
// machines (virtual ones above all) a fault costs tens of microseconds:
// thousands of files bring tens of thousands of pages, and faulting them in
// took longer than reading the files from the tag cache. With 2 MB pages a
// fault serves 512 times as much memory. The program starts itself once more
// with the setting; a setting made by the user (either way) is kept.
void StartAgainWithLargePages()
{
    const char* tunables = std::getenv("GLIBC_TUNABLES");
    if (tunables && std::strstr(tunables, "glibc.malloc.hugetlb=")) return;
    if (!LargePagesOnRequest()) return;   // given anyway, or never
    const std::vector<std::string> args = StartArguments();
    if (args.empty()) return;
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const std::string before = tunables ? tunables : "";
    const std::string value = before.empty() ? kHugePages : before + ':' + kHugePages;
    if (setenv("GLIBC_TUNABLES", value.c_str(), 1) != 0) return;
    execv("/proc/self/exe", argv.data());
    // Not started again: run on with ordinary pages, and pass nothing on.
    if (tunables) setenv("GLIBC_TUNABLES", before.c_str(), 1);
    else unsetenv("GLIBC_TUNABLES");
}

// The warming without the kernel's help: blocks of 1 MB come from the heap
// itself (larger ones may be mapped apart) and are written page by page on
// this thread; freed together, they join its top again. No more than 16 MB,
// well within what the heap keeps at its top, or freeing them would hand
// them back to the system.
void TouchHeapTop(size_t bytes)
{
    constexpr size_t kBlock = 1024 * 1024;
    std::vector<void*> blocks;
    for (size_t done = 0; done < bytes; done += kBlock) {
        auto* block = static_cast<volatile char*>(std::malloc(kBlock));
        if (!block) break;
        for (size_t i = 0; i < kBlock; i += 4096) block[i] = 0;
        blocks.push_back(const_cast<char*>(block));
    }
    for (auto it = blocks.rbegin(); it != blocks.rend(); ++it) std::free(*it);
}

} // namespace

void TuneHeapForFileReading()
{
    StartAgainWithLargePages();
    // Keep up to 32 MB of freed memory at the top of a heap instead of
    // handing it back after each file, and serve blocks up to 4 MB (tag
    // buffers, pictures) from the heap rather than from fresh mappings that
    // are unmapped again when freed.
    mallopt(M_TRIM_THRESHOLD, 32 * 1024 * 1024);
    // Grow a heap by 64 MB of address space at a time (pages are only used
    // when touched): a folder of thousands of files read from the tag cache
    // otherwise grows it by a system call every 128 KB. A thread's heap is
    // then made whole at once, and so asked for large pages as a whole: grown
    // a step at a time, its later parts were faulted in page by page (at
    // 100,000 files about 55,000 faults more, and as many misses of the
    // processor's page cache).
    mallopt(M_TOP_PAD, 64 * 1024 * 1024);
    mallopt(M_MMAP_THRESHOLD, 4 * 1024 * 1024);
    // The thread that warms the main heap's top (WarmHeapTop) is started
    // now: started by the first call, it was made, and the kernel asked
    // whether it takes the request, while the window filed the first files
    // of a reading.
    if constexpr (!kSanitizerAllocator)
        if (TopWarmer::Works()) TopWarmer::Instance();
}

void WarmThreadHeap(size_t bytes)
{
    // Volatile: the block must really be written, not optimised away.
    auto* block = static_cast<volatile char*>(std::malloc(bytes));
    if (!block) return;
    for (size_t i = 0; i < bytes; i += 4096) block[i] = 0;
    std::free(const_cast<char*>(block));
}

void ReserveHeapRoom(size_t bytes)
{
    if constexpr (kSanitizerAllocator) return;
    // A block of this size is carved from the top, which grows first when it
    // holds less; given back, the block joins the top again (the heap keeps
    // far more than this at its top, see TuneHeapForFileReading). The barrier
    // keeps the compiler from leaving out a block that is freed unused.
    void* block = std::malloc(bytes);
    asm volatile("" : : "r"(block) : "memory");
    // Pages in memory already are only passed over. Where the kernel takes
    // no such request, the block is written page by page instead.
    if (block) {
        const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
        const uintptr_t from = (uintptr_t(block) + page - 1) & ~(page - 1);
        const uintptr_t to = (uintptr_t(block) + bytes) & ~(page - 1);
        if (to > from && !(TopWarmer::Works() && madvise(reinterpret_cast<void*>(from), to - from,
                                                         TopWarmer::kPopulateWrite) == 0))
            for (uintptr_t p = from; p < to; p += page) *reinterpret_cast<volatile char*>(p) = 0;
    }
    std::free(block);
}

void WarmHeapForNextThread()
{
    std::thread([] { WarmThreadHeap(); }).join();
}

void WarmHeapTop(size_t bytes)
{
    // Under a sanitizer's allocator, warming memory only costs fresh
    // mappings (seconds over a large folder).
    if constexpr (kSanitizerAllocator) return;
    constexpr size_t kMost = 16 * 1024 * 1024, kProbe = 256 * 1024;
    bytes = std::min(bytes, kMost);
    if (!TopWarmer::Works()) {
        TouchHeapTop(bytes);
        return;
    }
    // The main heap ends at the program break, its free top just below it. A
    // block taken and given back at once shows where the top starts (the
    // heap carves a block of this size from its top unless a free one fits):
    // asking the kernel for that range, rather than writing it here, leaves
    // its pages to the warming thread.
    void* probe = std::malloc(kProbe);
    if (!probe) return;
    const uintptr_t from = uintptr_t(probe);
    std::free(probe);
    const uintptr_t end = uintptr_t(sbrk(0));
    if (from >= end) return;   // not from the main heap
    TopWarmer::Instance().Warm(from, std::min(end, from + bytes));
}
