#include "ui/files/filebrowser.h"

#include "model/tagdatabase.h"
#include "model/savehooks.h"
#include "model/taglist.h"
#include "platform/memini.h"
#include "platform/thread.h"
#include "settings/settingsini.h"
#include "ui/files/foldertreemodel.h"
#include "ui/main/actiontable.h"
#include "ui/main/formmain.h"

#include <QAction>
#include <QApplication>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QTimer>
#include <QTreeView>
#include <algorithm>

namespace {
const char* const kBrowserProperty = "orvFileBrowser";
}

TFileBrowser* FileBrowserOf(const TFormMain& form)
{
    return form.property(kBrowserProperty).value<TFileBrowser*>();
}

void BindFilesTheme(TFormMain& form)
{
    auto* browser = new TFileBrowser(form);
    form.setProperty(kBrowserProperty, QVariant::fromValue(browser));
}

TFileBrowser::TFileBrowser(TFormMain& form)
    : QObject(&form), FForm(form), FTreeView(form.Panes.JvTreeView1), FHistory(&form.Files.FolderHistory)
{
    FTree.AddObserver(this);
    FModel = new TFolderTreeModel(FTree, this);
    FTreeView->setModel(FModel);
    FTreeView->setIndentation(FTreeView->fontMetrics().horizontalAdvance(QLatin1Char('M')) + 4);
    FTreeView->setUniformRowHeights(true);
    FTreeView->expand(FModel->IndexOf(FTree.RootNode()));
    FTreeView->setCurrentIndex(FModel->IndexOf(FTree.RootNode()));

    FSavePoll = new QTimer(this);
    FSavePoll->setInterval(100);
    connect(FSavePoll, &QTimer::timeout, this, [this] { FSaveRunning = FForm.Workers.SaveThread != nullptr; });

    TFileOpening::THost host;
    host.Tree = &FTree;
    host.History = &FHistory;
    host.Database = FForm.TagDatabase.get();
    host.Context = this;
    host.SaveRunning = [this] { return FSaveRunning.load(); };
    host.Closing = [this] { return FForm.Closing(); };
    host.ShowProgress = [this](bool visible) { FForm.Panes.PanelReadProgress->setVisible(visible); };
    host.SetStatusText = [this](const QString& text) { showReadingStatus(text); };
    host.MakeVisible = [this](TTreeNode* node) {
        const int h = FTreeView->horizontalScrollBar()->value();
        FTreeView->scrollTo(FModel->IndexOf(node));
        FTreeView->horizontalScrollBar()->setValue(h);
    };
    host.SelectNode = [this](TTreeNode* node) { FTreeView->setCurrentIndex(FModel->IndexOf(node)); };
    host.WriteLastFolder = [](const QString& folder) {
        if (SettingsIniOpen()) SettingsIni().WriteString(QStringLiteral("History"), QStringLiteral("lastFolder"), folder);
    };
    host.ReaderStarted = [this](TThread* reader) {
        FIdleLines->Stop();   // the reading gets the processors; its end starts again
        FForm.Workers.ReadThread = reader;
        FSaveRunning = FForm.Workers.SaveThread != nullptr;
        FSavePoll->start();
    };
    host.ReadingEnded = [this](const TReadStats& stats) { readingEnded(stats); };
    FOpening = std::make_unique<TFileOpening>(host);

    wire();
}

TFileBrowser::~TFileBrowser()
{
    FOpening.reset();   // the readers end before the tree they fill
    FTree.RemoveObserver(this);
    if (FTreeView) FTreeView->setModel(nullptr);
    delete FModel;      // it observes the tree, which goes with this object
    FModel = nullptr;
}

