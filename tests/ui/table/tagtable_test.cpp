// The tag table in the main window, driven like a user drives it: files shown
// as rows with lazily read cells, sorting by header clicks, selections of
// several ranges with Ctrl, Shift and drags, column moves and the column menu.
#include "tabletestenv.h"

#include "model/frames/frametable.h"
#include "model/table/albumruns.h"
#include "model/table/cellkeys.h"

#include <QAction>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QMenu>
#include <QMouseEvent>
#include <gtest/gtest.h>

namespace {

void Mouse(TVkStrGrid* g, QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons buttons,
           Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QWidget* vp = g->viewport();
    QMouseEvent e(type, QPointF(pos), QPointF(vp->mapToGlobal(pos)), button, buttons, mods);
    QApplication::sendEvent(vp, &e);
}

void Click(TVkStrGrid* g, QPoint pos, Qt::KeyboardModifiers mods = Qt::NoModifier, Qt::MouseButton b = Qt::LeftButton)
{
    Mouse(g, QEvent::MouseButtonPress, pos, b, b, mods);
    Mouse(g, QEvent::MouseButtonRelease, pos, b, Qt::NoButton, mods);
}

void Drag(TVkStrGrid* g, QPoint from, QPoint to, Qt::KeyboardModifiers mods = Qt::NoModifier,
          Qt::MouseButton b = Qt::LeftButton)
{
    Mouse(g, QEvent::MouseButtonPress, from, b, b, mods);
    const QPoint mid = (from + to) / 2;
    Mouse(g, QEvent::MouseMove, mid, Qt::NoButton, b, mods);
    Mouse(g, QEvent::MouseMove, to, Qt::NoButton, b, mods);
    Mouse(g, QEvent::MouseButtonRelease, to, b, Qt::NoButton, mods);
}

// The sort strip at the right end of a header cell.
QPoint SortMark(TVkStrGrid* g, int col)
{
    const QRect r = g->CellRect(col, 0);
    return QPoint(r.left() + r.width() - 6, r.center().y());
}

// Six files of two albums, listed out of order.
void AddAlbums(TableEnv& t)
{
    t.AddFile("b2.mp3", {"TPE1=Bee", "TPE2=Bee", "TALB=Blue", "TRCK=2", "TIT2=Second"});
    t.AddFile("a1.mp3", {"TPE1=Ant", "TPE2=Ant", "TALB=Amber", "TRCK=1/3", "TIT2=Opening"});
    t.AddFile("b1.mp3", {"TPE1=Bee", "TPE2=Bee", "TALB=Blue", "TRCK=1", "TIT2=First"});
    t.AddFile("a3.mp3", {"TPE1=Ant", "TPE2=Ant", "TALB=Amber", "TRCK=3/3", "TIT2=Closing"});
    t.AddFile("a2.mp3", {"TPE1=Ant", "TPE2=Ant", "TALB=Amber", "TRCK=2/3", "TIT2=Middle"});
    t.AddFile("x.mp3", {"TIT2=Loose"});
}

} // namespace

