#pragma once
// The items of one filter list: the distinct values of a filter key over a list
// of files, each with the files that have it. Built the same way on the main
// thread (a click) and by the filter-list worker (a refresh after edits).
//
// File lists are immutable and shared: an item's list is never changed after
// the build, so the list boxes, the cascade and every view-history entry hold
// the same lists instead of copies. Files are named by node handle; a file
// closed since the build is dropped when the list is resolved against the tree.
#include "model/tree/treenode.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class TTagList;
struct TOptions;

using THandleList = QList<TNodeHandle>;
using TSharedFiles = std::shared_ptr<const THandleList>;

struct TFilterItem {
    QString Text;
    TSharedFiles Files;
};
using TFilterItems = QList<TFilterItem>;

// One input file of a build: its handle and its model (read under the model's shared lock).
struct TFilterSource {
    TNodeHandle Handle;
    const TTagList* Model = nullptr;
};

// Text of the no-value item and of the all item (" すべて" + "(N項目)").
extern const QString FilterNoValueText;
QString FilterAllItemText(int count);
bool IsFilterAllItem(int index);

// The values of one file for a build: the first non-empty value among `keys`
// ("|"-separated) split into lines and at the options' multi-value delimiter
// (one empty value when there is none; an extra empty value when a value of
// two lines or more has fewer lines than the file's track count; genres in
// their display form for TCON). With `baseValues` the base frame's values are
// split the same way. The caller holds the model's lock (or is its owner).
QStringList GetFilterValues(const TTagList& model, const QString& keys, const QString& baseKeys,
                            const TOptions& options, QStringList* baseValues);
// The item text of value line `j`: the value after the article option, then a
// TAB and the j-th base value when that exists, is not empty and differs.
QString FilterListItemText(const QString& value, const QStringList* baseValues, int j, const TOptions& options);

// Builds the items of a filter list for `key` (a frame id; "NULL" for none).
// Items: the all item (every input file), the values sorted ignoring case
// (sort frames by their sort value, shown as base value TAB sort value), then
// "(未定義)" when a file had an empty value. Returns false, building nothing,
// when `stop` became true meanwhile.
bool BuildFilterItems(const std::vector<TFilterSource>& files, const QString& key, const TOptions& options,
                      TFilterItems& items, const std::function<bool()>& stop = {});
// The items of several keys over the same files at once (lists[k] for keys[k]),
// each as BuildFilterItems builds it: a file's model is read once for all.
bool BuildFilterItemsOfKeys(const std::vector<TFilterSource>& files, const QStringList& keys,
                            const TOptions& options, std::vector<TFilterItems>& lists,
                            const std::function<bool()>& stop = {});

// Takes a deleted or closed file out of a filter list: out of every item's files (a
// changed list is a new one: the old may be shared), value items left without
// files go, and the all item's text counts the values left. Returns the rows
// removed, ascending; the all item always stays.
QList<int> DropFilterFile(TFilterItems& items, TNodeHandle file);
// The same for several files at once (by handle id): one pass over the items.
QList<int> DropFilterFiles(TFilterItems& items, const QSet<quint64>& files);

// The files behind the selected items (`selected` ascending), each once, in
// order of first appearance; a selected item 0 stands for all files and ends the walk.
THandleList CollectSelectedFiles(const TFilterItems& items, const QList<int>& selected);
