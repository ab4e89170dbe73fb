// The least time this machine's system takes for the calls every opening of
// a folder makes, whether its files come from the tag cache or are parsed:
// each folder listed (open, getdents64, close) and each file queried (statx,
// as the walk asks it). Nothing else is done: no names kept beyond a folder,
// no cache, no models, no tree. The folders are found before the clock
// starts and the threads take them one at a time; the threads are made
// before the clock and sleep 20 ms first, as the decoders sleep between
// openings. So the times are a floor: an opening through the tag cache
// cannot be quicker than the best of them.
// Usage: queryfloor [--runs N] [--threads LIST] folder...
// LIST is a comma-separated list of thread counts (default 1,2,3,4,5,6,7).
// Prints, for each thread count, the median and quartiles of N runs (default 41).
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Every folder below (and with) each root, found the plain way.
void FindFolders(const std::string& folder, std::vector<std::string>& found)
{
    found.push_back(folder);
    DIR* d = opendir(folder.c_str());
    if (!d) return;
    while (const dirent* e = readdir(d))
        if (e->d_type == DT_DIR && std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
            FindFolders(folder + '/' + e->d_name, found);
    closedir(d);
}

// Lists one folder and queries each of its entries; returns the entries.
long ListAndQuery(const std::string& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return 0;
    thread_local char block[32768];
    thread_local std::vector<std::string> names;
    names.clear();
    for (;;) {
        const ssize_t got = getdents64(fd, block, sizeof block);
        if (got <= 0) break;
        for (ssize_t at = 0; at < got;) {
            const auto* e = reinterpret_cast<const dirent64*>(block + at);
            at += e->d_reclen;
            if (e->d_name[0] != '.') names.emplace_back(e->d_name);
        }
    }
    std::sort(names.begin(), names.end());
    constexpr unsigned kWanted = STATX_TYPE | STATX_SIZE | STATX_MTIME | STATX_CTIME | STATX_BTIME;
    for (const std::string& name : names) {
        struct statx sx;
        statx(fd, name.c_str(), AT_STATX_SYNC_AS_STAT, kWanted, &sx);
    }
    ::close(fd);
    return long(names.size());
}

// One run on `threads` threads; seconds from their release to the last one done.
double Run(const std::vector<std::string>& folders, int threads, long& entries)
{
    std::atomic<bool> go{false};
    std::atomic<size_t> next{0};
    std::atomic<long> listed{0};
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t)
        pool.emplace_back([&] {
            go.wait(false);
            long mine = 0;
            for (size_t i; (i = next.fetch_add(1)) < folders.size();) mine += ListAndQuery(folders[i]);
            listed.fetch_add(mine);
        });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const auto start = std::chrono::steady_clock::now();
    go.store(true);
    go.notify_all();
    for (std::thread& t : pool) t.join();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    entries = listed.load();
    return seconds;
}

double Quantile(std::vector<double> v, double q)
{
    std::sort(v.begin(), v.end());
    return v[size_t(q * double(v.size() - 1) + 0.5)];
}

} // namespace

int main(int argc, char** argv)
{
    int runs = 41;
    std::vector<int> counts{1, 2, 3, 4, 5, 6, 7};
    std::vector<std::string> folders;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--runs") && i + 1 < argc) {
            runs = std::max(1, std::atoi(argv[++i]));
        } else if (!std::strcmp(argv[i], "--threads") && i + 1 < argc) {
            counts.clear();
            for (char* p = argv[++i]; *p;) {
                counts.push_back(std::max(1, int(std::strtol(p, &p, 10))));
                if (*p == ',') ++p;
                else if (*p) break;
            }
        } else {
            FindFolders(argv[i], folders);
        }
    }
    if (folders.empty()) {
        std::fprintf(stderr, "usage: queryfloor [--runs N] [--threads LIST] folder...\n");
        return 1;
    }
    long entries = 0;
    Run(folders, 1, entries);   // the folders and files into the system's caches
    std::printf("%zu folders, %ld entries\n", folders.size(), entries);
    for (const int threads : counts) {
        std::vector<double> times;
        for (int r = 0; r < runs; ++r) times.push_back(Run(folders, threads, entries));
        std::printf("%d threads: median %.3f ms (quartiles %.3f / %.3f)\n", threads,
                    Quantile(times, 0.5) * 1e3, Quantile(times, 0.25) * 1e3, Quantile(times, 0.75) * 1e3);
    }
    return 0;
}
