#pragma once
// Date-time values as the program stores them: days since 1899-12-30 as a
// double (whole part the date, fraction the time of day), in local time.
#include <QDateTime>
#include <QString>
#include <ctime>

using TDateTime = double;

TDateTime QDateTimeToDateTime(const QDateTime& dt);
QDateTime DateTimeToQDateTime(TDateTime value);
// The file's last-modification time in local time, following links; false
// when the file cannot be queried.
bool FileAgeDateTime(const QString& path, TDateTime& age);
// A file-system time stamp (UTC) as a local date-time, as FileAgeDateTime gives it.
TDateTime UnixTimeToDateTime(const struct timespec& t);
// Whole seconds between two date-times, truncated, never negative.
qint64 SecondsBetween(TDateTime a, TDateTime b);
