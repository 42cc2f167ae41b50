/*
 * Checks how the Agora stream context ties players to remote users and how SDK notices become
 * signals, levels and statistics texts. AgoraStreamsTest works through the context and its
 * players: a decoded frame is announced from another thread, queued events are run, and the bound
 * uid or the journal of SDK calls is compared. AgoraHandlerTest calls an event handler directly,
 * without an engine, and watches its signal object. Journal checks usually clear the journal just
 * before the step under test, so that older calls cannot satisfy them.
 */
#include "AgoraFixture.h"

#include "adapter/agoraadapter/AgoraCameraCaptureAdapter.h"
#include "adapter/agoraadapter/AgoraEngineEventHandler.h"
#include "adapter/agoraadapter/AgoraPlayerAdapter.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>
#include <thread>

using namespace agoratest;
using agora::rtc::uid_t;

namespace {

class AgoraStreamsTest : public AgoraFixture
{
protected:
    // The frame is set before the stream, so a binding made inside setStream() already has its
    // seat. Without a frame the player has no view, and the journal shows view 0.
    std::unique_ptr<PlayerAdapter> player(const QString &stream, int type, QFrame *frame = nullptr)
    {
        std::unique_ptr<PlayerAdapter> p(StreamContext::createPlayerAdapter());
        if (frame)
            p->setVideoFrame(frame);
        p->setStream(stream, type);
        return p;
    }
    // The cast relies on the context creating Agora players while this fixture is in use. A result
    // of 0 means that no user is bound.
    static uid_t boundUid(const std::unique_ptr<PlayerAdapter> &p)
    {
        return static_cast<AgoraPlayerAdapter *>(p.get())->remoteUid();
    }
    // Delivers a first-frame notice as the SDK would, from its own thread.
    void decoded(uid_t uid)
    {
        // The handler is fetched on the test thread and only the notice runs on the other one.
        // Joining that thread and then running the events makes the effect visible as soon as this
        // helper returns.
        AgoraEngineEventHandler *handler = agora()->eventHandler();
        std::thread([handler, uid] { handler->onFirstRemoteVideoDecoded(uid, 320, 240, 0); }).join();
        QCoreApplication::processEvents();
    }
};

class AgoraHandlerTest : public AgoraFixture
{
protected:
    AgoraHandlerTest()
    {
        // Set in the constructor because gtest runs it before SetUp().
        startEngine = false;
        // The context registers it at its engine set-up; the handler is tested without one.
        qRegisterMetaType<QMap<uid_t, int>>("QMap<uid_t,int>");
    }
    AgoraEngineEventHandler handler;
};

} // namespace

TEST_F(AgoraStreamsTest, PlayersAreBoundToDecodedUsersOnlyOnceSendingIsAllowed)
{
    joinRoom();
    // The two players cover both orders: this one waits for the frame of 202, while the one for
    // 303 is created after its frame has come.
    auto before = player(QStringLiteral("202_1"), 1);
    decoded(202);
    decoded(303);
    auto after = player(QStringLiteral("303_1"), 1);
    // Not while sending is off.
    EXPECT_EQ(boundUid(before), 0u);
    EXPECT_EQ(boundUid(after), 0u);
    // Allowing sending binds both waiting players at once, with no further frame, so the users
    // decoded earlier must have been remembered.
    emit StreamSession::instance()->signal_enableSendStream(true);
    EXPECT_EQ(boundUid(before), 202u);
    EXPECT_EQ(boundUid(after), 303u);
    // Registered after the frame while sending: bound at once.
    auto late = player(QStringLiteral("202_1"), 1);
    EXPECT_EQ(boundUid(late), 202u);
}

TEST_F(AgoraStreamsTest, TheVideoPlayerOfAUserWinsOverItsImageSource)
{
    joinRoom();
    emit StreamSession::instance()->signal_enableSendStream(true);
    // The image player is created first, so the video player wins by its type and not by its place
    // in the order.
    auto image = player(QStringLiteral("202_4"), 4);
    auto video = player(QStringLiteral("202_1"), 1);
    decoded(202);
    EXPECT_EQ(boundUid(video), 202u);
    EXPECT_EQ(boundUid(image), 0u);
    // With no video player for 404, the type 4 player gets the user.
    auto alone = player(QStringLiteral("404_4"), 4);
    decoded(404);
    EXPECT_EQ(boundUid(alone), 404u);
}

