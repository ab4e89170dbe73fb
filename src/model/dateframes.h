#pragma once
// The recording date of a tag model split into parts, from whichever form the
// file uses: the ID3v2.4 time stamp TDRC or the ID3v2.3 frames TYER, TDAT, TIME.
#include <QString>

class TTagList;

struct TDateParts {
    QString Year;       // YYYY
    QString Month;      // MM
    QString Day;        // DD
    QString DayMonth;   // DDMM, the TDAT form
    QString HourMinute; // HHMM, the TIME form
};

// With `preferTdrc` the time stamp is read also for ID3v2.2/2.3 files. All parts
// are empty when the source frame may not be edited for the file.
TDateParts ConvertDateFrames(const TTagList& model, bool preferTdrc);
// The parts the ID3v2.3 frames TYER, TDAT and TIME of the model give, whatever
// the file's version; all empty without a year of four characters.
TDateParts DateFromYearFrames(const TTagList& model);
// The parts as a TDRC time stamp (YYYY, YYYY-MM, YYYY-MM-DD or YYYY-MM-DDTHH:MM:00).
QString TimeStampOf(const TDateParts& parts);
