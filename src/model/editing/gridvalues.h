#pragma once
// The value a list editor gives back: the per-track values of a multi-track
// file and the name=value rows of a pair list.
#include <QStringList>

// One value per track, trimmed. When every track holds the same value and
// `keepPerTrack` is false (titles and track numbers keep theirs), that one
// value; otherwise the values one per line (CR LF), blanks trimmed at both
// ends of the whole text.
QString TakeTrackValues(const QStringList& values, bool keepPerTrack);

// The rows whose trimmed name is not empty as "name=value" lines (CR LF),
// blanks trimmed at both ends of the whole text.
QString TakePairs(const QStringList& names, const QStringList& values);
