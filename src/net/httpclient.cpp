#include "net/httpclient.h"
#include "net/resolver.h"
#include "platform/exceptions.h"

#include <QVector>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <unistd.h>

namespace {

bool validHost(const QString& host)
{
    if (host.isEmpty()) return false;
    for (const QChar c : host)
        if (!(c.isLetterOrNumber() && c.unicode() < 0x80) && c != QLatin1Char('.') && c != QLatin1Char('-')) return false;
    return true;
}

// The path as UTF-8 with blanks and bytes outside ASCII percent-encoded.
bool encodePath(const QString& path, QByteArray& out)
{
    static const char hex[] = "0123456789ABCDEF";
    for (const QChar c : path)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F) return false;
    for (const char ch : path.toUtf8()) {
        const uchar b = uchar(ch);
        if (b <= 0x20 || b >= 0x7F) {
            out += '%';
            out += hex[b >> 4];
            out += hex[b & 15];
        } else {
            out += char(b);
        }
    }
    return true;
}

// Waits until the socket is readable or writable; false at the time-out, an
// error, or when `stop` says so (asked between slices of at most 50 ms).
bool waitFor(int fd, short events, int timeoutMs, const THttpStop& stop)
{
    using Clock = std::chrono::steady_clock;
    const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    pollfd p{fd, events, 0};
    for (;;) {
        const qint64 left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
        const int slice = int(qMax<qint64>(0, stop ? qMin<qint64>(left, 50) : left));
        const int rc = ::poll(&p, 1, slice);
        if (rc < 0 && errno == EINTR) continue;
        if (rc != 0) return rc > 0;
        if (left <= slice || (stop && stop())) return false;
    }
}

// The end of the whole request: every wait is cut to the time left.
class Deadline {
public:
    explicit Deadline(int totalMs) : FEnd(std::chrono::steady_clock::now() + std::chrono::milliseconds(totalMs)) {}
    bool Passed() const { return std::chrono::steady_clock::now() >= FEnd; }
    // `ms`, or the time left when that is shorter (0 once the end has passed).
    int Cap(int ms) const
    {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(FEnd - std::chrono::steady_clock::now()).count();
        return int(qBound<qint64>(0, qint64(left), qint64(ms)));
    }

private:
    std::chrono::steady_clock::time_point FEnd;
};

class Socket {
public:
    ~Socket()
    {
        if (fd >= 0) ::close(fd);
    }
    int fd = -1;
};

bool sendAll(int fd, const QByteArray& data, int timeoutMs, const Deadline& deadline, const THttpStop& stop)
{
    qint64 sent = 0;
    while (sent < data.size()) {
        if (deadline.Passed() || !waitFor(fd, POLLOUT, deadline.Cap(timeoutMs), stop)) return false;
        const ssize_t n = ::send(fd, data.constData() + sent, size_t(data.size() - sent), MSG_NOSIGNAL);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) return false;
        sent += n;
    }
    return true;
}

// "HTTP/1.x 2xx ..." as the first line of the header.
bool successStatus(const QByteArray& header)
{
    const int end = header.indexOf("\r\n");
    const QList<QByteArray> parts = header.left(end < 0 ? header.size() : end).split(' ');
    if (parts.size() < 2 || !parts[0].startsWith("HTTP/1.")) return false;
    bool ok = false;
    const int status = parts[1].toInt(&ok);
    return ok && status >= 200 && status < 300;
}

// The body length the header announces, or -1 when it names none.
qint64 announcedLength(const QByteArray& header)
{
    for (const QByteArray& line : header.split('\n')) {
        const int colon = line.indexOf(':');
        if (colon < 0 || line.left(colon).trimmed().toLower() != "content-length") continue;
        bool ok = false;
        const qint64 n = line.mid(colon + 1).trimmed().toLongLong(&ok);
        return ok && n >= 0 ? n : -1;
    }
    return -1;
}

} // namespace

bool ParseHttpUrl(const QString& url, THttpTarget& target)
{
    QString rest = url;
    if (rest.startsWith(QLatin1String("https://"))) return false;   // never downgraded to plain HTTP
    if (rest.startsWith(QLatin1String("http://"))) rest = rest.mid(7);
    const int slash = rest.indexOf(QLatin1Char('/'));
    QString host = slash < 0 ? rest : rest.left(slash);
    const QString path = slash < 0 ? QStringLiteral("/") : rest.mid(slash);
    target.Port = 80;
    const int colon = host.indexOf(QLatin1Char(':'));
    if (colon >= 0) {
        bool ok = false;
        const QString port = host.mid(colon + 1);
        target.Port = port.toInt(&ok);
        if (!ok || port.isEmpty() || !port.front().isDigit() || target.Port < 1 || target.Port > 65535) return false;
        host = host.left(colon);
    }
    if (!validHost(host)) return false;
    target.Host = host.toLatin1();
    target.Path.clear();
    return encodePath(path, target.Path);
}

