// The Qt Multimedia engine against the loopback media server.
#include "MediaClips.h"
#include "adapter/mediaplayer/GstSourceRanks.h"
#include "adapter/mediaplayer/QtMediaPlayer.h"
#include "tests/LogCapture.h"

#include "TestSupport.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMediaPlaylist>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrl>
#include <QWebFrame>
#include <QWebPage>
#include <QWidget>
#include <memory>

using playertest::MediaClips;

namespace {

class QtEngine : public ::testing::Test
{
protected:
    std::unique_ptr<QtMediaPlayer> player = std::make_unique<QtMediaPlayer>();
    QSignalSpy positions{player.get(), &MediaPlayer::signal_positionChanged};
    QSignalSpy durations{player.get(), &MediaPlayer::signal_durationChanged};
    QSignalSpy loaded{player.get(), &MediaPlayer::signal_loaded};
    QSignalSpy ended{player.get(), &MediaPlayer::signal_playEnd};
    QSignalSpy errors{player.get(), &MediaPlayer::signal_error};

    void SetUp() override { ASSERT_TRUE(MediaClips::instance()->ready()) << "ffmpeg could not make the clips"; }

    void feedDuration(qint64 ms) { QMetaObject::invokeMethod(player.get(), "onDurationChanged", Q_ARG(qint64, ms)); }
    qint64 lastPosition() const { return positions.isEmpty() ? -1 : positions.last().at(0).toLongLong(); }
};

TEST_F(QtEngine, TheColourClipPlaysToItsEndOnce)
{
    QWidget canvas;
    canvas.resize(320, 240);
    canvas.show();
    player->setCanvas(&canvas);
    player->setNotifyInterval(200);
    player->addToPlaylist({MediaClips::instance()->colourUrl()});
    player->play();
    EXPECT_EQ(player->currentMedia(), MediaClips::instance()->colourUrl());
    ASSERT_TRUE(qortest::waitUntil([&] { return ended.count() > 0 || errors.count() > 0; }, 30000));
    ASSERT_EQ(errors.count(), 0) << errors.at(0).at(1).toString().toStdString();
    EXPECT_EQ(loaded.count(), 1);
    ASSERT_FALSE(durations.isEmpty());
    EXPECT_NEAR(durations.last().at(0).toLongLong(), 6000, 200);
    ASSERT_GT(positions.count(), 5);
    for (int i = 1; i < positions.count(); ++i)
        EXPECT_GE(positions.at(i).at(0).toLongLong(), positions.at(i - 1).at(0).toLongLong());
    EXPECT_GT(lastPosition(), 5000);
    EXPECT_EQ(player->position(), 0) << "after the end until the next play";
    ASSERT_TRUE(qortest::waitUntil([&] { return player->state() == QMediaPlayer::StoppedState; }));
    // The video widget follows the canvas's size.
    canvas.resize(400, 300);
    QCoreApplication::processEvents();
    auto *video = canvas.findChild<QWidget *>();
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(video->geometry(), QRect(0, 0, 400, 300));
    EXPECT_EQ(ended.count(), 1);
}

TEST_F(QtEngine, ASeekReportsItsTargetAndPlaybackContinuesThere)
{
    player->setNotifyInterval(200);
    player->addToPlaylist({MediaClips::instance()->colourUrl()});
    player->play();
    ASSERT_TRUE(qortest::waitUntil([&] { return player->isMediaLoaded() && lastPosition() > 300; }, 20000));
    positions.clear();
    player->seek(4000);
    ASSERT_EQ(positions.count(), 1);
    EXPECT_EQ(lastPosition(), 4000);
    EXPECT_EQ(player->position(), 4000);
    ASSERT_TRUE(qortest::waitUntil([&] { return positions.count() > 2; }, 10000));
    EXPECT_GE(lastPosition(), 3000) << "the reports after the seek come from the target on";
    EXPECT_TRUE(qortest::waitUntil([&] { return ended.count() == 1; }, 10000));
}

// Qt reports the position once its seek is done: that report ends the seek and reaches the
// views at once, not a notify interval later (the interval here outlasts the test). The clip is
// the local file, which the engine does not buffer: over the network its seek's report may come
// while it still buffers, and is then not taken (the next test).
TEST_F(QtEngine, TheReportThatEndsASeekIsPassedOn)
{
    player->setNotifyInterval(200);
    player->addToPlaylist({MediaClips::instance()->colourPath()});
    player->play();
    ASSERT_TRUE(qortest::waitUntil([&] { return player->isMediaLoaded() && lastPosition() > 300; }, 20000));
    player->setNotifyInterval(600000);
    positions.clear();
    player->seek(4000);
    ASSERT_EQ(positions.count(), 1);
    ASSERT_TRUE(qortest::waitUntil([&] { return positions.count() > 1; }));
    EXPECT_NEAR(lastPosition(), 4000, 1000);
    EXPECT_TRUE(qortest::waitUntil([&] { return player->position() > 4000; }, 10000))
        << "the seek is over: position() reads the engine's clock";
}

// Under load the engine may tell its seek's end while it still buffers the answer, a report the
// seek does not take; its next report is then the media's end. That report ends the seek and the
// play, and the engine is left stopped, not seeking again into a media that has ended (inside
// Qt's end report a new position left Qt's player loaded but stopped while it said it played).
TEST_F(QtEngine, AnEndReportedDuringASeekEndsTheSeekAndThePlay)
{
    auto &server = MediaClips::instance()->server();
    const QString path = QStringLiteral("/seek-held-qt.mp4");
    const QByteArray clip = MediaClips::instance()->colourBytes();
    server.addClip(path, clip, "video/mp4");
    const auto release = qScopeGuard([&] { server.release(); });
    QList<QMediaPlayer::MediaStatus> statusAtReports;
    QObject watcher;
    QObject::connect(player->qtPlayer(), &QMediaPlayer::positionChanged, &watcher,
                     [&] { statusAtReports << player->qtPlayer()->mediaStatus(); });
    player->setNotifyInterval(200);
    player->addToPlaylist({server.url(path)});
    player->play();
    ASSERT_TRUE(qortest::waitUntil([&] { return player->isMediaLoaded() && lastPosition() > 300; }, 20000));
    ASSERT_EQ(server.requestCount(path), 1);
    // The answer to the seek's range request stops short of the clip's end: enough to show the
    // target, not enough to be buffered.
    mediatest::ClipBehaviour hold;
    hold.stallAfterBytes = clip.size() - 1500;
    server.setBehaviour(path, hold);
    player->setNotifyInterval(600000);
    positions.clear();
    statusAtReports.clear();
    player->seek(4000);
    ASSERT_TRUE(qortest::waitUntil([&] {
        return server.stallCount(path) > 0 && player->qtPlayer()->mediaStatus() == QMediaPlayer::StalledMedia &&
               statusAtReports.contains(QMediaPlayer::StalledMedia);
    }, 30000)) << "status " << player->qtPlayer()->mediaStatus() << " reports " << statusAtReports.size();
    EXPECT_EQ(positions.count(), 1) << "a report while the engine buffers does not end the seek";
    EXPECT_EQ(player->position(), 4000);
    server.setBehaviour(path, mediatest::ClipBehaviour());
    server.release();
    ASSERT_TRUE(qortest::waitUntil([&] { return ended.count() > 0; }, 30000))
        << "status " << player->qtPlayer()->mediaStatus() << " position " << player->position();
    EXPECT_GE(lastPosition(), 4000);
    EXPECT_EQ(player->position(), 0) << "the seek is over with the play";
    EXPECT_TRUE(qortest::waitUntil([&] { return player->qtPlayer()->state() == QMediaPlayer::StoppedState; }, 10000));
    EXPECT_EQ(errors.count(), 0);
}

// The answer stops past the middle of the clip; once the engine has played what it holds it
// stalls. When the answer goes on, playing again is reported at once, not at Qt's next report
// (the interval here outlasts the test).
TEST_F(QtEngine, PlayingAgainAfterAStallIsReportedAtOnce)
{
    auto &server = MediaClips::instance()->server();
    const QString path = QStringLiteral("/stalling-qt.mp4");
    server.addClip(path, MediaClips::instance()->longBytes(), "video/mp4");
    mediatest::ClipBehaviour stall;
    stall.stallAfterBytes = MediaClips::instance()->longBytes().size() / 2;
    server.setBehaviour(path, stall);
    const auto release = qScopeGuard([&] { server.release(); });
    player->setNotifyInterval(600000);
    player->addToPlaylist({server.url(path)});
    player->play();
    // The stall the server's holding makes: a loaded machine may stall the engine earlier too.
    ASSERT_TRUE(qortest::waitUntil([&] {
        return server.stallCount(path) > 0 && player->qtPlayer()->mediaStatus() == QMediaPlayer::StalledMedia;
    }, 60000));
    const qint64 stalledAt = player->position();
    ASSERT_GT(stalledAt, 0);
    positions.clear();
    server.setBehaviour(path, mediatest::ClipBehaviour());
    server.release();
    ASSERT_TRUE(qortest::waitUntil([&] { return !positions.isEmpty(); }, 10000));
    EXPECT_GE(lastPosition(), stalledAt);
    // The engine may tell the position before its buffered state under load.
    EXPECT_TRUE(qortest::waitUntil([&] { return player->qtPlayer()->mediaStatus() == QMediaPlayer::BufferedMedia; }, 60000));
}

TEST_F(QtEngine, SeekTargetsAreClampedAndMinusOneIsIgnored)
{
    player->seek(-1);
    EXPECT_EQ(positions.count(), 0);
    player->seek(2500);
    ASSERT_EQ(positions.count(), 1);
    EXPECT_EQ(lastPosition(), 0) << "before a duration is known every seek goes to 0";

    feedDuration(6000);
    LogCapture log;
    player->seek(9000);
    EXPECT_EQ(lastPosition(), 6000);
    EXPECT_TRUE(log.contains("QtMediaPlayer::seek:m_duration less than position:"));
    EXPECT_EQ(player->position(), 6000);
}

TEST_F(QtEngine, ServerFailuresBecomeTheNetworkHintOnce)
{
    auto &server = MediaClips::instance()->server();
    server.addClip("/gone.mp4", MediaClips::instance()->colourBytes(), "video/mp4");
    server.addClip("/bad-gateway.mp4", MediaClips::instance()->colourBytes(), "video/mp4");
    mediatest::ClipBehaviour notFound;
    notFound.status = 404;
    server.setBehaviour("/gone.mp4", notFound);
    mediatest::ClipBehaviour badGateway;
    badGateway.status = 502;
    server.setBehaviour("/bad-gateway.mp4", badGateway);
    for (const char *path : {"/gone.mp4", "/bad-gateway.mp4"}) {
        errors.clear();
        player->addToPlaylist({server.url(path)});
        player->play();
        ASSERT_TRUE(qortest::waitUntil([&] { return errors.count() > 0; }, 15000)) << path;
        const int code = errors.at(0).at(0).toInt();
        EXPECT_TRUE(code == QMediaPlayer::ResourceError || code == QMediaPlayer::NetworkError) << code;
        EXPECT_EQ(errors.at(0).at(1).toString(), "mediaNetworkError");
        player->stop();
        // Later status reports of the same media stay silent.
        QMetaObject::invokeMethod(player.get(), "checkError");
        EXPECT_EQ(errors.count(), 1) << path;
    }
    EXPECT_EQ(ended.count(), 0);
}

TEST_F(QtEngine, AnEndWithoutAnyPositionIsNoPlayEnd)
{
    QMetaObject::invokeMethod(player.get(), "playEnd");
    EXPECT_EQ(ended.count(), 0);
}

// The first media tells it is loaded; the next one does so only after an end of play. Both are
// local files: over the network, on a loaded machine, the engine's buffering once left the second
// one fully buffered but never played on to its end, which is not what this test is about.
TEST_F(QtEngine, LoadedIsToldOnceUntilTheEndOfPlay)
{
    QSignalSpy statuses(player->qtPlayer(), &QMediaPlayer::mediaStatusChanged);
    const auto becameReady = [&] {
        for (const QList<QVariant> &report : statuses) {
            const auto status = report.at(0).value<QMediaPlayer::MediaStatus>();
            if (status == QMediaPlayer::LoadedMedia || status == QMediaPlayer::BufferedMedia)
                return true;
        }
        return false;
    };
    player->addToPlaylist({MediaClips::instance()->colourPath()});
    player->play();
    ASSERT_TRUE(qortest::waitUntil([&] { return loaded.count() == 1; }, 10000));
    player->stop();
    statuses.clear();
    player->addToPlaylist({MediaClips::instance()->tonePath()});
    player->play();
    ASSERT_TRUE(qortest::waitUntil(becameReady, 10000));
    EXPECT_EQ(loaded.count(), 1) << "no end of play came between the two media";
    ASSERT_TRUE(qortest::waitUntil([&] { return ended.count() == 1; }, 20000));
    player->addToPlaylist({MediaClips::instance()->colourPath()});
    player->play();
    EXPECT_TRUE(qortest::waitUntil([&] { return loaded.count() == 2; }, 10000));
    EXPECT_EQ(errors.count(), 0);
}

TEST_F(QtEngine, AnM3uFileInAnyCaseIsLoadedAsAPlaylist)
{
    QTemporaryDir dir;
    const QString list = dir.filePath("list.M3U");
    ASSERT_TRUE(qortest::writeFile(list, MediaClips::instance()->toneUrl().toUtf8() + "\n"));
    player->addToPlaylist({list});
    QMediaPlaylist *playlist = player->qtPlayer()->playlist();
    ASSERT_TRUE(qortest::waitUntil([&] { return playlist->mediaCount() > 0; }, 5000));
    EXPECT_EQ(playlist->media(0).request().url().toString(), MediaClips::instance()->toneUrl());
    player->play();
    EXPECT_TRUE(qortest::waitUntil([&] { return ended.count() == 1; }, 20000));
    EXPECT_EQ(errors.count(), 0);
}

// An entry is an existing file or an address as it stands; a name is not guessed into a host.
TEST_F(QtEngine, EntriesAreFilesOrAddressesAsTheyStand)
{
    const QString file = QFileInfo(MediaClips::instance()->colourPath()).absoluteFilePath();
    struct Case { QString entry; QString media; }; // an empty media: the entry is skipped
    const Case cases[] = {
        {file, QUrl::fromLocalFile(file).toString()},
        {"http://127.0.0.1:1/clip.mp4", "http://127.0.0.1:1/clip.mp4"},
        {"no-such-folder/clip.mp4", "no-such-folder/clip.mp4"},
        {"http://[::1/clip.mp4", ""},
    };
    QMediaPlaylist *playlist = player->qtPlayer()->playlist();
    for (const Case &c : cases) {
        player->addToPlaylist({c.entry});
        ASSERT_EQ(playlist->mediaCount(), c.media.isEmpty() ? 0 : 1) << c.entry.toStdString();
        if (!c.media.isEmpty())
            EXPECT_EQ(playlist->media(0).request().url().toString().toStdString(), c.media.toStdString());
    }
}

} // namespace

// QtWebKit in the process (the chat page) registers its own http source above GStreamer's
// network source; a page with an audio element makes it do so. The Qt player's network media
// still play, through GStreamer's own source.
TEST_F(QtEngine, NetworkMediaPlayAfterAWebPageRegisteredItsSource)
{
    const QString tone = MediaClips::instance()->toneUrl();
    QWebPage page;
    page.mainFrame()->setHtml("<audio preload='auto' src='" + tone + "'></audio>");
    if (!qortest::waitUntil([] { return gstsources::featureRank("webkitwebsrc") >= 0; }, 20000))
        GTEST_SKIP() << "this QtWebKit registers no GStreamer source";
    EXPECT_GT(gstsources::featureRank("webkitwebsrc"), gstsources::featureRank("souphttpsrc"))
        << "WebKit's source outranks the network source";
    player->addToPlaylist({tone});
    EXPECT_EQ(gstsources::featureRank("webkitwebsrc"), 0);
    player->play();
    ASSERT_TRUE(qortest::waitUntil([&] { return ended.count() > 0 || errors.count() > 0; }, 30000));
    ASSERT_EQ(errors.count(), 0) << errors.at(0).at(1).toString().toStdString();
    EXPECT_EQ(loaded.count(), 1);
}
