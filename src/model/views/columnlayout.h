#pragma once
// A tab's column layout (TUserTable) and its section of the settings file:
// which columns the tag table shows, their widths, the keys of the three
// filter lists and the sort column. The layout is plain data; putting it onto
// the table and taking it back are the table's business.
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>

class TMemIniFile;

struct TColumnEntry {
    QString Id;      // column key; empty for the two fixed columns
    int Width = 0;   // pixels
    bool operator==(const TColumnEntry&) const = default;
};

class TUserTable {
public:
    QList<TColumnEntry> Columns;
    // Item index of the shared filter-key list for filter lists 1 to 3; -1 for none.
    std::array<int, 3> FilterKeys{-1, -1, -1};
    // Sort column index, negated for a descending sort.
    int SavedSortCol = 0;
};

// The columns of a layout that has none stored.
QStringList DefaultColumnItems();

// Index of the first item whose key is `key` (case-sensitive); -1 for none or an empty key.
int IndexOfFilterKey(const QStringList& filterItems, const QString& key);
// Whether a filter item stands for `key`: the item is the key, or the key
// followed by "; " and a description.
bool IsFilterItemOfKey(const QString& item, const QString& key);

// Reads a layout section. Old column ids are renamed ("IPLS" to "chpl" only
// with `replaceIpls`); missing widths take `defaultColWidth`; a stored filter
// key that names no item falls back to TCON, TPE2 and TALB.
void LoadColumnLayout(TUserTable& layout, const TMemIniFile& ini, const QString& section, bool replaceIpls,
                      const QStringList& filterItems, int defaultColWidth);
// Erases the section and writes the layout; `filterKeyFrameId` turns an item
// index into the frame id written under "Key1" to "Key3".
void SaveColumnLayout(const TUserTable& layout, TMemIniFile& ini, const QString& section,
                      const std::function<QString(int)>& filterKeyFrameId);
