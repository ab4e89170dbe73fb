/*
 * Keeps a masked editor's text in step with its mask. Slots are the positions holding '9', and
 * every operation overwrites slot characters in place, so the text keeps the mask's length.
 */
#include "model/editing/editmask.h"

bool MaskIsSlot(const QString& mask, int pos)
{
    return pos >= 0 && pos < mask.size() && mask[pos] == QChar('9');
}

QString MaskEditText(const QString& mask, const QString& text)
{
    QString r = mask;
    for (int i = 0; i < mask.size(); ++i) {
        if (!MaskIsSlot(mask, i)) continue;
        const QChar c = i < text.size() ? text[i] : QChar('_');
        // Only ASCII digits fill a slot; any other digit, such as a full-width one, leaves '_'.
        r[i] = c.isDigit() && c.unicode() < 128 ? c : QChar('_');
    }
    return r;
}

bool MaskTypeDigit(const QString& mask, QString& editText, int& caret, QChar digit)
{
    int p = qMax(0, caret);
    while (p < mask.size() && !MaskIsSlot(mask, p)) ++p;
    // A text whose length differs from the mask's is left untouched.
    if (p >= mask.size() || editText.size() != mask.size()) return false;
    editText[p] = digit;
    ++p;
    while (p < mask.size() && !MaskIsSlot(mask, p)) ++p;
    caret = p;
    return true;
}

void MaskClearSlots(const QString& mask, QString& editText, int from, int to)
{
    for (int i = qMax(0, from); i < to && i < editText.size(); ++i)
        if (MaskIsSlot(mask, i)) editText[i] = QChar('_');
}

QChar FullwidthToAscii(QChar c)
{
    // The full-width block lies 0xFEE0 above ASCII: U+FF11 becomes U+0031, '1'.
    if (c.unicode() >= 0xFF01 && c.unicode() <= 0xFF5A) return QChar(c.unicode() - 0xFEE0);
    return c;
}