TEST(TagTable, RowsShowFilesAndCellsReadTheModelOnce)
{
    TableEnv t;
    AddAlbums(t);
    t.Columns({"TPE1", "TALB", "TRCK", "TIT2", "TXXX;PERFORMER"});
    t.Show();
    EXPECT_EQ(t.grid->RowCount(), 7);
    EXPECT_EQ(t.form->Files.ShownFiles.size(), 6);
    // Sorted by the status column: album, disc, track, name; no album comes last.
    EXPECT_EQ(t.RowNames(), (QStringList{"a1.mp3", "a2.mp3", "a3.mp3", "b1.mp3", "b2.mp3", "x.mp3"}));
    EXPECT_EQ(t.table->ColumnKey(6), "TXXX;PERFORMER");

    const int row = t.table->RowOfNode(t.nodes[1]);   // a1
    EXPECT_EQ(t.table->GetCellText(3, row), "Amber");
    t.table->GetRowTagList(row)->SetValues("TALB", "Changed");
    EXPECT_EQ(t.table->GetCellText(3, row), "Amber");   // cached until declared stale
    t.table->RefreshRow(row);
    EXPECT_EQ(t.table->GetCellText(3, row), "Changed");
    // The status column follows the edit flags.
    t.table->GetRowTagList(row)->SetEditFlag(TagEdited);
    EXPECT_EQ(t.table->GetCellText(0, row), "*");

    // Rows never shown hold no cell texts.
    t.table->ResetCellCache(-1, -1);
    EXPECT_TRUE(t.grid->Cells(3, row).isEmpty());
    EXPECT_EQ(t.table->RowNode(row), t.nodes[1]);

    // The same list again keeps the rows; an empty list leaves one blank row.
    t.grid->SetRow(row);
    t.table->ShowFileList(t.nodes, false, true);
    EXPECT_EQ(t.table->RowNode(t.grid->Row()), t.nodes[1]);
    t.table->ShowFileList({}, false, true);
    EXPECT_EQ(t.grid->RowCount(), 2);
    EXPECT_EQ(t.table->RowNode(1), nullptr);
    EXPECT_TRUE(t.table->GetCellText(3, 1).isEmpty());
    t.table->RefreshRow(1);   // nothing to do, nothing fails
    // Asking for a heading's text leaves the column's key in place.
    const QString heading = t.grid->Cells(3, 0);
    ASSERT_FALSE(heading.isEmpty());
    EXPECT_EQ(t.table->GetCellText(3, 0), heading);
    EXPECT_EQ(t.grid->Cells(3, 0), heading);
}

TEST(TagTable, HeaderClicksSortMirrorAndKeepTheCurrentFile)
{
    TableEnv t;
    AddAlbums(t);
    t.Columns({"TPE1", "TALB", "TRCK", "TIT2"});
    t.Show();
    QList<int> undo;
    t.table->PushSortUndo = [&undo](int previous) { undo << previous; };
    t.grid->SetRow(t.table->RowOfNode(t.nodes[0]));   // b2

    Click(t.grid, SortMark(t.grid, 5));   // by title
    EXPECT_EQ(t.form->SearchSort.SortColId, "TIT2");
    EXPECT_EQ(t.RowNames(), (QStringList{"a3.mp3", "b1.mp3", "x.mp3", "a2.mp3", "a1.mp3", "b2.mp3"}));
    EXPECT_EQ(t.table->RowNode(t.grid->Row()), t.nodes[0]);   // the current file moved with its row

    // The same column again mirrors the rows exactly, extra rectangles too.
    t.form->Selection.SelRects = {QRect(QPoint(2, 1), QPoint(3, 2))};
    Click(t.grid, SortMark(t.grid, 5));
    EXPECT_TRUE(t.grid->SortReverse);
    EXPECT_EQ(t.RowNames(), (QStringList{"b2.mp3", "a1.mp3", "a2.mp3", "x.mp3", "b1.mp3", "a3.mp3"}));
    EXPECT_EQ(t.form->Selection.SelRects.value(0), QRect(QPoint(2, 5), QPoint(3, 6)));
    EXPECT_EQ(t.table->RowNode(t.grid->Row()), t.nodes[0]);

    // Another column keeps the direction and drops the extra rectangles; by
    // artist, one album stays in track order (read backwards).
    Click(t.grid, SortMark(t.grid, 2));
    EXPECT_TRUE(t.form->Selection.SelRects.isEmpty());
    EXPECT_EQ(t.RowNames(), (QStringList{"x.mp3", "b2.mp3", "b1.mp3", "a3.mp3", "a2.mp3", "a1.mp3"}));
    // Undo numbers: the status column before (0), then TIT2 ascending, then TIT2 descending.
    EXPECT_EQ(undo, (QList<int>{0, 5, -5}));
}

