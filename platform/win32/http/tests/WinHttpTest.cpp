// WinHTTP's steps against loopback servers: plain HTTP and TLS on mapped ports, a host name mapped
// to 127.0.0.1, certificates checked against the test's own authority, and the error codes of
// the steps that fail.
#include "win32/http/WinHttp.h"

#include "CertifiedKey.h"
#include "TestHttpServer.h"

#include <QSslCertificate>
#include <QSslKey>
#include <QTcpServer>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>
#include <string>

using namespace win32;
using qortest::TestHttpServer;

namespace {

// The spelling must match three things in the fixture: the key in the transport's host map (lower
// case), the leaf certificate's subject alternative name, and the name used when the tests
// connect. A change in one of them alone breaks name resolution or the certificate check.
const char16_t *kHost = u"www.example.test";

// What one call of get() brought back. error is 0 when ok is true; when a step fails, the fields
// filled before it keep what they had, so body can hold part of a reply.
struct Reply
{
    bool ok = false;
    DWORD error = 0;
    DWORD status = 0;
    std::u16string rawHeaders;
    std::string body;
};

// One GET as a Windows caller makes it: every step checked, the body read in pieces.
Reply get(const char16_t *host, bool secure, const char16_t *path, const char16_t *headers = nullptr)
{
    Reply reply;
    HINTERNET session = WinHttpOpen(u"TestAgent", WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, nullptr, nullptr, 0);
    HINTERNET connection = WinHttpConnect(session, host,
                                          secure ? INTERNET_DEFAULT_HTTPS_PORT : INTERNET_DEFAULT_HTTP_PORT, 0);
    // secure sets both the port and this flag: the port picks which mapped server is reached, the
    // flag turns TLS on.
    HINTERNET request = WinHttpOpenRequest(connection, u"GET", path, nullptr, nullptr, nullptr,
                                           secure ? WINHTTP_FLAG_SECURE : 0);
    const DWORD timeout = 5000;
    // The && chain stops at the first step that fails, so no later step in it can overwrite the
    // error that is read at the end.
    bool ok = session && connection && request
              && WinHttpSetOption(request, WINHTTP_OPTION_CONNECT_TIMEOUT, &timeout, sizeof timeout)
              && (!headers || WinHttpAddRequestHeaders(request, headers, DWORD(-1), WINHTTP_ADDREQ_FLAG_ADD | WINHTTP_ADDREQ_FLAG_REPLACE))
              && WinHttpSendRequest(request, nullptr, 0, nullptr, 0, 0, 0) && WinHttpReceiveResponse(request, nullptr);
    if (ok) {
        DWORD size = 0;
        // Asks for the size with no buffer. The call is meant to fail here, so its result is
        // ignored and only the error code and size are used.
        WinHttpQueryHeaders(request, WINHTTP_QUERY_RAW_HEADERS_CRLF, nullptr, nullptr, &size, nullptr);
        EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
        // size counts bytes and includes the terminating zero, while the string counts UTF-16
        // units, hence the half: 200 bytes need 100 units.
        std::u16string text(size / 2, u'\0');
        ok = WinHttpQueryHeaders(request, WINHTTP_QUERY_RAW_HEADERS_CRLF, nullptr, text.data(), &size, nullptr);
        // After the successful call size no longer includes the zero, so this cuts it off. The
        // test that expects the headers to end in an empty line depends on that.
        reply.rawHeaders = text.substr(0, size / 2);
        DWORD statusSize = sizeof reply.status;
        ok = ok && WinHttpQueryHeaders(request, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER, nullptr,
                                       &reply.status, &statusSize, nullptr);
        DWORD available = 0;
        // Two ways out: a failed query makes ok false, while 0 available bytes ends the loop with
        // ok still true, which is the normal end of the body.
        while (ok && (ok = WinHttpQueryDataAvailable(request, &available)) && available) {
            std::string piece(available, '\0');
            DWORD read = 0;
            ok = WinHttpReadData(request, piece.data(), available, &read);
            reply.body += piece.substr(0, read);
        }
    }
    reply.ok = ok;
    // Read before the handles are closed, since closing makes further calls that may change the
    // thread's last error.
    reply.error = ok ? 0 : GetLastError();
    // Closes from the innermost handle outwards, request before connection before session, and
    // skips those that were never opened.
    for (HINTERNET handle : {request, connection, session})
        if (handle)
            EXPECT_TRUE(WinHttpCloseHandle(handle));
    return reply;
}

// Gives each test its own certificate authority, a TLS server and a plain server, with the
// process-wide transport settings pointing at them. Since googletest builds a new fixture per
// test, routes and recorded requests start empty.
class WinHttpTest : public ::testing::Test
{
protected:
    // The order matters: the leaf is issued by the authority, the TLS server needs the leaf, and
    // the ports are known only once both servers have started, so the transport is filled in last.
    void SetUp() override
    {
        authority_ = qortest::CertifiedKey::selfSigned("winhttp test authority",
                                                      {{"basicConstraints", "critical,CA:TRUE"},
                                                       {"keyUsage", "critical,keyCertSign,cRLSign"}});
        ASSERT_FALSE(authority_.isNull());
        const qortest::CertifiedKey leaf = authority_.issue(
            "www.example.test", {{"subjectAltName", "DNS:www.example.test"}, {"extendedKeyUsage", "serverAuth"}});
        ASSERT_TRUE(dir_.isValid());
        caFile_ = dir_.filePath("ca.pem").toStdString();
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before a request reads it.
        std::ofstream(caFile_) << authority_.certificatePem();
        ASSERT_TRUE(https_.start(QSslCertificate(QByteArray::fromStdString(leaf.certificatePem())),
                                 QSslKey(QByteArray::fromStdString(leaf.privateKeyPem()), QSsl::Ec)));
        ASSERT_TRUE(http_.start());
        WinHttpTransport transport;
        transport.httpPort = http_.port();
        transport.httpsPort = https_.port();
        transport.hosts["www.example.test"] = "127.0.0.1";
        transport.caFile = caFile_;
        setWinHttpTransport(transport);
    }
    // The settings belong to the process, not the fixture. Without this a later test would still
    // be sent to ports whose servers are gone. Googletest runs it even when an ASSERT in SetUp
    // fails.
    void TearDown() override { setWinHttpTransport(WinHttpTransport{}); }

