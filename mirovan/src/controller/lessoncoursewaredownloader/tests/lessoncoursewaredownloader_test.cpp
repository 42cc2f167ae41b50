// The lesson's media fetched ahead of use from a loopback server: a run asks for the list once,
// takes at most five media files of a reply, skips what is already on disk and ends by itself.
#include "controller/lessoncoursewaredownloader/LessonCoursewareDownloader.h"

#include "adapter/mediaplayer/KmOverlayMediaPlayer.h"
#include "tests/ContextFixture.h"
#include "utils/utility/Utility.h"

#include "TestHttpServer.h"
#include "TestSupport.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSemaphore>
#include <QSignalSpy>

#include <atomic>
#include <memory>

namespace {

// Uses the real downloader against a local server. Most tests emit the service's success signal
// themselves, so they choose the list without a reply from the business service.
class LessonDownloads : public contexttest::ContextFixture
{
protected:
    void SetUp() override
    {
        ContextFixture::SetUp();
        start();
        signIn(QStringLiteral("teacher"), QStringLiteral("t1"));
        enterClass({{"id", "c1"}, {"category", "1vsN"}, {"teacher_id", "t1"}, {"institutionId", 7}});
        ASSERT_TRUE(server.start());
    }
    void TearDown() override
    {
        // The downloader outlives the test, so its list and current download have to go before the
        // context does.
        downloader()->stop(true);
        ContextFixture::TearDown();
    }
    static LessonCoursewareDownloader *downloader() { return LessonCoursewareDownloader::instance(); }
    // Builds the same name as downloadFile, the hash of the URL with the prefix s_, so the two
    // have to change together.
    static QString finishedPath(const QString &url)
    {
        return QStringLiteral("%1/s_%2.%3").arg(KmOverlayMediaPlayer::mediaFolder(), md5Hex(url), QFileInfo(url).suffix());
    }
    static QString partialPath(const QString &url)
    {
        return QStringLiteral("%1/%2.%3").arg(KmOverlayMediaPlayer::mediaFolder(), md5Hex(url), QFileInfo(url).suffix());
    }
    // Five media files of 1000 + i bytes on the server.
    QStringList serveClips()
    {
        QStringList urls;
        for (int i = 0; i < 5; ++i) {
            const QString path = QStringLiteral("/take%1.mp4").arg(i);
            // Each clip has its own size, so a file stored under the wrong name would show.
            server.route(path, qortest::TestHttpServer::Response::ok(QByteArray(1000 + i, 'y')));
            urls << server.url(path);
        }
        return urls;
    }
    static void removeFiles(const QStringList &urls)
    {
        for (const QString &url : urls) {
            // A finished file left behind would make a later run with the same URL skip its
            // download.
            QFile::remove(finishedPath(url));
            QFile::remove(partialPath(url));
        }
    }

