// The sub-grids that edit list values in place: name = value rows (people
// lists, chapters with their start times) and one row per track of a
// multi-track file. Each sub-cell is edited by a small editor placed over it
// (a line edit, or the time editor in a chapter's time column); it writes
// back into its sub-cell when it closes, and the whole list is written to
// the tag table when the sub-grid's edit commits.
#include "controls/celldraw.h"
#include "controls/messagedialogs.h"
#include "controls/vkstrgrid.h"
#include "model/editing/editorsizing.h"
#include "model/editing/editmask.h"
#include "model/editing/timetext.h"
#include "model/frames/tagframe.h"
#include "settings/optionstore.h"
#include "tag/id3/id3types.h"
#include "ui/editors/celleditors.h"
#include "ui/editors/maskedit.h"
#include "ui/main/formmain.h"
#include "ui/table/tagtable.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QStyle>
#include <QToolButton>

namespace {

// This is the row heading of the single row that holds one value for all tracks; fillTrackGrid,
// toggleTrackRows and drawTrackCell use it.
const QString kCommon = QStringLiteral("共通");
// The per-track grid's corner shows this only for switchable values; a click on the corner then
// toggles between one common row and one row per track.
const QString kSwitch = QStringLiteral("SW");

// A column whose heading begins with "Time" holds chapter start times, which are edited with the
// chapter time mask.
bool isTimeHeading(const QString& heading) { return heading.startsWith(QLatin1String("Time")); }

} // namespace