    qortest::CertifiedKey authority_;
    QTemporaryDir dir_;
    std::string caFile_;
    TestHttpServer https_;
    TestHttpServer http_;
};

} // namespace

TEST_F(WinHttpTest, SecureRequestGoesToTheMappedTlsPortAndReadsTheWholeBody)
{
    TestHttpServer::Response big = TestHttpServer::Response::ok(TestHttpServer::patternBytes(0, 100000));
    big.headers.append(TestHttpServer::Header("Set-Cookie", "A=1; path=/"));
    https_.route("/data", big);
    const Reply reply = get(kHost, true, u"/data?x=1");
    ASSERT_TRUE(reply.ok) << reply.error;
    EXPECT_EQ(reply.status, 200u);
    EXPECT_EQ(reply.body, TestHttpServer::patternBytes(0, 100000).toStdString());
    const QString headers = QString::fromStdU16String(reply.rawHeaders);
    EXPECT_TRUE(headers.startsWith("HTTP/1.1 200")) << headers.toStdString();
    EXPECT_TRUE(headers.contains("\r\nSet-Cookie: A=1; path=/\r\n"));
    EXPECT_TRUE(headers.endsWith("\r\n\r\n"));
    // The count goes by path without the query, whereas the recorded target keeps it. One request
    // also shows that nothing was sent twice.
    ASSERT_EQ(https_.requestCount("/data"), 1);
    EXPECT_EQ(https_.requests().first().target, "/data?x=1");
}

TEST_F(WinHttpTest, AServerThatAlsoOffersHttp2IsSpokenToInHttp11WithItsHeadersAsSent)
{
    // WinHTTP speaks HTTP/2 only when asked to; callers look for "Content-Length: " as written.
    https_.offerProtocols({"h2", "http/1.1"});
    https_.route("/data", TestHttpServer::Response::ok("12345"));
    const Reply reply = get(kHost, true, u"/data");
    ASSERT_TRUE(reply.ok) << reply.error;
    EXPECT_EQ(https_.negotiatedProtocols(), QList<QByteArray>{"http/1.1"});
    const QString headers = QString::fromStdU16String(reply.rawHeaders);
    EXPECT_TRUE(headers.startsWith("HTTP/1.1 200")) << headers.toStdString();
    // The search is case-sensitive. HTTP/2 carries header names in lower case, so a reply over it
    // would not match here.
    EXPECT_TRUE(headers.contains("\r\nContent-Length: 5\r\n")) << headers.toStdString();
    EXPECT_EQ(reply.body, "12345");
}

