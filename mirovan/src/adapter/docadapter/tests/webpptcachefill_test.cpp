// Filling the package cache from the loopback document host: a good package is fetched, checked,
// unpacked and opens from its file address in the same run; every fault ends the task with its
// error and leaves nothing cached; one key is filled by one task at a time.
#include "adapter/docadapter/WebPPTCacheManager.h"
#include "adapter/docadapter/WebPPTCacheTask.h"
#include "adapter/docadapter/WebPPTCacheTaskBackend.h"
#include "pages/DocumentHost.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>
#include <memory>

namespace {

using Package = qortest::DocumentHost::Package;

class CacheFill : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        ASSERT_TRUE(host.start());
        previous = cache()->rootPath();
        // The root lies one level below the temporary folder, so an entry that climbs out of its
        // page folder by one or two levels still lands where the fault test looks for it.
        cache()->setRootPath(root.filePath(QStringLiteral("pptcache")));
    }
    void TearDown() override { cache()->setRootPath(previous); }
    static WebPPTCacheManager *cache() { return WebPPTCacheManager::instance(); }
    QString folderOf(const QString &url) const
    {
        return root.filePath(QStringLiteral("pptcache/") + WebPPTCacheManager::cacheKey(url));
    }
    // Starts a task for the package and waits for its end; the error it ended with.
    int fill(const QString &url)
    {
        // The spy exists before the start, so even an end that comes at once is counted.
        QSignalSpy done(cache(), &WebPPTCacheManager::signal_OnCacheDone);
        int id = -1;
        // -1 stands for a refused start and -2 for no end within 30 seconds. Both lie outside the
        // error values 0 to 2, so neither can pass for an expected result.
        if (!cache()->startCache(url, id))
            return -1;
        if (!qortest::waitUntil([&] { return done.count() > 0; }, 30000))
            return -2;
        EXPECT_EQ(done.first().at(0).toInt(), id);
        // The value travels in a QVariant, which works because the backend header declares the
        // enum as a metatype; it then turns into the plain int the tests compare.
        return done.first().at(1).value<eWebPPTCacheError>();
    }

    QTemporaryDir root;
    qortest::DocumentHost host;
    QString previous;
};

TEST_F(CacheFill, AGoodPackageIsUnpackedAndOpensFromItsFileAddressInTheSameRun)
{
    const QString url = host.pageUrl(Package::Good);
    EXPECT_FALSE(cache()->isCached(url));
    ASSERT_EQ(fill(url), 0);
    EXPECT_TRUE(cache()->isCached(url));
    const QString folder = folderOf(url);
    EXPECT_TRUE(QFileInfo(folder + QStringLiteral("/doc.html")).isFile());
    EXPECT_TRUE(QFileInfo(folder + QStringLiteral("/common.js")).isFile());
    QFile done(folder + QStringLiteral("/done"));
    ASSERT_TRUE(done.open(QIODevice::ReadOnly));
    // toLongLong sets the flag only when the whole content reads as a number, so "done" must hold
    // a positive number and nothing else.
    bool number = false;
    EXPECT_GT(done.readAll().toLongLong(&number), 0);
    EXPECT_TRUE(number);

    const QString local = cache()->getCachedUrl(url);
    EXPECT_TRUE(local.startsWith(QStringLiteral("file:///"))) << qPrintable(local);
    EXPECT_FALSE(local.startsWith(QStringLiteral("file:////"))) << qPrintable(local);
    EXPECT_TRUE(local.endsWith(QStringLiteral("/doc.html?from=test"))) << qPrintable(local);
    EXPECT_TRUE(QFileInfo(QUrl(local).toLocalFile()).isFile()) << qPrintable(local);

    // 77 is a value no task has given here; finding it unchanged shows that a refused start does
    // not touch the caller's id.
    int id = 77;
    EXPECT_FALSE(cache()->startCache(url, id)) << "already cached";
    EXPECT_EQ(id, 77);
}

TEST_F(CacheFill, TaskIdsCountUpAndAKeyInProgressIsNotStartedTwice)
{
    const QString url = host.pageUrl(Package::Good);
    QSignalSpy done(cache(), &WebPPTCacheManager::signal_OnCacheDone);
    int first = -1, second = -1, third = -1;
    ASSERT_TRUE(cache()->startCache(url, first));
    // The same folder on another host is the same key.
    const QString mirror = host.pages().hostUrl(QStringLiteral("mirror.example"), QUrl(url).path());
    // Refused while the first task is still running: only the host differs, and the path gives the
    // same key.
    EXPECT_FALSE(cache()->startCache(mirror, second));
    EXPECT_EQ(second, -1);
    ASSERT_TRUE(cache()->startCache(host.pageUrl(Package::BadJson), third));
    // The refused start in between used up no number, so the ids stay consecutive.
    EXPECT_EQ(third, first + 1);
    // Two ends are expected, one for the good package and one for the bad manifest; the refused
    // start reports none.
    ASSERT_TRUE(qortest::waitUntil([&] { return done.count() == 2; }, 30000));
    EXPECT_TRUE(cache()->isCached(mirror));
}

