// The filter header: key combos, building the three lists, the cascade down
// to the table, the deferred refresh after edits and showing or hiding the header.
#include "model/filters/filterthreads.h"
#include "model/framerelations.h"
#include "model/views/filterkeys.h"
#include "model/frames/frametable.h"
#include "settings/optionstore.h"
#include "ui/files/filebrowser.h"
#include "ui/filters/filterviews.h"
#include "ui/main/formmain.h"
#include "ui/main/objecttag.h"
#include "ui/table/tagtable.h"
#include "controls/vkstrgrid.h"

#include <QAction>
#include <QComboBox>
#include <QListWidget>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTimer>

namespace {

// Tag of TimerUpdateFilter at rest; any value of 4 or more means nothing is pending.
constexpr int kNothingPending = 99;

// How long a view waiting for its rows' order waits at most for the order's report.
constexpr int kSortAheadPatienceMs = 1000;
// The most files a view may show without waiting for a turn of its own once
// its order is made (see showFiles).
constexpr qsizetype kOneTurnFiles = 10000;

QStringList comboItems(const QComboBox* combo)
{
    QStringList items;
    for (int i = 0; i < combo->count(); ++i) items << combo->itemText(i);
    return items;
}

} // namespace

bool TFilterViews::startListsAhead(std::function<void()> then)
{
    // A view still waiting for its lists goes first, building them itself.
    if (FAfterLists) {
        stopListsAhead();
        runAfterLists();
    }
    const QAction* header = FForm.Action(QStringLiteral("ActionShowHeader"));
    const QList<TTreeNode*>& base = FForm.Files.BaseFiles;
    // The cascade of a refresh after edits keeps its own course.
    if (!header || !header->isChecked() || FForm.Panes.ComboBoxFilter[0]->currentIndex() < 0 ||
        base.size() < qMax(ListsAheadFrom, 1) || PendingLevel() <= 3)
        return false;
    // The lists the cascade from the first list builds in one pass (buildItems).
    TListsAheadFor lists;
    for (int b = 0; b < 3; ++b)
        if (FForm.Panes.ComboBoxFilter[b]->currentIndex() >= 0) {
            lists.Keys << filterKeyOf(b);
            lists.Boxes << b;
        }
    // The files' handles and models in one pass over their nodes, which are
    // in the tree now (a lookup of each handle costs a few thousand cache
    // misses at a reading's end).
    std::vector<TFilterSource> sources;
    sources.reserve(size_t(base.size()));
    lists.Files.reserve(base.size());
    for (const TTreeNode* n : base)
        if (n && n->Data()) {
            lists.Files.append(n->Handle());
            sources.push_back({n->Handle(), n->Data()});
        }
    const quint64 serial = ++FListsSerial;
    FListsAhead.Start(std::move(sources), lists.Keys, CurrentOptions(), this,
                      [this, serial] { listsAheadBuilt(serial); });
    FListsFor = std::move(lists);
    FAfterLists = std::move(then);
    // The view most often shows every file it is built from (each list at
    // its all item): their order is made meanwhile too, and the view's
    // showing takes it as its own (TTagTable::SortAhead).
    if (FTable) FTable->SortAhead(base, {});
    return true;
}

void TFilterViews::listsAheadBuilt(quint64 serial)
{
    if (serial != FListsSerial || !FListsAhead.Running()) return;
    // Lists that were not built are built by the view itself.
    std::vector<TFilterItems> lists;
    if (FListsAhead.Take(lists))
        for (qsizetype k = 0; k < FListsFor.Keys.size() && size_t(k) < lists.size(); ++k)
            FBuiltAhead[size_t(FListsFor.Boxes[k])] =
                TBuiltAhead{FListsFor.Keys[k], FListsFor.Files, std::move(lists[size_t(k)])};
    runAfterLists();
}

void TFilterViews::stopListsAhead()
{
    FListsAhead.Cancel();
    if (!FAfterLists) return;
    // The view still comes, in a later turn, building its lists itself.
    const quint64 serial = ++FListsSerial;
    QMetaObject::invokeMethod(
        this,
        [this, serial] {
            if (serial == FListsSerial) runAfterLists();
        },
        Qt::QueuedConnection);
}

void TFilterViews::runAfterLists()
{
    const std::function<void()> next = std::exchange(FAfterLists, {});
    // Files edited meanwhile (a refresh waits): the lists read before the
    // edits are not used.
    if (PendingLevel() <= 3)
        for (std::optional<TBuiltAhead>& a : FBuiltAhead) a.reset();
    if (next) next();
    // Lists the cascade did not ask for (another view came meanwhile) are not kept.
    if (FUpdateDepth == 0)
        for (std::optional<TBuiltAhead>& a : FBuiltAhead) a.reset();
}

