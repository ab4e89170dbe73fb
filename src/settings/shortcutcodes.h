#pragma once
// Keyboard shortcut codes as the settings file keeps them: the key's virtual-key
// code (the Windows numbering, kept so that settings files stay exchangeable) in
// the low byte, plus 0x2000 for Shift, 0x4000 for Ctrl and 0x8000 for Alt; 0 is
// no shortcut. Ctrl+S is 0x4000 + 0x53 = 16467.
//
// Texts: the prefixes "Shift+", "Ctrl+" and "Alt+" in this order, then the key's
// name ("A", "F5", "PgUp", "Del", ...). Qt keys are given as the int of a
// QKeyCombination (key | modifiers), which needs no GUI library here.
#include <QString>

using TShortCut = quint16;

constexpr TShortCut scShift = 0x2000;
constexpr TShortCut scCtrl = 0x4000;
constexpr TShortCut scAlt = 0x8000;

// The code's text; empty for 0 and for a key without a name.
QString ShortCutToText(TShortCut code);
// Parses a text: the prefixes in any order and letter case ("^" also means
// Ctrl), then the key's name, ignoring case. A text that names no key gives 0.
TShortCut TextToShortCut(const QString& text);

// The code as a Qt key combination (QKeyCombination::toCombined()); 0 when the
// key has no Qt counterpart.
int ShortCutToQtKey(TShortCut code);
// A Qt key combination as a code; 0 when it cannot be stored (no such key, or a
// modifier the codes do not have, such as Meta).
TShortCut QtKeyToShortCut(int combined);
