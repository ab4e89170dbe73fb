#pragma once
// Conversion between half-width and full-width forms and between the two kana
// scripts, with the program's own tables so that the result never depends on
// the locale:
//  - full width: ASCII "!" to "~" become U+FF01 to U+FF5E, the space becomes the
//    ideographic space U+3000, ¢ £ ¬ ¯ ¦ ¥ ₩ become ￠ ￡ ￢ ￣ ￤ ￥ ￦, and
//    half-width katakana and Japanese punctuation (U+FF61 to U+FF9F) become their
//    full-width forms, a letter and a following voiced or semi-voiced mark
//    joining into one letter (ｶﾞ → ガ, ﾊﾟ → パ, ｳﾞ → ヴ);
//  - half width: the reverse; a voiced letter splits into letter and mark, so
//    the text may grow. Characters without a half-width form stay: hiragana,
//    kanji, ヵ ヶ ヮ ヰ ヱ, the wave dash 〜 and the typographic quotes ’ ”;
//  - katakana/hiragana: U+3041 to U+3096 and ゝ ゞ against U+30A1 to U+30F6 and
//    ヽ ヾ; everything else, including half-width katakana, stays.
#include "platform/stringlist.h"

#include <QString>
#include <cstdint>

// Mapping flags (the values are those the settings and callers have always used).
constexpr quint32 LCMAP_HIRAGANA = 0x00100000;
constexpr quint32 LCMAP_KATAKANA = 0x00200000;
constexpr quint32 LCMAP_HALFWIDTH = 0x00400000;
constexpr quint32 LCMAP_FULLWIDTH = 0x00800000;

// Maps `text` by `flags` (the kana flag first, then the width flag, when both
// are given). The result ends where the text has its first NUL.
QString LCMapText(const QString& text, quint32 flags);

QString ToFullWidth(const QString& text);

// The half-width form of `text`, leaving every occurrence of the protected
// words (earlier words first, case-sensitive) and of the protected characters
// as it is. `words` may be null.
QString ToHalfWidthExcept(const QString& text, const TStringList* words, const QString& chars);

// The characters ToHalfWidthKeepKatakana keeps in full width: the full-width
// tilde, the katakana with half-width forms except ヴ, and 、。ー「」.
extern const QString KanaKeepingChars;

// Everything but katakana and Japanese punctuation to half width.
QString ToHalfWidthKeepKatakana(const QString& text);

QString ToKatakana(const QString& text);
QString ToHiragana(const QString& text);

// Widens only the half-width katakana range U+FF61 to U+FF9F (joining voiced
// marks); everything else, ASCII included, stays as it is.
QString HalfKatakanaToFullWidth(const QString& text);
