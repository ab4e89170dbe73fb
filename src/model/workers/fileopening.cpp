#include "model/workers/fileopening.h"

#include "model/blockwork.h"
#include "model/filekind.h"
#include "model/tagdatabase.h"
#include "model/tree/folderhistory.h"
#include "model/tree/foldertree.h"
#include "model/workers/decodepool.h"
#include "platform/datetime.h"
#include "platform/heap.h"
#include "settings/optionstore.h"

#include <QDir>
#include <QFileInfo>
#include <QTimer>

TFileOpening::TFileOpening(const THost& host)
    : FHost(host),
      FPools(std::make_shared<TDecodePoolKeeper>(host.DecodeThreads >= 0 ? host.DecodeThreads
                                                                         : TDecodePool::DefaultThreads()))
{
    // Readers are started when a folder is opened; the first one then finds
    // a heap and a stack ready. The main thread files the nodes of every
    // file read into the tree: its heap gets room for a few thousand. The
    // helpers that share the view's work over those files (its lists, its
    // order) are started now, each with its heap.
    StartBlockHelpers();
    WarmHeapForNextThread();
    WarmThreadHeap(2 * 1024 * 1024);
    LoadLocalTimeZone();
    makeSpareReader();
}

TFileOpening::~TFileOpening()
{
    if (FSpare) {
        FSpare->Terminate();
        FSpare->WaitFor();
    }
    for (auto& t : FThreads) TThreadFileRead::RequestStop(t->Shared());
    for (auto& t : FThreads) t->WaitFor();
}

QString TFileOpening::NormalizePath(const QString& path)
{
    if (path.isEmpty()) return path;
    return QDir::cleanPath(QDir::isAbsolutePath(path) ? path : QDir::current().absoluteFilePath(path));
}

TFileOpening::TEntry TFileOpening::folderEntry(const QString& rawPath, bool replace, bool addToHistory,
                                               bool ignoreCache)
{
    const QString path = NormalizePath(rawPath);
    if (addToHistory && FHost.History) {
        FHost.History->Add(path);
        if (FHost.WriteLastFolder) FHost.WriteLastFolder(path);
    }
    const QFileInfo info(path);
    const bool isFolder = info.isDir() || !info.exists();
    TTreeNode* node = FHost.Tree->FindOrAddFolderNode(FHost.Tree->RootNode(), isFolder ? path : FolderPart(path));
    if (node && node->Parent() == FHost.Tree->RootNode() && FHost.MakeVisible) FHost.MakeVisible(node);
    // A missing path is read as the folder its node stands for: the reading
    // then reports it as a folder it could not list.
    return {EncodeReadQueueEntry(path, isFolder, replace, ignoreCache), node ? node->Handle() : TNodeHandle()};
}

void TFileOpening::OpenPath(const QString& path, bool replace, bool addToHistory, bool ignoreCache)
{
    if (NormalizePath(path).isEmpty()) return;
    const bool wasReading = IsReading();
    const bool started = queue({folderEntry(path, replace, addToHistory, ignoreCache)});
    // A reader that was ending is replaced silently; only a first start shows the panel.
    if (started && !wasReading && FHost.ShowProgress) FHost.ShowProgress(true);
}

void TFileOpening::AddPaths(const QStringList& paths, bool replace)
{
    QList<TEntry> entries;
    TTreeNode* firstFolder = nullptr;
    for (const QString& raw : paths) {
        const QString path = NormalizePath(raw);
        if (path.isEmpty()) continue;
        const QFileInfo info(path);
        if (info.isDir()) {
            entries << folderEntry(path, replace, true, false);
            continue;
        }
        bool handled;
        if (FHost.IsHandledFile) {
            handled = FHost.IsHandledFile(path);
        } else {
            QString p = path;
            handled = info.isFile() && DetectFileKind(p, true, CurrentOptions()->Extension) != 0;
        }
        if (!handled) continue;
        TTreeNode* folder = FHost.Tree->FindOrAddFolderNode(FHost.Tree->RootNode(), FolderPart(path));
        if (!folder) continue;
        if (!firstFolder) {
            firstFolder = folder;
            if (FHost.MakeVisible) FHost.MakeVisible(folder);
        }
        entries << TEntry{EncodeReadQueueEntry(path, false, replace, false), folder->Handle()};
    }
    const bool wasReading = IsReading();
    if (!queue(entries) || wasReading) return;
    if (FHost.SetStatusText) FHost.SetStatusText(QStringLiteral("Reading now ..."));
    if (FHost.ShowProgress) FHost.ShowProgress(true);
    if (firstFolder && FHost.SelectNode) FHost.SelectNode(firstFolder);
}

