#include "model/commands/charconvert.h"

#include "common/propercase.h"
#include "common/regfindrep.h"
#include "common/widthkana.h"

#include <QList>

namespace {

// Letter case by code point with the one-to-one mappings, so that the text
// keeps its length ("ß" stays, it has no single capital).
QString mapCase(const QString& text, bool upper)
{
    QString out = text;
    for (qsizetype i = 0; i < out.size(); ++i) {
        const QChar c = out[i];
        if (c.isHighSurrogate() && i + 1 < out.size() && out[i + 1].isLowSurrogate()) {
            const char32_t cp = QChar::surrogateToUcs4(c, out[i + 1]);
            const char32_t m = upper ? QChar::toUpper(cp) : QChar::toLower(cp);
            if (m != cp && QChar::requiresSurrogates(m)) {
                out[i] = QChar(QChar::highSurrogate(m));
                out[i + 1] = QChar(QChar::lowSurrogate(m));
            }
            ++i;
            continue;
        }
        const char32_t m = upper ? QChar::toUpper(char32_t(c.unicode())) : QChar::toLower(char32_t(c.unicode()));
        if (!QChar::requiresSurrogates(m)) out[i] = QChar(char16_t(m));
    }
    return out;
}

// Proper case of name=value pairs: the "=" becomes a word separator for the
// conversion and comes back where it was (the conversion keeps the length).
QString properCasePairs(const QString& text, const TStringList* exceptions)
{
    QList<qsizetype> equals;
    QString work = text;
    for (qsizetype i = 0; i < work.size(); ++i)
        if (work[i] == QChar('=')) {
            equals.append(i);
            work[i] = QChar('\t');
        }
    QString out = ProperCaseText(work, exceptions);
    if (out.size() != work.size()) return out;
    for (qsizetype i : equals) out[i] = QChar('=');
    return out;
}

bool isLineBreak(QChar c) { return c == QChar('\r') || c == QChar('\n'); }

// A line whose first "(" is closed by its last character.
QString stripLineBrackets(const QString& line)
{
    if (line.size() < 3 || line.front() != QChar('(') || line.back() != QChar(')')) return line;
    int depth = 0;
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line[i] == QChar('(')) ++depth;
        else if (line[i] == QChar(')') && --depth == 0 && i != line.size() - 1) return line;
    }
    return depth == 0 ? line.mid(1, line.size() - 2) : line;
}

bool isBlank(QChar c) { return c.isSpace(); }

// One more unit when the character at i is the first half of a surrogate pair.
qsizetype charLength(const QString& s, qsizetype i)
{
    return s[i].isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate() ? 2 : 1;
}

// A blank between a slash and a non-blank character before it, then between a
// slash and a non-blank character after it; each slash and each character
// serves one match, as a left-to-right replace of "(\S)/" and then "/(\S)" does.
QString spaceAroundSlashes(const QString& text)
{
    if (!text.contains(QChar('/'))) return text;
    QString first;
    first.reserve(text.size() + 8);
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype n = charLength(text, i);
        if (!isBlank(text[i]) && i + n < text.size() && text[i + n] == QChar('/')) {
            first.append(QStringView(text).mid(i, n)).append(QLatin1String(" /"));
            i += n + 1;
        } else {
            first.append(QStringView(text).mid(i, n));
            i += n;
        }
    }
    QString out;
    out.reserve(first.size() + 8);
    for (qsizetype i = 0; i < first.size();) {
        if (first[i] == QChar('/') && i + 1 < first.size() && !isBlank(first[i + 1])) {
            const qsizetype n = charLength(first, i + 1);
            out.append(QLatin1String("/ ")).append(QStringView(first).mid(i + 1, n));
            i += 1 + n;
        } else {
            out += first[i];
            ++i;
        }
    }
    return out;
}

} // namespace

QString DeleteOuterBrackets(const QString& text)
{
    if (!text.contains(QChar('('))) return text;
    QString out;
    out.reserve(text.size());
    qsizetype start = 0;
    while (start <= text.size()) {
        qsizetype end = start;
        while (end < text.size() && !isLineBreak(text[end])) ++end;
        out += stripLineBrackets(text.mid(start, end - start));   // one line
        if (end >= text.size()) break;
        out += text[end];
        start = end + 1;
    }
    return out;
}

QString ConvertCellText(TCharConversion conversion, const QString& text, const TCharConvertContext& context)
{
    switch (conversion) {
    case TCharConversion::None: return text;
    case TCharConversion::ToUpper: return mapCase(text, true);
    case TCharConversion::ToLower: return mapCase(text, false);
    case TCharConversion::ToUpperFirst:
        return context.PairList ? properCasePairs(text, context.UpperIgnore) : ProperCaseText(text, context.UpperIgnore);
    case TCharConversion::ToZen: return ToFullWidth(text);
    case TCharConversion::ToHan: return ToHalfWidthExcept(text, nullptr, QString());
    case TCharConversion::ToHanABC: return ToHalfWidthKeepKatakana(text);
    case TCharConversion::ToZenKata: return HalfKatakanaToFullWidth(text);
    case TCharConversion::ToKata: return ToKatakana(text);
    case TCharConversion::ToHira: return ToHiragana(text);
    case TCharConversion::Swapprefix: return MoveArticleToEnd(text);
    case TCharConversion::Stripprefix: return StripLeadingArticle(text);
    case TCharConversion::DeleteKakko: return DeleteOuterBrackets(text);
    case TCharConversion::SlashSpace: return spaceAroundSlashes(text);
    case TCharConversion::UserReplace: {
        QString out = text;
        if (context.FindPattern.isEmpty()) return out;
        ReplaceAllMatches(out, context.FindPattern, context.Replacement, rfRegular | rfMultiLine);
        return out;
    }
    }
    return text;
}
