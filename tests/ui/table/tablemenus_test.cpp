// Right clicks and right drags on the tag table, sent through the window as
// the mouse sends them (where the platform turns a right press into a
// context-menu request): a click opens the cell or header menu on release, a
// drag selects whole rows or columns and opens nothing.
#include "tabletestenv.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>

namespace {

struct MenuEnv : TableEnv {
    MenuEnv()
    {
        for (int i = 1; i <= 8; ++i)
            AddFile(QStringLiteral("f%1.mp3").arg(i), {"TALB=Album", QStringLiteral("TIT2=Title %1").arg(i), "TPE1=Artist"});
        Columns({"TIT2", "TALB", "TPE1"});
        Show();
        QApplication::setActiveWindow(form);
    }
    ~MenuEnv() { CloseMenu(); }
    // A point of the grid in the window's coordinates.
    QPoint At(QPoint inGrid) const { return grid->viewport()->mapTo(form, inGrid); }
    QPoint Cell(int col, int row) const { return At(CellCenter(col, row)); }
    QPoint Header(int col) const { return At(grid->CellRect(col, 0).center()); }
    void Press(QPoint p) { QTest::mousePress(form->windowHandle(), Qt::RightButton, Qt::NoModifier, p); }
    void Move(QPoint p) { QTest::mouseMove(form->windowHandle(), p); }
    void Release(QPoint p) { QTest::mouseRelease(form->windowHandle(), Qt::RightButton, Qt::NoModifier, p); }
    QMenu* OpenMenu() const { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }
    void CloseMenu()
    {
        if (QMenu* m = OpenMenu()) m->close();
        QApplication::processEvents();
    }
    void Grab(const char* name)
    {
        if (!qEnvironmentVariableIsEmpty("ORV_GRAB")) form->grab().save(qEnvironmentVariable("ORV_GRAB") + QString::fromLatin1(name));
    }
};

} // namespace

TEST(TableMenus, ARightClickOpensItsMenuOnRelease)
{
    MenuEnv t;
    struct Case {
        const char* name;
        QPoint at;
        const char* menu;
    };
    const Case cases[] = {
        {"data cell", t.Cell(3, 4), "PopupActionBarCell"},
        {"status column", t.Cell(0, 4), "PopupActionBarCell"},
        {"header", t.Header(3), "PopupMenuCol"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        t.Press(c.at);
        EXPECT_EQ(t.OpenMenu(), nullptr);   // not on the press
        t.Release(c.at);
        EXPECT_EQ(t.OpenMenu(), t.form->Menu(c.menu));
        t.CloseMenu();
    }
    // The menu key opens the current cell's menu.
    QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(0, 0), t.grid->mapToGlobal(QPoint(0, 0)));
    QApplication::sendEvent(t.grid, &key);
    EXPECT_EQ(t.OpenMenu(), t.form->Menu("PopupActionBarCell"));
}

TEST(TableMenus, ARightDragSelectsWholeRowsOrColumnsAndOpensNoMenu)
{
    MenuEnv t;
    const int last = t.grid->ColCount() - 1;
    // Status column, row 2 to row 5.
    t.Press(t.Cell(0, 2));
    t.Move(t.Cell(0, 3));
    t.Move(t.Cell(0, 5));
    t.Release(t.Cell(0, 5));
    EXPECT_EQ(t.OpenMenu(), nullptr);
    EXPECT_EQ(t.grid->Selection(), (TGridRect{2, 2, last, 5}));
    EXPECT_EQ(t.table->GetSelectedRows(false), (QList<int>{2, 3, 4, 5}));
    t.Grab("rightdragrows.png");
    // Headers, the first data column to the last.
    t.Press(t.Header(2));
    t.Move(t.Header(3));
    t.Move(t.Header(last));
    t.Release(t.Header(last));
    EXPECT_EQ(t.OpenMenu(), nullptr);
    EXPECT_EQ(t.table->GetSelectedCols(false), (QList<int>{2, 3, 4}));
    EXPECT_EQ(t.grid->Selection().Top, 1);
    EXPECT_EQ(t.grid->Selection().Bottom, 8);
    t.Grab("rightdragcols.png");
}
