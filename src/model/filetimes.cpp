// The time-stamp keys of a tag model and the file's times on disk. Values are
// "yyyy/mm/dd hh:nn:ss" in local *standard* time: the zone's standard offset is
// applied all year, never daylight saving, so a written-back value gives the
// same UTC time in every season.
#include "model/filetimes.h"
#include "model/framerelations.h"
#include "model/taglist.h"

#include <QDateTime>
#include <QFile>
#include <QTimeZone>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

const QString pattern = QStringLiteral("yyyy/mm/dd hh:nn:ss");

qint64 standardOffsetSecs(const QDateTime& utc)
{
    // Building the system zone reads the zone files: once per thread, not per value.
    thread_local const QTimeZone zone = QTimeZone::systemTimeZone();
    return zone.standardTimeOffset(utc);
}

} // namespace

QString FormatFileTime(qint64 utcMSecs)
{
    const QDateTime utc = QDateTime::fromMSecsSinceEpoch(utcMSecs, Qt::UTC);
    const QDateTime local = utc.addSecs(standardOffsetSecs(utc));
    const QDate d = local.date();
    const QTime t = local.time();
    // Built by hand: this runs for every file listed, and formatting through
    // printf or QDateTime::toString costs more than the rest of the value.
    char text[] = "0000/00/00 00:00:00";
    auto put = [&text](int at, int value, int digits) {
        for (int i = at + digits - 1; i >= at; --i, value /= 10) text[i] = char('0' + value % 10);
    };
    const int year = d.year();
    if (year < 0 || year > 9999) return local.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"));
    put(0, year, 4);
    put(5, d.month(), 2);
    put(8, d.day(), 2);
    put(11, t.hour(), 2);
    put(14, t.minute(), 2);
    put(17, t.second(), 2);
    return QString::fromLatin1(text, 19);
}

bool ParseFileTime(const QString& text, qint64& utcMSecs)
{
    const QString t = MatchDateTimeSeparators(text.trimmed(), pattern);
    static const char* const formats[] = {"yyyy/M/d H:m:s", "yyyy/M/d H:m", "yyyy/M/d"};
    for (const char* f : formats) {
        QDateTime dt = QDateTime::fromString(t, QString::fromLatin1(f));
        if (!dt.isValid()) continue;
        dt.setTimeSpec(Qt::UTC);   // the wall-clock value, before removing the offset
        const QDateTime utc = dt.addSecs(-standardOffsetSecs(dt));
        utcMSecs = utc.toMSecsSinceEpoch();
        return true;
    }
    return false;
}

TFileStamps FileStampsOf(const struct statx& sx)
{
    TFileStamps stamps;
    stamps.MTime.tv_sec = sx.stx_mtime.tv_sec;
    stamps.MTime.tv_nsec = sx.stx_mtime.tv_nsec;
    stamps.MTimeMSecs = qint64(sx.stx_mtime.tv_sec) * 1000 + sx.stx_mtime.tv_nsec / 1000000;
    // Without a birth time on this file system the status-change time stands in.
    const auto& b = (sx.stx_mask & STATX_BTIME) ? sx.stx_btime : sx.stx_ctime;
    stamps.BirthMSecs = qint64(b.tv_sec) * 1000 + b.tv_nsec / 1000000;
    if (sx.stx_mask & STATX_INO) {
        stamps.Device = makedev(sx.stx_dev_major, sx.stx_dev_minor);
        stamps.Inode = sx.stx_ino;
    }
    return stamps;
}

bool ReadFileStamps(const QString& path, TFileStamps& stamps)
{
    const QByteArray p = QFile::encodeName(path);
    struct statx sx;
    if (statx(AT_FDCWD, p.constData(), 0, STATX_MTIME | STATX_BTIME | STATX_CTIME | STATX_INO, &sx) != 0) return false;
    stamps = FileStampsOf(sx);
    return true;
}

bool ReadFileTimes(const QString& path, qint64& mtimeMSecs, qint64& birthMSecs)
{
    TFileStamps stamps;
    if (!ReadFileStamps(path, stamps)) return false;
    mtimeMSecs = stamps.MTimeMSecs;
    birthMSecs = stamps.BirthMSecs;
    return true;
}

bool SetFileModificationTime(const QString& path, qint64 utcMSecs)
{
    struct timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;   // the access time is never changed
    times[1].tv_sec = utcMSecs / 1000;
    times[1].tv_nsec = (utcMSecs % 1000) * 1000000;
    return utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
}

bool TTagList::ApplyFileTimes(const TFileStamps* known)
{
    TFileStamps read;
    if (!known) {
        if (!ReadFileStamps(FileName, read)) return false;
        known = &read;
    }
    const qint64 mtime = known->MTimeMSecs, birth = known->BirthMSecs;
    const int flags = EditFlags.load();
    bool ok = true;
    {
        std::unique_lock lock(Lock);   // only around the lines: never across the file's I/O
        if (!(flags & MTimeEdited)) SetValues(QStringLiteral("STAT_MTIME"), FormatFileTime(mtime));
        // A creation time cannot be set on this system: an edited one is left
        // pending (its edit was refused where it was made) and the file's own shows.
        if (!(flags & CTimeEdited)) SetValues(QStringLiteral("STAT_CTIME"), FormatFileTime(birth));
        else ok = false;
    }
    if (flags & MTimeEdited) {
        qint64 wanted = 0;
        if (ParseFileTime(Values(QStringLiteral("STAT_MTIME")), wanted) && SetFileModificationTime(FileName, wanted))
            ClearEditFlag(MTimeEdited | CTimeEdited);
        else
            ok = false;
    }
    return ok;
}
