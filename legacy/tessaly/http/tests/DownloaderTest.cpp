// The raw-socket downloaders against loopback servers whose replies are given byte for byte.
#include "http/CHttpCommonDownload.h"
#include "http/CHttpFileDownload.h"

#include "common/CLogger.h"

#include "PostedMessages.h"
#include "ProgramLog.h"
#include "TestHttpServer.h"

#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace tessaly;
using qortest::TestHttpServer;
using tessalytest::Recorder;
using tessalytest::waitFor;

namespace {

// The two downloaders post under different message numbers, so a test can wait for one number with
// owner_.count() without regard to the other.
constexpr UINT kGift = 2056;
constexpr UINT kPackage = 2026;

// Gives an empty array both for an empty file and for one that cannot be opened, so a test that
// must tell the two apart also has to ask QFile::exists.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class DownloaderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        httptest::useProgramDataFolder();
        log_ = std::make_unique<httptest::LogTail>();
        // A fatal failure in SetUp makes googletest skip the test body, so no test runs against a
        // server that did not start.
        ASSERT_TRUE(server_.start());
    }

    // One gift download of `path` answered by `reply`; the posted result.
    DownloadResult gift(const QString &path, const TestHttpServer::Response &reply)
    {
        // The route is registered under the path without its query: "/gift/rose.png?v=3" is
        // answered by the route "/gift/rose.png". indexOf gives -1 when there is no '?', and then
        // the whole path is used.
        server_.route(path.left(path.indexOf('?') < 0 ? path.size() : path.indexOf('?')), reply);
        CHttpCommonDownload download;
        EXPECT_TRUE(download.setNotify(DownloadTarget{owner_.window.hwnd(), kGift, CString(folder_.path())}));
        // The recorder keeps the messages of earlier calls in the same test, so the wait is for
        // one more than the count before start(), not for a fixed number.
        const int before = owner_.count(kGift);
        EXPECT_TRUE(download.start(CString(server_.url(path)), 77));
        EXPECT_TRUE(waitFor([&] { return owner_.count(kGift) == before + 1; }));
        const MSG msg = owner_.messages.back();
        EXPECT_EQ(msg.wParam, WPARAM(&download));
        // The message carries a heap object that its receiver has to delete. The unique_ptr takes
        // it over here, and the caller gets a copy.
        std::unique_ptr<DownloadResult> result(reinterpret_cast<DownloadResult *>(msg.lParam));
        // The 77 given to start() has to come back unchanged, which ties the result to this
        // request.
        EXPECT_EQ(result->context, 77);
        return *result;
    }

    QString logText() const { return log_->text(); }

    // Members are destroyed in reverse order: the recorder first, then the server, then the
    // temporary folder with the files in it, and the log tail last.
    std::unique_ptr<httptest::LogTail> log_;
    QTemporaryDir folder_;
    TestHttpServer server_;
    Recorder owner_;
};

// 18 bytes, the number the Content-Length lines in the gift tests announce: one for \x89, three
// for PNG, eight for " picture" and six for " bytes". The escape ends before the P because P is no
// hex digit. Change the text and those lengths must change with it.
const QByteArray kImage = "\x89PNG picture bytes";

} // namespace

