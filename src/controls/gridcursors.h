#pragma once
// The screen's cursor table: cursor indexes as the controls use them, with the
// program's own cursors (drawn as resources) at 990 to 993.
#include <QCursor>

enum : int {
    crDefault = 0,
    crIBeam = -4,
    crHourGlass = -11,
    crDrag = -12,
    crNoDrop = -13,
    crHSplit = -14,
    crVSplit = -15,
    crVkBoldCross = 990,
    crVkBoldCrossPlus = 991,
    crVkUpDown = 992,
    crVkDragPlus = 993,
};

// The cursor of a table index; the default arrow for an unknown index.
QCursor ScreenCursor(int index);
// Whether the program's cursor of that index was loaded from its resource.
bool ScreenCursorLoaded(int index);
