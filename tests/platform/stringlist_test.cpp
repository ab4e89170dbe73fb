#include "platform/exceptions.h"
#include "platform/stringlist.h"

#include <gtest/gtest.h>
#include <functional>
#include <random>

static QStringList items(const TStringList& l) { return l.ToQStringList(); }

TEST(StringList, CommaTextQuotesBlanksQuotesAndCommas)
{
    struct Case { QStringList in; QString text; };
    const Case cases[] = {
        {{"a", "b"}, "a,b"},
        {{"a b", "c"}, "\"a b\",c"},
        {{"x,y"}, "\"x,y\""},
        {{"say \"hi\""}, "\"say \"\"hi\"\"\""},
        {{"a", "", "b"}, "a,,b"},
        {{""}, "\"\""},
        {{}, ""},
        {{"\t"}, "\"\t\""},
    };
    for (const auto& c : cases) {
        TStringList l = TStringList::FromQStringList(c.in);
        EXPECT_EQ(l.CommaText(), c.text) << c.text.toStdString();
        TStringList back;
        back.SetCommaText(l.CommaText());
        EXPECT_EQ(items(back), c.in) << c.text.toStdString();
    }
}

TEST(StringList, CommaTextParsingRules)
{
    struct Case { QString text; QStringList out; };
    const Case cases[] = {
        {"a b,c", {"a", "b", "c"}},                 // a blank ends an unquoted item
        {"  a , b ", {"a", "b"}},                    // blanks around items skipped
        {"a,", {"a", ""}},                           // trailing delimiter gives an empty item
        {"\"unterminated", {"unterminated"}},
        {"\"a\"\"b\",c", {"a\"b", "c"}},
        {",a", {"", "a"}},
        {"\"\"\"\"", {"\""}},                       // only a doubled quote
        {"\"a\"\"", {"a\""}},                        // doubled quote just before the end
        {"\"a\"b,c", {"a", "b", "c"}},               // text after a closing quote is a new item
        {QString("a,b") + QChar(0) + ",c", {"a", "b"}},      // a NUL ends the text
        {QString("\"x") + QChar(0) + "y\"", {"x"}},          // also inside quotes
        {"\"line 1\r\nline 2\",b", {"line 1\r\nline 2", "b"}},
    };
    for (const auto& c : cases) {
        TStringList l;
        l.SetCommaText(c.text);
        EXPECT_EQ(items(l), c.out) << c.text.toStdString();
    }
}

TEST(StringList, StrictDelimiterKeepsBlanks)
{
    TStringList l;
    l.Delimiter = QChar(';');
    l.StrictDelimiter = true;
    l.SetDelimitedText(" a b ;c");
    EXPECT_EQ(items(l), (QStringList{" a b ", "c"}));
    EXPECT_EQ(l.DelimitedText(), " a b ;c");
    l.QuoteChar = QChar('\'');
    l.SetDelimitedText("'x;y';z");
    EXPECT_EQ(items(l), (QStringList{"x;y", "z"}));
    EXPECT_EQ(l.DelimitedText(), "'x;y';z");
}

TEST(StringList, NamesAndValuesIgnoreCaseByDefault)
{
    TStringList l;
    l.SetText("Title=Song\r\nARTIST=Band\r\nnovalue\r\nEmpty=");
    EXPECT_EQ(l.IndexOfName("artist"), 1);
    EXPECT_EQ(l.Values("TITLE"), "Song");
    EXPECT_EQ(l.Names(2), "");
    EXPECT_EQ(l.ValueFromIndex(2), "");
    EXPECT_EQ(l.IndexOfName("Empty"), 3);
    EXPECT_EQ(l.IndexOf("NOVALUE"), 2);
    l.SetCaseSensitive(true);
    EXPECT_EQ(l.IndexOfName("artist"), -1);
    EXPECT_EQ(l.IndexOf("NOVALUE"), -1);
    l.SetCaseSensitive(false);
    l.SetValues("title", "Other");
    EXPECT_EQ(l[0], "title=Other");
    l.SetValues("Title", "");   // an empty value deletes the line
    EXPECT_EQ(l.IndexOfName("Title"), -1);
    l.SetValues("New", "v");
    EXPECT_EQ(l[l.Count() - 1], "New=v");
    l.SetValueFromIndex(0, "");
    EXPECT_EQ(l.IndexOfName("ARTIST"), -1);
    // Names beyond ASCII compare ignoring case too; a name holding the
    // separator names no line.
    l.Add(QString::fromUtf8("Ärger=1"));
    EXPECT_EQ(l.IndexOfName(QString::fromUtf8("ärger")), l.Count() - 1);
    EXPECT_EQ(l.IndexOfName(QString::fromUtf8("ärge")), -1);
    EXPECT_EQ(l.IndexOfName("New=v"), -1);
    l.NameValueSeparator = QChar(':');
    l.Add("k:v=w");
    EXPECT_EQ(l.Values("K"), "v=w");
}

