#pragma once
// Hints over a string grid cover the cell they describe: the hint's top-left
// corner goes one pixel left of and above the cell's top-left corner. Hints
// over fixed rows (the header) and outside the cells keep the usual place.
#include <QPoint>

class TGridModel;

// The hint position in the grid's client coordinates for a pointer at
// `clientPos`; false when the hint keeps the usual place.
bool GridHintPosition(const TGridModel& grid, QPoint clientPos, QPoint& hintPos);
