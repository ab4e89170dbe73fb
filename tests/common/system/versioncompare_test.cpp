/*
 * Tests IsNewerVersion. It compares dot-separated fields as numbers, and a candidate counts only
 * when it is strictly greater.
 */
#include "common/versioncompare.h"
#include "platform/version.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    const char* candidate;
    const char* reference;
    bool newer;
};

// "1.2.10" beats "1.2.9" because 10 > 9. "1.2.0" equals "1.2". A non-numeric candidate is never
// newer, yet "0" is newer than "a". Empty fields, spaces, a trailing dot and an overflowing field
// make the result false, while "1.+3" reads as 1.3.
TEST(IsNewerVersion, ComparesFieldsAsNumbers)
{
    const Case cases[] = {
        {"1.2.10", "1.2.9", true},  {"1.10", "1.9", true},       {"1.2.3", "1.2.3", false},
        {"1.2.0a", "1.2.0A", false}, {"1.2.0", "1.2", false},     {"1.2.0.1", "1.2", true},
        {"1.2", "1.2.1", false},    {"1.3", "1.2.9", true},      {"2", "1.9.9", true},
        {"1.1.3", "0", true},       {"", "1.0", false},          {"", "", false},
        {"a", "0", false},          {"0", "a", true},            {"1..2", "1.0.2", false},
        {"1. 2", "1.2", false},     {"1.2 ", "1.1", false},      {"1.2.", "1.2", false},
        {"1.0x10", "1.1", false},   {"1.99999999999", "1.0", false}, {"-1", "a", false},
        {"1.+3", "1.2", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsNewerVersion(QString::fromLatin1(c.candidate), QString::fromLatin1(c.reference)), c.newer)
            << c.candidate << " vs " << c.reference;
}

TEST(IsNewerVersion, EmptyReferenceIsTheProgramsOwnVersion)
{
    // An empty reference means the program's own FileVersion, so adding ".1" to it gives a newer
    // version.
    const QString own = ProgramVersionInfo().FileVersion;
    ASSERT_FALSE(own.isEmpty());
    EXPECT_FALSE(IsNewerVersion(own, QString()));
    EXPECT_FALSE(IsNewerVersion(QStringLiteral("1.3.3"), QString()));   // own version is at least 1.3.7.1
    EXPECT_TRUE(IsNewerVersion(own + QStringLiteral(".1"), QString()));
}

} // namespace
