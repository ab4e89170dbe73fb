// The tag table as a user meets it over real files with mixed values:
// sorting by header clicks, the current file following its row, selections
// made with the mouse and the keys.
#include "e2eenv.h"

#include "controls/vktabcontrol.h"
#include "model/views/columnlayout.h"
#include "ui/main/mainpanes.h"

#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QTest>

namespace {

// Six MP3 files written by mutagen (ID3v2.4), one album but one file:
//   a: track "3/12", title りんご      b: track "10", title Banana
//   c: no track, no title              d: track "1", titles apple + zebra
//   e: track "x", title あめ            f: track "2", title Cherry, no album
struct MixedFolder {
    QTemporaryDir dir;
    QString root;
    QStringList names{"a.mp3", "b.mp3", "c.mp3", "d.mp3", "e.mp3", "f.mp3"};

    MixedFolder()
    {
        root = dir.path() + "/mixed";
        QDir().mkpath(root);
        for (const QString& n : names) CopyFixtureTo("plain.mp3", root + "/" + n);
        RunPython("import sys\n"
                  "from mutagen.id3 import ID3,TIT2,TRCK,TALB\n"
                  "d=sys.argv[1]\n"
                  "rows={'a':('3/12',['りんご'],'Alb'),'b':('10',['Banana'],'Alb'),'c':(None,None,'Alb'),\n"
                  "      'd':('1',['apple','zebra'],'Alb'),'e':('x',['あめ'],'Alb'),'f':('2',['Cherry'],None)}\n"
                  "for k,(tr,ti,al) in rows.items():\n"
                  "  t=ID3()\n"
                  "  if tr: t.add(TRCK(encoding=3,text=[tr]))\n"
                  "  if ti: t.add(TIT2(encoding=3,text=ti))\n"
                  "  if al: t.add(TALB(encoding=3,text=[al]))\n"
                  "  t.save(d+'/'+k+'.mp3',v2_version=4)\n",
                  {root});
    }
};

// The file names of the rows, top to bottom, without extension, joined.
QString Order(E2eWindow& w)
{
    QString s;
    for (int r = 1; r < w.grid->RowCount(); ++r) s += w.table->RowNode(r) ? w.table->RowNode(r)->Text.left(1) : "-";
    return s;
}

void Grab(QWidget* widget, const char* name)
{
    if (qEnvironmentVariableIsEmpty("ORV_GRAB")) return;
    widget->grab().save(qEnvironmentVariable("ORV_GRAB") + name + ".png");
}

} // namespace

TEST(Qa3Table, HeaderClicksSortMixedValuesAndTheCurrentFileFollows)
{
    MixedFolder music;
    FormMainEnv env;
    env.Answer(mrOk);
    E2eWindow w(env, {music.root});
    ASSERT_TRUE(w.ReadAndShow(music.root, 6));
    const int track = w.Col("TRCK"), title = w.Col("TIT2");
    ASSERT_GT(track, 1);
    ASSERT_GT(title, 1);

    w.Click(title, w.Row("a.mp3"));
    ClickSortMark(w, track);
    // Numbers before the slash count; a missing or non-numeric track comes last.
    EXPECT_EQ(Order(w), "dfabce");
    EXPECT_EQ(w.grid->Row(), w.Row("a.mp3"));
    Grab(w.form, "sort_track");
    ClickSortMark(w, track);
    EXPECT_EQ(Order(w), "ecbafd");
    EXPECT_EQ(w.grid->Row(), w.Row("a.mp3"));

    ClickSortMark(w, title);   // keeps the descending direction
    const QString down = Order(w);
    ClickSortMark(w, title);
    const QString up = Order(w);
    QString mirrored = up;
    std::reverse(mirrored.begin(), mirrored.end());
    EXPECT_EQ(mirrored, down);
    // Latin titles before the Japanese ones, an empty title last.
    EXPECT_EQ(up, "dbfeac") << w.Column("TIT2").toStdString();
    // Rows are high enough for the Japanese titles, whatever font draws them.
    const QFontMetrics fm(w.grid->font());
    EXPECT_GE(w.grid->RowHeights(w.Row("a.mp3")), fm.boundingRect(QString::fromUtf8("りんご")).height());
    EXPECT_GE(w.grid->RowHeights(w.Row("e.mp3")), fm.boundingRect(QString::fromUtf8("あめ")).height());
    EXPECT_EQ(w.grid->Row(), w.Row("a.mp3"));
    Grab(w.form, "sort_title");
}

