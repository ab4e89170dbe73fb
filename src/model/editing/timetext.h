#pragma once
// Date and time texts of the masked editors: the chapter start time as the
// time editor shows it, the switch of chapter fractions between milliseconds
// and video frames, stepping the part under the caret with carries, and the
// value a date editor gives back (impossible dates mended or refused).
#include <QDate>
#include <QString>

// A chapter time as "hh:mm:ss" and its fraction: parts counted in seconds
// (1:75:5 is 02:15:05), blanks and "_" as 0, the "." and up to three digits
// kept, ".00" when there is none.
QString NormaliseChapterTime(const QString& text);

// Switches the fraction of a chapter time between milliseconds (three digits)
// and frames (two) at `rateTag` / 1000 frames per second; a text without "."
// or a rate of 0 stays. A result never reaches the next second: frames stop
// at the last frame of the second, milliseconds at 999.
QString ConvertTimeText(const QString& text, int rateTag);

// The edit text of a masked date or time editor after stepping the part under
// the caret `caret` by `step` (+1 or -1), carrying into larger parts. 19
// characters: date and time; 12: a chapter time in milliseconds, or in frames
// when its last position holds no digit. `today` stands in for an impossible date.
QString StepDateTimePart(const QString& editText, int caret, int step, int rateTag, const QDate& today);

// The value a date-time editor gives back: an empty time dropped, blanks as
// 0, a month or day out of range mended to 1; a date that still cannot exist
// gives `startText`.
QString TakeDateTimeValue(const QString& editText, const QString& startText);

// The text a chapter time editor writes into its sub-grid cell: a blank third
// fraction digit dropped (frames), the other blanks as 0.
QString TakeChapterTime(const QString& editText);
