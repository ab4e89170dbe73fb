#pragma once
// The bookkeeping of saving (main thread): the save run over the modified
// files, the saves of selected files, and which tag models are busy.
//
// A run hands the window's modified files to the save thread one at a time;
// each taken file leaves the modified list and stays "in flight" until its
// completion (WM_TAGWRITER_DONE) has been handled. The run ends when its
// thread has ended and every file it handed over has completed, also when it
// handed over nothing: then the failed files, which always return to the
// modified list, are reported in one message. A save of selected files is a
// batch of its own, written on the main thread, and ends the same way.
//
// A busy model (in flight, being written, or held by the refresh of changed
// files) must not be freed, re-read or deleted: the commands that would do so
// ask IsBusy first. That is what keeps every model a worker holds alive. A
// model of a file that another model (another path to it, a link) is busy
// with counts as busy too: a save of it waits, and then reads what that
// write left.
#include "model/save/threadfilesave.h"
#include "model/tree/treenode.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <functional>
#include <memory>
#include <vector>

class TTagList;

// What the run needs of the window. Unset hooks are skipped.
struct TSaveRunHost {
    QList<TTreeNode*>* ModifiedFiles = nullptr;   // required
    QList<TTreeNode*>* FailedFiles = nullptr;     // required
    // The node of a handle, null once it left the tree.
    std::function<TTreeNode*(TNodeHandle)> FindNode;
    // A file's save succeeded: its row is refreshed, its undo items dropped,
    // its images plain unless it is still among the modified files.
    std::function<void(TTreeNode* node, bool stillModified)> FileSaved;
    // A file's save failed: its status cell is repainted.
    std::function<void(TTreeNode* node)> FileFailed;
    // Another completion of a file (a picture change): its row is refreshed.
    std::function<void(TTreeNode* node)> FileRefreshed;
    // A file has unsaved changes again: appended to the modified files when
    // missing, with the modified image. Default: appended.
    std::function<void(TTreeNode* node)> MarkModified;
    // The run's progress: files handed over of the files it started with.
    std::function<void(int position, int maximum)> Progress;
    // Handles the completion messages already posted (so that a save step that
    // returned false is known to have posted one or not).
    std::function<void()> FlushCompletions;
    // A run or a save of selected files ended; `failed` went back to the
    // modified files. `run` is false for a save of selected files.
    std::function<void(bool run, const QList<TTreeNode*>& failed)> Ended;
};

class TSaveRun : public QObject {
public:
    explicit TSaveRun(TSaveRunHost host);
    ~TSaveRun() override;

    // Starts a run over the modified files. False when one is active.
    bool Start(int startDelayMs);
    bool Active() const { return FRun != nullptr; }
    // The running thread (null when none); valid until the run ends.
    TThread* Thread() const;
    // Asks the running thread to stop after the file it is handing over.
    void Stop();
    bool StopRequested() const;
    // Files handed over by the active run, and the count it started with.
    int Position() const;
    int Maximum() const;

    // Saves the files on the calling (main) thread as one batch; files
    // without changes or busy are left alone. Returns the files whose save
    // began (their completions follow).
    QList<TTreeNode*> SaveFiles(const QList<TTreeNode*>& nodes);

    // A completion was handled by the model (RefreshAfterSave, FreeFormatTag):
    // the run's bookkeeping follows. Ends a run or batch when it was its last.
    void Completed(TTagList* model, int code);

    // A model that must not be freed or re-read now.
    bool IsBusy(const TTagList* model) const;
    // The refresh of changed files holds a model while it re-reads it.
    void Pin(const TTagList* model) { ++FPinned[model]; }
    void Unpin(const TTagList* model);

private:
    struct TBatch;
    class TSource;
    bool fileBusy(const TTagList& model) const;
    // A set beside one of the window's lists, so that "is it listed?" costs no
    // search per file: others change the list too, which the set notices by
    // the list's size and is rebuilt from it then.
    struct TListMirror {
        QSet<TTreeNode*> Set;
        qsizetype Size = -1;
        bool Contains(const QList<TTreeNode*>& list, TTreeNode* node);
        void Removed(const QList<TTreeNode*>& list, TTreeNode* node);
        void Append(QList<TTreeNode*>& list, TTreeNode* node);
    };

    TTreeNode* nodeOf(const TTagList* model) const;
    TBatch* batchOf(const TTagList* model) const;
    void markModified(TTreeNode* node);
    void settle(TBatch& batch, TTagList* model, bool saved, bool raised);
    void fail(TBatch& batch, TTreeNode* node);
    void threadEnded();
    void endIfDone(TBatch* batch);
    void progress();

    TSaveRunHost FHost;
    std::unique_ptr<TSource> FSource;
    TBatch* FRun = nullptr;
    std::vector<std::unique_ptr<TBatch>> FBatches;
    QHash<const TTagList*, int> FPinned;
    TListMirror FModifiedMirror, FFailedMirror;
};
