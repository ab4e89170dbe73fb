#pragma once
// Rules of moving the tag table's columns into a tab's layout and back that
// need no table: repeated column ids, and the sort value a layout stores.
#include "model/views/columnlayout.h"

// Drops every later entry whose id repeats an earlier one (ASCII case
// ignored); the two fixed-column entries take no part. Only layouts of four
// entries or more are examined.
void RemoveRepeatedColumns(QList<TColumnEntry>& columns);

// The sort value a layout stores for the table's sort column (negated for a
// descending sort). Without a sort column the value is 0, which restores no
// sort: a stored -1 or 1 would sort by the blank fixed column.
int LayoutSortValue(int sortCol, bool reverse);
