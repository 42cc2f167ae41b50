// The overlay engine: media fetched into the cache folder "media", then played by the media
// SDK's overlay player on the stand-in engine.
#include "MediaClips.h"
#include "adapter/mediaplayer/KmOverlayMediaPlayer.h"
#include "controller/lessoncoursewaredownloader/LessonCoursewareDownloader.h"
#include "tests/ContextFixture.h"
#include "tests/FakeMediaPlayer.h"
#include "tests/LogCapture.h"
#include "utils/download/BigFileDownloader.h"
#include "utils/uisettings/UISettings.h"
#include "utils/standardpath/StandardPath.h"
#include "utils/utility/Utility.h"
#include "view/avplayer/AudioPlayerView.h"

#include <media/qormedia/QorMediaSdkJournal.h>

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMetaMethod>
#include <QPushButton>
#include <QSignalSpy>
#include <cstring>
#include <functional>
#include <string>
#include <vector>
#include <memory>

using namespace contexttest;
using playertest::MediaClips;

namespace {

// Runs the overlay engine from a media address to playback, with a local clip server as the source
// and the fixture's core as the player. addToPlaylist either finds a playable file at once or
// downloads one into the cache folder; play() then hands that file to the core. The tests follow
// this through the engine's signals, the cached files, the server's request counts and the SDK's
// journal. Server and journal are shared, so tests that read the journal clear it just before the
// step they measure, and TearDown releases stalled answers.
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
        // With a notify interval of 100 ms the clip of six seconds has room for about 60 position
        // reports, well above the five that the playback test asks to be exceeded.
        player->setNotifyInterval(100);
    }
    void TearDown() override
    {
        // The player works on a core it was lent, and the fixture releases that core, so the
        // player has to go first.
        player.reset();
        QorMediaSdk::ReleaseOverlayPlay(core);
        // The timeout is static and outlives the player, so a test that shortened it would
        // otherwise change the downloads of the next one.
        KmOverlayMediaPlayer::setDownloadStallTimeoutForTests(0);
        MediaClips::instance()->server().release();
        ContextFixture::TearDown();
    }
    // Path of a finished download. The prefix "s_" sets it apart from the partial file of the same
    // URL. The ending is fixed, so this doesn't fit a URL that ends in ".mp3".
    QString cached(const QString &url) const
    {
        return KmOverlayMediaPlayer::mediaFolder() + "/s_" + md5Hex(url) + ".mp4";
    }
    // Path of the file while it is being written: the same hash as the finished one, without "s_".
    static QString partial(const QString &url) { return KmOverlayMediaPlayer::mediaFolder() + "/" + md5Hex(url) + ".mp4"; }
    // A clip whose answer stalls after a third of its bytes until released.
    static QString stallingClip(const QString &path)
    {
        auto &server = MediaClips::instance()->server();
        server.addClip(path, MediaClips::instance()->colourBytes(), "video/mp4");
        mediatest::ClipBehaviour stall;
        // A third of the clip is enough to leave a partial file with bytes in it, and too little
        // for the download to finish.
        stall.stallAfterBytes = MediaClips::instance()->colourBytes().size() / 3;
        server.setBehaviour(path, stall);
        return server.url(path);
    }
    // The courseware pre-downloader fetching the URL, stalled with its partial file written.
    static void preDownloading(const QString &path, const QString &url)
    {
        LessonCoursewareDownloader *pre = LessonCoursewareDownloader::instance();
        // The document stands first in the list, so finding the clip as the current URL shows that
        // the document was passed over.
        pre->onGetLessonCoursewareSuccess({"http://example.invalid/notes.pdf", url});
        EXPECT_EQ(pre->currentUrl(), url) << "only audio and video are fetched";
        // Both conditions are needed: the server may have sent its third before the client has
        // written any of it to disk. A failed ASSERT here leaves only this helper, and the calling
        // test goes on.
        ASSERT_TRUE(qortest::waitUntil([&] {
            return MediaClips::instance()->server().stallCount(path) == 1 && QFileInfo(partial(url)).size() > 0;
        }, 10000));
    }
};

