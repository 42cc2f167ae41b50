/*
 * Runs the in-memory download manager against a local server and checks the reported name and
 * success together with the files left on disk. The fixture appends every finished() signal to a
 * list, and fetch() starts a download and picks out the entry it added. Tests with parallel
 * requests read that list directly. The TLS test stands apart with its own server and managers,
 * since it changes the default TLS configuration.
 */
#include "utils/download/DownloadManager.h"

#include "TestCertificate.h"
#include "TestHttpServer.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using qortest::TestHttpServer;
using Response = TestHttpServer::Response;

namespace {

// One finished() signal. The default counts as a failure, so a download that never reports cannot
// pass for a success.
struct Result
{
    QString name;
    bool success = false;
};

class DownloadManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(temp.isValid());
        ASSERT_TRUE(server.start());
        // Manager and fixture share one thread, so the handler runs there while waitUntil() lets
        // events through, and the list needs no lock.
        QObject::connect(&manager, &DownloadManager::finished, [this](const QString &name, bool success) {
            results.append({name, success});
        });
    }

    // Downloads and waits for the one result.
    Result fetch(const QString &url, const QString &savePath)
    {
        // The index the new result will take. If the wait times out, value() returns a default
        // Result instead of reading past the end.
        const int before = results.size();
        manager.download(url, savePath);
        EXPECT_TRUE(qortest::waitUntil([&] { return results.size() > before; }, 10000));
        return results.value(before);
    }

    QString path(const QString &name) const { return temp.filePath(name); }

    // Members are destroyed in reverse order, so the manager goes before the server and the folder
    // it writes to.
    QTemporaryDir temp;
    TestHttpServer server;
    DownloadManager manager;
    QList<Result> results;
};

// Runs the body with the working folder inside the temporary folder.
class WorkingFolder
{
public:
    // The working folder belongs to the whole process, so the destructor puts it back even when a
    // failed ASSERT leaves the test early.
    explicit WorkingFolder(const QString &folder) : previous_(QDir::currentPath()) { QDir::setCurrent(folder); }
    ~WorkingFolder() { QDir::setCurrent(previous_); }

private:
    QString previous_;
};

} // namespace

TEST_F(DownloadManagerTest, SavesTheBodyAndReportsOnlyTheFileName)
{
    server.route("/pics/a.png", Response::ok("picture bytes", "image/png"));
    // The local name differs from the one in the URL, which shows that the reported name comes
    // from the save path.
    const Result result = fetch(server.url("/pics/a.png"), path("a-local.png"));
    EXPECT_TRUE(result.success);
    EXPECT_EQ(result.name, QStringLiteral("a-local.png"));
    EXPECT_EQ(qortest::readFile(path("a-local.png")), QByteArray("picture bytes"));
}

TEST_F(DownloadManagerTest, FailedTransferWritesNothingAndKeepsTheFormerFile)
{
    ASSERT_TRUE(qortest::writeFile(path("kept.png"), "former"));
    // An existing target and a new one are both tried: the first must keep its content, the second
    // must not appear.
    EXPECT_FALSE(fetch(server.url("/missing.png"), path("kept.png")).success);
    EXPECT_FALSE(fetch(server.url("/missing.png"), path("new.png")).success);
    EXPECT_EQ(qortest::readFile(path("kept.png")), QByteArray("former"));
    EXPECT_FALSE(QFile::exists(path("new.png")));
}

TEST_F(DownloadManagerTest, FollowsRedirectsAndSavesOnlyTheFinalBody)
{
    server.route("/old", Response::redirect("/middle", 302));
    // This hop gives an absolute address and the one before it a relative path, so both forms are
    // followed.
    server.route("/middle", Response::redirect(server.url("/final").toUtf8(), 301));
    server.route("/final", Response::ok("final body"));
    const Result result = fetch(server.url("/old"), path("file.bin"));
    EXPECT_TRUE(result.success);
    EXPECT_EQ(result.name, QStringLiteral("file.bin"));
    EXPECT_EQ(qortest::readFile(path("file.bin")), QByteArray("final body"));
    EXPECT_EQ(server.requestCount("/final"), 1);
}

