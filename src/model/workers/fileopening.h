#pragma once
// Opening files and folders: every way of opening (menu, dialogs, history,
// command line, the folders of the last run, drops, reload) ends here. It makes
// the folder nodes of what is opened, queues the paths for the folder-reading
// thread, starting one when none runs, and tidies up when reading ends.
//
// At most one reader takes entries. Its queue is reached through the shared
// state; a path queued while the reader is ending is refused by its queue and
// starts a new reader, so it is never lost. This object owns its readers and
// joins each when its end report arrives (or when this object goes), so no
// reader outlives what it uses.
#include "model/workers/threadfileread.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class TFolderHistory;
class TFolderTree;
class TTagDatabase;
class TTreeNode;

class TFileOpening {
public:
    struct THost {
        TFolderTree* Tree = nullptr;
        TFolderHistory* History = nullptr;
        TTagDatabase* Database = nullptr;   // null: no tag cache
        QObject* Context = nullptr;         // main-thread receiver of the reader's reports
        std::function<bool()> SaveRunning;  // asked on the reader: thread-safe
        std::function<bool()> Closing;      // the window is closing: no cache packing at the end
        // Whether AddPaths opens a file (default: its kind by content, with the option's extension list).
        std::function<bool(const QString& path)> IsHandledFile;
        // Window parts; each may be left empty.
        std::function<void(bool visible)> ShowProgress;
        std::function<void(const QString& text)> SetStatusText;
        std::function<void(TTreeNode* node)> MakeVisible;
        std::function<void(TTreeNode* node)> SelectNode;
        std::function<void(const QString& folder)> WriteLastFolder;   // "History"/"lastFolder"
        std::function<void(const QList<TTreeNode*>& nodes)> FilesAdded;
        std::function<void(const TReadStats& stats)> ReadingEnded;
        // A reader started (the window keeps it to stop it when closing); it
        // is valid until ReadingEnded or the next ReaderStarted.
        std::function<void(TThread* reader)> ReaderStarted;
        int BatchMs = 15;
        int DecodeThreads = -1;
    };

    explicit TFileOpening(const THost& host);
    ~TFileOpening();

    // Opens one folder (or a file's folder). With `addToHistory` it goes to the
    // front of the folder history. A path that does not exist is taken as a
    // folder: its node stays, empty.
    void OpenPath(const QString& path, bool replace, bool addToHistory, bool ignoreCache);
    // Opens files and folders together: folders as OpenPath does, files of a
    // handled kind under the node of their folder, other files skipped. The
    // entries reach the reader as one batch.
    void AddPaths(const QStringList& paths, bool replace);

    bool IsReading() const { return FReading != nullptr; }
    // The abort button: the reader stops after its current file.
    void Abort();
    // Before a node is closed (a folder at any level, or a file): what the
    // reading finds at or below it is no longer filed, so the node does not
    // come back; a top-level folder's own reading ends.
    void CancelNode(TTreeNode* node);

    // "/"-separated absolute path without "." or ".." parts or a trailing "/".
    static QString NormalizePath(const QString& path);

private:
    struct TEntry {
        QString Text;
        TNodeHandle Parent;
    };
    TEntry folderEntry(const QString& path, bool replace, bool addToHistory, bool ignoreCache);
    // Appends to the running reader; starts a new one when none takes entries.
    // True when a new reader was started.
    bool queue(const QList<TEntry>& entries);
    void readerFinished(const std::shared_ptr<TThreadFileRead::TShared>& shared, const TReadStats& stats);
    std::unique_ptr<TThreadFileRead> newReader() const;
    // Starts the next reader ahead, held until a folder is opened.
    void makeSpareReader();
    // Once the window has shown what a reading read: packs the tag cache and
    // starts the next reader, unless another reading runs by then.
    void afterReading();
    // The wait for that after a reading's end: the view of 100,000 files
    // read from the cache is shown and painted within it.
    static constexpr int kAfterReadingMs = 200;

    THost FHost;
    // The decoder threads, started with the opening and lent to each reader.
    std::shared_ptr<TDecodePoolKeeper> FPools;
    std::shared_ptr<TThreadFileRead::TShared> FReading;
    std::vector<std::unique_ptr<TThreadFileRead>> FThreads;
    // The next reader, started while nothing waits for it: a thread takes a
    // moment to start, which an opening would otherwise wait for.
    std::unique_ptr<TThreadFileRead> FSpare;
    // Reports of a reader that arrive after this object is gone are dropped.
    std::shared_ptr<int> FAlive = std::make_shared<int>(0);
};