TEST(TagTable, CtrlShiftAndDragBuildSelectionsOfSeveralRanges)
{
    TableEnv t;
    AddAlbums(t);
    t.Columns({"TPE1", "TALB", "TRCK", "TIT2"});
    t.Show();
    TVkStrGrid* g = t.grid;
    // A drag over two columns and two rows, then a Ctrl-click elsewhere.
    Drag(g, t.CellCenter(2, 1), t.CellCenter(3, 2));
    Click(g, t.CellCenter(5, 4), Qt::ControlModifier);
    EXPECT_EQ(t.form->Selection.SelRects.size(), 2);
    EXPECT_EQ(t.table->GetSelectedCells(false), (QList<int>{1002, 1003, 2002, 2003, 4005}));
    EXPECT_EQ(t.table->GetSelectedRows(false), (QList<int>{1, 2, 4}));
    EXPECT_EQ(t.table->GetSelectedCols(false), (QList<int>{2, 3, 5}));
    EXPECT_TRUE(t.table->IsCellSelected(3, 2));
    EXPECT_FALSE(t.table->IsCellSelected(4, 2));

    // Ctrl on a header adds the whole column.
    Click(g, g->CellRect(4, 0).center(), Qt::ControlModifier);
    EXPECT_EQ(t.table->GetSelectedCols(false), (QList<int>{2, 3, 4, 5}));
    EXPECT_EQ(t.table->GetSelectedRows(false), (QList<int>{1, 2, 3, 4, 5, 6}));

    // A plain click replaces everything by the one cell.
    Click(g, t.CellCenter(3, 3));
    EXPECT_EQ(t.form->Selection.SelRects.size(), 1);
    EXPECT_EQ(t.table->GetSelectedCells(false), (QList<int>{3003}));
    EXPECT_EQ(t.table->GetSelectedCells(true).size(), 6 * 4);

    // A right drag in the status column selects whole rows.
    Drag(g, t.CellCenter(0, 2), t.CellCenter(0, 4), Qt::NoModifier, Qt::RightButton);
    EXPECT_EQ(g->Selection(), (TGridRect{2, 2, 5, 4}));
    // Shift on a header while whole columns are selected extends the columns.
    Click(g, g->CellRect(3, 0).center());
    Click(g, g->CellRect(5, 0).center(), Qt::ShiftModifier);
    EXPECT_EQ(g->Selection(), (TGridRect{3, 1, 5, 6}));

    // The corner cell selects everything (its right end is the status column's sort mark).
    Click(g, g->CellRect(0, 0).topLeft() + QPoint(2, 4));
    EXPECT_EQ(g->Selection(), (TGridRect{2, 1, 5, 6}));
}

TEST(TagTable, DraggingAHeaderMovesItsColumn)
{
    TableEnv t;
    AddAlbums(t);
    t.Columns({"TPE1", "TALB", "TRCK", "TIT2"});
    t.Show();
    QList<std::pair<int, int>> moves;
    t.table->PushColumnLayoutUndo = [&moves](int from, int to) { moves << std::pair{from, to}; };
    TVkStrGrid* g = t.grid;
    Drag(g, g->CellRect(2, 0).center(), g->CellRect(4, 0).center());
    EXPECT_EQ(t.table->ColumnKey(2), "TALB");
    EXPECT_EQ(t.table->ColumnKey(4), "TPE1");
    EXPECT_EQ(t.table->GetCellText(4, t.table->RowOfNode(t.nodes[0])), "Bee");
    EXPECT_EQ(moves, (QList<std::pair<int, int>>{{2, 4}}));
    // A click without moving selects the column and moves nothing.
    Click(g, g->CellRect(3, 0).center());
    EXPECT_EQ(t.table->ColumnKey(3), "TRCK");
    EXPECT_EQ(g->Selection(), (TGridRect{3, 1, 3, 6}));
}

TEST(TagTable, ColumnMenuShowsUserFramesAndTheCommandsFollowTheColumns)
{
    TableEnv t;
    AddAlbums(t);
    t.Columns({"TPE1", "TALB"});
    t.Show();
    QMenu* trackMenu = t.form->Menu("MTrack");
    t.form->UpdateColumnActions();
    EXPECT_FALSE(trackMenu->isEnabled());
    QAction* performer = nullptr;
    QAction* producer = nullptr;
    QAction* trck = nullptr;
    for (QAction* a : t.table->FrameMenuItems()) {
        if (a->text() == "TXXX;PERFORMER" && !performer) performer = a;
        if (a->text() == "TXXX;PRODUCER" && !producer) producer = a;
        if (a->text().startsWith("TRCK") && !trck) trck = a;
    }
    ASSERT_TRUE(performer && producer && trck);   // each user frame has its own item
    t.table->PopupMenuColPopup();
    EXPECT_FALSE(trck->isChecked());
    t.grid->SetCol(3);
    trck->trigger();   // shows the track column before the current column
    EXPECT_EQ(t.table->ColumnKey(3), "TRCK");
    EXPECT_TRUE(trackMenu->isEnabled());   // the track commands follow the column at once
    producer->trigger();
    EXPECT_GE(t.table->ColumnOfKey("TXXX;PRODUCER"), 2);
    t.table->PopupMenuColPopup();
    EXPECT_TRUE(trck->isChecked());
    trck->trigger();   // hides it again
    EXPECT_EQ(t.table->ColumnOfKey("TRCK"), -1);
    EXPECT_FALSE(trackMenu->isEnabled());
}

