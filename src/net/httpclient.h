#pragma once
// The program's only network client: one HTTP/1.0 GET over a plain socket whose
// response body is written into a stream.
//
// Bounded on every side: name resolution, the connect to each address (500 ms),
// every wait for data, the whole request (a server that trickles its answer
// cannot hold a caller beyond the total time), and the size of the header and
// of the body. It never
// fetches an "https" address as plain HTTP (there is no TLS here, so it refuses
// it), and nothing in the address can change the request: control characters
// are refused and blanks and non-ASCII characters in the path are percent-encoded.
#include "platform/streams.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <sys/socket.h>

// Asked while the client waits for the network (at least every 50 ms); true
// ends the request at once, as a failure. Lets a worker that is told to stop
// leave a slow or silent server without waiting for the time-outs.
using THttpStop = std::function<bool()>;

struct THttpLimits {
    int ResolveTimeoutMs = 5000;
    int ConnectTimeoutMs = 500;          // for each resolved address
    int ReadTimeoutMs = 10000;           // for each wait for more data
    int TotalTimeoutMs = 30000;          // from resolving the name to the last byte
    qint64 MaxHeaderBytes = 64 * 1024;
    qint64 MaxBodyBytes = 32 * 1024 * 1024;
};

// The parts of an address the client fetches: "http://" (or no scheme), a host
// of letters, digits, "." and "-", an optional ":port" (80 when absent), and
// the path from the first "/" ("/" when none).
struct THttpTarget {
    QByteArray Host;
    int Port = 80;
    QByteArray Path;
};
// False for an address the client cannot or will not fetch.
bool ParseHttpUrl(const QString& url, THttpTarget& target);
// The request bytes: "GET <path> HTTP/1.0", "Host: <host>:<port>", a blank line.
QByteArray HttpRequestFor(const THttpTarget& target);

// Fetches `url` and appends the body of a successful (2xx) response to `dest`.
// True when `dest` holds at least one byte afterwards. False (with no message)
// when the address is refused, does not resolve or connect, the server sends
// no complete header, answers with another status, stays silent longer than the
// read time-out, has not finished within the total time-out, or sends more than
// the limits allow, or when `stop` says so; what was written before
// such a failure stays in `dest`.
bool HttpGetToStream(const QString& url, TStream& dest, const THttpLimits& limits = THttpLimits(),
                     const THttpStop& stop = {});

// Connects a new stream socket within `timeoutMs` (sooner false when `stop`
// says so); the socket is left blocking.
bool ConnectWithTimeout(int socketFd, const sockaddr* address, socklen_t addressLength, int timeoutMs,
                        const THttpStop& stop = {});