TEST_F(WinHttpTest, HeadersAreSentOnceEachAndALineEndingInLineFeedAloneIsOneHeader)
{
    http_.route("/h", TestHttpServer::Response::ok("{}"));
    // The address is not in the host map, so only the port is mapped. The lines mix CR LF with a
    // bare LF, and the User-Agent line has to replace the "TestAgent" given to WinHttpOpen.
    const Reply reply = get(u"127.0.0.1", false, u"/h",
                            u"User-Agent: Agent2\r\nPragma: no-cache\nCache-Control: no-cache\r\nCookie: A=1;B=2;\r\n");
    ASSERT_TRUE(reply.ok) << reply.error;
    const TestHttpServer::Request request = http_.requests().first();
    EXPECT_EQ(request.header("User-Agent"), "Agent2");
    EXPECT_EQ(request.header("Pragma"), "no-cache");
    EXPECT_EQ(request.header("Cache-Control"), "no-cache");
    EXPECT_EQ(request.header("Cookie"), "A=1;B=2;");
    int agents = 0;
    // Counts the header under any spelling of its name, because looking it up by name would not
    // reveal a second one.
    for (const auto &header : request.headers)
        agents += header.first.compare("user-agent", Qt::CaseInsensitive) == 0;
    EXPECT_EQ(agents, 1);
}

TEST_F(WinHttpTest, ErrorStatusIsAReplyNotAFailure)
{
    // No route is set for this path, so the server answers 404. All steps still succeed, and
    // callers must look at the status themselves.
    const Reply reply = get(kHost, false, u"/missing");
    ASSERT_TRUE(reply.ok) << reply.error;
    EXPECT_EQ(reply.status, 404u);
}