// One fault and how its task must end. packageAsked tells whether the host should have seen a
// request for the package: a manifest fault must stop the task before that, a package fault shows
// only after it.
struct FaultCase
{
    Package package;
    eWebPPTCacheError error;
    bool packageAsked;
};

class CacheFault : public CacheFill, public ::testing::WithParamInterface<FaultCase>
{
};

TEST_P(CacheFault, EndsWithItsErrorAndLeavesNothingCached)
{
    const QString url = host.pageUrl(GetParam().package);
    EXPECT_EQ(fill(url), int(GetParam().error));
    EXPECT_FALSE(cache()->isCached(url));
    EXPECT_TRUE(cache()->getCachedUrl(url).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(folderOf(url))) << "no folder a later start could take for a copy";
    // One level above the page folder, and on the next line two levels above, where an entry with
    // ".." in its path would come out.
    EXPECT_FALSE(QFileInfo::exists(root.filePath(QStringLiteral("pptcache/escaped.txt"))));
    EXPECT_FALSE(QFileInfo::exists(root.filePath(QStringLiteral("escaped.txt"))));
    // Compared both ways: a package request after a manifest fault fails the test just as a
    // missing one does after a package fault.
    EXPECT_EQ(host.packageRequests(GetParam().package) > 0, GetParam().packageAsked);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, CacheFault,
    ::testing::Values(FaultCase{Package::NoManifest, WebPPTCacheManifestError, false},
                      FaultCase{Package::BadJson, WebPPTCacheManifestError, false},
                      FaultCase{Package::EmptyMd5, WebPPTCacheManifestError, false},
                      FaultCase{Package::Md5Mismatch, WebPPTCachePackageError, true},
                      FaultCase{Package::CutPackage, WebPPTCachePackageError, true},
                      FaultCase{Package::EscapingEntry, WebPPTCachePackageError, true},
                      FaultCase{Package::NoDocHtml, WebPPTCachePackageError, true}),
    [](const ::testing::TestParamInfo<FaultCase> &info) {
        // Test names may hold only letters, digits and underscores, so the hyphens of the case
        // name are taken out.
        return qortest::DocumentHost::caseName(info.param.package).remove(QLatin1Char('-')).toStdString();
    });

TEST_F(CacheFill, OnlyWebPagesAreFetched)
{
    QTemporaryDir local;
    int id = -1;
    // Neither address is http or https. Both calls must be refused before an id is given, so one
    // check of the id at the end covers them.
    EXPECT_FALSE(cache()->startCache(QUrl::fromLocalFile(local.filePath(QStringLiteral("c/doc.html"))).toString(), id));
    EXPECT_FALSE(cache()->startCache(QStringLiteral("ftp://127.0.0.1/c/doc.html"), id));
    EXPECT_EQ(id, -1);
}

// A task that goes while its manifest is still on the way takes its transfer with it: the
// server sees the connection close.
TEST(CacheTaskEnd, ATaskDroppedMidTransferClosesItsConnection)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    QTcpServer server; // accepts and never answers
    // No port is named, so the system picks a free one and serverPort() tells it to the task
    // below.
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    QSignalSpy connected(&server, &QTcpServer::newConnection);
    auto task = std::make_unique<WebPPTCacheTask>(
        1, QStringLiteral("http://127.0.0.1:%1/course").arg(server.serverPort()), root.filePath(QStringLiteral("key")));
    task->start();
    // The wait runs the event loop, which the server needs to accept the connection.
    ASSERT_TRUE(connected.wait(10000));
    QTcpSocket *peer = server.nextPendingConnection();
    ASSERT_NE(peer, nullptr);
    // Watched before the task is dropped, so the close cannot slip by unseen.
    QSignalSpy closed(peer, &QTcpSocket::disconnected);
    // Destroying the task is the only thing that can end the transfer here, since the server never
    // answers.
    task.reset();
    EXPECT_TRUE(closed.wait(10000));
}

} // namespace