void TCellEditors::setupSubGrids()
{
    // StrGridDbl is built with no fixed column, for name = value pairs. StrGrid1 is built with one
    // fixed column, for track numbers. Both have one heading row.
    auto make = [this](int fixedCols) {
        auto* g = new TVkStrGrid(&FForm);
        g->SetColCount(2);
        g->SetRowCount(2);
        g->SetFixedRows(1);
        g->SetFixedCols(fixedCols);
        g->SetOptions(goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goRangeSelect | goColSizing |
                      goTabs | goThumbTracking);
        // The row height is the font's line height plus 4 pixels of padding.
        g->SetDefaultRowHeight(QFontMetrics(g->font()).height() + 4);
        g->FillMode = fmVertical;
        // Floating over the table, the grid shows no band of the window's
        // colour below its last row.
        g->ColorBeyondCells = true;
        g->SetSortEnabled(false);
        g->Hint = HintSubGrid;
        g->setFocusPolicy(Qt::StrongFocus);
        g->hide();
        // Key and mouse events of the grid and its viewport pass through this object's
        // eventFilter.
        g->installEventFilter(this);
        g->viewport()->installEventFilter(this);   // the close button follows the cells' right edge
        g->OnFill = [](TVkGridModel* sender, TShiftState shift, TGridRect base, TGridRect range) {
            sender->FillAuto(shift, base, range);
        };
        g->OnFillHint = [](TVkGridModel* sender, TShiftState shift, TGridRect base, TGridRect range, int c, int r,
                           QString& hint) { sender->FillHint(shift, base, range, c, r, hint); };
        // FLastUpCol and FLastUpRow hold the previous release. They start at -999, which no cell
        // matches, so the first release opens nothing. Releases on (1,3) and then (1,3) open the
        // editor; (1,3) and then (1,4) do not.
        g->OnMouseUp = [this, g](TGridModel*, TMouseButton, TShiftState, int x, int y) {
            // A second release on the same sub-cell opens its editor.
            const TGridCoord cell = g->MouseToCell(x, y);
            if (cell.X == FLastUpCol && cell.Y == FLastUpRow) BeginSubGridEdit(g, cell.X, cell.Y);
            FLastUpCol = cell.X;
            FLastUpRow = cell.Y;
        };
        g->OnTopLeftChanged = [this, g](TGridModel*) {
            if (FSubGrid != g || !OpenSubEditor()) return;
            // When the edited row leaves the visible rows, the focus goes to the grid. Otherwise
            // the open editor moves with its cell.
            if (FSubRow < g->TopRow() || FSubRow > g->TopRow() + g->VisibleRowCount()) SetFocusSafe(g);
            else if (QWidget* sub = OpenSubEditor()) sub->move(g->CellRect(FSubCol, FSubRow).topLeft());
        };
        return g;
    };
    StrGridDbl = make(0);
    StrGrid1 = make(1);
    // The pop-up menu of both sub-grids: the clipboard commands, and for the
    // pair list a row inserted before the current one.
    for (TVkStrGrid* g : {StrGridDbl, StrGrid1}) {
        g->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(g, &QWidget::customContextMenuRequested, this, [this, g](const QPoint& pos) {
            // The menu is built anew on each request and exec blocks until it closes, so the
            // insert action lives only as long as that menu.
            QMenu menu(g);
            for (const char* name : {"ActionCopy", "ActionCut", "ActionPaste"})
                if (QAction* a = FForm.Action(QString::fromLatin1(name))) menu.addAction(a);
            menu.addSeparator();
            QAction* insert = menu.addAction(QStringLiteral("行挿入(&I)"));
            // Only the pair list gets the insert command. The per-track grid's rows are set by the
            // track count.
            insert->setVisible(g == StrGridDbl);
            connect(insert, &QAction::triggered, this, [this] { InsertRow2Click(); });
            menu.exec(g->mapToGlobal(pos));
        });
    }
    // The pair list always ends with an empty row to type into.
    StrGridDbl->OnClick = [this](TGridModel*) {
        // A click on the last row appends a cleared row. For example, with 5 rows a click on row 4
        // gives 6 rows, so an empty row always follows the clicked one.
        if (StrGridDbl->Row() == StrGridDbl->RowCount() - 1) {
            StrGridDbl->SetRowCount(StrGridDbl->RowCount() + 1);
            StrGridDbl->ClearRow(StrGridDbl->RowCount() - 1);
        }
    };
    auto headingClick = [this](TGridModel* sender, int col, int row) {
        // Only the corner cell (0,0) acts. On the pair list it converts chapter times when a frame
        // rate is known. On the per-track grid it toggles the rows, and only while the corner
        // shows kSwitch.
        if (row != 0 || col != 0) return;
        if (sender == StrGridDbl && FChoice.FrameRateTag > 0) convertChapterTimes();
        else if (sender == StrGrid1 && StrGrid1->Cells(0, 0) == kSwitch) toggleTrackRows();
    };
    StrGridDbl->OnFixedCellClick = headingClick;
    StrGrid1->OnFixedCellClick = headingClick;
    // The per-track grid draws its track numbers itself: the current track's
    // number is highlighted. The grid repaints the fixed cells of the rows a
    // move of the current cell leaves and enters, so the mark follows it.
    StrGrid1->DefaultDrawing = false;
    StrGrid1->OnDrawCell = [this](TGridModel*, int c, int r, const QRect& rect, TGridDrawState s) {
        drawTrackCell(c, r, rect, s);
    };

    // The sub-editors start as children of StrGridDbl. BeginSubGridEdit moves the chosen one into
    // the viewport of the grid being edited, so one set of editors serves both grids.
    Edit2 = new QLineEdit(StrGridDbl);
    Edit2->hide();
    Edit2->installEventFilter(this);
    Memo2 = new QPlainTextEdit(StrGridDbl);
    Memo2->setToolTip(HintMultiValue);
    Memo2->hide();
    Memo2->installEventFilter(this);
    SubGenre = new QComboBox(StrGridDbl);
    SubGenre->setEditable(true);
    SubGenre->setInsertPolicy(QComboBox::NoInsert);
    SubGenre->setMaxVisibleItems(16);
    SubGenre->setToolTip(HintGenre);
    SubGenre->completer()->setCompletionMode(QCompleter::InlineCompletion);
    SubGenre->completer()->setCaseSensitivity(Qt::CaseInsensitive);
    SubGenre->hide();
    // For the combo box, the filter sits on its line edit, because that is where the keys arrive.
    SubGenre->lineEdit()->installEventFilter(this);
    SubTimeEdit = new TMaskEdit(StrGridDbl);
    SubTimeEdit->SetMask(MaskChapterTime);
    SubTimeEdit->hide();
    SubTimeEdit->installEventFilter(this);
    SpeedButtonClose = new QToolButton(StrGridDbl);
    SpeedButtonClose->setText(QStringLiteral("×"));
    SpeedButtonClose->setToolTip(QStringLiteral("閉じる(編集確定)"));
    // With no focus of its own, a click on the button leaves the focus where it is. The click then
    // commits the whole edit through Commit.
    SpeedButtonClose->setFocusPolicy(Qt::NoFocus);
    SpeedButtonClose->hide();
    connect(SpeedButtonClose, &QToolButton::clicked, this, [this] { Commit(); });
}