TEST_F(DownloaderTest, GiftImageResultsByReply)
{
    // Result 1 covers a complete body and also a 304, which has no body. The negative results
    // separate the framings checkHeader() finds: -89 chunked, -88 multipart, -90 a refused status.
    // -93 is a connection that ended too early, in the body ("cut.png", 18 of 100 bytes) or inside
    // the head ("headless.png"). In "bytewise.png" parseHeader() has to drop "junk" while keeping
    // the last three bytes held, because they could be the "HTT" of a status line still arriving.
    const struct { const char *name; QByteArray reply; int piece; int result; std::uint32_t error; QByteArray file; } cases[] = {
        {"sized.png", "HTTP/1.1 200 OK\r\nContent-Length: 18\r\n\r\n" + kImage, 0, 1, 0, kImage},
        {"identity.png", "HTTP/1.1 200 OK\r\nTransfer-Encoding: identity\r\nContent-Length: 18\r\n\r\n" + kImage, 0, 1, 0, kImage},
        {"noreason.png", "HTTP/1.1 200\r\nContent-Length: 18\r\n\r\n" + kImage, 0, 1, 0, kImage},
        {"bytewise.png", "junk\r\nHTTP/1.1 200 OK\r\nContent-Length: 18\r\n\r\n" + kImage, 1, 1, 0, kImage},
        {"closed.png", "HTTP/1.1 200 OK\r\n\r\n" + kImage, 0, 1, 0, kImage},
        {"surplus.png", "HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\n" + kImage, 0, 1, 0, kImage.left(4)},
        {"empty.png", "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n", 0, 1, 0, QByteArray()},
        {"same.png", "HTTP/1.1 304 Not Modified\r\n\r\n", 0, 1, 0, QByteArray()},
        {"chunked.png", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n", 0, -89, 0, QByteArray()},
        {"ranges.png", "HTTP/1.1 200 OK\r\nContent-Type: multipart/byteranges\r\n\r\n", 0, -88, 0, QByteArray()},
        {"missing.png", "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n", 0, -90, 404, QByteArray()},
        {"cut.png", "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n" + kImage, 0, -93, 0, kImage},
        {"headless.png", "HTTP/1.1 200 OK\r\nContent-", 0, -93, 0, QByteArray()},
    };
    for (const auto &c : cases) {
        const DownloadResult result = gift(QString("/gift/") + c.name, TestHttpServer::Response::rawBytes(c.reply, c.piece, 0));
        EXPECT_EQ(result.result, c.result) << c.name;
        // For a refused reply the error is the HTTP status, here 404. The error of the other rows
        // is not compared.
        if (c.result == -90)
            EXPECT_EQ(result.error, c.error);
        const QString path = folder_.filePath(c.name);
        // An empty expected content means that no file may exist at all, which readFile alone
        // could not show. This holds for the 304 and for Content-Length 0, although both count as
        // success. The cut download, in contrast, leaves its 18 bytes on disk.
        EXPECT_EQ(QFile::exists(path), !c.file.isEmpty()) << c.name;
        EXPECT_EQ(readFile(path), c.file) << c.name;
    }
    // The first request belongs to the first row of the table, so moving "sized.png" breaks the
    // target check below.
    const TestHttpServer::Request sent = server_.requests().first();
    EXPECT_EQ(sent.target, "/gift/sized.png");
    // requestText() appends the port to the Host line whatever the port is.
    EXPECT_EQ(sent.header("Host"), "127.0.0.1:" + QByteArray::number(server_.port()));
    EXPECT_EQ(sent.header("User-Agent"), "Tessaly(mirovanapp)");
    EXPECT_EQ(sent.header("Accept"), "*/*");
}

TEST_F(DownloaderTest, APicturesQueryNamesNoPartOfItsFile)
{
    // The second query holds a slash of its own: a name taken after the last slash of the whole
    // URL would be "resize,w_100". The query has to be cut off before the last path component is
    // looked for.
    const struct { const char *path; const char *file; } cases[] = {
        {"/gift/rose.png?v=3", "rose.png"},
        {"/gift/lily.png?x-oss-process=image/resize,w_100", "lily.png"},
    };
    for (const auto &c : cases) {
        const DownloadResult result =
            gift(c.path, TestHttpServer::Response::rawBytes("HTTP/1.1 200 OK\r\nContent-Length: 18\r\n\r\n" + kImage));
        EXPECT_EQ(result.result, 1) << c.path;
        EXPECT_EQ(readFile(folder_.filePath(c.file)), kImage) << c.path;
    }
    // Exactly two files: neither query left a file under another name.
    EXPECT_EQ(QDir(folder_.path()).entryList(QDir::Files).size(), 2);
}

// A blank or a line break in a picture's URL goes percent-encoded in the request line: it neither
// cuts the line nor starts a header of its own, and the file keeps the name the URL gives it.
TEST_F(DownloaderTest, BlanksAndLineBreaksOfAURLGoEscapedInTheRequestLine)
{
    // Each escaped byte becomes its two hex digits: the tab 0x09 turns into %09, the blank 0x20
    // into %20, and the line break into %0D%0A. The colon is above 0x20 and stays as it is, hence
    // "X-Injected:%201".
    const struct { const char *path; const char *target; const char *file; } cases[] = {
        {"/gift/my rose.png", "/gift/my%20rose.png", "my rose.png"},
        {"/gift/tab\t.png", "/gift/tab%09.png", "tab\t.png"},
        {"/gift/lily.png?v=1\r\nX-Injected: 1", "/gift/lily.png?v=1%0D%0AX-Injected:%201", "lily.png"},
    };
    // gift() registers the path as the table spells it, but the request arrives with the escaped
    // path, so a route for any path is needed to answer it.
    server_.route("*", TestHttpServer::Response::rawBytes("HTTP/1.1 200 OK\r\nContent-Length: 18\r\n\r\n" + kImage));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        const int before = server_.requests().size();
        EXPECT_EQ(gift(c.path, TestHttpServer::Response::rawBytes("HTTP/1.1 200 OK\r\nContent-Length: 18\r\n\r\n" + kImage)).result, 1);
        // Exactly one request more: the line break in the URL did not make the server see a second
        // one.
        ASSERT_EQ(server_.requests().size(), before + 1);
        const TestHttpServer::Request sent = server_.requests().last();
        EXPECT_EQ(sent.target, QByteArray(c.target));
        EXPECT_TRUE(sent.header("X-Injected").isEmpty());
        EXPECT_EQ(readFile(folder_.filePath(c.file)), kImage);
    }
}