QString TFilterViews::filterKeyOf(int box) const
{
    const QComboBox* combo = FForm.Panes.ComboBoxFilter[box];
    const auto table = CurrentFrameTable();
    if (!table) return QStringLiteral("NULL");
    return GetFilterKeyFrameId(*table, comboItems(combo), combo->currentIndex());
}

int TFilterViews::PendingLevel() const { return TagOf(FForm.Panes.TimerUpdateFilter); }

bool TFilterViews::FilterWorkerRunning() const { return FFilterThread && FFilterThread->isRunning(); }

QList<int> TFilterViews::SelectedItems(int box) const
{
    QList<int> out;
    const QListWidget* list = FForm.Panes.ListBoxFilter[box];
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->isSelected()) out.append(i);
    return out;
}

void TFilterViews::SetFilterComboHint(int box)
{
    if (box < 0 || box > 2) return;
    const QString key = filterKeyOf(box);
    FForm.Panes.ComboBoxFilter[box]->setToolTip(GetRelatedSortFrames(key).replace(QLatin1Char('|'), QLatin1Char(' ')));
}

void TFilterViews::ComboBoxFilterChange(int box)
{
    if (box < 0 || box > 2) return;
    SetFilterComboHint(box);
    ListBoxFilterClick(box - 1);
}

void TFilterViews::ListBoxFilterClick(int box)
{
    // A view asked for (a folder picked, a list clicked, the view repainted)
    // while an edit's refresh still waits: a refresh only rebuilds its list in
    // the background and leaves the table as it is, so the view would never
    // come. The cascade from the stale list on covers that refresh: it runs
    // now, in full, keeping each list's selection, and nothing stays pending.
    if (!FInDeferredRefresh && PendingLevel() <= 3) {
        box = qMin(box, PendingLevel() - 2);
        FForm.Panes.TimerUpdateFilter->stop();
        SetTagOf(FForm.Panes.TimerUpdateFilter, kNothingPending);
    }
    if (box < 0) {
        UpdateFilterList(HandlesOf(FForm.Files.BaseFiles), 0);
        return;
    }
    const THandleList files = CollectSelectedFiles(FItems[size_t(box)], SelectedItems(box));
    if (box < 2) {
        UpdateFilterList(files, box + 1);
    } else if (PendingLevel() >= 4) {
        showFiles(Resolve(files), false, true);
    }
}

void TFilterViews::UpdateFilterList(THandleList files, int box)
{
    ++FUpdateDepth;
    const auto leave = qScopeGuard([this] {
        if (--FUpdateDepth == 0)
            for (std::optional<TBuiltAhead>& a : FBuiltAhead) a.reset();
    });
    QComboBox* combo = FForm.Panes.ComboBoxFilter[box];
    if (combo->currentIndex() < 0) {
        // A list without a key passes its files on unfiltered: the table still
        // follows the view.
        if (FFilterThread) FFilterThread->Terminate();
        FBoxKey[size_t(box)].clear();
        TFilterItems items{{FilterAllItemText(0), std::make_shared<const THandleList>(std::move(files))}};
        FillFilterListBox(box, std::move(items), nullptr);
        ListBoxFilterClick(box);
        return;
    }
    if (FFilterThread) FFilterThread->Terminate();
    const QString key = filterKeyOf(box);
    const bool sameKey = key == FBoxKey[size_t(box)];
    QListWidget* list = FForm.Panes.ListBoxFilter[box];
    const TFilterItems& current = FItems[size_t(box)];
    if (sameKey && PendingLevel() >= 4 && list->currentRow() >= 0 && !current.isEmpty() && current[0].Files &&
        *current[0].Files == files) {
        FForm.Panes.StrGridMP3->InvalidateGrid();
        return;
    }
    std::optional<QStringList> remembered;
    if (sameKey) {
        remembered.emplace();
        for (int i : SelectedItems(box)) {
            if (i == 0) break;
            remembered->append(list->item(i)->text());
        }
    }
    FBoxKey[size_t(box)] = key;
    const std::shared_ptr<const TOptions> options = CurrentOptions();

    if (PendingLevel() <= 3) {
        // A refresh after edits: built in the background; the lists below and
        // the table keep what they show. The previous run is stopped and
        // joined first, so that only the newest run can fill the list.
        reapWorkers();
        if (FFilterThread) {
            FFilterThread->Terminate();
            FFilterThread->WaitFor();
            FFilterThread.reset();
        }
        FFilterThread = std::make_unique<TThreadFilterLB>(
            Sources(files), key, options, [this, box, remembered](TFilterItems& items) {
                FillFilterListBox(box, std::move(items), remembered ? &*remembered : nullptr);
            });
        FForm.Workers.FilterThread = FFilterThread.get();
        FFilterThread->Start();
        return;
    }
    TFilterItems items;
    buildItems(box, key, files, *options, items);
    FillFilterListBox(box, std::move(items), remembered ? &*remembered : nullptr);
    ListBoxFilterClick(box);
}