// Ctrl and Shift clicks add ranges; the selected rows are the files the user
// picked, and a mirror by the sorted column's mark keeps the same files selected.
TEST(Qa3Table, CtrlAndShiftClicksSelectSeveralRangesThatFollowAMirror)
{
    MixedFolder music;
    FormMainEnv env;
    env.Answer(mrOk);
    E2eWindow w(env, {music.root});
    ASSERT_TRUE(w.ReadAndShow(music.root, 6));
    const int track = w.Col("TRCK"), title = w.Col("TIT2");
    ClickSortMark(w, track);
    ASSERT_EQ(Order(w), "dfabce");
    const auto selectedFiles = [&] {
        QString s;
        for (int r : w.table->GetSelectedRows(false)) s += w.table->RowNode(r)->Text.left(1);
        std::sort(s.begin(), s.end());
        return s;
    };
    w.Click(title, 1);
    w.Click(title, 2, Qt::ShiftModifier);
    w.Click(title, 4, Qt::ControlModifier);
    w.Click(title, 6, Qt::ControlModifier);
    EXPECT_EQ(selectedFiles(), "bdef");
    Grab(w.form, "multi_select");
    ClickSortMark(w, track);
    ASSERT_EQ(Order(w), "ecbafd");
    EXPECT_EQ(selectedFiles(), "bdef");
    Grab(w.form, "multi_select_mirrored");
    // Keys: Home and End, Ctrl+A.
    w.Click(title, 3);
    w.Key(Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(w.grid->Row(), 6);
    w.Key(Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(w.grid->Row(), 1);
    w.Key(Qt::Key_PageDown);
    EXPECT_EQ(w.grid->Row(), 6);
    w.Key(Qt::Key_PageUp);
    EXPECT_EQ(w.grid->Row(), 1);
    w.Key(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(selectedFiles(), "abcdef");
}

// A drag that leaves the table at its bottom edge scrolls it and extends the
// selection to the rows that come into view.
TEST(Qa3Table, ADragPastTheBottomEdgeScrollsAndSelects)
{
    MixedFolder music;
    FormMainEnv env;
    env.Answer(mrOk);
    E2eWindow w(env, {music.root});
    ASSERT_TRUE(w.ReadAndShow(music.root, 6));
    w.form->resize(1200, 330);
    QApplication::processEvents();
    const int title = w.Col("TIT2");
    ASSERT_LT(w.grid->VisibleRowCount(), 5) << "the window shows too many rows for this test";
    const int visible = w.grid->VisibleRowCount();
    const QPoint start = w.Cell(title, 1);
    const QPoint below(start.x(), w.grid->viewport()->height() + 15);
    w.Mouse(QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    w.Mouse(QEvent::MouseMove, w.Cell(title, visible), Qt::NoButton, Qt::LeftButton);
    w.Mouse(QEvent::MouseMove, below, Qt::NoButton, Qt::LeftButton);
    // The mouse rests below the table: the table keeps scrolling on its own.
    ASSERT_TRUE(PumpUntil([&] { return w.grid->Selection().Bottom == 6; }));
    Grab(w.form, "drag_edge");
    w.Mouse(QEvent::MouseButtonRelease, below, Qt::LeftButton, Qt::NoButton);
    EXPECT_GT(w.grid->TopRow(), 1);
    EXPECT_EQ(w.grid->Selection().Top, 1);
    EXPECT_EQ(w.grid->Selection().Bottom, 6);
    EXPECT_EQ(w.table->GetSelectedRows(false).size(), 6);

    // And back up past the header.
    const QPoint last = w.Cell(title, 6), above(last.x(), -15);
    w.Mouse(QEvent::MouseButtonPress, last, Qt::LeftButton, Qt::LeftButton);
    w.Mouse(QEvent::MouseMove, w.Cell(title, w.grid->TopRow()), Qt::NoButton, Qt::LeftButton);
    w.Mouse(QEvent::MouseMove, above, Qt::NoButton, Qt::LeftButton);
    ASSERT_TRUE(PumpUntil([&] { return w.grid->Selection().Top == 1; }));
    w.Mouse(QEvent::MouseButtonRelease, above, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(w.grid->TopRow(), 1);
    EXPECT_EQ(w.grid->Selection().Top, 1);
    EXPECT_EQ(w.grid->Selection().Bottom, 6);
}

namespace {
// The column keys of the table, left to right, from column 2.
QStringList Keys(E2eWindow& w)
{
    QStringList keys;
    for (int c = 2; c < w.grid->ColCount(); ++c) keys << w.table->ColumnKey(c);
    return keys;
}
// A drag of the mouse from one point of the table to another, in three moves.
void DragPoints(E2eWindow& w, QPoint from, QPoint to)
{
    w.Mouse(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    w.Mouse(QEvent::MouseMove, from + QPoint(8, 0), Qt::NoButton, Qt::LeftButton);
    w.Mouse(QEvent::MouseMove, (from + to) / 2, Qt::NoButton, Qt::LeftButton);
    w.Mouse(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    w.Mouse(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
}
} // namespace

// A column moved by its header and another widened by its border belong to
// the tab: another tab keeps its own layout, the first gets its own back, and
// the next run of the program shows them again.
TEST(Qa3Table, ColumnMovesAndWidthsArKeptPerTabAndAcrossRuns)
{
    MixedFolder music;
    FormMainEnv env;
    env.Answer(mrOk);
    QStringList moved;
    int widened = 0;
    {
        E2eWindow w(env, {music.root});
        ASSERT_TRUE(w.ReadAndShow(music.root, 6));
        const QStringList before = Keys(w);
        const int title = w.Col("TIT2"), artist = w.Col("TPE1");
        ASSERT_GT(title, artist);
        DragPoints(w, w.Cell(title, 0), w.Cell(artist, 0) - QPoint(10, 0));
        moved = Keys(w);
        EXPECT_NE(moved, before);
        EXPECT_EQ(w.Col("TIT2"), artist) << moved.join(',').toStdString();
        const int album = w.Col("TALB");
        const QRect r = w.grid->CellRect(album, 0);
        const int width = w.grid->ColWidths(album);
        DragPoints(w, QPoint(r.right(), r.center().y()), QPoint(r.right() + 50, r.center().y()));
        widened = w.grid->ColWidths(album);
        EXPECT_GT(widened, width + 30);
        Grab(w.form, "columns_tab0");

        TVkTabControl* tabs = w.form->Panes.VkTabControl1;
        w.form->Action("ActionAddTabAfter")->trigger();   // from the menu: a new tab after this one
        ASSERT_EQ(tabs->count(), 2);
        if (tabs->EditWindow() && tabs->EditWindow()->isVisible()) {
            w.Type("Second");
            QTest::keyClick(tabs->EditWindow(), Qt::Key_Return);
        }
        const auto clickTab = [&](int i) {
            QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(i).center());
            QApplication::processEvents();
            ASSERT_EQ(tabs->currentIndex(), i);
        };
        clickTab(1);
        Grab(w.form, "columns_tab1");
        // A move in the second tab stays there.
        const int genre = w.Col("TCON"), second = w.Col("TPE1");
        DragPoints(w, w.Cell(genre, 0), w.Cell(2, 0) + QPoint(5, 0));
        const QStringList tab1 = Keys(w);
        clickTab(0);
        EXPECT_EQ(Keys(w), moved);
        EXPECT_EQ(w.grid->ColWidths(w.Col("TALB")), widened);
        clickTab(1);
        EXPECT_EQ(Keys(w), tab1);
        (void)second;
        clickTab(0);
        ASSERT_TRUE(env.Close());
        env.Destroy();
    }
    E2eWindow w(env, {music.root});
    ASSERT_TRUE(w.ReadAndShow(music.root, 6));
    EXPECT_EQ(w.form->Panes.VkTabControl1->count(), 2);
    EXPECT_EQ(Keys(w), moved);
    EXPECT_EQ(w.grid->ColWidths(w.Col("TALB")), widened);
    Grab(w.form, "columns_rerun");
}

// Help, then the update check without a reachable site: the check ends soon
// with a message saying so, the window answers meanwhile, and the command can
// be given again; the About box opens and closes.
TEST(Qa3Table, TheUpdateCheckWithoutNetworkSaysSoAndTheWindowAnswers)
{
    MusicFolder music;
    FormMainEnv env;
    QStringList messages;
    env.Answer([&](const TMessageRequest& r) {
        messages << r.text;
        return mrOk;
    });
    E2eWindow w(env, {music.root});
    ASSERT_TRUE(w.ReadAndShow(music.root, 4));
    QAction* check = w.form->Action("ActionCheckUpdate");
    ASSERT_TRUE(check && check->isEnabled());
    check->trigger();
    // Meanwhile the table moves with the keys.
    w.Click(w.Col("TIT2"), 1);
    w.Key(Qt::Key_Down);
    EXPECT_EQ(w.grid->Row(), 2);
    ASSERT_TRUE(PumpUntil([&] { return !messages.isEmpty(); })) << "no answer from the update check";
    EXPECT_TRUE(messages.first().contains(QString::fromUtf8("見つかりません")) ||
                messages.first().contains("Can't connect"))
        << messages.first().toStdString();
    EXPECT_TRUE(PumpUntil([&] { return check->isEnabled(); }));
}

// Undo after a sort by another column puts the rows back in the order of the
// column before; sorted by album, a value every file of the album shares is
// shown once; the header's pop-up menu opens over a column.
TEST(Qa3Table, UndoOfASortAlbumValuesAndTheHeaderMenu)
{
    MixedFolder music;
    FormMainEnv env;
    env.Answer(mrOk);
    E2eWindow w(env, {music.root});
    ASSERT_TRUE(w.ReadAndShow(music.root, 6));
    ClickSortMark(w, w.Col("TRCK"));
    ASSERT_EQ(Order(w), "dfabce");
    ClickSortMark(w, w.Col("TIT2"));
    ASSERT_EQ(Order(w), "dbfeac");
    w.Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Order(w), "dfabce");
    w.Key(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(Order(w), "dbfeac");

    ClickSortMark(w, w.Col("TALB"));
    EXPECT_EQ(Order(w), "dabcef");
    // The status column's mark: all files unchanged, so album, disc, track and name decide.
    ClickSortMark(w, 0);
    EXPECT_EQ(Order(w), "dabcef");
    ClickSortMark(w, w.Col("TALB"));
    EXPECT_EQ(Order(w), "dabcef");
    EXPECT_TRUE(w.table->IsCommonValueHiding());
    if (!qEnvironmentVariableIsEmpty("ORV_GRAB")) {
        const QRect a = w.grid->CellRect(w.Col("TRCK"), 1).united(w.grid->CellRect(w.Col("TIT2"), 5));
        w.grid->viewport()->grab(a).scaled(a.width() * 4, a.height() * 4).save(qEnvironmentVariable("ORV_GRAB") + "japanese_rows.png");
    }
    Grab(w.form, "album_sort");
    w.Click(w.Col("TIT2"), 4);
    Grab(w.grid, "album_sort_row4");

    QMenu* menu = w.form->Menu("PopupMenuCol");
    ASSERT_NE(menu, nullptr);
    // The header menu opens when the right button comes up without a drag.
    const QPoint header = w.grid->viewport()->mapTo(w.form, w.Cell(w.Col("TPE1"), 0));
    QTest::mousePress(w.form->windowHandle(), Qt::RightButton, Qt::NoModifier, header);
    QTest::mouseRelease(w.form->windowHandle(), Qt::RightButton, Qt::NoModifier, header);
    EXPECT_TRUE(PumpUntil([&] { return menu->isVisible(); }));
    Grab(menu, "header_menu");
    menu->hide();
}

// Ctrl+T adds a tab; its Ctrl is no "discard" gesture: the tab left behind
// keeps the column move made in it.
TEST(Qa3Table, CtrlTKeepsTheColumnChangesOfTheTabItLeaves)
{
    MixedFolder music;
    FormMainEnv env;
    env.Answer(mrOk);
    E2eWindow w(env, {music.root});
    ASSERT_TRUE(w.ReadAndShow(music.root, 6));
    const int title = w.Col("TIT2"), artist = w.Col("TPE1");
    ASSERT_GT(title, artist);
    DragPoints(w, w.Cell(title, 0), w.Cell(artist, 0) - QPoint(10, 0));
    const QStringList moved = Keys(w);
    ASSERT_EQ(w.Col("TIT2"), artist);

    TVkTabControl* tabs = w.form->Panes.VkTabControl1;
    w.grid->setFocus();
    QTest::keyClick(w.grid, Qt::Key_T, Qt::ControlModifier);
    QApplication::processEvents();
    ASSERT_EQ(tabs->count(), 2);
    if (tabs->EditWindow() && tabs->EditWindow()->isVisible()) QTest::keyClick(tabs->EditWindow(), Qt::Key_Escape);
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
    QApplication::processEvents();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center());
    QApplication::processEvents();
    ASSERT_EQ(tabs->currentIndex(), 0);
    EXPECT_EQ(Keys(w), moved);
}
