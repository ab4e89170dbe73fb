#pragma once
// TFilterViews: the filter header above the tag table (three cascaded filter
// lists with their key combos, the first-letter jump list and the deferred
// refresh after edits), the view history (back and forward), the tab strip's
// commands with their column layouts, and the incremental search box.
//
// They share one state: what the table shows is the end of the filter
// cascade or a search result; a view is the tree selection, the tab and the
// filter header; a tab switch and a history step re-apply parts of a view.
// Methods live in files by theme (filtercascade.cpp, filterdisplay.cpp,
// viewhistoryui.cpp, tabcommands.cpp, incsearch.cpp).
//
// Workers: the filter-list and search workers get snapshots (handles with
// their models, the options) and read each model under its shared lock. A
// removal or replacement of a file's model in the folder tree first stops
// and joins them, so no worker ever reads a freed model.
#include "model/filters/filteritems.h"
#include "model/filters/listsahead.h"
#include "model/filters/viewhistory.h"
#include "model/tree/foldertree.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <array>
#include <functional>
#include <memory>
#include <optional>

class QListWidget;
class QTimer;
class TFileBrowser;
class TFormMain;
class TFrameTable;
class TTagTable;
struct TOptions;
class TThread;
class TThreadFilterLB;
class TThreadIncSearch;

class TFilterViews : public QObject, public TFolderTreeObserver {
public:
    explicit TFilterViews(TFormMain& form);
    ~TFilterViews() override;
    static TFilterViews* Of(const TFormMain& form);

    TFormMain& Form() const { return FForm; }

    // ---- filter header ------------------------------------------------------
    void ComboBoxFilterChange(int box);
    void SetFilterComboHint(int box);
    // One cascade step from list `box` (0 to 2), or from the base list for -1.
    void ListBoxFilterClick(int box);
    void UpdateFilterList(THandleList files, int box);
    void FillFilterListBox(int box, TFilterItems items, const QStringList* remembered);
    // Files deleted from disk or closed leave every filter list (their values'
    // counts, items left empty, the all item's count); the cascade does not run again.
    void DropDeletedFile(TNodeHandle file) { DropRemovedFiles({file}); }
    void DropRemovedFiles(const QList<TNodeHandle>& files);
    void TimerUpdateFilterTimer();
    void ActionShowHeaderExecute(QObject* sender);
    // Another frame table is in effect: the key combos list its keys, each
    // keeping its frame, and the lists whose key changed are built again.
    void FrameTableSwapped();
    // The view anew: the cascade from the base list while the header is shown, else the base list.
    void ActionRepaintExecute(QObject* sender);
    // The filter key of a list as last built (empty before the first build).
    QString BoxKey(int box) const { return FBoxKey[size_t(box)]; }
    const TFilterItems& Items(int box) const { return FItems[size_t(box)]; }
    // Selected item indexes of a list, ascending.
    QList<int> SelectedItems(int box) const;
    int PendingLevel() const;
    bool FilterWorkerRunning() const;
    // A view shown as a reading ends with at least this many files has its
    // filter lists built beside the window before its cascade runs.
    int ListsAheadFrom = 1000;
    // A view waits for its filter lists, built beside the window.
    bool ListsBuildingAhead() const { return bool(FAfterLists); }

    // ---- header state and undo ------------------------------------------------
    QList<int> CaptureHeaderState() const;
    THeaderSetting HeaderSetting;
    // Puts back a captured header state (undo): the keys, and the selections of
    // lists whose item count still matches; the cascade runs again.
    void ApplyHeaderState(const QList<int>& state);

    // ---- first-letter jump list and display ------------------------------------
    // Right click on a list: shows the jump list; false when it was not shown.
    bool ListBoxFilterContextPopup(int box, const QPoint& globalPos);
    void ListBoxABCClick();
    void HideJumpList();
    QString ListBoxFilterHint(int box, int item) const;

    // ---- view history -------------------------------------------------------------
    TViewHistory& History() { return FHistory; }
    void RecordView();
    void StoreViewItem(TViewItem& entry);
    bool RestoreViewItem(const TViewItem& entry, QList<TTreeNode*>& files);
    // `step`: -1 back, 1 forward (the actions repeat past entries that fail),
    // or a menu item's distance (tries its one entry).
    void ActionViewFwdBackExecute(int step, bool fromMenu);
    void PopupActionBarVHistoryBFPopup(bool forward);
    void ClearAllViewHistoryClick();

