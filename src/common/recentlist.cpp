/*
 * Keeps most-recently-used lists: newest text first, an existing entry moved up, the tail trimmed
 * to the limit.
 */
#include "common/recentlist.h"

QString AddToMruList(TStringList& list, const QString& text, int maxCount)
{
    if (text.isEmpty()) return text;
    const int index = list.IndexOf(text);
    if (index < 0) list.Insert(0, text);
    else list.Move(index, 0);
    if (maxCount > 0)
        while (list.Count() > maxCount) list.Delete(maxCount);
    return text;
}
