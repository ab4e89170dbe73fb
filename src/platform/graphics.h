#pragma once
// Colours and fonts as the class library the program was designed around keeps
// them: a colour is a 32-bit value 0x00BBGGRR, or a system colour 0xFF0000nn
// (nn = the system colour index), plus the special values clNone and clDefault;
// a font is a plain value (name, character set, size in points, colour, style).
// Widgets turn these into QColor/QFont where they paint.
#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>

using TColor = qint32;

constexpr TColor clBlack = 0x000000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clGreen = 0x008000;
constexpr TColor clOlive = 0x008080;
constexpr TColor clNavy = 0x800000;
constexpr TColor clPurple = 0x800080;
constexpr TColor clTeal = 0x808000;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clFuchsia = 0xFF00FF;
constexpr TColor clAqua = 0xFFFF00;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clMoneyGreen = 0xC0DCC0;
constexpr TColor clSkyBlue = 0xF0CAA6;
constexpr TColor clCream = 0xF0FBFF;
constexpr TColor clMedGray = 0xA4A0A0;

// System colours: the low byte is the system colour index.
constexpr TColor SystemColor(int index) { return TColor(0xFF000000u | quint32(index)); }
constexpr TColor clScrollBar = SystemColor(0);
constexpr TColor clBackground = SystemColor(1);
constexpr TColor clActiveCaption = SystemColor(2);
constexpr TColor clInactiveCaption = SystemColor(3);
constexpr TColor clMenu = SystemColor(4);
constexpr TColor clWindow = SystemColor(5);
constexpr TColor clWindowFrame = SystemColor(6);
constexpr TColor clMenuText = SystemColor(7);
constexpr TColor clWindowText = SystemColor(8);
constexpr TColor clCaptionText = SystemColor(9);
constexpr TColor clActiveBorder = SystemColor(10);
constexpr TColor clInactiveBorder = SystemColor(11);
constexpr TColor clAppWorkSpace = SystemColor(12);
constexpr TColor clHighlight = SystemColor(13);
constexpr TColor clHighlightText = SystemColor(14);
constexpr TColor clBtnFace = SystemColor(15);
constexpr TColor clBtnShadow = SystemColor(16);
constexpr TColor clGrayText = SystemColor(17);
constexpr TColor clBtnText = SystemColor(18);
constexpr TColor clInactiveCaptionText = SystemColor(19);
constexpr TColor clBtnHighlight = SystemColor(20);
constexpr TColor cl3DDkShadow = SystemColor(21);
constexpr TColor cl3DLight = SystemColor(22);
constexpr TColor clInfoText = SystemColor(23);
constexpr TColor clInfoBk = SystemColor(24);
constexpr TColor clHotLight = SystemColor(26);
constexpr TColor clGradientActiveCaption = SystemColor(27);
constexpr TColor clGradientInactiveCaption = SystemColor(28);
constexpr TColor clMenuHighlight = SystemColor(29);
constexpr TColor clMenuBar = SystemColor(30);

constexpr TColor clNone = 0x1FFFFFFF;
constexpr TColor clDefault = 0x20000000;

inline bool IsSystemColor(TColor c) { return (quint32(c) & 0xFF000000u) == 0xFF000000u; }

// The identifier of a named colour ("clRed", "clBtnFace"); false when the
// colour has no name.
bool ColorToIdent(TColor color, QString& ident);
// The colour of an identifier, compared ignoring ASCII case; false when unknown.
bool IdentToColor(const QString& ident, TColor& color);
// The identifier, or "$" and eight upper-case hexadecimal digits.
QString ColorToString(TColor color);
// An identifier or an integer ("$" hexadecimal allowed); raises EConvertError.
TColor StringToColor(const QString& text);

// The colour as red, green and blue. A system colour takes its value from
// the application palette when one exists, otherwise from a fixed light theme.
QColor ColorToQColor(TColor color);
TColor QColorToColor(const QColor& color);

enum TFontStyle { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
using TFontStyles = int;   // an or-ed set of TFontStyle

// The font of a control as a value.
struct TFont {
    QString Name = QStringLiteral("Tahoma");
    quint8 Charset = 1;    // DEFAULT_CHARSET; kept for the settings file only
    int Size = 8;          // points
    TColor Color = clWindowText;
    TFontStyles Style = 0;

    bool operator==(const TFont&) const = default;
};

// Conversions for painting; need a QGuiApplication.
QFont FontToQFont(const TFont& font);
TFont QFontToFont(const QFont& font, TColor color = clWindowText);
