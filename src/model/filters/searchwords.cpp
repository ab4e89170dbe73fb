/*
 * Turns the search box text into upper-cased words and decides whether a new search may start from
 * the previous result.
 */
#include "model/filters/searchwords.h"

#include "platform/strutils.h"

QString NormalizeSearchText(const QString& text, int selStart, int selLength)
{
    // Example: "abc def" with a selection starting at 4 keeps "abc ", trimmed below to "abc".
    QString t = selStart > 0 && selLength > 0 ? text.left(selStart) : text;
    t.replace(QChar(0x3000), QLatin1Char(' '));
    qsizetype b = 0, e = t.size();
    while (b < e && t.at(b).unicode() <= 0x20) ++b;
    while (e > b && t.at(e - 1).unicode() <= 0x20) --e;
    return t.mid(b, e - b);
}

QStringList SearchWords(const QString& text)
{
    QStringList words;
    for (const QString& w : text.split(QLatin1Char(' '))) {
        const QString t = AnsiUpperCase(w.trimmed());
        if (!t.isEmpty()) words.append(t);
    }
    return words;
}

bool SearchNarrows(const QString& text, int wordCount, const QString& lastText, int lastWordCount, bool allWords)
{
    // With any-word matching an added word can only widen the result, so the word count must stay
    // the same.
    return !lastText.isEmpty() && text.contains(lastText) && (allWords || wordCount == lastWordCount);
}
