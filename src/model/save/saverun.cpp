#include "model/save/saverun.h"

#include "model/taglist.h"

#include <QSet>

struct TSaveRun::TBatch {
    bool IsRun = false;
    std::unique_ptr<TThreadFileSave> Thread;
    bool ThreadEnded = false;
    bool StopRequested = false;
    int Maximum = 0;
    int Taken = 0;
    // Models handed to a save step whose completion has not been handled.
    QSet<const TTagList*> InFlight;
    // Failed files by handle: a file may be closed before the batch ends.
    QList<TNodeHandle> Failed;
    QSet<TNodeHandle> FailedSet;
};

class TSaveRun::TSource : public TSaveSource {
public:
    explicit TSource(TSaveRun& run) : FRun(run) {}

    TTake TakeFirst() override
    {
        TTake take;
        TBatch* batch = FRun.FRun;
        if (!batch || !FRun.FHost.ModifiedFiles) return take;
        QList<TTreeNode*>& list = *FRun.FHost.ModifiedFiles;
        for (qsizetype i = 0; i < list.size();) {
            TTreeNode* node = list[i];
            TTagList* model = node ? node->Data() : nullptr;
            if (!model) {   // an entry without a tag model is dropped
                list.removeAt(i);
                continue;
            }
            if (FRun.IsBusy(model)) {   // another write of it runs: later
                take.Waiting = true;
                ++i;
                continue;
            }
            list.removeAt(i);
            FRun.FModifiedMirror.Removed(list, node);
            batch->InFlight.insert(model);
            ++batch->Taken;
            FRun.progress();
            take.Model = model;
            take.Waiting = false;
            return take;
        }
        return take;
    }

    void HandedOver(TTagList* model, bool saved, bool raised) override
    {
        if (TBatch* batch = FRun.batchOf(model)) FRun.settle(*batch, model, saved, raised);
    }

private:
    TSaveRun& FRun;
};

TSaveRun::TSaveRun(TSaveRunHost host) : FHost(std::move(host)), FSource(std::make_unique<TSource>(*this)) {}

TSaveRun::~TSaveRun()
{
    // The thread's calls reach this object until it has ended.
    if (FRun && FRun->Thread && !FRun->ThreadEnded) {
        FRun->Thread->Terminate();
        FRun->Thread->WaitFor();
    }
}

TThread* TSaveRun::Thread() const { return FRun ? FRun->Thread.get() : nullptr; }
bool TSaveRun::StopRequested() const { return FRun && FRun->StopRequested; }
int TSaveRun::Position() const { return FRun ? std::min(FRun->Taken, FRun->Maximum) : 0; }
int TSaveRun::Maximum() const { return FRun ? FRun->Maximum : 0; }

bool TSaveRun::Start(int startDelayMs)
{
    if (FRun) return false;
    auto batch = std::make_unique<TBatch>();
    batch->IsRun = true;
    batch->Maximum = int(FHost.ModifiedFiles->size());
    batch->Thread = std::make_unique<TThreadFileSave>(*FSource, startDelayMs);
    FRun = batch.get();
    TThreadFileSave* thread = batch->Thread.get();
    FBatches.push_back(std::move(batch));
    FHost.FailedFiles->clear();
    // The end of the thread reaches this object on the main thread.
    connect(thread, &QThread::finished, this, [this] { threadEnded(); }, Qt::QueuedConnection);
    progress();
    thread->Start();
    return true;
}

void TSaveRun::Stop()
{
    if (!FRun) return;
    FRun->StopRequested = true;
    if (FRun->Thread) FRun->Thread->Terminate();
}

void TSaveRun::threadEnded()
{
    if (!FRun || !FRun->Thread) return;
    // Returns at once: the thread is leaving its run. The object stays until
    // the run ends, so the window's handle of it never dangles.
    FRun->Thread->wait();
    FRun->ThreadEnded = true;
    endIfDone(FRun);
}

QList<TTreeNode*> TSaveRun::SaveFiles(const QList<TTreeNode*>& nodes)
{
    auto owned = std::make_unique<TBatch>();
    TBatch* batch = owned.get();
    FBatches.push_back(std::move(owned));
    QList<TTreeNode*> begun;
    for (TTreeNode* node : nodes) {
        TTagList* model = node ? node->Data() : nullptr;
        if (!model || model->EditFlags.load() == 0 || IsBusy(model)) continue;
        batch->InFlight.insert(model);
        bool saved = false, raised = false;
        try {
            saved = model->SaveTags();
        } catch (...) {
            raised = true;
        }
        // The node may have been re-filed by a rename or move: ask the model.
        if (saved) begun << nodeOf(model);
        settle(*batch, model, saved, raised);
    }
    batch->ThreadEnded = true;
    endIfDone(batch);
    return begun;
}

