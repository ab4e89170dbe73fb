/*
 * Runs file-system queries on a thread per probe so that a caller can stop waiting after a
 * time-out. SetFileProbeQuery swaps a process-wide query under a mutex, and each probe reads it
 * when its thread runs. A probe must come from Create, because Start takes a shared_ptr to itself.
 * That copy keeps the probe alive after WaitForAnswer detaches the thread. Execute marks the State
 * as done under its mutex and signals; WaitForAnswer joins when it saw that, and detaches
 * otherwise. The file also holds the tick counter, MS-DOS date packing and exclusive
 * temporary-file creation.
 */
#include "common/probes.h"
#include "common/envfolders.h"
#include "platform/exceptions.h"
#include "platform/fileops.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QRandomGenerator>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

quint32 GetTickCount()
{
    using namespace std::chrono;
    // The steady clock's epoch is unspecified, so only differences mean anything. Truncating to 32
    // bits wraps about every 49.7 days.
    return quint32(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// Unsigned subtraction wraps: now = 5 and start = 0xFFFFFFFE give 7.
quint32 TickCountDiff(quint32 now, quint32 start) { return now - start; }

qint32 DateTimeToDosDateTime(int year, int month, int day, int hour, int minute, int second)
{
    if (year < 1980 || year > 2107) return 0;
    // The year offset fills bits 9-15 of the date, which is why only 1980..2107 fit; the month
    // takes bits 5-8 and the day bits 0-4. The time holds hours, minutes and seconds halved.
    // Example: 2000-01-01 00:00:00 gives date 0x2821 and the result 0x28210000.
    const quint32 date = quint32(year - 1980) << 9 | quint32(month) << 5 | quint32(day);
    const quint32 time = quint32(hour) << 11 | quint32(minute) << 5 | quint32(second / 2);
    return qint32(date << 16 | time);
}

int RunFileProbeQuery(const QString& path, int mode)
{
    struct stat st;
    // stat follows links. Any failure counts as not found.
    const bool found = ::stat(QFile::encodeName(path).constData(), &st) == 0;
    switch (mode) {
    case 0: {
        if (!found || !S_ISREG(st.st_mode)) return -1;
        struct tm local;
        const time_t t = st.st_mtime;
        // The modification time is converted to local time; a failed conversion answers -1 like a
        // missing file.
        if (!localtime_r(&t, &local)) return -1;
        return DateTimeToDosDateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                                     local.tm_min, local.tm_sec);
    }
    case 1: return found && S_ISREG(st.st_mode) ? 1 : 0;
    case 2: return found && S_ISDIR(st.st_mode) ? 1 : 0;
    default: return ProbeNoAnswer;
    }
}

// Guards g_query. An empty function there means the real query.
static QMutex g_queryMutex;
static TFileProbeQuery g_query;

TFileProbeQuery SetFileProbeQuery(TFileProbeQuery query)
{
    QMutexLocker lock(&g_queryMutex);
    std::swap(g_query, query);
    return query;
}

static TFileProbeQuery currentQuery()
{
    QMutexLocker lock(&g_queryMutex);
    // The function is returned by copy, so the query runs outside the lock and a swap during a run
    // does not affect it.
    return g_query ? g_query : TFileProbeQuery(RunFileProbeQuery);
}

// done is guarded by mutex. result is atomic because ProbeResult reads it without the lock.
struct TFileAgeThread::State {
    std::thread thread;
    std::mutex mutex;
    std::condition_variable answered;
    std::atomic<int> result{ProbeNoAnswer};
    std::atomic<bool> terminated{false};
    bool done = false;
};

TFileAgeThread::TFileAgeThread(const QString& path, int mode) : Path(path), Mode(mode), FState(std::make_unique<State>())
{
}

// Destroying a joinable std::thread would call std::terminate.
TFileAgeThread::~TFileAgeThread()
{
    // The caller either joined or detached the thread before letting go.
    if (FState->thread.joinable()) FState->thread.detach();
}

std::shared_ptr<TFileAgeThread> TFileAgeThread::Create(const QString& path, int mode)
{
    return std::shared_ptr<TFileAgeThread>(new TFileAgeThread(path, mode));
}

int TFileAgeThread::ProbeResult() const { return FState->result.load(); }

void TFileAgeThread::Terminate() { FState->terminated.store(true); }

void TFileAgeThread::Start()
{
    // The thread holds its own reference: an abandoned probe lives until its
    // query returns, whatever the caller does meanwhile.
    std::shared_ptr<TFileAgeThread> self = shared_from_this();
    // The lambda's copy of self is released only when Execute returns.
    FState->thread = std::thread([self] { self->Execute(); });
}

void TFileAgeThread::Execute()
{
    // Terminate is only checked here. Once the query has started, it runs to its end.
    if (!FState->terminated.load()) {
        const int answer = currentQuery()(Path, Mode);
        // Only modes 0 to 2 store an answer. Any other mode keeps ProbeNoAnswer, whatever the
        // query returns.
        if (Mode >= 0 && Mode <= 2) FState->result.store(answer);
    }
    // Setting done under the mutex means the waiter's predicate cannot miss the notification.
    std::lock_guard<std::mutex> lock(FState->mutex);
    FState->done = true;
    FState->answered.notify_all();
}

int TFileAgeThread::WaitForAnswer(quint32 timeoutMs)
{
    std::unique_lock<std::mutex> lock(FState->mutex);
    const int initial = ProbeNoAnswer;
    // A time-out of 0 does not wait at all and always abandons the probe, even one that has
    // already finished.
    const bool ended = timeoutMs > 0 &&
                       FState->answered.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return FState->done; });
    lock.unlock();
    if (ended) {
        // done is already set, so join only waits for the thread to return, not for the query.
        FState->thread.join();
        return FState->result.load();
    }
    // No answer in time (or a mode without one): abandon the probe.
    FState->thread.detach();
    return initial;
}

