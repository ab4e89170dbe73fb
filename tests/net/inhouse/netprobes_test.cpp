/*
 * Checks the network probe helpers and the build-share locator: how host text is cut down to a
 * server name, what echo probes return, the local IPv4 address list, the subnet matching behind
 * the in-house check, and the in-order probing that picks the build folder. The in-house network
 * and build shares are shared settings, so the tests set them back to empty at the end.
 */
#include "net/buildshare.h"
#include "net/netprobes.h"

#include <gtest/gtest.h>

namespace {

TEST(NetProbes, HostTextReducedToTheServer)
{
    // A doubled leading backslash marks a share path whose first part is the server, text after a
    // tab is dropped, and a single leading backslash gives an empty name.
    const std::pair<const char*, const char*> cases[] = {
        {"\\\\server\\share\\builds", "server"}, {"server\tcomment", "server"}, {"\\server", ""},
        {"10.1.2.3", "10.1.2.3"}, {"", ""}};
    for (const auto& [text, host] : cases) EXPECT_EQ(PingHostName(QString::fromLatin1(text)), QString::fromLatin1(host)) << text;
}

TEST(NetProbes, EchoResults)
{
    // Neither the broadcast address nor a name under the reserved .invalid domain gives an address
    // to probe.
    EXPECT_EQ(PingHost(QStringLiteral("255.255.255.255"), 100), PingNoAddress);
    EXPECT_EQ(PingHost(QStringLiteral("nothing.orvandelle.invalid"), 100), PingNoAddress);
    // The local host answers where the system allows unprivileged echoes; elsewhere there is no handle.
    const int local = PingHost(QStringLiteral("127.0.0.1"), 500);
    EXPECT_TRUE(local >= 0 || local == PingNoHandle) << local;
}

TEST(NetProbes, OwnAddressesAndSubnets)
{
    QVector<quint32> list;
    const int count = GetLocalIPv4Addresses(list);
    EXPECT_EQ(count, list.size());
    // An index equal to the count is one past the end, and gives 0 and empty text.
    EXPECT_EQ(GetLocalIPv4Address(quint16(count)), 0u);
    EXPECT_TRUE(GetLocalIPv4AddressText(quint16(count)).isEmpty());
    TStringList lines;
    lines.Add(QStringLiteral("stale"));
    // The list is replaced, not appended to: the stale line goes, so the count matches.
    ListLocalIPv4Addresses(lines);
    EXPECT_EQ(lines.Count(), count);
    // The first octet lands in the lowest byte: 10 + 20 * 256 = 5130.
    EXPECT_EQ(IPv4FromText(QStringLiteral("10.20.0.0")), quint32(10 | 20 << 8));
    EXPECT_EQ(IPv4FromText(QStringLiteral("no address")), 0u);

    SetInHouseNetwork({});
    EXPECT_FALSE(IsInHouseNetwork());
    if (count > 0) {
        // A zero mask matches any address, so the first local address comes back.
        EXPECT_EQ(FindLocalAddressInSubnet(IPv4FromText(QStringLiteral("1.2.3.4")), 0), list.first());   // mask 0: the first
        EXPECT_EQ(FindLocalAddressInSubnet(list.first(), 0xFFFFFFFFu), list.first());
        EXPECT_EQ(GetLocalIPv4AddressText(0), lines[0]);
        SetInHouseNetwork({list.first() & IPv4FromText(QStringLiteral("255.255.0.0")), QString()});
        EXPECT_TRUE(IsInHouseNetwork());
    }
    SetInHouseNetwork({IPv4FromText(QStringLiteral("203.0.0.0")), QStringLiteral("localhost")});
    EXPECT_TRUE(IsInHouseNetwork());   // the server's name resolves
    SetInHouseNetwork({IPv4FromText(QStringLiteral("203.0.0.0")), QStringLiteral("server.orvandelle.invalid")});
    EXPECT_EQ(IsInHouseNetwork(), FindLocalAddressInSubnet(IPv4FromText(QStringLiteral("203.0.0.0")), IPv4FromText(QStringLiteral("255.255.0.0"))) != 0);
    SetInHouseNetwork({});
}

TEST(BuildShareLocator, FirstServerThatAnswers)
{
    const QVector<TBuildShare> shares{{QStringLiteral("server"), QStringLiteral("/mnt/server/latest")},
                                      {QStringLiteral("nas"), QStringLiteral("/mnt/nas/apps/latest/")}};
    QStringList probed;
    // Makes a probe that records each host asked and answers 0 only for hosts in up; up is copied
    // into each probe, while probed is shared.
    auto answering = [&probed](const QStringList& up) {
        return [&probed, up](const QString& host, quint32 timeout) {
            probed << host;
            EXPECT_EQ(timeout, 500u);
            return up.contains(host) ? 0 : PingNoReply;
        };
    };
    // A trailing slash is added; the second share's folder already ends in one and keeps just that
    // one.
    EXPECT_EQ(LocateBuildFolder(shares, answering({QStringLiteral("server"), QStringLiteral("nas")})), QStringLiteral("/mnt/server/latest/"));
    EXPECT_EQ(probed, QStringList{QStringLiteral("server")});   // the second is not asked
    EXPECT_EQ(LocateBuildFolder(shares, answering({QStringLiteral("nas")})), QStringLiteral("/mnt/nas/apps/latest/"));
    EXPECT_EQ(LocateBuildFolder(shares, answering({})), QString());
    SetBuildShares({});
    EXPECT_EQ(GetLatestBuildFolder(), QString());
}

} // namespace
