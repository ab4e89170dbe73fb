// Copy, cut and paste on the tag table, the selection commands and the fill
// handle, on made-up files shown in a real main window.
#include "support/testsupport.h"
#include "ui/clipboard/tableclipboard.h"
#include "ui/edit/editenv.h"
#include "ui/editors/celleditors.h"

#include <QClipboard>
#include <QMimeData>

namespace {

// The edit environment plus the main window's clipboard handler, with keyboard focus on the tag
// grid, so each test drives copy, cut and paste by action name through the same path as the menu.
struct ClipEnv : EditEnv {
    TTableClipboard* clip = nullptr;
    ClipEnv()
    {
        // Looked up from the window rather than made here, so a test can reach its hooks, such as
        // PastePicture below.
        clip = TTableClipboard::Of(*form);
        // Paste follows focus: the sub-grid test moves focus to the pair grid to make a paste land
        // there, so the main grid holds it by default.
        grid->setFocus();
    }
    // The one system clipboard of the process; a test reads back only what it last put there.
    static QClipboard* Board() { return QGuiApplication::clipboard(); }
    // Puts plain text alone on the clipboard, then pastes into whatever selection is current at
    // that moment.
    void PasteText(const QString& text)
    {
        Board()->setText(text);
        Run("ActionPaste");
    }
};

} // namespace

TEST(TableCopy, SelectionBecomesTabSeparatedLinesWithOptionalTitles)
{
    ClipEnv e;
    e.AddFile("a.mp3", {"TIT2=one", "TPE1=x y"});
    e.AddFile("b.mp3", {"TIT2=two", "TPE1="});
    e.Show({"TIT2", "TPE1"});
    const int tit2 = e.Col("TIT2"), tpe1 = e.Col("TPE1");
    // Rows 1 to 2 across both columns: each row becomes one line ending in CR LF, cells are split
    // by TAB, and an empty cell still leaves its TAB.
    e.Select(tit2, 1, tpe1, 2);
    e.Run("ActionCopy");
    EXPECT_EQ(e.Board()->text(), "one\tx y\r\ntwo\t\r\n");
    // With titles, one extra line comes first: one TAB for two columns and a non-empty first
    // title, then the same data lines.
    e.Run("ActionCopyWithFixed");
    const QString titled = e.Board()->text();
    EXPECT_TRUE(titled.endsWith("\r\none\tx y\r\ntwo\t\r\n")) << titled.toStdString();
    EXPECT_EQ(titled.section("\r\n", 0, 0).count(u'\t'), 1);
    EXPECT_FALSE(titled.section("\r\n", 0, 0).section(u'\t', 0, 0).isEmpty());
}

TEST(TableCopy, CopyAndPasteGiveBackQuotesTabsLineBreaksAndJapanese)
{
    ClipEnv e;
    // Each value needs quoting on copy (a quote, a TAB, a CR LF) or is wide or half-width
    // Japanese, so the paste proves the quoting is undone.
    const QString titles[] = {"say \"hi\"", "tab\there", "日本語のタイトル"};
    const QString comments[] = {"line one\r\nline two", "\"quoted\"", "ｶﾞｷﾞ half"};
    for (int i = 0; i < 3; ++i)
        e.AddFile(QStringLiteral("s%1.mp3").arg(i), {"TIT2=" + titles[i], "COMM=" + comments[i]});
    // Three empty files to receive the paste.
    for (int i = 3; i < 6; ++i) e.AddFile(QStringLiteral("s%1.mp3").arg(i), {});
    e.Show({"TIT2", "COMM"});
    const int tit2 = e.Col("TIT2"), comm = e.Col("COMM");
    e.Select(tit2, 1, comm, 3);
    e.Run("ActionCopy");
    // A single cell is only the anchor: the copied three rows by two columns spread from it, and
    // the selection grows to cover rows 4 to 6.
    e.Select(tit2, 4, tit2, 4);
    e.Run("ActionPaste");
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(e.M(4 + i).Values("TIT2"), titles[i]) << i;
        EXPECT_EQ(e.M(4 + i).Values("COMM"), comments[i]) << i;
    }
    EXPECT_EQ(e.grid->Selection(), GridRect(tit2, 4, comm, 6));
}