void TFilterViews::buildItems(int box, const QString& key, const THandleList& files, const TOptions& options,
                              TFilterItems& items)
{
    std::optional<TBuiltAhead>& ahead = FBuiltAhead[size_t(box)];
    if (ahead && ahead->Key == key && ahead->Files == files) {
        items = std::move(ahead->Items);
        ahead.reset();
        return;
    }
    QStringList keys{key};
    QList<int> boxes{box};
    for (int b = box + 1; b < 3; ++b)
        if (FForm.Panes.ComboBoxFilter[b]->currentIndex() >= 0) {
            keys << filterKeyOf(b);
            boxes << b;
        }
    std::vector<TFilterItems> lists;
    BuildFilterItemsOfKeys(Sources(files), keys, options, lists);
    items = std::move(lists[0]);
    for (qsizetype k = 1; k < keys.size(); ++k)
        FBuiltAhead[size_t(boxes[k])] = TBuiltAhead{keys[k], files, std::move(lists[size_t(k)])};
}

void TFilterViews::FillFilterListBox(int box, TFilterItems items, const QStringList* remembered)
{
    QListWidget* list = FForm.Panes.ListBoxFilter[box];
    const QSignalBlocker block(list);
    list->setUpdatesEnabled(false);
    list->clear();
    FItems[size_t(box)] = std::move(items);
    QStringList texts;
    texts.reserve(FItems[size_t(box)].size());
    for (const TFilterItem& i : FItems[size_t(box)]) texts.append(i.Text);
    list->addItems(texts);
    bool any = false;
    if (remembered) {
        for (const QString& t : *remembered)
            for (int i = 0; i < list->count(); ++i)
                if (list->item(i)->text().compare(t, Qt::CaseInsensitive) == 0) {
                    list->item(i)->setSelected(true);
                    if (!any) list->setCurrentRow(i, QItemSelectionModel::NoUpdate);
                    any = true;
                    break;
                }
    }
    if (!any && list->count() > 0) {
        list->item(0)->setSelected(true);
        list->setCurrentRow(0, QItemSelectionModel::NoUpdate);
    }
    list->setUpdatesEnabled(true);
}

void TFilterViews::DropRemovedFiles(const QList<TNodeHandle>& files)
{
    QSet<quint64> ids;
    for (const TNodeHandle& h : files) ids.insert(h.Id);
    if (ids.isEmpty()) return;
    for (int box = 0; box < 3; ++box) {
        TFilterItems& items = FItems[size_t(box)];
        const qsizetype before = items.size();
        const QList<int> removed = DropFilterFiles(items, ids);
        QListWidget* list = FForm.Panes.ListBoxFilter[box];
        const QSignalBlocker block(list);
        if (list->count() == before) {
            for (qsizetype k = removed.size() - 1; k >= 0; --k) delete list->takeItem(removed[k]);
            if (!items.isEmpty() && list->count() > 0) list->item(0)->setText(items[0].Text);
        }
        if (list->count() > 0 && list->selectedItems().isEmpty()) {
            list->item(0)->setSelected(true);
            list->setCurrentRow(0, QItemSelectionModel::NoUpdate);
        }
    }
}

void TFilterViews::TimerUpdateFilterTimer()
{
    QTimer* timer = FForm.Panes.TimerUpdateFilter;
    timer->stop();
    const QScopedValueRollback<bool> deferred(FInDeferredRefresh, true);
    switch (PendingLevel()) {
    case 3: ListBoxFilterClick(1); break;
    case 2: ListBoxFilterClick(0); break;
    case 1: ListBoxFilterClick(-1); break;
    default: break;
    }
    SetTagOf(timer, kNothingPending);
}

void TFilterViews::ActionShowHeaderExecute(QObject* sender)
{
    QAction* action = FForm.Action(QStringLiteral("ActionShowHeader"));
    // A click on the check item has toggled it already.
    if (sender != action) action->setChecked(!action->isChecked());
    QWidget* header = FForm.Panes.JvPanelHeader;
    QSplitter* splitter = FForm.Panes.BaseSplitter;
    if (action->isChecked()) {
        const int height = qMax(TagOf(header), 1);
        header->setVisible(true);
        QList<int> sizes = splitter->sizes();
        if (sizes.size() >= 2) {
            const int total = sizes[0] + sizes[1];
            sizes[0] = qMin(height, qMax(total - 1, 1));
            sizes[1] = total - sizes[0];
            splitter->setSizes(sizes);
        }
    } else {
        if (header->isVisible() && header->height() > 0) SetTagOf(header, header->height());
        header->setVisible(false);
    }
    if (sender) ActionRepaintExecute(sender);
}

