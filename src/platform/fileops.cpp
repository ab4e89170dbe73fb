#include "platform/fileops.h"
#include "platform/exceptions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#ifndef RENAME_NOREPLACE
#define RENAME_NOREPLACE (1 << 0)
#endif

static int renameNoReplace(const QByteArray& from, const QByteArray& to)
{
#ifdef SYS_renameat2
    const long rc = syscall(SYS_renameat2, AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE);
    if (rc == 0) return 0;
    if (errno != ENOSYS && errno != EINVAL) return -1;
#endif
    // File systems without renameat2: a hard link fails when the target exists.
    if (::link(from.constData(), to.constData()) != 0) return -1;
    if (::unlink(from.constData()) != 0) {
        const int err = errno;
        ::unlink(to.constData());
        errno = err;
        return -1;
    }
    return 0;
}

bool TryRenameNoReplace(const QString& from, const QString& to)
{
    return renameNoReplace(QFile::encodeName(from), QFile::encodeName(to)) == 0;
}

void RenameNoReplace(const QString& from, const QString& to)
{
    if (renameNoReplace(QFile::encodeName(from), QFile::encodeName(to)) != 0)
        throw EFileError(QStringLiteral("Cannot rename \"%1\" to \"%2\". %3").arg(from, to, SysErrorMessage(errno)));
}

static QString randomPart()
{
    static const char alphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QString r;
    for (int i = 0; i < 8; ++i) r += QChar(alphabet[QRandomGenerator::system()->bounded(62)]);
    return r;
}

// Opens a new file exclusively; retries with another random part on a clash.
static int createExclusive(const QString& folder, const QString& prefix, const QString& suffix, QString& name,
                           mode_t mode)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = QDir(folder).filePath(prefix + randomPart() + suffix);
        const int fd = ::open(QFile::encodeName(name).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                              mode);
        if (fd >= 0) return fd;
        if (errno != EEXIST)
            throw EFCreateError(QStringLiteral("Cannot create a file in \"%1\". %2").arg(folder, SysErrorMessage(errno)));
    }
    throw EFCreateError(QStringLiteral("Cannot create a file in \"%1\".").arg(folder));
}

TAtomicFileWriter::TAtomicFileWriter(const QString& target, bool keepMode) : FTarget(target)
{
    const QFileInfo fi(target);
    // A new target gets the usual 0666 less the umask; an existing one keeps its
    // permissions (the new file starts private and is widened once they are known).
    struct stat st;
    const bool keep = keepMode && ::stat(QFile::encodeName(target).constData(), &st) == 0;
    const int fd = createExclusive(fi.absolutePath(), QStringLiteral(".") + fi.fileName() + QStringLiteral("."),
                                   QStringLiteral(".tmp"), FTempName, keep ? 0600 : 0666);
    if (keep) ::fchmod(fd, st.st_mode & 07777);
    FStream = std::make_unique<TFileStream>(fd, FTempName);
}

TAtomicFileWriter::~TAtomicFileWriter()
{
    if (!FCommitted) {
        FStream.reset();
        ::unlink(QFile::encodeName(FTempName).constData());
    }
}

void TAtomicFileWriter::Commit()
{
    FStream->FlushToDisk();
    FStream->Close();
    if (::rename(QFile::encodeName(FTempName).constData(), QFile::encodeName(FTarget).constData()) != 0)
        throw EFileError(QStringLiteral("Cannot replace \"%1\". %2").arg(FTarget, SysErrorMessage(errno)));
    FCommitted = true;
}

void AtomicWriteFile(const QString& fileName, const QByteArray& data)
{
    TAtomicFileWriter w(fileName);
    w.Stream().WriteBytes(data);
    w.Commit();
}

// True when `moved` lies in the "files" folder of a desktop trash
// (<data>/Trash, <top>/.Trash/<uid> or <top>/.Trash-<uid>).
static bool isInTrash(const QString& moved)
{
    const QDir files = QFileInfo(moved).absoluteDir();
    if (files.dirName() != QLatin1String("files")) return false;
    QDir root = files;
    root.cdUp();
    const QString name = root.dirName();
    if (name == QLatin1String("Trash") || name == QStringLiteral(".Trash-%1").arg(getuid())) return true;
    QDir parent = root;
    parent.cdUp();
    return parent.dirName() == QLatin1String(".Trash") && name == QString::number(getuid());
}

bool MoveToTrash(const QString& path)
{
    const QFileInfo fi(path);
    if (!fi.exists()) return false;
    const QString original = fi.absoluteFilePath();
    // The home trash lies below the data folder, which Qt does not create.
    QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
    QFile f(original);
    if (!f.moveToTrash()) return false;
    const QString moved = QFileInfo(f.fileName()).absoluteFilePath();
    if (isInTrash(moved)) return true;
    // Qt moves the file into the current folder when it finds no trash: put it
    // back and report that there is no trash.
    ::rename(QFile::encodeName(moved).constData(), QFile::encodeName(original).constData());
    QDir files = QFileInfo(moved).absoluteDir();
    QDir info = files;
    info.cdUp();
    QFile::remove(info.filePath(QStringLiteral("info/%1.trashinfo").arg(QFileInfo(moved).fileName())));
    info.rmdir(QStringLiteral("info"));
    info.rmdir(QStringLiteral("files"));
    return false;
}

QString TempFolderPath()
{
    for (const char* var : {"TEMP", "TMPDIR"}) {
        const QString v = qEnvironmentVariable(var);
        if (!v.isEmpty()) return v;
    }
    return QStringLiteral("/tmp");
}

QString PrivateTempDir()
{
    const QString dir = QDir(TempFolderPath()).filePath(QStringLiteral("orvandelle-%1").arg(getuid()));
    const QByteArray p = QFile::encodeName(dir);
    if (::mkdir(p.constData(), 0700) != 0 && errno != EEXIST)
        throw EFCreateError(QStringLiteral("Cannot create the folder \"%1\". %2").arg(dir, SysErrorMessage(errno)));
    struct stat st;
    if (::lstat(p.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid())
        throw EFCreateError(QStringLiteral("The temporary folder \"%1\" is not a private folder.").arg(dir));
    if ((st.st_mode & 077) != 0) ::chmod(p.constData(), 0700);
    return dir;
}

QString CreatePrivateTempFile(const QString& prefix, const QString& suffix)
{
    return CreateExclusiveFileIn(PrivateTempDir(), prefix, suffix);
}

QString CreateExclusiveFileIn(const QString& folder, const QString& prefix, const QString& suffix)
{
    QString name;
    const int fd = createExclusive(folder, prefix, suffix, name, 0600);
    ::close(fd);
    return name;
}
