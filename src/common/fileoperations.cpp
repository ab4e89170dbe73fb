#include "common/fileoperations.h"
#include "common/probes.h"
#include "platform/exceptions.h"
#include "platform/fileops.h"
#include "platform/streams.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool GetFileCreationTime(const QString& path, QDateTime& time)
{
    const QByteArray p = QFile::encodeName(path);
    struct statx sx;
    if (::statx(AT_FDCWD, p.constData(), 0, STATX_BTIME | STATX_CTIME, &sx) != 0) return false;
    const struct statx_timestamp& ts = (sx.stx_mask & STATX_BTIME) ? sx.stx_btime : sx.stx_ctime;
    time = QDateTime::fromMSecsSinceEpoch(qint64(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000);
    return true;
}

bool SetFileCreationTime(const QDateTime& creationTime, const QString& path)
{
    QDateTime current;
    if (!GetFileCreationTime(path, current)) return false;
    return current.toMSecsSinceEpoch() == creationTime.toMSecsSinceEpoch();
}

bool CopyFileCreationTime(const QString& source, const QString& target)
{
    QDateTime t;
    return GetFileCreationTime(source, t) && SetFileCreationTime(t, target);
}

bool IsFileNewerThan(const QString& first, const QString& second)
{
    const int firstDate = FileProbeWithTimeout(first, 3000, 0);
    if (firstDate < 0) return false;
    const int secondDate = RunFileProbeQuery(second, 0);
    if (secondDate == -1) return true;
    return qint64(secondDate) <= qint64(firstDate) - 15;
}

bool CopyFileIfNewer(const QString& source, const QString& target)
{
    return IsFileNewerThan(source, target) && CopyOrMoveFile(source, target, false);
}

bool DeleteToRecycleBin(const QString& path) { return MoveToTrash(path); }

bool DeleteFolderTree(const QString& folder)
{
    QString f = folder;
    if (f.size() > 1 && f.endsWith(QLatin1Char('/'))) f.chop(1);
    QDir dir(f);
    return dir.exists() && dir.removeRecursively();
}

qint64 GetFileSizeByFindFirst(const QString& path)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode)) return 0;
    return qint64(st.st_size);
}

namespace {

// Writes a complete copy of `source` into a new file beside `target`, with the
// source's permissions and times; returns the new file's name (the caller
// renames it into place). Raises on any failure, leaving nothing behind.
QString copyBeside(const QString& source, const QString& target)
{
    struct stat st;
    if (::stat(QFile::encodeName(source).constData(), &st) != 0)
        throw EFOpenError(QStringLiteral("Cannot read \"%1\". %2").arg(source, SysErrorMessage(errno)));
    TFileStream in(source, fmOpenRead);
    const QFileInfo fi(target);
    const QString tmp = CreateExclusiveFileIn(fi.absolutePath(), QStringLiteral(".") + fi.fileName() + QStringLiteral("."),
                                              QStringLiteral(".tmp"));
    try {
        {
            TFileStream out(tmp, fmOpenWrite);
            if (in.Size() > 0) out.CopyFrom(in, 0);
            out.FlushToDisk();
        }
        const QByteArray t = QFile::encodeName(tmp);
        ::chmod(t.constData(), st.st_mode & 07777);
        const struct timespec times[2] = {st.st_atim, st.st_mtim};
        ::utimensat(AT_FDCWD, t.constData(), times, 0);
    } catch (...) {
        ::unlink(QFile::encodeName(tmp).constData());
        throw;
    }
    return tmp;
}

bool copyReplacing(const QString& source, const QString& target)
{
    try {
        const QString tmp = copyBeside(source, target);
        if (::rename(QFile::encodeName(tmp).constData(), QFile::encodeName(target).constData()) != 0) {
            ::unlink(QFile::encodeName(tmp).constData());
            return false;
        }
        return true;
    } catch (const Exception&) {
        return false;
    }
}

bool moveNoReplace(const QString& source, const QString& target)
{
    if (TryRenameNoReplace(source, target)) return true;
    if (errno != EXDEV) return false;
    // Another file system: a complete copy first, the source goes only after it.
    try {
        const QString tmp = copyBeside(source, target);
        if (!TryRenameNoReplace(tmp, target)) {
            ::unlink(QFile::encodeName(tmp).constData());
            return false;
        }
    } catch (const Exception&) {
        return false;
    }
    ::unlink(QFile::encodeName(source).constData());
    return true;
}

} // namespace

bool CopyOrMoveFile(const QString& source, const QString& target, bool move)
{
    if (RunFileProbeQuery(source, 1) != 1) return false;
    return move ? moveNoReplace(source, target) : copyReplacing(source, target);
}
