#pragma once
// The missing-file check: tests the entries of a path list (the folder history)
// in the background. In report mode it tests the first 64 entries with
// time-limited probes (an unreachable mount counts as missing after 500 ms) and
// reports which are missing; in removal mode it finds every missing local entry
// (network paths are kept untested) and the main thread removes them.
//
// The thread works on its own copy of the list; its results reach the main
// thread through `Context` and are dropped when that is gone. Removals are
// applied by value, so entries the user added or moved meanwhile are safe.
#include "platform/thread.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <functional>

// Whether a path is missing: `folders` tests for a folder, otherwise a file.
using TMissingTest = std::function<bool(const QString& path, bool folders)>;

// The mask of one block of up to 64 entries starting at `first` (bit i: entry
// first + i is missing). An empty entry is missing. With `skipNetwork` network
// paths count as present untested and the others are tested directly;
// otherwise each test is time-limited.
quint64 CheckDeadBlock(const QStringList& paths, bool folders, bool skipNetwork, int first,
                       const TMissingTest& test = {});
// Removes every missing entry, blocks from the last to the first and each
// block from its highest entry down, so that no removal moves an entry still
// to be tested. Returns the new count.
int DeleteDeadEntries(QStringList& paths, bool folders, bool skipNetwork, const TMissingTest& test = {});

class TThreadCheckDeadlink : public TThread {
public:
    struct THost {
        QPointer<QObject> Context;
        // Report mode, main thread: bit i set when path i of the first 64 is missing.
        std::function<void(quint64 deadMask)> ReportDead;
        // Removal mode, main thread: the missing entries, to remove by value.
        std::function<void(const QStringList& dead)> RemoveDead;
        TMissingTest Test;   // empty: the real tests
    };
    // Removal mode when no ReportDead is given. Frees itself when it ends.
    static TThreadCheckDeadlink* Start(const QStringList& paths, bool folders, const THost& host);

protected:
    void Execute() override;

private:
    TThreadCheckDeadlink(const QStringList& paths, bool folders, const THost& host);
    QStringList FPaths;
    bool FFolders;
    THost FHost;
};