TEST_F(WinHttpTest, FailingStepsReportTheirWinHttpCodes)
{
    // A certificate from an authority the transport does not trust.
    WinHttpTransport untrusted = WinHttpTransport::current();
    // With no CA file the system's authorities apply, and the authority made in SetUp is not among
    // them. Host and port mappings stay, so the connection is made and the failure comes from the
    // certificate check.
    untrusted.caFile.clear();
    setWinHttpTransport(untrusted);
    EXPECT_EQ(get(kHost, true, u"/").error, ERROR_WINHTTP_SECURE_FAILURE);

    // Nobody listens on the mapped port.
    WinHttpTransport closed = untrusted;
    QTcpServer gone;
    ASSERT_TRUE(gone.listen(QHostAddress::LocalHost));
    // The system picked a free port for listen(). It has to be read before close(), after which
    // the socket no longer reports it.
    closed.httpPort = gone.serverPort();
    gone.close();
    setWinHttpTransport(closed);
    EXPECT_EQ(get(u"127.0.0.1", false, u"/").error, ERROR_WINHTTP_CANNOT_CONNECT);

    // Handles of the wrong kind, and closed ones.
    HINTERNET session = WinHttpOpen(u"a", WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, nullptr, nullptr, 0);
    EXPECT_EQ(WinHttpOpenRequest(session, u"GET", u"/", nullptr, nullptr, nullptr, 0), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_WINHTTP_INCORRECT_HANDLE_TYPE);
    // The session is valid here, so the space in the name is what fails, already at this step and
    // before a request exists.
    EXPECT_EQ(WinHttpConnect(session, u"bad host", 80, 0), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_WINHTTP_INVALID_URL);
    EXPECT_TRUE(WinHttpCloseHandle(session));
    // The same value is closed twice on purpose: a closed handle has to be recognised as such and
    // reported, not used.
    EXPECT_FALSE(WinHttpCloseHandle(session));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST_F(WinHttpTest, BodyStreamsInTheChunksThatArriveAndACutBodyFailsTheQuery)
{
    const QByteArray body = TestHttpServer::patternBytes(0, 3000);
    http_.route("/slow", TestHttpServer::Response::slow(body, 1000, 300));
    http_.route("/cut", TestHttpServer::Response::cut(body, 1200));
    http_.route("/open", [body](const TestHttpServer::Request &) {
        TestHttpServer::Response r = TestHttpServer::Response::ok(body);
        r.closeDelimited = true;
        return r;
    });
    http_.route("/stall", TestHttpServer::Response::stalled(body, 500));
    http_.route("/hang", TestHttpServer::Response::hanging());

    struct Read
    {
        std::vector<DWORD> chunks;
        std::string body;
        DWORD error = 0;
        bool headOk = false;
    };
    // Unlike get(), this keeps the size of each piece and tells a failure before the head (headOk
    // false) from one in the body (headOk true with an error).
    auto read = [](const char16_t *path, DWORD receiveTimeoutMs) {
        Read out;
        HINTERNET session = WinHttpOpen(u"a", WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, nullptr, nullptr, 0);
        HINTERNET connection = WinHttpConnect(session, kHost, INTERNET_DEFAULT_HTTP_PORT, 0);
        HINTERNET request = WinHttpOpenRequest(connection, u"GET", path, nullptr, nullptr, nullptr, 0);
        WinHttpSetOption(request, WINHTTP_OPTION_RECEIVE_TIMEOUT, &receiveTimeoutMs, sizeof receiveTimeoutMs);
        out.headOk = WinHttpSendRequest(request, nullptr, 0, nullptr, 0, 0, 0) && WinHttpReceiveResponse(request, nullptr);
        if (!out.headOk)
            out.error = GetLastError();
        DWORD available = 0;
        while (out.headOk) {
            if (!WinHttpQueryDataAvailable(request, &available)) {
                // Leaves the loop with the error but keeps the chunks and body gathered so far,
                // which the cut and stalled cases compare.
                out.error = GetLastError();
                break;
            }
            if (!available)
                break;
            std::string piece(available, '\0');
            DWORD got = 0;
            EXPECT_TRUE(WinHttpReadData(request, piece.data(), available, &got));
            out.chunks.push_back(got);
            out.body += piece.substr(0, got);
        }
        for (HINTERNET h : {request, connection, session})
            WinHttpCloseHandle(h);
        return out;
    };

    // Pieces 300 ms apart come out one by one: the head returned before the body was there.
    const Read slow = read(u"/slow", 30000);
    ASSERT_TRUE(slow.headOk);
    EXPECT_EQ(slow.body, body.toStdString());
    // 3000 bytes in pieces of 1000 give three queries. The 300 ms gaps keep neighbouring pieces
    // from being reported as one.
    EXPECT_EQ(slow.chunks, (std::vector<DWORD>{1000, 1000, 1000}));
    EXPECT_EQ(slow.error, 0u);

    // The bytes that came are handed out; then the query reports the broken connection.
    const Read cut = read(u"/cut", 30000);
    ASSERT_TRUE(cut.headOk);
    EXPECT_EQ(cut.body, body.left(1200).toStdString());
    EXPECT_EQ(cut.error, ERROR_WINHTTP_CONNECTION_ERROR);

    // Without a length the body ends with the connection, and that is no failure.
    const Read open = read(u"/open", 30000);
    EXPECT_EQ(open.body, body.toStdString());
    EXPECT_EQ(open.error, 0u);

    // A reply that goes silent fails after the receive time-out.
    QElapsedTimer clock;
    // Runs over both the stalled and the hanging request. Each should take about 1000 ms, so
    // roughly 2000 ms in all, well under the 5000 checked at the end and far from the 30 s
    // default.
    clock.start();
    const Read stall = read(u"/stall", 1000);
    EXPECT_EQ(stall.body, body.left(500).toStdString());
    EXPECT_EQ(stall.error, ERROR_WINHTTP_TIMEOUT);
    // So does one that never answers, and no later than the time-out says.
    const Read hang = read(u"/hang", 1000);
    EXPECT_FALSE(hang.headOk);
    EXPECT_EQ(hang.error, ERROR_WINHTTP_TIMEOUT);
    EXPECT_LT(clock.elapsed(), 5000);
}