// The engine's own slots, the poll among them, in their order in the meta-object.
TEST(OverlayEngineSlots, ThePollStandsBetweenTheCoreAndTheDownloadSlots)
{
    const QMetaObject &meta = KmOverlayMediaPlayer::staticMetaObject;
    QStringList names;
    // Starting at methodOffset() leaves out the inherited methods. Slots are numbered in the order
    // they are declared, so moving, adding or removing one in the class changes this list.
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i)
        if (meta.method(i).methodType() == QMetaMethod::Slot)
            names << QString::fromLatin1(meta.method(i).methodSignature());
    EXPECT_EQ(names, QStringList({"onCorePlayStart()", "onCorePlayEnd()", "onCorePlayError(int)",
                                  "timerEvent(QTimerEvent*)", "onFileDownloaded(QString)",
                                  "onFileDownloadError(int,QString)"}));
}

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
    // Checked without running the event loop: the signal goes out within addToPlaylist itself.
    EXPECT_EQ(downloading.count(), 1);
    EXPECT_FALSE(player->isPreloaded());
    ASSERT_TRUE(qortest::waitUntil([&] { return downloaded.count() == 1; }, 10000));
    EXPECT_TRUE(player->isPreloaded());
    // Once the download is done the current media is the local file, no longer the URL.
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
    // The spy has counted since the start of the test, so a count still at 1 means the second call
    // announced no download. The file is found within the call, hence no wait before the next
    // check.
    EXPECT_EQ(downloading.count(), 1);
    EXPECT_TRUE(player->isPreloaded());
}

TEST_F(OverlayEngine, ALinkLeftByAnUploadPlaysItsTargetAtOnce)
{
    const QString url = "http://example.invalid/uploaded.mp4";
    const QString link = KmOverlayMediaPlayer::mediaFolder() + "/" + md5Hex(url) + ".link";
    // A link is a small text file named by the URL's hash, and its content is the path of the
    // media to play. The host in the URL can't be resolved, so only the link can make this media
    // playable.
    ASSERT_TRUE(qortest::writeFile(link, MediaClips::instance()->colourPath().toUtf8()));
    QSignalSpy downloading(player.get(), &MediaPlayer::signal_downloadingMedia);
    player->addToPlaylist({url});
    EXPECT_EQ(downloading.count(), 0);
    EXPECT_TRUE(player->isPreloaded());
    EXPECT_EQ(player->currentMedia(), MediaClips::instance()->colourPath());
}

// The link holds the path as the upload wrote it, blanks at its ends included.
TEST_F(OverlayEngine, ALinkNamesItsTargetWithItsWholeText)
{
    // The blank at the end is part of the file's name. Reading the link with its ends trimmed
    // would give "uploaded clip.mp4", which does not exist.
    const QString target = QDir(getDataLocationPath()).filePath("uploaded clip.mp4 ");
    ASSERT_TRUE(QFile::copy(MediaClips::instance()->colourPath(), target));
    const QString url = MediaClips::instance()->server().url("/uploaded-with-blank.mp4");
    const QString link = KmOverlayMediaPlayer::mediaFolder() + "/" + md5Hex(url) + ".link";
    ASSERT_TRUE(qortest::writeFile(link, target.toUtf8()));
    QSignalSpy downloading(player.get(), &MediaPlayer::signal_downloadingMedia);
    player->addToPlaylist({url});
    EXPECT_EQ(downloading.count(), 0);
    EXPECT_TRUE(player->isPreloaded());
    EXPECT_EQ(player->currentMedia().toStdString(), target.toStdString());
}

// A finished download in the cache is named by the URL's ending: ".mp3" for an .mp3, else ".mp4".
TEST_F(OverlayEngine, AFinishedDownloadInTheCachePlaysWithoutDownloading)
{
    struct Case { QString url; QString suffix; };
    const Case cases[] = {
        {"http://example.invalid/song.mp3", "mp3"},
        {"https://example.invalid/film.mp4", "mp4"},
        {"http://example.invalid/film.flv", "mp4"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.url.toStdString());
        // The file is put there under the finished name before the player is asked. For the .flv
        // address that name ends in ".mp4", since only .mp3 keeps its own ending.
        const QString finished = KmOverlayMediaPlayer::mediaFolder() + "/s_" + md5Hex(c.url) + "." + c.suffix;
        ASSERT_TRUE(qortest::writeFile(finished, MediaClips::instance()->colourBytes()));
        QSignalSpy downloading(player.get(), &MediaPlayer::signal_downloadingMedia);
        // One player takes all three addresses in turn, so each call also has to replace the media
        // of the call before.
        player->addToPlaylist({c.url});
        EXPECT_EQ(downloading.count(), 0);
        EXPECT_TRUE(player->isPreloaded());
        EXPECT_EQ(player->currentMedia().toStdString(), finished.toStdString());
    }
}

