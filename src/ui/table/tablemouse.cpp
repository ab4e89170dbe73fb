// The tag table's mouse: the corner cell selects everything, a data column's
// header selects the column and moves it by dragging, the status column makes
// its row current and drags the selected files out, a second click on the
// selected cell opens its editor, a double click plays the file or shows its
// details; Ctrl and Shift clicks add selection rectangles; a right drag selects
// whole rows (status column) or columns (headers). Also the hints and the
// pop-up menu chosen for the area under the mouse, opened on a right release
// that dragged nothing.
#include "controls/celldraw.h"
#include "controls/vkstrgrid.h"
#include "model/frames/editability.h"
#include "model/frames/tagframe.h"
#include "model/taglist.h"
#include "tag/id3/id3types.h"
#include "ui/main/formmain.h"
#include "ui/table/tagtable.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QMenu>
#include <QTimer>
#include <QToolTip>

namespace {
const QString kHintCorner = QStringLiteral("クリックで全選択");
const QString kHintSaving = QStringLiteral("ファイル保存中...");
const QString kHintStatus = QStringLiteral("|ダブルクリック:再生 / 左ドラッグ:他アプリケーションへファイル名受け渡し");
// %1 is the frame's display name, %2 its id and %3 its description; kHintHeaderNoName drops the
// name.
const QString kHintHeader = QStringLiteral("%1\nFrame: %2\n説明 : %3");
const QString kHintHeaderNoName = QStringLiteral("%1\n説明 : %2");

// Reads the keyboard's live state rather than the modifiers of a mouse event.
bool modifiersHeld()
{
    return QGuiApplication::queryKeyboardModifiers() & (Qt::ControlModifier | Qt::ShiftModifier);
}

void setHint(TVkStrGrid& g, const QString& hint)
{
    // A tooltip is hidden only when the text changes, so an open tooltip with the old text does
    // not stay up over new content.
    if (g.Hint == hint) return;
    QToolTip::hideText();
    g.Hint = hint;
}
} // namespace

void TTagTable::bindGridEvents()
{
    TVkStrGrid& g = *FGrid;
    g.OnDrawCell = [this](TGridModel*, int c, int r, const QRect& rect, TGridDrawState s) { drawCell(c, r, rect, s); };
    g.OnSort = [this](TVkGridModel*, int col, bool reverse, bool, bool) { StrGridMP3Sort(true, col, reverse); };
    g.OnMouseDown = [this](TGridModel*, TMouseButton b, TShiftState s, int x, int y) { mouseDown(b, s, x, y); };
    g.OnMouseMove = [this](TGridModel*, TShiftState s, int x, int y) { mouseMove(s, x, y); };
    g.OnMouseUp = [this](TGridModel*, TMouseButton b, TShiftState s, int x, int y) { mouseUp(b, s, x, y); };
    g.OnDblClick = [this](TGridModel*) { dblClick(); };
    g.OnSelectionCollapsed = [this](TGridModel*, const TGridInput& input) { SelectionCollapsed(input); };
    // A column dragged by the user clears FCommonValues and pushes an undo step with its from and
    // to indexes.
    g.OnColumnMoved = [this](TGridModel*, int from, int to) {
        FCommonValues.clear();
        if (PushColumnLayoutUndo) PushColumnLayoutUndo(from, to);
    };
    g.OnSizeChange = [this](TVkGridModel*, TGridState state, int, int&) {
        // Resizing a column pushes an undo step; other size changes do not.
        if (state == gsColSizing && PushColumnLayoutUndo) PushColumnLayoutUndo(-1, -1);
    };
    g.OnClick = [this](TGridModel*) {
        // RowClicked runs only for a click with no selection drag or column move under way.
        if (FMouseSelectMode == 0 && RowClicked) RowClicked();
    };
}

// ------------------------------------------------------------------ pop-up menus

bool TTagTable::contextMenuEvent(QContextMenuEvent* e)
{
    // A right click opens its menu on release, when no drag happened (see
    // mouseUp): opened on the press, the menu would take the drag that selects
    // rows or columns, and the release over it would run one of its commands.
    if (e->reason() == QContextMenuEvent::Mouse) return true;
    // The menu key opens the menu of the current cell.
    const QRect cell = FGrid->CellRect(FGrid->Col(), FGrid->Row());
    // The current cell's centre, or (0, 0) when the cell rectangle is empty.
    popupMenuAt(cell.isEmpty() ? QPoint(0, 0) : cell.center());
    return true;
}

