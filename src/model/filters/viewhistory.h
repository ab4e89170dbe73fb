#pragma once
// Views of the tag table and the history of them (back and forward).
//
// A view is the folder-tree selection, the active tab and the filter header:
// whether it is shown, and per filter list its key, its items and its
// selection. The header state is a list of integers:
//   [0] 1 when the header is shown, else 0 (nothing follows);
//   then per list 1, 2, 3: the key index, the item count, n, and the n
//   selected item indexes ascending (after item 0 nothing more).
// An entry shares the items' file lists with the list boxes and with other
// entries (they are immutable), so 48 entries cost little more than one; a
// hidden header keeps the base file list, shared likewise.
#include "model/filters/filteritems.h"

#include <QList>
#include <QString>
#include <array>
#include <deque>
#include <memory>

struct THeaderSetting {
    QList<int> State;
    bool HeaderValid = false;
};

// One filter list's part of a header state.
struct THeaderGroup {
    int KeyIndex = -1;
    int ItemCount = 0;
    QList<int> Selected;
};
// The groups of lists 1 to 3 (fewer when the state ends early); none when the header is hidden.
QList<THeaderGroup> HeaderGroups(const QList<int>& state);
// The state of a shown header from its three groups (a selected item 0 ends its list).
QList<int> HeaderStateOf(const QList<THeaderGroup>& groups);

struct TViewItem {
    QString ViewCaption;
    QList<TNodeHandle> ViewNodes;      // top selected tree nodes
    int ViewTabIndex = 0;
    QList<int> ViewHeader;             // header state; {0} when the header was hidden
    TSharedFiles ViewBaseFiles;        // the base file list when the header was hidden
    std::array<TFilterItems, 3> ViewFilterItems;
};

// The caption of a view: the selected tree nodes' texts (without a path up to
// their first "/") joined by ";", then per shown filter list " - " and its
// selected items' texts joined by ";" ("すべて" for the all item).
QString BuildViewCaption(const QStringList& selectedNodeTexts, const QList<int>& header,
                         const std::array<TFilterItems, 3>& items);
// The files a view showed: the selection of list 3, or the base list when the header was hidden.
THandleList CollectViewFiles(const TViewItem& entry);
// The base file list of a view: list 1's all item, or the base list when the header was hidden.
THandleList GetViewBaseFiles(const TViewItem& entry);

class TViewHistory {
public:
    static constexpr int MaxEntries = 48;

    int Count() const { return int(FItems.size()); }
    int HistoryIndex() const { return FIndex; }
    const TViewItem& Item(int i) const { return *FItems[size_t(i)]; }
    TViewItem& Item(int i) { return *FItems[size_t(i)]; }
    bool CanBack() const { return FIndex > 0; }
    bool CanForward() const { return FIndex >= 0 && FIndex < Count() - 1; }

    // Makes room for a new current entry and returns it, emptied: recording
    // while not at the end drops the later entries; beyond 48 the oldest goes.
    TViewItem& PushViewHistory();
    // Moves the current index by `step` when the target exists; false otherwise.
    bool Step(int step);
    // The entry `step` away from the current one, or null.
    const TViewItem* Target(int step) const;
    void Clear();

private:
    std::deque<std::unique_ptr<TViewItem>> FItems;
    int FIndex = -1;
};