TEST_F(DownloaderTest, GiftRequestsThatCannotBeMadeFailBeforeWriting)
{
    // A request longer than the 1400-byte buffer.
    const QString longPath = "/gift/a.png?" + QString(1500, 'x');
    // The path alone is over 1500 characters, so open() returns SendFailed before the first send.
    // The result is the same -94 as for a send that fails on the socket, as further down.
    EXPECT_EQ(gift(longPath, TestHttpServer::Response::rawBytes("HTTP/1.1 200 OK\r\n\r\nx")).result, -94);
    // A file name that is no single safe component.
    for (const char *path : {"/gift/..", "/gift/", "/gift/a%2F..\\b.png"}) {
        const DownloadResult result = gift(path, TestHttpServer::Response::rawBytes("HTTP/1.1 200 OK\r\n\r\nx"));
        EXPECT_EQ(result.result, -100) << path;
    }
    EXPECT_EQ(QDir(folder_.path()).entryList(QDir::Files).size(), 0);
    // Nobody listening: the common downloader goes on and fails at the send.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    // The port has to be read while the listener is open, since serverPort() gives 0 after
    // close(). Closing it then leaves a port that was free a moment ago and refuses connections.
    const quint16 port = closed.serverPort();
    closed.close();
    CHttpCommonDownload download;
    download.setNotify(DownloadTarget{owner_.window.hwnd(), kGift, CString(folder_.path())});
    const int before = owner_.count(kGift);
    ASSERT_TRUE(download.start(CString(QString("http://127.0.0.1:%1/x.png").arg(port)), 1));
    ASSERT_TRUE(waitFor([&] { return owner_.count(kGift) == before + 1; }));
    std::unique_ptr<DownloadResult> result(reinterpret_cast<DownloadResult *>(owner_.messages.back().lParam));
    // With giveUpOnConnectError false, open() does not return at the refused connect: it sets the
    // socket back to blocking and tries to send, and that attempt ends as SendFailed. The socket
    // error behind it must reach the result.
    EXPECT_EQ(result->result, -94);
    EXPECT_NE(result->error, 0u);
    // Started again, it does not report the error of the download before.
    ASSERT_TRUE(download.start(L"no url", 2));
    // Counted from the same starting point as the first download, so two messages are due by now.
    ASSERT_TRUE(waitFor([&] { return owner_.count(kGift) == before + 2; }));
    // reset() deletes the first result before the second is looked at.
    result.reset(reinterpret_cast<DownloadResult *>(owner_.messages.back().lParam));
    EXPECT_EQ(result->context, 2);
    EXPECT_EQ(result->result, -100);
    // The same object has just reported a socket error. open() sets its last error to 0 before it
    // parses the URL, so a failure without a socket error must not show the old one.
    EXPECT_EQ(result->error, 0u);
}

