/*
 * Prepares and expands the replacement text of a regular-expression replace. regfindrep.cpp runs
 * the passes in this order: RewriteGroupBackslashes turns "\1".."\9" into "$" references,
 * DecodeEscape turns the remaining backslash escapes into characters, and SubstituteMatch expands
 * the "$" references once per match. The helpers read hexadecimal, octal and braced character
 * codes for DecodeEscape.
 */
#include "common/regexreplacement.h"

namespace {

// The value of an ASCII hexadecimal digit, -1 for anything else; bracedCode also reads octal with
// it by refusing values of 8 and above.
int hexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9') return u - u'0';
    if (u >= u'a' && u <= u'f') return u - u'a' + 10;
    if (u >= u'A' && u <= u'F') return u - u'A' + 10;
    return -1;
}

bool isOctal(QChar c)
{
    return c >= u'0' && c <= u'7';
}

// Appends a character code; codes beyond Unicode are not characters.
bool appendCode(QString& out, quint32 code)
{
    if (code > 0x10FFFF) return false;
    // Codes above U+FFFF take a surrogate pair in UTF-16, e.g. 0x1F600 becomes D83D DE00.
    if (QChar::requiresSurrogates(code)) {
        out += QChar(QChar::highSurrogate(code));
        out += QChar(QChar::lowSurrogate(code));
    } else {
        out += QChar(char16_t(code));
    }
    return true;
}

// Reads digits of `base` inside braces after position `i` ("{...}"); returns the
// position after "}" or -1 when the braces are not well formed.
qsizetype bracedCode(const QString& s, qsizetype i, int base, quint32& code)
{
    if (i >= s.size() || s[i] != u'{') return -1;
    code = 0;
    qsizetype j = i + 1;
    for (; j < s.size() && s[j] != u'}'; ++j) {
        const int v = hexValue(s[j]);
        // The limit test comes before the multiplication, so a long digit run stops before quint32
        // can overflow.
        if (v < 0 || v >= base || code > 0x10FFFF) return -1;
        code = code * base + quint32(v);
    }
    // Needs a closing brace and at least one digit: "{41}" at i=0 returns 4, while "{}" and "{41"
    // return -1.
    return j < s.size() && j > i + 1 ? j + 1 : -1;
}

} // namespace

QString RewriteGroupBackslashes(const QString& replacement, int groupCount)
{
    if (replacement.size() < 2) return replacement;
    QString out = replacement;
    qsizetype i = 0;
    while (i < out.size() - 1) {
        if (out[i] != u'\\') {
            ++i;
            continue;
        }
        const QChar d = out[i + 1];
        const bool lastOrNoDigitAfter = i + 2 >= out.size() || !out[i + 2].isDigit() || out[i + 2].unicode() > 0x7F;
        // With groupCount 2, "\2" becomes "$2" while "\3" and "\12" stay (a non-ASCII digit does
        // not count as following); DecodeEscape later turns the leftover "\3" into "3".
        if (d >= u'1' && d <= u'9' && d.unicode() - u'0' <= groupCount && lastOrNoDigitAfter) out[i] = u'$';
        // Skipping both characters keeps "\\1" as it is: the second backslash is taken as the
        // escaped character.
        i += 2;
    }
    return out;
}

QString DecodeEscape(const QString& text)
{
    if (!text.contains(u'\\')) return text;
    QString out;
    out.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text[i];
        if (c != u'\\' || i + 1 >= text.size()) {
            out += c;
            ++i;
            continue;
        }
        const QChar e = text[i + 1];
        i += 2;
        switch (e.unicode()) {
        case u't': out += u'\t'; break;
        case u'n': out += u'\n'; break;
        case u'r': out += u'\r'; break;
        case u'f': out += u'\f'; break;
        case u'a': out += QChar(7); break;
        case u'e': out += QChar(27); break;
        case u'c':
            if (i < text.size() && text[i].unicode() < 0x80) {
                // The letter is uppercased and its bit 0x40 flipped: "\cA" gives code 1, "\c["
                // gives 27.
                out += QChar(char16_t(text[i].toUpper().unicode() ^ 0x40));
                ++i;
            } else {
                out += e;
            }
            break;
        case u'x': {
            quint32 code = 0;
            const qsizetype after = bracedCode(text, i, 16, code);
            // A malformed or out-of-range braced code falls back to at most two hex digits: "\x41"
            // gives "A", "\x4g" gives code 4 then "g", "\xg" gives "x".
            if (after >= 0 && appendCode(out, code)) {
                i = after;
                break;
            }
            int n = 0;
            code = 0;
            while (n < 2 && i < text.size() && hexValue(text[i]) >= 0) {
                code = code * 16 + quint32(hexValue(text[i]));
                ++i;
                ++n;
            }
            if (n > 0) appendCode(out, code);
            else out += e;
            break;
        }
        case u'o': {
            quint32 code = 0;
            const qsizetype after = bracedCode(text, i, 8, code);
            // The octal form needs braces; without them "\o" gives "o".
            if (after >= 0 && appendCode(out, code)) i = after;
            else out += e;
            break;
        }
        case u'0': {
            quint32 code = 0;
            // Up to two octal digits: "\012" gives LF, "\0" alone gives NUL, "\08" gives NUL then
            // "8".
            for (int n = 0; n < 2 && i < text.size() && isOctal(text[i]); ++n, ++i) code = code * 8 + (text[i].unicode() - u'0');
            appendCode(out, code);
            break;
        }
        default:
            out += e;
            break;
        }
    }
    return out;
}

QString SubstituteMatch(const QString& replacement, const TMatchGroups& m)
{
    const QString& input = *m.input;
    auto group = [&](int n) -> QString {
        // A group beyond the list, or one that took no part, expands to nothing.
        if (n < 0 || n >= m.starts.size() || m.starts[n] < 0) return {};
        return input.mid(m.starts[n], m.ends[n] - m.starts[n]);
    };
    QString out;
    out.reserve(replacement.size());
    qsizetype i = 0;
    while (i < replacement.size()) {
        const QChar c = replacement[i];
        if (c != u'$' || i + 1 >= replacement.size()) {
            out += c;
            ++i;
            continue;
        }
        const QChar r = replacement[i + 1];
        i += 2;
        if (r >= u'0' && r <= u'9') {
            out += group(r.unicode() - u'0');
        } else if (r == u'{') {
            const qsizetype close = replacement.indexOf(u'}', i);
            if (close < 0) {
                // Without a closing brace the "$" is dropped and "{" and what follows stay
                // literal.
                out += r;
                continue;
            }
            const QString name = replacement.mid(i, close - i);
            bool isNumber = false;
            const int number = name.toInt(&isNumber);
            // A name that parses as an integer is a group number, so "${10}" reaches groups past
            // 9; other names go through groupNumber.
            out += group(isNumber ? number : (m.groupNumber ? m.groupNumber(name) : -1));
            i = close + 1;
        } else if (r == u'&') {
            out += group(0);
        } else if (r == u'`') {
            out += input.left(m.starts.value(0, 0));
        } else if (r == u'\'') {
            out += input.mid(m.ends.value(0, 0));
        } else if (r == u'_') {
            out += input;
        } else if (r == u'+') {
            // Scans from the highest group down and stops at the first that took part; group 0 is
            // never used.
            for (int n = int(m.starts.size()) - 1; n >= 1; --n) {
                if (m.starts[n] >= 0) {
                    out += group(n);
                    break;
                }
            }
        } else {
            out += r;   // "$$" and "$" before any other character
        }
    }
    return out;
}