bool TFileOpening::queue(const QList<TEntry>& entries)
{
    QList<QString> texts;
    QList<TNodeHandle> parents;
    for (const TEntry& e : entries) {
        texts << e.Text;
        parents << e.Parent;
    }
    if (FReading && TThreadFileRead::QueueOf(FReading)->Append(texts, parents)) return false;

    // A spare that the program's closing stopped reads nothing.
    if (FSpare && FSpare->Terminated()) {
        FSpare->WaitFor();
        FSpare.reset();
    }
    FThreads.push_back(FSpare ? std::move(FSpare) : newReader());
    TThreadFileRead* thread = FThreads.back().get();
    const std::shared_ptr<TThreadFileRead::TShared> shared = thread->Shared();
    TThreadFileRead::QueueOf(shared)->Append(texts, parents);
    FReading = shared;
    // Runs on the main thread after the reader's last batch; dropped when this
    // object went first.
    const std::weak_ptr<int> alive = FAlive;
    thread->SetFinished([this, alive, shared](const TReadStats& stats) {
        if (!alive.lock()) return;
        // The report is the reader's last act: joining it takes no time.
        for (auto it = FThreads.begin(); it != FThreads.end(); ++it) {
            if ((*it)->Shared() != shared) continue;
            (*it)->WaitFor();
            FThreads.erase(it);
            break;
        }
        readerFinished(shared, stats);
    });
    const auto first = texts.isEmpty() ? std::nullopt : DecodeReadQueueEntry(texts.first(), parents.first());
    if (!thread->isRunning()) thread->StartHeld(true);
    thread->Release(first ? &*first : nullptr);
    if (FHost.ReaderStarted) FHost.ReaderStarted(thread);
    return true;
}

std::unique_ptr<TThreadFileRead> TFileOpening::newReader() const
{
    TReadHost host;
    host.Tree = FHost.Tree;
    host.Database = FHost.Database;
    host.Context = FHost.Context;
    host.SaveRunning = FHost.SaveRunning;
    const std::weak_ptr<int> alive = FAlive;
    host.ShowStatus = [this, alive](const QString& folder) {
        if (alive.lock() && FHost.SetStatusText)
            FHost.SetStatusText(folder.isEmpty() ? QString() : QStringLiteral("Reading in ") + folder + QStringLiteral(" ... "));
    };
    host.FilesAdded = FHost.FilesAdded;
    host.BatchMs = FHost.BatchMs;
    host.DecodeThreads = FHost.DecodeThreads;
    host.Pools = FPools;
    return std::make_unique<TThreadFileRead>(host);
}

void TFileOpening::makeSpareReader()
{
    FSpare = newReader();
    FSpare->StartHeld(false);
}

void TFileOpening::readerFinished(const std::shared_ptr<TThreadFileRead::TShared>& shared, const TReadStats& stats)
{
    if (FReading != shared) return;   // a newer reader took over: its end tidies up
    FReading.reset();
    if (FHost.SetStatusText) FHost.SetStatusText(QString());
    if (FHost.ShowProgress) FHost.ShowProgress(false);
    if (FHost.ReadingEnded) FHost.ReadingEnded(stats);
    if (!FHost.Context || (FHost.Closing && FHost.Closing())) return;
    // What the end of a reading sets going beside the window waits until the
    // window has shown what was read. Started at once, the packing of the
    // tag cache took a processor and both it and the next reader faulted in
    // fresh memory while the view was built, which on a virtual machine
    // holds up every other thread: the table of 3,000 files from the cache
    // came 5 ms later (a fifth of the opening).
    const std::weak_ptr<int> alive = FAlive;
    QTimer::singleShot(kAfterReadingMs, FHost.Context, [this, alive] {
        if (alive.lock()) afterReading();
    });
}

void TFileOpening::afterReading()
{
    // A newer reading's end comes back here; the window may be closing now.
    if (IsReading() || (FHost.Closing && FHost.Closing())) return;
    if (FHost.Database) FHost.Database->StartPackThread();
    // The next opening finds its reader started.
    if (!FSpare) makeSpareReader();
}

void TFileOpening::Abort()
{
    if (FReading) TThreadFileRead::RequestStop(FReading);
}

void TFileOpening::CancelNode(TTreeNode* node)
{
    if (!FReading || !node || node->IsRoot()) return;
    const std::shared_ptr<TReadQueue> queue = TThreadFileRead::QueueOf(FReading);
    queue->Cancel(node->Handle());
    // Files of another entry (the node's parent folder being read) are
    // filed by their path below that entry's node.
    queue->CancelPath(FHost.Tree->GetNodePath(node));
}
