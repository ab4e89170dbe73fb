/*
 * Helpers for packing several values into one string held in a TStringList. QuoteIfNeeded and
 * StripQuotes quote and unquote one field. SplitDelimitedText cuts a text either plainly or
 * through the list's own quoted parse. JoinQuoted builds a TAB row, and SetNameValue edits one
 * name=value line. HasBareLineFeed gates NormalizeLineBreaks, so a text without a bare LF comes
 * back unchanged.
 */
#include "common/delimitedtext.h"

#include "platform/strutils.h"

namespace {

const QChar DoubleQuote(u'"');
const QChar Tab(u'\t');
const QChar LineFeed(u'\n');
const QChar CarriageReturn(u'\r');

// A character used nowhere in `a` or `b`, from the private-use area, to stand
// for a separator of several characters while the one-character parse runs.
QChar unusedChar(const QString& a, const QString& b)
{
    // Returns the first private-use character that appears in neither string.
    for (char16_t c = 0xE000; c < 0xF8FF; ++c)
        if (!a.contains(QChar(c)) && !b.contains(QChar(c))) return QChar(c);
    return QChar(0xF8FF);
}

void splitPlain(const QString& text, TStringList& list, const QString& separator)
{
    qsizetype start = 0;
    // Quotes do not protect separators here. "a,b" with "," adds "a" in the loop and "b" after it;
    // an empty text gives one empty item.
    for (qsizetype at; (at = text.indexOf(separator, start)) >= 0; start = at + separator.size())
        list.Add(StripQuotes(text.mid(start, at - start), DoubleQuote));
    list.Add(StripQuotes(text.mid(start), DoubleQuote));
}

void splitQuoted(const QString& text, TStringList& list, const QString& separator, QChar quote)
{
    list.QuoteChar = quote;
    // A one-character separator can serve directly as the list's delimiter.
    if (separator.size() == 1) {
        list.Delimiter = separator[0];
        list.SetDelimitedText(text);
    } else {
        // Each occurrence of the separator becomes one unused character so the one-character parse
        // can split on it. An item that still holds that character had a separator inside quotes,
        // so the separator is put back there.
        const QChar stand = unusedChar(text, separator);
        list.Delimiter = stand;
        list.SetDelimitedText(QString(text).replace(separator, QString(stand)));
        for (int i = 0; i < list.Count(); ++i)
            if (list[i].contains(stand)) list.SetStrings(i, QString(list[i]).replace(QString(stand), separator));
    }
    // The delimiter goes back to ","; QuoteChar keeps `quote`.
    list.Delimiter = QChar(u',');
}

} // namespace

QString QuoteIfNeeded(const QString& text, QChar separator, QChar quote)
{
    // An empty text is quoted so that it still reads as one field.
    if (text.isEmpty()) return QString(2, quote);
    for (const QChar c : text) {
        // A space triggers quoting as much as the separator does. Example: ‹say "hi"› becomes
        // ‹"say ""hi"""›.
        if (c == LineFeed || c == QChar(u' ') || c == quote || c == separator) {
            QString doubled = text;
            doubled.replace(quote, QString(2, quote));
            return quote + doubled + quote;
        }
    }
    return text;
}

void SplitDelimitedText(const QString& text, TStringList& list, const QString& separator, QChar quote)
{
    list.Clear();
    if (separator.isEmpty()) {
        list.Add(text);
        return;
    }
    if (quote.isNull()) splitPlain(text, list, separator);
    else splitQuoted(text, list, separator, quote);
}

QString StripQuotes(const QString& text, QChar quote)
{
    if (text.size() < 2 || text.front() != quote || text.back() != quote) return text;
    // One quoted field only when the quote that opens it closes at the end.
    TStringList parsed;
    parsed.QuoteChar = quote;
    // If the opening quote closes before the end, as in ‹"a" "b"›, the parse yields more than one
    // item and the text is left unchanged.
    parsed.SetDelimitedText(text);
    if (parsed.Count() != 1) return text;
    return text.mid(1, text.size() - 2).replace(QString(2, quote), QString(quote));
}

QString JoinQuoted(const TStringList& list, const QString& separator)
{
    // Only the separator placed between items can differ. Quoting always tests for TAB, and only
    // the first item is trimmed.
    const QString sep = separator.isEmpty() ? QString(Tab) : separator;
    if (list.IsEmpty()) return QString();
    QString out = QuoteIfNeeded(Trim(list[0]), Tab, DoubleQuote);
    for (int i = 1; i < list.Count(); ++i) out += sep + QuoteIfNeeded(list[i], Tab, DoubleQuote);
    return out;
}

bool SetNameValue(TStringList& list, const QString& name, const QString& value, const QString& joiner, bool force)
{
    // IndexOfName gives the first line with this name.
    const int index = list.IndexOfName(name);
    if (index < 0) {
        // A missing line with an empty value is not added unless `force` is set; false is
        // returned.
        if (value.isEmpty() && !force) return false;
        // Built in one piece: readers add a line like this for every value of every file.
        QString line;
        line.reserve(name.size() + 1 + value.size());
        line += name;
        line += list.NameValueSeparator;
        line += value;
        list.Add(line);
        return true;
    }
    const QString old = list.ValueFromIndex(index);
    // The joiner is used only when the old value is not empty. Example: old "a", joiner ";", value
    // "b" gives "a;b".
    const QString newValue = !joiner.isEmpty() && !old.isEmpty() ? old + joiner + value : value;
    // An unchanged value returns false, so callers can tell that nothing was written.
    if (old == newValue) return false;
    list.SetValueFromIndex(index, newValue);
    return true;
}

bool HasBareLineFeed(const QString& text, bool fullScan)
{
    constexpr int CrLimit = 100;
    int crs = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == CarriageReturn) {
            // Without `fullScan`, the search gives up when it meets the 101st CR.
            if (crs >= CrLimit && !fullScan) return false;
            ++crs;
            // Skipping the character after each CR keeps the LF of a pair from being tested.
            ++i;   // the LF of a CR LF pair
        } else if (c == LineFeed && (i == 0 || text[i - 1] != CarriageReturn)) {
            return true;
        }
    }
    return false;
}

QString NormalizeLineBreaks(const QString& text, bool fullScan, const QString& replacement)
{
    if (!HasBareLineFeed(text, fullScan)) return text;
    QString out;
    // Reserves an extra eighth of the length for replacements longer than one character.
    out.reserve(text.size() + text.size() / 8);
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Example: "a\nb\r\nc" with "\r\n" gives "a\r\nb\r\nc". This loop replaces every bare LF,
        // even those past where the check gave up.
        if (text[i] == LineFeed && (i == 0 || text[i - 1] != CarriageReturn)) out += replacement;
        else out += text[i];
    }
    return out;
}
