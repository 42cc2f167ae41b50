// The lesson's media fetched ahead of use from a loopback server: a run asks for the list once,
// takes at most five media files of a reply, skips what is already on disk and ends by itself.
#include "controller/lessoncoursewaredownloader/LessonCoursewareDownloader.h"

#include "adapter/mediaplayer/KmOverlayMediaPlayer.h"
#include "tests/ContextFixture.h"
#include "utils/utility/Utility.h"

#include "TestHttpServer.h"

#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>

namespace {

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
        downloader()->stop(true);
        ContextFixture::TearDown();
    }
    static LessonCoursewareDownloader *downloader() { return LessonCoursewareDownloader::instance(); }
    static QString finishedPath(const QString &url)
    {
        return QStringLiteral("%1/s_%2.%3").arg(KmOverlayMediaPlayer::mediaFolder(), md5Hex(url), QFileInfo(url).suffix());
    }

    qortest::TestHttpServer server;
};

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
    emit service->signal_getLessonCoursewareSuccess({server.url("/notes.pdf"), server.url("/talk.wav")});
    EXPECT_FALSE(downloader()->isRunning());
    EXPECT_TRUE(downloader()->currentUrl().isEmpty());
}

TEST_F(LessonDownloads, FilesOnDiskAreSkippedAndAtMostFiveOfAReplyAreFetched)
{
    QStringList urls;
    for (int i = 0; i < 8; ++i) {
        const QString path = QStringLiteral("/clip%1.%2").arg(i).arg(i % 2 ? QStringLiteral("MP4") : QStringLiteral("mp3"));
        server.route(path, qortest::TestHttpServer::Response::ok(QByteArray(1000 + i, 'x')));
        urls << server.url(path);
    }
    // The first is already on disk.
    QFile done(finishedPath(urls.first()));
    ASSERT_TRUE(done.open(QIODevice::WriteOnly));
    done.write("played before");
    done.close();

    downloader()->start();
    emit service->signal_getLessonCoursewareSuccess(urls);
    ASSERT_TRUE(qortest::waitUntil([] { return !downloader()->isRunning(); }, 30000));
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

} // namespace
