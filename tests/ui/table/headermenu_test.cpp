// The pop-up menu of the tag table's column headers: its items in order, and
// its clipboard items working on the column the mouse selected.
#include "tabletestenv.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

// The menu's entries by name: an action's object name, a submenu's name, "-" for a separator.
QStringList Entries(const QMenu* menu)
{
    QStringList out;
    for (QAction* a : menu->actions()) {
        if (a->isSeparator()) out << QStringLiteral("-");
        else if (a->menu()) out << a->menu()->objectName();
        else out << a->objectName();
    }
    return out;
}

} // namespace

TEST(HeaderMenu, ItemsStandInOrderAndCopyTakesTheClickedColumn)
{
    TableEnv t;
    t.AddFile("a.mp3", {"TALB=Amber", "TIT2=Opening"});
    t.AddFile("b.mp3", {"TALB=Blue", "TIT2=Closing"});
    t.Columns({"TALB", "TIT2"});
    t.Show();
    QMenu* menu = t.form->Menu(QStringLiteral("PopupMenuCol"));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(Entries(menu), (QStringList{"ActionCopy", "ActionCopyWithFixed", "ActionCut", "ActionPaste", "-",
                                          "ActionAutoColSize", "ActionAutoColSizeAll", "ActionDeleteCol", "MColOnOff",
                                          "ActionAutoExistCols", "-", "MConvert2"}));

    // A click on the title header selects its column; the right button opens
    // the menu there. Both come through the window, as the platform sends them.
    QWindow* window = t.form->windowHandle();
    ASSERT_NE(window, nullptr);
    const QPoint header =
        t.grid->viewport()->mapTo(t.form, t.CellCenter(t.table->ColumnOfKey("TIT2"), 0));
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, header);
    QTest::mouseClick(window, Qt::RightButton, Qt::NoModifier, header);
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }, 1000));
    if (!qEnvironmentVariableIsEmpty("ORV_GRAB")) menu->grab().save(qEnvironmentVariable("ORV_GRAB") + "headermenu.png");
    QAction* copy = t.form->Action(QStringLiteral("ActionCopy"));
    ASSERT_TRUE(copy->isEnabled());
    QGuiApplication::clipboard()->clear();
    QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(copy).center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !menu->isVisible(); }, 1000));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "Opening\r\nClosing\r\n");
}
