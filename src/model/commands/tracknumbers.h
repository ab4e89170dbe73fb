#pragma once
// The track-number conversion of the convert menu writes the first track cell
// of the table in the form the fill then continues album by album: plain
// ("3") with automatic digits, zero-padded to two digits ("03") otherwise, and
// with the album total marked by "/x" ("03/x") when totals are wanted. The fill
// reads that form back: a leading "0" pads the whole column, a "/" adds totals.
#include <QString>

// The first cell's new text from its present one. Its number is kept; a cell
// without a number (empty, text, 0 or below) starts the numbering at 1.
QString FirstTrackText(const QString& cellText, bool autoDigits, bool withTotal);
