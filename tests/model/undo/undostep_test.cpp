/*
 * Tests ExecuteUndoStep through the fixture's Undo and Redo helpers. It covers grouped and single
 * steps over cell edits, and how edit flags and the modified list follow undo and redo. It also
 * covers the Blocked and Failed results. Undoing an item writes its old text back, and the value
 * it replaces goes to the redo list, so redo restores the edit. A file being written blocks the
 * whole step and a closed file's items are skipped. Structural items call the tab, layout, sort
 * and selection hooks, which push the state they replace.
 */
#include "undoenv.h"

TEST_F(UndoTest, AGroupGoesBackAndForthInOneStep)
{
    TTreeNode* a = AddFile("a.mp3", 0x0301, {"TIT2=A"});
    TTreeNode* b = AddFile("b.mp3", 0x0301, {"TIT2=B"});
    ASSERT_TRUE(Edit(a, "TIT2", "A1"));
    ASSERT_TRUE(Edit(b, "TIT2", "B1"));
    ASSERT_TRUE(Edit(a, "TPE1", "X"));
    store.EndUndoGroup();

    // EndUndoGroup closed all three edits into one group, so a single grouped undo restores A, B
    // and the empty TPE1.
    EXPECT_EQ(Undo(), TStepResult::Done);
    EXPECT_EQ(M(a).Values("TIT2"), "A");
    EXPECT_EQ(M(b).Values("TIT2"), "B");
    EXPECT_EQ(M(a).Values("TPE1"), "");
    EXPECT_FALSE(store.CanUndo());
    // The step leaves Mode back at 0.
    EXPECT_EQ(store.Mode, 0);
    EXPECT_EQ(Redo(), TStepResult::Done);
    EXPECT_EQ(M(a).Values("TPE1"), "X");
    EXPECT_EQ(M(b).Values("TIT2"), "B1");
    EXPECT_FALSE(store.CanRedo());
    QStringList order;
    for (const TUndoItem& i : store.UndoList()) order << i.FrameKey + "=" + i.Text;
    EXPECT_EQ(order, (QStringList{"TIT2=A", "TIT2=B", "TPE1="}));   // as first pushed
    EXPECT_TRUE(store.UndoList().back().GroupEnd);

    // Without grouping each step takes one value.
    EXPECT_EQ(Undo(false), TStepResult::Done);
    // An ungrouped undo takes back only the newest item, a's TPE1.
    EXPECT_EQ(M(a).Values("TPE1"), "");
    EXPECT_EQ(M(b).Values("TIT2"), "B1");
    EXPECT_EQ(Undo(false), TStepResult::Done);
    // Two more ungrouped undos take back B1 and then A1.
    EXPECT_EQ(Undo(false), TStepResult::Done);
    EXPECT_EQ(M(a).Values("TIT2"), "A");
    // Redo brings back only the oldest edit, A1; b stays at B.
    EXPECT_EQ(Redo(false), TStepResult::Done);
    EXPECT_EQ(M(a).Values("TIT2"), "A1");
    EXPECT_EQ(M(b).Values("TIT2"), "B");
}

TEST_F(UndoTest, UndoingTheFirstEditLeavesTheFileUnmodifiedAndRedoMarksItAgain)
{
    TTreeNode* a = AddFile("a.mp3", 0x0301, {"TIT2=A"});
    ASSERT_TRUE(Edit(a, "TIT2", "A1"));
    ASSERT_TRUE(Edit(a, "TIT2", "A2"));
    // Takes back A2 only; A1 still differs from what was read, so the flags and the modified mark
    // stay.
    EXPECT_EQ(Undo(false), TStepResult::Done);
    EXPECT_NE(M(a).EditFlags.load(), 0);      // the first change is still pending
    EXPECT_TRUE(modified.contains(a));
    // Undoing the file's last pending item clears its flags and calls NodesUnmodified, which drops
    // it from modified.
    EXPECT_EQ(Undo(false), TStepResult::Done);
    EXPECT_EQ(M(a).EditFlags.load(), 0);
    EXPECT_FALSE(modified.contains(a));
    EXPECT_EQ(Redo(false), TStepResult::Done);
    EXPECT_TRUE(M(a).EditFlags.load() & TagEdited);
    EXPECT_TRUE(modified.contains(a));
}

