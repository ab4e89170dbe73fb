#pragma once
// Small helpers over lines of text.
#include "platform/stringlist.h"

#include <QString>

// The longest text every line begins with (case-sensitive); "" for no lines.
QString CommonPrefixOfLines(const TStringList& lines);

// The text without its spaces (U+0020); other white space stays.
QString RemoveSpaces(const QString& text);

// True when a line does not survive a round trip through the ANSI code page.
bool HasNonAnsiLine(const TStringList& lines);