TEST_F(AgoraStreamsTest, AStoppedPlayerShowsNothingUntilPlayAndStopDetachesTheView)
{
    joinRoom();
    emit StreamSession::instance()->signal_enableSendStream(true);
    QFrame seat;
    seat.resize(320, 240);
    auto p = player(QStringLiteral("202_1"), 1, &seat);
    // Binding and showing are separate steps: after the frame the player has its uid, yet no view
    // is handed to the SDK before play().
    AGORATEST::clearJournal();
    decoded(202);
    EXPECT_EQ(boundUid(p), 202u);
    EXPECT_EQ(journalCount(QStringLiteral("setupRemoteVideo")), 0);
    p->play();
    // The journal entry lists the view, the render mode and the uid.
    EXPECT_TRUE(journal().contains(QStringLiteral("setupRemoteVideo %1 1 202").arg(seat.winId())));
    // View 0 takes the picture off the seat but keeps the binding, which is why the later play()
    // can show 202 without another frame.
    p->stop();
    EXPECT_TRUE(journal().contains(QStringLiteral("setupRemoteVideo 0 1 202")));
    // A new seat for the stopped player stays dark until play().
    QFrame other;
    AGORATEST::clearJournal();
    p->setVideoFrame(&other);
    EXPECT_EQ(journalCount(QStringLiteral("setupRemoteVideo")), 0);
    p->play();
    EXPECT_TRUE(journal().contains(QStringLiteral("setupRemoteVideo %1 1 202").arg(other.winId())));
    // play() before a binding only marks it playing; the binding then shows it.
    auto early = player(QStringLiteral("505_1"), 1, &seat);
    early->play();
    AGORATEST::clearJournal();
    decoded(505);
    EXPECT_TRUE(journal().contains(QStringLiteral("setupRemoteVideo %1 1 505").arg(seat.winId())));
}

TEST_F(AgoraStreamsTest, ANewStreamLetsThePreviousUserGo)
{
    joinRoom();
    emit StreamSession::instance()->signal_enableSendStream(true);
    QFrame seat;
    seat.resize(320, 240);
    // The player is already playing when the frame arrives, so the binding itself fills the seat
    // and unmutes the video of 202.
    auto p = player(QStringLiteral("202_1"), 1, &seat);
    p->play();
    decoded(202);
    ASSERT_EQ(boundUid(p), 202u);
    ASSERT_EQ(parameter("rtc.video.mute_peer"), QStringLiteral(R"({"mute":false,"uid":202})"));

    // Another stream whose user has not sent a frame yet: 202's video leaves the seat and 202
    // is no longer muted or unmuted through this player.
    AGORATEST::clearJournal();
    p->setStream(QStringLiteral("303_1"), 1);
    EXPECT_EQ(boundUid(p), 0u);
    EXPECT_TRUE(journal().contains(QStringLiteral("setupRemoteVideo 0 1 202")));
    // For a bound player, mode 2 would mute the video. The value for 202 still says false
    // afterwards, which shows that the unbound player sent nothing.
    p->controlPlay(2);
    EXPECT_EQ(parameter("rtc.video.mute_peer"), QStringLiteral(R"({"mute":false,"uid":202})"));
    // The player has been playing since before the stream change, so the new user's first frame is
    // enough to show it.
    decoded(303);
    EXPECT_EQ(boundUid(p), 303u);
    EXPECT_TRUE(journal().contains(QStringLiteral("setupRemoteVideo %1 1 303").arg(seat.winId())));

    // No stream at all: unbound, and play() only marks it playing.
    p->setStream(QString(), 1);
    EXPECT_EQ(boundUid(p), 0u);
    // Stopped first, so that isPlaying() below can only be true because of the play() that
    // follows.
    p->stop();
    AGORATEST::clearJournal();
    p->play();
    EXPECT_TRUE(p->isPlaying());
    EXPECT_EQ(journalCount(QStringLiteral("setupRemoteVideo")), 0);
}

TEST_F(AgoraStreamsTest, ControlPlaySwitchesThePeersAudioAndVideoByUid)
{
    joinRoom();
    emit StreamSession::instance()->signal_enableSendStream(true);
    // No frame is passed, so the view in the entry checked below is 0, and the 2 after it is the
    // render mode of a fitted picture.
    auto screen = player(QStringLiteral("202_4"), 4);
    screen->play();
    decoded(202);
    // Mode 4 keeps the video and mutes the audio; mode 2, used for the camera below, does the
    // reverse. Both switches are sent for the bound uid.
    screen->controlPlay(4);
    EXPECT_EQ(parameter("rtc.audio.mute_peer"), QStringLiteral(R"({"mute":true,"uid":202})"));
    EXPECT_EQ(parameter("rtc.video.mute_peer"), QStringLiteral(R"({"mute":false,"uid":202})"));
    // A screen stream is fitted, a camera stream fills its seat.
    EXPECT_TRUE(journal().contains(QStringLiteral("setupRemoteVideo 0 2 202")));
    auto camera = player(QStringLiteral("606_1"), 3);
    camera->play();
    decoded(606);
    camera->controlPlay(2);
    EXPECT_EQ(parameter("rtc.audio.mute_peer"), QStringLiteral(R"({"mute":false,"uid":606})"));
    EXPECT_EQ(parameter("rtc.video.mute_peer"), QStringLiteral(R"({"mute":true,"uid":606})"));
}

