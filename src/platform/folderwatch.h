#pragma once
// The kernel's change notification for folders (inotify): the stand-in for
// asking every file of a folder for its time again and again. A folder is
// watched for changes of the names it holds (written, touched, created,
// renamed into or out of it, removed); the changes are collected by the
// kernel and taken when the owner asks, so a watch costs nothing while
// nothing changes.
//
// One thread owns a watch: it is not shared between threads.
#include <QHash>
#include <QString>
#include <QStringList>

class TFolderWatch {
public:
    TFolderWatch();
    ~TFolderWatch();
    TFolderWatch(const TFolderWatch&) = delete;
    TFolderWatch& operator=(const TFolderWatch&) = delete;

    // Starts watching `folder` ("/"-separated, no trailing "/" except for the
    // root). False when it cannot be watched (it does not exist, it is not a
    // folder, or the system's limit of watches is reached).
    bool Add(const QString& folder);
    void Remove(const QString& folder);
    bool IsWatched(const QString& folder) const { return FWatchOf.contains(folder); }
    int Count() const { return int(FWatchOf.size()); }
    QStringList Folders() const { return FWatchOf.keys(); }

    struct TChanges {
        // The paths (folder + "/" + name) whose entries changed, each once.
        QStringList Paths;
        // Folders whose watch ended (removed, renamed, unmounted): nothing
        // more is reported for them. They are no longer watched.
        QStringList LostFolders;
        // The kernel dropped changes (its queue ran full): any file of a
        // watched folder may have changed.
        bool Overflow = false;
    };
    // The changes reported since the last call; never waits.
    TChanges Take();

private:
    int FFd = -1;
    QHash<QString, int> FWatchOf;          // folder -> watch descriptor
    QHash<int, QStringList> FFoldersOf;    // watch descriptor -> folders (one folder reached by two paths shares it)
    void forget(int wd, TChanges& changes);
};
