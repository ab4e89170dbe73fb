// The view history: recording the views the table shows, stepping back and
// forward through them, and the history drop-down menus.
#include "common/captionfit.h"
#include "controls/vktabcontrol.h"
#include "ui/files/filebrowser.h"
#include "ui/files/foldertreemodel.h"
#include "ui/filters/filterviews.h"
#include "ui/main/formmain.h"
#include "ui/main/objecttag.h"
#include "ui/table/tagtable.h"

#include <QAction>
#include <QComboBox>
#include <QFontMetrics>
#include <QItemSelectionModel>
#include <QListWidget>
#include <QMenu>
#include <QSignalBlocker>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>

namespace {

// Called after each history change so the Back and Forward actions match whether a step exists in
// each direction.
void enableHistoryActions(TFormMain& form, const TViewHistory& h)
{
    if (QAction* a = form.Action(QStringLiteral("ActionViewBack"))) a->setEnabled(h.CanBack());
    if (QAction* a = form.Action(QStringLiteral("ActionViewFwd"))) a->setEnabled(h.CanForward());
}

} // namespace

void TFilterViews::RecordView()
{
    // The header state is captured on every call. Only the history push below is skipped while a
    // restore runs, so restoring an entry never records itself.
    HeaderSetting.State = CaptureHeaderState();
    HeaderSetting.HeaderValid = true;
    if (FRestoring) return;
    StoreViewItem(FHistory.PushViewHistory());
    enableHistoryActions(FForm, FHistory);
}

void TFilterViews::StoreViewItem(TViewItem& entry)
{
    // The slot from PushViewHistory is reset first so nothing of an earlier entry survives in it.
    entry = TViewItem();
    QStringList texts;
    // Without a browser the entry keeps no tree nodes and the caption gets no node texts.
    if (FBrowser) {
        entry.ViewNodes = FBrowser->View().SelectedTopNodes();
        for (const TTreeNode* n : FBrowser->SelectedNodesInOrder()) texts.append(n->Text);
    }
    entry.ViewTabIndex = FForm.Panes.VkTabControl1->currentIndex();
    entry.ViewHeader = HeaderSetting.State;
    // A non-empty header whose first value is non-zero counts as header filters shown, the same
    // test RestoreViewItem uses. The entry then keeps the filter items; otherwise the header is
    // reduced to {0} and the base file list is kept instead.
    if (!entry.ViewHeader.isEmpty() && entry.ViewHeader[0] != 0) {
        // The items' file lists are shared, not copied.
        entry.ViewFilterItems = FItems;
    } else {
        entry.ViewHeader = {0};
        THandleList base = HandlesOf(FForm.Files.BaseFiles);
        // Consecutive entries of one base list share it.
        const TViewItem* previous = FHistory.Target(-1);
        // Compared by value with the previous entry's list; when they are equal its shared pointer
        // is reused, so a run of entries over one base list holds one copy.
        if (previous && previous->ViewBaseFiles && *previous->ViewBaseFiles == base)
            entry.ViewBaseFiles = previous->ViewBaseFiles;
        else
            entry.ViewBaseFiles = std::make_shared<const THandleList>(std::move(base));
    }
    entry.ViewCaption = BuildViewCaption(texts, entry.ViewHeader, entry.ViewFilterItems);
}