void TFilterViews::ActionRepaintExecute(QObject*)
{
    QAction* show = FForm.Action(QStringLiteral("ActionShowHeader"));
    if (show && show->isChecked()) ListBoxFilterClick(-1);
    else showFiles(FForm.Files.BaseFiles, false, true);
}

QList<int> TFilterViews::CaptureHeaderState() const
{
    QAction* show = FForm.Action(QStringLiteral("ActionShowHeader"));
    if (!show || !show->isChecked()) return {0};
    QList<THeaderGroup> groups;
    for (int k = 0; k < 3; ++k)
        groups.append({FForm.Panes.ComboBoxFilter[k]->currentIndex(), FForm.Panes.ListBoxFilter[k]->count(),
                       SelectedItems(k)});
    return HeaderStateOf(groups);
}

void TFilterViews::ApplyHeaderState(const QList<int>& state)
{
    const QList<THeaderGroup> groups = HeaderGroups(state);
    int from = -2;   // the first list whose key or selection changed
    for (int k = 0; k < groups.size(); ++k) {
        QComboBox* combo = FForm.Panes.ComboBoxFilter[k];
        if (combo->currentIndex() != groups[k].KeyIndex) {
            const QSignalBlocker block(combo);
            combo->setCurrentIndex(groups[k].KeyIndex);
            SetFilterComboHint(k);
            if (from == -2) from = k - 1;
            continue;
        }
        QListWidget* list = FForm.Panes.ListBoxFilter[k];
        if (list->count() != groups[k].ItemCount || SelectedItems(k) == groups[k].Selected) continue;
        const QSignalBlocker block(list);
        list->clearSelection();
        for (int i : groups[k].Selected)
            if (i < list->count()) list->item(i)->setSelected(true);
        if (from == -2) from = k;
    }
    if (from != -2) ListBoxFilterClick(from);
}

// ------------------------------------------------------------------ shared helpers

QList<TTreeNode*> TFilterViews::Resolve(const THandleList& handles) const
{
    QList<TTreeNode*> out;
    if (!FBrowser) return out;
    const TFolderTree& tree = FBrowser->Tree();
    out.reserve(handles.size());
    for (TNodeHandle h : handles)
        if (TTreeNode* n = tree.Find(h); n && n->Data()) out.append(n);
    return out;
}

THandleList TFilterViews::HandlesOf(const QList<TTreeNode*>& nodes) const
{
    THandleList out;
    out.reserve(nodes.size());
    for (const TTreeNode* n : nodes)
        if (n && n->Data()) out.append(n->Handle());
    return out;
}

std::vector<TFilterSource> TFilterViews::Sources(const THandleList& handles) const
{
    std::vector<TFilterSource> out;
    if (!FBrowser) return out;
    const TFolderTree& tree = FBrowser->Tree();
    out.reserve(size_t(handles.size()));
    for (TNodeHandle h : handles)
        if (const TTreeNode* n = tree.Find(h); n && n->Data()) out.push_back({h, n->Data()});
    return out;
}

void TFilterViews::showFiles(const QList<TTreeNode*>& files, bool keepIncSearch, bool pushHistory)
{
    if (!FTable) return;
    pushHistory = pushHistory && !FRestoring;
    // A view still waiting for its turn gives way to this one.
    FLaterShow->stop();
    const std::function<void()> then = std::exchange(FLaterShowArgs, {}).Then;
    if (!FShowLater) {
        FTable->ShowFileList(files, keepIncSearch, pushHistory);
        if (then) then();
        return;
    }
    FShowLater = false;
    // The rows' order is made beside the window meanwhile, and the view comes
    // as soon as it is ready. The timer's own wait only covers an order that
    // never reports; the show then takes it, waiting for it if need be.
    // A view of a few thousand files is shown within a few milliseconds:
    // waiting for a turn of its own would only have the window paint the
    // filter lists alone first, and then the whole table again. It is shown
    // as soon as its order is made, at once when that is so already.
    const quint64 view = ++FLaterShowSerial;
    const bool small = files.size() <= kOneTurnFiles;
    const bool sorting = FTable->SortAhead(files, [this, view, small] {
        if (view != FLaterShowSerial || !FLaterShow->isActive()) return;
        if (small) showWaitingView();
        else FLaterShow->start(0);
    });
    if (sorting && small && FTable->OrderMadeAhead()) {
        FTable->ShowFileList(files, keepIncSearch, pushHistory);
        if (then) then();
        return;
    }
    // What was to run after the replaced view runs after this one (the caller adds its own).
    FLaterShowArgs = {HandlesOf(files), files, FRemovals, keepIncSearch, pushHistory, then};
    FLaterShow->start(sorting ? kSortAheadPatienceMs : 0);
}