void TTagTable::popupMenuAt(const QPoint& pos)
{
    TVkStrGrid& grid = *FGrid;
    const TGridCoord cell = grid.MouseToCell(pos.x(), pos.y());
    QMenu* menu = nullptr;
    // The menu depends on the cell: a frame column's header gets the column menu with freshly set
    // ticks; a data cell gets the cell menu; the status column of a data row also gets it, but
    // only when the current cell is a data cell. Anywhere else, no menu opens.
    if (cell.Y == 0 && GetColumnFrame(cell.X)) {
        menu = FForm.Menu(QStringLiteral("PopupMenuCol"));
        PopupMenuColPopup();
    } else if (cell.X >= grid.FixedCols() && cell.Y >= grid.FixedRows()) {
        menu = FForm.Menu(QStringLiteral("PopupActionBarCell"));
    } else if (cell.X == 0 && cell.Y >= grid.FixedRows() && grid.Col() >= grid.FixedCols() &&
               grid.Row() >= grid.FixedRows()) {
        menu = FForm.Menu(QStringLiteral("PopupActionBarCell"));
    }
    FMouseSelectMode = 0;
    if (menu) menu->popup(grid.viewport()->mapToGlobal(pos));
}

// ------------------------------------------------------------------ press

void TTagTable::mouseDown(TMouseButton Button, unsigned Shift, int X, int Y)
{
    if (Shift & ssDouble) return;   // the double click has its own handler
    TVkStrGrid& g = *FGrid;
    TGridMouseState& m = FForm.GridMouse;
    const TGridCoord cell = g.MouseToCell(X, Y);
    // The pressed cell becomes both the current mouse cell and the down cell; releaseSelection
    // compares them to tell a click from a drag.
    m.GridMouseCol = m.GridDownCol = cell.X;
    m.GridMouseRow = m.GridDownRow = cell.Y;
    FMovingColumn = false;
    FMoveFromCol = -1;

    const bool shiftOrCtrl = Shift & (ssShift | ssCtrl);
    FForm.DragStartPoint = NoDragPoint;
    if (Button == mbRight) {
        // mouseMove measures the right drag from this point, and mouseUp opens the menu only if no
        // drag happened.
        FRightPressPoint = QPoint(X, Y);
        FRightDragged = false;
    }
    if (Button == mbLeft) {
        if (!shiftOrCtrl) ClearSelectionLists();
        if (cell.X == 0) {
            const TGridRect sel = g.Selection();
            // The current row moves only when the press lands outside the selected rows, so
            // pressing on a multi-row selection keeps it for a file drag.
            if (cell.Y >= g.FixedRows() && (cell.Y < sel.Top || cell.Y > sel.Bottom)) g.SetRow(cell.Y);
            // A press in the status column may start dragging the selected files out.
            FForm.DragStartPoint = QPoint(X, Y);
            return;
        }
    }
    const qint64 now = FClock.elapsed();
    // A press within 500 ms of the previous one sets the tick to 0; any other press stores the
    // current time. Presses at 1000 and 1300 ms leave 0, so columnMoveDrop will not treat the
    // second release as a column click.
    FLastPressTick = now - FLastPressTick < 501 ? 0 : now;
    if (cell.X < 0) return;

    if (cell.Y != 0) {
        if (cell.X != 0) return;
        const TGridRect sel = g.Selection();
        // Shift or Ctrl in the status column, while the selection spans every data column, extends
        // the row range from the selection's far end to the pressed row.
        if (shiftOrCtrl && sel.Left == g.FixedCols() && sel.Right == g.ColCount() - 1) {
            SelectCellRange(-1, -1, sel.Top < cell.Y ? sel.Top : sel.Bottom, cell.Y);
            return;
        }
        if (Button == mbRight) {
            // Mode 3: a right drag in the status column selects whole rows.
            FMouseSelectMode = 3;
            ArmSavedCellPos();
        }
        return;
    }
    if (!GetColumnFrame(cell.X)) return;
    const TGridRect sel = g.Selection();
    // Shift on a header, while the selection spans every data row, extends the column range from
    // its far end.
    if ((Shift & ssShift) && sel.Top == g.FixedRows() && sel.Bottom == g.RowCount() - 1) {
        SelectCellRange(sel.Left > cell.X ? sel.Right : sel.Left, cell.X, -1, -1);
        return;
    }
    if (Button == mbRight) {
        FMouseSelectMode = 2;
        ArmSavedCellPos();
        return;
    }
    if (Button == mbMiddle) return;
    ArmSavedCellPos();
    // A left press on a header selects its column. Shift or Ctrl sets mode 2 (a drag extends the
    // columns); a plain press sets mode 1 (a drag moves the column).
    SelectCellRange(cell.X, -1, -1, -1);
    if (shiftOrCtrl) {
        FMouseSelectMode = 2;
    } else {
        // A drag from here moves the column (once past the drag distance).
        FMouseSelectMode = 1;
        FMoveFromCol = cell.X;
        FMovePressPoint = QPoint(X, Y);
    }
}

