/*
 * Converts between calendar dates and times and a day-count double. ID3EncodeDate gives whole days
 * from the epoch through Qt's Julian day numbers, and ID3EncodeTime gives the fraction of a day.
 * ID3Now adds both for the current local moment. The decode functions split a value with floor:
 * the day comes from the whole part and the time from the remainder.
 */
#include "tag/id3/id3datetime.h"

#include <cmath>

namespace {
constexpr qint64 EpochJulianDay = 2415019;   // 30 December 1899
constexpr double MSecPerDay = 86400000.0;
}

TDateTime ID3EncodeDate(int year, int month, int day)
{
    if (year < 1 || year > 9999) return 0;
    const QDate d(year, month, day);
    if (!d.isValid()) return 0;
    return double(d.toJulianDay() - EpochJulianDay);
}

TDateTime ID3EncodeTime(int hour, int minute, int second, int msec)
{
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || msec < 0 || msec > 999)
        return 0;
    // Noon gives (12*60*60)*1000 / 86400000 = 0.5; msec adds a further small fraction, so 999 ms
    // adds about 1.16e-5 of a day.
    return ((hour * 60 + minute) * 60 + second) * 1000.0 / MSecPerDay + msec / MSecPerDay;
}

void ID3DecodeDate(TDateTime value, int& year, int& month, int& day)
{
    const QDate d = QDate::fromJulianDay(qint64(std::floor(value)) + EpochJulianDay);
    year = d.year();
    month = d.month();
    day = d.day();
}

void ID3DecodeTime(TDateTime value, int& hour, int& minute, int& second)
{
    const double frac = std::fabs(value - std::floor(value));
    qint64 ms = qint64(std::llround(frac * MSecPerDay));
    // Rounding can turn a fraction just below 1 into a full day's milliseconds; clamping to one
    // less keeps the result at 23:59:59 instead of hour 24.
    if (ms >= qint64(MSecPerDay)) ms = qint64(MSecPerDay) - 1;
    const qint64 secs = ms / 1000;
    hour = int(secs / 3600);
    minute = int(secs / 60 % 60);
    second = int(secs % 60);
}

TDateTime ID3Now()
{
    const QDateTime now = QDateTime::currentDateTime();
    const QTime t = now.time();
    return ID3EncodeDate(now.date().year(), now.date().month(), now.date().day())
        + ID3EncodeTime(t.hour(), t.minute(), t.second(), t.msec());
}
