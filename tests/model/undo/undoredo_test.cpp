/*
 * Tests TUndoRedo's bookkeeping with bare items and no files. It covers the item limit, which list
 * Mode sends pushes to, and how removing one node's items keeps the remaining groups closed. It
 * also covers TModifiedIndex. Cell builds a cell item, and Texts flattens a list into one
 * comparable string by putting '|' after each group end.
 */
#include "model/undo/modifiedfiles.h"
#include "undoenv.h"

namespace {

TUndoItem Cell(TNodeHandle node, const char* key, const char* old, bool groupEnd = false)
{
    TUndoItem i;
    i.Node = node;
    i.FrameKey = QString::fromLatin1(key);
    i.Text = QString::fromLatin1(old);
    i.GroupEnd = groupEnd;
    return i;
}

QString Texts(const TUndoList& list)
{
    QStringList s;
    for (const TUndoItem& i : list) s << i.Text + (i.GroupEnd ? "|" : "");
    return s.join(',');
}

} // namespace

// With UndoMax 1, the limit comes out as 1000. The store then keeps limit plus one cell items and
// drops the oldest on each further cell push.
TEST(UndoStore, LimitTrimsOnlyCellPushesAndKeepsLimitPlusOne)
{
    TOptions o;
    o.UndoMax = 1;
    const int limit = UndoLimit(o);
    ASSERT_EQ(limit, 1000);
    TUndoRedo s;
    for (int i = 0; i < 1001; ++i) s.AddUndoItem(Cell({1}, "TIT2", QByteArray::number(i).constData()), limit);
    EXPECT_EQ(s.UndoList().size(), 1001u);
    s.AddUndoItem(Cell({1}, "TIT2", "new"), limit);
    EXPECT_EQ(s.UndoList().size(), 1001u);
    EXPECT_EQ(s.UndoList().front().Text, "1");   // the oldest went
    // All 1001 items left belong to node 1.
    EXPECT_EQ(s.PendingCellItems({1}), 1001);
    s.PushStructural(TUndoTarget::Tab, QString(), {}, 0);
    EXPECT_EQ(s.UndoList().size(), 1002u);        // a structural push never trims
    EXPECT_TRUE(s.UndoList().back().GroupEnd);
}

TEST(UndoStore, ModeChoosesTheListAndNewEditsKeepRedo)
{
    TUndoRedo s;
    int changes = 0;
    s.OnChanged = [&] { ++changes; };
    // Mode 1 sends both cell and structural pushes to the redo list, so nothing can be undone.
    s.Mode = 1;
    s.AddUndoItem(Cell({1}, "TIT2", "a"), 0);
    s.PushStructural(TUndoTarget::Tab, QString(), {}, 2);
    EXPECT_EQ(s.RedoList().size(), 2u);
    EXPECT_FALSE(s.CanUndo());
    // Mode 2 and Mode 0 both push to the undo list, as the count of two shows, and neither clears
    // redo.
    s.Mode = 2;
    s.AddUndoItem(Cell({1}, "TIT2", "b"), 0);
    s.Mode = 0;
    s.AddUndoItem(Cell({1}, "TIT2", "c"), 0);
    EXPECT_EQ(s.UndoList().size(), 2u);
    EXPECT_EQ(s.RedoList().size(), 2u);   // redo survives a new edit
    // OnChanged fires once per push: four so far.
    EXPECT_EQ(changes, 4);
    s.PushTreeSelection({});               // nothing remembered: nothing pushed
    EXPECT_EQ(changes, 4);
    s.ClearUndoRedo();
    EXPECT_FALSE(s.CanUndo() || s.CanRedo());
    s.EndUndoGroup();                      // on an empty list: nothing happens
}

TEST(UndoStore, RemovingAFileKeepsTheRestOfItsGroupsApart)
{
    TUndoRedo s;
    // Undo list: [a1 b1 a2|] [b3|] [tree a,b] [tree a]
    s.AddUndoItem(Cell({1}, "TIT2", "a1"), 0);
    s.AddUndoItem(Cell({2}, "TIT2", "b1"), 0);
    s.AddUndoItem(Cell({1}, "TIT2", "a2"), 0);
    s.EndUndoGroup();
    s.AddUndoItem(Cell({2}, "TIT2", "b3"), 0);
    s.EndUndoGroup();
    s.PushTreeSelection({{1}, {2}});
    s.PushTreeSelection({{1}});
    // Redo list as an undo step leaves a group: closing item first.
    s.Mode = 1;
    s.AddUndoItem(Cell({1}, "TIT2", "r1"), 0);
    s.AddUndoItem(Cell({2}, "TIT2", "r2"), 0);
    s.Mode = 0;
    // Marks the first redo item as a group end, as an undo step leaves it.
    s.List(false)[0].GroupEnd = true;

    // Drops a1, a2 and r1 and takes node 1 out of both tree selections. The selection that held
    // only node 1 vanishes, while the other keeps node 2 and shows as the trailing empty text.
    s.RemoveUndoItemsForNode({1});
    EXPECT_EQ(Texts(s.UndoList()), "b1|,b3|,|");   // b1 closes what is left of its group
    EXPECT_EQ(s.UndoList().back().Nodes, QList<TNodeHandle>{{2}});
    EXPECT_EQ(Texts(s.RedoList()), "r2|");
    EXPECT_EQ(s.PendingCellItems({1}), 0);
    EXPECT_EQ(s.PendingCellItems({2}), 2);
}

TEST(ModifiedFiles, MarksOnceAndFollowsRemovalsMadeElsewhere)
{
    TModifiedIndex index;
    QList<TTreeNode*> list;
    auto* a = reinterpret_cast<TTreeNode*>(0x10);
    auto* b = reinterpret_cast<TTreeNode*>(0x20);
    // Add returns true only when it appends; a node already listed, or nullptr, is not added.
    EXPECT_TRUE(index.Add(list, a));
    EXPECT_FALSE(index.Add(list, a));
    EXPECT_TRUE(index.Add(list, b));
    list.removeAll(a);                    // a save elsewhere
    // The index goes by list itself, so after a removal made directly on list, a can be added
    // again, at the end.
    EXPECT_TRUE(index.Add(list, a));
    EXPECT_EQ(list, (QList<TTreeNode*>{b, a}));
    index.Remove(list, {b});
    EXPECT_EQ(list, QList<TTreeNode*>{a});
    EXPECT_FALSE(index.Contains(list, b));
    EXPECT_FALSE(index.Add(list, nullptr));
}
