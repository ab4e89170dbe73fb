#pragma once
// Value types shared by the grid base, the string grid and its helpers.
// Rectangles of cells are inclusive at both ends; pixel rectangles (QRect built
// from left/top/right/bottom edges) follow the convention that Right and Bottom
// lie just outside the area, as the drawing code expects.
#include <QRect>

struct TGridRect {
    int Left = 0;
    int Top = 0;
    int Right = -1;
    int Bottom = -1;
    bool operator==(const TGridRect&) const = default;
};

inline TGridRect GridRect(int left, int top, int right, int bottom) { return {left, top, right, bottom}; }

struct TGridCoord {
    int X = 0;
    int Y = 0;
    bool operator==(const TGridCoord&) const = default;
};

enum TGridState { gsNormal, gsSelecting, gsRowSizing, gsColSizing, gsRowMoving, gsColMoving };

// Drawing state of one cell (a set).
enum TGridDrawStateFlag : unsigned {
    gdSelected = 1, gdFocused = 2, gdFixed = 4, gdRowSelected = 8, gdHotTrack = 16, gdPressed = 32
};
using TGridDrawState = unsigned;

// Keyboard and mouse state (a set).
enum TShiftStateFlag : unsigned {
    ssShift = 1, ssAlt = 2, ssCtrl = 4, ssLeft = 8, ssRight = 16, ssMiddle = 32, ssDouble = 64
};
using TShiftState = unsigned;

enum TMouseButton { mbLeft, mbRight, mbMiddle };

// The input a grid handles: a key (its Qt code) or a mouse event, with the
// shift state; Code for what the program does on its own.
struct TGridInput {
    enum TKind { Code, Key, Mouse };
    TKind Kind = Code;
    TShiftState Shift = 0;
    int KeyCode = 0;
};

enum TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };

// Grid options (a set).
enum TGridOption : unsigned {
    goFixedVertLine = 1u << 0,
    goFixedHorzLine = 1u << 1,
    goVertLine = 1u << 2,
    goHorzLine = 1u << 3,
    goRangeSelect = 1u << 4,
    goDrawFocusSelected = 1u << 5,
    goRowSizing = 1u << 6,
    goColSizing = 1u << 7,
    goRowMoving = 1u << 8,
    goColMoving = 1u << 9,
    goEditing = 1u << 10,
    goTabs = 1u << 11,
    goRowSelect = 1u << 12,
    goAlwaysShowEditor = 1u << 13,
    goThumbTracking = 1u << 14,
};
using TGridOptions = unsigned;
constexpr TGridOptions DefaultGridOptions =
    goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goRangeSelect;

enum TGridFillMode { fmNone, fmVertical, fmHorizontal, fmBoth };

// Scroll requests of a scroll bar.
enum TScrollCode { scLineUp, scLineDown, scPageUp, scPageDown, scPosition, scTrack, scTop, scBottom, scEndScroll };

// Pixel rectangle from edges; Right and Bottom are exclusive.
inline QRect EdgeRect(int left, int top, int right, int bottom)
{
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}
inline int RectRight(const QRect& r) { return r.left() + r.width(); }
inline int RectBottom(const QRect& r) { return r.top() + r.height(); }
