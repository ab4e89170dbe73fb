// The reference reader for speed comparisons (never part of the program):
// reads every file below the given folders with TagLib, as bench/tagread does
// with our reader (same walk, same files: a name with a full stop, not hidden,
// not empty), touching every tag property and the audio properties, and prints
// files per second.
// Usage: taglibread [--cold] folder...
#include <taglib/fileref.h>
#include <taglib/tpropertymap.h>

#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>
#include <vector>

static double Now(clockid_t clock = CLOCK_MONOTONIC)
{
    timespec t;
    clock_gettime(clock, &t);
    return t.tv_sec + t.tv_nsec / 1e9;
}

int main(int argc, char** argv)
{
    bool cold = false;
    std::vector<std::string> folders;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--cold") == 0) cold = true;
        else folders.emplace_back(argv[i]);
    }
    if (folders.empty()) {
        std::fprintf(stderr, "usage: taglibread [--cold] folder...\n");
        return 1;
    }
    std::vector<std::string> files;
    std::function<void(const std::string&)> walk = [&](const std::string& folder) {
        DIR* dir = opendir(folder.c_str());
        if (!dir) return;
        while (const dirent* e = readdir(dir)) {
            if (e->d_name[0] == '.') continue;
            struct stat st;
            if (fstatat(dirfd(dir), e->d_name, &st, 0) != 0) continue;
            const std::string path = folder + e->d_name;
            if (S_ISDIR(st.st_mode)) walk(path + "/");
            else if (S_ISREG(st.st_mode) && st.st_size > 0 && std::strchr(e->d_name, '.')) files.push_back(path);
        }
        closedir(dir);
    };
    // The walk is timed together with the reads, as in tagread.
    const double start = Now(), cpuStart = Now(CLOCK_PROCESS_CPUTIME_ID);
    std::vector<std::string> roots;
    for (std::string f : folders) {
        if (f.back() != '/') f += '/';
        roots.push_back(f);
    }
    if (cold) {
        for (const std::string& r : roots) walk(r);
        for (const std::string& p : files) {
            const int fd = open(p.c_str(), O_RDONLY | O_CLOEXEC);
            if (fd >= 0) {
                posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
                close(fd);
            }
        }
        files.clear();
    }
    const double t0 = cold ? Now() : start;
    const double cpu0 = cold ? Now(CLOCK_PROCESS_CPUTIME_ID) : cpuStart;
    for (const std::string& r : roots) walk(r);
    int read = 0;
    size_t values = 0;
    for (const std::string& p : files) {
        TagLib::FileRef ref(p.c_str(), true, TagLib::AudioProperties::Average);
        if (ref.isNull()) continue;
        ++read;
        const TagLib::PropertyMap props = ref.file()->properties();
        for (const auto& kv : props) values += kv.second.size();
        if (ref.audioProperties()) values += size_t(ref.audioProperties()->lengthInMilliseconds() > 0);
    }
    const double secs = Now() - t0;
    const double cpu = Now(CLOCK_PROCESS_CPUTIME_ID) - cpu0;
    std::printf("%d files in %.3f s: %.0f files/s (%zu values) (cpu %.3f s)\n", read, secs,
                secs > 0 ? read / secs : 0.0, values, cpu);
    return 0;
}