TEST_F(UndoTest, RedoOverANewerEditNeverUnmarksThatEdit)
{
    TTreeNode* a = AddFile("a.mp3", 0x0301, {"TIT2=orig"});
    ASSERT_TRUE(Edit(a, "TIT2", "A"));
    store.EndUndoGroup();
    ASSERT_EQ(Undo(), TStepResult::Done);
    ASSERT_TRUE(Edit(a, "TPE1", "B"));   // a new edit; redo stays available
    store.EndUndoGroup();
    EXPECT_TRUE(store.CanRedo());
    // Redo reapplies A over the newer TPE1 edit, and the next undo takes A back again.
    ASSERT_EQ(Redo(), TStepResult::Done);
    ASSERT_EQ(Undo(), TStepResult::Done);   // takes back A again
    EXPECT_EQ(M(a).Values("TIT2"), "orig");
    EXPECT_EQ(M(a).Values("TPE1"), "B");
    EXPECT_TRUE(M(a).EditFlags.load() & TagEdited);   // B still waits to be saved
    EXPECT_TRUE(modified.contains(a));
}

TEST_F(UndoTest, ClosedFilesAreSkippedAndSavingFilesBlockTheStep)
{
    TTreeNode* a = AddFile("a.mp3", 0x0301, {"TIT2=A"});
    TTreeNode* b = AddFile("b.mp3", 0x0301, {"TIT2=B"});
    ASSERT_TRUE(Edit(a, "TIT2", "A1"));
    ASSERT_TRUE(Edit(b, "TIT2", "B1"));
    store.EndUndoGroup();

    // With b being written, the grouped undo returns Blocked before touching any file, so a keeps
    // A1 and both items stay.
    M(b).SetEditFlag(BeingWritten);
    EXPECT_EQ(Undo(), TStepResult::Blocked);
    EXPECT_EQ(M(a).Values("TIT2"), "A1");          // nothing of the group was taken back
    EXPECT_EQ(store.UndoList().size(), 2u);
    EXPECT_EQ(store.Mode, 0);

    M(b).ClearEditFlag(BeingWritten);
    // The node goes but its undo item stays; FindNode no longer resolves it, so the step passes
    // over it.
    tree.RemoveNodeTree(b, false, true);           // closed without dropping its items
    EXPECT_EQ(Undo(), TStepResult::Done);
    EXPECT_EQ(M(a).Values("TIT2"), "A");
    // Only a's item reached the redo list.
    EXPECT_EQ(store.RedoList().size(), 1u);
}

TEST_F(UndoTest, AValueTheModelRefusesOnTheWayBackFailsTheStep)
{
    TTreeNode* a = AddFile("a.mp3", 0x0301, {"TIT2=A"});
    ASSERT_TRUE(Edit(a, "TIT2", "A1"));
    // A value the model refuses on the way back fails the step.
    TUndoItem bad;
    bad.Node = a->Handle();
    bad.FrameKey = "File_Ext";
    bad.Text = ".m4a";
    store.AddUndoItem(bad, 0);
    EXPECT_EQ(Undo(false), TStepResult::Failed);
    // The failed item is gone from the list, so this undo reaches the TIT2 edit and clears the
    // flags.
    EXPECT_EQ(Undo(false), TStepResult::Done);
    EXPECT_EQ(M(a).Values("TIT2"), "A");
    EXPECT_EQ(M(a).EditFlags.load(), 0);
}