// The core seeks by a fraction of the duration: a start position is asked as one too.
TEST_F(OverlayEngine, AStartPositionIsAppliedAsAFractionWhenPlayStarts)
{
    player->addToPlaylist({MediaClips::instance()->colourPath()});
    // Set before play(), when nothing has been opened yet. The fraction needs the duration, so the
    // position has to be kept until playback starts.
    player->setStartPosition(3000);
    QSignalSpy loaded(player.get(), &MediaPlayer::signal_loaded);
    QorMediaSdk::clearJournal();
    player->play();
    ASSERT_TRUE(qortest::waitUntil([&] { return loaded.count() == 1; }, 5000));
    ASSERT_GT(player->duration(), 0);
    std::vector<float> fractions;
    // The fraction is the last word of a seek entry, so the text after the last blank is what gets
    // parsed.
    for (const std::string &entry : QorMediaSdk::journal())
        if (entry.rfind("OverlayPlay::Seek", 0) == 0)
            fractions.push_back(std::stof(entry.substr(entry.rfind(' ') + 1)));
    // Exactly one seek: the start position is applied once and not repeated by later polls up to
    // this point.
    ASSERT_EQ(fractions.size(), 1u);
    // With a duration of 6000 ms the fraction is 3000 / 6000 = 0.5. The duration actually reported
    // is used, as it may differ a little from 6000.
    EXPECT_NEAR(fractions.front(), 3000.0 / double(player->duration()), 0.001);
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
    // The entry is searched as text, so 0.5 and fractions that begin with it, such as 0.5004,
    // count as a match, while 0.4999 does not.
    for (const std::string &entry : QorMediaSdk::journal())
        half = half || entry.rfind("OverlayPlay::Seek", 0) == 0 && entry.find(" 0.5") != std::string::npos;
    EXPECT_TRUE(half) << "3000 of 6000 ms is asked as 0.5";
    player->stop();
    // No wait comes before this check: stop() emits signal_playEnd before it returns. A listener
    // therefore gets the same signal for a stop as for a clip that ran out.
    EXPECT_EQ(ended.count(), 1);
    ASSERT_FALSE(states.isEmpty());
    // The state signal carries the new state first and the one it replaces second.
    EXPECT_EQ(states.last().at(0).value<QMediaPlayer::State>(), QMediaPlayer::StoppedState);
    EXPECT_EQ(states.last().at(1).value<QMediaPlayer::State>(), QMediaPlayer::PlayingState);
}

// Mute and pause reach the core's play as its volume in the parameters, pause and resume.
TEST_F(OverlayEngine, MuteAndPauseReachTheCorePlay)
{
    player->addToPlaylist({MediaClips::instance()->colourPath()});
    QSignalSpy loaded(player.get(), &MediaPlayer::signal_loaded);
    player->play();
    ASSERT_TRUE(qortest::waitUntil([&] { return loaded.count() == 1; }, 5000));
    struct Step { const char *name; std::function<void()> act; std::string call; QMediaPlayer::State state; };
    // The order of the steps matters, since each begins in the state the one before left. The last
    // play() becomes a Resume only because the player is paused by then.
    const Step steps[] = {
        {"mute", [&] { player->setMute(true); }, "OverlayPlay::Update 0", QMediaPlayer::PlayingState},
        {"unmute", [&] { player->setMute(false); }, "OverlayPlay::Update 100", QMediaPlayer::PlayingState},
        {"pause", [&] { player->pause(); }, "OverlayPlay::Pause", QMediaPlayer::PausedState},
        {"play", [&] { player->play(); }, "OverlayPlay::Resume", QMediaPlayer::PlayingState},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        QorMediaSdk::clearJournal();
        step.act();
        std::vector<std::string> calls;
        for (const std::string &entry : QorMediaSdk::journal()) {
            // Query entries are left out because the poll can add them at any moment, and so are
            // entries that don't belong to the core's play.
            if (entry.rfind("OverlayPlay::Query", 0) == 0 || entry.rfind("OverlayPlay::", 0) != 0)
                continue;
            // The play id stands between the name and the value.
            const std::size_t name = entry.find(' ');
            const std::size_t value = entry.find(' ', name + 1);
            // With a play id of 7, "OverlayPlay::Update 7 0" becomes "OverlayPlay::Update 0".
            // "OverlayPlay::Pause 7" has no second blank, so only its name is kept.
            calls.push_back(entry.substr(0, name) + (value == std::string::npos ? "" : entry.substr(value)));
        }
        // The whole list is compared, so an additional call to the core fails the step as much as
        // a missing one.
        EXPECT_EQ(calls, std::vector<std::string>{step.call});
        EXPECT_EQ(player->state(), step.state);
    }
}

