/*
 * Tests the delimited-text helpers: quoting a field only when needed and stripping those quotes,
 * splitting with and without a quote character, joining with TAB, setting name=value lines and
 * checking line breaks. Round trips check that QuoteIfNeeded and StripQuotes undo each other, and
 * likewise JoinQuoted and the plain split.
 */
#include "common/delimitedtext.h"
#include "common/printers.h"

#include <gtest/gtest.h>

namespace {

// Texts are written with ' for the double quote to keep the tables readable.
QString q(const char* s) { return QString::fromUtf8(s).replace(u'\'', u'"'); }

// A null quote means quotes do not protect separators during the split.
QStringList split(const QString& text, const QString& sep, QChar quote = QChar())
{
    TStringList l;
    SplitDelimitedText(text, l, sep, quote);
    return l.ToQStringList();
}

const QChar Tab(u'\t');
const QChar Quote(u'"');

} // namespace

// The text is quoted, with inner quotes doubled, when it is empty or holds the separator, a space,
// a line feed or a quote. For example a"b becomes "a""b". CR alone does not trigger quoting.
TEST(DelimitedText, QuoteIfNeeded)
{
    struct Case { QString in, out; };
    const Case cases[] = {
        {"", q("''")},
        {"a b", q("'a b'")},
        {"ab", "ab"},
        {q("a'b"), q("'a''b'")},
        {"a\tb", q("'a\tb'")},
        {"a\nb", q("'a\nb'")},
        {"a\rb", "a\rb"},               // CR only counts as the separator
        // Characters that break a field break it at the ends too.
        {" ab", q("' ab'")},
        {"\tab", q("'\tab'")},
        {"ab\t", q("'ab\t'")},
        {"a\n", q("'a\n'")},
        {q("'ab'"), q("'''ab'''")},
        {q("'"), q("''''")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in.toStdString());
        EXPECT_EQ(QuoteIfNeeded(c.in, Tab, Quote), c.out);
    }
}

// Exactly one enclosing pair is removed, and doubled quotes are halved, only when the whole text
// is a single well-formed quoted field. A lone quote is kept, and """ becomes ".
TEST(DelimitedText, StripQuotes)
{
    struct Case { QString in, out; };
    const Case cases[] = {
        {q("'"), q("'")},
        {q("'''"), q("'")},
        {q("''"), ""},
        {q("'a b'"), "a b"},
        {q("'a,b'"), "a,b"},
        {q("'a''b'"), q("a'b")},
        {q("'a' 'b'"), q("'a' 'b'")},   // two fields: left alone
        {q("'a','b'"), q("'a','b'")},
        {q("'a'b'"), q("'a'b'")},
        {q("'ab"), q("'ab")},
        {"plain", "plain"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in.toStdString());
        EXPECT_EQ(StripQuotes(c.in, Quote), c.out);
    }
}

TEST(DelimitedText, QuotingRoundTrips)
{
    const QString texts[] = {"", "a", q("'"), q("''"), q("'ab'"), " lead", "trail ", "a\tb", "\t", "x\r\ny\n",
                             q("say 'hi'"), "a,b", QString::fromUtf8("日本 語")};
    for (const QString& t : texts) {
        SCOPED_TRACE(t.toStdString());
        EXPECT_EQ(StripQuotes(QuoteIfNeeded(t, Tab, Quote), Quote), t);
    }
    // A row joined with TAB comes apart into the same cells (cells without TABs,
    // which the plain split does not protect).
    TStringList row;
    for (const char* s : {"first", "", "a b", "'q'", "line\nbreak", " x "}) row.Add(q(s));
    const QStringList back = split(JoinQuoted(row, QString()), "\t");
    EXPECT_EQ(back, row.ToQStringList());
}

TEST(DelimitedText, CommaTextRoundTrips)
{
    // SetCommaText trims spaces around unquoted items, and a trailing comma adds an empty last
    // item.
    TStringList a;
    for (const char* s : {"", "plain", "a b", "a,b", "'", "'x'", " lead", "tab\there", "line\r\nbreak"}) a.Add(q(s));
    TStringList b;
    b.SetCommaText(a.CommaText());
    EXPECT_EQ(b.ToQStringList(), a.ToQStringList());
    b.SetCommaText(q("a, 'b c' ,d,"));
    EXPECT_EQ(b.ToQStringList(), (QStringList{"a", "b c", "d", ""}));
}