void TSaveRun::settle(TBatch& batch, TTagList* model, bool saved, bool raised)
{
    if (!batch.InFlight.contains(model) || saved) return;
    if (raised) {
        // The save step broke off before it began to write: no message follows.
        batch.InFlight.remove(model);
        fail(batch, nodeOf(model));
        return;
    }
    // False: either a failure was posted (a rename or move refused) or no
    // write began because another write of the file runs.
    if (FHost.FlushCompletions) FHost.FlushCompletions();
    if (!batch.InFlight.remove(model)) return;   // its failure arrived
    if (batch.IsRun && batch.Taken > 0) {
        --batch.Taken;
        progress();
    }
    markModified(nodeOf(model));   // taken again once the other write ended
}

void TSaveRun::fail(TBatch& batch, TTreeNode* node)
{
    if (!node) return;
    if (!batch.FailedSet.contains(node->Handle())) {
        batch.FailedSet.insert(node->Handle());
        batch.Failed << node->Handle();
    }
    FFailedMirror.Append(*FHost.FailedFiles, node);
    if (FHost.FileFailed) FHost.FileFailed(node);
}

void TSaveRun::Completed(TTagList* model, int code)
{
    TTreeNode* node = nodeOf(model);
    // A picture change (code 2) is never one of the saves counted here.
    TBatch* batch = code == 2 ? nullptr : batchOf(model);
    if (batch) batch->InFlight.remove(model);
    if (code == 0) {
        if (batch) fail(*batch, node);
        else if (node) {
            FFailedMirror.Append(*FHost.FailedFiles, node);
            if (FHost.FileFailed) FHost.FileFailed(node);
        }
    } else if (code == 2) {
        if (node && FHost.FileRefreshed) FHost.FileRefreshed(node);
    } else if (node) {
        // Changes made while the file was being taken are saved by a later take.
        QList<TTreeNode*>& list = *FHost.ModifiedFiles;
        bool listed = FModifiedMirror.Contains(list, node);
        if (listed && (model->EditFlags.load() & ~BeingWritten) == 0) {
            list.removeAll(node);
            FModifiedMirror.Removed(list, node);
            listed = false;
        }
        if (FHost.FileSaved) FHost.FileSaved(node, listed);
    }
    if (batch) endIfDone(batch);
}

void TSaveRun::endIfDone(TBatch* batch)
{
    if (!batch || !batch->ThreadEnded || !batch->InFlight.isEmpty()) return;
    QList<TTreeNode*> failed;
    for (TNodeHandle h : std::as_const(batch->Failed))
        if (TTreeNode* n = FHost.FindNode ? FHost.FindNode(h) : nullptr) failed << n;
    for (TTreeNode* n : std::as_const(failed)) markModified(n);
    const bool run = batch->IsRun;
    if (batch == FRun) FRun = nullptr;
    std::erase_if(FBatches, [batch](const std::unique_ptr<TBatch>& b) { return b.get() == batch; });
    if (FHost.Ended) FHost.Ended(run, failed);
}

void TSaveRun::Unpin(const TTagList* model)
{
    auto it = FPinned.find(model);
    if (it != FPinned.end() && --*it <= 0) FPinned.erase(it);
}

bool TSaveRun::IsBusy(const TTagList* model) const
{
    return model && (model->IsBeingWritten() || FPinned.contains(model) || batchOf(model) || fileBusy(*model));
}

bool TSaveRun::fileBusy(const TTagList& model) const
{
    // The same file reached through another path (a link): its write, or the
    // re-read after it, is not over yet.
    const auto same = [&](const TTagList* other) { return other != &model && model.IsSameFileAs(*other); };
    for (const auto& b : FBatches)
        for (const TTagList* other : std::as_const(b->InFlight))
            if (same(other)) return true;
    for (auto it = FPinned.cbegin(); it != FPinned.cend(); ++it)
        if (same(it.key())) return true;
    return false;
}

TTreeNode* TSaveRun::nodeOf(const TTagList* model) const
{
    return model ? static_cast<TTreeNode*>(model->FileNode) : nullptr;
}

TSaveRun::TBatch* TSaveRun::batchOf(const TTagList* model) const
{
    for (const auto& b : FBatches)
        if (b->InFlight.contains(model)) return b.get();
    return nullptr;
}

void TSaveRun::markModified(TTreeNode* node)
{
    if (!node) return;
    if (FHost.MarkModified) FHost.MarkModified(node);
    else FModifiedMirror.Append(*FHost.ModifiedFiles, node);
}

bool TSaveRun::TListMirror::Contains(const QList<TTreeNode*>& list, TTreeNode* node)
{
    if (Size != list.size()) {
        Set = QSet<TTreeNode*>(list.cbegin(), list.cend());
        Size = list.size();
    }
    return Set.contains(node);
}

void TSaveRun::TListMirror::Removed(const QList<TTreeNode*>& list, TTreeNode* node)
{
    // In step only when the set knew the list just before this removal.
    if (Size == list.size() + 1) {
        Set.remove(node);
        Size = list.size();
    }
}

void TSaveRun::TListMirror::Append(QList<TTreeNode*>& list, TTreeNode* node)
{
    if (Contains(list, node)) return;
    list.append(node);
    Set.insert(node);
    Size = list.size();
}

void TSaveRun::progress()
{
    if (FRun && FHost.Progress) FHost.Progress(Position(), FRun->Maximum);
}
