/*
 * Tests the HTTP client in two parts: ParseHttpUrl with HttpRequestFor must turn an address into
 * one exact HTTP/1.0 request or refuse it, and HttpGetToStream must write only the body of a 200
 * answer into a memory stream. It returns false on broken, silent, trickling, oversized or
 * unreachable servers. Each LoopbackServer answers with scripted chunks on its own thread and
 * records the request it received, so both sides can be checked. THttpLimits carries the read and
 * total time-outs and the body cap, and a THttpStop callback lets a caller end a wait early.
 */
#include "loopbackserver.h"
#include "net/httpclient.h"
#include "platform/streams.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

namespace {

// Rewinds first, because HttpGetToStream leaves the position after the last byte written.
QByteArray bodyOf(TMemoryStream& s)
{
    s.SetPosition(0);
    return s.ReadBytes(s.Size());
}

TEST(HttpClient, RequestCannotBeAlteredByTheAddress)
{
    struct Case {
        const char* url;
        const char* request;   // empty: refused
    };
    // A missing scheme counts as http, a missing path becomes "/", port 80 is written into Host,
    // and spaces and non-ASCII path characters are percent-encoded as UTF-8. CR or LF anywhere, a
    // space in the host, https, an upper-case scheme, a port above 65535 or left empty, an empty
    // host and user info are all refused.
    const Case cases[] = {
        {"http://example.org/dir/a.txt", "GET /dir/a.txt HTTP/1.0\r\nHost: example.org:80\r\n\r\n"},
        {"example.org/a?b=c#d", "GET /a?b=c#d HTTP/1.0\r\nHost: example.org:80\r\n\r\n"},
        {"http://example.org", "GET / HTTP/1.0\r\nHost: example.org:80\r\n\r\n"},
        {"http://127.0.0.1:8080/x", "GET /x HTTP/1.0\r\nHost: 127.0.0.1:8080\r\n\r\n"},
        {"http://example.org/a b/曲.jpg", "GET /a%20b/%E6%9B%B2.jpg HTTP/1.0\r\nHost: example.org:80\r\n\r\n"},
        {"http://example.org/a\r\nX-Injected: 1", ""},
        {"http://example.org/a\nb", ""},
        {"http://exa mple.org/", ""},
        {"http://example.org\r\nX: y/", ""},
        {"https://example.org/", ""},          // no TLS: refused, never fetched as plain HTTP
        {"HTTP://example.org/", ""},           // the scheme stays part of the host
        {"http://example.org:99999/", ""},
        {"http://example.org:/", ""},
        {"http:///path", ""},
        {"http://user@example.org/", ""},
    };
    for (const Case& c : cases) {
        THttpTarget t;
        const bool ok = ParseHttpUrl(QString::fromUtf8(c.url), t);
        // Refusal is mapped to an empty byte array, matching the empty expected request.
        EXPECT_EQ(ok ? HttpRequestFor(t) : QByteArray(), QByteArray(c.request)) << c.url;
    }
}

TEST(HttpClient, BodyAfterTheFirstBlankLine)
{
    struct Case {
        QList<QByteArray> chunks;
        bool ok;
        QByteArray body;
    };
    // The body starts after the first CRLF CRLF, even when that blank line is split across reads;
    // later blank lines belong to the body. An empty body, an unfinished header, any status but
    // 200 (a redirect included) and a missing status line fail. A body shorter than its
    // Content-Length fails whatever the header's case or spacing, yet the bytes that did arrive
    // stay in the stream.
    const Case cases[] = {
        {{"HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\n", "body ", "part\r\n\r\nmore"}, true,
         "body part\r\n\r\nmore"},
        {{"HTTP/1.1 200 OK\r\n\r", "\nsplit blank line"}, true, "split blank line"},
        {{"HTTP/1.0 200 OK\r\nA: b\r\n\r\n"}, false, ""},          // empty body
        {{"HTTP/1.0 200 OK\r\nA: b\r\n"}, false, ""},              // closes before the header ends
        {{"HTTP/1.0 404 Not Found\r\n\r\n<html>missing</html>"}, false, ""},
        {{"HTTP/1.0 302 Found\r\nLocation: /x\r\n\r\nmoved"}, false, ""},
        {{"garbage without status\r\n\r\nbody"}, false, ""},
        {{"HTTP/1.0 200 OK\r\nContent-Length: 9\r\n\r\n", "whole one"}, true, "whole one"},
        {{"HTTP/1.0 200 OK\r\ncontent-length:  20\r\n\r\n", "cut short"}, false, "cut short"},
    };
    for (const Case& c : cases) {
        LoopbackServer server(c.chunks);
        TMemoryStream out;
        EXPECT_EQ(HttpGetToStream(server.Url(QStringLiteral("/dir/a.txt")), out), c.ok) << c.chunks.first().toStdString();
        EXPECT_EQ(bodyOf(out), c.body);
        // Each request is a bare GET naming the loopback address and the port the system handed
        // the server.
        EXPECT_EQ(server.Request(),
                  QByteArray("GET /dir/a.txt HTTP/1.0\r\nHost: 127.0.0.1:") + QByteArray::number(server.Port()) + "\r\n\r\n");
    }
}

TEST(HttpClient, BrokenConnectionIsNoDownload)
{
    // The third argument ends the connection with a reset after the body, and a reset counts as
    // failure though body bytes arrived.
    LoopbackServer server({"HTTP/1.0 200 OK\r\n\r\n", "first part"}, false, true);
    TMemoryStream out;
    EXPECT_FALSE(HttpGetToStream(server.Url(QStringLiteral("/")), out));
}

TEST(HttpClient, PositionAfterTheLastByte)
{
    LoopbackServer server({"HTTP/1.0 200 OK\r\n\r\n12345"});
    TMemoryStream out;
    ASSERT_TRUE(HttpGetToStream(server.Url(QStringLiteral("/")), out));
    // After the five body bytes the position is 5, so callers must rewind before reading, as
    // bodyOf does.
    EXPECT_EQ(out.Position(), 5);
}

TEST(HttpClient, SilentServerTimesOut)
{
    // A silent server accepts and reads the request but never answers; the 200 ms read time-out
    // ends the call with nothing written.
    LoopbackServer server({}, true);
    THttpLimits limits;
    limits.ReadTimeoutMs = 200;
    TMemoryStream out;
    EXPECT_FALSE(HttpGetToStream(server.Url(QStringLiteral("/")), out, limits));
    EXPECT_EQ(out.Size(), 0);
}

TEST(HttpClient, AStopRequestEndsAWaitForASilentServer)
{
    // The waits would last a minute; a worker told to stop must not sit them out.
    LoopbackServer server({}, true);
    THttpLimits limits;
    limits.ReadTimeoutMs = 60000;
    limits.TotalTimeoutMs = 60000;
    TMemoryStream out;
    QElapsedTimer clock;
    clock.start();
    int asked = 0;
    // The callback counts its calls and asks to stop after 200 ms; the call must consult it while
    // waiting and return long before either one-minute limit.
    const THttpStop stop = [&] { return ++asked, clock.elapsed() > 200; };
    EXPECT_FALSE(HttpGetToStream(server.Url(QStringLiteral("/")), out, limits, stop));
    EXPECT_GT(asked, 0);
    EXPECT_LT(clock.elapsed(), 30000);
}

TEST(HttpClient, TricklingServerIsCutOffAtTheTotalTimeOut)
{
    // Every byte comes within the read time-out, but the whole answer would
    // take nine seconds: far enough beyond the cut that a loaded machine
    // cannot blur the two.
    QList<QByteArray> chunks{"HTTP/1.0 200 OK\r\n\r\n"};
    for (int i = 0; i < 60; ++i) chunks << "x";
    // Sixty one-byte chunks 150 ms apart take about nine seconds, each gap under the 500 ms read
    // time-out, so only the 800 ms total limit can stop the call, after roughly five bytes.
    LoopbackServer server(chunks, false, false, 150);
    THttpLimits limits;
    limits.ReadTimeoutMs = 500;
    limits.TotalTimeoutMs = 800;
    TMemoryStream out;
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(HttpGetToStream(server.Url(QStringLiteral("/")), out, limits));
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_LT(out.Size(), 30);
}

TEST(HttpClient, HugeBodyHitsTheLimit)
{
    QList<QByteArray> chunks{"HTTP/1.0 200 OK\r\n\r\n"};
    // Eight 64 KiB chunks make 512 KiB against a 100 KiB cap; the stream may hold no more than the
    // cap when the call gives up.
    for (int i = 0; i < 8; ++i) chunks << QByteArray(64 * 1024, 'x');
    LoopbackServer server(chunks);
    THttpLimits limits;
    limits.MaxBodyBytes = 100 * 1024;
    TMemoryStream out;
    EXPECT_FALSE(HttpGetToStream(server.Url(QStringLiteral("/big")), out, limits));
    EXPECT_LE(out.Size(), 100 * 1024);

    // Under the default limits a header that never ends and runs past 100 KiB also fails.
    LoopbackServer headerOnly({"HTTP/1.0 200 OK\r\n" + QByteArray(100 * 1024, 'h')});
    TMemoryStream out2;
    EXPECT_FALSE(HttpGetToStream(headerOnly.Url(QStringLiteral("/")), out2));
}

TEST(HttpClient, NothingToConnectTo)
{
    TMemoryStream out;
    // A name under the reserved .invalid domain cannot resolve, so the lookup itself fails.
    EXPECT_FALSE(HttpGetToStream(QStringLiteral("http://site.orvandelle.invalid/LatestVersionInfo.txt"), out));
    // A port nobody listens on: refused at once.
    int port = 0;
    {
        // The probe binds a free port and releases it at the end of the block, leaving a port that
        // is most likely unused, so the connect is refused.
        LoopbackServer probe({});
        port = probe.Port();
    }
    EXPECT_FALSE(HttpGetToStream(QStringLiteral("http://127.0.0.1:%1/").arg(port), out));
    // Neither failure writes anything to the stream.
    EXPECT_EQ(out.Size(), 0);
}

} // namespace
