#pragma once
// Texts folded for matching that ignores letter case, kana script or character
// width, with a map from every folded position back to the original text, so
// that a match found in the folded copy can be applied to the text itself.
//
// The folds, applied to each unit of the text (one character, or a half-width
// katakana letter with the voiced or semi-voiced mark that follows it):
//  - kana: hiragana become katakana;
//  - width: full-width letters, digits and symbols become ASCII, the ideographic
//    space a space, and half-width katakana and Japanese punctuation full width
//    (ｶﾞ and ガ both become ガ), using the width and kana tables of widthkana.h;
//  - case: each UTF-16 unit is lower-cased on its own, which keeps the length.
#include <QList>
#include <QString>

struct TFoldedText {
    QString text;
    // For every character of `text`, the original unit it came from: [start, end).
    QList<int> unitStart;
    QList<int> unitEnd;
    int originalLength = 0;

    // The original position where a match starting at folded position `pos` starts.
    int OriginalStart(qsizetype pos) const;
    // The original end (exclusive) of a match of folded [start, end).
    int OriginalEnd(qsizetype start, qsizetype end) const;
    // The first folded position whose unit starts at or after original position `pos`.
    qsizetype FoldedPosition(int pos) const;
};

// Folds `text` as chosen; with no fold at all the text is kept as it is.
TFoldedText FoldText(const QString& text, bool ignoreCase, bool ignoreKana, bool ignoreWidth);

// The folded form of one piece of text, without a position map.
QString FoldString(const QString& text, bool ignoreCase, bool ignoreKana, bool ignoreWidth);

// A regular expression whose literal characters are folded for kana and width
// as FoldText folds the subject. Only characters outside ASCII change; one that
// folds to an ASCII punctuation mark ("（" to "(") is escaped so it stays literal.
QString FoldPatternLiterals(const QString& pattern, bool ignoreKana, bool ignoreWidth);