    // ---- tabs ---------------------------------------------------------------------------
    void VkTabControl1Changing();
    void VkTabControl1Change(bool withSender);
    void VkTabControl1TabAdded(int index, const QString& name);
    bool VkTabControl1TabClosing(int index);
    void VkTabControl1TabClosed(int index);
    void ActionInsertTabExecute(int offset);
    void ActionDeleteTabExecute();
    void ActionTabMoveExecute(int offset);
    void ActionRenameTabExecute();
    void PopupMenuTabPopup();
    // Whether Ctrl is held (replaceable for tests).
    std::function<bool()> CtrlDown;

    // ---- incremental search -------------------------------------------------------
    void JvComboBoxIncSearchChange(QObject* sender);
    void JvComboBoxIncSearchExit();
    bool SearchWorkerRunning() const;

    // ---- workers -------------------------------------------------------------------------
    void StopWorkers();

    // Tree observer: stops the workers before a model they may read goes.
    void NodeAboutToBeRemoved(TTreeNode* node, bool keepRows) override;
    void NodeChanged(TTreeNode* node) override;

    // The live nodes of handles, and the snapshot a worker reads.
    QList<TTreeNode*> Resolve(const THandleList& handles) const;
    THandleList HandlesOf(const QList<TTreeNode*>& nodes) const;
    std::vector<TFilterSource> Sources(const THandleList& handles) const;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void bind();
    void bindFilterHeader();
    void bindHistory();
    void bindTabs();
    void bindSearch();
    QString filterKeyOf(int box) const;
    // The items of list `box` for `key` over `files` on the main thread; the
    // lists below with a key are built in the same pass (see FBuiltAhead).
    void buildItems(int box, const QString& key, const THandleList& files, const TOptions& options,
                    TFilterItems& items);
    void reapWorkers();
    void showFiles(const QList<TTreeNode*>& files, bool keepIncSearch, bool pushHistory);
    // Shows the view that waits for its turn now.
    void showWaitingView();
    bool editorOpen() const;

    TFormMain& FForm;
    QPointer<TFileBrowser> FBrowser;
    TTagTable* FTable = nullptr;
    std::array<TFilterItems, 3> FItems;
    std::array<QString, 3> FBoxKey;
    // The frame table the key combos were filled from.
    std::shared_ptr<const TFrameTable> FKeyTable;
    TViewHistory FHistory;
    bool FRestoring = false;
    // The next view goes to the table in a later turn (ShowTableLaterDuring).
    bool FShowLater = false;
    // A view waiting for its turn, by handle (a file removed meanwhile is not
    // shown); a newer view passed to the table drops it. A timer rather than
    // a posted call: the window's other timers and input get their turn first
    // (a view of a few thousand files, shown in milliseconds, does not wait).
    QTimer* FLaterShow = nullptr;
    struct TLaterShow {
        THandleList Files;
        // The files' nodes, good while no node has left the tree since
        // (RemovalsAt): a large view's handles cost a lookup each.
        QList<TTreeNode*> Nodes;
        quint64 RemovalsAt = 0;
        bool KeepIncSearch = false, PushHistory = false;
        std::function<void()> Then;   // see ShowTableLaterDuring
    } FLaterShowArgs;
    // Counts the nodes that left the tree (a folder's counts once).
    quint64 FRemovals = 0;
    // Counts the views sent to wait: a report of a sort made for an older one is ignored.
    quint64 FLaterShowSerial = 0;
    // True while the deferred refresh after edits runs its cascade step.
    bool FInDeferredRefresh = false;
    // Lists built beside a list above them, over its files: while the all
    // item stays selected (as after a folder is picked) the cascade's next
    // steps ask for them with the same files and key. Kept only until the
    // outermost UpdateFilterList returns, so the models cannot change meanwhile.
    struct TBuiltAhead {
        QString Key;
        THandleList Files;
        TFilterItems Items;
    };
    std::array<std::optional<TBuiltAhead>, 3> FBuiltAhead;
    int FUpdateDepth = 0;
    // The filter lists of a view shown as a reading ends, built beside the
    // window; the view's cascade (FAfterLists) runs once they are, or once the
    // building was stopped, and finds them in FBuiltAhead.
    bool startListsAhead(std::function<void()> then);
    void listsAheadBuilt(quint64 serial);
    void stopListsAhead();
    void runAfterLists();
    TListsAhead FListsAhead;
    std::function<void()> FAfterLists;
    struct TListsAheadFor {
        THandleList Files;
        QStringList Keys;
        QList<int> Boxes;   // the list of each key
    } FListsFor;
    // Counts the lists asked for ahead: a report of an older run is ignored.
    quint64 FListsSerial = 0;
    std::unique_ptr<TThreadFilterLB> FFilterThread;
    std::unique_ptr<TThreadIncSearch> FSearchThread;
    bool FSearchStoppedByTree = false;
    bool FInSearchChange = false;
};

// Creates the window's filter header, view history, tab and search handling (BindThemes).
void BindFiltersTheme(TFormMain& form);
