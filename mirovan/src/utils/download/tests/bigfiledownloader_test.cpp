/*
 * Runs the threaded downloader against a local HTTP or TLS server and checks its outcome, the
 * bytes on disk and the requests the server saw. The fixture supplies a temporary folder and a
 * server; run() starts a downloader, waits for its one result and returns it as an Outcome. Tests
 * that need to look at the moment of start or of destruction call make() and drive the downloader
 * themselves.
 */
#include "utils/download/BigFileDownloader.h"

#include "TestCertificate.h"
#include "TestHttpServer.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QFile>
#include <QSslSocket>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <memory>

using qortest::TestHttpServer;
using Response = TestHttpServer::Response;

namespace {

// What the signal handlers recorded. The error stays 0 after a success, and text holds the local
// path or the error text, depending on which signal came.
struct Outcome
{
    bool done = false;
    bool downloaded = false;
    int error = 0;
    QString text;
    bool onOwnerThread = false;
};

// Each test gets its own folder and server, so request counts start from nothing and files of one
// test cannot affect another.
class BigFileDownloaderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(temp.isValid());
        ASSERT_TRUE(server.start());
    }

    // The handlers keep the raw outcome pointer, so the outcome must outlive the downloader. They
    // are connected without a receiver object and so run in whichever thread emits the signal;
    // that is what makes the onOwnerThread comparison meaningful.
    std::unique_ptr<BigFileDownloader> make(const QString &url, const QString &localPath, Outcome *outcome)
    {
        auto downloader = std::make_unique<BigFileDownloader>(url, localPath);
        QObject *owner = downloader.get();
        QObject::connect(downloader.get(), &BigFileDownloader::signal_downloaded, [outcome, owner](const QString &p) {
            outcome->done = outcome->downloaded = true;
            outcome->text = p;
            outcome->onOwnerThread = QThread::currentThread() == owner->thread();
        });
        QObject::connect(downloader.get(), &BigFileDownloader::signal_downloadError,
                         [outcome, owner](int error, const QString &text) {
                             outcome->done = true;
                             outcome->error = error;
                             outcome->text = text;
                             outcome->onOwnerThread = QThread::currentThread() == owner->thread();
                         });
        return downloader;
    }

    // Runs one download to its result.
    Outcome run(const QString &url, const QString &localPath, int stallTimeoutMs = 0)
    {
        // Declared before the downloader and so destroyed after it, which keeps the handlers'
        // pointer valid.
        Outcome outcome;
        auto downloader = make(url, localPath, &outcome);
        // Here 0 means that the downloader keeps its own default of 60000 ms, not that it waits
        // for ever.
        if (stallTimeoutMs > 0)
            downloader->setStallTimeout(stallTimeoutMs);
        downloader->start();
        // An ASSERT would not compile in a function that returns a value. After a timeout the
        // outcome comes back with done still false.
        EXPECT_TRUE(qortest::waitUntil([&] { return outcome.done; }, 20000));
        return outcome;
    }

    QString path(const QString &name) const { return temp.filePath(name); }

    QTemporaryDir temp;
    TestHttpServer server;
};

} // namespace

TEST_F(BigFileDownloaderTest, BadArgumentsFailAtOnceAndLeaveTheFileAlone)
{
    ASSERT_TRUE(qortest::writeFile(path("keep.bin"), "old"));
    struct Case {
        QString url;
        QString localPath;
        int error;
        QString text;
    };
    const Case cases[] = {
        {"ftp://127.0.0.1/x", path("keep.bin"), 3, "ftp://127.0.0.1/x"},
        {"file:///etc/hostname", path("keep.bin"), 3, "file:///etc/hostname"},
        {"127.0.0.1/x", path("keep.bin"), 3, "127.0.0.1/x"},
        {server.url("/x"), QString(), 2, QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.url.toStdString());
        Outcome outcome;
        auto downloader = make(c.url, c.localPath, &outcome);
        downloader->start();
        EXPECT_TRUE(outcome.done); // before start() returns: no thread was made
        EXPECT_EQ(outcome.error, c.error);
        EXPECT_EQ(outcome.text, c.text);
    }
    EXPECT_EQ(qortest::readFile(path("keep.bin")), QByteArray("old"));
    // Even the case with a reachable address must be refused before anything is sent.
    EXPECT_EQ(server.requests().size(), 0);
}

TEST_F(BigFileDownloaderTest, SchemeCheckIgnoresLetterCase)
{
    server.route("/f", Response::ok("body"));
    const Outcome outcome = run(server.url("/f").replace("http://", "HTTP://"), path("f"));
    EXPECT_TRUE(outcome.downloaded);
}

TEST_F(BigFileDownloaderTest, StreamsALargeFileAndReportsOnTheOwnerThread)
{
    // 12582919 bytes: the odd 7 keeps the size off any round buffer boundary, so a lost last piece
    // would show.
    const qint64 size = 12 * 1024 * 1024 + 7;
    server.route("/media.mp4", Response::large(size));
    const Outcome outcome = run(server.url("/media.mp4"), path("media.mp4"));
    ASSERT_TRUE(outcome.downloaded) << outcome.text.toStdString();
    EXPECT_EQ(outcome.text, path("media.mp4"));
    EXPECT_TRUE(outcome.onOwnerThread);
    const QByteArray bytes = qortest::readFile(path("media.mp4"));
    EXPECT_EQ(bytes.size(), size);
    // Compared inside EXPECT_TRUE so that a mismatch does not print megabytes of data.
    EXPECT_TRUE(bytes == TestHttpServer::patternBytes(0, size));
}

