#pragma once
// The replacement texts of regular-expression replacing: group references
// written with a backslash, backslash escapes, and the "$" references that are
// expanded for each match.
#include <QList>
#include <QString>
#include <functional>

// Turns "\1" to "\9" into "$1" to "$9" where the group exists (at most
// `groupCount`) and no further digit follows; a doubled backslash and what
// follows it stay as they are. Texts shorter than two characters are unchanged.
QString RewriteGroupBackslashes(const QString& replacement, int groupCount);

// Decodes the backslash escapes of a replacement text: \t \n \r \f \a \e, \cX
// (control character), \xhh and \x{h...} (character code in hexadecimal), \0 and
// \0oo or \o{o...} (octal); a backslash before any other character (a digit, a
// backslash, a "$") stands for that character. A trailing backslash stays.
QString DecodeEscape(const QString& text);

// What the "$" references of a replacement refer to, for one match: the whole
// input, the match and its groups as [start, end) positions in the input (-1
// for a group that took no part), and the group names.
struct TMatchGroups {
    const QString* input = nullptr;
    QList<int> starts;   // index 0: the whole match
    QList<int> ends;
    std::function<int(const QString&)> groupNumber;   // -1 for an unknown name
};

// Expands the "$" references: "$" and one digit is that group (nothing when it
// does not exist), "${name}" a named group, "$&" the match, "$`" the text before
// it, "$'" the text after it, "$_" the whole input, "$+" the highest-numbered
// group that took part, "$$" a dollar sign; "$" before anything else stands for
// that character.
QString SubstituteMatch(const QString& replacement, const TMatchGroups& match);