void TCellEditors::InsertRow2Click()
{
    TVkStrGrid* g = StrGridDbl;
    // An open sub-editor writes back first, so its text lands in its own cell before the rows
    // shift.
    if (OpenSubEditor()) EndSubGridEdit();
    // qMax keeps the insertion below the heading row: with row 0 current, the row is inserted at
    // 1.
    const int row = qMax(g->FixedRows(), g->Row());
    g->InsertRow(row);
    g->ClearRow(row);
    g->FocusCell(g->Col(), row, true);
    g->InvalidateGrid();
}

QStringList TCellEditors::column(TVkStrGrid* grid, int col) const
{
    QStringList out;
    // Heading rows are skipped, so the list holds only the values.
    for (int r = grid->FixedRows(); r < grid->RowCount(); ++r) out << grid->Cells(col, r);
    return out;
}

void TCellEditors::fillPairGrid()
{
    TVkStrGrid* g = StrGridDbl;
    // The undo history of a previous edit does not carry over into this list.
    g->ClearUndo();
    // The count is the heading, one row per pair, and one empty row to type into; 3 pairs give 5
    // rows.
    g->SetRowCount(int(FChoice.Names.size()) + 2);
    // Every row, the heading included, is cleared, because the grid is reused from edit to edit.
    for (int r = 0; r < g->RowCount(); ++r) g->ClearRow(r);
    g->SetCells(0, 0, FChoice.Heading0);
    g->SetCells(1, 0, FChoice.Heading1);
    for (int i = 0; i < FChoice.Names.size(); ++i) {
        g->SetCells(0, i + 1, FChoice.Names[i]);
        // Values is read in step with Names, so it needs at least as many entries as Names.
        g->SetCells(1, i + 1, FChoice.Values[i]);
    }
    // With no pairs, the 2 rows become 3: the heading and two empty rows.
    if (FChoice.Names.isEmpty()) g->SetRowCount(3);
    g->FocusCell(0, 1, true);
    g->SetTopRow(1);
}

void TCellEditors::fillTrackGrid()
{
    TVkStrGrid* g = StrGrid1;
    g->ClearUndo();
    const int n = FChoice.TrackCount;
    g->SetRowCount(n + 1);
    for (int r = 0; r < g->RowCount(); ++r) g->ClearRow(r);
    // kSwitch goes into the corner only for switchable values, which is what lets headingClick
    // toggle the rows.
    g->SetCells(0, 0, FChoice.Switchable ? kSwitch : QString());
    g->SetCells(1, 0, FChoice.Heading1);
    for (int r = 1; r <= n; ++r) {
        g->SetCells(0, r, QString::number(r));
        // value() yields an empty string for tracks beyond the end of Values.
        g->SetCells(1, r, FChoice.Values.value(r - 1));
    }
    // One value over several tracks is shown as a single common row. With TrackCount 4 and one
    // value, the grid has 2 rows: the heading, and kCommon holding that value.
    if (FChoice.Values.size() == 1 && n > 1) {
        g->SetRowCount(2);
        g->SetCells(0, 1, kCommon);
    }
    g->FocusCell(1, 1, true);
}

void TCellEditors::toggleTrackRows()
{
    TVkStrGrid* g = StrGrid1;
    const int n = FChoice.TrackCount;
    // Two rows means the common view. When expanding, every track row from 2 on that is empty
    // takes row 1's value; rows that still hold text keep it.
    if (g->RowCount() == 2) {
        g->SetRowCount(n + 1);
        for (int r = 1; r <= n; ++r) {
            g->SetCells(0, r, QString::number(r));
            if (r >= 2 && g->Cells(1, r).isEmpty()) g->SetCells(1, r, g->Cells(1, 1));
        }
    } else {
        // Collapsing keeps row 1's value as the common value and cuts the grid to the heading and
        // that row.
        g->SetRowCount(2);
        g->SetCells(0, 1, kCommon);
    }
    // The row count changed, so the grid is resized and the open editor is placed over its cell
    // again.
    SizePerTrackGrid();
    StrGridMP3TopLeftChanged();
}

