// Tabs with their own column layouts: add, move, close, and undo of a switch.
#include "filterlibrary.h"

#include "controls/vkstrgrid.h"
#include "controls/vktabcontrol.h"
#include "model/undo/undoredo.h"
#include "ui/edit/celledit.h"
#include "model/views/columnlayout.h"
#include "ui/filters/filterviews.h"

#include <QAction>
#include <QLineEdit>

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

namespace {
void Key(QWidget* w, int key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(w, &release);
}

void DoubleClick(QWidget* w, QPoint pos)
{
    const QPointF local(pos), global(w->mapToGlobal(pos));
    Click(w, pos);
    QMouseEvent dbl(QEvent::MouseButtonDblClick, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &dbl);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &release);
}
} // namespace

// The in-place name editor: Enter renames, Escape keeps the name, and a
// pending rename is taken before the strip changes. A double click copies the
// active tab (its caption) right after it; the table keeps its columns and the
// tab left keeps its own layout. Ctrl+T opens the new tab's name editor at once.
TEST(Tabs, RenameInPlaceAndCopyByDoubleClick)
{
    FormMainEnv env;
    TFormMain& form = env.Create();
    TFilterViews* views = TFilterViews::Of(form);
    ASSERT_NE(views, nullptr);
    views->CtrlDown = [] { return false; };
    TVkTabControl* tabs = form.Panes.VkTabControl1;
    tabs->setTabText(0, "first");
    tabs->SetModified(false);

    form.Actions->Execute("ActionRenameTab");
    QLineEdit* editor = tabs->EditWindow();
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(editor->isVisible());
    EXPECT_EQ(editor->text(), "first");
    EXPECT_EQ(editor->geometry(), tabs->tabRect(0));
    editor->selectAll();
    KeyClicks(editor, "Rock");
    Key(editor, Qt::Key_Return);
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(tabs->tabText(0), "Rock");
    EXPECT_TRUE(tabs->Modified());

    form.Actions->Execute("ActionRenameTab");
    ASSERT_TRUE(editor->isVisible());
    KeyClicks(editor, " and roll");
    Key(editor, Qt::Key_Escape);
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(tabs->tabText(0), "Rock");

    // A rename still open when the strip is double-clicked is taken first; the copy has the new name.
    const int columns = form.Panes.StrGridMP3->ColCount();
    form.Actions->Execute("ActionRenameTab");
    editor->selectAll();
    KeyClicks(editor, "Jazz");
    DoubleClick(tabs, tabs->tabRect(0).center());
    ASSERT_EQ(tabs->count(), 2);
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(tabs->tabText(0), "Jazz");
    EXPECT_EQ(tabs->tabText(1), "Jazz");
    EXPECT_EQ(tabs->currentIndex(), 1);
    ASSERT_EQ(form.TabLayouts.size(), 2u);
    EXPECT_FALSE(form.TabLayouts[0]->Columns.isEmpty());   // the tab left was captured
    EXPECT_TRUE(form.TabLayouts[1]->Columns.isEmpty());    // the copy takes the table as it is
    EXPECT_EQ(form.Panes.StrGridMP3->ColCount(), columns);
    // Undo goes back to the tab that was copied.
    form.Actions->Execute("ActionUndo", form.Action("ActionUndo"));
    EXPECT_EQ(tabs->currentIndex(), 0);

    // With Ctrl held a new tab's name editor opens at once.
    views->CtrlDown = [] { return true; };
    form.Actions->Execute("ActionAddTabAfter");
    ASSERT_EQ(tabs->count(), 3);
    EXPECT_EQ(tabs->currentIndex(), 1);
    ASSERT_TRUE(editor->isVisible());
    EXPECT_EQ(editor->geometry(), tabs->tabRect(1));
    KeyClicks(editor, "Pop");
    Key(editor, Qt::Key_Enter);
    EXPECT_EQ(tabs->tabText(1), "Pop");
    EXPECT_EQ(QStringList({tabs->tabText(0), tabs->tabText(1), tabs->tabText(2)}), QStringList({"Jazz", "Pop", "Jazz"}));
}
