/*
 * Reads the interface list through getifaddrs and builds the own-address queries on it, each of
 * which reads the list anew; IPv4FromText and PingHostName turn text into the forms PingHost needs
 * before it sends its echo. The in-house settings sit in a mutex-guarded global that
 * IsInHouseNetwork reads as a copy, checking the subnet before it falls back to a name lookup.
 */
#include "net/netprobes.h"
#include "net/resolver.h"

#include <QMutex>
#include <arpa/inet.h>
#include <chrono>
#include <cstring>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <netinet/ip_icmp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

int GetLocalIPv4Addresses(QVector<quint32>& list)
{
    list.clear();
    ifaddrs* all = nullptr;
    if (::getifaddrs(&all) != 0) return 0;
    for (ifaddrs* a = all; a; a = a->ifa_next) {
        if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET) continue;
        // Interfaces that are down and loopback interfaces are left out, so a loopback address
        // never counts as an own address.
        if (!(a->ifa_flags & IFF_UP) || (a->ifa_flags & IFF_LOOPBACK)) continue;
        list.append(reinterpret_cast<const sockaddr_in*>(a->ifa_addr)->sin_addr.s_addr);
    }
    ::freeifaddrs(all);
    return list.size();
}

quint32 GetLocalIPv4Address(quint16 index)
{
    QVector<quint32> list;
    GetLocalIPv4Addresses(list);
    // Each call reads the interface list again, so the same index can give another address once an
    // interface comes up or goes down.
    return index < list.size() ? list[index] : 0;
}

static QString dotted(quint32 address)
{
    in_addr a;
    a.s_addr = address;
    // Zero-filled so the text is empty rather than undefined should inet_ntop write nothing.
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &a, text, sizeof text);
    return QString::fromLatin1(text);
}

QString GetLocalIPv4AddressText(quint16 index)
{
    const quint32 a = GetLocalIPv4Address(index);
    return a == 0 ? QString() : dotted(a);
}

void ListLocalIPv4Addresses(TStringList& lines)
{
    lines.Clear();
    QVector<quint32> list;
    GetLocalIPv4Addresses(list);
    for (quint32 a : list) lines.Add(dotted(a));
}

quint32 FindLocalAddressInSubnet(quint32 network, quint32 mask)
{
    QVector<quint32> list;
    GetLocalIPv4Addresses(list);
    for (quint32 a : list)
        if (((a ^ network) & mask) == 0) return a;
    return 0;
}

quint32 IPv4FromText(const QString& text)
{
    in_addr a;
    return ::inet_pton(AF_INET, text.toLatin1().constData(), &a) == 1 ? a.s_addr : 0;
}

QString PingHostName(const QString& host)
{
    QString h = host;
    // A share path such as \\srv\share\dir reduces to srv, and "srv<TAB>note" to srv.
    if (h.startsWith(QStringLiteral("\\\\"))) h = h.mid(2);
    const int backslash = h.indexOf(QLatin1Char('\\'));
    if (backslash >= 0) h = h.left(backslash);
    const int tab = h.indexOf(QLatin1Char('\t'));
    if (tab >= 0) h = h.left(tab);
    return h;
}

int PingHost(const QString& host, quint32 timeoutMs)
{
    const QString name = PingHostName(host);
    quint32 address = IPv4FromText(name);
    // Only text that is not a dotted address is looked up, for IPv4 only and for at most 5 s.
    if (address == 0 && name != QLatin1String("0.0.0.0")) {
        const QVector<TResolvedAddress> found = ResolveHost(name.toUtf8(), 0, AF_INET, 5000);
        // A failed lookup becomes INADDR_NONE, the one value below that reports no address.
        address = found.isEmpty() ? INADDR_NONE
                                  : reinterpret_cast<const sockaddr_in*>(found.last().Address.constData())->sin_addr.s_addr;
    }
    if (address == INADDR_NONE) return PingNoAddress;

    // A datagram ICMP socket needs no raw-socket privilege; the kernel sets the echo id and
    // checksum.
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP);
    if (fd < 0) return PingNoHandle;
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};

    // The process id makes up the 4 data bytes, so a reply that carries other data can be told
    // apart.
    const quint32 pid = quint32(::getpid());
    unsigned char request[sizeof(icmphdr) + 4] = {};
    icmphdr header{};
    header.type = ICMP_ECHO;
    header.un.echo.sequence = htons(1);
    std::memcpy(request, &header, sizeof header);
    std::memcpy(request + sizeof header, &pid, 4);   // the kernel fills in the checksum and id
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = address;
    const auto start = std::chrono::steady_clock::now();
    if (::sendto(fd, request, sizeof request, 0, reinterpret_cast<sockaddr*>(&to), sizeof to) < 0) return PingNoReply;
    // The time-out counts from just before the send and is not reset by replies that are skipped.
    const auto deadline = start + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd p{fd, POLLIN, 0};
        // Each pass polls only for the time left, so skipped packets cannot stretch the wait
        // beyond timeoutMs; a poll that runs out or fails gives PingNoReply.
        if (left.count() <= 0 || ::poll(&p, 1, int(left.count())) <= 0) return PingNoReply;
        unsigned char reply[512];
        const ssize_t n = ::recv(fd, reply, sizeof reply, 0);
        // Datagrams too short to hold an ICMP header are ignored and the wait goes on.
        if (n < ssize_t(sizeof(icmphdr))) continue;
        icmphdr got;
        std::memcpy(&got, reply, sizeof got);
        // Other ICMP types are skipped, not reported.
        if (got.type != ICMP_ECHOREPLY) continue;
        const ssize_t dataSize = n - ssize_t(sizeof(icmphdr));
        // The first echo reply decides the result: if its data differs, the probe fails at once
        // instead of waiting for another reply.
        if (dataSize != 4) return PingWrongSize;
        if (std::memcmp(reply + sizeof(icmphdr), &pid, 4) != 0) return PingWrongData;
        // Whole milliseconds are returned, so a reply that comes back in under 1 ms gives 0, which
        // still counts as an answer.
        return int(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
    }
}

// Guards g_inHouse, which is only ever read or written whole, as a copy, under this lock.
static QMutex g_inHouseMutex;
static TInHouseNetwork g_inHouse;

void SetInHouseNetwork(const TInHouseNetwork& network)
{
    QMutexLocker lock(&g_inHouseMutex);
    g_inHouse = network;
}

TInHouseNetwork InHouseNetwork()
{
    QMutexLocker lock(&g_inHouseMutex);
    return g_inHouse;
}

bool IsInHouseNetwork()
{
    const TInHouseNetwork config = InHouseNetwork();
    // With neither part configured nothing counts as in-house, and no lookup is made.
    if (config.Network == 0 && config.ServerHost.isEmpty()) return false;
    // The mask is parsed from text so that its bytes are in the same network order as the
    // addresses it masks.
    const quint32 mask = IPv4FromText(QStringLiteral("255.255.0.0"));
    if (config.Network != 0 && FindLocalAddressInSubnet(config.Network, mask) != 0) return true;
    // Reached only when no own address matches; the lookup can take up to 5 s, and port 80 only
    // fills in the service field.
    return !config.ServerHost.isEmpty() && !ResolveHost(config.ServerHost.toUtf8(), 80, AF_UNSPEC, 5000).isEmpty();
}
