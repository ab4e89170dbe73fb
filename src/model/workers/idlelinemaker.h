#pragma once
// Makes the lines of the models rebuilt from the tag cache while the window is
// idle after a reading. Such a model answers the first view's few values from
// its record (TTagList::PeekValues) and makes its lines when something first
// reads them; without this, the first action over many files (a search, a
// selection of every row) would make thousands of them at once on the main
// thread. The work runs in short slices between the window's events, each
// shared with the block helpers (ForEachBlock), so the window stays responsive,
// and it ends once every model of the tree has its lines.
#include "model/tree/treenode.h"

#include <QObject>
#include <QTimer>
#include <vector>

class TFolderTree;

class TIdleLineMaker : public QObject {
public:
    explicit TIdleLineMaker(TFolderTree& tree, QObject* parent = nullptr);

    // Starts over after `delayMs` (the view of a reading that just ended is
    // built and painted first) with every file node the tree then holds
    // whose lines are not made.
    void Start(int delayMs = 100);
    void Stop();
    bool Running() const { return FCollectDue || FNext < FHandles.size(); }

private:
    TFolderTree& FTree;
    QTimer FTimer;
    bool FCollectDue = false;   // the nodes are gathered by the first slice
    std::vector<TNodeHandle> FHandles;
    size_t FNext = 0;

    void collect();
    void slice();
};
