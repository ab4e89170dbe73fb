/*
 * Converts colours between the 0x00BBGGRR integer form, their identifiers and text, and QColor,
 * and converts fonts between TFont and QFont. Text conversion searches kNamedColors in both
 * directions and falls back to "$" hexadecimal. QColor conversion resolves system colours through
 * the running application's palette where an index has a role, else through kSystemDefaults. No
 * state is kept between calls.
 */
#include "platform/graphics.h"
#include "platform/exceptions.h"
#include "platform/strutils.h"

#include <QGuiApplication>
#include <QPalette>

namespace {

// Pairs a colour value with its identifier; ident points at a string literal, so each entry lives
// as long as the program.
struct NamedColor {
    TColor color;
    const char* ident;
};

// The named colours in the order the form files use them; the first name of a
// value wins when a colour is turned into text.
const NamedColor kNamedColors[] = {
    {clBlack, "clBlack"}, {clMaroon, "clMaroon"}, {clGreen, "clGreen"}, {clOlive, "clOlive"},
    {clNavy, "clNavy"}, {clPurple, "clPurple"}, {clTeal, "clTeal"}, {clGray, "clGray"},
    {clSilver, "clSilver"}, {clRed, "clRed"}, {clLime, "clLime"}, {clYellow, "clYellow"},
    {clBlue, "clBlue"}, {clFuchsia, "clFuchsia"}, {clAqua, "clAqua"}, {clWhite, "clWhite"},
    {clMoneyGreen, "clMoneyGreen"}, {clSkyBlue, "clSkyBlue"}, {clCream, "clCream"},
    {clMedGray, "clMedGray"},
    {clActiveBorder, "clActiveBorder"}, {clActiveCaption, "clActiveCaption"},
    {clAppWorkSpace, "clAppWorkSpace"}, {clBackground, "clBackground"},
    {clBtnFace, "clBtnFace"}, {clBtnHighlight, "clBtnHighlight"}, {clBtnShadow, "clBtnShadow"},
    {clBtnText, "clBtnText"}, {clCaptionText, "clCaptionText"}, {clDefault, "clDefault"},
    {clGradientActiveCaption, "clGradientActiveCaption"},
    {clGradientInactiveCaption, "clGradientInactiveCaption"}, {clGrayText, "clGrayText"},
    {clHighlight, "clHighlight"}, {clHighlightText, "clHighlightText"}, {clHotLight, "clHotLight"},
    {clInactiveBorder, "clInactiveBorder"}, {clInactiveCaption, "clInactiveCaption"},
    {clInactiveCaptionText, "clInactiveCaptionText"}, {clInfoBk, "clInfoBk"},
    {clInfoText, "clInfoText"}, {clMenu, "clMenu"}, {clMenuBar, "clMenuBar"},
    {clMenuHighlight, "clMenuHighlight"}, {clMenuText, "clMenuText"}, {clNone, "clNone"},
    {clScrollBar, "clScrollBar"}, {cl3DDkShadow, "cl3DDkShadow"}, {cl3DLight, "cl3DLight"},
    {clWindow, "clWindow"}, {clWindowFrame, "clWindowFrame"}, {clWindowText, "clWindowText"},
};

// System colours of a classic light theme (0x00BBGGRR), used without a palette.
const quint32 kSystemDefaults[31] = {
    0xC8C8C8, 0x000000, 0xD1B499, 0xDBCDBF, 0xF0F0F0, 0xFFFFFF, 0x646464, 0x000000,
    0x000000, 0x000000, 0xB4B4B4, 0xFCF7F4, 0xABABAB, 0xFF9933, 0xFFFFFF, 0xF0F0F0,
    0xA0A0A0, 0x6D6D6D, 0x000000, 0x000000, 0xFFFFFF, 0x696969, 0xE3E3E3, 0x000000,
    0xE1FFFF, 0xB5B5B5, 0xCC6600, 0xEAD1B9, 0xF2E4D7, 0xFF9933, 0xF0F0F0,
};

// Unpacks the low 24 bits with red in the lowest byte: 0x0000FF gives (255, 0, 0) and 0xFF0000
// gives (0, 0, 255).
QColor fromBgr(quint32 bgr)
{
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

// Gives the palette colour for the system colour indices that have a QPalette role. It returns
// false for every other index, and when no QGuiApplication runs (no application at all, or a
// console-only QCoreApplication), so the caller falls back to the fixed table.
bool paletteColor(int index, QColor& out)
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return false;
    const QPalette pal = QGuiApplication::palette();
    switch (index) {
    case 5: out = pal.color(QPalette::Base); return true;
    case 8: out = pal.color(QPalette::Text); return true;
    case 15: out = pal.color(QPalette::Button); return true;
    case 18: out = pal.color(QPalette::ButtonText); return true;
    case 13: out = pal.color(QPalette::Highlight); return true;
    case 14: out = pal.color(QPalette::HighlightedText); return true;
    case 17: out = pal.color(QPalette::Disabled, QPalette::Text); return true;
    case 23: out = pal.color(QPalette::ToolTipText); return true;
    case 24: out = pal.color(QPalette::ToolTipBase); return true;
    default: return false;
    }
}

} // namespace

