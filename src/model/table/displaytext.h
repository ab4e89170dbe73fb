#pragma once
// What a cell of the tag table shows, as opposed to what the tag model holds:
// sizes with thousands separators, genre numbers as genre names, popularity
// ratings as stars, folders without their trailing separator. Painting, hints,
// copying and find and replace see this text. Also the rules of the painting
// that depend only on the frame: which sort columns hide values shared by an
// album, which values are right-aligned, and the path ellipsis of folders.
#include <QString>
#include <functional>

class TTagFrame;
struct TOptions;

// The display text of a cell of `frame` whose stored text is `text`. With
// `withRawGenre` a genre shown as a name is followed by a line feed and the
// stored value (hints and the information panel).
QString CellDisplayText(const TTagFrame& frame, const QString& text, const TOptions& options, bool withRawGenre);

// A 64-bit integer with the user's thousands separators and no decimals.
QString FormatThousands(qint64 value);

// Whether values shared by every row of an album run are hidden while the
// table is sorted by a column of `sortFrame` (null: no data column).
bool IsCommonValueHidingFrame(const TTagFrame* sortFrame, const TOptions& options);

// Whether a value of the frame is drawn right-aligned (numbers, track and
// disc numbers, play times, ratings shown as numbers).
bool IsRightAlignedValue(const TTagFrame& frame, const QString& displayText);

// Whether the frame's column shows a folder path (path ellipsis, no word break).
bool IsFolderFrame(const TTagFrame& frame);

// A path fitted to `width` as the folder column shows it: the last component
// is kept whole and the characters before it give way to "…" from their end;
// when even "…" and the last component do not fit, their end gives way.
QString ElidePath(const QString& path, int width, const std::function<int(const QString&)>& textWidth);