TEST_F(DownloadManagerTest, RedirectsThatCannotEndWellFailWithoutSavingTheRedirectReply)
{
    server.route("/loop", Response::redirect("/loop"));
    server.route("/to-file", Response::redirect("file:///etc/hostname"));
    server.route("/to-ftp", Response::redirect("ftp://127.0.0.1/x"));
    Response noTarget = Response::ok("moved somewhere");
    // A redirect status without a target can reach the manager as a reply without an error; its
    // own check for 300 to 399 then reports the failure.
    noTarget.status = 302;
    server.route("/no-target", noTarget);
    for (const char *route : {"/loop", "/to-file", "/to-ftp", "/no-target"}) {
        SCOPED_TRACE(route);
        // mid(1) drops the leading slash, so "/loop" is saved as "outloop" and each route has its
        // own target.
        const QString target = path(QStringLiteral("out") + QString::fromLatin1(route).mid(1));
        EXPECT_FALSE(fetch(server.url(QString::fromLatin1(route)), target).success);
        EXPECT_FALSE(QFile::exists(target));
    }
    // At most the first request and the ten redirects the manager allows.
    EXPECT_LE(server.requestCount("/loop"), 11);
}

TEST_F(DownloadManagerTest, NameFromTheUrlStaysInTheWorkingFolder)
{
    server.route("/files/report.txt", Response::ok("report"));
    server.route("/files/", Response::ok("index"));
    server.route("/files/%2E%2E", Response::ok("dots"));
    server.route("/files/..", Response::ok("dots"));
    server.route("/files/..%2F..%2Fescape.txt", Response::ok("escaped"));
    server.route("/files/..%5C..%5Cback.txt", Response::ok("backslashed"));
    // Two levels deep, so a name that kept "../../" would land in the temporary folder itself,
    // where the checks at the end look for it.
    QDir(temp.path()).mkpath("work/inner");
    const QString work = path("work/inner");
    WorkingFolder cwd(work);

    struct Case {
        const char *urlPath;
        const char *savedAs;
    };
    // Order matters: each "/files/" request finds the files left by the ones before it and takes
    // the next free name. For the encoded slashes the decoded path is "/files/../../escape.txt",
    // and the cut after the last slash leaves "escape.txt".
    const Case cases[] = {
        {"/files/report.txt", "report.txt"},
        {"/files/", "download"},
        {"/files/", "download.0"},
        {"/files/", "download.1"},
        {"/files/..%2F..%2Fescape.txt", "escape.txt"},
        {"/files/..%5C..%5Cback.txt", "back.txt"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.urlPath);
        const Result result = fetch(server.url(QString::fromLatin1(c.urlPath)), QString());
        EXPECT_EQ(result.name, QString::fromLatin1(c.savedAs));
        EXPECT_TRUE(QFile::exists(work + "/" + c.savedAs));
    }
    // A last segment of ".." is no name, whether or not the server knows the path.
    EXPECT_EQ(fetch(server.url("/files/%2E%2E"), QString()).name, QStringLiteral("download.2"));
    EXPECT_FALSE(QFile::exists(path("work/download.2")));
    // Six cases leave six files. The ".." request reports the name "download.2" but must not save
    // it, as that would make a seventh.
    EXPECT_EQ(QDir(work).entryList(QDir::Files).size(), int(std::size(cases)));
    EXPECT_FALSE(QFile::exists(path("escape.txt")));
    EXPECT_FALSE(QFile::exists(path("work/escape.txt")));
}

TEST_F(DownloadManagerTest, TwoRequestsForOneUrlKeepTheirOwnPaths)
{
    // Slow enough for both requests to be under way together, which is when paths kept by URL
    // would get mixed up.
    server.route("/same", Response::slow("same body", 4, 20));
    manager.download(server.url("/same"), path("first"));
    manager.download(server.url("/same"), path("second"));
    ASSERT_TRUE(qortest::waitUntil([&] { return results.size() == 2; }, 10000));
    // Either reply may finish first, so the names are sorted before they are compared.
    QStringList names = {results.at(0).name, results.at(1).name};
    names.sort();
    EXPECT_EQ(names, QStringList({"first", "second"}));
    EXPECT_EQ(qortest::readFile(path("first")), QByteArray("same body"));
    EXPECT_EQ(qortest::readFile(path("second")), QByteArray("same body"));
}