bool ColorToIdent(TColor color, QString& ident)
{
    for (const auto& n : kNamedColors)
        if (n.color == color) {
            ident = QString::fromLatin1(n.ident);
            return true;
        }
    return false;
}

bool IdentToColor(const QString& ident, TColor& color)
{
    for (const auto& n : kNamedColors)
        if (SameText(ident, QString::fromLatin1(n.ident))) {
            color = n.color;
            return true;
        }
    return false;
}

QString ColorToString(TColor color)
{
    QString ident;
    if (ColorToIdent(color, ident)) return ident;
    // A colour without a name, such as 0x123456, becomes "$00123456"; an unnamed system colour
    // such as SystemColor(25) becomes "$FF000019".
    return QChar('$') + IntToHex(quint32(color), 8);
}

TColor StringToColor(const QString& text)
{
    TColor c;
    // An identifier wins over the integer reading; any other text must parse as an integer, whose
    // bits are taken as the colour unchanged.
    if (IdentToColor(text, c)) return c;
    int v;
    if (!TryStrToInt(text, v))
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return v;
}

QColor ColorToQColor(TColor color)
{
    if (IsSystemColor(color)) {
        // Only the low byte picks the entry. clBtnFace (0xFF00000F) gives index 15, which maps to
        // the palette's Button colour when a GUI application runs, else to kSystemDefaults[15].
        // Indices past the table give black.
        const int index = int(quint32(color) & 0xFF);
        QColor c;
        if (paletteColor(index, c)) return c;
        return fromBgr(index < 31 ? kSystemDefaults[index] : 0);
    }
    // clNone and clDefault have no RGB value and come back as an invalid QColor, which callers can
    // test with isValid.
    if (color == clNone || color == clDefault) return QColor();
    return fromBgr(quint32(color) & 0xFFFFFF);
}

TColor QColorToColor(const QColor& color)
{
    // Alpha is dropped and the high byte stays zero: QColor(255, 0, 0) gives 0x0000FF, equal to
    // clRed.
    return TColor(quint32(color.red()) | (quint32(color.green()) << 8) | (quint32(color.blue()) << 16));
}

QFont FontToQFont(const TFont& font)
{
    QFont f(font.Name);
    // A size of zero or below falls back to 8 points.
    f.setPointSize(font.Size > 0 ? font.Size : 8);
    f.setBold(font.Style & fsBold);
    f.setItalic(font.Style & fsItalic);
    f.setUnderline(font.Style & fsUnderline);
    f.setStrikeOut(font.Style & fsStrikeOut);
    return f;
}

TFont QFontToFont(const QFont& font, TColor color)
{
    // Charset is left at its default, since it is not taken from the QFont.
    TFont f;
    f.Name = font.family();
    // When pointSize() gives no positive value, the fractional point size is rounded instead.
    f.Size = font.pointSize() > 0 ? font.pointSize() : qRound(font.pointSizeF());
    f.Color = color;
    f.Style = (font.bold() ? fsBold : 0) | (font.italic() ? fsItalic : 0)
              | (font.underline() ? fsUnderline : 0) | (font.strikeOut() ? fsStrikeOut : 0);
    return f;
}