TEST(TableCut, ClearsTheEditableCellsAsOneUndoStep)
{
    ClipEnv e;
    e.AddAlbum("A", 3);
    e.Show({"TIT2", "STAT_CTIME"});
    const int tit2 = e.Col("TIT2"), ctime = e.Col("STAT_CTIME");
    // The selection takes in the creation-time column, which the file cannot take a value for.
    e.Select(tit2, 1, ctime, 3);
    e.Run("ActionCut");
    // The clipboard gets the whole selection, the read-only column too.
    EXPECT_TRUE(e.Board()->text().startsWith("A1\t"));
    // Column joins the values with spaces: three empty titles give two spaces.
    EXPECT_EQ(e.Column("TIT2", 1, 3), "  ");
    EXPECT_TRUE(e.env.Asked.isEmpty());   // the creation time is left alone without a word
    // One undo brings back all three titles.
    e.Run("ActionUndo");
    EXPECT_EQ(e.Column("TIT2", 1, 3), "A1 A2 A3");
}

TEST(TablePaste, ASingleValueFillsEverySelectedCellAndOneUndoTakesItBack)
{
    ClipEnv e;
    e.AddAlbum("A", 4);
    e.Show({"TIT2", "TPE1"});
    const int tit2 = e.Col("TIT2"), tpe1 = e.Col("TPE1");
    e.Select(tit2, 1, tpe1, 3);
    // One value with a trailing CR LF still counts as one cell; it fills all three rows of both
    // columns, and row 4 is left alone.
    e.PasteText("v\r\n");
    EXPECT_EQ(e.Column("TIT2", 1, 4), "v v v A4");
    EXPECT_EQ(e.Column("TPE1", 1, 4), "v v v ");
    e.Run("ActionUndo");
    EXPECT_EQ(e.Column("TIT2", 1, 4), "A1 A2 A3 A4");
    EXPECT_EQ(e.Column("TPE1", 1, 4), "   ");
}

TEST(TablePaste, ASingleValueReachesEveryRangeOfASeveralRangeSelection)
{
    ClipEnv e;
    e.AddAlbum("A", 5);
    e.Show({"TIT2", "TPE1"});
    const int tit2 = e.Col("TIT2"), tpe1 = e.Col("TPE1");
    e.Select(tit2, 1, tit2, 2);
    // Stores the current selection as one range before the next one is made.
    e.table->AddSelectionRect();
    e.Select(tpe1, 4, tpe1, 5);
    e.table->AddSelectionRect();
    // Both stored ranges get the value; the cells between them keep theirs.
    e.PasteText("w");
    EXPECT_EQ(e.Column("TIT2", 1, 5), "w w A3 A4 A5");
    EXPECT_EQ(e.Column("TPE1", 1, 5), "   w w");
}

TEST(TablePaste, TablesStartAtTheAnchorRepeatOneRowAndNeverGrowTheTable)
{
    ClipEnv e;
    e.AddAlbum("A", 4);
    e.Show({"TIT2", "TPE1"});
    const int tit2 = e.Col("TIT2"), tpe1 = e.Col("TPE1");
    // A row of two cells over three selected rows.
    e.Select(tit2, 1, tit2, 3);
    // One row of two cells is repeated over the three selected rows and also fills the column
    // right of the one that was selected.
    e.PasteText("t\tp\r\n");
    EXPECT_EQ(e.Column("TIT2", 1, 4), "t t t A4");
    EXPECT_EQ(e.Column("TPE1", 1, 4), "p p p ");
    // Five rows of three cells at the second-last row: two rows, two columns stored.
    e.Select(tit2, 3, tit2, 3);
    // Anchored at row 3 of four, only rows 3 and 4 and the two shown columns take values; the rest
    // of the pasted table is dropped.
    e.PasteText("1\ta\tx\n2\tb\tx\n3\tc\tx\n4\td\tx\n5\te\tx\n");
    EXPECT_EQ(e.Column("TIT2", 1, 4), "t t 1 2");
    EXPECT_EQ(e.Column("TPE1", 1, 4), "p p a b");
    // Header row plus the four files: the paste added no rows.
    EXPECT_EQ(e.grid->RowCount(), 5);
    EXPECT_EQ(e.grid->Selection(), GridRect(tit2, 3, tpe1, 4));
}