namespace {

// The reports of one package download. State 2 is progress, and any other state ends the download;
// both methods rest on that rule.
struct PackageRun
{
    std::vector<FileDownloadReport> reports; // in order of arrival
    // The first report that is not progress, or a default one when the download never ended.
    FileDownloadReport end() const
    {
        for (const auto &r : reports)
            if (r.state != 2)
                return r;
        return {};
    }
    // Position of the end report, -1 when there is none. Compared with the last index, it shows
    // whether anything came after the end.
    int endIndex() const
    {
        for (size_t i = 0; i < reports.size(); ++i)
            if (reports[i].state != 2)
                return int(i);
        return -1;
    }
};

} // namespace

class PackageDownloadTest : public DownloaderTest
{
protected:
    // Runs one download to its end and collects its reports. The reports stay owned by the
    // recorded messages until the thread has been joined and the queue has settled; only then are
    // they copied and deleted.
    PackageRun download(const std::vector<FileServerEntry> &servers, std::uint64_t expected, std::uint64_t id = 123456)
    {
        FileDownloadRequest request;
        request.window = owner_.window.hwnd();
        request.message = kPackage;
        request.expectedSize = expected;
        request.packageId = id;
        request.name = L"Lesson.pptx";
        request.folder = CString(folder_.path());
        CHttpFileDownload downloader;
        EXPECT_TRUE(downloader.prepare(request, servers, 0));
        // The file on disk is named by the package id, not by the request's name: "123456", not
        // "Lesson.pptx".
        EXPECT_EQ(downloader.filePath(), CString(folder_.path() + "/" + QString::number(id)));
        // A previous run has deleted the reports its messages point to. Without this line the wait
        // below would read the state of freed objects.
        owner_.messages.clear();
        PackageRun run;
        EXPECT_TRUE(downloader.start());
        // Only looks at the reports and takes none over, because it is called again and again
        // while they arrive.
        auto ended = [&] {
            for (const MSG &m : owner_.messages)
                if (reinterpret_cast<FileDownloadReport *>(m.lParam)->state != 2)
                    return true;
            return false;
        };
        EXPECT_TRUE(waitFor(ended, 30000));
        // After the join the thread can post nothing more, so the settling that follows catches
        // the last of its reports.
        downloader.join();
        EXPECT_TRUE(owner_.settle()); // no report follows the end
        for (const MSG &m : owner_.messages) {
            EXPECT_EQ(m.message, kPackage);
            EXPECT_EQ(m.wParam, 0u);
            std::unique_ptr<FileDownloadReport> report(reinterpret_cast<FileDownloadReport *>(m.lParam));
            EXPECT_EQ(report->packageId, id);
            run.reports.push_back(*report);
        }
        return run;
    }
    // With an empty host the request's Host line falls back to the address, as open() does for an
    // empty hostText.
    FileServerEntry entry(const TestHttpServer &server, const QString &host = QString())
    {
        return FileServerEntry{CString(host), L"127.0.0.1", server.port()};
    }
    QByteArray file(std::uint64_t id = 123456) const { return readFile(folder_.filePath(QString::number(id))); }
};