bool TFilterViews::RestoreViewItem(const TViewItem& entry, QList<TTreeNode*>& files)
{
    // Cleared first, so every false return leaves files empty.
    files.clear();
    if (!FBrowser) return false;
    // The tree selection: every top node must still be in the tree.
    QList<TTreeNode*> nodes;
    for (TNodeHandle h : entry.ViewNodes) {
        TTreeNode* n = FBrowser->Tree().Find(h);
        // One node missing from the tree, or an entry with no nodes at all, makes the whole entry
        // unrestorable.
        if (!n) return false;
        nodes.append(n);
    }
    if (nodes.isEmpty()) return false;
    QTreeView* view = FForm.Panes.JvTreeView1;
    TFolderTreeModel* model = FBrowser->Model();
    if (!view || !model || !view->selectionModel()) return false;
    // Selection handling is detached while the tree selection is rebuilt and attached again
    // afterwards.
    FBrowser->AttachSelectionHandling(false);
    view->selectionModel()->clearSelection();
    for (int i = 0; i < nodes.size(); ++i) {
        const QModelIndex index = model->IndexOf(nodes[i]);
        if (!index.isValid()) continue;
        view->selectionModel()->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        // The first node found becomes the current index without changing the selection
        // (NoUpdate).
        if (i == 0) view->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    }
    FBrowser->AttachSelectionHandling(true);

    TVkTabControl* tabs = FForm.Panes.VkTabControl1;
    // The tab switches only to a different, valid index. The changing handlers run first, the
    // switch itself is signal-blocked, and VkTabControl1Change(false) applies the tab without
    // pushing a history entry.
    if (entry.ViewTabIndex != tabs->currentIndex() && entry.ViewTabIndex < tabs->count() && entry.ViewTabIndex >= 0) {
        VkTabControl1Changing();
        const QSignalBlocker block(tabs);
        tabs->setCurrentIndex(entry.ViewTabIndex);
        VkTabControl1Change(false);
    }

    const bool shown = !entry.ViewHeader.isEmpty() && entry.ViewHeader[0] != 0;
    QAction* showHeader = FForm.Action(QStringLiteral("ActionShowHeader"));
    // The header action toggles visibility, so it runs only when its checked state differs from
    // the entry's.
    if (showHeader && showHeader->isChecked() != shown) ActionShowHeaderExecute(nullptr);
    if (shown) {
        const QList<THeaderGroup> groups = HeaderGroups(entry.ViewHeader);
        // At most three filter groups are restored. Each combo is set with its signals blocked
        // before its list is refilled and re-selected.
        for (int k = 0; k < 3 && k < groups.size(); ++k) {
            {
                QComboBox* combo = FForm.Panes.ComboBoxFilter[k];
                const QSignalBlocker block(combo);
                combo->setCurrentIndex(groups[k].KeyIndex);
                SetFilterComboHint(k);
                FBoxKey[size_t(k)] = filterKeyOf(k);
            }
            FillFilterListBox(k, entry.ViewFilterItems[size_t(k)], nullptr);
            QListWidget* list = FForm.Panes.ListBoxFilter[k];
            const QSignalBlocker block(list);
            list->clearSelection();
            // Stored selection indexes outside the refilled list are skipped.
            for (int i : groups[k].Selected)
                if (i >= 0 && i < list->count()) list->item(i)->setSelected(true);
        }
    }
    files = Resolve(CollectViewFiles(entry));
    return true;
}

void TFilterViews::ActionViewFwdBackExecute(int step, bool fromMenu)
{
    // Each pass steps once and tries the entry it lands on. A toolbar step that fails keeps going
    // the same way: with Back, if the entry one step back cannot be restored but the one two steps
    // back can, the second pass shows that one.
    for (;;) {
        const bool moved = FHistory.Step(step);
        if (moved) enableHistoryActions(FForm, FHistory);
        if (FHistory.HistoryIndex() < 0) return;
        const TViewItem& entry = FHistory.Item(FHistory.HistoryIndex());
        QList<TTreeNode*> files;
        // FRestoring suppresses the history pushes of RecordView and VkTabControl1Change for the
        // whole restore, including any RecordView reached through ShowFileList.
        FRestoring = true;
        bool ok = RestoreViewItem(entry, files);
        // An entry that resolves to no files counts as failed too.
        if (ok && FTable) ok = FTable->ShowFileList(files, false, false) && !files.isEmpty();
        FRestoring = false;
        if (FBrowser) {
            TCurrentView& view = FBrowser->View();
            // On failure the browser's view and the form's selection and base files are cleared
            // rather than left describing the previous view.
            if (ok) {
                view.SetSelectedTopNodes(entry.ViewNodes);
                view.SetBaseFileList(GetViewBaseFiles(entry));
                FForm.Files.TopSelection = view.Resolve(entry.ViewNodes);
                FForm.Files.BaseFiles = Resolve(GetViewBaseFiles(entry));
            } else {
                view.SetSelectedTopNodes({});
                view.SetBaseFileList({});
                FForm.Files.TopSelection.clear();
                FForm.Files.BaseFiles.clear();
            }
        }
        // The actions skip entries that cannot be restored; a menu item tries its one entry.
        if (ok || fromMenu || !moved) return;
        // Stops once no further entry exists in the step's direction.
        if ((step < 0 && !FHistory.CanBack()) || (step > 0 && !FHistory.CanForward())) return;
    }
}

