#pragma once
// Most-recently-used lists (folder, search and find histories).
#include "platform/stringlist.h"

#include <QString>

// Puts `text` at the top of `list`: an entry found by the list's own IndexOf
// (ignoring case unless the list is case-sensitive) moves there keeping its
// spelling, otherwise the text is inserted. Entries beyond `maxCount` are
// dropped (no limit when maxCount <= 0). An empty text changes nothing.
// Returns `text`.
QString AddToMruList(TStringList& list, const QString& text, int maxCount);
