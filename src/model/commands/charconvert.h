#pragma once
// The character conversions of the convert menu on one cell's text: letter
// case, character width, kana, leading articles, outer brackets, spaces around
// slashes, and the user's own replacements. Pure text functions: the command
// decides which cells, and stores only texts that changed.
#include "platform/stringlist.h"

#include <QString>

enum class TCharConversion {
    None,
    ToUpper,          // every letter with a capital form, not only ASCII
    ToLower,
    ToUpperFirst,     // proper case with the exception words
    ToZen,            // everything to full width
    ToHan,            // everything to half width, katakana included
    ToHanABC,         // half width except katakana and Japanese punctuation
    ToZenKata,        // only half-width katakana to full width
    ToKata,           // hiragana to katakana
    ToHira,           // katakana to hiragana
    Swapprefix,       // "The Beatles" -> "Beatles, The"
    Stripprefix,      // "The Beatles" -> "Beatles"
    DeleteKakko,      // "(Live)" -> "Live", line by line
    SlashSpace,       // "AC/DC" -> "AC / DC"
    UserReplace,      // the user's pattern (a regular expression, case ignored)
};

struct TCharConvertContext {
    // Exception words of proper case (the options' "UpperIgnore" lines).
    const TStringList* UpperIgnore = nullptr;
    // The column's values are name=value pairs (people lists, chapters):
    // proper case starts a word at every value too.
    bool PairList = false;
    // The user replacement: a regular expression and its replacement text.
    QString FindPattern;
    QString Replacement;
};

// The converted text; a text the conversion does not apply to comes back as it is.
QString ConvertCellText(TCharConversion conversion, const QString& text, const TCharConvertContext& context);

// Removes the outer brackets of every line that begins with "(" and ends with
// the ")" that closes it: "(Live)" -> "Live", while "(a)(b)", "()" and "(Live"
// stay as they are.
QString DeleteOuterBrackets(const QString& text);