TEST_F(AgoraStreamsTest, StreamIdsNameTheLocalUidWhateverUserTheyAreGiven)
{
    // Only the type shapes the result: 2 and 4 become the suffix themselves, while 1 and 3 both
    // give _1. The user may be 42, 7 or a longer name, and the first part stays 101.
    const struct
    {
        const char *user;
        int type;
        const char *id;
    } cases[] = {{"42", 3, "101_1"}, {"42", 4, "101_4"}, {"42", 2, "101_2"}, {"7", 1, "101_1"}, {"app_c1_7_101", 3, "101_1"}};
    for (const auto &c : cases)
        EXPECT_EQ(StreamContext::makeStreamId(QString::fromLatin1(c.user), c.type), QString::fromLatin1(c.id))
            << c.user << " " << c.type;
}

TEST_F(AgoraStreamsTest, VolumesReachTheirOwnersAsLevels)
{
    // The rows pin the edges at 20/21 and 225/226. The steps are uneven: 125 is level 4 and 150 is
    // level 5, but 200 is only level 6.
    const struct
    {
        int volume;
        int level;
    } levels[] = {{0, 0}, {20, 0}, {21, 1}, {50, 1}, {75, 2}, {100, 3}, {125, 4}, {150, 5}, {200, 6}, {225, 7}, {226, 8}, {255, 8}};
    for (const auto &l : levels)
        EXPECT_EQ(AgoraStreamContext::toVolumeLevel(l.volume), l.level) << l.volume;

    joinRoom();
    // Only the volumes given here: the SDK's own indications are switched off and drained.
    StreamContext::enableAudioVolumeIndication(false);
    QCoreApplication::processEvents();
    // The spy has to store the map as a QVariant, and value() has to read it back, so its type
    // must be registered.
    qRegisterMetaType<QMap<QObject *, StreamVolumeLevel>>();
    QSignalSpy volumes(StreamContextSignal::instance(), &StreamContextSignal::signal_streamVolumedChanged);
    AgoraSignalObject *relay = agora()->eventHandler()->signalObject();
    // No owner for any entry: nothing is emitted.
    emit relay->signal_volumeChanged(QMap<uid_t, int>{{0, 255}, {202, 100}});
    QCoreApplication::processEvents();
    EXPECT_EQ(volumes.count(), 0);
    // The entry for uid 0 still updates the capture level, scaled from 0..255 to 0..100, although
    // no signal was emitted.
    EXPECT_EQ(StreamContext::getCaptureSoundLevel(), 100);

    // The camera adapter becomes the owner of uid 0, and the player below becomes the owner of 202
    // once it is bound.
    CaptureAdapter *camera = StreamContext::createCameraCaptureAdapter();
    emit StreamSession::instance()->signal_enableSendStream(true);
    auto p = player(QStringLiteral("202_1"), 1);
    decoded(202);
    emit relay->signal_volumeChanged(QMap<uid_t, int>{{0, 128}, {202, 20}});
    QCoreApplication::processEvents();
    ASSERT_EQ(volumes.count(), 1);
    const auto map = volumes.at(0).at(0).value<QMap<QObject *, StreamVolumeLevel>>();
    ASSERT_EQ(map.size(), 2);
    // 128 lies above 125, the last volume tested for level 4, so it gives level 5.
    EXPECT_EQ(map.value(camera), StreamVolumeLevel(5));
    // The default of 8 tells a missing entry from a real level 0.
    EXPECT_EQ(map.value(p.get(), StreamVolumeLevel(8)), StreamVolumeLevel(0));
    // 128 * 100 / 255 is 50.2, kept as 50.
    EXPECT_EQ(StreamContext::getCaptureSoundLevel(), 50);
}