QByteArray HttpRequestFor(const THttpTarget& target)
{
    return "GET " + target.Path + " HTTP/1.0\r\nHost: " + target.Host + ':' + QByteArray::number(target.Port) +
           "\r\n\r\n";
}

bool ConnectWithTimeout(int socketFd, const sockaddr* address, socklen_t addressLength, int timeoutMs,
                        const THttpStop& stop)
{
    const int flags = ::fcntl(socketFd, F_GETFL);
    if (flags < 0 || ::fcntl(socketFd, F_SETFL, flags | O_NONBLOCK) != 0) return false;
    bool ok = false;
    if (::connect(socketFd, address, addressLength) == 0) {
        ok = true;
    } else if (errno == EINPROGRESS && waitFor(socketFd, POLLOUT, timeoutMs, stop)) {
        int error = 0;
        socklen_t len = sizeof(error);
        ok = ::getsockopt(socketFd, SOL_SOCKET, SO_ERROR, &error, &len) == 0 && error == 0;
    }
    ::fcntl(socketFd, F_SETFL, flags);
    return ok;
}

bool HttpGetToStream(const QString& url, TStream& dest, const THttpLimits& limits, const THttpStop& stop)
{
    THttpTarget target;
    if (!ParseHttpUrl(url, target)) return false;
    const Deadline deadline(limits.TotalTimeoutMs);
    const QVector<TResolvedAddress> addresses =
        ResolveHost(target.Host, target.Port, AF_UNSPEC, deadline.Cap(limits.ResolveTimeoutMs), stop);
    Socket sock;
    // The resolver's list is tried from its last entry to its first.
    for (int i = addresses.size() - 1; i >= 0 && sock.fd < 0 && !deadline.Passed() && !(stop && stop()); --i) {
        const TResolvedAddress& a = addresses[i];
        const int fd = ::socket(a.Family, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) continue;
        if (ConnectWithTimeout(fd, reinterpret_cast<const sockaddr*>(a.Address.constData()), socklen_t(a.Address.size()),
                               deadline.Cap(limits.ConnectTimeoutMs), stop))
            sock.fd = fd;
        else
            ::close(fd);
    }
    if (sock.fd < 0) return false;
    if (!sendAll(sock.fd, HttpRequestFor(target), limits.ReadTimeoutMs, deadline, stop)) return false;

    try {
        QByteArray header;
        bool inBody = false;
        qint64 body = 0;
        qint64 scanFrom = 0;
        qint64 expected = -1;
        char buffer[16384];
        for (;;) {
            // A silent server, or one too slow to finish in time.
            if (deadline.Passed() || !waitFor(sock.fd, POLLIN, deadline.Cap(limits.ReadTimeoutMs), stop)) return false;
            const ssize_t n = ::recv(sock.fd, buffer, sizeof buffer, 0);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return false;   // a broken connection is no complete download
            if (n == 0) break;         // closed: the body ends here
            if (inBody) {
                body += n;
                if (body > limits.MaxBodyBytes) return false;
                dest.WriteBuffer(buffer, n);
                continue;
            }
            // The blank line may be split between two chunks, so the scan goes on
            // from 3 bytes before the new ones; a blank line found with nothing
            // after it yet is kept, as at least one byte must follow it.
            header.append(buffer, n);
            const int end = header.indexOf("\r\n\r\n", scanFrom);
            if (end < 0 || end + 4 >= header.size()) {
                scanFrom = end >= 0 ? end : qMax<qint64>(0, header.size() - 3);
                if (header.size() > limits.MaxHeaderBytes) return false;
                continue;
            }
            if (!successStatus(header)) return false;
            expected = announcedLength(header.left(end));
            const qint64 first = header.size() - (end + 4);
            if (first > limits.MaxBodyBytes) return false;
            dest.WriteBuffer(header.constData() + end + 4, first);
            body = first;
            inBody = true;
            header.clear();
        }
        if (!inBody) return false;
        if (expected >= 0 && body < expected) return false;   // cut off before its announced end
    } catch (const Exception&) {
        return false;
    }
    return dest.Size() > 0;
}
