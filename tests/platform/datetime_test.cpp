#include "platform/datetime.h"
#include "support/envguard.h"

#include <gtest/gtest.h>
#include <cstdlib>
#include <ctime>

// A file-system time stamp becomes the same local date-time whichever way it
// is converted, also next to daylight-saving changes and with milliseconds.
TEST(DateTime, FileTimeStampsGiveTheLocalDateTime)
{
    {
        EnvGuard env({"TZ"});
        for (const char* zone : {"UTC", "Europe/Berlin", "America/New_York"}) {
            setenv("TZ", zone, 1);
            tzset();
            // One converter for the zone, as a folder's files use it: days
            // with and without a daylight-saving change, and before 1970.
            TLocalTimeConverter converter;
            for (const qint64 secs : {0LL, 1679794200LL, 1679797800LL, 1679790000LL, 1698539400LL, 1698543000LL,
                                      1700000000LL, 1700003599LL, -86401LL, 1711846799LL}) {
                for (const long ns : {0L, 999000000L}) {
                    const struct timespec t{time_t(secs), ns};
                    const QDateTime qt = QDateTime::fromMSecsSinceEpoch(secs * 1000 + ns / 1000000);
                    EXPECT_NEAR(UnixTimeToDateTime(t), QDateTimeToDateTime(qt), 1e-9) << zone << " " << secs;
                    EXPECT_EQ(converter.Convert(t), UnixTimeToDateTime(t)) << zone << " " << secs;
                }
            }
        }
    }
    tzset();   // back to the zone the guard restored
}