void TCellEditors::drawTrackCell(int col, int row, const QRect& rect, TGridDrawState state)
{
    TVkStrGrid* g = StrGrid1;
    // The canvas colours are first set for the cell's state; the highlight below overrides them
    // for the current track's number.
    g->SetCanvasColor(col, row, state);
    if (col != 0 || row < 1) {
        DrawGridCellText(*g, rect, g->Cells(col, row), 2, true);
        return;
    }
    // In the collapsed view, row 1's heading reads kCommon instead of a track number.
    const QString number = row == 1 && g->RowCount() == 2 ? kCommon : QString::number(row);
    if (row == g->Row()) {
        const QPalette pal = QGuiApplication::palette();
        g->Canvas.FontColor = pal.color(QPalette::HighlightedText);
        g->Canvas.BrushColor = pal.color(QPalette::Highlight);
    }
    DrawGridCellText(*g, rect, number, 0, true);
}

void TCellEditors::SizePerTrackGrid()
{
    TVkStrGrid* g = StrGrid1;
    int height;
    // A collapsed multi-line value has a row 1 of five default rows plus 5 pixels. With a default
    // row height of 20 and a heading of 20, row 1 is 105 and the grid is 20 + 105 + 2 pixels
    // before its frame.
    if (g->RowCount() == 2 && FChoice.MultiLine) {
        // One common value of a multi-line frame: its row shows five lines.
        g->SetRowHeights(1, 5 * g->DefaultRowHeight() + 5);
        height = g->RowHeights(0) + g->RowHeights(1) + 2;
    } else {
        g->SetRowHeights(1, g->DefaultRowHeight());
        // Each non-heading row adds the default height plus 1 for its grid line; 3 tracks at 20
        // give heading + 63 + 2.
        height = g->RowHeights(0) + (g->DefaultRowHeight() + 1) * (g->RowCount() - 1) + 2;
    }
    height += 2 * g->frameWidth();
    // The height is capped at half of the window height less 16; a window 716 high allows at most
    // 350.
    g->resize(g->width(), qMin(height, (FForm.height() - 16) / 2));
}

void TCellEditors::convertChapterTimes()
{
    TVkStrGrid* g = StrGridDbl;
    // Column 0 holds the chapter times, and ConvertTimeText rewrites each of them by the chapter
    // list's frame rate.
    for (int r = 1; r < g->RowCount(); ++r) g->SetCells(0, r, ConvertTimeText(g->Cells(0, r), FChoice.FrameRateTag));
    g->InvalidateGrid();
}

void TCellEditors::sizeSubGrid(TVkStrGrid* grid, const TTagFrame& frame, int cellW, int maxW, int maxH)
{
    // Widths are measured with the table's font, which ApplyTableFont also gives the sub-grids.
    const QFontMetrics fm(FTable.Grid().font());
    const TTextMeasure measure = [&fm](const QString& s) { return fm.horizontalAdvance(s); };
    const int sbW = grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, grid);
    const int frameW = 2 * grid->frameWidth();
    const QStringList col0 = column(grid, 0), col1 = column(grid, 1);
    int w0, w1;
    if (grid == StrGrid1) {
        // The track-number column is as wide as four zeros.
        w0 = measure(QStringLiteral("0000"));
        w1 = frame.FrameID == fiTrackNum ? cellW : MeasureWidestItem(&col1, QString(10, QChar('X')), measure, 0, cellW, maxW);
    } else {
        const QString x20(20, QChar('X'));
        // A chapter list ("chpl") sizes its time column for the masked time text plus a margin.
        w0 = frame.Id == QLatin1String("chpl") ? measure(QStringLiteral("__:__:__.___XX")) + 8
                                               : MeasureWidestItem(&col0, x20, measure, 0, measure(x20), maxW / 2);
        w1 = MeasureWidestItem(&col1, x20, measure, 0, measure(x20), maxW / 2);
    }
    grid->SetColWidths(0, w0);
    grid->SetColWidths(1, w1);
    // The grid is at least the cell's width and at most maxW. For example, cellW 200, columns of
    // 80 and 150, a 16 pixel scroll bar and a 2 pixel frame give 80+150+16+2+2 = 250.
    const int width = qMin(maxW, qMax(cellW, w0 + w1 + sbW + frameW + 2));
    int height = grid->RowHeights(0) + (grid->DefaultRowHeight() + 1) * (grid->RowCount() - 1) + 2 + frameW;
    // The per-track grid is as high as its rows; the pair list keeps room for
    // a few pairs to be added.
    if (grid != StrGrid1) height = qMax(height, grid->RowHeights(0) + 4 * (grid->DefaultRowHeight() + 1));
    height = qMin(height, maxH);
    grid->resize(width, height);
    // Column 1 then takes the width left over after column 0, the frame and the scroll bar, and is
    // never narrower than 20 pixels.
    grid->SetColWidths(1, qMax(20, width - frameW - sbW - 1 - w0));
    // A switchable per-track grid takes its height from SizePerTrackGrid, which also sizes a
    // collapsed multi-line row.
    if (grid == StrGrid1 && grid->Cells(0, 0) == kSwitch) SizePerTrackGrid();
}

