#pragma once
// The words of the incremental search and the choice of the list a search
// starts from.
#include <QString>
#include <QStringList>

// The text that counts: before a selection that does not start at 0, with
// ideographic spaces made plain and spaces and control characters trimmed.
QString NormalizeSearchText(const QString& text, int selStart, int selLength);
// The text split at spaces, each word trimmed and upper-cased, empty words dropped.
QStringList SearchWords(const QString& text);
// Whether a search may start from the files the previous search left: the
// new text contains the previous (non-empty) one and either every word must
// match or the number of words is unchanged.
bool SearchNarrows(const QString& text, int wordCount, const QString& lastText, int lastWordCount, bool allWords);
