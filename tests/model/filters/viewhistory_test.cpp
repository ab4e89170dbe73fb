/*
 * Checks the view history: a 48-entry limit, moving back and forward, and packing header
 * selections into a flat list of ints. It also checks building a view's caption and file list from
 * its filter items.
 */
#include "model/filters/viewhistory.h"

#include <gtest/gtest.h>

namespace {
TSharedFiles Files(std::initializer_list<quint64> ids)
{
    THandleList l;
    for (quint64 i : ids) l.append(TNodeHandle{i});
    return std::make_shared<const THandleList>(l);
}
QList<quint64> Ids(const THandleList& l)
{
    QList<quint64> out;
    for (TNodeHandle h : l) out << h.Id;
    return out;
}
} // namespace

TEST(ViewHistory, KeepsTheLast48AndDropsTheForwardPart)
{
    TViewHistory h;
    // 50 pushes keep only the last 48, so captions "0" and "1" are gone and item 0 is "2".
    for (int i = 0; i < 50; ++i) h.PushViewHistory().ViewCaption = QString::number(i);
    EXPECT_EQ(h.Count(), 48);
    EXPECT_EQ(h.HistoryIndex(), 47);
    EXPECT_EQ(h.Item(0).ViewCaption, "2");
    int back = 0;
    while (h.CanBack() && h.Step(-1)) ++back;
    EXPECT_EQ(back, 47);
    EXPECT_FALSE(h.Step(-1));
    // Pushing at index 2 drops the forward entries, leaving 4. Target(-1) is then item 2,
    // captioned "4".
    h.Step(2);
    EXPECT_TRUE(h.CanForward());
    TViewItem& fresh = h.PushViewHistory();
    EXPECT_TRUE(fresh.ViewCaption.isEmpty());
    EXPECT_EQ(h.Count(), 4);
    EXPECT_FALSE(h.CanForward());
    EXPECT_EQ(h.Target(-1)->ViewCaption, "4");
    EXPECT_EQ(h.Target(1), nullptr);
    h.Clear();
    EXPECT_EQ(h.HistoryIndex(), -1);
    EXPECT_FALSE(h.CanBack());
}

TEST(ViewHistory, HeaderStateGroupsRoundTrip)
{
    const QList<THeaderGroup> groups{{2, 5, {0}}, {3, 4, {1, 3}}, {-1, 1, {0}}};
    const QList<int> state = HeaderStateOf(groups);
    // The state starts with 1, then lists each group's two numbers, the count of its selected
    // items and the items themselves.
    EXPECT_EQ(state, QList<int>({1, 2, 5, 1, 0, 3, 4, 2, 1, 3, -1, 1, 1, 0}));
    const QList<THeaderGroup> back = HeaderGroups(state);
    ASSERT_EQ(back.size(), 3);
    EXPECT_EQ(back[1].Selected, QList<int>({1, 3}));
    // A selection that includes item 0 is stored as 0 alone.
    EXPECT_EQ(HeaderStateOf({{1, 3, {0, 2}}}), QList<int>({1, 1, 3, 1, 0}));   // nothing after item 0
    // A state not starting with 1 gives no groups.
    EXPECT_TRUE(HeaderGroups({0, 7, 8}).isEmpty());
    EXPECT_EQ(HeaderGroups({1, 2, 5, 3, 0}).size(), 1);   // a truncated state stops at its end
}

TEST(ViewHistory, CaptionFilesAndBaseOfAShownHeader)
{
    TViewItem e;
    e.ViewHeader = HeaderStateOf({{0, 3, {0}}, {0, 3, {1, 2}}, {0, 3, {1, 2}}});
    e.ViewFilterItems[0] = {{" すべて(2項目)", Files({1, 2, 3})}, {"x", Files({1})}, {"y", Files({2, 3})}};
    e.ViewFilterItems[1] = {{" すべて(2項目)", Files({1, 2, 3})}, {"A&B", Files({1})}, {"C", Files({2, 3})}};
    e.ViewFilterItems[2] = {{" すべて(2項目)", Files({1, 2, 3})}, {"p", Files({3, 1})}, {"q", Files({1, 2})}};
    // Folders lose a leading slash and are joined with ';'. Each group then adds its selected
    // texts, and the all item shows without its count.
    EXPECT_EQ(BuildViewCaption({"/music/a", "b"}, e.ViewHeader, e.ViewFilterItems),
              "music/a;b - すべて - A&B;C - p;q");
    // The files come from the last group's selected items in order, without repeats: p gives 3 and
    // 1, then q adds 2. The base comes from the all item.
    EXPECT_EQ(Ids(CollectViewFiles(e)), QList<quint64>({3, 1, 2}));
    EXPECT_EQ(Ids(GetViewBaseFiles(e)), QList<quint64>({1, 2, 3}));
}

TEST(ViewHistory, HiddenHeaderKeepsTheBaseList)
{
    TViewItem e;
    // A header of just 0 shows no groups, so files and base come from ViewBaseFiles and the
    // caption is the folder alone.
    e.ViewHeader = {0};
    e.ViewBaseFiles = Files({5, 6});
    EXPECT_EQ(Ids(CollectViewFiles(e)), QList<quint64>({5, 6}));
    EXPECT_EQ(Ids(GetViewBaseFiles(e)), QList<quint64>({5, 6}));
    EXPECT_EQ(BuildViewCaption({"c"}, e.ViewHeader, e.ViewFilterItems), "c");
}
