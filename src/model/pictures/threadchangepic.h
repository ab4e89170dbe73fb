#pragma once
// The picture change thread: adds, replaces or deletes an embedded picture in
// a list of files, one file after another. Each file's change runs on the main
// thread (the tag model's picture operations; FLAC and MP4 files then go to
// their writer threads), handed over only while the running FLAC and MP4
// writers stay below the writer threshold, and never to a file whose write
// still runs (it waits for that write's end instead). Each changed file
// reports its end with WM_TAGWRITER_DONE; the thread reports nothing itself.
//
// Files are named by their folder-tree handles: a file whose node is gone
// when its turn comes is skipped. The picture is read from the thread's own
// copy in the private temporary folder, which is removed when the run ends.
#include "model/tree/treenode.h"
#include "platform/thread.h"

#include <QList>
#include <QString>
#include <functional>

class TTagList;

class TThreadChangePic final : public TThread {
public:
    // Main thread: the model of a node, null when the node is gone.
    using TResolve = std::function<TTagList*(TNodeHandle)>;
    // Main thread, each optional: a file's change began (its completion
    // message follows), and the run handed over its last file.
    struct TProgress {
        std::function<void(TNodeHandle node, TTagList* model)> Began;
        std::function<void()> Ended;
    };
    // Created running. An empty `pictureFile` deletes every picture; else
    // `position` -1 adds the picture, another position replaces that picture
    // (a position past the last adds). Frees itself when it ends.
    TThreadChangePic(const QList<TNodeHandle>& nodes, TResolve resolve, const QString& pictureFile, int pictureType,
                     const QString& description, int position, TProgress progress = {});

protected:
    void Execute() override;

private:
    enum class TStep { Applied, Busy, Done };
    // Main thread: applies the change to the first file of the list and takes
    // it off the list, or leaves it there while its write still runs.
    TStep ApplyNext();

    QList<TNodeHandle> FNodes;
    TResolve FResolve;
    const TProgress FProgress;
    QString FPictureFile;
    QString FCopy;   // our copy of the picture, removed at the end
    const int FPictureType;
    const QString FDescription;
    const int FPosition;
    const bool FDeleteMode;
};
