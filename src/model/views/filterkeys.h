#pragma once
// The keys the three filter lists can be built on: one item per frame-table
// row (its key, "id; description" for described frames), in table order,
// without keys that never make a useful filter. The three key combo boxes
// share this list; a stored key is an item's leading frame id.
#include <QString>
#include <QStringList>

class TFrameTable;

// The key of a frame-table row: the id, or id + "; " + description when the
// row has a description that differs from the id and the frame is not a
// user-defined one ("TXXX", "WXXX").
QString FrameRowKey(const TFrameTable& table, int row);
QStringList BuildFilterKeyItems(const TFrameTable& table);
// The frame id of the first frame-table row whose id begins `items[index]`;
// "NULL" for a negative index, an index past the list or no such row.
QString GetFilterKeyFrameId(const TFrameTable& table, const QStringList& items, int index);