int FileProbeWithTimeout(const QString& path, quint32 timeoutMs, int mode)
{
    std::shared_ptr<TFileAgeThread> probe = TFileAgeThread::Create(path, mode);
    probe->Start();
    return probe->WaitForAnswer(timeoutMs);
}

int FileAgeWithTimeout(const QString& path, quint32 timeoutMs)
{
    const int r = FileProbeWithTimeout(path, timeoutMs, 0);
    // A time-out's -10 becomes -1.
    return r < -1 ? -1 : r;
}

bool FileExistsWithTimeout(const QString& path, quint32 timeoutMs)
{
    // Both a time-out (-10) and a negative answer (0) give false.
    return FileProbeWithTimeout(path, timeoutMs, 1) > 0;
}

bool DirectoryExistsWithTimeout(const QString& path, quint32 timeoutMs)
{
    return FileProbeWithTimeout(path, timeoutMs, 2) > 0;
}

QString TempFileNamePart(const QString& prefix, const QString& extension, quint32 tick, int random)
{
    // The random value is masked to its low byte. Tick 0x1A2B with random 300 gives prefix +
    // "00001A2B" + "2C" + extension.
    return prefix + QStringLiteral("%1").arg(tick, 8, 16, QLatin1Char('0')).toUpper() +
           QStringLiteral("%1").arg(random & 0xFF, 2, 16, QLatin1Char('0')).toUpper() + extension;
}

QString MakeTempFileName(const QString& prefix, const QString& extension)
{
    const QString folder = PrivateTempDir();
    // O_EXCL makes creation fail with EEXIST when the name is taken, so the loop tries another
    // name, up to 1000 times. The file is created with owner-only read and write.
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const QString name = QDir(folder).filePath(
            TempFileNamePart(prefix, extension, GetTickCount(), int(QRandomGenerator::global()->bounded(256))));
        const int fd = ::open(QFile::encodeName(name).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                              0600);
        if (fd >= 0) {
            ::close(fd);
            return name;
        }
        // Any error other than a clash stops at once, with the system's message.
        if (errno != EEXIST)
            throw EFCreateError(QStringLiteral("Cannot create a temporary file in \"%1\". %2").arg(folder, SysErrorMessage(errno)));
    }
    throw EFCreateError(QStringLiteral("Cannot create a temporary file in \"%1\".").arg(folder));
}

bool IsFolderWritable(const QString& folder)
{
    try {
        const QString name = CreateExclusiveFileIn(folder, QStringLiteral("~~temp~~."), QStringLiteral(".$$temp$$"));
        ::unlink(QFile::encodeName(name).constData());
        return true;
    } catch (const Exception&) {
        return false;
    }
}
