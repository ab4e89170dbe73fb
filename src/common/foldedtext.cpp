#include "common/foldedtext.h"

#include <algorithm>

#include "common/widthkana.h"

namespace {

bool isHalfWidthSoundMark(QChar c)
{
    return c == QChar(0xFF9E) || c == QChar(0xFF9F);
}

bool isHalfWidthKatakana(QChar c)
{
    return c.unicode() >= 0xFF61 && c.unicode() <= 0xFF9F;
}

// Length of the unit starting at `i`: a surrogate pair, a half-width katakana
// letter with its sound mark, or one UTF-16 unit.
qsizetype unitLength(const QString& s, qsizetype i)
{
    if (i + 1 < s.size()) {
        if (s[i].isHighSurrogate() && s[i + 1].isLowSurrogate()) return 2;
        if (isHalfWidthKatakana(s[i]) && !isHalfWidthSoundMark(s[i]) && isHalfWidthSoundMark(s[i + 1])) return 2;
    }
    return 1;
}

QString foldUnit(const QString& unit, bool ignoreKana, bool ignoreWidth)
{
    QString u = unit;
    if (ignoreKana) u = ToKatakana(u);
    if (ignoreWidth) u = HalfKatakanaToFullWidth(ToHalfWidthExcept(u, nullptr, QString()));
    return u;
}

void lowerEachUnit(QString& s)
{
    for (QChar& c : s) c = c.toLower();
}

} // namespace

int TFoldedText::OriginalStart(qsizetype pos) const
{
    return pos < unitStart.size() ? unitStart[pos] : originalLength;
}

int TFoldedText::OriginalEnd(qsizetype start, qsizetype end) const
{
    if (end <= start) return OriginalStart(start);
    return unitEnd[end - 1];
}

qsizetype TFoldedText::FoldedPosition(int pos) const
{
    return std::lower_bound(unitStart.begin(), unitStart.end(), pos) - unitStart.begin();
}

TFoldedText FoldText(const QString& text, bool ignoreCase, bool ignoreKana, bool ignoreWidth)
{
    TFoldedText f;
    f.originalLength = int(text.size());
    f.text.reserve(text.size());
    f.unitStart.reserve(text.size());
    f.unitEnd.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype len = unitLength(text, i);
        // ASCII has nothing to fold for kana or width.
        const QString folded = (text[i].unicode() < 0x80 || !(ignoreKana || ignoreWidth))
                                   ? text.mid(i, len)
                                   : foldUnit(text.mid(i, len), ignoreKana, ignoreWidth);
        f.text += folded;
        for (qsizetype k = 0; k < folded.size(); ++k) {
            f.unitStart.append(int(i));
            f.unitEnd.append(int(i + len));
        }
        i += len;
    }
    if (ignoreCase) lowerEachUnit(f.text);
    return f;
}

QString FoldString(const QString& text, bool ignoreCase, bool ignoreKana, bool ignoreWidth)
{
    if (!ignoreKana && !ignoreWidth) {
        QString s = text;
        if (ignoreCase) lowerEachUnit(s);
        return s;
    }
    return FoldText(text, ignoreCase, ignoreKana, ignoreWidth).text;
}

QString FoldPatternLiterals(const QString& pattern, bool ignoreKana, bool ignoreWidth)
{
    if (!ignoreKana && !ignoreWidth) return pattern;
    QString out;
    out.reserve(pattern.size());
    // Appends literal characters, escaping ASCII punctuation so it stays literal.
    auto literal = [&out](QStringView chars) {
        for (QChar c : chars) {
            if (c.unicode() < 0x80 && !c.isLetterOrNumber()) out += u'\\';
            out += c;
        }
    };
    bool quoted = false;   // inside \Q...\E, where every character is literal
    for (qsizetype i = 0; i < pattern.size();) {
        const QStringView two = QStringView(pattern).mid(i, 2);
        if (two == (quoted ? u"\\E" : u"\\Q")) {
            // The quoting is replaced by escaping each character.
            quoted = !quoted;
            i += 2;
            continue;
        }
        qsizetype at = i;
        // An escaped character outside ASCII is a literal: fold it like any other.
        if (!quoted && pattern[i] == u'\\' && i + 1 < pattern.size() && pattern[i + 1].unicode() >= 0x80) at = i + 1;
        if (pattern[at].unicode() < 0x80) {
            if (quoted) {
                literal(QStringView(pattern).mid(at, 1));
                i = at + 1;
            } else {
                // ASCII, and the character after a backslash, stays as written.
                const qsizetype n = pattern[at] == u'\\' && at + 1 < pattern.size() ? 2 : 1;
                out += QStringView(pattern).mid(at, n);
                i = at + n;
            }
            continue;
        }
        const qsizetype len = unitLength(pattern, at);
        literal(foldUnit(pattern.mid(at, len), ignoreKana, ignoreWidth));
        i = at + len;
    }
    return out;
}