TEST(TablePaste, NeverChangesACellTheFileCannotTakeNorNamesAFileOutsideItsFolder)
{
    ClipEnv e;
    e.AddFile("a.mp3", {"TIT2=old", "PCNT=7"});
    e.AddFile("b.mp3", {"TIT2=old"});
    e.Show({"TIT2", "PCNT", "File_Name"});
    const int tit2 = e.Col("TIT2"), pcnt = e.Col("PCNT"), name = e.Col("File_Name");
    ASSERT_GT(name, 0);
    e.Select(tit2, 1, tit2, 1);
    // Only the titles change; the counter keeps 7 in the file and in its cell, and neither file
    // name changes, whether the pasted name climbs out of the folder or points into a subfolder.
    e.PasteText("new\t99\t../../etc/evil\r\nnew2\t98\tsub/dir\r\n");
    EXPECT_EQ(e.Column("TIT2", 1, 2), "new new2");
    EXPECT_EQ(e.M(1).Values("PCNT"), "7");
    EXPECT_EQ(e.M(1).Values("File_Name"), "a");
    EXPECT_EQ(e.M(2).Values("File_Name"), "b");
    EXPECT_EQ(e.grid->Cells(pcnt, 1), "7");
}

TEST(TablePaste, PlainLinesIntoACommentCellAskWhetherToKeepThemInOneCell)
{
    ClipEnv e;
    e.AddAlbum("A", 4);
    e.Show({"TIT2", "COMM"});
    const int tit2 = e.Col("TIT2"), comm = e.Col("COMM");
    // With the answer No, the three lines stay in the one comment cell, joined with CR LF, and
    // rows 2 to 4 stay empty.
    e.env.Answer(mrNo);
    e.Select(comm, 1, comm, 1);
    e.PasteText("x\ny\nz\n");
    ASSERT_EQ(e.env.Asked.size(), 1);
    EXPECT_EQ(e.M(1).Values("COMM"), "x\r\ny\r\nz\r\n");
    EXPECT_EQ(e.Column("COMM", 2, 4), "  ");
    // With Yes, the lines go one per row; row 4 keeps its empty comment.
    e.env.Answer(mrYes);
    e.PasteText("x\ny\nz\n");
    EXPECT_EQ(e.Column("COMM", 1, 4), "x y z ");
    // A title column takes one line per row without asking.
    e.Select(tit2, 1, tit2, 1);
    // A title column is not asked about, so the count of questions stays at two.
    e.PasteText("p\nq\n");
    EXPECT_EQ(e.env.Asked.size(), 2);
    EXPECT_EQ(e.Column("TIT2", 1, 3), "p q A3");
}

TEST(TablePaste, SpreadsheetAndWebPagePayloadsFillTheTable)
{
    ClipEnv e;
    for (int i = 0; i < 6; ++i) e.AddFile(QStringLiteral("f%1.mp3").arg(i), {});
    e.Show({"TRCK", "TIT2", "TPE1", "COMM"});
    const int trck = e.Col("TRCK");
    // Ownership passes to the clipboard through setMimeData, so no delete follows.
    auto* mime = new QMimeData;
    // A spreadsheet payload sits beside HTML and plain text; the fixtures decide the values, and
    // the pasted range begins at track number of row 1.
    mime->setData("application/x-openoffice-embed-source-xml;windows_formatname=\"Star Embed Source (XML)\"", "PK");
    mime->setData("text/html", ReadAll(FixturePath("clipboard/calc_range.html")));
    mime->setData("text/plain", ReadAll(FixturePath("clipboard/calc_range.txt")));
    e.Board()->setMimeData(mime);
    e.Select(trck, 1, trck, 1);
    e.Run("ActionPaste");
    EXPECT_EQ(e.M(1).Values("TIT2"), "Title");
    EXPECT_EQ(e.M(2).Values("TRCK"), "1");
    EXPECT_FALSE(e.M(2).Values("TIT2").isEmpty());
    // The Japanese title may land on row 4 or row 5; either is accepted.
    EXPECT_TRUE(e.M(5).Values("TIT2").contains(QStringLiteral("日本語")) ||
                e.M(4).Values("TIT2").contains(QStringLiteral("日本語")));
    e.Run("ActionUndo");
    // One undo empties the titles of all six rows.
    for (int r = 1; r <= 6; ++r) EXPECT_EQ(e.M(r).Values("TIT2"), "") << r;
}