void TFileBrowser::wire()
{
    TFormMain& f = FForm;
    TMainFileLists& files = f.Files;
    files.RootNode = FTree.RootNode();
    files.NodePath = [this](const TTreeNode* node) { return FTree.GetNodePath(node); };
    files.OpenTagLists = [this] {
        QList<TTreeNode*> nodes;
        FTree.CollectChildFileNodes(FTree.RootNode(), nodes);
        QList<TTagList*> models;
        for (TTreeNode* n : nodes) models << n->Data();
        return models;
    };
    files.ClearTree = [this] {
        while (FTree.RootNode()->HasChildren()) FTree.RemoveNodeTree(FTree.RootNode()->Child(0), false, true);
    };
    f.Hooks.TopFolders = [this] {
        QStringList out;
        for (int i = 0; i < FTree.RootNode()->ChildCount(); ++i) out << FTree.RootNode()->Child(i)->Text;
        return out;
    };
    f.Hooks.CheckFolderHistory = [this] { CheckFolderHistory(); };

    TMainActions& a = *f.Actions;
    a.Bind(QStringLiteral("ActionOpenFolder"), [this](QObject* s) { ActionOpenFolderExecute(s); });
    a.Bind(QStringLiteral("ActionOpenFiles"), [this](QObject* s) { ActionOpenFilesExecute(s); });
    for (QAction* reopen : files.ReOpenActions)
        a.Bind(reopen->objectName(), [this](QObject* s) { ActionReOpenExecute(s); });
    a.Bind(QStringLiteral("ActionDelHistoryAll"), [this](QObject* s) { ActionDelHistoryAllExecute(s); });
    a.Bind(QStringLiteral("ActionDelHistoryDeadlink"), [this](QObject* s) { ActionDelHistoryDeadlinkExecute(s); });
    a.Bind(QStringLiteral("ActionTreeFwd"), [this](QObject* s) { ActionTreeFwdBwdExecute(s); });
    a.Bind(QStringLiteral("ActionTreeBwd"), [this](QObject* s) { ActionTreeFwdBwdExecute(s); });
    // The check item's state is the whole switch: read at start-up, written at closing.
    if (f.Menus.MLastFolders) f.Menus.MLastFolders->setEnabled(true);

    connect(f.Panes.ButtonReadAbort, &QPushButton::clicked, this, [this] { ButtonReadAbortClick(); });
    connect(FTreeView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection& sel, const QItemSelection& desel) { selectionChanged(sel, desel); });
    connect(FTreeView, &QTreeView::clicked, this, [this](const QModelIndex&) { JvTreeView1Click(); });
    connect(FTreeView, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { PopupActionBarTreePopup(pos); });
    // Insertions keep the tree's horizontal scroll position.
    connect(FModel, &QAbstractItemModel::rowsAboutToBeInserted, this,
            [this] { FHorizontalScroll = FTreeView->horizontalScrollBar()->value(); });
    connect(FModel, &QAbstractItemModel::rowsInserted, this, [this] {
        if (FTreeView->horizontalScrollBar()->value() != FHorizontalScroll)
            FTreeView->horizontalScrollBar()->setValue(FHorizontalScroll);
    });
    f.SetDeferredAction(1, [this] { DeferredStartUp(); });

    // A save that renamed or moved a file keeps the tree in step (main thread).
    TSaveHooks hooks = SaveHooks();
    hooks.RenameNode = [this](TTagList& model, const QString& newName) {
        auto* node = static_cast<TTreeNode*>(model.FileNode);
        if (node && FTree.Find(node->Handle()) == node) FTree.RenameNode(node, newName);
    };
    hooks.MoveFileNode = [this](TTagList& model, const QString& target) -> void* {
        auto* node = static_cast<TTreeNode*>(model.FileNode);
        if (!node || FTree.Find(node->Handle()) != node || node->Data() != &model) return node;
        return FTree.MoveFileNode(node, target);
    };
    SetSaveHooks(hooks);
}

// ---------------------------------------------------------------------------
// The tree's selection and the current view

void TFileBrowser::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    for (const QModelIndex& i : deselected.indexes()) FSelectionOrder.removeAll(FModel->NodeOf(i));
    for (const QModelIndex& i : selected.indexes())
        if (TTreeNode* n = FModel->NodeOf(i); n && !FSelectionOrder.contains(n)) FSelectionOrder << n;
    if (FSelectionAttached) JvTreeView1SelectionChange();
}

QList<TTreeNode*> TFileBrowser::SelectedNodesInOrder() const
{
    QList<TTreeNode*> out;
    const QItemSelectionModel* sm = FTreeView->selectionModel();
    for (TTreeNode* n : FSelectionOrder)
        if (sm->isSelected(FModel->IndexOf(n))) out << n;
    return out;
}

