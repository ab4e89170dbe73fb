/*
 * Implements the ownership and file-system helpers with POSIX calls. RunAsOtherUser forks, and
 * only the child gives up root before running the function, so the test process keeps its
 * identity.
 */
#include "support/fileaccess.h"

#include <QFile>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

bool RunningAsRoot() { return ::geteuid() == 0; }

TFileOwnership OwnershipOf(const QString& path)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return {};
    // Masking with 07777 drops the file-type bits from st_mode.
    return {st.st_uid, st.st_gid, unsigned(st.st_mode & 07777), st.st_ino};
}

int RunAsOtherUser(const std::function<int()>& fn)
{
    if (!RunningAsRoot()) return -1;
    const pid_t pid = ::fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        // The child exits with 100 when it cannot change identity and with 101 when fn throws. The
        // groups and group id are changed before the user id, since after setuid the process may
        // no longer change them.
        int rc = 100;
        if (::setgroups(0, nullptr) == 0 && ::setgid(OtherGid) == 0 && ::setuid(OtherUid) == 0) {
            try {
                rc = fn();
            } catch (...) {
                rc = 101;
            }
        }
        ::_exit(rc);
    }
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

std::unique_ptr<QTemporaryDir> TempDirOnOtherFileSystem(const QString& path)
{
    struct stat here;
    if (::stat(QFile::encodeName(path).constData(), &here) != 0) return nullptr;
    const QString candidates[] = {QStringLiteral("/dev/shm"), qEnvironmentVariable("XDG_RUNTIME_DIR"),
                                  QStringLiteral("/tmp"), QStringLiteral("/var/tmp")};
    for (const QString& folder : candidates) {
        struct stat st;
        // A candidate that is empty, missing or on the same device as path is skipped.
        if (folder.isEmpty() || ::stat(QFile::encodeName(folder).constData(), &st) != 0 || st.st_dev == here.st_dev)
            continue;
        auto dir = std::make_unique<QTemporaryDir>(folder + QStringLiteral("/orv-XXXXXX"));
        if (dir->isValid()) return dir;
    }
    return nullptr;
}
