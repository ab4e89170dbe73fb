// The tag table's keys: album-wise movement with Alt, the font size with
// Ctrl and plus or minus, Delete on the selected cells, the return from a
// whole-row or whole-column selection, and opening the cell editor by typing.
#include "controls/messagedialogs.h"
#include "controls/vkstrgrid.h"
#include "ui/edit/celledit.h"
#include "ui/main/formmain.h"
#include "ui/main/objecttag.h"
#include "ui/table/tagtable.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace {

// Only the four cursor keys count; Home, End and the page keys fall past the arrow branch in
// StrGridMP3KeyDown.
bool isArrow(int key)
{
    return key == Qt::Key_Left || key == Qt::Key_Up || key == Qt::Key_Right || key == Qt::Key_Down;
}

// Only ASCII digits count; StrGridMP3KeyPress maps fullwidth characters down first, so a fullwidth
// five (U+FF15) becomes '5' (0x35) before this test.
bool isDigit(QChar c) { return c >= QChar('0') && c <= QChar('9'); }

// The text control that takes typed characters inside an editor (the line of
// a spin box or an editable combo box, the mask edit inside the date panel).
QWidget* typingTarget(QWidget* editor)
{
    if (!editor) return nullptr;
    if (qobject_cast<QLineEdit*>(editor) || qobject_cast<QPlainTextEdit*>(editor)) return editor;
    // A combo box that cannot be edited yields null, so the key only opens it without typing
    // anything.
    if (auto* combo = qobject_cast<QComboBox*>(editor)) return combo->isEditable() ? combo->lineEdit() : nullptr;
    // The line edit that a spin box holds is found as its child.
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(editor)) return spin->findChild<QLineEdit*>();
    return editor->findChild<QLineEdit*>();   // a panel holding its mask edit
}

void typeInto(QWidget* target, QChar c, bool justOpened)
{
    if (auto* line = qobject_cast<QLineEdit*>(target)) {
        // A freshly opened editor has its loaded value replaced by the character, as typing over a
        // cell does; an editor that was already open takes the character at the caret.
        if (justOpened) {
            line->setText(QString(c));
            line->setCursorPosition(1);
        } else {
            line->insert(QString(c));
        }
    } else if (auto* text = qobject_cast<QPlainTextEdit*>(target)) {
        if (justOpened) text->setPlainText(QString(c));
        else text->insertPlainText(QString(c));
        // After setPlainText the caret goes to the end, behind the one new character; after an
        // insert it stays where the insert left it.
        text->moveCursor(justOpened ? QTextCursor::End : QTextCursor::NoMove);
    }
}

} // namespace

// The key is passed by reference: setting it to 0 tells the grid to do nothing more with it.
void TCellEditing::StrGridMP3KeyDown(int& key, TShiftState shift)
{
    TVkStrGrid& g = FTable.Grid();
    const bool alt = shift & ssAlt, ctrl = shift & ssCtrl, withShift = shift & ssShift;
    // Alt with Up or Down jumps to the album's edge: AlbumRowBound's third argument asks for the
    // lower bound on Down and the upper one on Up. With Shift the selection grows from its
    // opposite edge; without Shift the focus moves to that row in the current column.
    if (alt && (key == Qt::Key_Down || key == Qt::Key_Up)) {
        const TGridRect sel = g.Selection();
        // Down does nothing on the last row and Up does nothing on the first non-fixed row, but
        // the key is still swallowed.
        if (key == Qt::Key_Down && sel.Bottom < g.RowCount() - 1) {
            const int bottom = FTable.AlbumRowBound(sel.Bottom, false, true);
            if (withShift) g.SetSelection(GridRect(sel.Left, sel.Top, sel.Right, bottom));
            else g.FocusCell(g.Col(), bottom, true);
        } else if (key == Qt::Key_Up && sel.Top > g.FixedRows()) {
            const int top = FTable.AlbumRowBound(sel.Top, false, false);
            if (withShift) g.SetSelection(GridRect(sel.Left, top, sel.Right, sel.Bottom));
            else g.FocusCell(g.Col(), top, true);
        }
        // The key is zeroed in every Alt+Up or Alt+Down case, even at the grid's edge, so the
        // grid's own one-row move never runs.
        key = 0;
        return;
    }
    if (ctrl) {
        // Plus on the number pad or the main keyboard ("=" and the Japanese ";" key carry it).
        if (key == Qt::Key_Plus || key == Qt::Key_Equal || key == Qt::Key_Semicolon)
            FForm.ActionFonuSizeUpExecute(nullptr);
        else if (key == Qt::Key_Minus || key == Qt::Key_Underscore)
            FForm.ActionFonuSizeDownExecute(nullptr);
        // Ctrl with any key but an arrow ends here, Delete included, so Ctrl+Delete clears
        // nothing.
        if (!isArrow(key)) return;
    }
    if (isArrow(key)) {
        // Back from a whole-column or whole-row selection to the cell the user was on.
        const TGridRect sel = g.Selection();
        const TGridMouseState& saved = FForm.GridMouse;
        // The saved position must be above zero; a selection that covers every row returns to the
        // saved row only once a row was stored.
        const bool allRows = sel.Top == g.FixedRows() && sel.Bottom == g.RowCount() - 1 && saved.SavedCurRow > 0;
        const bool allCols = sel.Left == g.FixedCols() && sel.Right == g.ColCount() - 1 && saved.SavedCurCol > 0;
        if (allRows || allCols) {
            // The row move and the column move are made under one update lock.
            TGridUpdateLock lock(g);
            if (allRows) {
                g.SetRow(saved.SavedCurRow);
                if (saved.SavedTopRow > 0) g.SetTopRow(saved.SavedTopRow);
            }
            if (allCols) {
                g.SetCol(saved.SavedCurCol);
                if (saved.SavedLeftCol > 0) g.SetLeftCol(saved.SavedLeftCol);
            }
        }
        // Without Shift the recorded selection ranges are dropped, so a later Delete or copy acts
        // only on the cell the arrow reaches.
        if (!withShift) FTable.ClearSelectionLists();
        // The key is not zeroed: the grid still makes its own move after the restore.
        return;
    }
    if (key == Qt::Key_Delete) {
        ClearSelectedCells();
        key = 0;
    }
}

