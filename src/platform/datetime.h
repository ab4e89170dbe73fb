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
// The same for many time stamps in a row, as a folder's files give them: the
// system's conversion takes a lock every thread shares, which threads
// converting a time per file wait on. This asks it twice per calendar day
// (UTC) met, and converts the times of a day whose offset from UTC does not
// change within it by that offset. Meant to live for a run of conversions,
// not across a change of the time zone.
class TLocalTimeConverter {
public:
    TDateTime Convert(const struct timespec& t);

private:
    long long FDay = 0;
    bool FHaveDay = false;
    bool FUniform = false;   // the day's offset holds all day
    long FOffset = 0;        // seconds east of UTC
};
// Loads the local time zone now. The first local-time conversion of a process
// reads the zone file under the lock every thread shares; threads converting
// their first times at once (the decoders of a folder opening) would all wait
// for it.
void LoadLocalTimeZone();
// Whole seconds between two date-times, truncated, never negative.
qint64 SecondsBetween(TDateTime a, TDateTime b);
