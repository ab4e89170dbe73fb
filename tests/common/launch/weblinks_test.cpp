#include "common/weblinks.h"

#include <gtest/gtest.h>

namespace {

TEST(WebLinks, StartsWithHttp)
{
    EXPECT_FALSE(StartsWithHttp(QString()));
    EXPECT_TRUE(StartsWithHttp(QStringLiteral("https://a.example/")));
    EXPECT_TRUE(StartsWithHttp(QStringLiteral("http://a.example/")));
    EXPECT_FALSE(StartsWithHttp(QStringLiteral("Http://a.example/")));
    EXPECT_FALSE(StartsWithHttp(QStringLiteral("HTTP://a.example/")));
}

TEST(WebLinks, OnlyWebAddressesOpen)
{
    struct Case {
        const char* address;
        const char* opened;   // empty: refused
    };
    const Case cases[] = {
        {"www.example.org/path/page.html", "http://www.example.org/path/page.html"},
        {"https://example.org/a?b=c", "https://example.org/a?b=c"},
        {"HTTP://example.org/", "http://example.org/"},
        {"file:///etc/passwd", ""},
        {"javascript://x", ""},
        {"ftp://example.org/", ""},
        {"http://exa mple.org/", ""},
        {"http://example.org/\r\nx", ""},
        {"http:///nohost", ""},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BrowserUrlFor(QString::fromLatin1(c.address)).toString(), QString::fromLatin1(c.opened)) << c.address;
    // A refused address is not opened and gives false.
    EXPECT_FALSE(OpenUrlInBrowser(QStringLiteral("file:///etc/passwd")));
}

} // namespace
