#pragma once
// Whether a path lies on a network file system. Decided from the mount table
// (/proc/self/mountinfo: the mount with the longest mount point that holds the
// path), which never asks the remote side, so it cannot hang on a dead server.
#include <QString>
#include <vector>

bool IsNetworkFileSystemType(const QString& fsType);

// The mount table read once, for asking about many paths.
class TMountTable {
public:
    // `mountInfo` is the text of a mountinfo file; empty reads the process's own.
    explicit TMountTable(const QByteArray& mountInfo = {});
    bool IsNetworkPath(const QString& absolutePath) const;

private:
    struct TMount {
        QString Point, Type;
    };
    std::vector<TMount> FMounts;
};

// `mountInfo` is the text of a mountinfo file; empty reads the process's own.
bool IsNetworkPath(const QString& absolutePath, const QByteArray& mountInfo = {});
