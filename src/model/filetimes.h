#pragma once
// Conversions between a file's times and the time-stamp texts of the tag model.
#include <QString>
#include <ctime>

struct statx;

// A file's time stamps as one query of the file system gives them: what the
// model's time-stamp keys and its read time need, so a caller that has queried
// the file already (a folder walk) spares the model a second query.
struct TFileStamps {
    struct timespec MTime {};   // modification time, as the read time is taken from it
    qint64 MTimeMSecs = 0;
    qint64 BirthMSecs = 0;      // creation time, or the status-change time where the file system keeps none
    // Which file it is, whatever path reached it (0 and 0: not known).
    quint64 Device = 0;
    quint64 Inode = 0;
};
// The stamps a statx call returned (asked for STATX_MTIME | STATX_BTIME | STATX_CTIME | STATX_INO).
TFileStamps FileStampsOf(const struct statx& sx);
bool ReadFileStamps(const QString& path, TFileStamps& stamps);

// "yyyy/mm/dd hh:nn:ss" in local standard time.
QString FormatFileTime(qint64 utcMSecs);
// Reads such a text (other separators, "T", missing seconds or time accepted).
bool ParseFileTime(const QString& text, qint64& utcMSecs);
// Modification and creation time (the status-change time where the file system
// keeps no creation time), in milliseconds since 1970 UTC.
bool ReadFileTimes(const QString& path, qint64& mtimeMSecs, qint64& birthMSecs);
bool SetFileModificationTime(const QString& path, qint64 utcMSecs);