// The window's structural handlers as the step sees them: each pushes the
// state it replaces (which the store's mode sends to the other list).
TEST_F(UndoTest, CellsAndStructuralStepsMix)
{
    TTreeNode* a = AddFile("a.mp3", 0x0301, {"TIT2=A"});
    int tab = 0;
    QString layout = "TIT2";
    int sort = 2;
    // Each hook pushes what it replaces before applying the new value. This lets redo and undo
    // swap states back and forth.
    hooks.ApplyTab = [&](int index) {
        store.PushStructural(TUndoTarget::Tab, QString(), {}, tab);
        tab = index;
    };
    hooks.ApplyColumnLayout = [&](const QString& header, const QList<int>&) {
        store.PushStructural(TUndoTarget::Grid, layout, {20, 30}, 0);
        layout = header;
    };
    hooks.ApplyGridSort = [&](int number) {
        store.PushStructural(TUndoTarget::Grid, UndoItemGridSort, {}, sort);
        sort = number;
    };
    auto switchTab = [&](int to) {
        store.PushStructural(TUndoTarget::Tab, QString(), {}, tab);
        tab = to;
    };
    ASSERT_TRUE(Edit(a, "TIT2", "A1"));
    store.EndUndoGroup();
    switchTab(1);
    // Structural pushes close their own group, so the layout and sort changes become separate undo
    // steps without EndUndoGroup.
    store.PushStructural(TUndoTarget::Grid, layout, {20, 30}, 0);
    layout = "TIT2,TPE1";
    store.PushStructural(TUndoTarget::Grid, UndoItemGridSort, {}, sort);
    sort = -3;
    ASSERT_TRUE(Edit(a, "TIT2", "A2"));
    store.EndUndoGroup();

    auto state = [&] { return QStringLiteral("%1 %2 %3 %4").arg(M(a).Values("TIT2")).arg(tab).arg(layout).arg(sort); };
    EXPECT_EQ(state(), "A2 1 TIT2,TPE1 -3");
    // States after each undo, newest first: the A2 edit, the sort, the layout, the tab, then the
    // A1 edit.
    const QStringList back{"A1 1 TIT2,TPE1 -3", "A1 1 TIT2,TPE1 2", "A1 1 TIT2 2", "A1 0 TIT2 2", "A 0 TIT2 2"};
    for (const QString& expected : back) {
        ASSERT_EQ(Undo(), TStepResult::Done);
        EXPECT_EQ(state(), expected);
    }
    EXPECT_FALSE(store.CanUndo());
    // Redo walks the same states in reverse; the last redo returns to the starting state.
    for (int i = back.size() - 2; i >= 0; --i) {
        ASSERT_EQ(Redo(), TStepResult::Done);
        EXPECT_EQ(state(), back[i]);
    }
    ASSERT_EQ(Redo(), TStepResult::Done);
    EXPECT_EQ(state(), "A2 1 TIT2,TPE1 -3");
    EXPECT_FALSE(store.CanRedo());

    // A tab item recorded without a tab is consumed and changes nothing.
    store.PushStructural(TUndoTarget::Tab, QString(), {}, -1);
    EXPECT_EQ(Undo(), TStepResult::Done);
    EXPECT_EQ(tab, 1);
    EXPECT_FALSE(store.CanRedo());
}

TEST_F(UndoTest, TreeSelectionsSelectOnlyNodesStillThere)
{
    TTreeNode* a = AddFile("a.mp3", 0x0301);
    TTreeNode* b = AddFile("b.mp3", 0x0301);
    QList<TTreeNode*> selected;
    hooks.ApplyTreeSelection = [&](const QList<TTreeNode*>& nodes) {
        selected = nodes;
        return true;
    };
    const TNodeHandle ha = a->Handle();
    store.PushTreeSelection({ha, b->Handle()});
    // b's handle stays in the pushed selection, but after removal FindNode no longer resolves it,
    // so only a is selected.
    tree.RemoveNodeTree(b, false, true);
    EXPECT_EQ(Undo(), TStepResult::Done);
    EXPECT_EQ(selected, QList<TTreeNode*>{tree.Find(ha)});
    store.PushTreeSelection({ha});
    hooks.ApplyTreeSelection = [](const QList<TTreeNode*>&) { return false; };
    // A selection hook that returns false fails the step.
    EXPECT_EQ(Undo(), TStepResult::Failed);
}
