#pragma once
// Name resolution with a time-out. The system resolver has no limit of its own;
// it runs on a thread of its own that is abandoned when the time-out passes.
// Host names under the reserved ".invalid" domain never resolve and fail at once.
#include <QByteArray>
#include <QVector>

struct TResolvedAddress {
    int Family = 0;          // AF_INET or AF_INET6
    QByteArray Address;      // the sockaddr, as many bytes as its length
};

// The addresses in the resolver's order; empty when the name does not resolve in time.
QVector<TResolvedAddress> ResolveHost(const QByteArray& host, int port, int family, int timeoutMs);
