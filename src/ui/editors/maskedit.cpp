/*
 * Implements the masked digit editor by running every text change through the mask helpers of
 * model/editing/editmask.h, whether the text is typed or set from outside. Typed characters and
 * input-method commits go through TypeDigit. Backspace and Delete go through MaskClearSlots.
 * SetMask should come first: it sets the line's maximum length to the mask's length and resets the
 * text, so text shown before it has no mask to keep.
 */
#include "ui/editors/maskedit.h"

#include "model/editing/editmask.h"

#include <QKeyEvent>

TMaskEdit::TMaskEdit(QWidget* parent) : QLineEdit(parent)
{
    setAttribute(Qt::WA_InputMethodEnabled, false);
    // Text set from outside (the table's typing starts an edit with one
    // character) is put under the mask, so the edit text keeps its shape.
    connect(this, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (FMask.isEmpty()) return;
        const QString masked = MaskEditText(FMask, t);
        // Returning when the text already has the mask's shape stops the setText below from
        // running this handler again without end.
        if (masked == t) return;
        const int caret = cursorPosition();
        setText(masked);
        // The caret is clamped because the masked text can be shorter than the text that came in,
        // such as text longer than the mask.
        setCursorPosition(qMin(caret, int(masked.size())));
    });
}

void TMaskEdit::SetMask(const QString& mask)
{
    FMask = mask;
    setMaxLength(int(mask.size()));
    SetEditText(QString());
}

void TMaskEdit::SetEditText(const QString& text)
{
    setText(MaskEditText(FMask, text));
    setCursorPosition(0);
}

bool TMaskEdit::TypeDigit(QChar c)
{
    c = FullwidthToAscii(c);
    if (!(c >= QChar('0') && c <= QChar('9'))) return false;
    QString t = text();
    // With a selection, the digit goes into the selection's first slot; otherwise it goes in at
    // the caret.
    int caret = hasSelectedText() ? selectionStart() : cursorPosition();
    // MaskTypeDigit updates t and caret in place; when it returns false, nothing is written to the
    // editor.
    if (!MaskTypeDigit(FMask, t, caret, c)) return false;
    setText(t);
    setCursorPosition(caret);
    return true;
}

void TMaskEdit::keyPressEvent(QKeyEvent* e)
{
    const int key = e->key();
    if (key == Qt::Key_Backspace || key == Qt::Key_Delete) {
        QString t = text();
        // Without a selection, Backspace clears the slot before the caret (caret 3 gives 2..3,
        // caret 0 stays 0..0) and Delete clears the slot after it (3..4).
        int from = cursorPosition(), to = from;
        if (hasSelectedText()) {
            from = selectionStart();
            to = from + int(selectedText().size());
        } else if (key == Qt::Key_Backspace) {
            from = qMax(0, from - 1);
        } else {
            to = from + 1;
        }
        MaskClearSlots(FMask, t, from, to);
        setText(t);
        setCursorPosition(from);
        return;
    }
    const QString typed = e->text();
    // Printable text without Ctrl or Alt is consumed here, so shortcuts and navigation keys still
    // reach QLineEdit.
    if (!typed.isEmpty() && typed[0].isPrint() && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        TypeDigit(typed[0]);   // anything but a digit is ignored
        return;
    }
    QLineEdit::keyPressEvent(e);
}

void TMaskEdit::inputMethodEvent(QInputMethodEvent* e)
{
    // The committed string is typed one character at a time; TypeDigit drops anything that is not
    // a digit.
    for (QChar c : e->commitString()) TypeDigit(c);
    e->accept();
}
