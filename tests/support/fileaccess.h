#pragma once
// Owners and file systems in tests. The suite may run as root, who passes every
// permission check and may give files away, or as a normal user: tests of who
// may write a file use these helpers to mean the same in both cases.
#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <sys/types.h>

// A user and group that are not the ones running the tests ("nobody").
inline constexpr uid_t OtherUid = 65534;
inline constexpr gid_t OtherGid = 65534;

bool RunningAsRoot();

struct TFileOwnership {
    uid_t uid = 0;
    gid_t gid = 0;
    unsigned mode = 0;   // permission bits, with set-id and sticky bits
    ino_t inode = 0;
    bool operator==(const TFileOwnership&) const = default;
};
// Owner, group, permissions and inode of a file (all zero when it is missing).
TFileOwnership OwnershipOf(const QString& path);

// Runs `fn` in a child process that became OtherUid/OtherGid and returns fn's
// result; -1 when the tests cannot change user (not root) or the child died.
int RunAsOtherUser(const std::function<int()>& fn);

// A new scratch folder on another file system than `path` (/dev/shm, the
// runtime folder, /tmp, /var/tmp); null when the machine has no such one.
std::unique_ptr<QTemporaryDir> TempDirOnOtherFileSystem(const QString& path);