// The one-pass lookup of several names finds what IndexOfName finds for each:
// the first of repeated names, names of any case (beyond ASCII too), none for
// a name holding the separator, lines without one, and a case-sensitive list.
TEST(StringList, IndexOfNamesAgreesWithIndexOfName)
{
    TStringList l;
    l.SetText(QString::fromUtf8("novalue\r\nTPE1=a\r\ntpe1=b\r\nTPE1X=c\r\n=empty name\r\nÄrger=1\r\nTALB=x=y\r\nTIT2="));
    const QStringList names{"TPE1", "tpe1", "TPE", "TPE1X", "", QString::fromUtf8("ärger"), "TALB", "TALB=x",
                            "TIT2", "novalue", "NONE", "TPE1"};
    std::vector<QStringView> views(names.begin(), names.end());
    for (bool caseSensitive : {false, true}) {
        l.SetCaseSensitive(caseSensitive);
        std::vector<int> indexes(views.size(), 99);
        l.IndexOfNames(views, indexes);
        for (size_t k = 0; k < views.size(); ++k)
            EXPECT_EQ(indexes[k], l.IndexOfName(names[int(k)])) << names[int(k)].toStdString() << caseSensitive;
    }
    EXPECT_EQ(l.IndexOfName("tpe1"), 2);   // the case-sensitive list: the exact name
}

// Long lists find names through a hashed index that SetValues builds and later
// changes keep or drop. After any mix of changes each name must be found where
// a scan finds it (a copy starts without the index, so it scans): names of any
// case, characters that fold to ASCII (Kelvin sign, long s), letters beyond
// the basic plane, lines without the separator, a changed separator or case rule.
TEST(StringList, NameLookupsOfLongListsAgreeWithAScan)
{
    const QStringList names{"TPE1", "tpe1", "Tpe1", "TIT2", "TALB", "", "K", "k", QString(QChar(0x212A)), "s",
                            QString(QChar(0x17F)), QString::fromUtf8("Ärger"), QString::fromUtf8("ärger"),
                            QString::fromUtf16(u"\U00010400a"), QString::fromUtf16(u"\U00010428a"),
                            "X1", "x1", "a=b", "a:b"};
    std::vector<QStringView> views(names.begin(), names.end());
    std::mt19937 rng(7);
    const auto pick = [&](int n) { return int(rng() % unsigned(n)); };
    TStringList l;
    for (int step = 0; step < 4000; ++step) {
        const QString& name = names[pick(int(names.size()))];
        const int at = pick(l.Count() + 1);
        switch (pick(14)) {
        case 0: case 1: case 2: case 3: case 4:
            l.SetValues(name, pick(6) ? QString::number(step) : QString());
            break;
        case 5: l.Add(name + l.NameValueSeparator + QString::number(step)); break;
        case 6: l.Add(name); break;
        case 7: if (l.Count()) l.Delete(at % l.Count()); break;
        case 8: l.Insert(at, name + "=i"); break;
        case 9: if (l.Count()) l.Move(at % l.Count(), pick(l.Count())); break;
        case 10: if (l.Count()) l.SetValueFromIndex(at % l.Count(), pick(4) ? "v" : ""); break;
        case 11: if (l.Count()) l.SetStrings(at % l.Count(), name + ":=w"); break;
        case 12: if (l.Count()) l.Exchange(at % l.Count(), pick(l.Count())); break;
        case 13:
            if (pick(3) == 0) l.SetCaseSensitive(!l.CaseSensitive());
            else if (pick(2) == 0) l.NameValueSeparator = l.NameValueSeparator == QChar('=') ? QChar(':') : QChar('=');
            else if (l.Count() > 40) l.Clear();
            break;
        }
        const TStringList scan = l;
        std::vector<int> indexes(views.size());
        l.IndexOfNames(views, indexes);
        for (size_t k = 0; k < views.size(); ++k) {
            const int expected = scan.IndexOfName(names[int(k)]);
            ASSERT_EQ(l.IndexOfName(names[int(k)]), expected) << step << " " << names[int(k)].toStdString();
            ASSERT_EQ(indexes[k], expected) << step;
        }
    }
}