// The album runs of a table just sorted are those of its rows in their new
// order (the sort hands over the keys it read, in its files' order).
TEST(TagTable, AlbumRunsFollowTheRowsOfANewOrder)
{
    TableEnv t;
    AddAlbums(t);
    t.Columns({"TPE1", "TALB", "TRCK", "TIT2"});
    t.grid->SortCol = t.table->ColumnOfKey("TALB");
    t.Show();
    const auto modelAt = [&](int r) -> const TTagList* {
        const TTreeNode* n = t.table->RowNode(r);
        return n ? n->Data() : nullptr;
    };
    const int rows = t.grid->RowCount();
    ASSERT_EQ(rows, 7);
    for (int r = 1; r < rows; ++r)
        for (const bool forward : {false, true})
            EXPECT_EQ(t.table->AlbumRowBound(r, false, forward), AlbumRowBound(r, false, forward, rows, 1, modelAt))
                << r << (forward ? " forward" : " back");
    const int a1 = t.table->RowOfNode(t.nodes[1]);
    EXPECT_EQ(t.table->AlbumRowBound(a1, false, true) - t.table->AlbumRowBound(a1, false, false), 2);
}

TEST(TagTable, AlbumValuesAreSharedOnlyUnderAlbumSortsAndFollowEdits)
{
    TableEnv t;
    AddAlbums(t);
    t.AddFile("a4.mp3", {"TPE1=Ant", "TPE2=Ant", "TALB=Amber", "TRCK=4/3", "TXXX;PERFORMER=Band"});
    t.Columns({"TPE1", "TALB", "TRCK", "TIT2", "TXXX;PERFORMER"});
    t.Show();
    const int artist = 2;
    t.grid->SortCol = t.table->ColumnOfKey("TALB");
    t.table->StrGridMP3Sort(false, t.grid->SortCol, false);
    EXPECT_TRUE(t.table->IsCommonValueHiding());
    const int a2 = t.table->RowOfNode(t.nodes[4]);
    EXPECT_EQ(t.table->AlbumRowBound(a2, false, false), 1);
    EXPECT_EQ(t.table->AlbumRowBound(a2, false, true), 4);
    EXPECT_TRUE(t.table->IsCommonAlbumValue(artist, a2, -1, -1));
    EXPECT_FALSE(t.table->IsCommonAlbumValue(5, a2, -1, -1));   // titles differ
    // A user frame's column shows its own values.
    EXPECT_EQ(t.table->GetCellText(6, t.table->RowOfNode(t.nodes[6])), "Band");
    // The loose file is a run of one row: nothing is shared.
    const int loose = t.table->RowOfNode(t.nodes[5]);
    EXPECT_FALSE(t.table->IsCommonAlbumValue(5, loose, -1, -1));

    // An edit made outside the table shows once its row is refreshed.
    t.table->GetRowTagList(a2)->SetValues("TPE1", "Other");
    t.table->RefreshRow(a2);
    EXPECT_FALSE(t.table->IsCommonAlbumValue(artist, a2, -1, -1));
    t.table->GetRowTagList(a2)->SetValues("TALB", "Elsewhere");
    t.table->RefreshRow(a2);
    EXPECT_EQ(t.table->AlbumRowBound(1, false, true), a2 - 1);

    // Sorted by title nothing is hidden.
    t.grid->SortCol = 5;
    t.table->StrGridMP3Sort(false, 5, false);
    EXPECT_FALSE(t.table->IsCommonValueHiding());
}

