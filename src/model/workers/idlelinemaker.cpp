#include "model/workers/idlelinemaker.h"

#include "model/blockwork.h"
#include "model/taglist.h"
#include "model/tree/foldertree.h"

#include <QList>
#include <shared_mutex>

namespace {

// Models a slice makes the lines of: about 5 ms of work on a few threads.
constexpr size_t SliceFiles = 512;
// Rows per block of a slice's work.
constexpr int BlockFiles = 64;

} // namespace

TIdleLineMaker::TIdleLineMaker(TFolderTree& tree, QObject* parent) : QObject(parent), FTree(tree)
{
    FTimer.setSingleShot(true);
    connect(&FTimer, &QTimer::timeout, this, [this] { slice(); });
}

void TIdleLineMaker::Start(int delayMs)
{
    // Gathering the nodes waits for the first slice too: as a reading ends,
    // the window has the view to build.
    FHandles.clear();
    FNext = 0;
    FCollectDue = true;
    FTimer.start(delayMs);
}

void TIdleLineMaker::Stop()
{
    FTimer.stop();
    FCollectDue = false;
    FHandles.clear();
    FNext = 0;
}

void TIdleLineMaker::collect()
{
    FCollectDue = false;
    QList<TTreeNode*> nodes;
    FTree.CollectChildFileNodes(FTree.RootNode(), nodes);
    // Whether a model's lines are made is asked by the slice that reaches
    // it: asking every model here would read each from memory at once.
    FHandles.reserve(size_t(nodes.size()));
    for (const TTreeNode* n : nodes) FHandles.push_back(n->Handle());
}

void TIdleLineMaker::slice()
{
    if (FCollectDue) collect();
    // The nodes are looked up now: a node removed since the start is passed
    // over, and the slice ends before the window handles its next event, so
    // no model it works on can go meanwhile.
    std::vector<const TTagList*> models;
    // Files parsed rather than read from the cache have their lines: a slice
    // passes over a bounded number of them too.
    for (size_t looked = 0; FNext < FHandles.size() && models.size() < SliceFiles && looked < 8 * SliceFiles;
         ++looked) {
        const TTreeNode* n = FTree.Find(FHandles[FNext++]);
        if (n && n->Data() && !n->Data()->LinesMade()) models.push_back(n->Data());
    }
    ForEachBlock(int(models.size()), BlockFiles, [&](int, int begin, int end, bool helper) {
        for (int i = begin; i < end; ++i) {
            const TTagList* m = models[size_t(i)];
            if (helper) {
                std::shared_lock lock(m->Lock);
                m->MakeLines();
            } else {
                m->MakeLines();
            }
        }
    });
    if (Running()) FTimer.start(0);
    else FHandles.clear();
}
