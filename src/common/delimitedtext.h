#pragma once
// Small conventions for keeping several values in one string: quoting a field,
// cutting a text at a separator, removing the quotes around a field, joining a
// row of TAB-separated fields, setting one name=value line, and line breaks.
#include "platform/stringlist.h"

#include <QString>

// The text in quotes (every quote in it doubled) when it holds a line feed, a
// space, the quote or the separator anywhere; otherwise the text as it is. An
// empty text gives two quotes. StripQuotes undoes it exactly.
QString QuoteIfNeeded(const QString& text, QChar separator, QChar quote);

// Clears `list` and fills it with the pieces of `text` between the occurrences
// of `separator` (n separators give n + 1 items, empty ones included). An empty
// separator gives the whole text as the only item.
// Quote 0 (plain mode): quotes do not protect separators; every item passes
// through StripQuotes with the double quote.
// Another quote: the list's delimited-text parse, with the separator as its
// delimiter and `quote` as its quote (so an unquoted blank also ends an item
// unless the list's StrictDelimiter is set); the list's Delimiter is "," and its
// QuoteChar `quote` afterwards.
void SplitDelimitedText(const QString& text, TStringList& list, const QString& separator, QChar quote);

// A field in quotes, as QuoteIfNeeded makes it, unquoted with its doubled quotes
// made single again. A text that is not one quoted field (fewer than two
// characters, no quote at both ends, or a quote closing before the end, as in
// ‹"a" "b"›) comes back unchanged.
QString StripQuotes(const QString& text, QChar quote);

// The items joined with `separator` (TAB when empty), each passed through
// QuoteIfNeeded with TAB and the double quote; the first item is trimmed first.
QString JoinQuoted(const TStringList& list, const QString& separator);

// Sets the value of the first line named `name` (found by the list's own
// IndexOfName). A non-empty `joiner` appends the value to a non-empty old one
// (old, joiner, new). An empty new value deletes the line. A missing line is
// appended when the value is not empty or `force` is set. True when the list
// changed.
bool SetNameValue(TStringList& list, const QString& name, const QString& value, const QString& joiner,
                  bool force);

// True when the text holds an LF that no CR precedes. Without `fullScan` the
// search gives up (false) after 100 CR LF pairs, for long texts that evidently
// use CR LF.
bool HasBareLineFeed(const QString& text, bool fullScan);

// The text with every bare LF replaced by `replacement` (CR LF pairs stay).
QString NormalizeLineBreaks(const QString& text, bool fullScan, const QString& replacement);
