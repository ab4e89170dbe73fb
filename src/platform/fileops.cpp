#include "platform/fileops.h"
#include "platform/exceptions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <cerrno>
#include <climits>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <string_view>
#include <vector>
#include <sys/file.h>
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

// The temporary name of a file being replaced is "." + name + "." + eight
// random letters or digits + ".tmp".
static const char kTempSuffix[] = ".tmp";
static const int kRandomLength = 8;

// The part of a file's name (its bytes) that its temporary name holds: the
// whole name, or its first bytes where the whole would make the temporary
// name longer than a name may be, cut where a character begins. A file
// whose name is near that length can be replaced too.
static std::string_view tempNamePart(std::string_view name)
{
    const size_t room = NAME_MAX - (1 + 1 + kRandomLength + (sizeof(kTempSuffix) - 1));
    if (name.size() <= room) return name;
    size_t cut = room;
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
    return name.substr(0, cut);
}

static QString randomPart()
{
    static const char alphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QString r;
    for (int i = 0; i < kRandomLength; ++i) r += QChar(alphabet[QRandomGenerator::system()->bounded(62)]);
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

bool MayWriteFile(const QString& fileName, QString* reason)
{
    const QByteArray p = QFile::encodeName(fileName);
    struct stat st;
    QString why;
    if (::stat(p.constData(), &st) != 0)
        why = SysErrorMessage(errno);
    else if (!S_ISREG(st.st_mode))
        why = QStringLiteral("It is not a file.");
    else if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        why = QStringLiteral("The file is read-only.");
    else if (::faccessat(AT_FDCWD, p.constData(), W_OK, AT_EACCESS) != 0)
        why = SysErrorMessage(errno);
    if (reason) *reason = why;
    return why.isEmpty();
}

void PrepareFileWrite(const QString& fileName)
{
    QString reason;
    if (!MayWriteFile(fileName, &reason))
        throw EFOpenError(QStringLiteral("Cannot write \"%1\". %2").arg(fileName, reason));
    RemoveStaleTempFiles(fileName);
}

namespace {

// Whether `entry` is a temporary name that a replace of some file uses.
// Called for every entry of a folder, so it allocates nothing.
bool isTempName(std::string_view entry)
{
    const std::string_view suffix(kTempSuffix);
    if (entry.size() < 1 + 1 + 1 + kRandomLength + suffix.size() || entry[0] != '.') return false;
    if (entry.substr(entry.size() - suffix.size()) != suffix) return false;
    const size_t dot = entry.size() - suffix.size() - kRandomLength - 1;
    if (entry[dot] != '.') return false;
    for (const char c : entry.substr(dot + 1, kRandomLength))
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
    return true;
}

// Whether the temporary name `entry` belongs to the file `name` (or, for a
// long name, to another of the same first bytes: only leftovers that no
// running replace holds are ever removed).
bool isTempNameOf(std::string_view entry, std::string_view name)
{
    const std::string_view part = tempNamePart(name);
    return entry.size() == 1 + part.size() + 1 + kRandomLength + std::string_view(kTempSuffix).size() &&
           entry.substr(1, part.size()) == part && isTempName(entry);
}

// Removes the temporary file `entry` of the folder `dirFd` when a stopped
// replace left it: a plain file of this user (or of the target's owner, which
// a replace gives its new file) that no running replace holds locked. True
// when the entry is gone or can be passed over from now on; false when it
// stays a temporary file to look at again (a running replace holds it).
bool removeIfStale(int dirFd, const char* entry, const struct stat* target)
{
    const int fd = ::openat(dirFd, entry, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return true;   // gone, or a link: never a leftover
    struct stat st;
    const bool plain = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 1;
    const bool ours = plain && (st.st_uid == ::geteuid() || (target && st.st_uid == target->st_uid));
    bool gone = !plain;
    if (ours && ::flock(fd, LOCK_EX | LOCK_NB) == 0) gone = ::unlinkat(dirFd, entry, 0) == 0;
    ::close(fd);
    return gone;
}

// What the last look through a folder found. Looking through a folder costs
// time in proportion to its entries, and every save in it asks for its
// leftovers, so a save run over a folder of n files would cost n looks of n
// entries. A folder is therefore looked through again only when it is another
// folder under the same path, or once enough saves have asked since the last
// look (a share of its entries, kSavesPerEntries): in between, the temporary
// names the last look found are all that is checked. A small folder is looked
// through at every save, as before; in a folder of many entries, a leftover
// that appears after a look is found by one of the next looks.
struct TFolderLook {
    dev_t Device = 0;
    ino_t Inode = 0;
    qsizetype Entries = 0;
    qsizetype AsksSinceLook = 0;
    std::vector<std::string> TempNames;   // found by the look and not removed since
};

constexpr qsizetype kSavesPerEntries = 32;   // a look per (entries / 32) saves
constexpr qsizetype kRememberedFolders = 1024;

QMutex g_looksLock;
QHash<QByteArray, TFolderLook> g_looks;

} // namespace

void RemoveStaleTempFiles(const QString& fileName)
{
    const QFileInfo fi(fileName);
    const QByteArray name = QFile::encodeName(fi.fileName());
    const std::string_view nameView(name.constData(), size_t(name.size()));
    const QByteArray folder = QFile::encodeName(fi.absolutePath());
    struct stat target;
    const bool haveTarget = ::stat(QFile::encodeName(fileName).constData(), &target) == 0;
    const int dirFd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) return;
    struct stat folderStat;
    if (::fstat(dirFd, &folderStat) != 0) {
        ::close(dirFd);
        return;
    }

    QMutexLocker lock(&g_looksLock);
    auto it = g_looks.find(folder);
    const bool known = it != g_looks.end() && it->Device == folderStat.st_dev && it->Inode == folderStat.st_ino;
    if (known && ++it->AsksSinceLook * kSavesPerEntries < it->Entries) {
        std::erase_if(it->TempNames, [&](const std::string& entry) {
            return isTempNameOf(entry, nameView) && removeIfStale(dirFd, entry.c_str(), haveTarget ? &target : nullptr);
        });
        ::close(dirFd);
        return;
    }

    TFolderLook look;
    look.Device = folderStat.st_dev;
    look.Inode = folderStat.st_ino;
    DIR* dir = ::fdopendir(dirFd);   // takes over dirFd
    if (!dir) {
        ::close(dirFd);
        return;
    }
    while (const struct dirent* e = ::readdir(dir)) {
        ++look.Entries;
        const std::string_view entry(e->d_name);
        if (!isTempName(entry)) continue;
        if (isTempNameOf(entry, nameView) && removeIfStale(dirfd(dir), e->d_name, haveTarget ? &target : nullptr))
            continue;
        look.TempNames.emplace_back(entry);
    }
    ::closedir(dir);
    if (!known && g_looks.size() >= kRememberedFolders) g_looks.clear();
    g_looks.insert(folder, std::move(look));
}

void SyncFolder(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        throw EWriteError(QStringLiteral("Cannot write to the folder \"%1\". %2").arg(folder, SysErrorMessage(errno)));
    const int rc = ::fsync(fd);
    const int err = errno;
    ::close(fd);
    // Some file systems cannot sync a folder; they keep their entries otherwise.
    if (rc != 0 && err != EINVAL && err != EROFS)
        throw EWriteError(QStringLiteral("Cannot write to the folder \"%1\". %2").arg(folder, SysErrorMessage(err)));
}

TAtomicFileWriter::TAtomicFileWriter(const QString& target, bool keepAttributes) : FTarget(target)
{
    create(keepAttributes ? target : QString());
}

TAtomicFileWriter::TAtomicFileWriter(const QString& target, const QString& attributesFrom) : FTarget(target)
{
    create(attributesFrom);
}

void TAtomicFileWriter::create(const QString& attributesFrom)
{
    struct stat existing;
    if (::lstat(QFile::encodeName(FTarget).constData(), &existing) == 0) {
        // Through a link the file it names is replaced, as a write into it
        // would change it; the link stays a link.
        if (S_ISLNK(existing.st_mode)) {
            const QString real = QFileInfo(FTarget).canonicalFilePath();
            if (!real.isEmpty()) FTarget = real;
        }
        PrepareFileWrite(FTarget);
    }
    const QFileInfo fi(FTarget);
    // A new file gets the usual 0666 less the umask; one that takes another's
    // place starts private and gets that file's owner and permissions before
    // any data goes in.
    struct stat st;
    const bool keep = !attributesFrom.isEmpty() && ::stat(QFile::encodeName(attributesFrom).constData(), &st) == 0;
    const QByteArray name = QFile::encodeName(fi.fileName());
    const std::string_view part = tempNamePart(std::string_view(name.constData(), size_t(name.size())));
    const int fd = createExclusive(fi.absolutePath(),
                                   QStringLiteral(".") + QFile::decodeName(QByteArray(part.data(), qsizetype(part.size()))) +
                                       QStringLiteral("."),
                                   QString::fromLatin1(kTempSuffix), FTempName, keep ? 0600 : 0666);
    FStream = std::make_unique<TFileStream>(fd, FTempName);
    ::flock(fd, LOCK_EX | LOCK_NB);
    FLockFd = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (!keep) return;
    struct stat now;
    QString failure;
    if (::fstat(fd, &now) != 0) {
        failure = SysErrorMessage(errno);
    } else if ((now.st_uid != st.st_uid || now.st_gid != st.st_gid) && ::fchown(fd, st.st_uid, st.st_gid) != 0) {
        failure = QStringLiteral("Its owner and group cannot be kept. %1").arg(SysErrorMessage(errno));
    } else if (::fchmod(fd, st.st_mode & 07777) != 0) {
        failure = QStringLiteral("Its permissions cannot be kept. %1").arg(SysErrorMessage(errno));
    }
    if (failure.isEmpty()) return;
    FStream.reset();
    ::unlink(QFile::encodeName(FTempName).constData());
    if (FLockFd >= 0) ::close(FLockFd);
    throw EFCreateError(QStringLiteral("Cannot replace \"%1\". %2").arg(FTarget, failure));
}

TAtomicFileWriter::~TAtomicFileWriter()
{
    if (!FCommitted) {
        FStream.reset();
        ::unlink(QFile::encodeName(FTempName).constData());
    }
    if (FLockFd >= 0) ::close(FLockFd);
}

void TAtomicFileWriter::Commit() { commit(true); }

void TAtomicFileWriter::CommitNoReplace() { commit(false); }

void TAtomicFileWriter::commit(bool replace)
{
    FStream->FlushToDisk();
    FStream->Close();
    const QByteArray from = QFile::encodeName(FTempName);
    const QByteArray to = QFile::encodeName(FTarget);
    if ((replace ? ::rename(from.constData(), to.constData()) : renameNoReplace(from, to)) != 0)
        throw EFileError(QStringLiteral("Cannot replace \"%1\". %2").arg(FTarget, SysErrorMessage(errno)));
    FCommitted = true;
    ::close(FLockFd);
    FLockFd = -1;
    SyncFolder(QFileInfo(FTarget).absolutePath());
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
