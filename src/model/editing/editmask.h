#pragma once
// The mask engine of the masked editors: a mask is a text whose "9" stand
// for one digit each and whose other characters are literals kept in the
// text. The edit text always has the mask's length: literals in place, a
// digit or "_" (unfilled) in every slot. Typing overwrites one slot.
#include <QString>

// True when position `pos` of the mask takes a digit.
bool MaskIsSlot(const QString& mask, int pos);
// The edit text of `text` under the mask: position by position, a digit in a
// slot is kept, anything else leaves the slot unfilled.
QString MaskEditText(const QString& mask, const QString& text);
// Types a digit at the caret: the next slot at or after `caret` takes it.
// Returns false (nothing changed) when no slot follows. `caret` moves behind
// the slot and past the literals that follow it.
bool MaskTypeDigit(const QString& mask, QString& editText, int& caret, QChar digit);
// Empties the slots from `from` up to but not including `to`.
void MaskClearSlots(const QString& mask, QString& editText, int from, int to);
// The full-width forms U+FF01..U+FF5A as their ASCII characters.
QChar FullwidthToAscii(QChar c);
