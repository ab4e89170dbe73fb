/*
 * Hosts the filter header's object: the constructor stores it as a property of the form so Of can
 * find it, and joins it to the file browser's tree and the tag table. A view sent to wait is kept
 * in FLaterShowArgs and shown by a single-shot zero-interval timer. The filter and search threads
 * are released once finished, or stopped and joined before a file node leaves or changes in the
 * tree. The event filter gives the filter lists their hints and jump list, and the tab strip its
 * hint.
 */
#include "ui/filters/filterviews.h"

#include "controls/texttooltip.h"
#include "controls/vkstrgrid.h"
#include "controls/vktabcontrol.h"
#include "model/filters/filterthreads.h"
#include "ui/files/filebrowser.h"
#include "ui/main/formmain.h"
#include "ui/table/tagtable.h"

#include <QAction>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QTimer>
#include <QToolTip>

namespace {
const char* const kFilterViewsProperty = "orvFilterViews";
}

TFilterViews::TFilterViews(TFormMain& form) : QObject(&form), FForm(form)
{
    // Cleared again in the destructor, so Of returns null once this object is gone.
    form.setProperty(kFilterViewsProperty, QVariant::fromValue<QObject*>(this));
    FBrowser = FileBrowserOf(form);
    FTable = TTagTable::Of(form);
    FLaterShow = new QTimer(this);
    FLaterShow->setSingleShot(true);
    FLaterShow->setInterval(0);
    connect(FLaterShow, &QTimer::timeout, this, [this] { showWaitingView(); });
    if (FBrowser) FBrowser->Tree().AddObserver(this);
    bind();
}

void TFilterViews::showWaitingView()
{
    // Stopped first so a direct call does not leave a tick pending that would show an empty view
    // later.
    FLaterShow->stop();
    // The arguments are taken and emptied, so Then runs once and the next waiting view starts from
    // fresh fields.
    const TLaterShow args = std::exchange(FLaterShowArgs, {});
    // The saved nodes are used only if no node left the tree since they were taken; e.g.
    // RemovalsAt 5 with FRemovals now 6 resolves the handles again instead.
    if (FTable)
        FTable->ShowFileList(args.RemovalsAt == FRemovals ? args.Nodes : Resolve(args.Files), args.KeepIncSearch,
                             args.PushHistory);
    if (args.Then) args.Then();
}

TFilterViews::~TFilterViews()
{
    // Threads are stopped and joined before the tree observer goes, so none outlives this object.
    StopWorkers();
    if (FBrowser) FBrowser->Tree().RemoveObserver(this);
    FForm.setProperty(kFilterViewsProperty, QVariant());
}

TFilterViews* TFilterViews::Of(const TFormMain& form)
{
    return static_cast<TFilterViews*>(form.property(kFilterViewsProperty).value<QObject*>());
}

void TFilterViews::bind()
{
    bindFilterHeader();
    bindHistory();
    bindTabs();
    bindSearch();
    FForm.Panes.StrGridMP3->installEventFilter(this);
    // A new tree selection or the modified-only view starts a view of its own:
    // the header state captured before belongs to no undo step.
    if (FBrowser) connect(FBrowser, &TFileBrowser::CurrentViewChanged, this, [this] { HeaderSetting.HeaderValid = false; });
    if (QAction* modified = FForm.Action(QStringLiteral("ActionEditModified")))
        connect(modified, &QAction::toggled, this, [this] { HeaderSetting.HeaderValid = false; });
}

// ------------------------------------------------------------------ workers

void TFilterViews::reapWorkers()
{
    // Only finished threads are released; a running one is kept, and the form's worker pointer is
    // cleared with it.
    if (FFilterThread && FFilterThread->isFinished()) {
        FFilterThread.reset();
        FForm.Workers.FilterThread = nullptr;
    }
    if (FSearchThread && FSearchThread->isFinished()) {
        FSearchThread.reset();
        FForm.Workers.IncSearchThread = nullptr;
    }
}