TEST_F(AgoraStreamsTest, TheMirrorChoiceSetsTheLocalViewAndTheEncoderByTheMirroringStatus)
{
    // Without a camera only the choice is kept.
    AGORATEST::clearJournal();
    StreamContext::setVideoMirror(true, 1);
    EXPECT_TRUE(agora()->mirrorEnabled());
    EXPECT_EQ(journalCount(QStringLiteral("setVideoEncoderConfiguration")), 0);

    StreamContext::createCameraCaptureAdapter();
    // Status 0 mirrors only the local view, 1 both the view and the encoder, and 2 only the
    // encoder. An encoder value of 1 switches mirroring on and 2 switches it off. For 3 and 4
    // neither setting is touched.
    const struct
    {
        bool mirror;
        int status;
        const char *view; // nullptr: nothing is set
        int encoderMirror;
    } cases[] = {{true, 0, "forceMirror", 2},    {false, 0, "disableMirror", 2}, {true, 1, "forceMirror", 1},
                 {false, 1, "disableMirror", 2}, {true, 2, "disableMirror", 1},  {false, 2, "disableMirror", 2},
                 {true, 3, nullptr, 0},          {false, 4, nullptr, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "mirror " << c.mirror << " status " << c.status);
        AGORATEST::clearJournal();
        StreamContext::setVideoMirror(c.mirror, c.status);
        // The choice is stored for each status in the table, even where no setting is sent to the
        // SDK.
        EXPECT_EQ(agora()->mirrorEnabled(), c.mirror);
        const QStringList views = journal().filter(QStringLiteral("che.video.localViewMirrorSetting"));
        QStringList encoders;
        for (const QString &line : journal())
            if (line.startsWith(QStringLiteral("setVideoEncoderConfiguration ")))
                encoders << line;
        if (!c.view) {
            EXPECT_TRUE(views.isEmpty()) << views.join(QLatin1Char('\n')).toStdString();
            EXPECT_TRUE(encoders.isEmpty()) << encoders.join(QLatin1Char('\n')).toStdString();
            continue;
        }
        EXPECT_EQ(parameter("che.video.localViewMirrorSetting"), QStringLiteral("\"%1\"").arg(QLatin1String(c.view)));
        // One change must configure the encoder exactly once.
        ASSERT_EQ(encoders.size(), 1);
        // The configured size, frame rate and bitrate, then the mirror mode last.
        EXPECT_TRUE(encoders.first().startsWith(QStringLiteral("setVideoEncoderConfiguration 640 360 15 ")))
            << encoders.first().toStdString();
        EXPECT_TRUE(encoders.first().endsWith(QStringLiteral(" %1").arg(c.encoderMirror))) << encoders.first().toStdString();
    }
}

TEST_F(AgoraStreamsTest, TheSameStreamQualityIsAnnouncedOnce)
{
    joinRoom();
    QSignalSpy quality(StreamContextSignal::instance(), &StreamContextSignal::signal_streamQualityChanged);
    AgoraSignalObject *relay = agora()->eventHandler()->signalObject();
    // Emitted on this thread, so each reaches the context at once, between the SDK's own reports.
    emit relay->signal_streamQuality(2);
    const int start = quality.count();
    emit relay->signal_streamQuality(3);
    EXPECT_EQ(quality.count(), start + 1);
    // An equal value must not be announced again, so the count stays at start + 1.
    emit relay->signal_streamQuality(3);
    EXPECT_EQ(quality.count(), start + 1);
    EXPECT_EQ(quality.last().at(0).toInt(), 3);
    EXPECT_EQ(StreamContext::getStreamQuality(), 3);
}

TEST_F(AgoraStreamsTest, TheSdksStatisticsBecomeQosTextsOfTheStreams)
{
    joinRoom();
    // A real peer sends video here, so the statistics come from the SDK and need time; the wait
    // allows ten seconds. The texts are looked up by uid and underscore, without a stream type.
    RemoteUser student("room1", "202");
    QSignalSpy qos(StreamContextSignal::instance(), &StreamContextSignal::signal_streamQosUpdated);
    ASSERT_TRUE(qortest::waitUntil([&] {
        return !StreamContext::getStreamQos(QStringLiteral("101_")).isEmpty()
               && StreamContext::getDownStreamQos(QStringLiteral("202_")).contains(QStringLiteral("\"downFps\": 15"));
    }, 10000));
    EXPECT_TRUE(StreamContext::getStreamQos(QStringLiteral("101_")).startsWith(QStringLiteral("{\"upBitrate\": ")));
}

