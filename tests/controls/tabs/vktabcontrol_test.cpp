/*
 * Drives TVkTabControl through real mouse and key events and through its public calls, checking
 * closing with a veto, renaming in place, adding under an OnChanging veto, and dragging to move or
 * copy tabs. The Tabs fixture shows a 600 x 30 control, so tabRect returns real geometry to aim
 * at. Drag presses on the active tab's centre, makes one move and releases. The callbacks receive
 * their veto as a bool reference, and Modified records each change that goes through.
 */
#include "controls/vktabcontrol.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

struct Tabs {
    TVkTabControl tabs;
    explicit Tabs(const QStringList& names)
    {
        for (const QString& n : names) tabs.addTab(n);
        tabs.resize(600, 30);
        tabs.show();
        // Processing events lays the tabs out, so tabRect gives usable rectangles.
        QApplication::processEvents();
    }
    QStringList Names() const
    {
        QStringList out;
        for (int i = 0; i < tabs.count(); ++i) out << tabs.tabText(i);
        return out;
    }
    void Mouse(QEvent::Type type, QPoint p, Qt::MouseButton b, Qt::MouseButtons bs, Qt::KeyboardModifiers m = {})
    {
        // The global position is mapped from the control itself, so the local and global positions
        // agree.
        QMouseEvent e(type, QPointF(p), QPointF(tabs.mapToGlobal(p)), b, bs, m);
        QApplication::sendEvent(&tabs, &e);
    }
    void Key(QWidget* w, int key)
    {
        QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }
    // A drag of the active tab from its centre to the centre of tab `to`.
    void Drag(int to, Qt::KeyboardModifiers m = {}, int dx = 0)
    {
        const QPoint from = tabs.tabRect(tabs.TabIndex()).center();
        const QPoint target = tabs.tabRect(to).center() + QPoint(dx, 0);
        Mouse(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton, m);
        // A single move jumps straight to the target, well past the 5-pixel drag threshold checked
        // below.
        Mouse(QEvent::MouseMove, target, Qt::NoButton, Qt::LeftButton, m);
        Mouse(QEvent::MouseButtonRelease, target, Qt::LeftButton, Qt::NoButton, m);
    }
};

} // namespace

TEST(VkTabControl, CloseWithVetoAndNewActiveTab)
{
    Tabs t({"a", "b", "c"});
    t.tabs.SetCloseButton(true);
    bool allow = false;
    QList<int> closed;
    // The closing callback writes allow into its out-parameter; while it is false, each close is
    // refused.
    t.tabs.OnTabClosing = [&](TVkTabControl*, int, bool& a) { a = allow; };
    t.tabs.OnTabClosed = [&](TVkTabControl*, int i) { closed << i; };
    t.tabs.setCurrentIndex(2);
    t.tabs.CloseButtonWidget()->click();
    EXPECT_EQ(t.tabs.count(), 3);   // refused
    EXPECT_FALSE(t.tabs.Modified());
    allow = true;
    // Closing active index 2 of three makes the new last tab, index 1, active, and OnTabClosed
    // receives the old index 2.
    t.tabs.CloseButtonWidget()->click();   // the active last tab: the new last becomes active
    EXPECT_EQ(t.Names(), QStringList({"a", "b"}));
    EXPECT_EQ(t.tabs.TabIndex(), 1);
    EXPECT_EQ(closed, QList<int>({2}));
    EXPECT_TRUE(t.tabs.Modified());
    EXPECT_FALSE(t.tabs.CloseButtonWidget()->isVisible());   // a close by the button hides it
    int changes = 0;
    t.tabs.OnChange = [&](TVkTabControl*) { ++changes; };
    // A direct TabClose, unlike a click on the button, leaves the button shown over the remaining
    // tab and fires OnChange once.
    t.tabs.TabClose(1);   // active of two: the remaining one, with the button over it
    EXPECT_EQ(t.tabs.TabIndex(), 0);
    EXPECT_TRUE(t.tabs.CloseButtonWidget()->isVisible());
    EXPECT_EQ(changes, 1);
}