TEST_F(DownloadManagerTest, UnwritableTargetFails)
{
    server.route("/a", Response::ok("a"));
    qortest::LogCapture log;
    // The transfer succeeds here; the failure comes from opening a file in a folder that does not
    // exist.
    const Result result = fetch(server.url("/a"), path("no/such/folder/a"));
    EXPECT_FALSE(result.success);
    EXPECT_EQ(result.name, QStringLiteral("a"));
    // The first message comes from saveToDisk() and the second from its caller, so both steps must
    // have noticed the failure.
    EXPECT_TRUE(log.contains("DownloadManager:Could not open"));
    EXPECT_TRUE(log.contains("DownloadManager:saveToDisk failed"));
}

TEST_F(DownloadManagerTest, LargeBodyArrivesWhole)
{
    // 6291579 bytes, all held in memory by the manager before they are written.
    const qint64 size = 6 * 1024 * 1024 + 123;
    server.route("/large", Response::large(size));
    ASSERT_TRUE(fetch(server.url("/large"), path("large.bin")).success);
    EXPECT_EQ(qortest::readFile(path("large.bin")), TestHttpServer::patternBytes(0, size));
}

TEST_F(DownloadManagerTest, SlowTransferSucceedsAndAStalledOneFails)
{
    server.route("/slow", Response::slow("0123456789", 2, 50));
    server.route("/stalled", Response::slow("0123456789", 5, 3000));
    // The limit is copied into each request as it is made, so it has to be set before the
    // downloads start.
    manager.setStallTimeout(500);
    EXPECT_TRUE(fetch(server.url("/slow"), path("slow")).success);
    EXPECT_EQ(qortest::readFile(path("slow")), QByteArray("0123456789"));
    EXPECT_FALSE(fetch(server.url("/stalled"), path("stalled")).success);
    EXPECT_FALSE(QFile::exists(path("stalled")));
}

TEST(DownloadManagerTls, UntrustedCertificateFailsAndTrustedOneSucceeds)
{
    if (!QSslSocket::supportsSsl())
        GTEST_SKIP() << "no TLS support in Qt";
    const qortest::TestCertificate certificate = qortest::TestCertificate::create();
    ASSERT_FALSE(certificate.isNull());
    TestHttpServer server;
    ASSERT_TRUE(server.start(certificate.certificate, certificate.key));
    server.route("/secure.png", Response::ok("secure"));
    QTemporaryDir temp;
    DownloadManager manager;
    QList<bool> results;
    QObject::connect(&manager, &DownloadManager::finished, [&](const QString &, bool ok) { results.append(ok); });

    {
        // The capture covers only the refused download, so the message found in it cannot come
        // from the later one.
        qortest::LogCapture log;
        manager.download(server.url("/secure.png"), temp.filePath("untrusted.png"));
        ASSERT_TRUE(qortest::waitUntil([&] { return results.size() == 1; }, 10000));
        EXPECT_FALSE(results.at(0));
        // Written by handleSslErrors() just before it aborts the reply; the abort then ends in
        // finished() with false.
        EXPECT_TRUE(log.contains("ssl error: "));
        EXPECT_FALSE(QFile::exists(temp.filePath("untrusted.png")));
    }

    // Requests without a TLS configuration of their own use the default one. The test certificate
    // is added to the existing authorities, and the default applies to the whole process.
    QSslConfiguration trusted = QSslConfiguration::defaultConfiguration();
    trusted.setCaCertificates(trusted.caCertificates() << certificate.certificate);
    QSslConfiguration::setDefaultConfiguration(trusted);
    DownloadManager trusting;
    // Both managers append to the same list, so this result is the one at index 1.
    QObject::connect(&trusting, &DownloadManager::finished, [&](const QString &, bool ok) { results.append(ok); });
    trusting.download(server.url("/secure.png"), temp.filePath("trusted.png"));
    ASSERT_TRUE(qortest::waitUntil([&] { return results.size() == 2; }, 10000));
    EXPECT_TRUE(results.at(1));
    EXPECT_EQ(qortest::readFile(temp.filePath("trusted.png")), QByteArray("secure"));
}