// ------------------------------------------------------------------ move

void TTagTable::mouseMove(unsigned Shift, int X, int Y)
{
    TVkStrGrid& g = *FGrid;
    TGridMouseState& m = FForm.GridMouse;
    const TGridCoord cell = g.MouseToCell(X, Y);
    // The right drag counts once the pointer has travelled the platform's drag distance, whatever
    // buttons are released later.
    if ((Shift & ssRight) && (QPoint(X, Y) - FRightPressPoint).manhattanLength() >= QApplication::startDragDistance())
        FRightDragged = true;

    // Dragging the selected files out of the program.
    const QPoint start = FForm.DragStartPoint;
    if ((Shift & ssLeft) && start != NoDragPoint) {
        const int d = QApplication::startDragDistance();
        // Past the drag distance on either axis, the file names of the selected rows are handed to
        // StartFileDrag, and the drag start is cleared so that this happens once.
        if (std::abs(X - start.x()) > d || std::abs(Y - start.y()) > d) {
            FForm.DragStartPoint = NoDragPoint;
            FForm.DragSource = FGrid;
            QStringList paths;
            for (int r : GetSelectedRows(false))
                if (const TTagList* model = GetRowTagList(r)) paths << model->FileName;
            if (StartFileDrag && !paths.isEmpty()) StartFileDrag(paths);
            return;
        }
    }
    // Moving a column by its header.
    if (FMouseSelectMode == 1 && (Shift & ssLeft) && FMoveFromCol >= 0) {
        // Until the pointer has travelled the drag distance from the press, the column move has
        // not started and the move is handled as below.
        if (!FMovingColumn && (QPoint(X, Y) - FMovePressPoint).manhattanLength() >= QApplication::startDragDistance())
            FMovingColumn = true;
        if (FMovingColumn) {
            columnMoveOver(X, Y);
            return;
        }
    }

    m.GridMouseCol = cell.X;
    m.GridMouseRow = cell.Y;
    // Modes 3 and 2 extend the selection from the pressed row or column to the one under the
    // pointer.
    if (FMouseSelectMode == 3 && (Shift & (ssLeft | ssRight))) {
        SelectCellRange(-1, -1, m.GridDownRow, cell.Y);
        return;
    }
    if (FMouseSelectMode == 2 && (Shift & (ssLeft | ssRight))) {
        SelectCellRange(m.GridDownCol, cell.X, -1, -1);
        return;
    }
    if (cell.X < 0 || cell.Y < 0) return;
    updateHint(cell.X, cell.Y);
}