// Joining repeated names is skipped when this holds, so it must be false for
// any list that joining would change.
TEST(StringList, EveryLineUniquelyNamed)
{
    const struct { QStringList lines; bool caseSensitive; bool expected; } cases[] = {
        {{}, false, true},
        {{"A=1", "B=2", "C=x=y"}, false, true},
        {{"A=1", "B=2", "a=3"}, false, false},
        {{"A=1", "B=2", "a=3"}, true, true},
        {{QString::fromUtf8("Ärger=1"), QString::fromUtf8("ärger=2")}, false, false},
        {{"A=1", "B="}, false, false},
        {{"A=1", "=x"}, false, false},
        {{"A=1", "novalue"}, false, false},
    };
    for (const auto& c : cases) {
        TStringList l;
        l.SetCaseSensitive(c.caseSensitive);
        l.AddStrings(c.lines);
        EXPECT_EQ(l.EveryLineUniquelyNamed(), c.expected) << c.lines.join('|').toStdString();
        EXPECT_EQ(items(l), c.lines);
        for (const QString& line : c.lines)   // the index it keeps finds what a scan finds
            EXPECT_EQ(l.IndexOfName(line.section('=', 0, 0)), TStringList(l).IndexOfName(line.section('=', 0, 0)));
    }
}

// A list started from an indexed list shares its lines and its name index:
// lookups and later changes must give what a list that scans gives.
TEST(StringList, AddStringsIntoAnEmptyListKeepsLookupsRight)
{
    TStringList source;
    for (int i = 0; i < 12; ++i) source.SetValues(QStringLiteral("Key%1").arg(i), QStringLiteral("v%1").arg(i));
    source.Add(QStringLiteral("key3=again"));   // a repeated name: the first line is the one found
    for (const bool caseSensitive : {false, true}) {
        TStringList l;
        l.SetCaseSensitive(caseSensitive);
        l.AddStrings(source);
        EXPECT_EQ(items(l), items(source));
        l.SetValues(QStringLiteral("KEY5"), QStringLiteral("changed"));
        l.SetValues(QStringLiteral("Key7"), QString());   // deleted
        l.SetValues(QStringLiteral("New"), QStringLiteral("added"));
        EXPECT_EQ(source.Values(QStringLiteral("Key5")), QStringLiteral("v5"));   // the source kept its lines
        const TStringList scanned(l);   // a copy scans until it is indexed
        for (const char* name : {"Key0", "key3", "KEY3", "Key5", "KEY5", "Key7", "Key11", "New", "missing"})
            EXPECT_EQ(l.IndexOfName(QString::fromLatin1(name)), scanned.IndexOfName(QString::fromLatin1(name)))
                << name << (caseSensitive ? " case-sensitive" : "");
    }
}

TEST(StringList, TextUsesCrLfAndSplitsAnyLineBreak)
{
    TStringList l;
    l.SetText("a\r\nb\nc\rd\r\n\r\ne");
    EXPECT_EQ(items(l), (QStringList{"a", "b", "c", "d", "", "e"}));
    EXPECT_EQ(l.Text(), "a\r\nb\r\nc\r\nd\r\n\r\ne\r\n");
    l.SetText("x\r\n");
    EXPECT_EQ(l.Count(), 1);
}