TEST_F(OverlayEngine, AFileTheCoreRefusesIsAnErrorOfMinusOne)
{
    const QString path = QDir(getDataLocationPath()).filePath("gone.mp4");
    ASSERT_TRUE(QFile::copy(MediaClips::instance()->colourPath(), path));
    player->addToPlaylist({path});
    // The file is still there when it is added and gone before play(), so the failure arises when
    // the core opens it and not while the playlist is filled.
    ASSERT_TRUE(QFile::remove(path));
    QSignalSpy errors(player.get(), &MediaPlayer::signal_error);
    LogCapture log;
    player->play();
    EXPECT_TRUE(log.contains("KmOverlayMediaPlayer::openFile:failed"));
    // The error is reported within play(), so the spy is read without waiting.
    ASSERT_EQ(errors.count(), 1);
    EXPECT_EQ(errors.at(0).at(0).toInt(), -1);
    EXPECT_EQ(errors.at(0).at(1).toString(), "");
    EXPECT_EQ(player->state(), QMediaPlayer::StoppedState);
}

TEST_F(OverlayEngine, ThePathMustEndBeforeTheBaseVolume)
{
    QorMediaSdk::OverlayInfo parameters;
    // The rest of the structure is zeroed and the volume set, which leaves the unterminated path
    // as the reason for the refusal.
    std::memset(&parameters, 0, sizeof parameters);
    std::memset(parameters.path, 'x', sizeof parameters.path); // no terminator before byte 4120
    parameters.baseVolume = 100.0f;
    EXPECT_EQ(core->open(core, &parameters), -1);
}

TEST_F(OverlayEngine, AStalledDownloadFailsInTheViewAndRetryPlaysIt)
{
    // The button and label texts are compared in English below, so the strings and the language
    // must be set before the view is built.
    UISettings::instance()->loadStrings(":/json/scripts/string-en.json", "en");
    UISettings::instance()->setLanguage("en");
    auto &server = MediaClips::instance()->server();
    server.addClip("/overlay-stall.mp4", MediaClips::instance()->colourBytes(), "video/mp4");
    mediatest::ClipBehaviour stall;
    stall.stallAfterBytes = MediaClips::instance()->colourBytes().size() / 3;
    server.setBehaviour("/overlay-stall.mp4", stall);
    // Set before the view opens the media, so that its stalled download gives up after half a
    // second, well within the ten seconds waited below.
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

    // The stall is taken away before the held answer is released and the button clicked, so the
    // retry's request is answered in full.
    server.setBehaviour("/overlay-stall.mp4", mediatest::ClipBehaviour());
    server.release();
    retry->click();
    ASSERT_TRUE(qortest::waitUntil([&] { return loaded.count() == 1; }, 15000));
    EXPECT_EQ(view->corePlayer()->playerType(), "KmOverlay");
    // The view goes before TearDown releases the core its engine uses. The maker is cleared as
    // well, because it captures this test object and would otherwise outlive it.
    view.reset();
    MediaPlayer::setEngineMakerForTests(nullptr);
}

TEST_F(OverlayEngine, ADownloadReplacedAsItFinishesLeavesTheNewMediaAlone)
{
    auto &server = MediaClips::instance()->server();
    const QString first = MediaClips::instance()->colourUrl();
    const QString second = stallingClip("/replaced-next.mp4");
    QSignalSpy downloaded(player.get(), &MediaPlayer::signal_mediaDownloaded);
    player->addToPlaylist({first});
    auto *download = player->findChild<BigFileDownloader *>();
    ASSERT_NE(download, nullptr);
    // The next media is chosen as the first one's end is already on its way to the player.
    QObject::connect(download, &BigFileDownloader::signal_downloaded, player.get(),
                     [&] { player->addToPlaylist({second}); }, Qt::DirectConnection);
    // The stall on the second clip proves that its download has begun. By then the first one's end
    // must have been neither announced nor taken as the new media being ready.
    ASSERT_TRUE(qortest::waitUntil([&] { return server.stallCount("/replaced-next.mp4") == 1; }, 10000));
    EXPECT_EQ(downloaded.count(), 0);
    EXPECT_FALSE(player->isPreloaded());

    server.setBehaviour("/replaced-next.mp4", mediatest::ClipBehaviour());
    server.release();
    // The single report now counted belongs to the second clip, as the current media below
    // confirms.
    ASSERT_TRUE(qortest::waitUntil([&] { return downloaded.count() == 1; }, 10000));
    EXPECT_EQ(player->currentMedia(), cached(second));
}

