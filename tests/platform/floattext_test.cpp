/*
 * Checks how doubles become text in the general, fixed, exponent and number formats, and that
 * separators follow the default QLocale. Each test sets that locale through LocaleScope, which
 * puts the C locale back when it leaves scope, so no test inherits another's separators.
 */
#include "platform/floattext.h"

#include <QLocale>
#include <gtest/gtest.h>
#include <limits>

namespace {
struct LocaleScope {
    explicit LocaleScope(const QLocale& l) { QLocale::setDefault(l); }
    ~LocaleScope() { QLocale::setDefault(QLocale::c()); }
};
} // namespace

TEST(FloatText, GeneralFormat)
{
    LocaleScope c(QLocale::c());
    struct Case { double v; const char* text; };
    // General format keeps at most fifteen significant digits: 123456789012345 has fifteen and
    // stays whole, while one more digit switches to exponent form rounded to fifteen. Below 0.0001
    // exponent form also starts.
    const Case cases[] = {
        {0, "0"}, {2.5, "2.5"}, {-2.5, "-2.5"}, {100, "100"}, {0.0001, "0.0001"}, {0.00001, "1E-5"},
        {1e-7, "1E-7"}, {1.5e20, "1.5E20"}, {123456789012345.0, "123456789012345"},
        {1234567890123456.0, "1.23456789012346E15"}, {1.0 / 3, "0.333333333333333"}, {0.75, "0.75"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.text);
        EXPECT_EQ(FloatToStr(k.v), QString(k.text));
    }
    EXPECT_EQ(FloatToStr(std::numeric_limits<double>::quiet_NaN()), "NAN");
    EXPECT_EQ(FloatToStr(-std::numeric_limits<double>::infinity()), "-INF");
}

TEST(FloatText, OtherFormats)
{
    LocaleScope c(QLocale::c());
    EXPECT_EQ(FloatToStrF(3.5, ffFixed, 15, 2), "3.50");
    EXPECT_EQ(FloatToStrF(-0.001, ffFixed, 15, 2), "0.00");
    EXPECT_EQ(FloatToStrF(1.0 / 3, ffFixed, 4, 6), "0.333300");
    EXPECT_EQ(FloatToStrF(12345.678, ffExponent, 4, 2), "1.235E+04");
    EXPECT_EQ(FloatToStrF(0.00012, ffExponent, 3, 0), "1.20E-4");
    EXPECT_EQ(FloatToStrF(1234567.891, ffNumber, 15, 2), "1,234,567.89");
    // Six integer digits exceed the precision of 3, so fixed format gives way to exponent form.
    EXPECT_EQ(FloatToStrF(123456.0, ffFixed, 3, 2), "1.23E+5");
}

TEST(FloatText, LocaleSeparators)
{
    LocaleScope de(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(FloatToStr(0.75), "0,75");
    EXPECT_EQ(FloatToStrF(1234.5, ffNumber, 15, 1), "1.234,5");
    EXPECT_EQ(FloatToStrF(1.5e20, ffExponent, 2, 2), "1,5E+20");
}