void TFilterViews::PopupActionBarVHistoryBFPopup(bool forward)
{
    QMenu* menu = FForm.findChild<QMenu*>(forward ? QStringLiteral("PopupActionBarVHistoryF")
                                                  : QStringLiteral("PopupActionBarVHistoryB"));
    if (!menu) return;
    const QFontMetrics metrics(FForm.font());
    const auto width = [metrics](const QString& t) { return metrics.horizontalAdvance(t); };
    // Item i stands for the entry i+1 steps away in the menu's direction; items with no entry
    // there are hidden.
    for (int i = 0; i < 10; ++i) {
        QAction* item = menu->findChild<QAction*>(QStringLiteral("VHistory%1%2").arg(forward ? 'F' : 'B').arg(i));
        if (!item) continue;
        const int step = forward ? i + 1 : -(i + 1);
        const TViewItem* entry = FHistory.Target(step);
        item->setVisible(entry != nullptr);
        if (entry) FitCaptionToWidth(item, entry->ViewCaption, i, 540, width);
    }
}

void TFilterViews::ClearAllViewHistoryClick()
{
    FHistory.Clear();
    enableHistoryActions(FForm, FHistory);
}

void TFilterViews::bindHistory()
{
    TMainActions& actions = *FForm.Actions;
    actions.Bind(QStringLiteral("ActionViewBack"), [this](QObject*) { ActionViewFwdBackExecute(-1, false); });
    actions.Bind(QStringLiteral("ActionViewFwd"), [this](QObject*) { ActionViewFwdBackExecute(1, false); });
    enableHistoryActions(FForm, FHistory);
    // Every view the table reports goes through RecordView.
    if (FTable) FTable->PushViewHistory = [this] { RecordView(); };

    // The menus of the two tool buttons (opened by holding the button): up to ten entries each and "clear".
    for (const bool forward : {false, true}) {
        auto* menu = new QMenu(&FForm);
        menu->setObjectName(forward ? QStringLiteral("PopupActionBarVHistoryF") : QStringLiteral("PopupActionBarVHistoryB"));
        for (int i = 0; i < 10; ++i) {
            QAction* item = menu->addAction(QString());
            item->setObjectName(QStringLiteral("VHistory%1%2").arg(forward ? 'F' : 'B').arg(i));
            item->setParent(menu);
            // Back item 0 steps -1 and forward item 3 steps +4; a menu item tries only its own
            // entry (fromMenu true).
            const int step = forward ? i + 1 : -(i + 1);
            connect(item, &QAction::triggered, this, [this, step] { ActionViewFwdBackExecute(step, true); });
        }
        menu->addSeparator();
        QAction* clear = menu->addAction(QStringLiteral("全ての履歴をクリアする(&C)"));
        connect(clear, &QAction::triggered, this, [this] { ClearAllViewHistoryClick(); });
        connect(menu, &QMenu::aboutToShow, this, [this, forward] { PopupActionBarVHistoryBFPopup(forward); });
        QAction* action = FForm.Action(forward ? QStringLiteral("ActionViewFwd") : QStringLiteral("ActionViewBack"));
        for (QToolBar* bar : FForm.ToolBars())
            if (auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(action))) {
                button->setMenu(menu);
                button->setPopupMode(QToolButton::DelayedPopup);   // press and hold: keeps the bar's layout
            }
    }
}
