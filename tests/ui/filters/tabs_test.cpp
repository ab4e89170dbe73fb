// Tabs with their own column layouts: add, move, close, and undo of a switch.
#include "filterlibrary.h"

#include "controls/vktabcontrol.h"
#include "model/undo/undoredo.h"
#include "ui/edit/celledit.h"
#include "model/views/columnlayout.h"
#include "ui/filters/filterviews.h"

#include <QAction>

namespace {
// Marks each tab's layout so that it can be followed through moves.
QList<int> Marks(const TFormMain& form)
{
    QList<int> out;
    for (const auto& l : form.TabLayouts) out << l->SavedSortCol;
    return out;
}
} // namespace

TEST(Tabs, AddMoveCloseKeepLayoutsWithTheirTabsAndUndoSwitchesBack)
{
    FormMainEnv env;
    TFormMain& form = env.Create();
    TFilterViews* views = TFilterViews::Of(form);
    ASSERT_NE(views, nullptr);
    views->CtrlDown = [] { return false; };
    TCellEditing* editing = TCellEditing::Of(form);
    ASSERT_NE(editing, nullptr);
    TUndoRedo& store = editing->UndoRedo();
    TVkTabControl* tabs = form.Panes.VkTabControl1;
    ASSERT_EQ(tabs->count(), 1);
    ASSERT_EQ(form.TabLayouts.size(), 1u);
    tabs->setTabText(0, "first");

    // Added after the active tab, made active; the leaving tab's layout is captured.
    form.Actions->Execute("ActionAddTabAfter");
    ASSERT_EQ(tabs->count(), 2);
    EXPECT_EQ(tabs->currentIndex(), 1);
    EXPECT_EQ(form.TabLayouts.size(), 2u);
    EXPECT_TRUE(form.TabLayouts[1]->Columns.isEmpty());
    EXPECT_FALSE(form.TabLayouts[0]->Columns.isEmpty());
    ASSERT_EQ(store.UndoList().size(), 1u);
    EXPECT_EQ(store.UndoList().back().Number, 0);

    // Undo of the switch goes back to the first tab; redo forward again.
    form.Actions->Execute("ActionUndo", form.Action("ActionUndo"));
    EXPECT_EQ(tabs->currentIndex(), 0);
    ASSERT_EQ(store.RedoList().size(), 1u);
    form.Actions->Execute("ActionRedo", form.Action("ActionRedo"));
    EXPECT_EQ(tabs->currentIndex(), 1);

    // Insert before: three tabs; moving the active one takes its layout along.
    form.Actions->Execute("ActionInsertTab");
    ASSERT_EQ(tabs->count(), 3);
    EXPECT_EQ(tabs->currentIndex(), 1);
    for (size_t i = 0; i < form.TabLayouts.size(); ++i) form.TabLayouts[i]->SavedSortCol = int(i) + 10;
    tabs->setTabText(1, "moved");
    form.Actions->Execute("ActionTabMoveLeft");
    EXPECT_EQ(tabs->currentIndex(), 0);
    EXPECT_EQ(tabs->tabText(0), "moved");
    EXPECT_EQ(Marks(form), QList<int>({11, 10, 12}));
    form.Actions->Execute("ActionTabMoveLeft");   // already first: ignored
    EXPECT_EQ(Marks(form), QList<int>({11, 10, 12}));
    views->PopupMenuTabPopup();
    EXPECT_FALSE(form.Action("ActionTabMoveLeft")->isEnabled());
    EXPECT_TRUE(form.Action("ActionTabMoveRight")->isEnabled());

    // Closing the last tab activates its neighbour, without asking; its layout goes with it.
    tabs->setCurrentIndex(2);
    store.ClearUndoRedo();
    store.PushStructural(TUndoTarget::Tab, QString(), {}, 2);   // an undo item naming the tab about to go
    form.Actions->Execute("ActionDeleteTab");
    EXPECT_EQ(tabs->count(), 2);
    EXPECT_EQ(tabs->currentIndex(), 1);
    EXPECT_EQ(Marks(form), QList<int>({11, 10}));
    EXPECT_TRUE(env.Asked.isEmpty());
    // Undo of a switch to a tab that no longer exists changes nothing.
    form.Actions->Execute("ActionUndo", form.Action("ActionUndo"));
    EXPECT_EQ(tabs->currentIndex(), 1);
    EXPECT_EQ(tabs->count(), 2);

    // The close button asks, No keeps the tab.
    env.Answer(mrNo);
    bool allow = true;
    tabs->OnTabClosing(tabs, 1, allow);
    EXPECT_FALSE(allow);
    ASSERT_EQ(env.Asked.size(), 1);
    EXPECT_EQ(env.Asked[0].text, "このタブを削除しますか?");

    // One tab left: the delete command does nothing.
    form.Actions->Execute("ActionDeleteTab");
    form.Actions->Execute("ActionDeleteTab");
    EXPECT_EQ(tabs->count(), 1);
    EXPECT_EQ(form.TabLayouts.size(), 1u);
}