TEST(TagTable, AFreshSortMovesRowsWithTheirReadCellsAndHeights)
{
    TableEnv t;
    AddAlbums(t);
    t.Columns({"TPE1", "TALB", "TRCK", "TIT2"});
    t.Show();
    const int title = 5;
    // Cells are read in the first three rows only; one row is taller.
    t.table->ResetCellCache(-1, -1);
    for (int r = 1; r <= 3; ++r) t.table->GetCellText(title, r);
    TTreeNode* tall = t.table->RowNode(2);
    t.grid->SetRowHeights(2, 3 * t.grid->DefaultRowHeight());
    TTreeNode* current = t.table->RowNode(5);
    t.grid->SetRow(5);

    t.table->SortRows(false, -1, title);
    const QStringList ascending = t.RowNames();
    EXPECT_EQ(ascending, (QStringList{"a3.mp3", "b1.mp3", "x.mp3", "a2.mp3", "a1.mp3", "b2.mp3"}));
    int read = 0;
    for (int r = 1; r < t.grid->RowCount(); ++r) {
        // A read cell moved with its file; the others are still unread and empty.
        if (t.grid->Objects(title, r)) {
            ++read;
            EXPECT_EQ(t.grid->Cells(title, r), t.table->GetRowTagList(r)->Values("TIT2"));
        } else {
            EXPECT_TRUE(t.grid->Cells(title, r).isEmpty());
        }
        EXPECT_EQ(t.grid->RowHeights(r), t.table->RowNode(r) == tall ? 3 * t.grid->DefaultRowHeight()
                                                                       : t.grid->DefaultRowHeight());
    }
    EXPECT_EQ(read, 3);
    EXPECT_EQ(t.table->RowNode(t.grid->Row()), current);

    // Descending is the ascending order read backwards.
    t.table->SortRows(true, -1, title);
    QStringList descending = t.RowNames();
    std::reverse(descending.begin(), descending.end());
    EXPECT_EQ(descending, ascending);
    EXPECT_EQ(t.table->RowNode(t.grid->Row()), current);
    EXPECT_EQ(t.grid->RowHeights(t.table->RowOfNode(tall)), 3 * t.grid->DefaultRowHeight());
}

// The first and last pixel rows of dark ink in `r` of `image`, relative to r's
// top; ({-1, -1} when there is none). Rows dark across their whole width are
// lines of the grid, not text.
std::pair<int, int> InkRows(const QImage& image, const QRect& r)
{
    int first = -1, last = -1;
    for (int y = r.top(); y <= r.bottom(); ++y) {
        int dark = 0;
        for (int x = r.left(); x <= r.right(); ++x) dark += qGray(image.pixel(x, y)) < 128;
        if (dark == 0 || dark == r.width()) continue;
        if (first < 0) first = y - r.top();
        last = y - r.top();
    }
    return {first, last};
}

TEST(TagTable, JapaneseTextsStandOnOneLineWhetherWholeOrCutAndStayInsideTheirRow)
{
    TableEnv t;
    // The same first character whole in one cell and cut with an ellipsis in
    // the other: a text laid out on its own stood lower once cut.
    const QString kanji = QString::fromUtf8("漢");
    t.AddFile("a.mp3", {"TIT2=" + kanji, "TALB=" + kanji.repeated(30)});
    t.AddFile("b.mp3", {"TIT2=x"});
    t.Columns({"TIT2", "TALB"});
    t.Show();
    t.grid->FocusCell(t.table->ColumnOfKey("TIT2"), 2, true);   // row 1 shows its own colours
    QApplication::processEvents();
    const QImage image = t.grid->viewport()->grab().toImage();
    const int row = t.table->RowOfNode(t.nodes[0]);
    const QRect whole = t.grid->CellRect(t.table->ColumnOfKey("TIT2"), row);
    const QRect cut = t.grid->CellRect(t.table->ColumnOfKey("TALB"), row);
    // The first glyph of each cell, away from the grid's lines.
    const int glyph = QFontMetrics(t.grid->Canvas.Font).horizontalAdvance(kanji);
    const auto wholeInk = InkRows(image, QRect(whole.left() + 2, whole.top(), glyph, whole.height()));
    const auto cutInk = InkRows(image, QRect(cut.left() + 2, cut.top(), glyph, cut.height()));
    ASSERT_GE(wholeInk.first, 0);
    EXPECT_EQ(cutInk, wholeInk);
    // Neither touches the row above or below.
    EXPECT_GE(wholeInk.first, 1);
    EXPECT_LE(wholeInk.second, whole.height() - 2);
}

