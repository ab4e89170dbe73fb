#pragma once
// A one-shot HTTP server on 127.0.0.1 for tests: it accepts connections, keeps
// the request bytes, and answers with the chunks it was given (or holds the
// connection open without a word).
#include <QByteArray>
#include <QList>
#include <arpa/inet.h>
#include <atomic>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

class LoopbackServer {
public:
    // `chunks` are sent one by one after the request arrived; with `silent` the
    // server sends nothing and keeps the connection open until it is destroyed.
    // With `reset` the connection ends with a reset instead of a normal close.
    // `gapMs` passes between two chunks.
    explicit LoopbackServer(QList<QByteArray> chunks, bool silent = false, bool reset = false, int gapMs = 20)
        : FChunks(std::move(chunks)), FSilent(silent), FReset(reset), FGapMs(gapMs)
    {
        FListen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(FListen, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(FListen, 8);
        socklen_t len = sizeof a;
        ::getsockname(FListen, reinterpret_cast<sockaddr*>(&a), &len);
        FPort = ntohs(a.sin_port);
        FThread = std::thread([this] { serve(); });
    }
    ~LoopbackServer()
    {
        FStop = true;
        FThread.join();
        ::close(FListen);
    }
    int Port() const { return FPort; }
    QString Url(const QString& path) const { return QStringLiteral("http://127.0.0.1:%1%2").arg(FPort).arg(path); }
    QByteArray Request()
    {
        std::lock_guard<std::mutex> lock(FMutex);
        return FRequest;
    }

private:
    void serve()
    {
        while (!FStop) {
            pollfd p{FListen, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0) continue;
            const int fd = ::accept(FListen, nullptr, nullptr);
            if (fd < 0) continue;
            QByteArray request;
            char buf[4096];
            while (!request.contains("\r\n\r\n") && !FStop) {
                pollfd q{fd, POLLIN, 0};
                if (::poll(&q, 1, 20) <= 0) continue;
                const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
                if (n <= 0) break;
                request.append(buf, int(n));
            }
            {
                std::lock_guard<std::mutex> lock(FMutex);
                FRequest = request;
            }
            if (FSilent) {
                while (!FStop) ::usleep(10000);
            } else {
                for (const QByteArray& c : FChunks) {
                    if (FStop || ::send(fd, c.constData(), size_t(c.size()), MSG_NOSIGNAL) < 0) break;
                    ::usleep(useconds_t(FGapMs) * 1000);   // separate chunks on the wire
                }
            }
            if (FReset) {
                const linger abort{1, 0};
                ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
            }
            ::close(fd);
        }
    }

    QList<QByteArray> FChunks;
    bool FSilent;
    bool FReset;
    int FGapMs;
    int FListen = -1;
    int FPort = 0;
    std::atomic<bool> FStop{false};
    std::mutex FMutex;
    QByteArray FRequest;
    std::thread FThread;
};