TEST_F(PackageDownloadTest, EndResultsByReply)
{
    const QByteArray body = TestHttpServer::patternBytes(0, 5000);
    // The expected size decides as well as the framing: a body that runs until the connection
    // closes is complete at 5000 bytes (state 1) and short at 4999 (state 4). Bytes that did
    // arrive stay in the file. A 304 is an end of its own here (7), unlike in the gift download,
    // where it counts as success.
    const struct { const char *name; QByteArray reply; std::uint64_t expected; int result; QByteArray file; } cases[] = {
        {"sized", "HTTP/1.1 200 OK\r\nContent-Length: 5000\r\n\r\n" + body, 5000, 1, body},
        {"until close, exact", "HTTP/1.1 200 OK\r\n\r\n" + body, 5000, 1, body},
        {"until close, short", "HTTP/1.1 200 OK\r\n\r\n" + body.left(4999), 5000, 4, body.left(4999)},
        {"surplus not written", "HTTP/1.1 200 OK\r\nContent-Length: 5000\r\n\r\n" + body + "EXTRA", 5000, 1, body},
        {"no reason phrase", "HTTP/1.1 200\r\nContent-Length: 5000\r\n\r\n" + body, 5000, 1, body},
        {"not modified", "HTTP/1.1 304 Not Modified\r\n\r\n", 5000, 7, QByteArray()},
        {"chunked", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n", 5000, 5, QByteArray()},
        {"not found", "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n", 5000, 8, QByteArray()},
        {"cut", "HTTP/1.1 200 OK\r\nContent-Length: 5000\r\n\r\n" + body.left(10), 5000, 4, body.left(10)},
    };
    for (const auto &c : cases) {
        // All rows use the same id and so the same file. Without the removal, "not modified" would
        // find the 5000 bytes of the row before it instead of nothing.
        QFile::remove(folder_.filePath("123456"));
        server_.route("/123456.tql", TestHttpServer::Response::rawBytes(c.reply, 700, 0));
        const PackageRun run = download({entry(server_)}, c.expected);
        EXPECT_EQ(run.end().state, c.result) << c.name;
        // The value of the end report is 1 on success and 0 for each failure in the table.
        EXPECT_EQ(run.end().value, c.result == 1 ? 1 : 0) << c.name;
        EXPECT_EQ(file(), c.file) << c.name;
        // The first report is progress, even for the quickest download.
        ASSERT_FALSE(run.reports.empty());
        EXPECT_EQ(run.reports.front().state, 2) << c.name;
        EXPECT_EQ(run.endIndex(), int(run.reports.size()) - 1) << c.name << ": no progress after the end";
    }
}

// A server's Host text from the web service cannot add a header line to the request.
TEST_F(PackageDownloadTest, AHostTextWithALineBreakStaysOnTheHostLine)
{
    const QByteArray body = TestHttpServer::patternBytes(0, 100);
    server_.route("/5.tql", TestHttpServer::Response::rawBytes("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n" + body));
    const PackageRun run = download({entry(server_, "files.test\r\nX-Injected: 1")}, 100, 5);
    EXPECT_EQ(run.end().state, 1);
    ASSERT_EQ(server_.requests().size(), 1);
    // The line break and the blank are escaped but the colon is kept, and the port is appended
    // after the whole text. What was meant as a second header is therefore part of the Host value.
    EXPECT_EQ(server_.requests().first().header("Host"), "files.test%0D%0AX-Injected:%201:" + QByteArray::number(server_.port()));
    EXPECT_TRUE(server_.requests().first().header("X-Injected").isEmpty());
}

TEST_F(PackageDownloadTest, ServersAreTriedInTurnAndOnlyAnsweringOnesAreLogged)
{
    TestHttpServer second, third;
    ASSERT_TRUE(second.start());
    ASSERT_TRUE(third.start());
    const QByteArray body = TestHttpServer::patternBytes(0, 3000);
    server_.route("/9.tql", TestHttpServer::Response::rawBytes("HTTP/1.1 404 Not Found\r\n\r\n"));
    second.route("/9.tql", TestHttpServer::Response::rawBytes("HTTP/1.1 404 Not Found\r\n\r\n"));
    third.route("/9.tql", TestHttpServer::Response::rawBytes("HTTP/1.1 200 OK\r\nContent-Length: 3000\r\n\r\n" + body));
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    // The entry copies the port while the listener is still open; after close() serverPort() would
    // give 0.
    const FileServerEntry refused{L"refused", L"127.0.0.1", closed.serverPort()};
    closed.close();
    const PackageRun run = download({entry(server_, "one"), entry(second, "two"), entry(third, "files.test"), refused}, 3000, 9);
    EXPECT_EQ(run.end().state, 1);
    EXPECT_EQ(file(9), body);
    // The expected number of failure lines comes from the requests the two 404 servers really
    // received, not from a fixed 2, so the check does not depend on which server is tried first.
    const int failures = server_.requestCount("/9.tql") + second.requestCount("/9.tql");
    EXPECT_EQ(logText().count("Infor : Http download Failed"), failures);
    EXPECT_EQ(logText().count("Infor : Http download success, host = files.test, filename [Lesson.pptx], id=9"), 1);
    // The refused entry never answers a request, so its host must not appear in the log, whether
    // or not it was tried.
    EXPECT_FALSE(logText().contains("host = refused"));
    EXPECT_EQ(third.requests().first().header("Host"), "files.test:" + QByteArray::number(third.port()));
    EXPECT_EQ(third.requests().first().target, "/9.tql");
}

// The head is 70028 bytes long. The receive buffer grows from 1400 by doubling to 44800 and then
// to the cap of 65536; once that is full without the blank line, receiveHeader() gives up. The
// download ends in state 4, like a connection that was cut.
TEST_F(PackageDownloadTest, AHeaderPastSixtyFourKibibytesIsNoAnswer)
{
    server_.route("/123456.tql",
                  TestHttpServer::Response::rawBytes("HTTP/1.1 200 OK\r\nX-Pad: " + QByteArray(70000, 'p') + "\r\n\r\nbody"));
    const PackageRun run = download({entry(server_)}, 4);
    EXPECT_EQ(run.end().state, 4);
    EXPECT_TRUE(file().isEmpty());
}

TEST_F(PackageDownloadTest, AHeaderJustUnderSixtyFourKibibytesIsRead)
{
    // Longer than the buffer's last doubling below the cap (44800 bytes), shorter than the cap.
    server_.route("/123456.tql", TestHttpServer::Response::rawBytes("HTTP/1.1 200 OK\r\nContent-Length: 4\r\nX-Pad: "
                                                                   + QByteArray(60000, 'p') + "\r\n\r\nbody"));
    // The head has 60047 bytes and fits the last step from 44800 to 65536. Body bytes that arrive
    // together with the head are moved to the front of the buffer by parseHeader() and must still
    // reach the file.
    const PackageRun run = download({entry(server_)}, 4);
    EXPECT_EQ(run.end().state, 1);
    EXPECT_EQ(file(), "body");
}

TEST_F(PackageDownloadTest, UnusableRequestsAreRefusedAndADeletedDownloadReportsNothing)
{
    CHttpFileDownload downloader;
    FileDownloadRequest request;
    request.packageId = 1;
    request.expectedSize = 1;
    request.name = L"n";
    // There is a server here, but the request has no folder yet.
    EXPECT_FALSE(downloader.prepare(request, {entry(server_)}, 0));
    request.folder = CString(folder_.path());
    // Now the folder is set, but the list of servers is empty.
    EXPECT_FALSE(downloader.prepare(request, {}, 0));

    // The reply is sent slowly so that it is still under way when the downloaders below are
    // deleted. If it could finish first, an end report would be correct and the last check would
    // fail.
    server_.route("/5.tql", TestHttpServer::Response::rawBytes("HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n" +
                                                                   QByteArray(100000, 'z'), 100, 50));
    request.window = owner_.window.hwnd();
    request.message = kPackage;
    request.packageId = 5;
    request.expectedSize = 100000;
    {
        CHttpFileDownload running;
        ASSERT_TRUE(running.prepare(request, {entry(server_)}, 0));
        ASSERT_TRUE(running.start());
        // Waits for a first report, so that this downloader is deleted at the end of the block
        // while its transfer is running.
        ASSERT_TRUE(waitFor([&] { return owner_.count(kPackage) >= 1; }));
    }
    // Deleted at once, before its thread may have run: it stops all the same.
    for (int i = 0; i < 20; ++i) {
        CHttpFileDownload deleted;
        ASSERT_TRUE(deleted.prepare(request, {entry(server_)}, 0));
        ASSERT_TRUE(deleted.start());
    }
    // Reports posted before the deletions may still be waiting in the queue; they have to be
    // delivered before the messages are looked through.
    EXPECT_TRUE(owner_.settle()); // a stopped download posts no end report
    for (const MSG &m : owner_.messages) {
        // A progress report outlives the downloader that posted it, so it is still valid here and
        // is deleted by its receiver.
        std::unique_ptr<FileDownloadReport> report(reinterpret_cast<FileDownloadReport *>(m.lParam));
        EXPECT_EQ(report->state, 2);
    }
}
