// The items of a filter list: values, multi-values, the no-value item, the
// all item's count, sort frames shown as base value and sort value.
#include "model/filters/filteritems.h"
#include "model/taglist.h"
#include "settings/options.h"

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
