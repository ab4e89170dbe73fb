#pragma once
// The matching engine behind find and replace, the character conversions and
// the replace-rule lists: finds, counts and replaces one pattern in one text,
// either as plain text (optionally ignoring letter case, kana script and
// character width, optionally whole words only) or as a regular expression
// (Qt's PCRE2), with the same folding options.
//
// Positions and lengths count UTF-16 units. The engine raises no errors: an
// empty pattern, a pattern that does not compile, or a match that runs into the
// engine's limits shows as no match or nothing replaced, and
// RegFindRepLastError() tells why.
#include <QString>
#include <QtGlobal>

using RegFindRepFlags = quint8;
constexpr RegFindRepFlags rfMatchCase = 0x01;
constexpr RegFindRepFlags rfWholeWord = 0x02;     // plain patterns only
constexpr RegFindRepFlags rfRegular = 0x04;
constexpr RegFindRepFlags rfMultiLine = 0x08;     // "^" and "$" at every line
constexpr RegFindRepFlags rfIgnoreKana = 0x10;    // hiragana and katakana compare equal
constexpr RegFindRepFlags rfIgnoreWidth = 0x20;   // full-width and half-width forms compare equal

// The characters that end words for the whole-word rule; besides these, every
// character above U+1F73 is a word boundary.
extern const QString DefaultWordSeparators;
extern QString WordSeparators;
void InitWordSeparators();
QString AddWordSeparators(const QString& chars);
QString RemoveWordSeparators(const QString& chars);
void SetWordSeparators(const QString& chars);

// The text as plain matching compares it: letter case, kana and width folded as
// the flags ask (see foldedtext.h).
QString NormalizeForCompare(const QString& text, RegFindRepFlags flags);

// The first match at or after the 0-based offset `start`: returns the 1-based
// position of its last character (the 0-based offset just behind it), 0 when
// there is none. `normaliseText` false means the caller has already folded the
// text with NormalizeForCompare (plain patterns). For regular expressions CR LF
// counts as one LF, and `matchText` receives the matched text.
int FindMatchFrom(const QString& text, const QString& pattern, RegFindRepFlags flags, bool normaliseText, int start,
                  QString* matchText = nullptr);

// The number of matches (plain: not overlapping; regular expressions: every
// match, empty ones included).
int CountMatches(const QString& text, const QString& pattern, RegFindRepFlags flags);

// Replaces every match and returns how many were replaced. Plain replacements
// are literal; regular-expression replacements expand "\1".."\9", backslash
// escapes and "$" references (regexreplacement.h), and skip empty matches.
int ReplaceAllMatches(QString& text, const QString& pattern, const QString& replacement, RegFindRepFlags flags);

// ReplaceAllMatches on the text with CR LF taken as LF; when something was
// replaced, every LF of the result is written as CR LF.
int ReplaceTextCRLF(QString& text, const QString& pattern, const QString& replacement, RegFindRepFlags flags);

// Why the last call of this thread found or replaced nothing because of its
// pattern (empty, invalid, too costly to match); empty when it did not fail.
QString RegFindRepLastError();

// Why a regular expression is refused before any matching: it starts with a
// setting of the engine's match limit, which only the program sets. Empty when
// the pattern is not refused (it may still be invalid).
QString RegularPatternRefusal(const QString& pattern);

// The regular-expression library, for the About box.
QString RegFindRepVersion();
bool IsRegExpAvailable();
void ReleaseRegExpEngine();
// True when DecodeEscape changes the text.
bool HasEscapeSequences(const QString& text);
