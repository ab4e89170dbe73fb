/*
 * Reads and writes the integer header state, derives a view's caption and file lists from a
 * recorded entry, and keeps the bounded back and forward stack of entries. HeaderGroups is the one
 * parser of the state; the caption and both file collectors go through it, and HeaderStateOf
 * writes the same layout back. FIndex points at the current entry and is -1 while the history is
 * empty.
 */
#include "model/filters/viewhistory.h"

QList<THeaderGroup> HeaderGroups(const QList<int>& state)
{
    QList<THeaderGroup> groups;
    if (state.isEmpty() || state[0] == 0) return groups;
    qsizetype p = 1;
    // Example: {1, 2, 10, 1, 0, 5, 7, 2, 3, 4} gives list 1 with key 2, 10 items and item 0
    // selected, then list 2 with key 5, 7 items and items 3 and 4 selected.
    for (int k = 0; k < 3; ++k) {
        // A group needs its key, count and n; a state cut short yields fewer groups, and a
        // cut-short selection keeps the indexes that are there.
        if (p + 2 >= state.size()) break;
        THeaderGroup g;
        g.KeyIndex = state[p];
        g.ItemCount = state[p + 1];
        const int n = state[p + 2];
        p += 3;
        for (int i = 0; i < n && p < state.size(); ++i, ++p) g.Selected.append(state[p]);
        groups.append(g);
    }
    return groups;
}

QList<int> HeaderStateOf(const QList<THeaderGroup>& groups)
{
    QList<int> state{1};
    for (const THeaderGroup& g : groups) {
        QList<int> sel;
        for (int i : g.Selected) {
            sel.append(i);
            // Item 0 selects everything, so later indexes are dropped: {0, 3} is stored as {0}.
            if (i == 0) break;
        }
        state << g.KeyIndex << g.ItemCount << int(sel.size());
        state += sel;
    }
    return state;
}

QString BuildViewCaption(const QStringList& selectedNodeTexts, const QList<int>& header,
                         const std::array<TFilterItems, 3>& items)
{
    QStringList names;
    for (const QString& t : selectedNodeTexts) {
        const qsizetype slash = t.indexOf(QLatin1Char('/'));
        names.append(slash >= 0 ? t.mid(slash + 1) : t);
    }
    QString caption = names.join(QLatin1Char(';'));
    const QList<THeaderGroup> groups = HeaderGroups(header);
    for (int k = 0; k < groups.size(); ++k) {
        caption += QStringLiteral(" - ");
        QStringList texts;
        for (int i : groups[k].Selected) {
            if (i == 0) texts.append(QStringLiteral("すべて"));
            else if (i < items[size_t(k)].size()) texts.append(items[size_t(k)][i].Text);
        }
        caption += texts.join(QLatin1Char(';'));
    }
    return caption;
}

THandleList CollectViewFiles(const TViewItem& entry)
{
    if (entry.ViewHeader.isEmpty() || entry.ViewHeader[0] == 0)
        return entry.ViewBaseFiles ? *entry.ViewBaseFiles : THandleList();
    const QList<THeaderGroup> groups = HeaderGroups(entry.ViewHeader);
    // A state with fewer than three groups has no list 3, so the view yields no files.
    if (groups.size() < 3) return {};
    return CollectSelectedFiles(entry.ViewFilterItems[2], groups[2].Selected);
}

THandleList GetViewBaseFiles(const TViewItem& entry)
{
    if (entry.ViewHeader.isEmpty() || entry.ViewHeader[0] == 0)
        return entry.ViewBaseFiles ? *entry.ViewBaseFiles : THandleList();
    const TFilterItems& first = entry.ViewFilterItems[0];
    // An empty list 1, or an all item without a file list, gives an empty list.
    return !first.isEmpty() && first[0].Files ? *first[0].Files : THandleList();
}

TViewItem& TViewHistory::PushViewHistory()
{
    // Example: 5 entries at index 2 move to index 3, drop entry 4, and reset entry 3 for reuse.
    if (FIndex + 1 < Count()) {
        ++FIndex;
        FItems.erase(FItems.begin() + FIndex + 1, FItems.end());
        *FItems[size_t(FIndex)] = TViewItem();
    } else {
        FItems.push_back(std::make_unique<TViewItem>());
        while (Count() > MaxEntries) FItems.pop_front();
        FIndex = Count() - 1;
    }
    return *FItems[size_t(FIndex)];
}

bool TViewHistory::Step(int step)
{
    const int target = FIndex + step;
    // An empty history (FIndex -1) never moves.
    if (FIndex < 0 || target < 0 || target >= Count()) return false;
    FIndex = target;
    return true;
}

const TViewItem* TViewHistory::Target(int step) const
{
    const int target = FIndex + step;
    return FIndex >= 0 && target >= 0 && target < Count() ? FItems[size_t(target)].get() : nullptr;
}

void TViewHistory::Clear()
{
    FItems.clear();
    FIndex = -1;
}