void TCellEditing::StrGridMP3KeyUp(int key, TShiftState)
{
    TVkStrGrid& g = FTable.Grid();
    // Releasing Shift stores the rectangle that the Shift selection built.
    if (key == Qt::Key_Shift) {
        FTable.AddSelectionRect();
        return;
    }
    if (key != Qt::Key_Up && key != Qt::Key_Down) return;
    if (TagOf(&g) != g.TopRow()) {
        g.InvalidateGrid();   // scrolled since the underline was placed
    } else if (g.Row() == g.TopRow()) {
        g.InvalidateRow(g.Row() + 1);
    } else if (g.Row() == g.TopRow() + g.VisibleRowCount() - 1) {
        g.InvalidateRow(g.Row() - 1);
    }
    // The click handler and the underline wait until KeyAutoRepeat is clear.
    if (!KeyAutoRepeat) {
        if (g.OnClick) g.OnClick(&g);
        PlaceRowUnderline();
    }
}

bool TCellEditing::StrGridMP3KeyPress(QChar c)
{
    if (c == QChar('\r') || c == QChar('\n')) {
        FForm.Actions->Execute(QStringLiteral("ActionEditCell"));
        return true;
    }
    // Space and the control characters below '!' are left to the grid (the function returns
    // false).
    if (c < QChar('!')) return false;
    auto open = [this] { return FForm.Edit.CellEditor && FForm.Edit.CellEditor->isVisible() ? FForm.Edit.CellEditor : nullptr; };
    // This is read before the edit action runs, because it decides whether the character replaces
    // the value or goes in at the caret.
    const bool justOpened = !open();
    if (justOpened) FForm.Actions->Execute(QStringLiteral("ActionEditCell"));
    QWidget* editor = open();
    // The action may leave no editor visible (a fixed row, or a field that cannot be edited); the
    // character is still consumed.
    if (!editor) return true;
    QWidget* target = typingTarget(editor);
    if (!target) return true;   // a choice list or slider opens without the character
    auto* line = qobject_cast<QLineEdit*>(target);
    const bool masked = line && !line->inputMask().isEmpty();
    const bool spin = qobject_cast<QAbstractSpinBox*>(editor) != nullptr;
    if (masked || spin) {
        // U+FF01 to U+FF5A are fullwidth '!' to 'z'; subtracting 0xFEE0 turns fullwidth 'Ａ'
        // (0xFF21) into 'A' (0x41).
        if (c.unicode() >= 0xFF01 && c.unicode() <= 0xFF5A) c = QChar(c.unicode() - 0xFEE0);   // fullwidth to ASCII
        // A spin box takes only digits; any other character is dropped, and the editor stays open.
        if (spin && !isDigit(c)) return true;
    }
    if (masked) {
        if (isDigit(c)) {
            if (justOpened) {
                line->setText(QString(c));
                line->setCursorPosition(1);
            } else {
                // The one character at the caret is selected, so the digit replaces it and the
                // mask keeps its length.
                line->setSelection(line->cursorPosition(), 1);   // typing overwrites
                line->insert(QString(c));
            }
        } else if (justOpened) {
            SetFocusSafe(&FTable.Grid());   // commits the edit
        } else {
            // A non-digit in an editor that was already open steps over one position, so a
            // separator can be typed through.
            line->setCursorPosition(line->cursorPosition() + 1);
        }
        return true;
    }
    typeInto(target, c, justOpened);
    return true;
}

bool TCellEditing::eventFilter(QObject* watched, QEvent* e)
{
    if (watched != &FTable.Grid()) return false;
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        // A chord with Ctrl, Alt or Meta never opens the editor; Shift alone does.
        const bool plain = !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
        const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
        if (plain && (enter || (!k->text().isEmpty() && k->text()[0] >= QChar('!') && k->text()[0].isPrint()))) {
            StrGridMP3KeyPress(enter ? QChar('\r') : k->text()[0]);
            // The event is consumed so that the grid does not also act on the same key.
            return true;
        }
    } else if (e->type() == QEvent::KeyRelease) {
        auto* k = static_cast<QKeyEvent*>(e);
        // Auto-repeat releases are dropped, so StrGridMP3KeyUp runs once, when the key really
        // comes up.
        if (!k->isAutoRepeat()) StrGridMP3KeyUp(k->key(), ShiftStateOf(k->modifiers()));
    }
    return false;
}
