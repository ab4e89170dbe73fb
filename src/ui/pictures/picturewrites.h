#pragma once
// The picture writes that the artwork panel's commands started, followed to
// their completion messages (WM_TAGWRITER_DONE, after the window's own
// handling). A command's files form one run; once the run has handed over its
// last file and every file's write has ended, the files whose change failed
// are reported in one message. Each file whose write ended is told to the
// panel, which then shows what the file holds.
//
// A completion belongs to the run that holds its model: a model's writes
// never overlap, so the next completion of a model whose picture write began
// is that write's.
#include "model/tree/treenode.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <functional>

class TFormMain;
class TTagList;
class TPostedMessage;

class TPictureWrites : public QObject {
public:
    explicit TPictureWrites(TFormMain& form);

    // A command starts a run; its files follow with Began, and Ended comes
    // when it hands over no more.
    int BeginRun();
    void Began(int run, TNodeHandle node, TTagList* model);
    void Ended(int run);
    // A run of the one file whose write just began (the panel's own writes).
    void Single(TNodeHandle node, TTagList* model);

    // A file's picture write ended: `written` false when it failed.
    std::function<void(TNodeHandle node, bool written)> FileDone;

private:
    struct TRun {
        QHash<const TTagList*, TNodeHandle> InFlight;
        QList<TNodeHandle> Failed;
        bool Ended = false;
    };
    TFormMain& FForm;
    QHash<int, TRun> FRuns;
    int FNextRun = 0;

    void completed(const TPostedMessage& message);
    void reportIfDone(int run);
};