QWidget* TCellEditors::OpenSubEditor() const
{
    // The open sub-editor is found by visibility, checked in a fixed order.
    if (Edit2 && Edit2->isVisible()) return Edit2;
    if (Memo2 && Memo2->isVisible()) return Memo2;
    if (SubGenre && SubGenre->isVisible()) return SubGenre;
    if (SubTimeEdit && SubTimeEdit->isVisible()) return SubTimeEdit;
    return nullptr;
}

QWidget* TCellEditors::BeginSubGridEdit(TVkStrGrid* grid, int col, int row)
{
    if (col < 0) col = grid->Col();
    if (row < 0) row = grid->Row();
    // Fixed cells and cells out of range open nothing, and the call returns null.
    if (row < grid->FixedRows() || col < grid->FixedCols() || row >= grid->RowCount() || col >= grid->ColCount())
        return nullptr;
    if (OpenSubEditor()) EndSubGridEdit();
    grid->FocusCell(col, row, true);
    // The rectangle grows by one pixel on each side so that the editor covers the cell's grid
    // lines.
    const QRect r = grid->CellRect(col, row).adjusted(-1, -1, 1, 1);
    const QString text = grid->Cells(col, row);
    QWidget* editor;
    // The editor is chosen in order: a time column of the pair list gets the time editor; a genre
    // frame gets the genre combo; several values, lines or a tall row get the memo; anything else
    // gets the line edit.
    if (grid == StrGridDbl && isTimeHeading(grid->Cells(col, 0))) {
        // NormaliseChapterTime gives the stored time the mask's shape before it is shown.
        SubTimeEdit->SetEditText(NormaliseChapterTime(text));
        editor = SubTimeEdit;
    } else if (const TTagFrame* frame = FTable.GetColumnFrame(FForm.Edit.EditCol);
               frame && frame->FrameID == fiContentType) {
        SubGenre->clear();
        SubGenre->addItems(FForm.GenreList);
        SubGenre->setEditText(text);
        editor = SubGenre;
    } else if (FChoice.SubEditMultiValue &&
               (text.contains(CurrentOptions()->Delimiter) || text.contains(QChar('\n')) ||
                r.height() > 2 * grid->DefaultRowHeight())) {
        // Several values or lines: one per line in the memo.
        QString lines = CurrentOptions()->ReplaceDelimiterWith(text, QStringLiteral("\n"));
        // After the delimiters become line breaks, CR LF pairs become single line breaks as well,
        // so the memo holds one value per line.
        lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        Memo2->setPlainText(lines);
        Memo2->moveCursor(QTextCursor::Start);
        editor = Memo2;
    } else {
        Edit2->setText(text);
        Edit2->setToolTip(FChoice.SubEditMultiValue ? HintMultiValue : HintSingleValue);
        editor = Edit2;
    }
    // The editor is reparented into this grid's viewport, so the cell coordinates below apply to
    // it.
    if (editor->parentWidget() != grid->viewport()) editor->setParent(grid->viewport());
    FSubGrid = grid;
    FSubCol = col;
    FSubRow = row;
    // The editor runs from the cell's left edge to the viewport's right edge, which can make it
    // wider than the cell.
    const int width = grid->viewport()->width() - 1 - r.left();
    if (editor == Memo2) {
        // The memo is at least eight default rows high, so several values show at once.
        editor->setGeometry(r.left(), r.top(), width, qMax(r.height(), 8 * grid->DefaultRowHeight()));
    } else {
        const int height = editor->sizeHint().height();
        // Single-line editors keep their natural height and are centred on the cell. A cell from
        // 40 to 61 with an editor 24 high gives a top of (40+61-24)/2 = 38.
        editor->setGeometry(r.left(), (r.top() + r.bottom() - height) / 2, width, height);
    }
    editor->show();
    editor->raise();
    if (auto* line = qobject_cast<QLineEdit*>(editor)) line->setCursorPosition(0);
    SetFocusSafe(editor);
    return editor;
}

