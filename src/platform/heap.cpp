#include "platform/heap.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <malloc.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Whether malloc is a sanitizer's own allocator rather than the C library's.
// That allocator keeps freed blocks in quarantine and maps large ones apart,
// so memory freed at a heap's top is not handed to the next allocations:
// warming it only costs fresh mappings (seconds over a large folder).
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitizerAllocator = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitizerAllocator = true;
#else
constexpr bool kSanitizerAllocator = false;
#endif
#else
constexpr bool kSanitizerAllocator = false;
#endif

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

} // namespace

void TuneHeapForFileReading()
{
    StartAgainWithLargePages();
    // Keep up to 32 MB of freed memory at the top of a heap instead of
    // handing it back after each file, and serve blocks up to 4 MB (tag
    // buffers, pictures) from the heap rather than from fresh mappings that
    // are unmapped again when freed.
    mallopt(M_TRIM_THRESHOLD, 32 * 1024 * 1024);
    // Grow a heap by 16 MB of address space at a time (pages are only used
    // when touched): a folder of thousands of files read from the tag cache
    // otherwise grows it by a system call every 128 KB.
    mallopt(M_TOP_PAD, 16 * 1024 * 1024);
    mallopt(M_MMAP_THRESHOLD, 4 * 1024 * 1024);
}

void WarmThreadHeap(size_t bytes)
{
    // Volatile: the block must really be written, not optimised away.
    auto* block = static_cast<volatile char*>(std::malloc(bytes));
    if (!block) return;
    for (size_t i = 0; i < bytes; i += 4096) block[i] = 0;
    std::free(const_cast<char*>(block));
}

void WarmHeapForNextThread()
{
    std::thread([] { WarmThreadHeap(); }).join();
}

void WarmHeapTop(size_t bytes)
{
    // Blocks of 1 MB come from the heap itself (larger ones may be mapped
    // apart); freed together, they join its top again. No more than the
    // 16 MB the heap keeps at its top beyond its growth margin, or freeing
    // them would hand them back to the system.
    if constexpr (kSanitizerAllocator) return;
    constexpr size_t kBlock = 1024 * 1024, kMost = 16 * 1024 * 1024;
    std::vector<void*> blocks;
    blocks.reserve(kMost / kBlock);
    for (size_t done = 0; done < std::min(bytes, kMost); done += kBlock) {
        auto* block = static_cast<volatile char*>(std::malloc(kBlock));
        if (!block) break;
        for (size_t i = 0; i < kBlock; i += 4096) block[i] = 0;
        blocks.push_back(const_cast<char*>(block));
    }
    for (auto it = blocks.rbegin(); it != blocks.rend(); ++it) std::free(*it);
}