void TFilterViews::StopWorkers()
{
    stopListsAhead();
    // Both are asked to stop before either is waited for, so they wind down together.
    for (TThread* t : {static_cast<TThread*>(FFilterThread.get()), static_cast<TThread*>(FSearchThread.get())})
        if (t) t->Terminate();
    if (FFilterThread) FFilterThread->WaitFor();
    if (FSearchThread) FSearchThread->WaitFor();
    FFilterThread.reset();
    FSearchThread.reset();
    FForm.Workers.FilterThread = nullptr;
    FForm.Workers.IncSearchThread = nullptr;
}

void TFilterViews::NodeAboutToBeRemoved(TTreeNode* node, bool)
{
    // Counted for every node, file or not, so any removal makes saved nodes in FLaterShowArgs
    // stale.
    ++FRemovals;
    if (!node->IsFileNode()) return;
    // Lists built beside the window may read the model that is about to go.
    if (FListsAhead.Running()) stopListsAhead();
    // Read before StopWorkers, which resets the search thread.
    const bool searching = SearchWorkerRunning();
    if (FilterWorkerRunning() || searching) StopWorkers();
    else reapWorkers();
    // The flag lets several removals in one pass queue a single restart.
    if (searching && !FSearchStoppedByTree) {
        // The search starts again over what remains once the removal is done.
        FSearchStoppedByTree = true;
        QTimer::singleShot(0, this, [this] {
            FSearchStoppedByTree = false;
            // Clearing the last text makes the change handler search the full base again rather
            // than return early on the same text or narrow the old result.
            FForm.SearchSort.IncSearchText.clear();
            FForm.SearchSort.IncSearchWordCount = 0;
            JvComboBoxIncSearchChange(FForm.Panes.JvComboBoxIncSearch);
        });
    }
}

void TFilterViews::NodeChanged(TTreeNode* node)
{
    // A file's model is about to be replaced: no worker may go on reading the old one.
    if (node->IsFileNode() && (FilterWorkerRunning() || SearchWorkerRunning() || FListsAhead.Running()))
        NodeAboutToBeRemoved(node, true);
}

// ------------------------------------------------------------------ events

bool TFilterViews::eventFilter(QObject* watched, QEvent* e)
{
    TMainPanes& p = FForm.Panes;
    for (int k = 0; k < 3; ++k) {
        QListWidget* list = p.ListBoxFilter[k];
        if (watched == list->viewport() && e->type() == QEvent::ToolTip) {
            auto* help = static_cast<QHelpEvent*>(e);
            const QListWidgetItem* item = list->itemAt(help->pos());
            const QString hint = item ? ListBoxFilterHint(k, list->row(item)) : QString();
            if (hint.isEmpty()) QToolTip::hideText();
            else ShowTextToolTip(help->globalPos(), hint, list);
            // The event is consumed either way, so Qt shows no tooltip of its own over the list.
            return true;
        }
        if (watched == list->viewport() && e->type() == QEvent::MouseButtonPress &&
            static_cast<QMouseEvent*>(e)->button() == Qt::RightButton) {
            const QPoint global = static_cast<QMouseEvent*>(e)->globalPosition().toPoint();
            if (ListBoxFilterContextPopup(k, global)) return true;
            // Not handled: the header's menu opens.
            return false;
        }
        if (watched == list && e->type() == QEvent::FocusIn) HideJumpList();
    }
    if (watched == p.StrGridMP3 && e->type() == QEvent::FocusIn) HideJumpList();
    if (watched == p.VkTabControl1 && e->type() == QEvent::MouseMove) {
        TVkTabControl* tabs = p.VkTabControl1;
        const bool over = tabs->tabAt(static_cast<QMouseEvent*>(e)->position().toPoint()) >= 0;
        tabs->setToolTip(over ? QStringLiteral("Click: タブ変更,\nDrag: 移動,\nCtrl+Drag: コピー,\n右Click: ショートカットメニュー")
                              : QString());
    }
    // Events are still passed on, even those handled above except tooltips and the jump-list
    // click.
    return QObject::eventFilter(watched, e);
}

void BindFiltersTheme(TFormMain& form)
{
    // Owned by the form through its QObject parent; nothing else keeps the pointer.
    new TFilterViews(form);
}
