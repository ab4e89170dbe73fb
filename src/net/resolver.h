#pragma once
// Name resolution with a time-out. The system resolver has no limit of its own;
// it runs on a thread of its own that is abandoned when the time-out passes.
// Host names under the reserved ".invalid" domain never resolve and fail at once.
#include <QByteArray>
#include <QVector>
#include <functional>

struct TResolvedAddress {
    int Family = 0;          // AF_INET or AF_INET6
    QByteArray Address;      // the sockaddr, as many bytes as its length
};

// The addresses in the resolver's order; empty when the name does not resolve in
// time, or as soon as `stop` (asked at least every 50 ms) says so.
QVector<TResolvedAddress> ResolveHost(const QByteArray& host, int port, int family, int timeoutMs,
                                      const std::function<bool()>& stop = {});