TEST(TablePaste, APictureAloneGoesToThePictureCommand)
{
    ClipEnv e;
    e.AddAlbum("A", 1);
    e.Show({"TIT2"});
    int taken = 0;
    // Stands in for the picture command with a counter, so the test sees only whether the paste
    // was handed to it.
    e.clip->PastePicture = [&taken] { ++taken; };
    QImage img(4, 4, QImage::Format_RGB32);
    img.fill(Qt::red);
    e.Board()->setImage(img);
    QAction* show = e.form->Action(QStringLiteral("ActionShowPicture"));
    // Folds the artwork panel first, so the paste has something to unfold.
    show->setChecked(false);
    e.form->ActionShowPictureExecute(show);
    e.Run("ActionPaste");
    EXPECT_EQ(taken, 1);
    // An image alone puts nothing into the cells.
    EXPECT_EQ(e.M(1).Values("TIT2"), "A1");
    // The folded artwork panel unfolds so the user sees where the picture went.
    EXPECT_TRUE(show->isChecked());
    EXPECT_FALSE(e.form->Panes.Picture.Content->isHidden());
}

TEST(SelectCommands, SelectAlbumTakesTheRunAroundTheCurrentRowAndSelectAllTheTable)
{
    ClipEnv e;
    e.AddAlbum("A", 2);
    e.AddAlbum("B", 3);
    e.AddAlbum("C", 1);
    e.Show({"TIT2", "TPE1"});
    const int tit2 = e.Col("TIT2");
    // Row 4 lies in album B, which covers rows 3 to 5.
    e.grid->FocusCell(tit2, 4, true);
    e.Run("ActionSelectAlbum");
    EXPECT_EQ(e.grid->Selection(), GridRect(tit2, 3, tit2, 5));
    // The album selection is stored as one range.
    EXPECT_EQ(e.form->Selection.SelRects.size(), 1);
    e.grid->FocusCell(tit2, 6, true);
    e.Run("ActionSelectAlbum");
    // Album C has one track, so its row alone is selected.
    EXPECT_EQ(e.grid->Selection(), GridRect(tit2, 6, tit2, 6));
    e.Run("ActionSelectAll");
    EXPECT_TRUE(e.form->Selection.SelRects.isEmpty());
    // Select all stores no ranges and spans column 2 to the last column over all six rows.
    EXPECT_EQ(e.grid->Selection(), GridRect(2, 1, e.grid->ColCount() - 1, 6));
}

TEST(FillHandle, DoubleClickFillsToTheEndOfTheAlbumAndTheHintShowsTheValue)
{
    ClipEnv e;
    e.AddAlbum("A", 4);
    e.AddAlbum("B", 2);
    e.Show({"TIT2", "TRCK"});
    const int tit2 = e.Col("TIT2"), trck = e.Col("TRCK");
    QString hint;
    // Dragging the TIT2 handle from row 2 toward row 4, the hint at row 3 shows the value being
    // copied.
    e.grid->OnFillHint(e.grid, 0, GridRect(tit2, 2, tit2, 2), GridRect(tit2, 2, tit2, 4), tit2, 3, hint);
    EXPECT_EQ(hint, "A2");
    // Two track-number rows as the source give a series hint instead of one value.
    e.grid->OnFillHint(e.grid, 0, GridRect(trck, 2, trck, 3), GridRect(trck, 2, trck, 4), trck, 4, hint);
    EXPECT_EQ(hint, "AUTO↑↓");
    e.grid->OnFillHint(e.grid, 0, GridRect(1, 2, 1, 2), GridRect(1, 2, 1, 4), 1, 3, hint);
    EXPECT_EQ(hint, "");
    e.Select(tit2, 2, tit2, 2);
    // A double-click fills down to row 4, the last row of album A, leaving album B alone, and
    // selects the filled range.
    e.grid->OnFillDblClick(e.grid, GridRect(tit2, 2, tit2, 2));
    EXPECT_EQ(e.Column("TIT2", 1, 6), "A1 A2 A2 A2 B1 B2");
    EXPECT_EQ(e.grid->Selection(), GridRect(tit2, 2, tit2, 4));
}