TEST(StringList, SortedListsFindAndDuplicates)
{
    TStringList l;
    l.SetSorted(true);
    l.Add("b");
    l.Add("A");
    l.Add("c");
    EXPECT_EQ(items(l), (QStringList{"A", "b", "c"}));
    EXPECT_EQ(l.Add("B"), 1);   // dupIgnore: the existing index, nothing added
    EXPECT_EQ(l.Count(), 3);
    l.Duplicates = dupError;
    EXPECT_THROW(l.Add("a"), EListError);
    l.Duplicates = dupAccept;
    l.Add("a");
    EXPECT_EQ(l.Count(), 4);
    int i;
    EXPECT_TRUE(l.Find("C", i));
    EXPECT_EQ(i, 3);
    EXPECT_FALSE(l.Find("bb", i));
    EXPECT_EQ(i, 3);
    EXPECT_THROW(l.Insert(0, "z"), EListError);
    EXPECT_THROW(l.SetStrings(0, "z"), EListError);
}

TEST(StringList, ObjectsFollowTheirStrings)
{
    TStringList l;
    int a = 1, b = 2;
    l.AddObject("second", &b);
    l.AddObject("first", &a);
    l.SetSorted(true);
    EXPECT_EQ(l.Objects(0), &a);
    EXPECT_EQ(l.IndexOfObject(&b), 1);
    EXPECT_THROW(l.Objects(5), EListError);
}

namespace {

// Makes its two lines when they are first asked for, counting the fills.
class LinesOnFirstUse : public TStringList {
public:
    mutable int Fills = 0;
    LinesOnFirstUse() { FUnfilled.store(true); }

protected:
    void FillLines() const override
    {
        ++Fills;
        FUnfilled.store(false);
        auto* self = const_cast<LinesOnFirstUse*>(this);
        self->Add("A=1");
        self->Add("B=2");
    }
};

} // namespace

TEST(StringList, LinesMadeOnFirstUseAreThereForEveryMember)
{
    const std::function<QString(LinesOnFirstUse&)> asks[] = {
        [](LinesOnFirstUse& l) { return QString::number(l.Count()); },
        [](LinesOnFirstUse& l) { return QString::number(l.IsEmpty()); },
        [](LinesOnFirstUse& l) { return l[1]; },
        [](LinesOnFirstUse& l) { return l.Values("B"); },
        [](LinesOnFirstUse& l) { return QString::number(l.IndexOf("b=2")); },
        [](LinesOnFirstUse& l) {
            const QStringView names[] = {u"B"};
            int at[1];
            l.IndexOfNames(names, at);
            return QString::number(at[0]);
        },
        [](LinesOnFirstUse& l) { return l.Text(); },
        [](LinesOnFirstUse& l) { return l.CommaText(); },
        [](LinesOnFirstUse& l) { return TStringList(l).CommaText(); },
        [](LinesOnFirstUse& l) { TStringList c; c = l; return c.CommaText(); },
        [](LinesOnFirstUse& l) { TStringList c; c.AddStrings(l); return c.CommaText(); },
        [](LinesOnFirstUse& l) { l.Add("C=3"); return l.CommaText(); },
        [](LinesOnFirstUse& l) { l.SetValues("A", "9"); return l.CommaText(); },
        [](LinesOnFirstUse& l) { l.Delete(0); return l.CommaText(); },
        [](LinesOnFirstUse& l) { l.Insert(0, "Z"); return l.CommaText(); },
        [](LinesOnFirstUse& l) { l.Exchange(0, 1); return l.CommaText(); },
        [](LinesOnFirstUse& l) { l.SetSorted(true); return l.CommaText(); },
        [](LinesOnFirstUse& l) { TStringList other; other = l; return QString::number(other.Equals(l)); },
    };
    const char* const expected[] = {"2", "0", "B=2", "2", "1", "1", "A=1\r\nB=2\r\n", "A=1,B=2", "A=1,B=2", "A=1,B=2",
                                    "A=1,B=2", "A=1,B=2,C=3", "A=9,B=2", "B=2", "Z,A=1,B=2", "B=2,A=1", "A=1,B=2", "1"};
    for (size_t i = 0; i < std::size(asks); ++i) {
        LinesOnFirstUse l;
        EXPECT_EQ(asks[i](l), QString(expected[i])) << i;
        EXPECT_EQ(l.Fills, 1) << i;
    }
    // Lines assigned over them replace them: they never come back.
    LinesOnFirstUse l;
    TStringList other;
    other.Add("X");
    static_cast<TStringList&>(l) = other;
    EXPECT_EQ(l.CommaText(), "X");
}
