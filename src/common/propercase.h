#pragma once
// Title case for tag texts, and the leading English articles that sorting
// passes over.
#include "platform/stringlist.h"

#include <QString>

// Gives every word a capital first letter; a word in upper case only is
// lower-cased first ("LOVE" -> "Love"), mixed case keeps its inner capitals
// ("mcDONALD's" -> "McDONALD's"). Words of the exception list (compared
// ignoring ASCII case; the first matching line wins) take the list's spelling
// instead: always when that spelling starts with a capital ("bbc" -> "BBC"),
// inside the text when it starts in lower case ("of"). Words are runs between
// the separators  space . , : ; & [ ] ( ) < > { } / - " LF CR TAB; the
// apostrophe belongs to its word ("don't", "'Til"). The result has the length
// of the text: a letter without a one-unit capital form (such as ß) stays.
QString ProperCaseText(const QString& text, const TStringList* exceptions);

// The text without a leading "A " or "THE " (any case; one article, one space).
QString StripLeadingArticle(const QString& text);

// A leading article moved to the end as written: "The Beatles" -> "Beatles, The".
QString MoveArticleToEnd(const QString& text);

// The length of the leading article of `text` ("A " or "THE ", any case), 0 without one.
qsizetype LeadingArticleLength(QStringView text);
// `text` with its leading article of `articleLength` characters (from
// LeadingArticleLength) moved to the end, appended to `out`.
void AppendArticleMovedToEnd(QString& out, QStringView text, qsizetype articleLength);
