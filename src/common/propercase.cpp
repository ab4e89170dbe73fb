/*
 * Title-cases text word by word without changing its length. ProperCaseText splits at separator
 * characters and asks convertWord for each word's spelling, given the characters before and after
 * it. The result is written back only when its length matches, so positions never shift.
 * convertWord consults the exception list through listSpelling, which adds a few context rules.
 * Otherwise capitalise works on code points. The article helpers find a leading "A " or "THE " for
 * sorting.
 */
#include "common/propercase.h"

#include "platform/strutils.h"

namespace {

bool isSeparator(QChar c)
{
    switch (c.unicode()) {
    case u' ': case u'.': case u',': case u':': case u';': case u'&': case u'[': case u']': case u'(':
    case u')': case u'<': case u'>': case u'{': case u'}': case u'/': case u'-': case u'\n': case u'\r':
    case u'\t': case u'"':
        return true;
    default:
        return false;
    }
}

// The apostrophe counts as an opener but not as a separator, so it stays inside a word and
// capitalise skips it: "'til" becomes "'Til".
bool isOpener(QChar c)
{
    switch (c.unicode()) {
    case u'[': case u'(': case u'<': case u'{': case u'"': case u'\'': case u'\n': case u'\r': case u'\t':
        return true;
    default:
        return false;
    }
}

bool isCloser(QChar c)
{
    switch (c.unicode()) {
    case u']': case u')': case u'>': case u'}': case u'"': case u'\'':
        return true;
    default:
        return false;
    }
}

// Code points of a word, so that a character outside the BMP is one character.
QList<uint> codePoints(const QString& s) { return s.toUcs4(); }

QString fromCodePoints(const QList<uint>& cps)
{
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(cps.constData()), cps.size());
}

// A case mapping that keeps the number of UTF-16 units, or the character itself.
uint sameWidth(uint original, uint mapped)
{
    // A mapping that changes the number of UTF-16 units is refused, because ProperCaseText would
    // otherwise drop the whole word for its changed length.
    return QChar::requiresSurrogates(original) == QChar::requiresSurrogates(mapped) ? mapped : original;
}

QString capitalise(const QString& word)
{
    QList<uint> cps = codePoints(word);
    qsizetype k = 0;
    while (k < cps.size() - 1 && cps[k] < 0x10000 && isOpener(QChar(char16_t(cps[k])))) ++k;
    bool upper = false, lower = false;
    // The scan starts after the first letter, so that letter's case does not count. "hELLO" has
    // only capitals after k, so it is lowered to "hello" and then becomes "Hello".
    for (qsizetype i = k + 1; i < cps.size(); ++i) {
        upper = upper || QChar::isUpper(cps[i]);
        lower = lower || QChar::isLower(cps[i]);
    }
    if (upper && !lower)
        for (uint& c : cps) c = sameWidth(c, QChar::toLower(c));
    // Title case rather than upper case: "ǆ" becomes "ǅ".
    if (QChar::isLower(cps[k])) cps[k] = sameWidth(cps[k], QChar::toTitleCase(cps[k]));
    return fromCodePoints(cps);
}

// The spelling the exception list gives a word, or a null text.
QString listSpelling(const QString& word, QChar separator, const TStringList& list)
{
    // These rules apply before the list is looked up. "w" before "/" stays "w" even without a list
    // entry. "a" is only looked up before a space, "US" only before a closing bracket or quote,
    // and "La" never before a hyphen.
    if (SameText(word, "w") && separator == u'/') return QStringLiteral("w");
    if (SameText(word, "a") && separator != u' ') return QString();
    if (SameText(word, "US") && !isCloser(separator)) return QString();
    if (SameText(word, "La") && separator == u'-') return QString();
    for (int i = 0; i < list.Count(); ++i)
        if (SameText(list[i], word)) return list[i];
    return QString();
}

QString convertWord(const QString& word, qsizetype start, QChar predecessor, QChar separator,
                    const TStringList* exceptions)
{
    const QString w = exceptions ? listSpelling(word, separator, *exceptions) : QString();
    // With no list spelling, the word is capitalised.
    if (w.isNull()) return capitalise(word);
    if (w.isEmpty() || !w[0].isLower()) return w;
    // A lower-case list spelling applies only inside the text. At the text's start, or right after
    // an opener, the word is capitalised unless one of the two cases below holds. "Tale of Two"
    // keeps "of", while "(of" becomes "(Of".
    if (predecessor.isNull()) return capitalise(word);
    if (!isOpener(predecessor)) return w;
    const bool withInBrackets = predecessor == u'(' && start >= 2 && w == QStringLiteral("with");
    const bool withSlash = w == QStringLiteral("w") && separator == u'/';
    return withInBrackets || withSlash ? w : capitalise(word);
}

// Whether `text` starts with `article` (upper-case ASCII), ignoring ASCII case.
bool startsWithArticle(QStringView text, QLatin1StringView article)
{
    if (text.size() < article.size()) return false;
    for (qsizetype i = 0; i < article.size(); ++i) {
        const char16_t c = text[i].unicode();
        // Upper-cases ASCII letters only, by subtracting 32.
        if ((c >= u'a' && c <= u'z' ? char16_t(c - 32) : c) != char16_t(article[i].unicode())) return false;
    }
    return true;
}

} // namespace

QString ProperCaseText(const QString& text, const TStringList* exceptions)
{
    QString out = text;
    qsizetype i = 0;
    // out starts as a copy and every replacement keeps its length, so start, an index into text,
    // is also valid in out.
    while (i < text.size()) {
        if (isSeparator(text[i])) {
            ++i;
            continue;
        }
        const qsizetype start = i;
        while (i < text.size() && !isSeparator(text[i])) ++i;
        const QString word = text.mid(start, i - start);
        // The neighbours are the separators around the word; they are null at either end of the
        // text.
        const QChar predecessor = start > 0 ? text[start - 1] : QChar();
        const QChar separator = i < text.size() ? text[i] : QChar();
        const QString converted = convertWord(word, start, predecessor, separator, exceptions);
        // A list spelling of another length (SameText only matches equal
        // lengths, so this cannot happen) would shift the text: keep the word.
        if (converted.size() == word.size() && converted != word) out.replace(start, word.size(), converted);
    }
    return out;
}

qsizetype LeadingArticleLength(QStringView text)
{
    // The trailing space is part of the match, so "Another" and "Theory" have no article.
    if (startsWithArticle(text, QLatin1StringView("A "))) return 2;
    if (startsWithArticle(text, QLatin1StringView("THE "))) return 4;
    return 0;
}

void AppendArticleMovedToEnd(QString& out, QStringView text, qsizetype articleLength)
{
    out += text.mid(articleLength);
    out += QLatin1StringView(", ");
    // articleLength - 1 drops the article's space: "The Beatles" gives "Beatles" + ", " + "The".
    out += text.left(articleLength - 1);
}

QString StripLeadingArticle(const QString& text)
{
    const qsizetype article = LeadingArticleLength(text);
    return article ? text.mid(article) : text;
}

QString MoveArticleToEnd(const QString& text)
{
    const qsizetype article = LeadingArticleLength(text);
    if (!article) return text;
    QString out;
    // The result is one longer than the text: one space is removed and ", " is added (11
    // characters become 12).
    out.reserve(text.size() + 1);
    AppendArticleMovedToEnd(out, text, article);
    return out;
}
