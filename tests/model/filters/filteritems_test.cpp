// The items of a filter list: values, multi-values, the no-value item, the
// all item's count, sort frames shown as base value and sort value.
#include "model/filters/filteritems.h"
#include "model/taglist.h"
#include "settings/options.h"

#include <QLocale>
#include <QMap>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

struct Files {
    std::vector<std::unique_ptr<TTagList>> models;
    std::vector<TFilterSource> sources;
    // Each file is "KEY=value" lines; "#n" sets the track count.
    explicit Files(const std::vector<QStringList>& files)
    {
        quint64 id = 1;
        for (const QStringList& lines : files) {
            auto m = std::make_unique<TTagList>();
            for (const QString& l : lines) {
                if (l.startsWith('#')) m->TrackCount = quint16(l.mid(1).toInt());
                else m->Add(l);
            }
            sources.push_back({TNodeHandle{id++}, m.get()});
            models.push_back(std::move(m));
        }
    }
};

// "text:1,2" per item (file handles of the item).
QStringList Describe(const TFilterItems& items)
{
    QStringList out;
    for (const TFilterItem& i : items) {
        QStringList ids;
        for (TNodeHandle h : *i.Files) ids << QString::number(h.Id);
        out << QString(i.Text).replace('\t', '|') + ":" + ids.join(',');
    }
    return out;
}

TOptions Options(const QString& delimiter = QStringLiteral(";"))
{
    TOptions o;
    o.Delimiter = delimiter;
    o.SortIgnoreThe = stUnchanged;
    return o;
}

struct Case {
    const char* name;
    std::vector<QStringList> files;
    QString key;
    QStringList expected;
};

} // namespace

TEST(FilterItems, BuildsItemsPerValue)
{
    const Case cases[] = {
        {"no files give the all item with 0", {}, "TALB", {" すべて(0項目):"}},
        {"no value anywhere", {{"TIT2=a"}, {}}, "TALB", {" すべて(1項目):1,2", "(未定義):1,2"}},
        {"the NULL key puts every file under no value", {{"TALB=x"}}, "NULL", {" すべて(1項目):1", "(未定義):1"}},
        {"values sorted ignoring case, no-value last and counted",
         {{"TALB=beta"}, {"TALB=Alpha"}, {}, {"TALB=alpha"}},
         "TALB",
         {" すべて(3項目):1,2,3,4", "Alpha:2,4", "beta:1", "(未定義):3"}},
        {"delimiter splits values; a trailing delimiter adds no value",
         {{"TPE1=A;B"}, {"TPE1=A;"}},
         "TPE1",
         {" すべて(3項目):1,2", "A:1,2", "B:1", "(未定義):2"}},
        {"a file with the same value twice is listed once", {{"TPE1=A;a;;"}}, "TPE1", {" すべて(2項目):1", "A:1", "(未定義):1"}},
        {"fewer lines than tracks add a no value; one line does not",
         {{"TALB=x\r\ny\r\nz", "#10"}, {"TALB=w", "#10"}},
         "TALB",
         {" すべて(5項目):1,2", "w:2", "x:1", "y:1", "z:1", "(未定義):1"}},
        {"sort frame: base value first, placed by the sort value; fallback to the base alone",
         {{"TALB=Zeta", "TSOA=Alpha"}, {"TALB=Mid"}, {"TALB=Same", "TSOA=Same"}},
         "TSOA",
         {" すべて(3項目):1,2,3", "Zeta|Alpha:1", "Mid:2", "Same:3"}},
        {"TSOP falls back to the artist", {{"TPE1=Artist"}, {"TPE1=Bee", "TSOP=Aa"}}, "TSOP",
         {" すべて(2項目):1,2", "Bee|Aa:2", "Artist:1"}},
    };
    for (const Case& c : cases) {
        Files f(c.files);
        TFilterItems items;
        ASSERT_TRUE(BuildFilterItems(f.sources, c.key, Options(), items)) << c.name;
        EXPECT_EQ(Describe(items), c.expected) << c.name;
    }
}

TEST(FilterItems, ArticleOptionAppliesToBothParts)
{
    Files f({{"TPE1=The Band", "TSOP=Band, The"}, {"TPE1=The Who"}});
    TOptions o = Options();
    o.SortIgnoreThe = stMoveToEnd;
    TFilterItems items;
    ASSERT_TRUE(BuildFilterItems(f.sources, "TPE1", o, items));
    EXPECT_EQ(Describe(items), QStringList({" すべて(2項目):1,2", "Band, The:1", "Who, The:2"}));
}