TEST_F(AgoraHandlerTest, TheLocalQualityTable)
{
    // The rows show how the inputs combine. A loss of 30 leaves 2/1 at quality 2, while 31 turns
    // 1/1 into 3. With tx 2 and rx 4 the worse direction decides and gives 3. A tx of 8 does not
    // count against an rx of 3, and with rx 0 it gives 0. A tx of 0 gives 4 even when rx is 1.
    const struct
    {
        int tx, rx, loss, quality;
    } cases[] = {{1, 1, 0, 1}, {2, 4, 10, 3}, {1, 1, 31, 3}, {0, 1, 0, 4}, {2, 1, 30, 2},
                 {3, 0, 0, 3}, {5, 0, 0, 4}, {8, 0, 0, 0},  {8, 3, 0, 3}, {6, 0, 50, 4}};
    for (const auto &c : cases)
        EXPECT_EQ(AgoraEngineEventHandler::localStreamQuality(c.tx, c.rx, c.loss), c.quality)
            << c.tx << " " << c.rx << " " << c.loss;
}

TEST_F(AgoraHandlerTest, AConnectionLossGivesQualitiesThenTheLossAndStopsLastMileReports)
{
    AgoraSignalObject *relay = handler.signalObject();
    // The lambdas have no context object, so they run directly inside each emission and the list
    // holds the true order.
    QStringList order;
    QObject::connect(relay, &AgoraSignalObject::signal_networkQuality, [&](int q) { order << QStringLiteral("net %1").arg(q); });
    QObject::connect(relay, &AgoraSignalObject::signal_streamQuality, [&](StreamQuality q) { order << QStringLiteral("stream %1").arg(q); });
    QObject::connect(relay, &AgoraSignalObject::signal_connectionlost, [&] { order << QStringLiteral("lost"); });
    handler.onJoinChannelSuccess("room1", 101, 1);
    handler.onLastmileQuality(2);
    // The loss itself produces net 6, stream 4 and lost, in that order. The last-mile value 3 that
    // follows is dropped, and after the rejoin the value 1 passes again.
    handler.onConnectionLost();
    handler.onLastmileQuality(3);
    handler.onRejoinChannelSuccess("room1", 101, 1);
    handler.onLastmileQuality(1);
    EXPECT_EQ(order, (QStringList{"net 2", "net 6", "stream 4", "lost", "net 1"}));
}

TEST_F(AgoraHandlerTest, StatisticsAnnounceAMissedFirstFrameOnceAndTheLocalVolumeIsTheTotal)
{
    AgoraSignalObject *relay = handler.signalObject();
    QSignalSpy decodedSpy(relay, &AgoraSignalObject::signal_remoteVideoDecoded);
    QSignalSpy play(relay, &AgoraSignalObject::signal_playQosUpdated);
    QSignalSpy volumes(relay, &AgoraSignalObject::signal_volumeChanged);
    handler.onJoinChannelSuccess("room1", 101, 1);
    // The delay of 40 and the loss of 3 are kept for uid 17 and appear in the statistics text,
    // together with the bitrate and frame rate from the video statistics.
    handler.onAudioQuality(17, 1, 40, 3);
    agora::rtc::RemoteVideoStats stats;
    stats.uid = 17;
    stats.receivedBitrate = 300;
    stats.decoderOutputFrameRate = 15;
    // The first call stands in for the missed first-frame notice, and the second must not repeat
    // it. Both calls still update the statistics text, hence two play signals.
    handler.onRemoteVideoStats(stats);
    handler.onRemoteVideoStats(stats);
    EXPECT_EQ(decodedSpy.count(), 1);
    // The list guards only the statistics path: a late first-frame notice announces again.
    handler.onFirstRemoteVideoDecoded(17, 320, 240, 0);
    EXPECT_EQ(decodedSpy.count(), 2);
    ASSERT_EQ(play.count(), 2);
    EXPECT_EQ(play.at(0).at(0).toString(), QStringLiteral("17_"));
    EXPECT_EQ(play.at(0).at(1).toString(),
              QStringLiteral("{\"downBitrate\": 300, \"downFps\": 15, \"downDelay\": 40, \"downLostRate\": 3}"));

    const agora::rtc::AudioVolumeInfo speakers[] = {{0, 10}, {17, 90}};
    // The total of 200 replaces the 10 listed for uid 0, while 17 keeps its own 90.
    handler.onAudioVolumeIndication(speakers, 2, 200);
    // An indication without speakers is still passed on, as an empty map.
    handler.onAudioVolumeIndication(nullptr, 0, 0);
    ASSERT_EQ(volumes.count(), 2);
    const auto map = volumes.at(0).at(0).value<QMap<uid_t, int>>();
    EXPECT_EQ(map.value(0), 200);
    EXPECT_EQ(map.value(17), 90);
    using VolumeMap = QMap<uid_t, int>;
    // The alias is needed because the comma in QMap<uid_t, int> would split the macro's argument.
    EXPECT_TRUE(volumes.at(1).at(0).value<VolumeMap>().isEmpty());
}
