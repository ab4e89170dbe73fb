// Selections in a table of 10,000 files made with the mouse and the keys as
// a user makes them: a plain click leaves just the clicked cell selected,
// whatever was selected, sorted or filtered before, and a double click at
// the edge of the view never fills a selection that runs on beyond it.
#include "qa8env.h"

namespace {

constexpr int kFiles = 10000;

// Presses and releases the left button twice at a point, as a double click
// does. The events follow each other with no turn of the event loop between
// them, as a quick hand's do: a press held at the view's edge scrolls the view
// once a tick of the selecting timer passes, and a busy machine would let one
// pass between the press and its release.
void DoubleClickAt(E2eWindow& w, QPoint p)
{
    w.Mouse(QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton);
    QWidget* vp = w.grid->viewport();
    const auto send = [&](QEvent::Type type, Qt::MouseButtons buttons) {
        QMouseEvent e(type, QPointF(p), QPointF(vp->mapToGlobal(p)), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(vp, &e);
    };
    send(QEvent::MouseButtonPress, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, Qt::NoButton);
    send(QEvent::MouseButtonDblClick, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, Qt::NoButton);
    QApplication::processEvents();
}

// The point just inside the bottom-right corner of the selection's visible part.
QPoint VisibleCorner(E2eWindow& w)
{
    const TGridRect s = w.grid->Selection();
    const QRect r = w.grid->BoxRect(s.Left, s.Top, s.Right, s.Bottom);
    return r.bottomRight() - QPoint(1, 1);
}

} // namespace

TEST(Qa8BigSelection, ClicksAndKeysSelectWhatTheyTouch)
{
    BigSession session(kFiles);
    ASSERT_TRUE(session.Open());
    E2eWindow& w = *session.window;
    const int title = w.Col("TIT2"), album = w.Col("TALB");
    ASSERT_LT(album, title);
    const QString a = QString::number(album), t = QString::number(title);
    const QString all = QStringLiteral("rows 1-%1 cols 2-%2").arg(kFiles).arg(w.grid->ColCount() - 1);

    struct Step {
        const char* what;
        std::function<void()> act;
        QString selection;
    };
    const QList<Step> steps{
        {"click", [&] { MoveAndClick(w, title, 3); }, "rows 3 cols " + t},
        {"shift-click", [&] { MoveAndClick(w, album, 6, Qt::ShiftModifier); }, "rows 3-6 cols " + a + "-" + t},
        {"ctrl-click", [&] { MoveAndClick(w, title, 9, Qt::ControlModifier); },
         "rows 5 of 3-9 cols " + a + "-" + t},
        {"click", [&] { MoveAndClick(w, title, 4); }, "rows 4 cols " + t},
        {"down", [&] { w.Key(Qt::Key_Down); }, "rows 5 cols " + t},
        {"shift-down", [&] { w.Key(Qt::Key_Down, Qt::ShiftModifier); }, "rows 5-6 cols " + t},
        {"ctrl-a", [&] { w.Key(Qt::Key_A, Qt::ControlModifier); }, all},
        {"click after ctrl-a", [&] { MoveAndClick(w, album, 7); }, "rows 7 cols " + a},
        {"down after ctrl-a", [&] { w.Key(Qt::Key_A, Qt::ControlModifier); w.Key(Qt::Key_Down); },
         "rows 8 cols " + a},
        {"header click", [&] { MoveAndClick(w, title, 0); }, QStringLiteral("rows 1-%1 cols %2").arg(kFiles).arg(t)},
        {"click after header", [&] { MoveAndClick(w, album, 2); }, "rows 2 cols " + a},
        {"sort, click", [&] {
             ClickSortMark(w, title);
             MoveAndClick(w, title, 5);
         }, "rows 5 cols " + t},
        {"filter, click", [&] {
             QListWidget* list = FilterListWith(w, "Disc 3");
             ASSERT_NE(list, nullptr);
             ClickFilterRow(list, list->row(list->findItems("Disc 3", Qt::MatchExactly)[0]));
             PumpUntil([&] { return w.grid->RowCount() == kFiles / 10 + 1; }, 10000);
             w.Activate();
             MoveAndClick(w, album, 2);
         }, "rows 2 cols " + a},
    };
    for (const Step& s : steps) {
        s.act();
        EXPECT_EQ(SelectionOf(w), s.selection) << s.what;
    }
    // The sort and the filter did what they show.
    EXPECT_EQ(w.grid->RowCount(), kFiles / 10 + 1);
    EXPECT_EQ(w.table->GetCellText(title, 1), "Song 00003");
    EXPECT_EQ(w.table->GetCellText(album, kFiles / 10), "Disc 3");
    EXPECT_TRUE(w.form->Files.ModifiedFiles.isEmpty());
}

TEST(Qa8BigSelection, ADoubleClickWhereTheViewCutsASelectionOffFillsNothing)
{
    BigSession session(kFiles);
    ASSERT_TRUE(session.Open());
    E2eWindow& w = *session.window;
    const int title = w.Col("TIT2");

    // A whole column (its header clicked) and the whole table (Ctrl+A): the
    // bottom-right corner of what the view shows is inside the selection.
    for (const char* how : {"header", "all"}) {
        if (QByteArray(how) == "header") MoveAndClick(w, title, 0);
        else w.Key(Qt::Key_A, Qt::ControlModifier);
        ASSERT_EQ(w.table->GetSelectedRows(false).size(), kFiles) << how;
        const QPoint corner = VisibleCorner(w);
        const TGridCoord cell = w.grid->MouseToCell(corner.x(), corner.y());
        ASSERT_GT(cell.Y, 1) << how;
        DoubleClickAt(w, corner);
        EXPECT_FALSE(w.grid->IsFilling()) << how;
        EXPECT_TRUE(w.form->Files.ModifiedFiles.isEmpty()) << how;
        EXPECT_EQ(SelectionOf(w), QStringLiteral("rows %1 cols %2").arg(cell.Y).arg(cell.X)) << how;
        w.Key(Qt::Key_Escape);   // the double click opened the cell's editor
        w.Activate();
    }
    EXPECT_EQ(w.Column("TIT2").count("Song 0"), kFiles);

    // A selection whose corner is in view keeps its handle: a double click
    // there fills the selection's first value down to the end of its album
    // (the rows come sorted by album, 1,000 to a disc).
    const int album = w.Col("TALB");
    ASSERT_EQ(w.table->GetCellText(album, 1000), "Disc 0");
    ASSERT_EQ(w.table->GetCellText(album, 1001), "Disc 1");
    const QString first = w.table->GetCellText(title, 2), next = w.table->GetCellText(title, 1001);
    MoveAndClick(w, title, 2);
    w.Key(Qt::Key_Down, Qt::ShiftModifier);
    DoubleClickAt(w, VisibleCorner(w));
    EXPECT_EQ(w.form->Files.ModifiedFiles.size(), 998);
    EXPECT_EQ(w.table->GetCellText(title, 3), first);
    EXPECT_EQ(w.table->GetCellText(title, 1000), first);
    EXPECT_EQ(w.table->GetCellText(title, 1001), next);
}
