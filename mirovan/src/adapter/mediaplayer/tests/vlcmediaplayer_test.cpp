// The VLC engine against the loopback media server, with VLC's dummy outputs.
#include "MediaClips.h"
#include "adapter/mediaplayer/VLCMediaPlayer.h"
#include "tests/LogCapture.h"

#include "TestSupport.h"

#include <QSignalSpy>
#include <atomic>
#include <memory>

using playertest::MediaClips;

namespace {

// Each test gets its own player with spies on its signals, while the media server behind
// MediaClips::instance() is shared by the tests. A test that swaps in a new player has to make its
// own spies, since these stay tied to the player of SetUp.
class VlcEngine : public ::testing::Test
{
protected:
    // Atomic, so that the network check may read it from any thread while the test changes it.
    std::atomic<bool> networkUp{true};
    std::unique_ptr<VLCMediaPlayer> player;
    std::unique_ptr<QSignalSpy> positions, loaded, ended, errors, resumed, networkResumed, states;

    void SetUp() override
    {
        ASSERT_TRUE(MediaClips::instance()->ready());
        // The check captures this fixture, so TearDown has to remove it before the fixture goes.
        VLCMediaPlayer::setNetworkCheckForTests([this] { return networkUp.load(); });
        player = std::make_unique<VLCMediaPlayer>();
        ASSERT_TRUE(player->isValid());
        positions = std::make_unique<QSignalSpy>(player.get(), &MediaPlayer::signal_positionChanged);
        loaded = std::make_unique<QSignalSpy>(player.get(), &MediaPlayer::signal_loaded);
        ended = std::make_unique<QSignalSpy>(player.get(), &MediaPlayer::signal_playEnd);
        errors = std::make_unique<QSignalSpy>(player.get(), &MediaPlayer::signal_error);
        resumed = std::make_unique<QSignalSpy>(player.get(), &MediaPlayer::signal_errorResumed);
        networkResumed = std::make_unique<QSignalSpy>(player.get(), &MediaPlayer::signal_networkResumed);
    }
    void TearDown() override
    {
        // The player goes first, so that it can no longer call the check when that is removed. The
        // release then lets go of answers the shared server may still be holding for a stalled
        // clip.
        player.reset();
        VLCMediaPlayer::setNetworkCheckForTests(nullptr);
        MediaClips::instance()->server().release();
    }
    // Gives -1 before the first report, so that waits such as last() > 1000 stay false until
    // playback has told a position.
    qint64 last() const { return positions->isEmpty() ? -1 : positions->last().at(0).toLongLong(); }
    // A copy of the 20 s clip whose answers stall after a quarter of their bytes.
    QString stallingClip(const QString &path)
    {
        // Each caller passes a path of its own, because the server counts stalls and requests per
        // path and keeps the behaviour per path too.
        auto &server = MediaClips::instance()->server();
        server.addClip(path, longBytes(), "video/mp4");
        mediatest::ClipBehaviour stall;
        stall.stallAfterBytes = longBytes().size() / 4;
        server.setBehaviour(path, stall);
        return server.url(path);
    }
    static QByteArray longBytes() { return MediaClips::instance()->longBytes(); }
};

TEST_F(VlcEngine, TheColourClipPlaysToItsEnd)
{
    player->addToPlaylist({MediaClips::instance()->colourUrl()});
    EXPECT_EQ(player->currentMedia(), MediaClips::instance()->colourUrl());
    EXPECT_EQ(player->state(), QMediaPlayer::StoppedState) << "opened, not played";
    // Rewritten at every position report, so in the end it holds the duration that could be read
    // during the last one.
    qint64 durationAtReport = -1;
    QObject::connect(player.get(), &MediaPlayer::signal_positionChanged, player.get(),
                     [&] { durationAtReport = player->duration(); });
    player->play();
    // An error ends the wait as well, so that a failure shows at the checks below and not as a
    // timeout.
    ASSERT_TRUE(qortest::waitUntil([&] { return ended->count() == 1 || errors->count() > 0; }, 20000));
    EXPECT_EQ(errors->count(), 0);
    EXPECT_EQ(loaded->count(), 1);
    EXPECT_NEAR(last(), 6000, 200) << "the play end reports the duration";
    EXPECT_NEAR(durationAtReport, 6000, 200) << "the last report is read before the reset";
    EXPECT_EQ(player->state(), QMediaPlayer::StoppedState);
    EXPECT_EQ(player->position(), 0);
}

TEST_F(VlcEngine, ALocalPathLoadsNothingAndTheSameUrlTwiceOpensOnce)
{
    LogCapture log;
    player->addToPlaylist({MediaClips::instance()->colourPath()});
    EXPECT_TRUE(log.contains("can not play local file now"));
    player->play();
    EXPECT_EQ(player->duration(), 0);

    player->addToPlaylist({MediaClips::instance()->colourUrl()});
    // Drops the lines of the first opening, so that a stop found below can only come from the
    // second call.
    log.clear();
    player->addToPlaylist({MediaClips::instance()->colourUrl()});
    EXPECT_FALSE(log.contains("VLCMediaPlayer::stop")) << "the same address is not opened again";
}

TEST_F(VlcEngine, ASeekBeforeTheStartIsAppliedWhenTheMediaStarts)
{
    player->addToPlaylist({MediaClips::instance()->longUrl()});
    player->seek(12000);
    player->play();
    ASSERT_TRUE(qortest::waitUntil([&] { return last() >= 12000; }, 20000));
    EXPECT_EQ(loaded->count(), 1);
}

TEST_F(VlcEngine, AStallWithTheNetworkUpReopensWhereItStood)
{
    const QString url = stallingClip("/stall-up.mp4");
    player->addToPlaylist({url});
    player->play();
    auto &server = MediaClips::instance()->server();
    // Both conditions are needed: the count tells that the server is holding the answer, the
    // position that playback had begun before it came to stand still.
    ASSERT_TRUE(qortest::waitUntil([&] { return server.stallCount("/stall-up.mp4") == 1 && last() > 1000; }, 20000));
    // Eleven unchanged samples, then the reopen.
    ASSERT_TRUE(qortest::waitUntil([&] { return networkResumed->count() == 1; }, 60000));
    // Read after the reopen was announced, so it is the place to resume from. If it is 4800, the
    // wait below ends only above 5800: playback has to go on from there, not merely report the
    // place once.
    const qint64 stoodAt = player->position();
    ASSERT_TRUE(qortest::waitUntil([&] { return server.requestCount("/stall-up.mp4") >= 2; }, 10000));
    // The network comes back: later answers go through, and the stalled ones go on.
    server.setBehaviour("/stall-up.mp4", mediatest::ClipBehaviour());
    // Released only after the behaviour was replaced, so that a request arriving in between is not
    // stalled again.
    server.release();
    ASSERT_TRUE(qortest::waitUntil([&] { return resumed->count() > 0 && last() > stoodAt + 1000; }, 30000));
    EXPECT_GE(last(), stoodAt) << "resumed at the position reached, not from the start";
}

TEST_F(VlcEngine, AStallWithTheNetworkDownMutesUntilPlaybackMoves)
{
    // Set before play(), so that the check already answers no when the first stall is judged.
    networkUp = false;
    const QString url = stallingClip("/stall-down.mp4");
    player->addToPlaylist({url});
    player->play();
    auto &server = MediaClips::instance()->server();
    ASSERT_TRUE(qortest::waitUntil([&] { return server.stallCount("/stall-down.mp4") == 1 && last() > 1000; }, 20000));
    // Capturing starts once the clip has played past its first second, so that a mute logged at
    // the start cannot pass for the one of the stall.
    LogCapture log;
    ASSERT_TRUE(qortest::waitUntil([&] { return log.contains("VLCMediaPlayer::setMute true"); }, 60000));
    EXPECT_EQ(networkResumed->count(), 0);
    const qint64 stoodAt = player->position();
    server.setBehaviour("/stall-down.mp4", mediatest::ClipBehaviour());
    server.release();
    ASSERT_TRUE(qortest::waitUntil([&] { return log.contains("VLCMediaPlayer::setMute false"); }, 30000));
    EXPECT_GT(last(), stoodAt);
}

// The once-a-second samples, fed straight in: after a first moving sample the position stands
// still for a number of samples, then moves again.
TEST_F(VlcEngine, UnchangedSamplesCountAsAStallOnlyAfterTheTenth)
{
    enum class Start { Playing, Paused, Stopped };
    // resumedByNetwork counts signal_networkResumed during the standstill, resumedAfterMove counts
    // signal_errorResumed after the closing sample at 6000, and mutedItself tells whether the
    // engine logged a mute of its own.
    struct Case { const char *name; Start start; int unchanged; bool network; int resumedByNetwork; int resumedAfterMove; bool mutedItself; };
    // The cases sit on both sides of two limits. Two unchanged samples leave no trace, while three
    // already bring one resumed signal when playback moves. Ten still cause neither reopen nor
    // mute; the eleventh does one or the other, depending on the network. Paused or stopped, even
    // thirty samples count for nothing.
    const Case cases[] = {
        {"two", Start::Playing, 2, true, 0, 0, false},
        {"three", Start::Playing, 3, true, 0, 1, false},
        {"ten", Start::Playing, 10, true, 0, 1, false},
        {"eleven, network up", Start::Playing, 11, true, 1, 1, false},
        {"eleven, network down", Start::Playing, 11, false, 0, 1, true},
        {"paused", Start::Paused, 30, true, 0, 0, false},
        {"stopped", Start::Stopped, 30, true, 0, 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new player for each case, so that the number of unchanged samples does not carry over
        // from the one before.
        player = std::make_unique<VLCMediaPlayer>();
        QSignalSpy resumedSpy(player.get(), &MediaPlayer::signal_errorResumed);
        QSignalSpy networkSpy(player.get(), &MediaPlayer::signal_networkResumed);
        networkUp = c.network;
        if (c.start != Start::Stopped)
            player->play();
        if (c.start == Start::Paused)
            player->pause();
        LogCapture log;
        // The slot is called by its name, so renaming it or changing its argument type breaks this
        // at run time, not at compile time. Player and test share a thread, which makes the call
        // direct: its effects can be checked as soon as it returns.
        auto sample = [&](qint64 p) { QMetaObject::invokeMethod(player.get(), "onPositionChanged2", Q_ARG(qint64, p)); };
        // This sample moves the position to 5000 and is not an unchanged one, so the case with
        // eleven feeds twelve equal values in all.
        sample(5000);
        for (int i = 0; i < c.unchanged; ++i)
            sample(5000);
        EXPECT_EQ(networkSpy.count(), c.resumedByNetwork);
        // The timeout is logged whether the network is up or down; the network check only decides
        // what follows it, a reopen or a mute.
        EXPECT_EQ(log.contains("VLCMediaPlayer::onPositionChanged2(qint64 position): timeout"), c.unchanged == 11 && c.start == Start::Playing);
        EXPECT_EQ(log.contains("VLCMediaPlayer::setMute true"), c.mutedItself);
        EXPECT_EQ(resumedSpy.count(), 0);
        sample(6000);
        EXPECT_EQ(resumedSpy.count(), c.resumedAfterMove);
        for (const QList<QVariant> &args : resumedSpy)
            EXPECT_EQ(args.at(0).toInt(), -1);
    }
}

// The engine mutes itself through a stall with the network down and unmutes when playback moves,
// unless its owner set the mute in between.
TEST_F(VlcEngine, TheStallsUnmuteKeepsAMuteSetDuringTheStall)
{
    struct Case { const char *name; bool ownerMutes; bool unmutedByEngine; };
    const Case cases[] = {{"left alone", false, true}, {"muted by its owner", true, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        player = std::make_unique<VLCMediaPlayer>();
        networkUp = false;
        player->play();
        LogCapture log;
        // Twelve equal samples are one that moves and eleven unchanged ones, just enough for the
        // timeout.
        for (int i = 0; i < 12; ++i)
            QMetaObject::invokeMethod(player.get(), "onPositionChanged2", Q_ARG(qint64, 5000));
        ASSERT_TRUE(log.contains("VLCMediaPlayer::setMute true")) << "muted for the stall";
        // The engine is already muted here, so this call changes only whose mute it is, and that
        // decides whether the engine may lift it.
        if (c.ownerMutes)
            player->setMute(true);
        log.clear();
        // The movement is told through onPositionChanged and not through the sampling slot used
        // above, so this slot has to end the stall as well.
        QMetaObject::invokeMethod(player.get(), "onPositionChanged", Q_ARG(int, 6000));
        EXPECT_EQ(log.contains("VLCMediaPlayer::setMute false"), c.unmutedByEngine);
    }
}

// An end more than three seconds before the duration is a broken stream: the media is opened
// again and resumes where it stopped; otherwise it is the play end.
TEST_F(VlcEngine, AnEndMoreThanThreeSecondsEarlyReopensWhereItStopped)
{
    struct Case { int endedAt; bool reopened; };
    // The duration fed below is 60000, which puts the limit at 57000. An end at 56999 is 3001 ms
    // early and reopens the media; one at 57000 is exactly 3000 ms early and is still the play
    // end.
    const Case cases[] = {{10000, true}, {56999, true}, {57000, false}, {58000, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.endedAt);
        player = std::make_unique<VLCMediaPlayer>();
        QSignalSpy endSpy(player.get(), &MediaPlayer::signal_playEnd);
        QSignalSpy positionSpy(player.get(), &MediaPlayer::signal_positionChanged);
        QSignalSpy resumedSpy(player.get(), &MediaPlayer::signal_errorResumed);
        player->play();
        // Duration and position have to be known before onEnd, which judges the end by the
        // distance between them.
        QMetaObject::invokeMethod(player.get(), "onDurationChanged", Q_ARG(int, 60000));
        QMetaObject::invokeMethod(player.get(), "onPositionChanged", Q_ARG(int, c.endedAt));
        LogCapture log;
        QMetaObject::invokeMethod(player.get(), "onEnd");
        EXPECT_EQ(log.contains("VLCMediaPlayer::onEnd(): Abnormal End"), c.reopened);
        if (!c.reopened) {
            EXPECT_EQ(endSpy.count(), 1);
            EXPECT_EQ(positionSpy.last().at(0).toLongLong(), 60000) << "the end reports the duration";
            EXPECT_EQ(player->state(), QMediaPlayer::StoppedState);
            continue;
        }
        EXPECT_EQ(endSpy.count(), 0);
        // The reopened media starts: it goes back to where it stopped, and the stall is over.
        log.clear();
        // No media was added, so the start of the reopened one is fed in through onVout, the slot
        // in which the player applies the position it kept.
        QMetaObject::invokeMethod(player.get(), "onVout", Q_ARG(int, 1));
        EXPECT_TRUE(log.contains(QStringLiteral("VLCMediaPlayer::seek %1").arg(c.endedAt)));
        EXPECT_EQ(resumedSpy.count(), 1);
    }
}

// Start positions and early seeks are kept in 32-bit milliseconds: a value outside that range
// is cut to its end (then to the duration) instead of wrapping to an unrelated place.
TEST_F(VlcEngine, StartPositionsBeyondThirtyTwoBitsAreCutNotWrapped)
{
    // The position goes to seek() if bySeek is set and to setStartPosition() otherwise. A negative
    // sought means that no seek is expected when the media starts.
    struct Case { const char *name; int duration; bool bySeek; qint64 position; qint64 sought; };
    // This is 4294972296. Its low 32 bits alone read 5000, a believable place in the clip, so a
    // value that wrapped would show as a seek to 5000.
    const qint64 wrapsTo5000 = (qint64(1) << 32) + 5000;
    // A wrapsTo5000 is first cut to 2147483647 and then, where the duration is known, to 60000.
    // The value below the range is -4294962296, whose low 32 bits read 5000 too; cut to the range
    // it stays negative, and so nothing is sought.
    const Case cases[] = {
        {"within the duration", 60000, false, 5000, 5000},
        {"beyond the duration", 60000, false, 90000, 60000},
        {"negative", 60000, false, -1, -1},
        {"beyond 32 bits, duration known", 60000, false, wrapsTo5000, 60000},
        {"below 32 bits", 60000, false, -(qint64(1) << 32) + 5000, -1},
        {"beyond 32 bits, no duration yet", 0, false, wrapsTo5000, 2147483647},
        {"an early seek beyond 32 bits", 0, true, wrapsTo5000, 2147483647},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        player = std::make_unique<VLCMediaPlayer>();
        // For a duration of 0 nothing is fed, which leaves the player only the 32-bit range to cut
        // to.
        if (c.duration > 0)
            QMetaObject::invokeMethod(player.get(), "onDurationChanged", Q_ARG(int, c.duration));
        if (c.bySeek)
            player->seek(c.position);
        else
            player->setStartPosition(c.position);
        // Capturing starts after the position was handed over, so that the line of the early
        // seek() itself is not taken for the seek made at the start.
        LogCapture log;
        QMetaObject::invokeMethod(player.get(), "onVout", Q_ARG(int, 1));
        if (c.sought < 0)
            EXPECT_FALSE(log.contains("VLCMediaPlayer::seek"));
        else
            EXPECT_TRUE(log.contains(QStringLiteral("VLCMediaPlayer::seek %1").arg(c.sought)));
    }
}

} // namespace
