/*
 * Small text helpers over a TStringList or a string; the ANSI test relies on IsAnsiEncodable from
 * the code-page support.
 */
#include "common/linehelpers.h"

#include "platform/codepage.h"

QString CommonPrefixOfLines(const TStringList& lines)
{
    if (lines.IsEmpty()) return QString();
    QString prefix = lines[0];
    // The prefix only shrinks, and the loop stops once it is empty: "abc" and "abd" give "ab".
    for (int i = 1; i < lines.Count() && !prefix.isEmpty(); ++i) {
        const QString& line = lines[i];
        qsizetype n = 0;
        while (n < prefix.size() && n < line.size() && prefix[n] == line[n]) ++n;
        prefix.truncate(n);
    }
    return prefix;
}

QString RemoveSpaces(const QString& text) { return QString(text).remove(QLatin1Char(' ')); }

bool HasNonAnsiLine(const TStringList& lines)
{
    for (int i = 0; i < lines.Count(); ++i)
        if (!IsAnsiEncodable(lines[i])) return true;
    return false;
}