TEST(SubGridClipboard, APasteFillsTheSubGridAndLeavesTheUsersClipboardAsItWas)
{
    ClipEnv e;
    e.AddFile("a.mp3", {"TIT2=t", "TIPL=a=1\r\nb=2"}, 0x0401);
    e.Show({"TIT2", "TIPL"});
    e.grid->FocusCell(e.Col("TIPL"), 1, true);
    e.Run("ActionEditCell");
    QApplication::processEvents();
    TCellEditors* editors = TCellEditors::Of(*e.form);
    ASSERT_EQ(editors->ActiveEditor(), editors->StrGridDbl);
    TVkStrGrid* g = editors->StrGridDbl;
    const int rows = g->RowCount();
    g->setFocus();
    // The paste starts at the last row of the pair grid.
    g->FocusCell(0, g->RowCount() - 1, true);
    const int start = g->Row();
    auto* mime = new QMimeData;
    mime->setData("text/html", "<table><tr><td>html</td></tr></table>");
    // Only the plain text reaches the cells: the pair grid shows its two-column lines, not the
    // HTML.
    mime->setData("text/plain", "role\tname\r\nrole2\tname2\r\n");
    e.Board()->setMimeData(mime);
    e.Run("ActionPaste");
    EXPECT_EQ(g->Cells(0, start), "role");
    EXPECT_EQ(g->Cells(1, start), "name");
    EXPECT_EQ(g->Cells(1, start + 1), "name2");
    EXPECT_GE(g->RowCount(), std::max(rows, start + 2));   // the pair list grows
    // After the paste the clipboard still holds both the HTML and the same text the user put
    // there.
    ASSERT_NE(e.Board()->mimeData(), nullptr);
    EXPECT_TRUE(e.Board()->mimeData()->hasHtml());
    EXPECT_EQ(e.Board()->text(), "role\tname\r\nrole2\tname2\r\n");
}

TEST(SelectCommands, SelectAlbumWithAnOpenEditorWidensItsRowsUnlessTheColumnDiffersPerTrack)
{
    ClipEnv e;
    e.AddAlbum("A", 3, {"1", "2", "3"});
    e.Show({"TIT2", "TRCK"});
    const int tit2 = e.Col("TIT2"), trck = e.Col("TRCK");
    e.grid->FocusCell(trck, 2, true);
    e.Run("ActionEditCell");
    ASSERT_TRUE(TCellEditors::Of(*e.form)->IsOpen());
    // Track numbers differ per track, so with the editor open the selection and the edit range
    // both stay on row 2.
    e.Run("ActionSelectAlbum");
    EXPECT_EQ(e.grid->Selection(), GridRect(trck, 2, trck, 2));
    EXPECT_EQ(e.form->Edit.EditEndRow, 2);
    EXPECT_EQ(e.form->Selection.SelRects.size(), 1);
    // Closes the editor so the second half starts with none open.
    TCellEditors::Of(*e.form)->Cancel();

    // Drops the range stored by the first half.
    e.table->ClearSelectionLists();
    e.grid->FocusCell(tit2, 2, true);
    e.Run("ActionEditCell");
    ASSERT_TRUE(TCellEditors::Of(*e.form)->IsOpen());
    e.Run("ActionSelectAlbum");
    EXPECT_EQ(e.grid->Selection(), GridRect(tit2, 1, tit2, 3));
    // The edit range covers rows 1 to 3, whichever of the two fields holds which end.
    EXPECT_EQ(std::min(e.form->Edit.EditRow, e.form->Edit.EditEndRow), 1);
    EXPECT_EQ(std::max(e.form->Edit.EditRow, e.form->Edit.EditEndRow), 3);
}
