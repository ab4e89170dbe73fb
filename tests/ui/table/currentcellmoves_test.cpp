// Every move of the table's current cell made with the keys leaves the old
// selection behind unless Shift extends it: the ranges recorded by earlier
// clicks never reach the next command. Driven with key and mouse events on
// the shown window.
#include "model/table/cellkeys.h"
#include "ui/edit/editenv.h"

#include <QTest>

namespace {

// Five albums of eight tracks, rows 1 to 40; TALB is the second data column.
struct MovesEnv : EditEnv {
    MovesEnv()
    {
        for (const char* album : {"A", "B", "C", "D", "E"}) AddAlbum(album, 8);
        Show({"TIT2", "TALB", "TPE2", "COMM"});
        QApplication::setActiveWindow(form);
        grid->setFocus();
    }
    void Click(int col, int row, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, mods, CellCenter(col, row));
    }
    // A key as the keyboard sends it (shortcuts first, then the table).
    void Press(int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::sendKeyEvent(QTest::Click, grid, Qt::Key(key), QString(), mods);
    }
    QList<int> Cells() { return table->GetSelectedCells(false); }
    int Current() const { return MakeCellKey(grid->Col(), grid->Row()); }
};

} // namespace

TEST(CurrentCellMoves, KeysWithoutShiftLeaveTheClickedRangesBehind)
{
    struct Case {
        const char* name;
        int key;
        Qt::KeyboardModifiers mods;
        bool extends;   // Shift grows the selection and keeps the clicked ranges
    };
    const Case cases[] = {
        {"PageDown", Qt::Key_PageDown, Qt::NoModifier, false},
        {"PageUp", Qt::Key_PageUp, Qt::NoModifier, false},
        {"Ctrl+PageDown", Qt::Key_PageDown, Qt::ControlModifier, false},
        {"Home", Qt::Key_Home, Qt::NoModifier, false},
        {"End", Qt::Key_End, Qt::NoModifier, false},
        {"Ctrl+Home", Qt::Key_Home, Qt::ControlModifier, false},
        {"Ctrl+End", Qt::Key_End, Qt::ControlModifier, false},
        {"Ctrl+Down", Qt::Key_Down, Qt::ControlModifier, false},
        {"Tab", Qt::Key_Tab, Qt::NoModifier, false},
        {"Shift+Tab", Qt::Key_Backtab, Qt::ShiftModifier, false},
        {"Alt+Down", Qt::Key_Down, Qt::AltModifier, false},
        {"Alt+Up", Qt::Key_Up, Qt::AltModifier, false},
        {"Down", Qt::Key_Down, Qt::NoModifier, false},
        {"Shift+Down", Qt::Key_Down, Qt::ShiftModifier, true},
    };
    MovesEnv e;
    const int tit2 = e.Col("TIT2"), talb = e.Col("TALB");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A click, then a Ctrl-click: two recorded ranges, the second cell current.
        e.grid->SetTopRow(1);
        e.Click(tit2, 3);
        e.Click(talb, 12, Qt::ControlModifier);
        ASSERT_EQ(e.Cells(), (QList<int>{MakeCellKey(tit2, 3), MakeCellKey(talb, 12)}));
        e.Press(c.key, c.mods);
        ASSERT_NE(e.Current(), MakeCellKey(talb, 12)) << "the key did not move";
        if (c.extends) {
            EXPECT_EQ(e.Cells(), (QList<int>{MakeCellKey(tit2, 3), MakeCellKey(talb, 12), MakeCellKey(talb, 13)}));
        } else {
            EXPECT_EQ(e.Cells(), QList<int>{e.Current()});
        }
    }
}

TEST(CurrentCellMoves, DeleteAfterSelectAllAClickAndHomeEmptiesOnlyTheHomeCell)
{
    MovesEnv e;
    const int talb = e.Col("TALB");
    e.Press(Qt::Key_A, Qt::ControlModifier);
    ASSERT_EQ(e.Cells().size(), 4 * 40);
    e.Click(talb, 5);
    e.Press(Qt::Key_Home);
    e.Press(Qt::Key_Delete);
    EXPECT_EQ(e.Column("TIT2", 4, 6), "A4  A6");
    EXPECT_EQ(e.Column("TALB", 4, 6), "A A A");
    EXPECT_EQ(e.Column("TIT2", 1, 1), "A1");
}
