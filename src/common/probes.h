#pragma once
// File-system queries with a time-out. A query on an unreachable network mount
// can block for a long time; each probe runs one query on a short-lived thread
// of its own, and the caller stops waiting after the time-out. An abandoned probe
// finishes on its own and frees itself.
//
// Beside the probes: the 32-bit millisecond tick counter with its wrap-safe
// difference, temporary file names, and the writable-folder test.
#include <QString>
#include <functional>
#include <memory>

// Milliseconds of a monotonic clock, truncated to 32 bits (wraps like the
// system tick counter).
quint32 GetTickCount();
// now - start modulo 2^32: the elapsed time even across a wrap of the counter.
quint32 TickCountDiff(quint32 now, quint32 start);

// The value of a probe that has not answered (yet).
constexpr int ProbeNoAnswer = -10;

// Packs a local date-time into an MS-DOS date-time (0 when the year lies
// outside 1980..2107; dates from 2044 on come out negative).
qint32 DateTimeToDosDateTime(int year, int month, int day, int hour, int minute, int second);

// The query a probe runs: mode 0 = the file's last-write time as an MS-DOS
// date-time (-1 when it is no file or cannot be read), 1 = the path is a file
// (1/0), 2 = the path is a folder (1/0); links are followed. Other modes give
// no answer.
int RunFileProbeQuery(const QString& path, int mode);
// Replaces the query the probes run (tests use it to simulate a query that
// hangs); returns the previous one. An empty function restores the real query.
using TFileProbeQuery = std::function<int(const QString& path, int mode)>;
TFileProbeQuery SetFileProbeQuery(TFileProbeQuery query);

// One probe: the thread that runs one query. It is owned jointly by the caller
// and its thread, so it is freed exactly once by whichever lets go last; the
// caller lets go of it at a time-out without waiting.
class TFileAgeThread : public std::enable_shared_from_this<TFileAgeThread> {
public:
    static std::shared_ptr<TFileAgeThread> Create(const QString& path, int mode);
    ~TFileAgeThread();

    void Start();
    // Waits up to `timeoutMs` for the answer; ProbeNoAnswer when none came.
    int WaitForAnswer(quint32 timeoutMs);
    // Asks a probe that has not started its query yet to skip it.
    void Terminate();

    const QString Path;
    const int Mode;
    int ProbeResult() const;

private:
    TFileAgeThread(const QString& path, int mode);
    void Execute();
    struct State;
    std::unique_ptr<State> FState;
};

// The probe's answer, or ProbeNoAnswer (-10) when the time-out passed first.
int FileProbeWithTimeout(const QString& path, quint32 timeoutMs, int mode);
// Mode 0's answer; -1 also for a time-out (every answer below -1 becomes -1).
int FileAgeWithTimeout(const QString& path, quint32 timeoutMs);
// True when the path is a regular file (links followed) that answers in time.
bool FileExistsWithTimeout(const QString& path, quint32 timeoutMs);
// True when the path is a folder that answers in time.
bool DirectoryExistsWithTimeout(const QString& path, quint32 timeoutMs);

// Creates a new empty file in the program's private temporary folder, named
// prefix + the tick count as 8 upper-case hexadecimal digits + 2 random
// upper-case hexadecimal digits + extension, and returns its full path. The
// name is created exclusively (a clash picks another name), so two callers never
// share a file. Raises EFCreateError when no file can be created.
QString MakeTempFileName(const QString& prefix, const QString& extension);
// Builds the name part (without folder) of such a file.
QString TempFileNamePart(const QString& prefix, const QString& extension, quint32 tick, int random);

// True when a new file can be created in the folder. The test file gets a name
// of its own, created exclusively, and is removed at once: an existing file is
// never opened or truncated.
bool IsFolderWritable(const QString& folder);
