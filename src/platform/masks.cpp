/*
 * Matches text against a wildcard mask by walking both from left to right. Each character is
 * case-folded, and the walk backtracks recursively at each star.
 */
#include "platform/masks.h"

namespace {

// Matches a set starting at mask[i] == '['; advances i past the closing ']'.
bool matchSet(const QString& mask, qsizetype& i, QChar c)
{
    // An unclosed set consumes the rest of the mask; a "-" just before "]" counts as a literal
    // character.
    ++i;
    bool negate = false;
    if (i < mask.size() && mask[i] == QChar('!')) { negate = true; ++i; }
    bool found = false;
    while (i < mask.size() && mask[i] != QChar(']')) {
        QChar lo = mask[i].toCaseFolded();
        QChar hi = lo;
        if (i + 2 < mask.size() && mask[i + 1] == QChar('-') && mask[i + 2] != QChar(']')) {
            hi = mask[i + 2].toCaseFolded();
            i += 2;
        }
        // Range bounds are folded too, so "[A-C]" accepts "b"; characters are compared as UTF-16
        // code units.
        if (c >= lo && c <= hi) found = true;
        ++i;
    }
    if (i < mask.size()) ++i;   // the ']'
    return found != negate;
}

bool match(const QString& text, qsizetype t, const QString& mask, qsizetype m)
{
    while (m < mask.size()) {
        const QChar mc = mask[m];
        if (mc == QChar('*')) {
            while (m < mask.size() && mask[m] == QChar('*')) ++m;
            if (m == mask.size()) return true;
            // Tries each split point, including the empty remainder, so "a*c" against "abcc" first
            // succeeds at k = 3.
            for (qsizetype k = t; k <= text.size(); ++k)
                if (match(text, k, mask, m)) return true;
            return false;
        }
        if (t >= text.size()) return false;
        const QChar tc = text[t].toCaseFolded();
        if (mc == QChar('?')) {
            ++m;
        } else if (mc == QChar('[')) {
            if (!matchSet(mask, m, tc)) return false;
        } else {
            if (mc.toCaseFolded() != tc) return false;
            ++m;
        }
        ++t;
    }
    // The mask must use up the whole text: "ab" against the mask "a" fails.
    return t == text.size();
}

} // namespace

bool MatchesMask(const QString& text, const QString& mask) { return match(text, 0, mask, 0); }
