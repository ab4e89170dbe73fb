/*
 * Runs getaddrinfo on a detached thread and waits on a condition variable; both sides hold one
 * reference-counted block, so a thread that finishes after the caller gave up still writes into
 * live memory.
 */
#include "net/resolver.h"

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <netdb.h>
#include <sys/socket.h>
#include <thread>

QVector<TResolvedAddress> ResolveHost(const QByteArray& host, int port, int family, int timeoutMs,
                                      const std::function<bool()>& stop)
{
    // Empty names and names under .invalid return at once, before any thread is started.
    if (host.isEmpty() || host.toLower().endsWith(".invalid") || host.toLower() == "invalid") return {};
    struct Shared {
        std::mutex mutex;
        std::condition_variable cond;
        bool done = false;
        QVector<TResolvedAddress> result;
    };
    auto shared = std::make_shared<Shared>();
    // The host is captured by value, as the caller's array may be gone by the time the thread
    // runs.
    std::thread([shared, host, port, family] {
        addrinfo hints{};
        hints.ai_family = family;
        hints.ai_socktype = SOCK_STREAM;
        addrinfo* list = nullptr;
        QVector<TResolvedAddress> found;
        if (::getaddrinfo(host.constData(), QByteArray::number(port).constData(), &hints, &list) == 0) {
            for (addrinfo* a = list; a; a = a->ai_next)
                found.append({a->ai_family, QByteArray(reinterpret_cast<const char*>(a->ai_addr), int(a->ai_addrlen))});
            ::freeaddrinfo(list);
        }
        std::lock_guard<std::mutex> lock(shared->mutex);
        shared->result = found;
        shared->done = true;
        shared->cond.notify_all();
    }).detach();
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    std::unique_lock<std::mutex> lock(shared->mutex);
    // Waits in slices of at most 50 ms so that stop is asked between them; the predicate guards
    // against spurious wakeups.
    while (!shared->done && std::chrono::steady_clock::now() < end && !(stop && stop()))
        shared->cond.wait_until(lock, std::min(end, std::chrono::steady_clock::now() + std::chrono::milliseconds(50)),
                                [&] { return shared->done; });
    // A result that arrives after the time-out is dropped, and the caller gets an empty list.
    return shared->done ? shared->result : QVector<TResolvedAddress>();
}
