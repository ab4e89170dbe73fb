/*
 * Converts shortcut codes, made of a virtual-key number in the low byte plus the scShift, scCtrl
 * and scAlt bits, to and from display text and Qt key combinations. One table drives every
 * conversion, pairing each virtual key with its name, its Qt key and whether Qt reports it with
 * the keypad modifier. A code whose low byte is not in the table gives empty text or 0, and text
 * or a Qt key that matches no entry gives 0.
 */
#include "settings/shortcutcodes.h"

#include <QtCore/qnamespace.h>

namespace {

struct TKeyName {
    quint8 Vk;
    const char* Name;
    int QtKey;
    bool Keypad;   // the Qt key carries the keypad modifier
};

// Every key a code can name, in ascending order of the virtual-key code (the
// order in which a text is matched).
const TKeyName kKeys[] = {
    {0x08, "BkSp", Qt::Key_Backspace, false},
    {0x09, "Tab", Qt::Key_Tab, false},
    {0x0D, "Enter", Qt::Key_Return, false},
    {0x13, "Pause", Qt::Key_Pause, false},
    {0x14, "Caps Lock", Qt::Key_CapsLock, false},
    {0x1B, "Esc", Qt::Key_Escape, false},
    {0x20, "Space", Qt::Key_Space, false},
    {0x21, "PgUp", Qt::Key_PageUp, false},
    {0x22, "PgDn", Qt::Key_PageDown, false},
    {0x23, "End", Qt::Key_End, false},
    {0x24, "Home", Qt::Key_Home, false},
    {0x25, "Left", Qt::Key_Left, false},
    {0x26, "Up", Qt::Key_Up, false},
    {0x27, "Right", Qt::Key_Right, false},
    {0x28, "Down", Qt::Key_Down, false},
    {0x2C, "Print Screen", Qt::Key_Print, false},
    {0x2D, "Ins", Qt::Key_Insert, false},
    {0x2E, "Del", Qt::Key_Delete, false},
    {0x30, "0", Qt::Key_0, false}, {0x31, "1", Qt::Key_1, false}, {0x32, "2", Qt::Key_2, false},
    {0x33, "3", Qt::Key_3, false}, {0x34, "4", Qt::Key_4, false}, {0x35, "5", Qt::Key_5, false},
    {0x36, "6", Qt::Key_6, false}, {0x37, "7", Qt::Key_7, false}, {0x38, "8", Qt::Key_8, false},
    {0x39, "9", Qt::Key_9, false},
    {0x41, "A", Qt::Key_A, false}, {0x42, "B", Qt::Key_B, false}, {0x43, "C", Qt::Key_C, false},
    {0x44, "D", Qt::Key_D, false}, {0x45, "E", Qt::Key_E, false}, {0x46, "F", Qt::Key_F, false},
    {0x47, "G", Qt::Key_G, false}, {0x48, "H", Qt::Key_H, false}, {0x49, "I", Qt::Key_I, false},
    {0x4A, "J", Qt::Key_J, false}, {0x4B, "K", Qt::Key_K, false}, {0x4C, "L", Qt::Key_L, false},
    {0x4D, "M", Qt::Key_M, false}, {0x4E, "N", Qt::Key_N, false}, {0x4F, "O", Qt::Key_O, false},
    {0x50, "P", Qt::Key_P, false}, {0x51, "Q", Qt::Key_Q, false}, {0x52, "R", Qt::Key_R, false},
    {0x53, "S", Qt::Key_S, false}, {0x54, "T", Qt::Key_T, false}, {0x55, "U", Qt::Key_U, false},
    {0x56, "V", Qt::Key_V, false}, {0x57, "W", Qt::Key_W, false}, {0x58, "X", Qt::Key_X, false},
    {0x59, "Y", Qt::Key_Y, false}, {0x5A, "Z", Qt::Key_Z, false},
    {0x5D, "Menu", Qt::Key_Menu, false},
    {0x60, "Num 0", Qt::Key_0, true}, {0x61, "Num 1", Qt::Key_1, true}, {0x62, "Num 2", Qt::Key_2, true},
    {0x63, "Num 3", Qt::Key_3, true}, {0x64, "Num 4", Qt::Key_4, true}, {0x65, "Num 5", Qt::Key_5, true},
    {0x66, "Num 6", Qt::Key_6, true}, {0x67, "Num 7", Qt::Key_7, true}, {0x68, "Num 8", Qt::Key_8, true},
    {0x69, "Num 9", Qt::Key_9, true},
    {0x6A, "Num *", Qt::Key_Asterisk, true},
    {0x6B, "Num +", Qt::Key_Plus, true},
    {0x6D, "Num -", Qt::Key_Minus, true},
    {0x6E, "Num .", Qt::Key_Period, true},
    {0x6F, "Num /", Qt::Key_Slash, true},
    {0x70, "F1", Qt::Key_F1, false}, {0x71, "F2", Qt::Key_F2, false}, {0x72, "F3", Qt::Key_F3, false},
    {0x73, "F4", Qt::Key_F4, false}, {0x74, "F5", Qt::Key_F5, false}, {0x75, "F6", Qt::Key_F6, false},
    {0x76, "F7", Qt::Key_F7, false}, {0x77, "F8", Qt::Key_F8, false}, {0x78, "F9", Qt::Key_F9, false},
    {0x79, "F10", Qt::Key_F10, false}, {0x7A, "F11", Qt::Key_F11, false}, {0x7B, "F12", Qt::Key_F12, false},
    {0x7C, "F13", Qt::Key_F13, false}, {0x7D, "F14", Qt::Key_F14, false}, {0x7E, "F15", Qt::Key_F15, false},
    {0x7F, "F16", Qt::Key_F16, false}, {0x80, "F17", Qt::Key_F17, false}, {0x81, "F18", Qt::Key_F18, false},
    {0x82, "F19", Qt::Key_F19, false}, {0x83, "F20", Qt::Key_F20, false}, {0x84, "F21", Qt::Key_F21, false},
    {0x85, "F22", Qt::Key_F22, false}, {0x86, "F23", Qt::Key_F23, false}, {0x87, "F24", Qt::Key_F24, false},
    {0x90, "Num Lock", Qt::Key_NumLock, false},
    {0x91, "Scroll Lock", Qt::Key_ScrollLock, false},
    {0xBA, ";", Qt::Key_Semicolon, false},
    {0xBB, "=", Qt::Key_Equal, false},
    {0xBC, ",", Qt::Key_Comma, false},
    {0xBD, "-", Qt::Key_Minus, false},
    {0xBE, ".", Qt::Key_Period, false},
    {0xBF, "/", Qt::Key_Slash, false},
    {0xC0, "`", Qt::Key_QuoteLeft, false},
    {0xDB, "[", Qt::Key_BracketLeft, false},
    {0xDC, "\\", Qt::Key_Backslash, false},
    {0xDD, "]", Qt::Key_BracketRight, false},
    {0xDE, "'", Qt::Key_Apostrophe, false},
};

// A linear search of the table. It returns null for a virtual key the table lacks, such as 0x5B.
const TKeyName* keyOf(int vk)
{
    for (const TKeyName& k : kKeys)
        if (k.Vk == vk) return &k;
    return nullptr;
}

// Removes `prefix` from the front of `rest` when it is there (ASCII case ignored).
bool takePrefix(QStringView& rest, QLatin1String prefix)
{
    // The case of ASCII letters is ignored, so "ctrl+" matches "Ctrl+".
    if (!rest.startsWith(prefix, Qt::CaseInsensitive)) return false;
    rest = rest.mid(prefix.size());
    return true;
}

} // namespace