TEST(TagTable, TextsOfATallOrAMultiLineRowStartOnOneLineAndStayInsideTheRow)
{
    TableEnv t;
    // Each cell begins with "H": a long text with Japanese characters in its
    // first line (a taller fallback font) that wraps in a tall row, a short
    // Latin text, and a value of two lines.
    const QString longText = QString::fromUtf8("H漢字 ") + QStringLiteral("word ").repeated(30);
    t.AddFile("a.mp3", {"TIT2=" + longText, "TALB=H", "TPE1=H\nsecond line"});
    t.AddFile("b.mp3", {"TIT2=" + longText, "TALB=H", "TPE1=H\nsecond line"});
    t.AddFile("c.mp3", {"TIT2=x"});
    t.Columns({"TIT2", "TALB", "TPE1"});
    t.Show();
    const int tall = t.table->RowOfNode(t.nodes[0]);
    const int plain = t.table->RowOfNode(t.nodes[1]);
    t.grid->SetRowHeights(tall, 3 * t.grid->DefaultRowHeight());
    t.grid->FocusCell(t.table->ColumnOfKey("TIT2"), t.table->RowOfNode(t.nodes[2]), true);
    QApplication::processEvents();
    const QImage image = t.grid->viewport()->grab().toImage();
    const int glyph = QFontMetrics(t.grid->Canvas.Font).horizontalAdvance(QStringLiteral("H"));
    for (const int row : {tall, plain}) {
        std::pair<int, int> ink[3];
        const char* keys[] = {"TIT2", "TALB", "TPE1"};
        for (int i = 0; i < 3; ++i) {
            const QRect cell = t.grid->CellRect(t.table->ColumnOfKey(keys[i]), row);
            ink[i] = InkRows(image, QRect(cell.left() + 2, cell.top(), glyph, cell.height()));
            EXPECT_GE(ink[i].first, 1) << keys[i] << " row " << row;
            // No line is cut by the row's bottom: each is whole or left out.
            const auto whole = InkRows(image, QRect(cell.left() + 2, cell.top(), cell.width() - 4, cell.height()));
            EXPECT_LE(whole.second, cell.height() - 2) << keys[i] << " row " << row;
        }
        EXPECT_EQ(ink[0].first, ink[1].first) << "row " << row;
        EXPECT_EQ(ink[2].first, ink[1].first) << "row " << row;
    }
    // The tall row shows the second line of the two-line value and more than
    // one line of the wrapped text.
    const QRect value = t.grid->CellRect(t.table->ColumnOfKey("TPE1"), tall);
    const auto valueInk = InkRows(image, QRect(value.left() + 2, value.top(), value.width() - 4, value.height()));
    const int line = QFontMetrics(t.grid->Canvas.Font).height();
    EXPECT_GT(valueInk.second - valueInk.first, line);
    const QRect wrapped = t.grid->CellRect(t.table->ColumnOfKey("TIT2"), tall);
    const auto wrappedInk = InkRows(image, QRect(wrapped.left() + 2, wrapped.top(), wrapped.width() - 4, wrapped.height()));
    EXPECT_GT(wrappedInk.second - wrappedInk.first, 2 * line);
}