void TFileBrowser::JvTreeView1SelectionChange()
{
    const QList<TTreeNode*> selected = SelectedNodesInOrder();
    if (selected.isEmpty()) return;
    if (FForm.Edit.CellEditor) FForm.Edit.CellEditor->hide();
    const TCurrentView::TChange change = FView.SelectionChanged(selected, FOpening->IsReading());
    if (!change.Accepted) return;
    if (QAction* modifiedOnly = FForm.Action(QStringLiteral("ActionEditModified"))) modifiedOnly->setChecked(false);
    if (!change.BaseChanged) return;
    publishView();
    FForm.RequestDeferredAction(3);
}

void TFileBrowser::JvTreeView1Click()
{
    if (!FSelectionAttached) return;
    if (FTree.StaleViewMark == 1) {
        FView.ReadingEnded();   // forget the top selection: the same nodes count as a change
    } else {
        // A click on a selection the table already shows changes nothing; one
        // on a folder selected while nothing listened (opening a file at
        // start-up selects its folder) or forgotten when reading ended shows it.
        QList<TNodeHandle> top;
        for (const TTreeNode* n : TCurrentView::GetSelectedTopNodes(SelectedNodesInOrder())) top << n->Handle();
        if (top.isEmpty() || top == FView.SelectedTopNodes()) return;
    }
    JvTreeView1SelectionChange();
}

void TFileBrowser::publishView()
{
    FForm.Files.TopSelection = FView.Resolve(FView.SelectedTopNodes());
    FForm.Files.BaseFiles = FView.Resolve(FView.BaseFileList());
    emit CurrentViewChanged();
}

void TFileBrowser::NodeAboutToBeRemoved(TTreeNode* node, bool)
{
    FRemoved.insert(node);
    if (FForm.Files.PopupNode == node) FForm.Files.PopupNode = nullptr;
}

void TFileBrowser::RemovalDone()
{
    // The window's lists hold node pointers: a removed node leaves all of them at once.
    TMainFileLists& f = FForm.Files;
    FSelectionOrder.removeIf([this](TTreeNode* n) { return FRemoved.contains(n); });
    for (QList<TTreeNode*>* list : {&f.TopSelection, &f.BaseFiles, &f.ShownFiles, &f.ModifiedFiles, &f.FailedFiles,
                                    &f.IncSearchBase})
        list->removeIf([this](TTreeNode* n) { return FRemoved.contains(n); });
    FRemoved.clear();
}

// ---------------------------------------------------------------------------
// Reading

void TFileBrowser::OpenPath(const QString& path, bool replace, bool addToHistory, bool ignoreCache)
{
    // Taken before the reader goes: its first files already wait for a save run.
    FSaveRunning = FForm.Workers.SaveThread != nullptr;
    FOpening->OpenPath(path, replace, addToHistory, ignoreCache);
}

void TFileBrowser::AddPaths(const QStringList& paths, bool replace)
{
    FSaveRunning = FForm.Workers.SaveThread != nullptr;
    FOpening->AddPaths(paths, replace);
}

void TFileBrowser::readingEnded(const TReadStats& stats)
{
    FSavePoll->stop();
    FForm.Workers.ReadThread = nullptr;
    const bool incomplete = viewMissesReadFiles();
    FView.ReadingEnded();
    FForm.Files.TopSelection.clear();
    // A view built while its folders were still read shows only the files
    // that had arrived: it is built anew, as selecting its nodes would.
    if (incomplete) JvTreeView1SelectionChange();
    // A pending repaint of the table for a changed view runs now: its wait
    // lets quick changes of the selection coalesce, and a reading that has
    // ended leaves the user nothing to wait for. Its filter lists are built
    // in this turn, the table's rows in the next. The table names its current
    // cell in the status panel, which then names the reading's problems again.
    const QString problems = readingProblems(stats);
    const auto nameProblems = [this, problems] {
        if (!problems.isEmpty()) FForm.Panes.StatusPanels[0]->setText(problems);
    };
    // The lines of the files read from the cache are made in idle time once
    // the view is shown: before, the processors build the view.
    if (FForm.Hooks.ShowTableLaterDuring) {
        FForm.Hooks.ShowTableLaterDuring([this] { FForm.RunDeferredActionNow(3); },
                                         [this, nameProblems] {
                                             nameProblems();
                                             FIdleLines->Start();
                                         });
    } else {
        FForm.RunDeferredActionNow(3);
        FIdleLines->Start();
    }
    nameProblems();
}