TEST_F(BigFileDownloaderTest, FailedTransferLeavesNeitherTheOldNorAPartialFile)
{
    ASSERT_TRUE(qortest::writeFile(path("old.bin"), "old content"));
    // No route is registered for this path, so the transfer itself has to fail.
    const Outcome outcome = run(server.url("/missing"), path("old.bin"));
    EXPECT_EQ(outcome.error, 1);
    EXPECT_FALSE(outcome.text.isEmpty());
    EXPECT_FALSE(QFile::exists(path("old.bin")));
}

TEST_F(BigFileDownloaderTest, RedirectStartsOverAndKeepsOnlyTheFinalBody)
{
    server.route("/first", Response::redirect("/second"));
    // Resolved against "/second", the relative target becomes "/final?x=1"; the ".." cannot climb
    // above the root.
    server.route("/second", Response::redirect("../final?x=1", 307));
    server.route("/final", Response::ok("the final body"));
    const Outcome outcome = run(server.url("/first"), path("r.bin"));
    ASSERT_TRUE(outcome.downloaded) << outcome.text.toStdString();
    EXPECT_EQ(qortest::readFile(path("r.bin")), QByteArray("the final body"));
    EXPECT_EQ(server.requestCount("/final"), 1);
}

TEST_F(BigFileDownloaderTest, RedirectsThatCannotEndWellFailWithoutAFile)
{
    server.route("/loop", Response::redirect("/loop"));
    server.route("/to-file", Response::redirect("file:///etc/hostname"));
    // A redirect status on an ordinary body, with no target set.
    Response noTarget = Response::ok("moved");
    noTarget.status = 303;
    server.route("/no-target", noTarget);
    for (const char *route : {"/loop", "/to-file", "/no-target"}) {
        SCOPED_TRACE(route);
        const Outcome outcome = run(server.url(QString::fromLatin1(route)), path("x.bin"));
        EXPECT_EQ(outcome.error, 1);
        EXPECT_FALSE(QFile::exists(path("x.bin")));
    }
    // The first request plus ten followed redirects; the next redirect reply ends the transfer.
    EXPECT_EQ(server.requestCount("/loop"), 11);
}

TEST_F(BigFileDownloaderTest, UnopenableLocalFileIsErrorTwo)
{
    server.route("/f", Response::ok("body"));
    const Outcome outcome = run(server.url("/f"), path("no/such/folder/f"));
    EXPECT_EQ(outcome.error, 2);
    EXPECT_EQ(outcome.text, QStringLiteral("failed to open local file"));
    // The local file has to be opened before the request goes out, so the server sees nothing.
    EXPECT_EQ(server.requests().size(), 0);
}

TEST_F(BigFileDownloaderTest, SlowTransferSucceedsAndAStalledOneFails)
{
    server.route("/slow", Response::slow("abcdefgh", 2, 50));
    // The 3000 ms pause is well beyond the 500 ms limit passed below, while the 50 ms pauses of
    // the other route stay under it.
    server.route("/stalled", Response::slow("abcdefgh", 4, 3000));
    EXPECT_TRUE(run(server.url("/slow"), path("slow"), 500).downloaded);
    EXPECT_EQ(qortest::readFile(path("slow")), QByteArray("abcdefgh"));
    const Outcome stalled = run(server.url("/stalled"), path("stalled"), 500);
    EXPECT_EQ(stalled.error, 1);
    EXPECT_FALSE(QFile::exists(path("stalled")));
}

TEST_F(BigFileDownloaderTest, DestroyingDuringATransferStopsTheWorker)
{
    server.route("/slow", Response::slow(QByteArray(100, 'x'), 1, 100));
    Outcome outcome;
    qortest::LogCapture log;
    {
        // The inner scope destroys the downloader in the middle of the transfer, while outcome and
        // log live on for the checks.
        auto downloader = make(server.url("/slow"), path("slow"), &outcome);
        downloader->start();
        downloader->start(); // once started, a second call does nothing
        // The body takes seconds to come: once the server has the request, the transfer is under way.
        ASSERT_TRUE(qortest::waitUntil([&] { return server.requestCount("/slow") == 1; }, 10000));
    }
    // This line is logged only when the wait in the destructor succeeds, so it proves that the
    // thread ended within 2000 ms.
    EXPECT_TRUE(log.contains("BigFileDownloader:: download thread stopped"));
    // Whatever the stopped worker had posted is delivered here; none of it may reach the caller.
    QCoreApplication::sendPostedEvents();
    EXPECT_FALSE(outcome.done);
    // A second worker from the repeated start() would have raised this count.
    EXPECT_EQ(server.requestCount("/slow"), 1);
}

TEST_F(BigFileDownloaderTest, UntrustedCertificateFailsTheTransfer)
{
    if (!QSslSocket::supportsSsl())
        GTEST_SKIP() << "no TLS support in Qt";
    const qortest::TestCertificate certificate = qortest::TestCertificate::create();
    ASSERT_FALSE(certificate.isNull());
    TestHttpServer secure;
    // The server presents a certificate made for this test, which the client has not been told to
    // accept.
    ASSERT_TRUE(secure.start(certificate.certificate, certificate.key));
    secure.route("/f", Response::ok("body"));
    const Outcome outcome = run(secure.url("/f"), path("f"));
    EXPECT_EQ(outcome.error, 1);
    EXPECT_FALSE(QFile::exists(path("f")));
}
