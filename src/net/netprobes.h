#pragma once
// The computer's place in a local network: its own IPv4 addresses, subnet
// membership, an ICMP echo, and whether it is inside the in-house network.
//
// Addresses are 32-bit values holding the octets in network order in memory
// (as in_addr does); 0 stands for no address. The echo goes through an
// unprivileged ICMP datagram socket, which the system allows only to the groups
// in net.ipv4.ping_group_range; elsewhere it gives -100 (no handle).
#include "platform/stringlist.h"

#include <QString>
#include <QVector>

// Fills `list` with the own IPv4 addresses of the interfaces that are up
// (loopback left out), in the system's order; returns their number.
int GetLocalIPv4Addresses(QVector<quint32>& list);
// The address at `index`; 0 when the index is not below the count.
quint32 GetLocalIPv4Address(quint16 index);
// The same in dotted form; empty for 0.
QString GetLocalIPv4AddressText(quint16 index);
// One dotted address per own address.
void ListLocalIPv4Addresses(TStringList& lines);
// The first own address A with ((A xor network) and mask) = 0; 0 when none.
quint32 FindLocalAddressInSubnet(quint32 network, quint32 mask);
// Dotted text to the address form; 0 for text that is no dotted address.
quint32 IPv4FromText(const QString& text);

// Echo results below 0.
enum : int {
    PingNoAddress = -1,     // the host has no address
    PingWrongData = -10,    // the reply's 4 data bytes are not ours
    PingWrongSize = -11,    // the reply's data is not 4 bytes
    PingNoReply = -20,      // no reply within the time-out
    PingNoHandle = -100,    // no ICMP socket can be opened
};
// The host text reduced to a host name: a leading "\\" removed, then cut at
// the first "\" and at the first TAB (a share path gives its server).
QString PingHostName(const QString& host);
// Sends one ICMP echo with 4 data bytes (the process id) and waits up to
// `timeoutMs`: the round-trip time in milliseconds, or a negative result above.
// A host name is probed at the last address it resolves to.
int PingHost(const QString& host, quint32 timeoutMs);

// The in-house network: the first two octets of its addresses (address form,
// e.g. IPv4FromText("10.20.0.0")) and its server's host name. Unset (0, "")
// until configured; then nothing counts as in-house.
struct TInHouseNetwork {
    quint32 Network = 0;
    QString ServerHost;
};
void SetInHouseNetwork(const TInHouseNetwork& network);
TInHouseNetwork InHouseNetwork();
// True when an own address lies in the in-house network (mask 255.255.0.0), or
// else when the in-house server's name resolves.
bool IsInHouseNetwork();