TEST(VkTabControl, RenameInPlace)
{
    Tabs t({"one", "two"});
    bool allow = true;
    t.tabs.OnTabRename = [&](TVkTabControl*, int, const QString&, bool& a) { a = allow; };
    // Opens the editor on the active tab, index 0.
    t.tabs.GoEditTabName();
    QLineEdit* ed = t.tabs.EditWindow();
    ASSERT_TRUE(ed && ed->isVisible());
    ed->setText("renamed");
    // Escape throws away the typed text and hides the editor.
    t.Key(ed, Qt::Key_Escape);
    EXPECT_EQ(t.tabs.tabText(0), "one");
    EXPECT_FALSE(ed->isVisible());
    t.tabs.GoEditTabName();
    ed->setText("renamed");
    t.Key(ed, Qt::Key_Return);
    EXPECT_EQ(t.tabs.tabText(0), "renamed");
    EXPECT_TRUE(t.tabs.Modified());
    t.tabs.SetModified(false);
    // Renaming to the current name changes nothing, so Modified stays false.
    t.tabs.TabRename(0, "renamed");   // same name: nothing
    EXPECT_FALSE(t.tabs.Modified());
    allow = false;
    t.tabs.GoEditTabName();
    ed->setText("refused");
    // A refused rename keeps the old name, but Return still closes the editor.
    t.Key(ed, Qt::Key_Return);
    EXPECT_EQ(t.tabs.tabText(0), "renamed");
    EXPECT_FALSE(ed->isVisible());
    // Switching tabs while editing renames the edited tab first.
    allow = true;
    t.tabs.GoEditTabName();
    ed->setText("committed");
    // A press on another tab commits the pending edit to tab 0 before tab 1 becomes active.
    t.Mouse(QEvent::MouseButtonPress, t.tabs.tabRect(1).center(), Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(t.tabs.tabText(0), "committed");
    EXPECT_EQ(t.tabs.TabIndex(), 1);
}

TEST(VkTabControl, AddAndChangingVeto)
{
    Tabs t({"a", "b"});
    t.tabs.TabAdd(-1, "c");
    // Both -1 and an index past the end append the tab, and the added tab becomes active, index 3.
    t.tabs.TabAdd(t.tabs.count() + 5, "d");
    EXPECT_EQ(t.Names(), QStringList({"a", "b", "c", "d"}));
    EXPECT_EQ(t.tabs.TabIndex(), 3);
    t.tabs.OnChanging = [](TVkTabControl*, bool& allow) { allow = false; };
    // With the veto in place, TabAdd adds nothing.
    t.tabs.TabAdd(0, "x");
    EXPECT_EQ(t.tabs.count(), 4);
    t.Mouse(QEvent::MouseButtonPress, t.tabs.tabRect(0).center(), Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(t.tabs.TabIndex(), 3);   // the click was refused before the tab bar acted
    // The Left key is refused as well, so the active tab stays at 3.
    t.Key(&t.tabs, Qt::Key_Left);
    EXPECT_EQ(t.tabs.TabIndex(), 3);
}

TEST(VkTabControl, DragMovesAndCtrlDragCopies)
{
    Tabs t({"a", "b", "c", "d"});
    t.tabs.AllowTabMoving = true;
    // "a" at index 0 dropped on the centre of "c" lands after it: b, c, a, d.
    t.Drag(2);   // active "a" onto "c"
    EXPECT_EQ(t.Names(), QStringList({"b", "c", "a", "d"}));
    EXPECT_TRUE(t.tabs.Modified());
    // Once the drop is done, no drop index is left set.
    EXPECT_EQ(t.tabs.LastNewIndex(), -1);

    t.tabs.setCurrentIndex(2);
    t.Drag(2);   // onto itself without Ctrl: refused
    EXPECT_EQ(t.Names(), QStringList({"b", "c", "a", "d"}));
    t.Drag(2, Qt::ControlModifier);   // Ctrl without AllowTabCopy: refused
    EXPECT_EQ(t.tabs.count(), 4);
    t.tabs.AllowTabCopy = true;
    // The -5 offset falls in the left half of the tab itself, so the Ctrl copy goes in before it
    // and index 2 stays active.
    t.Drag(2, Qt::ControlModifier, -5);   // left half of itself: a copy before it
    EXPECT_EQ(t.Names(), QStringList({"b", "c", "a", "a", "d"}));
    EXPECT_EQ(t.tabs.TabIndex(), 2);

    // OnTabMoved takes over the move; Modified is still set.
    t.tabs.SetModified(false);
    QList<int> moved;
    t.tabs.OnTabMoved = [&](TVkTabControl*, int from, int to) { moved << from << to; };
    t.tabs.setCurrentIndex(0);
    t.Drag(1);
    // With OnTabMoved set, the callback receives from 0 and to 1, and tab 0 is still "b", so the
    // control did not move the tab itself.
    EXPECT_EQ(moved, QList<int>({0, 1}));
    EXPECT_EQ(t.tabs.tabText(0), "b");
    EXPECT_TRUE(t.tabs.Modified());
}

TEST(VkTabControl, DragShowsTheDividerAndEscapeCancels)
{
    Tabs t({"a", "b", "c"});
    t.tabs.AllowTabMoving = true;
    t.tabs.setCurrentIndex(1);
    const QPoint from = t.tabs.tabRect(1).center();
    t.Mouse(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    t.Mouse(QEvent::MouseMove, from + QPoint(3, 0), Qt::NoButton, Qt::LeftButton);
    // A 3-pixel move is below the 5-pixel threshold, so no drag has started yet.
    EXPECT_FALSE(t.tabs.Dragging());   // below the 5-pixel threshold
    t.Mouse(QEvent::MouseMove, t.tabs.tabRect(2).center(), Qt::NoButton, Qt::LeftButton);
    EXPECT_TRUE(t.tabs.Dragging());
    // Moving right onto tab 2 gives the index after it, 3; moving left onto tab 0 gives the index
    // before it, 0.
    EXPECT_EQ(t.tabs.LastNewIndex(), 3);   // trailing edge of a tab on the right
    t.Mouse(QEvent::MouseMove, t.tabs.tabRect(0).center(), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(t.tabs.LastNewIndex(), 0);   // leading edge of a tab on the left
    // Escape ends the drag with no move, leaves no drop index, and Modified stays false.
    t.Key(&t.tabs, Qt::Key_Escape);
    EXPECT_FALSE(t.tabs.Dragging());
    EXPECT_EQ(t.tabs.LastNewIndex(), -1);
    EXPECT_EQ(t.Names(), QStringList({"a", "b", "c"}));
    EXPECT_FALSE(t.tabs.Modified());
}
