#pragma once
// Relations between frames (sort frames and what they sort, date and people-list
// companions) and small text helpers shared by the tag model and its converters.
#include "platform/stringlist.h"

#include <QString>

// The id followed by "|" and each related id, in order of preference.
QString GetRelatedSortFrames(const QString& id);
// The frame(s) a sort frame sorts, "|"-separated; empty for other frames.
QString GetSortBaseFrame(const QString& id);
// Rewrites a date-time text to use the separators of `sample` (its 5th and
// 11th characters), e.g. "2020-01-02T03:04:05" → "2020/01/02 03:04:05".
QString MatchDateTimeSeparators(const QString& text, const QString& sample);
// The list's lines joined with CR LF, without the final line break, with
// spaces removed at both ends of the whole text.
QString StringsToTrimmedText(const TStringList& list);
// Removes U+0020 at both ends only.
QString TrimSpaces(const QString& text);
// True when one "|"-separated item of `list` equals `name` (ASCII letters
// compared without case).
bool PipeListContains(const QString& list, const QString& name);