void TCellEditors::EndSubGridEdit()
{
    QWidget* editor = OpenSubEditor();
    if (!editor) return;
    TVkStrGrid* grid = FSubGrid;
    // The sub-cell is checked against the grid's current size. After Escape it is -1, so nothing
    // is written.
    if (grid && FSubCol >= 0 && FSubCol < grid->ColCount() && FSubRow >= 0 && FSubRow < grid->RowCount()) {
        // The time editor's text goes through TakeChapterTime; the memo's lines are stored with CR
        // LF between them.
        QString text = editor == SubTimeEdit ? TakeChapterTime(SubTimeEdit->EditText())
                       : editor == Memo2     ? Memo2->toPlainText().replace(QChar('\n'), QStringLiteral("\r\n"))
                       : editor == SubGenre  ? SubGenre->currentText()
                                             : Edit2->text();
        if (editor == SubGenre) {
            // A case-insensitive match to a listed genre is stored with the list's spelling.
            const int item = SubGenre->findText(text, Qt::MatchFixedString);
            if (item >= 0) text = SubGenre->itemText(item);
        }
        // One value per line of a track's cell is kept as several values.
        if (grid == StrGrid1) text = CurrentOptions()->ReplaceWithDelimiter(text, QStringLiteral("\r\n"));
        grid->SetCells(FSubCol, FSubRow, text);
    }
    // Clearing the sub-cell makes a second call write nothing.
    FSubCol = FSubRow = -1;
    // The focus goes back to the grid before the editor hides, so that it
    // never leaves the sub-grid (which would commit the whole list).
    QWidget* focus = QApplication::focusWidget();
    if (grid && focus && (focus == editor || editor->isAncestorOf(focus))) grid->setFocus();
    editor->hide();
    if (grid) grid->InvalidateGrid();
}

bool TCellEditors::subEditorKey(QWidget* editor, QKeyEvent* k)
{
    TVkStrGrid* grid = FSubGrid;
    if (!grid) return false;
    const int key = k->key();
    const bool modifier = k->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
    if (key == Qt::Key_Escape) {
        FSubCol = FSubRow = -1;   // nothing to write back
        SetFocusSafe(grid);
        editor->hide();
        return true;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        // Enter with Ctrl, Alt or Shift adds a line break in the memo. In the genre combo it adds
        // the delimiter, and in a line edit whose tooltip marks it as multi-value it also adds the
        // delimiter. Plain Enter writes back and returns to the grid.
        if (editor == Memo2 && modifier) {
            Memo2->insertPlainText(QStringLiteral("\n"));
            return true;
        }
        if (editor == SubGenre && modifier) {
            SubGenre->lineEdit()->insert(CurrentOptions()->Delimiter);
            return true;
        }
        if (editor == Edit2 && modifier && Edit2->toolTip() == HintMultiValue) {
            Edit2->insert(CurrentOptions()->Delimiter);
            return true;
        }
        EndSubGridEdit();
        SetFocusSafe(grid);
        return true;
    }
    // F converts the time in the editor by the frame rate and keeps the caret where it was.
    if (editor == SubTimeEdit && key == Qt::Key_F && FChoice.FrameRateTag > 0) {
        const int caret = SubTimeEdit->cursorPosition();
        SubTimeEdit->setText(ConvertTimeText(SubTimeEdit->text(), FChoice.FrameRateTag));
        SubTimeEdit->setCursorPosition(caret);
        return true;
    }
    const bool ctrlAlt = k->modifiers() & (Qt::ControlModifier | Qt::AltModifier);
    if (editor == SubGenre && !ctrlAlt && (key == Qt::Key_Up || key == Qt::Key_Down)) return false;   // the list's own
    // Up and Down step the time part under the caret instead of moving between rows.
    if (editor == SubTimeEdit && !ctrlAlt && (key == Qt::Key_Up || key == Qt::Key_Down)) {
        StepDateTimePart(SubTimeEdit, key == Qt::Key_Up ? 1 : -1);
        return true;
    }
    int dCol = 0, dRow = 0;
    if (key == Qt::Key_Tab) dCol = 1;
    else if (key == Qt::Key_Backtab) dCol = -1;
    else if (key == Qt::Key_Up) dRow = -1;
    else if (key == Qt::Key_Down) dRow = 1;
    else return false;
    // The target cell is worked out before the editor closes. A target past the grid's edge, such
    // as Tab in the last column, only closes the editor.
    const int col = grid->Col() + dCol, row = grid->Row() + dRow;
    EndSubGridEdit();
    SetFocusSafe(grid);
    if (col >= grid->FixedCols() && col < grid->ColCount() && row >= grid->FixedRows() && row < grid->RowCount())
        BeginSubGridEdit(grid, col, row);
    return true;
}