void TTagTable::updateHint(int col, int row)
{
    TVkStrGrid& g = *FGrid;
    const TTagFrame* frame = GetColumnFrame(col);
    if (frame && row >= g.FixedRows()) {
        // No hint while the cell editor is open.
        if (FForm.Edit.CellEditor) {
            setHint(g, QString());
            return;
        }
        const QString display = GetCellDisplayText(col, row, true);
        const QString stored = GetCellText(col, row);
        // For the content type, the shown text becomes the hint when it is a single line and
        // differs from the stored value even ignoring case.
        if (frame->FrameID == fiContentType) {
            if (g.Hint != display && !display.contains(QLatin1Char('\n')) &&
                stored.compare(display, Qt::CaseInsensitive) != 0) {
                setHint(g, display);
                return;
            }
        } else if (frame->FrameID == fiPopularimeter && display != stored) {
            setHint(g, display + QStringLiteral(" (") + stored + QLatin1Char(')'));
            return;
        }
        // The full text shows as a hint only when the cell cuts it off.
        UpdateCellHint(g, col, row, display, QString());
        return;
    }
    if (frame && row == 0) {
        const QString name = frame->DisplayName;
        // A hint that already starts with this frame's name is kept as it is.
        if (!name.isEmpty() && g.Hint.startsWith(name)) return;
        // The description comes from the file: placed by one multi-argument
        // substitution, so that a "%1" inside it stays text.
        const QString text = name.isEmpty() ? kHintHeaderNoName.arg(frame->Id, frame->Description)
                                            : kHintHeader.arg(name, frame->Id, frame->Description);
        QString flat = text;
        flat.replace(QLatin1Char('\n'), QStringLiteral(", "));
        // The hint is the multi-line text, then '|', then the same text on one line with each line
        // break replaced by ", ".
        setHint(g, text + QLatin1Char('|') + flat);
        return;
    }
    if (col != 0) return;
    if (row == 0) {
        setHint(g, kHintCorner);
    } else if (const TTagList* model = GetRowTagList(row)) {
        setHint(g, model->IsBeingWritten() ? kHintSaving : kHintStatus);
    }
}

// ------------------------------------------------------------------ release

void TTagTable::mouseUp(TMouseButton Button, unsigned Shift, int X, int Y)
{
    // Read before releaseSelection and reset, so the next press starts clean.
    const bool openMenu = Button == mbRight && !FRightDragged;
    FRightDragged = false;
    releaseSelection(Button, Shift, X, Y);
    if (openMenu) popupMenuAt(QPoint(X, Y));
}

void TTagTable::releaseSelection(TMouseButton Button, unsigned Shift, int X, int Y)
{
    TVkStrGrid& g = *FGrid;
    TGridMouseState& m = FForm.GridMouse;
    // A release during a column move ends the move: no click, selection or menu logic runs.
    if (FMovingColumn) {
        columnMoveDrop(X, Y);
        FMovingColumn = false;
        FMouseSelectMode = 0;
        return;
    }
    // A visible editor takes the focus back, and the release changes nothing else.
    if (QWidget* editor = FForm.Edit.CellEditor) {
        if (editor->isVisible()) {
            editor->setFocus();
            return;
        }
    }
    // sameAsLast means this release is on the cell of the previous release; sameAsPress means it
    // is on the cell of the press. Both together are the second click that opens the editor.
    const bool sameAsLast = m.GridMouseCol >= 0 && m.GridMouseCol == m.GridLastUpCol && m.GridMouseRow == m.GridLastUpRow;
    const bool sameAsPress = m.GridMouseCol >= 0 && m.GridMouseCol == m.GridDownCol && m.GridMouseRow == m.GridDownRow;
    m.GridLastUpCol = m.GridMouseCol;
    m.GridLastUpRow = m.GridMouseRow;
    if (m.GridMouseCol >= 0) {
        // A click that starts and ends on the corner cell selects everything, through
        // ActionSelectAll when that action is bound.
        if (m.GridMouseCol == 0 && m.GridMouseRow == 0) {
            if (sameAsPress) {
                if (FForm.Actions->IsBound(QStringLiteral("ActionSelectAll")))
                    FForm.Actions->Execute(QStringLiteral("ActionSelectAll"), nullptr);
                else
                    SelectAll();
            }
        } else if (Button == mbLeft && sameAsLast && sameAsPress && FMouseSelectMode == 0 &&
                   m.GridMouseCol >= g.FixedCols() && m.GridMouseRow >= g.FixedRows()) {
            // A click on the cell the previous click selected opens its editor.
            FForm.Actions->Execute(QStringLiteral("ActionEditCell"), nullptr);
        }
    }
    FMouseSelectMode = 0;
    // A plain left release starts a new selection list; with Shift or Ctrl, the current rectangle
    // is added to the earlier ones.
    if (Button == mbLeft && !(Shift & (ssShift | ssCtrl))) ClearSelectionLists();
    AddSelectionRect();
}