// Where values are read from the model's lines without copies, they must be
// the values the model's own lookup gives: the first line of a key in any
// case (an empty one passes on to the next key), texts merged ignoring case
// beyond ASCII too, values split at the delimiter and at any line break in
// both the sort value and its base, articles in both parts.
TEST(FilterItems, ValuesAsTheModelLooksThemUp)
{
    struct ArticleCase {
        const char* name;
        std::vector<QStringList> files;
        QString key;
        int sortIgnoreThe;
        QStringList expected;
    };
    const ArticleCase cases[] = {
        {"first line of a key, any case", {{"tpe1=First", "TPE1=Second"}}, "TPE1", stUnchanged,
         {" すべて(1項目):1", "First:1"}},
        {"an empty first sort value passes on to the artist", {{"TSOP=", "TSOP=Later", "TPE1=Artist"}}, "TSOP",
         stUnchanged, {" すべて(1項目):1", "Artist:1"}},
        {"case merged beyond ASCII, the first spelling shown",
         {{QString::fromUtf8("TALB=Äpfel")}, {QString::fromUtf8("TALB=äpfel")}, {QString::fromUtf8("TALB=ÄPFEL")}},
         "TALB", stUnchanged, {" すべて(1項目):1,2,3", QString::fromUtf8("Äpfel:1,2,3")}},
        {"sort and base values split at the delimiter, articles moved",
         {{"TPE1=The A;B", "TSOP=A, The;Bee"}}, "TSOP", stMoveToEnd, {" すべて(2項目):1", "A, The:1", "B|Bee:1"}},
        {"articles dropped", {{"TPE1=the Band"}, {"TPE1=Band"}, {"TPE1=A Band"}}, "TPE1", stIgnore,
         {" すべて(1項目):1,2,3", "Band:1,2,3"}},
        {"a line break of any kind; fewer lines than tracks", {{"TALB=x\ry", "#3"}, {"TALB=y\nx"}}, "TALB",
         stUnchanged, {" すべて(3項目):1,2", "x:1,2", "y:1,2", "(未定義):1"}},
        {"a base value of two lines", {{"TALB=One\r\nTwo", "TSOA=Eins\r\nZwei"}}, "TSOA", stUnchanged,
         {" すべて(2項目):1", "One|Eins:1", "Two|Zwei:1"}},
    };
    for (const ArticleCase& c : cases) {
        Files f(c.files);
        TOptions o = Options();
        o.SortIgnoreThe = c.sortIgnoreThe;
        TFilterItems items;
        ASSERT_TRUE(BuildFilterItems(f.sources, c.key, o, items)) << c.name;
        EXPECT_EQ(Describe(items), c.expected) << c.name;
    }
}

TEST(FilterItems, OrderIgnoresCaseInEveryLocale)
{
    Files f({{"TALB=bob"}, {"TALB=Anna"}, {"TALB=abel"}, {"TALB=Bea"}});
    for (const QLocale& locale : {QLocale::c(), QLocale(QLocale::English), QLocale(QLocale::Japanese)}) {
        QLocale::setDefault(locale);
        TFilterItems items;
        ASSERT_TRUE(BuildFilterItems(f.sources, "TALB", Options(), items));
        EXPECT_EQ(Describe(items), QStringList({" すべて(4項目):1,2,3,4", "abel:3", "Anna:2", "Bea:4", "bob:1"}))
            << locale.name().toStdString();
    }
    QLocale::setDefault(QLocale::c());
}

TEST(FilterItems, StopRequestBuildsNothing)
{
    Files f({{"TALB=x"}, {"TALB=y"}});
    TFilterItems items{{"old", std::make_shared<const THandleList>()}};
    int polled = 0;
    EXPECT_FALSE(BuildFilterItems(f.sources, "TALB", Options(), items, [&] { return ++polled > 1; }));
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0].Text, "old");
}

TEST(FilterItems, SelectedFilesKeepFirstOrderAndItemZeroMeansAll)
{
    Files f({{"TPE1=A;B"}, {"TPE1=B"}, {"TPE1=C"}});
    TFilterItems items;
    ASSERT_TRUE(BuildFilterItems(f.sources, "TPE1", Options(), items));
    const auto ids = [](const THandleList& l) {
        QList<quint64> out;
        for (TNodeHandle h : l) out << h.Id;
        return out;
    };
    EXPECT_EQ(ids(CollectSelectedFiles(items, {1, 2})), QList<quint64>({1, 2}));   // A and B: file 1 once
    EXPECT_EQ(ids(CollectSelectedFiles(items, {2, 3})), QList<quint64>({1, 2, 3}));
    EXPECT_EQ(ids(CollectSelectedFiles(items, {0, 3})), QList<quint64>({1, 2, 3}));
    EXPECT_TRUE(CollectSelectedFiles(items, {}).isEmpty());
}

TEST(FilterItems, ManyFilesAreListedAsInOneReadingInOrder)
{
    // Enough files to be read in several blocks at once: every text keeps the
    // spelling of the first file that has it, and every list its files in order.
    const QStringList pool{"beta", "Alpha", "ALPHA", "", "gamma;Beta", "alpha", "Gamma", "delta"};
    std::vector<QStringList> lines;
    QMap<QString, QString> spelling;   // folded text: first spelling
    QMap<QString, QStringList> ids;     // folded text: files
    QStringList noValue;
    for (int i = 0; i < 9000; ++i) {
        // Runs of one value, then another, so that blocks start in different runs.
        const QString v = pool[(i / 37 + i % 3) % pool.size()];
        lines.push_back(v.isEmpty() ? QStringList{"TIT2=x"} : QStringList{"TALB=" + v});
        const QString id = QString::number(i + 1);
        if (v.isEmpty()) noValue << id;
        for (const QString& part : v.split(';', Qt::SkipEmptyParts)) {
            const QString folded = part.toLower();
            if (!spelling.contains(folded)) spelling[folded] = part;
            ids[folded] << id;
        }
    }
    QStringList expected{QString(" すべて(%1項目):").arg(spelling.size() + 1)};
    QStringList all;
    for (int i = 0; i < 9000; ++i) all << QString::number(i + 1);
    expected[0] += all.join(',');
    for (auto it = spelling.cbegin(); it != spelling.cend(); ++it) expected << *it + ":" + ids[it.key()].join(',');
    expected << "(未定義):" + noValue.join(',');
    const Files f(lines);
    TFilterItems items;
    ASSERT_TRUE(BuildFilterItems(f.sources, "TALB", Options(), items));
    EXPECT_EQ(Describe(items), expected);
}
