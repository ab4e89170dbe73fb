/*
 * Column-layout rules that need no table: dropping repeated column ids and computing the stored
 * sort value.
 */
#include "model/table/layoutrules.h"

#include "platform/strutils.h"

void RemoveRepeatedColumns(QList<TColumnEntry>& columns)
{
    if (columns.size() < 4) return;
    // Removing from the end keeps later indexes valid, and the first occurrence stays.
    for (int i = 2; i < columns.size() - 1; ++i)
        for (int j = int(columns.size()) - 1; j > i; --j)
            if (SameText(columns[j].Id, columns[i].Id)) columns.removeAt(j);
}

int LayoutSortValue(int sortCol, bool reverse)
{
    if (sortCol < 0) return 0;
    return reverse ? -sortCol : sortCol;
}