QString ShortCutToText(TShortCut code)
{
    // Only the low byte picks the key. The modifier bits are read separately below.
    const TKeyName* key = keyOf(code & 0xFF);
    if (!key) return QString();
    QString text;
    // Modifiers are always written in the order Shift, Ctrl, Alt, so Vk 0x41 with scCtrl and
    // scShift gives "Shift+Ctrl+A".
    if (code & scShift) text += QStringLiteral("Shift+");
    if (code & scCtrl) text += QStringLiteral("Ctrl+");
    if (code & scAlt) text += QStringLiteral("Alt+");
    return text + QLatin1String(key->Name);
}

TShortCut TextToShortCut(const QString& text)
{
    QStringView rest(text);
    TShortCut shift = 0;
    // Prefixes may repeat and come in any order, and "^" also means Ctrl. For example, "^S" gives
    // 0x53 with scCtrl, and "alt+ctrl+f5" gives 0x74 with scAlt and scCtrl.
    for (;;) {
        if (takePrefix(rest, QLatin1String("Shift+"))) shift |= scShift;
        else if (takePrefix(rest, QLatin1String("^"))) shift |= scCtrl;
        else if (takePrefix(rest, QLatin1String("Ctrl+"))) shift |= scCtrl;
        else if (takePrefix(rest, QLatin1String("Alt+"))) shift |= scAlt;
        else break;
    }
    // Text made only of modifiers, such as "Ctrl+", gives 0.
    if (rest.isEmpty()) return 0;
    for (const TKeyName& k : kKeys)
        if (rest.compare(QLatin1String(k.Name), Qt::CaseInsensitive) == 0) return TShortCut(k.Vk | shift);
    return 0;
}