void TTagTable::dblClick()
{
    TVkStrGrid& g = *FGrid;
    const TGridMouseState& m = FForm.GridMouse;
    // Only a double click on a data row (row above 0) in a valid column acts, and it first makes
    // that row current.
    if (m.GridMouseRow <= 0 || m.GridMouseCol < 0) return;
    g.SetRow(m.GridMouseRow);
    const TTagList* model = GetRowTagList(m.GridMouseRow);
    if (!model) return;
    if (m.GridMouseCol == 0) {
        FForm.Actions->Execute(QStringLiteral("ActionPlay"), nullptr);
        return;
    }
    const TTagFrame* frame = GetColumnFrame(m.GridMouseCol);
    if (frame && IsFrameEditableFor(*frame, model, false)) return;   // the second release edits
    FForm.Actions->Execute(QStringLiteral("ActionShowDetail"), nullptr);
}

// ------------------------------------------------------------------ column moves

void TTagTable::columnMoveOver(int X, int Y)
{
    TVkStrGrid& g = *FGrid;
    // The moved column stays recorded as the mouse column for the whole drag.
    FForm.GridMouse.GridMouseCol = FMoveFromCol;
    // Ctrl or Shift during the drag stops the scrolling and hides the marker; columnMoveDrop then
    // moves nothing either.
    if (modifiersHeld()) {
        FAutoScroll->stop();
        FColumnMarker->hide();
        return;
    }
    // Y is clamped to the header row, so the pointer's column is found even when it leaves the
    // header vertically.
    const int col = g.MouseToCell(X, std::max(0, std::min(Y, g.RowHeights(0) - 1))).X;
    // Near the edges the table scrolls one column every 200 ms.
    FAutoScrollStep = 0;
    // With LeftCol 3 and two fixed columns, a pointer over column 3 scrolls left. A pointer over
    // the first column past the visible ones scrolls right unless that column is the last.
    if (col == g.LeftCol() && col > g.FixedCols()) FAutoScrollStep = -1;
    else if (col >= 0 && col == g.LeftCol() + g.VisibleColCount() && col < g.ColCount() - 1) FAutoScrollStep = 1;
    if (FAutoScrollStep != 0) {
        if (!FAutoScroll->isActive()) FAutoScroll->start();
    } else {
        FAutoScroll->stop();
    }
    if (col < g.FixedCols()) {
        FColumnMarker->hide();
        return;
    }
    const QRect target = g.CellRect(col, 0);
    // The marker sits on the target's left edge when moving left and on its right edge when moving
    // right, where the column will land.
    const int edge = col < FMoveFromCol ? target.left() : RectRight(target);
    const int width = 5;
    FColumnMarker->setGeometry(edge - width / 2, 0, width, g.viewport()->height());
    // Over the dragged column itself, the marker is hidden.
    FColumnMarker->setVisible(col != FMoveFromCol);
    FColumnMarker->raise();
}

void TTagTable::autoScrollTick()
{
    TVkStrGrid& g = *FGrid;
    // A tick after the move ended, or with no scroll direction, stops the timer.
    if (!FMovingColumn || FAutoScrollStep == 0) {
        FAutoScroll->stop();
        return;
    }
    // The marker's position is outdated after scrolling; the next columnMoveOver places it again.
    FColumnMarker->hide();
    const int left = g.LeftCol() + FAutoScrollStep;
    if (left >= g.FixedCols() && left < g.ColCount()) g.SetLeftCol(left);
}

void TTagTable::columnMoveDrop(int X, int Y)
{
    TVkStrGrid& g = *FGrid;
    FAutoScroll->stop();
    const int target = g.MouseToCell(X, std::max(0, std::min(Y, g.RowHeights(0) - 1))).X;
    const int from = FMoveFromCol;
    // The column moves only without modifiers, between two data columns, to a different place;
    // afterwards the moved column is selected over all data rows.
    if (!modifiersHeld() && from >= g.FixedCols() && target >= g.FixedCols() && target != from) {
        ClearSelectionLists();
        g.MoveColumn(from, target);
        g.SetSelection({target, g.FixedRows(), target, g.RowCount() - 1});
    } else if (target >= g.FixedCols() && FClock.elapsed() - FLastPressTick <= 499) {
        SelectCellRange(target, -1, -1, -1);
    }
    FForm.GridMouse.GridMouseCol = -1;
    // The header cells of the source and target are repainted.
    if (from > 0) g.InvalidateCell(from, 0);
    if (target > 0) g.InvalidateCell(target, 0);
    FColumnMarker->hide();
    FMoveFromCol = -1;
}