TEST_F(OverlayEngine, TheCoursewarePreDownloadOfTheSameUrlIsTakenOverNotRepeated)
{
    auto &server = MediaClips::instance()->server();
    const QString url = stallingClip("/pre-same.mp4");
    preDownloading("/pre-same.mp4", url);
    QSignalSpy downloading(player.get(), &MediaPlayer::signal_downloadingMedia);
    QSignalSpy downloaded(player.get(), &MediaPlayer::signal_mediaDownloaded);
    player->addToPlaylist({url});
    // The player announces a download although the bytes are already being fetched by the
    // pre-downloader: whoever listens has to wait either way.
    EXPECT_EQ(downloading.count(), 1);
    EXPECT_TRUE(QFileInfo::exists(partial(url))) << "the running download's file stays";

    server.setBehaviour("/pre-same.mp4", mediatest::ClipBehaviour());
    server.release();
    ASSERT_TRUE(qortest::waitUntil([&] { return downloaded.count() == 1; }, 10000));
    EXPECT_TRUE(player->isPreloaded());
    EXPECT_EQ(player->currentMedia(), cached(url));
    EXPECT_EQ(qortest::readFile(cached(url)), MediaClips::instance()->colourBytes());
    // The pre-downloader's request was the first. A second one would mean that the player had
    // started its own transfer beside it.
    EXPECT_EQ(server.requestCount("/pre-same.mp4"), 1) << "one download for both";
    // The pre-downloader also sees its download through and becomes idle by itself, without a call
    // to stop().
    EXPECT_TRUE(qortest::waitUntil([] { return LessonCoursewareDownloader::instance()->currentUrl().isEmpty(); }));
}

TEST_F(OverlayEngine, APartialFileOfAnotherUrlThanThePreDownloadsIsFetchedAgain)
{
    auto &server = MediaClips::instance()->server();
    const QString busy = stallingClip("/pre-busy.mp4");
    preDownloading("/pre-busy.mp4", busy);
    server.addClip("/pre-mine.mp4", MediaClips::instance()->colourBytes(), "video/mp4");
    const QString mine = server.url("/pre-mine.mp4");
    // The pre-downloader is busy with the other URL, so nobody is writing this file and the player
    // may not wait for it to be completed.
    ASSERT_TRUE(qortest::writeFile(partial(mine), "left by an earlier attempt"));
    QSignalSpy downloaded(player.get(), &MediaPlayer::signal_mediaDownloaded);
    player->addToPlaylist({mine});
    ASSERT_TRUE(qortest::waitUntil([&] { return downloaded.count() == 1; }, 10000));
    // The content equals the clip byte for byte, so the old text was neither kept nor continued.
    EXPECT_EQ(qortest::readFile(cached(mine)), MediaClips::instance()->colourBytes());
    EXPECT_EQ(server.requestCount("/pre-mine.mp4"), 1);
    // The pre-downloader is one shared instance and still stalled on the other clip. It is stopped
    // here so that its download doesn't run on into later tests.
    LessonCoursewareDownloader::instance()->stop(true);
    EXPECT_TRUE(LessonCoursewareDownloader::instance()->currentUrl().isEmpty());
    EXPECT_EQ(LessonCoursewareDownloader::instance()->downloader(), nullptr);
}

TEST_F(OverlayEngine, ThePreDownloaderSkipsAFileBeingWrittenWithoutFinishingIt)
{
    auto &server = MediaClips::instance()->server();
    server.addClip("/pre-written.mp4", MediaClips::instance()->colourBytes(), "video/mp4");
    const QString url = server.url("/pre-written.mp4");
    // This time no download stands behind the partial file. The pre-downloader goes by the file's
    // existence and leaves the URL to whoever is writing it.
    ASSERT_TRUE(qortest::writeFile(partial(url), "being written"));
    LessonCoursewareDownloader *pre = LessonCoursewareDownloader::instance();
    pre->onGetLessonCoursewareSuccess({url});
    // The run ends once the file is skipped.
    ASSERT_TRUE(qortest::waitUntil([&] { return pre->currentUrl().isEmpty(); }));
    // An empty current URL alone could also follow a completed download. No request, an unchanged
    // partial file and no finished file together show that it was skipped.
    EXPECT_EQ(server.requestCount("/pre-written.mp4"), 0);
    EXPECT_EQ(qortest::readFile(partial(url)), QByteArray("being written"));
    EXPECT_FALSE(QFileInfo::exists(cached(url)));
}

} // namespace
