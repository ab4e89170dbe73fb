// The answer of a web server to the update check: the HTTP status line and
// header, the body cut short or longer than announced, and the version list in
// it. A server thread on the loopback interface answers every request with
// the input, written in pieces whose sizes the input's first byte chooses.
#include "fuzzsupport.h"

#include "common/versioncompare.h"
#include "net/updatecheck.h"

#include <QByteArray>
#include <arpa/inet.h>
#include <atomic>
#include <cstdlib>
#include <mutex>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

std::mutex answerLock;
QByteArray answer;

// Reads the request up to its blank line, then writes the answer and closes.
void serve(int listener)
{
    for (;;) {
        const int fd = ::accept(listener, nullptr, nullptr);
        if (fd < 0) continue;
        const int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        QByteArray request;
        char buffer[1024];
        while (!request.contains("\r\n\r\n")) {
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            request.append(buffer, n);
        }
        QByteArray reply;
        {
            std::lock_guard lock(answerLock);
            reply = answer;
        }
        const int piece = reply.isEmpty() ? 1 : 1 + quint8(reply[0]) % 64;
        for (qsizetype at = 1; at < reply.size(); at += piece)
            if (::send(fd, reply.constData() + at, size_t(qMin<qsizetype>(piece, reply.size() - at)), MSG_NOSIGNAL) < 0)
                break;
        ::close(fd);
    }
}

int startServer()
{
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener, 16) != 0 || ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        abort();
    std::thread(serve, listener).detach();
    return ntohs(address.sin_port);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSetUp();
    static const int port = startServer();
    {
        std::lock_guard lock(answerLock);
        answer = QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
    }
    const QString url = QStringLiteral("http://127.0.0.1:%1/LatestVersionInfo.txt").arg(port);
    const QString latest = ReadLatestVersionInfo(url, QStringLiteral("orvandelle"), 2000, {});
    if (!latest.isEmpty()) (void)IsNewerVersion(latest, QStringLiteral("1.3.7.1"));
    return 0;
}