TEST(DelimitedText, SplitPlain)
{
    struct Case { QString text, sep; QStringList items; };
    // Empty text gives one empty item, and a trailing separator gives a trailing empty item. A
    // separator may be several characters ("aab" split on "ab" gives "a" and ""). An empty
    // separator returns the text whole.
    const Case cases[] = {
        {"a|b", "|", {"a", "b"}},
        {"", "|", {""}},
        {"|", "|", {"", ""}},
        {"a|", "|", {"a", ""}},
        {q("'x'|y"), "|", {"x", "y"}},
        {q("'a,b',c"), ",", {q("'a"), q("b'"), "c"}},   // quotes do not protect
        {"aab", "ab", {"a", ""}},
        {"a", "ab", {"a"}},
        {q("'a|b'"), "", {q("'a|b'")}},
        {"x\t\ty", "\t", {"x", "", "y"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(split(c.text, c.sep), c.items);
    }
}

TEST(DelimitedText, SplitQuoted)
{
    // With a quote character, separators inside quotes are kept, and spaces also split when
    // StrictDelimiter is off.
    EXPECT_EQ(split(q("a b;'c;d'"), ";", Quote), (QStringList{"a", "b", "c;d"}));
    EXPECT_EQ(split(q("x,y;'p;q'"), ";", Quote), (QStringList{"x,y", "p;q"}));
    // Text that happens to look like an internal marker survives.
    EXPECT_EQ(split("$$push_comma$$;b", ";", Quote), (QStringList{"$$push_comma$$", "b"}));
    EXPECT_EQ(split(q("a::'b::c'::d"), "::", Quote), (QStringList{"a", "b::c", "d"}));
    // With StrictDelimiter set, spaces stay inside items. Afterwards the list's Delimiter reads
    // ',' and its QuoteChar reads the double quote.
    TStringList l;
    l.StrictDelimiter = true;
    SplitDelimitedText("a b;c", l, ";", Quote);
    EXPECT_EQ(l.ToQStringList(), (QStringList{"a b", "c"}));
    EXPECT_EQ(l.Delimiter, QChar(u','));
    EXPECT_EQ(l.QuoteChar, Quote);
}

TEST(DelimitedText, JoinQuoted)
{
    TStringList l;
    EXPECT_EQ(JoinQuoted(l, "|"), "");
    l.Add(" a ");
    l.Add(" b ");
    EXPECT_EQ(JoinQuoted(l, QString()), q("a\t' b '"));
    EXPECT_EQ(JoinQuoted(l, "|"), q("a|' b '"));
}

TEST(DelimitedText, SetNameValue)
{
    // The name is found ignoring case and keeps its stored spelling. An empty value deletes the
    // line. A non-empty joiner appends to the old value. A missing name is added only when forced,
    // with no joiner. The return value tells whether the list changed, so setting the same value
    // returns false.
    struct Case { const char* name; const char* value; const char* joiner; bool force; bool changed; QStringList after; };
    const Case cases[] = {
        {"TITLE", "x", "", false, false, {"TITLE=x"}},
        {"title", "y", "", false, true, {"TITLE=y"}},    // name found ignoring case, kept as written
        {"TITLE", "", "", false, true, {}},
        {"TITLE", "y", ";", false, true, {"TITLE=x;y"}},
        {"ARTIST", "", "", false, false, {"TITLE=x"}},
        {"ARTIST", "", "", true, true, {"TITLE=x", "ARTIST="}},
        {"ARTIST", "z", ",", true, true, {"TITLE=x", "ARTIST=z"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + "=" + c.value);
        TStringList l;
        l.Add("TITLE=x");
        EXPECT_EQ(SetNameValue(l, c.name, c.value, c.joiner, c.force), c.changed);
        EXPECT_EQ(l.ToQStringList(), c.after);
    }
    // Only the first of several lines with the name is touched.
    TStringList l;
    l.Add("A=1");
    l.Add("A=2");
    EXPECT_TRUE(SetNameValue(l, "A", "3", ",", false));
    EXPECT_EQ(l.ToQStringList(), (QStringList{"A=1,3", "A=2"}));
}

TEST(DelimitedText, LineBreaks)
{
    // A line feed counts as bare when no CR precedes it. With false, the lone LF after 101 CRLF
    // pairs is not reported; with true, it is.
    EXPECT_TRUE(HasBareLineFeed("a\nb", false));
    EXPECT_FALSE(HasBareLineFeed("a\r\nb", false));
    EXPECT_TRUE(HasBareLineFeed("\nab", false));    // a line feed at the start is bare too
    EXPECT_FALSE(HasBareLineFeed("", true));
    const QString manyPairs = QString("x\r\n").repeated(101) + "\n";
    EXPECT_FALSE(HasBareLineFeed(manyPairs, false));
    EXPECT_TRUE(HasBareLineFeed(manyPairs, true));

    // Bare line feeds are replaced by the given text. CRLF pairs, and a CR followed by a literal
    // backslash-n, stay as they are.
    EXPECT_EQ(NormalizeLineBreaks("a\nb\r\nc", true, "\r\n"), "a\r\nb\r\nc");
    EXPECT_EQ(NormalizeLineBreaks("\na\r\nb", true, "\\n"), "\\na\r\nb");
    EXPECT_EQ(NormalizeLineBreaks("a\r\\nb", true, "\\n"), "a\r\\nb");
}