QString TFileBrowser::readingProblems(const TReadStats& stats)
{
    QStringList problems;
    if (stats.BadNames > 0)
        problems << QStringLiteral("%1 個のファイルは名前を読めないため開けませんでした").arg(stats.BadNames);
    if (stats.UnlistedFolders > 0) {
        QString first = stats.FirstUnlisted;
        if (first.size() > 1 && first.endsWith(QLatin1Char('/'))) first.chop(1);
        problems << QStringLiteral("%1 個のフォルダーを開けませんでした: %2").arg(stats.UnlistedFolders).arg(first);
    }
    return problems.join(QStringLiteral("  "));
}

bool TFileBrowser::viewMissesReadFiles() const
{
    // A view the tree's selection made while reading ran (the stale-view
    // mark); the modified-only view shows what it was asked to.
    if (!FSelectionAttached || FTree.StaleViewMark != 1) return false;
    if (const QAction* modifiedOnly = FForm.Action(QStringLiteral("ActionEditModified")); modifiedOnly && modifiedOnly->isChecked())
        return false;
    // The selected nodes, not the view's: a selection whose first files had
    // not arrived left the view as it was.
    const QList<TTreeNode*> tops = TCurrentView::GetSelectedTopNodes(SelectedNodesInOrder());
    const QList<TNodeHandle>& base = FView.BaseFileList();
    // The usual case, known by counting the selection's files no further
    // than one past the view's (top nodes hold no file in common).
    int count = 0;
    for (const TTreeNode* n : tops)
        if ((count += FTree.CountChildFileNodes(n, int(base.size()) - count)) > base.size()) return true;
    QList<TTreeNode*> files;
    for (TTreeNode* n : tops) FTree.CollectChildFileNodes(n, files);
    const QSet<TNodeHandle> shown(base.cbegin(), base.cend());
    return std::any_of(files.cbegin(), files.cend(), [&](const TTreeNode* n) { return !shown.contains(n->Handle()); });
}

void TFileBrowser::showReadingStatus(const QString& text)
{
    QLabel* panel = FForm.Panes.StatusPanels[0];
    static const QString prefix = QStringLiteral("Reading in ");
    static const QString suffix = QStringLiteral(" ... ");
    if (!text.startsWith(prefix) || !text.endsWith(suffix)) {
        panel->setText(text);
        return;
    }
    const QString folder = text.mid(prefix.size(), text.size() - prefix.size() - suffix.size());
    const QFontMetrics fm(panel->font());
    const int reserved = fm.horizontalAdvance(prefix + suffix) + 16;
    panel->setText(prefix + MinimizePath(folder, fm, panel->width() - reserved) + suffix);
}

void TFileBrowser::ButtonReadAbortClick()
{
    FOpening->Abort();
}

// ---------------------------------------------------------------------------
// The tree's pop-up menu and moving folders

void TFileBrowser::PopupActionBarTreePopup(const QPoint& pos)
{
    const QModelIndex at = FTreeView->indexAt(pos);
    TTreeNode* node = FModel->NodeOf(at);
    FForm.Files.PopupNode = node;
    if (node) FTreeView->selectionModel()->select(at, QItemSelectionModel::ClearAndSelect);
    else FTreeView->clearSelection();
    QAction* fwd = FForm.Action(QStringLiteral("ActionTreeFwd"));
    QAction* bwd = FForm.Action(QStringLiteral("ActionTreeBwd"));
    const bool movable = node && !node->IsFileNode() && !node->IsRoot() && !FOpening->IsReading();
    fwd->setEnabled(movable && node->PrevSibling());
    bwd->setEnabled(movable && node->NextSibling());
    if (QMenu* menu = FForm.Menu(QStringLiteral("PopupActionBarTree"))) menu->popup(FTreeView->viewport()->mapToGlobal(pos));
}

void TFileBrowser::ActionTreeFwdBwdExecute(QObject* sender)
{
    auto* action = qobject_cast<QAction*>(sender);
    if (!action || FOpening->IsReading()) return;
    if (!FTreeView->hasFocus() && QApplication::focusWidget() != FTreeView) return;
    TTreeNode* node = FModel->NodeOf(FTreeView->currentIndex());
    if (!node || node->IsFileNode() || node->IsRoot()) return;
    const int tag = TMainActions::Tag(action);
    if (tag == -1 && node->PrevSibling()) FTree.MoveNodeBefore(node, node->PrevSibling());
    else if (tag == 1 && node->NextSibling()) FTree.MoveNodeBefore(node->NextSibling(), node);
}