int ShortCutToQtKey(TShortCut code)
{
    const TKeyName* key = keyOf(code & 0xFF);
    if (!key) return 0;
    Qt::KeyboardModifiers mods;
    if (code & scShift) mods |= Qt::ShiftModifier;
    if (code & scCtrl) mods |= Qt::ControlModifier;
    if (code & scAlt) mods |= Qt::AltModifier;
    if (key->Keypad) mods |= Qt::KeypadModifier;
    // Keypad entries gain KeypadModifier, so Vk 0x60 becomes Key_0 with the keypad flag.
    return QKeyCombination(mods, Qt::Key(key->QtKey)).toCombined();
}

TShortCut QtKeyToShortCut(int combined)
{
    const QKeyCombination kc = QKeyCombination::fromCombined(combined);
    Qt::KeyboardModifiers mods = kc.keyboardModifiers();
    int qtKey = kc.key();
    // Combinations that use Meta have no code and give 0.
    if (mods & Qt::MetaModifier) return 0;
    // Shift+Tab arrives as its own key; the keypad's Enter is Enter.
    if (qtKey == Qt::Key_Backtab) {
        qtKey = Qt::Key_Tab;
        mods |= Qt::ShiftModifier;
    }
    // Qt's Key_Enter becomes Key_Return and so maps to Vk 0x0D.
    if (qtKey == Qt::Key_Enter) qtKey = Qt::Key_Return;
    const bool keypad = mods & Qt::KeypadModifier;
    const TKeyName* found = nullptr;
    // An entry whose keypad flag matches wins; otherwise the first entry with that Qt key is kept.
    // Key_Minus without the keypad first meets 0x6D (a keypad entry), keeps it tentatively, then
    // finds 0xBD, which matches. With the keypad it stops at 0x6D.
    for (const TKeyName& k : kKeys) {
        if (k.QtKey != qtKey) continue;
        if (k.Keypad == keypad) {
            found = &k;
            break;
        }
        if (!found) found = &k;   // a keypad key without its own code counts as the main key
    }
    if (!found) return 0;
    TShortCut code = found->Vk;
    // KeypadModifier is not carried into the code. Only the chosen virtual key reflects it.
    if (mods & Qt::ShiftModifier) code |= scShift;
    if (mods & Qt::ControlModifier) code |= scCtrl;
    if (mods & Qt::AltModifier) code |= scAlt;
    return code;
}
