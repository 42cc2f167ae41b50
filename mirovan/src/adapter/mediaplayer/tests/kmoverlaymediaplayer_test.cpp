// The overlay engine: media fetched into the cache folder "media", then played by the media
// SDK's overlay player on the stand-in engine.
#include "MediaClips.h"
#include "adapter/mediaplayer/KmOverlayMediaPlayer.h"
#include "tests/ContextFixture.h"
#include "tests/FakeMediaPlayer.h"
#include "tests/LogCapture.h"
#include "utils/uisettings/UISettings.h"
#include "utils/standardpath/StandardPath.h"
#include "utils/utility/Utility.h"
#include "view/avplayer/AudioPlayerView.h"

#include <media/qormedia/QorMediaSdkJournal.h>

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <cstring>
#include <memory>

using namespace contexttest;
using playertest::MediaClips;

namespace {

class OverlayEngine : public ContextFixture
{
protected:
    QorMediaSdk::OverlayPlay *core = nullptr;
    std::unique_ptr<KmOverlayMediaPlayer> player;

    void SetUp() override
    {
        ContextFixture::SetUp();
        ASSERT_TRUE(MediaClips::instance()->ready());
        start();
        core = QorMediaSdk::CreateOverlayPlay();
        player = std::make_unique<KmOverlayMediaPlayer>();
        player->setOverlayCore(core);
        player->setNotifyInterval(100);
    }
    void TearDown() override
    {
        player.reset();
        QorMediaSdk::ReleaseOverlayPlay(core);
        KmOverlayMediaPlayer::setDownloadStallTimeoutForTests(0);
        MediaClips::instance()->server().release();
        ContextFixture::TearDown();
    }
    QString cached(const QString &url) const
    {
        return KmOverlayMediaPlayer::mediaFolder() + "/s_" + md5Hex(url) + ".mp4";
    }
};

TEST_F(OverlayEngine, TheColourClipIsDownloadedIntoTheCacheThenPlaysToItsEnd)
{
    const QString url = MediaClips::instance()->colourUrl();
    QSignalSpy downloading(player.get(), &MediaPlayer::signal_downloadingMedia);
    QSignalSpy downloaded(player.get(), &MediaPlayer::signal_mediaDownloaded);
    QSignalSpy loaded(player.get(), &MediaPlayer::signal_loaded);
    QSignalSpy ended(player.get(), &MediaPlayer::signal_playEnd);
    QSignalSpy positions(player.get(), &MediaPlayer::signal_positionChanged);
    EXPECT_TRUE(player->needsPreload());
    player->addToPlaylist({url});
    EXPECT_EQ(downloading.count(), 1);
    EXPECT_FALSE(player->isPreloaded());
    ASSERT_TRUE(qortest::waitUntil([&] { return downloaded.count() == 1; }, 10000));
    EXPECT_TRUE(player->isPreloaded());
    EXPECT_EQ(player->currentMedia(), cached(url));
    EXPECT_EQ(qortest::readFile(cached(url)), MediaClips::instance()->colourBytes());
    player->play();
    ASSERT_TRUE(qortest::waitUntil([&] { return loaded.count() == 1; }, 5000));
    EXPECT_NEAR(player->duration(), 6000, 200);
    ASSERT_TRUE(qortest::waitUntil([&] { return ended.count() == 1; }, 15000));
    EXPECT_GT(positions.count(), 5);
    EXPECT_FALSE(player->isPreloaded()) << "until the next addToPlaylist";

    // The next time the cache has it: no download.
    player->addToPlaylist({url});
    EXPECT_EQ(downloading.count(), 1);
    EXPECT_TRUE(player->isPreloaded());
}

TEST_F(OverlayEngine, ALinkLeftByAnUploadPlaysItsTargetAtOnce)
{
    const QString url = "http://example.invalid/uploaded.mp4";
    const QString link = KmOverlayMediaPlayer::mediaFolder() + "/" + md5Hex(url) + ".link";
    ASSERT_TRUE(qortest::writeFile(link, MediaClips::instance()->colourPath().toUtf8()));
    QSignalSpy downloading(player.get(), &MediaPlayer::signal_downloadingMedia);
    player->addToPlaylist({url});
    EXPECT_EQ(downloading.count(), 0);
    EXPECT_TRUE(player->isPreloaded());
    EXPECT_EQ(player->currentMedia(), MediaClips::instance()->colourPath());
}

TEST_F(OverlayEngine, SeeksAreFractionsAndAStopIsAnEnd)
{
    player->addToPlaylist({MediaClips::instance()->colourPath()});
    QSignalSpy loaded(player.get(), &MediaPlayer::signal_loaded);
    QSignalSpy ended(player.get(), &MediaPlayer::signal_playEnd);
    QSignalSpy states(player.get(), &MediaPlayer::signal_playStateChanged);
    player->play();
    ASSERT_TRUE(qortest::waitUntil([&] { return loaded.count() == 1; }, 5000));
    QorMediaSdk::clearJournal();
    player->seek(3000);
    bool half = false;
    for (const std::string &entry : QorMediaSdk::journal())
        half = half || entry.rfind("OverlayPlay::Seek", 0) == 0 && entry.find(" 0.5") != std::string::npos;
    EXPECT_TRUE(half) << "3000 of 6000 ms is asked as 0.5";
    player->stop();
    EXPECT_EQ(ended.count(), 1);
    ASSERT_FALSE(states.isEmpty());
    EXPECT_EQ(states.last().at(0).value<QMediaPlayer::State>(), QMediaPlayer::StoppedState);
    EXPECT_EQ(states.last().at(1).value<QMediaPlayer::State>(), QMediaPlayer::PlayingState);
}

TEST_F(OverlayEngine, AFileTheCoreRefusesIsAnErrorOfMinusOne)
{
    const QString path = QDir(getDataLocationPath()).filePath("gone.mp4");
    ASSERT_TRUE(QFile::copy(MediaClips::instance()->colourPath(), path));
    player->addToPlaylist({path});
    ASSERT_TRUE(QFile::remove(path));
    QSignalSpy errors(player.get(), &MediaPlayer::signal_error);
    LogCapture log;
    player->play();
    EXPECT_TRUE(log.contains("KmOverlayMediaPlayer::openFile:failed"));
    ASSERT_EQ(errors.count(), 1);
    EXPECT_EQ(errors.at(0).at(0).toInt(), -1);
    EXPECT_EQ(errors.at(0).at(1).toString(), "");
    EXPECT_EQ(player->state(), QMediaPlayer::StoppedState);
}

TEST_F(OverlayEngine, ThePathMustEndBeforeTheBaseVolume)
{
    QorMediaSdk::OverlayInfo parameters;
    std::memset(&parameters, 0, sizeof parameters);
    std::memset(parameters.path, 'x', sizeof parameters.path); // no terminator before byte 4120
    parameters.baseVolume = 100.0f;
    EXPECT_EQ(core->open(core, &parameters), -1);
}

TEST_F(OverlayEngine, AStalledDownloadFailsInTheViewAndRetryPlaysIt)
{
    UISettings::instance()->loadStrings(":/json/scripts/string-en.json", "en");
    UISettings::instance()->setLanguage("en");
    auto &server = MediaClips::instance()->server();
    server.addClip("/overlay-stall.mp4", MediaClips::instance()->colourBytes(), "video/mp4");
    mediatest::ClipBehaviour stall;
    stall.stallAfterBytes = MediaClips::instance()->colourBytes().size() / 3;
    server.setBehaviour("/overlay-stall.mp4", stall);
    KmOverlayMediaPlayer::setDownloadStallTimeoutForTests(500);
    // The view's engine is an overlay engine with its core.
    MediaPlayer::setEngineMakerForTests([this](const QString &) -> MediaPlayer * {
        auto *engine = new KmOverlayMediaPlayer();
        engine->setOverlayCore(core);
        return engine;
    });
    auto view = std::make_unique<AudioPlayerView>(nullptr, true);
    view->setupUi();
    QSignalSpy loaded(view.get(), &AVPlayerBaseView::signal_loaded);
    ASSERT_TRUE(view->open(server.url("/overlay-stall.mp4")));
    EXPECT_EQ(view->hintKey(), "downloadingMedia");
    ASSERT_TRUE(qortest::waitUntil([&] { return view->hintKey() == "failedToDownloadMedia"; }, 10000));
    auto *retry = view->findChild<QPushButton *>("hintActionButton");
    EXPECT_EQ(retry->text(), "Retry");
    EXPECT_EQ(view->findChild<QLabel *>("hintLabel")->text(), "Sorry, failed to download the media");

    server.setBehaviour("/overlay-stall.mp4", mediatest::ClipBehaviour());
    server.release();
    retry->click();
    ASSERT_TRUE(qortest::waitUntil([&] { return loaded.count() == 1; }, 15000));
    EXPECT_EQ(view->corePlayer()->playerType(), "KmOverlay");
    view.reset();
    MediaPlayer::setEngineMakerForTests(nullptr);
}

} // namespace
