#include "common/fileoperations.h"
#include "common/probes.h"
#include "platform/exceptions.h"
#include "platform/fileops.h"
#include "platform/streams.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <cerrno>
#include <cstring>
#include <memory>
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

// Writes a complete copy of `source` into a new file beside `target`, which the
// caller commits. A moved file keeps its owner, group and permissions (or the
// move fails); a copy is the user's file with the source's permissions. Both
// keep the source's times. Raises on any failure, leaving nothing behind.
std::unique_ptr<TAtomicFileWriter> copyBeside(const QString& source, const QString& target, bool move)
{
    struct stat st;
    if (::stat(QFile::encodeName(source).constData(), &st) != 0)
        throw EFOpenError(QStringLiteral("Cannot read \"%1\". %2").arg(source, SysErrorMessage(errno)));
    TFileStream in(source, fmOpenRead);
    auto out = move ? std::make_unique<TAtomicFileWriter>(target, source) : std::make_unique<TAtomicFileWriter>(target);
    if (!move) ::fchmod(out->Stream().Handle(), st.st_mode & 0777);
    if (in.Size() > 0) out->Stream().CopyFrom(in, 0);
    // The times go last: a later write would change them again.
    out->Stream().Flush();
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    ::futimens(out->Stream().Handle(), times);
    return out;
}

// Whether two files hold the same bytes. The copy's cached pages are dropped
// first (it was synced), so its bytes are read back from the disk.
bool sameContent(const QString& a, const QString& b)
{
    TFileStream fa(a, fmOpenRead);
    TFileStream fb(b, fmOpenRead);
    ::posix_fadvise(fb.Handle(), 0, 0, POSIX_FADV_DONTNEED);
    qint64 left = fa.Size();
    if (fb.Size() != left) return false;
    QByteArray ba(int(qMin<qint64>(left, 1 << 20)), Qt::Uninitialized);
    QByteArray bb(ba.size(), Qt::Uninitialized);
    while (left > 0) {
        const qint64 n = qMin<qint64>(left, ba.size());
        fa.ReadBuffer(ba.data(), n);
        fb.ReadBuffer(bb.data(), n);
        if (std::memcmp(ba.constData(), bb.constData(), size_t(n)) != 0) return false;
        left -= n;
    }
    return true;
}

bool copyReplacing(const QString& source, const QString& target)
{
    try {
        copyBeside(source, target, false)->Commit();
        return true;
    } catch (const Exception&) {
        return false;
    }
}

// Another file system: the copy is made, put on the disk and compared with the
// source before the source goes; at every moment one whole file exists.
bool moveAcrossFileSystems(const QString& source, const QString& target)
{
    try {
        copyBeside(source, target, true)->CommitNoReplace();
    } catch (const Exception&) {
        return false;
    }
    bool ok = false;
    try {
        ok = sameContent(source, target);
    } catch (const Exception&) {
    }
    if (ok) ok = ::unlink(QFile::encodeName(source).constData()) == 0;
    if (!ok) {
        // The source stays where it was: the copy goes again.
        ::unlink(QFile::encodeName(target).constData());
        return false;
    }
    try {
        SyncFolder(QFileInfo(source).absolutePath());
    } catch (const Exception&) {
        // The file is in its new place and on the disk; only the old entry may come back.
    }
    return true;
}

bool moveNoReplace(const QString& source, const QString& target)
{
    if (TryRenameNoReplace(source, target)) return true;
    if (errno != EXDEV) return false;
    return moveAcrossFileSystems(source, target);
}

} // namespace

bool CopyOrMoveFile(const QString& source, const QString& target, bool move)
{
    if (RunFileProbeQuery(source, 1) != 1) return false;
    return move ? moveNoReplace(source, target) : copyReplacing(source, target);
}

bool MoveFileCreatingFolders(const QString& source, const QString& target)
{
    // The folders the move creates, outermost first.
    QStringList created;
    for (QString f = QFileInfo(target).absolutePath(); !QFileInfo::exists(f); f = QFileInfo(f).path()) {
        created.prepend(f);
        if (f == QFileInfo(f).path()) break;
    }
    bool ok = QDir().mkpath(QFileInfo(target).absolutePath());
    if (ok && !created.isEmpty()) {
        try {
            SyncFolder(QFileInfo(created.first()).path());
        } catch (const Exception&) {
        }
    }
    if (ok && CopyOrMoveFile(source, target, true)) return true;
    for (qsizetype i = created.size() - 1; i >= 0; --i) ::rmdir(QFile::encodeName(created[i]).constData());
    return false;
}
