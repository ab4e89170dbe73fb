// Date texts: the table of the first reading, the regional reading as the
// fallback, and the values that are no dates and must stay as they are.
#include "model/commands/datetext.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    const char* line;
    const char* expected;   // nullptr: no date, the value stays
};

QString convert(const QString& line, const QLocale& locale)
{
    QString out;
    return ConvertDateLine(line, out, locale) ? out : QStringLiteral("<none>");
}

} // namespace

TEST(DateText, FirstReadingYearMonthDay)
{
    // A Japanese regional order reads year, month, day as well, so the cases
    // that reach the regional reading have one answer.
    const QLocale ja(QLocale::Japanese, QLocale::Japan);
    const Case cases[] = {
        {"2020/1/5", "2020-01-05"},
        {"2020.01.05 12:34:56", "2020-01-05T12:34:56"},
        {"2020-01-05T12:34:56Z", "2020-01-05T12:34:56Z"},   // what follows the seconds stays
        {"2020/01/05 00:00:00", "2020-01-05T00:00:00"},     // a written midnight stays
        {"2020-01-05", "2020-01-05"},
        {"2020-02-29", "2020-02-29"},
        {"2021-02-29", nullptr},                            // no leap year
        {"2020-02-30", nullptr},
        {"2020/01/05 1:02:03", "2020-01-05T01:02:03"},      // 8 characters after the day: regional reading
        {"2020/01/05 12:34", "2020-01-05T12:34:00"},
        {"2020/01/05 00:00", "2020-01-05"},                 // the regional reading drops midnight
        {"2020/01/05 12-34-56", nullptr},                   // five parts, and no regional date either
        {"2020/01/05x12:34:56", nullptr},                   // a time in the wrong form ends the line
        {"2020/1/5 ", "2020-01-05"},
        {"abc", nullptr},
        {"", nullptr},
        {"1/12", nullptr},                                  // a track number is no date
        {"12", nullptr},
        {"2020年1月5日", nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(convert(QString::fromUtf8(c.line), ja), c.expected ? QString::fromUtf8(c.expected) : QStringLiteral("<none>"))
            << c.line;
}

TEST(DateText, ShortYearsAreNoYearsOfTheFirstCenturyAndFollowTheRegionalOrder)
{
    // "20/1/5" would be the year 20 read as year, month, day; "05/01/20" the
    // year 5. Such texts are read by the regional order only.
    const QLocale us(QLocale::English, QLocale::UnitedStates);   // M/d/yy
    const QLocale gb(QLocale::English, QLocale::UnitedKingdom);  // dd/MM/yyyy
    const QLocale de(QLocale::German, QLocale::Germany);         // dd.MM.yy
    EXPECT_EQ(convert(QStringLiteral("05/01/20"), gb), QStringLiteral("2020-01-05"));
    EXPECT_EQ(convert(QStringLiteral("05/01/20"), us), QStringLiteral("2020-05-01"));
    EXPECT_EQ(convert(QStringLiteral("5.1.2020"), de), QStringLiteral("2020-01-05"));
    EXPECT_EQ(convert(QStringLiteral("5.1.2020 7:05"), de), QStringLiteral("2020-01-05T07:05:00"));
    EXPECT_EQ(convert(QStringLiteral("20/1/5"), QLocale(QLocale::Japanese, QLocale::Japan)), QStringLiteral("2020-01-05"));
    EXPECT_EQ(convert(QStringLiteral("13/13/2020"), gb), QStringLiteral("<none>"));
    EXPECT_EQ(convert(QStringLiteral("2020/1/5"), gb), QStringLiteral("2020-01-05"));   // the first reading first
}

TEST(DateText, AValueConvertsWhenEveryLineIsADate)
{
    const QLocale ja(QLocale::Japanese, QLocale::Japan);
    QString out = QStringLiteral("untouched");
    ASSERT_TRUE(NormalizeDateText(QStringLiteral("2020/1/5\r\n2021/2/6"), out, ja));
    EXPECT_EQ(out, QStringLiteral("2020-01-05\r\n2021-02-06"));
    ASSERT_TRUE(NormalizeDateText(QStringLiteral("2020/1/5\n2021.2.6\r"), out, ja));
    EXPECT_EQ(out, QStringLiteral("2020-01-05\r\n2021-02-06"));
    ASSERT_TRUE(NormalizeDateText(QString(), out, ja));
    EXPECT_EQ(out, QString());

    out = QStringLiteral("untouched");
    EXPECT_FALSE(NormalizeDateText(QStringLiteral("2020/1/5\r\nabc"), out, ja));
    EXPECT_FALSE(NormalizeDateText(QStringLiteral("2020/1/5\r\n\r\n2021/2/6"), out, ja));
    EXPECT_EQ(out, QStringLiteral("untouched"));
}