// Pictures of the table for a person to look at: set ORV_GRAB to a file-name prefix.
TEST(TagTableLook, GrabsTheTable)
{
    if (qEnvironmentVariableIsEmpty("ORV_GRAB")) GTEST_SKIP();
    const QString prefix = qEnvironmentVariable("ORV_GRAB");
    TableEnv t;
    AddAlbums(t);
    for (int i = 1; i <= 9; ++i)
        t.AddFile(QStringLiteral("c%1.mp3").arg(i), {"TPE1=Cat Trio", "TPE2=Cat Trio", "TALB=Crimson", QStringLiteral("TRCK=%1/9").arg(i),
                                                     QStringLiteral("TIT2=Song number %1 with a rather long title").arg(i),
                                                     "TCON=(17)", "TDRC=2001", "File_Size=4012345"});
    // The real fixtures, read from their files.
    TFileBrowser* browser = FileBrowserOf(*t.form);
    browser->OpenPath(QString::fromLocal8Bit(qgetenv("ORV_FIXTURES")), false, false, true);
    QElapsedTimer timer;
    timer.start();
    while (browser->Opening().IsReading() && timer.elapsed() < 20000) QApplication::processEvents(QEventLoop::AllEvents, 20);
    QList<TTreeNode*> all;
    t.tree->CollectChildFileNodes(t.tree->RootNode(), all);
    t.table->ShowFileList(all, false, true);
    t.grid->SortCol = t.table->ColumnOfKey("TALB");
    t.table->StrGridMP3Sort(false, t.grid->SortCol, false);
    TVkStrGrid* g = t.grid;
    Click(g, t.CellCenter(7, 3));
    Click(g, t.CellCenter(8, 6), Qt::ControlModifier);
    QApplication::processEvents();
    t.form->grab().save(prefix + QStringLiteral("table.png"));
    QMenu* col = t.form->Menu("PopupMenuCol");
    t.table->PopupMenuColPopup();
    col->popup(QPoint(0, 0));
    QApplication::processEvents();
    col->grab().save(prefix + QStringLiteral("columnmenu.png"));
    col->hide();
}

// With the automatic row height, a file of several tracks (a cue sheet's
// image) is as many lines high, in a table large enough to read its files on
// several threads as in a small one; turned off, every row has the default height.
TEST(TagTable, AutomaticRowHeightsFollowEachFilesTrackCount)
{
    for (const int files : {5, 20000}) {
        TableEnv t;
        for (int i = 0; i < files; ++i) {
            TTreeNode* n = t.AddFile(QStringLiteral("f%1.mp3").arg(i, 5, 10, QLatin1Char('0')), {});
            if (i % 997 == 3) n->Data()->TrackCount = quint16(2 + i % 3);
        }
        QAction* automatic = t.form->Action(QStringLiteral("ActionAutoRowHeight"));
        ASSERT_TRUE(automatic->isChecked());
        t.Show();
        const int line = QFontMetrics(t.grid->Font).height();
        const auto heightsFollowTracks = [&](bool on) {
            for (int r = 1; r < t.grid->RowCount(); ++r) {
                const int tracks = t.table->GetRowTagList(r)->TrackCount;
                const int expected = on && tracks >= 2 ? line * tracks : t.grid->DefaultRowHeight();
                if (t.grid->RowHeights(r) != expected) return r;
            }
            return 0;
        };
        EXPECT_EQ(heightsFollowTracks(true), 0) << files << " files: the first row that differs";
        automatic->trigger();   // the command, as its menu item gives it, turns it off
        EXPECT_FALSE(automatic->isChecked());
        EXPECT_EQ(heightsFollowTracks(false), 0) << files << " files, turned off";
    }
}

// An order made ahead serves the showing it was made for only: when that
// showing needs no sort (the same files are shown already), a later sort of
// the same rows reads the files as they are then, not as the order was made.
TEST(TagTable, AnOrderMadeAheadAndNotUsedByItsShowingIsNotTakenLater)
{
    TableEnv t;
    AddAlbums(t);
    t.Show();
    ASSERT_EQ(t.RowNames(), (QStringList{"a1.mp3", "a2.mp3", "a3.mp3", "b1.mp3", "b2.mp3", "x.mp3"}));
    // The files shown, listed in the rows' order.
    QList<TTreeNode*> files;
    for (int r = 1; r < t.grid->RowCount(); ++r) files << t.table->RowNode(r);
    t.table->ShowFileList(files, false, false);
    bool made = false;
    ASSERT_TRUE(t.table->SortAhead(files, [&] { made = true; }));
    ASSERT_TRUE(PumpUntil([&] { return made; }, 5000));
    t.table->ShowFileList(files, false, false);   // the same files: no sort
    // b2's album now sorts it first.
    t.nodes[0]->Data()->SetValues("TALB", "Aardvark");
    t.table->SortRows(t.grid->SortReverse, -1, -1);
    EXPECT_EQ(t.RowNames(), (QStringList{"b2.mp3", "a1.mp3", "a2.mp3", "a3.mp3", "b1.mp3", "x.mp3"}));
}
