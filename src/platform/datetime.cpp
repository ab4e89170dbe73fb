#include "platform/datetime.h"

#include <QFile>
#include <cmath>
#include <ctime>
#include <sys/stat.h>

static const QDateTime& epoch()
{
    static const QDateTime e(QDate(1899, 12, 30), QTime(0, 0), Qt::LocalTime);
    return e;
}

TDateTime QDateTimeToDateTime(const QDateTime& dt)
{
    // Local wall-clock time counted in days from the epoch, as the stored
    // values are local times without a zone.
    const QDateTime local = dt.toLocalTime();
    const qint64 days = epoch().date().daysTo(local.date());
    const double frac = local.time().msecsSinceStartOfDay() / 86400000.0;
    return double(days) + frac;
}

QDateTime DateTimeToQDateTime(TDateTime value)
{
    const double days = std::floor(value);
    const qint64 ms = qint64(std::llround((value - days) * 86400000.0));
    const QDate date = epoch().date().addDays(qint64(days));
    return QDateTime(date, QTime(0, 0), Qt::LocalTime).addMSecs(ms);
}

bool FileAgeDateTime(const QString& path, TDateTime& age)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return false;
    age = UnixTimeToDateTime(st.st_mtim);
    return true;
}

TDateTime UnixTimeToDateTime(const struct timespec& t)
{
    // localtime_r reads the zone once per process; Qt's local-time conversion
    // asks the system to re-check the zone file on every call, which costs a
    // file-system query per file when a folder is read.
    struct tm local;
    const time_t secs = t.tv_sec;
    if (!localtime_r(&secs, &local)) {
        const qint64 ms = qint64(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
        return QDateTimeToDateTime(QDateTime::fromMSecsSinceEpoch(ms));
    }
    const qint64 days = epoch().date().daysTo(QDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday));
    const qint64 ms = ((qint64(local.tm_hour) * 60 + local.tm_min) * 60 + local.tm_sec) * 1000 + t.tv_nsec / 1000000;
    return double(days) + ms / 86400000.0;
}

TDateTime TLocalTimeConverter::Convert(const struct timespec& t)
{
    constexpr long long kDay = 86400;
    const long long secs = t.tv_sec;
    const long long day = secs >= 0 ? secs / kDay : -((-secs + kDay - 1) / kDay);
    if (!FHaveDay || day != FDay) {
        FHaveDay = true;
        FDay = day;
        FUniform = false;
        struct tm first, last;
        const time_t start = time_t(day * kDay), end = time_t(day * kDay + kDay - 1);
        if (localtime_r(&start, &first) && localtime_r(&end, &last) && first.tm_gmtoff == last.tm_gmtoff) {
            FUniform = true;
            FOffset = first.tm_gmtoff;
        }
    }
    if (!FUniform) return UnixTimeToDateTime(t);
    // Days from 1899-12-30 (the epoch of date-times) to 1970-01-01.
    constexpr long long kUnixEpochDay = 25569;
    const long long local = secs + FOffset;
    const long long localDay = local >= 0 ? local / kDay : -((-local + kDay - 1) / kDay);
    const qint64 ms = (local - localDay * kDay) * 1000 + t.tv_nsec / 1000000;
    return double(localDay + kUnixEpochDay) + ms / 86400000.0;
}

void LoadLocalTimeZone()
{
    tzset();
    const time_t now = time(nullptr);
    struct tm local;
    localtime_r(&now, &local);
}

qint64 SecondsBetween(TDateTime a, TDateTime b)
{
    return qint64(std::fabs(a - b) * 86400.0 + 1e-7);
}
