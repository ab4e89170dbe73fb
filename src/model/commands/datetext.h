#pragma once
// Normalising the date texts of tag values: every line of a value that reads as
// a date becomes "yyyy-mm-dd", followed by "Thh:nn:ss" when the line holds a
// time. A value one of whose lines is no date stays exactly as it is.
//
// A line is read in two ways. First as year, month and day in that order,
// separated by "-", "/" or ".", the year with four digits, optionally followed
// by a blank or "T" and a time "hh:nn:ss" (whatever follows the seconds stays
// as written: "2020-01-05T12:34:56Z" keeps its "Z"). When that gives no valid
// date, the line is read by the regional order of the date parts (year, month
// and day all given; two-number texts such as the track "1/12" are never
// dates) with an optional time "h:nn" or "h:nn:ss"; a midnight time read this
// way is not written.
#include <QDate>
#include <QLocale>
#include <QString>
#include <QTime>

// Reads a date with an optional time by the order of the date parts the
// locale's short date format uses. Separators "/", "-", "." or the locale's
// own; a two-digit year is taken in the century window around today (within
// 50 years of the current year).
bool ParseRegionalDateTime(const QString& text, const QLocale& locale, QDate& date, QTime& time);

// One line: true with the converted text, false when the line is no date.
bool ConvertDateLine(const QString& line, QString& converted, const QLocale& locale);

// A whole value: its lines (split at CR LF, CR or LF) converted and joined by
// CR LF. False, with `result` untouched, when one line is no date. An empty
// text converts to itself.
bool NormalizeDateText(const QString& text, QString& result, const QLocale& locale);