bool TCellEditors::subGridKey(TVkStrGrid* grid, QKeyEvent* k)
{
    // Keys are taken only while this grid is the open edit's editor.
    if (!FOpen || FActive != grid) return false;
    const int key = k->key();
    const bool modifier = k->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
    if (key == Qt::Key_Escape) {
        Cancel();
        return true;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        // Enter with a modifier commits the whole list; plain Enter opens the current sub-cell.
        if (modifier) Commit();
        else BeginSubGridEdit(grid, -1, -1);
        return true;
    }
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
        const int col = grid->Col() + (key == Qt::Key_Tab ? 1 : -1);
        // Tab moves only within the grid and stops at its edges.
        if (col >= grid->FixedCols() && col < grid->ColCount()) grid->FocusCell(col, grid->Row(), true);
        return true;
    }
    if (key == Qt::Key_Delete) {
        const TGridRect sel = grid->Selection();
        // The selection is recorded for undo before it is cleared, and the Undo action then
        // follows the grid's undo state.
        grid->UpdateUndoString(sel);
        for (int r = sel.Top; r <= sel.Bottom; ++r)
            for (int c = sel.Left; c <= sel.Right; ++c) grid->SetCells(c, r, QString());
        FForm.Action(QStringLiteral("ActionUndo"))->setEnabled(grid->CanUndo());
        grid->InvalidateGrid();
        return true;
    }
    const QString typed = k->text();
    if (typed.isEmpty() || (k->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) return false;
    QChar c = typed[0];
    // In the time column of a chapter list, typed text goes to the time editor. F converts the
    // times, other non-digits are swallowed, and a digit opens the editor with that digit in the
    // first slot.
    if (grid == StrGridDbl && grid->Col() == 0 && FChoice.FrameRateTag >= 0 && isTimeHeading(grid->Cells(0, 0))) {
        // Full-width forms U+FF01 to U+FF5A are mapped to their ASCII letters and digits, so a
        // full-width F or digit counts too.
        c = QChar(c.unicode() >= 0xFF01 && c.unicode() <= 0xFF5A ? c.unicode() - 0xFEE0 : c.unicode());
        if (c == QChar('f') || c == QChar('F')) {
            if (FChoice.FrameRateTag > 0) convertChapterTimes();
            return true;
        }
        if (!c.isDigit()) return true;
        BeginSubGridEdit(grid, -1, -1);
        SubTimeEdit->setText(MaskEditText(MaskChapterTime, QString(c)));
        SubTimeEdit->setCursorPosition(1);
        return true;
    }
    // Space, control characters and unprintable characters pass on to the grid.
    if (c <= QChar(' ') || !c.isPrint()) return false;
    QWidget* editor = BeginSubGridEdit(grid, -1, -1);
    // The typed character replaces the cell's text, with the caret after it. The genre combo opens
    // without the character.
    if (editor == Edit2) {
        Edit2->setText(QString(c));
        Edit2->setCursorPosition(1);
    } else if (editor == Memo2) {
        Memo2->setPlainText(QString(c));
        Memo2->moveCursor(QTextCursor::End);
    }
    return true;
}