    qortest::TestHttpServer server;
};

// Three starts lead to two requests, as the one made during the run is ignored. The list request
// fails here, and that failure does not end the run.
TEST_F(LessonDownloads, ARunAsksForTheListOnceUntilItIsStopped)
{
    QSignalSpy failures(service, &BusinessService::signal_getLessonCoursewareFailed);
    downloader()->start();
    EXPECT_TRUE(downloader()->isRunning());
    EXPECT_TRUE(downloader()->currentUrl().isEmpty()) << "the list is pending";
    ASSERT_TRUE(qortest::waitUntil([&] { return failures.count() == 1; }));
    EXPECT_TRUE(downloader()->isRunning()) << "a failed list keeps the run";
    downloader()->start();
    downloader()->stop(true);
    EXPECT_FALSE(downloader()->isRunning());
    downloader()->start();
    ASSERT_TRUE(qortest::waitUntil([&] { return failures.count() >= 2; }));
    // The second answer belongs to the start after the stop: the start during the run asked nothing.
    QCoreApplication::processEvents();
    EXPECT_EQ(failures.count(), 2);
}

TEST_F(LessonDownloads, AReplyWithoutMediaEndsTheRunAtOnce)
{
    downloader()->start();
    // The signal is handled within the emit, so the state can be checked on the next line without
    // waiting. Neither suffix is accepted, so the list stays empty.
    emit service->signal_getLessonCoursewareSuccess({server.url("/notes.pdf"), server.url("/talk.wav")});
    EXPECT_FALSE(downloader()->isRunning());
    EXPECT_TRUE(downloader()->currentUrl().isEmpty());
}

TEST_F(LessonDownloads, FilesOnDiskAreSkippedAndAtMostFiveOfAReplyAreFetched)
{
    QStringList urls;
    for (int i = 0; i < 8; ++i) {
        // Odd numbers get an upper-case suffix, which must be accepted like the lower-case one.
        const QString path = QStringLiteral("/clip%1.%2").arg(i).arg(i % 2 ? QStringLiteral("MP4") : QStringLiteral("mp3"));
        server.route(path, qortest::TestHttpServer::Response::ok(QByteArray(1000 + i, 'x')));
        urls << server.url(path);
    }
    // The first is already on disk.
    QFile done(finishedPath(urls.first()));
    // Only the existence of the finished file matters to the downloader, so any content will do.
    ASSERT_TRUE(done.open(QIODevice::WriteOnly));
    done.write("played before");
    done.close();

    downloader()->start();
    emit service->signal_getLessonCoursewareSuccess(urls);
    ASSERT_TRUE(qortest::waitUntil([] { return !downloader()->isRunning(); }, 30000));
    // The file on disk still takes one of the five places, so only clips 1 to 4 are requested.
    EXPECT_EQ(server.requestCount(QStringLiteral("/clip0.mp3")), 0);
    for (int i = 1; i < 5; ++i) {
        EXPECT_EQ(server.requestCount(QUrl(urls.at(i)).path()), 1) << i;
        EXPECT_EQ(QFileInfo(finishedPath(urls.at(i))).size(), 1000 + i) << i;
    }
    for (int i = 5; i < 8; ++i)
        EXPECT_EQ(server.requestCount(QUrl(urls.at(i)).path()), 0) << "beyond the five of one reply: " << i;
    for (const QString &url : urls)
        QFile::remove(finishedPath(url));
}

// Holds the download of the third file open, so that the stop is certain to fall in the middle of
// it.
TEST_F(LessonDownloads, AStopThatKeepsTheCurrentFileLetsItFinishAndDropsTheRest)
{
    const QStringList urls = serveClips();
    // The third file is held on the server until the test lets it go.
    auto reached = std::make_shared<std::atomic_bool>(false);
    // Shared with the route's handler, which may still be using them when the test body has ended.
    auto release = std::make_shared<QSemaphore>();
    server.route(QUrl(urls.at(2)).path(), [reached, release](const qortest::TestHttpServer::Request &) {
        reached->store(true);
        release->acquire();
        return qortest::TestHttpServer::Response::ok(QByteArray(1002, 'y'));
    });

    downloader()->start();
    emit service->signal_getLessonCoursewareSuccess(urls);
    const bool held = qortest::waitUntil([&] { return reached->load(); }, 30000);
    // Not an ASSERT yet: returning here would leave the server's handler waiting for the
    // semaphore.
    if (held) {
        EXPECT_EQ(downloader()->currentUrl(), urls.at(2));
        downloader()->stop(false);
        EXPECT_FALSE(downloader()->isRunning());
    }
    // More than one, so no request of the file can stay held past the test.
    release->release(8);
    ASSERT_TRUE(held);
    // Waits for the empty URL, because stop has already cleared the running flag while the file is
    // still loading.
    ASSERT_TRUE(qortest::waitUntil([] { return downloader()->currentUrl().isEmpty(); }, 30000));
    EXPECT_EQ(QFileInfo(finishedPath(urls.at(2))).size(), 1002) << "the current file finishes";
    for (int i = 3; i < 5; ++i)
        EXPECT_EQ(server.requestCount(QUrl(urls.at(i)).path()), 0) << "dropped by the stop: " << i;
    removeFiles(urls);
}

// Two partial files differ in age only: the fresh one is passed over without a request, the old
// one is replaced by a new download.
TEST_F(LessonDownloads, APartialFileWrittenLatelyIsLeftAloneAndAnOlderOneIsFetchedAgain)
{
    const QStringList urls = serveClips().mid(0, 2);
    ASSERT_TRUE(qortest::writeFile(partialPath(urls.at(0)), "being written elsewhere"));
    ASSERT_TRUE(qortest::writeFile(partialPath(urls.at(1)), "left by an earlier run"));
    QFile old(partialPath(urls.at(1)));
    ASSERT_TRUE(old.open(QIODevice::ReadWrite));
    // 60 seconds back is beyond the 30 after which a partial file counts as abandoned.
    ASSERT_TRUE(old.setFileTime(QDateTime::currentDateTime().addSecs(-60), QFileDevice::FileModificationTime));
    old.close();

    downloader()->start();
    emit service->signal_getLessonCoursewareSuccess(urls);
    ASSERT_TRUE(qortest::waitUntil([] { return !downloader()->isRunning(); }, 30000));
    EXPECT_EQ(server.requestCount(QUrl(urls.at(0)).path()), 0);
    // The skip must not touch the file either, as its writer may still have it open.
    EXPECT_EQ(qortest::readFile(partialPath(urls.at(0))), QByteArray("being written elsewhere"));
    EXPECT_EQ(server.requestCount(QUrl(urls.at(1)).path()), 1);
    // 1001 bytes is the size of the second clip on the server, so nothing of the old text remains.
    EXPECT_EQ(QFileInfo(finishedPath(urls.at(1))).size(), 1001);
    removeFiles(urls);
}

} // namespace
