#pragma once
// Captions of tabs on the left or right side, drawn turned by 90 degrees: the
// font description at an angle, and where the text starts.
#include <QFont>
#include <QPoint>
#include <QRect>
#include <QString>

// A font described as the system's logical-font record.
struct TLogFont {
    int lfHeight = 0;
    int lfWidth = 0;
    int lfEscapement = 0;    // tenths of a degree, counter-clockwise
    int lfOrientation = 0;
    int lfWeight = 0;
    quint8 lfItalic = 0;
    quint8 lfUnderline = 0;
    quint8 lfStrikeOut = 0;
    quint8 lfCharSet = 0;
    quint8 lfOutPrecision = 0;
    quint8 lfClipPrecision = 0;
    quint8 lfQuality = 0;
    quint8 lfPitchAndFamily = 0;
    QString lfFaceName;      // at most 31 characters
};

// `font` at `angle` degrees counter-clockwise (a negative angle is raised by
// whole turns into 0..359; 450 stays 4500 tenths).
void MakeRotatedLogFont(TLogFont& lf, const QFont& font, int angle);
// The font's height as the record gives it: negative pixels at 96 dpi for a size in points.
int LogFontHeight(const QFont& font);

enum TTabPosition { tpTop, tpBottom, tpLeft, tpRight };

struct TRotatedCaption {
    QPoint Origin;   // where the text starts
    int Angle;       // degrees counter-clockwise: 90 left, -90 right, 0 top and bottom
};
// Where a caption `textWidth` wide starts in the tab `rect` (left, top, right =
// left + width, bottom = top + height); `fontHeight` as LogFontHeight gives it.
TRotatedCaption RotatedCaptionPlacement(TTabPosition position, const QRect& rect, int textWidth, int fontHeight);
