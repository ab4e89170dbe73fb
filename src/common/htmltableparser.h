#pragma once
// Reading a table from the clipboard's HTML ("HTML Format") as rows of
// TAB-separated cells. The markup is handled as text: a few table tags are
// searched for and replaced, every other tag is removed, and entities decoded.
#include <QString>

#include "platform/stringlist.h"

// Reads the clipboard's "HTML Format" data and fills `rows` with one item per
// table row; a line break inside a cell becomes `marker`. Returns the rows' text
// (every row followed by CR LF).
QString ParseHtmlClipboardTable(TStringList& rows, const QString& marker);

// The same on HTML text already at hand.
QString ParseHtmlTableText(const QString& html, TStringList& rows, const QString& marker);
