#pragma once
// The reading queue of the folder-reading thread, shared between the main
// thread (which appends entries) and the reader (which takes them).
//
// An entry's text is one mark character followed by the path: "!" plus the
// mark bits (1 replace, 2 ignore the tag cache), so "!" none, "\"" replace,
// "#" ignore the cache, "$" both. A folder's path ends with "/". The entry's
// parent is the folder node its files are filed under.
//
// Ending and appending meet under the queue's lock: the reader ends only by
// finding the queue empty under the lock, and from then on Append refuses, so
// the caller starts a new reader for the entry instead of losing it.
#include "model/tree/treenode.h"

#include <QList>
#include <QSet>
#include <QString>
#include <atomic>
#include <mutex>
#include <optional>

enum : int {
    rqReplace = 1,
    rqIgnoreCache = 2,
};

struct TReadEntry {
    QString Path;   // a folder's path ends with "/"
    TNodeHandle Parent;
    bool Replace = false;
    bool IgnoreCache = false;
    // Its place among the entries the queue received (the first is 1); 0
    // for an entry that did not come from a queue.
    int Serial = 0;
    bool IsFolder() const { return Path.endsWith(QLatin1Char('/')); }
};

// The entry text of a path: the mark character, then the path with a "/"
// added for a folder that lacks one.
QString EncodeReadQueueEntry(const QString& path, bool isFolder, bool replace, bool ignoreCache);
// The path and marks of an entry text; nullopt for a text without a valid mark.
std::optional<TReadEntry> DecodeReadQueueEntry(const QString& text, TNodeHandle parent);

class TReadQueue {
public:
    // Appends entries as one batch (the reader takes none of them before all
    // are in). False when the reader has ended: nothing was appended.
    bool Append(const QList<QString>& texts, const QList<TNodeHandle>& parents);
    bool Append(const QString& text, TNodeHandle parent) { return Append(QList<QString>{text}, {parent}); }
    // The next entry; when there is none the queue is marked ended (under the
    // same lock) and nullopt returned. A broken entry text is skipped.
    std::optional<TReadEntry> TakeOrEnd();
    // Marks the queue ended, dropping what is left (a stop request).
    void End();
    bool Ended() const;
    int Count() const;

    // Nodes whose files must no longer be filed (their folder is being closed).
    void Cancel(TNodeHandle node);
    bool IsCancelled(TNodeHandle node) const;
    // A folder or file closed in the tree while entries that may reach it are
    // queued or read: the files at or below `path` that those entries find
    // are no longer filed. Entries queued later (the folder opened again)
    // file them as usual.
    void CancelPath(const QString& path);
    bool IsPathCancelled(const QString& filePath, int entrySerial) const;

private:
    mutable std::mutex FMutex;
    QList<QString> FTexts;
    QList<TNodeHandle> FParents;
    QSet<TNodeHandle> FCancelled;
    struct TClosedPath {
        QString Prefix;   // the path with a closing "/"
        int LastEntry;    // the last entry queued before it was closed
    };
    QList<TClosedPath> FClosedPaths;
    int FAppended = 0;
    int FTaken = 0;
    // Set with the first cancellation: until then the reader and its decoders
    // ask for every file without taking the lock.
    std::atomic<bool> FAnyCancelled{false};
    std::atomic<bool> FAnyPathClosed{false};
    bool FEnded = false;
};
