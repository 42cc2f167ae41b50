/*
 * Exercises the RTC stream context through the static StreamContext interface and, for statistics
 * and device errors, through the context object that the fixture has started. Results are read
 * from the journal of SDK calls, from signal spies and from getters. Statistics are applied later
 * and in the order they were handed in, so those tests wait for a signal before they judge.
 * Several tests clear the journal midway so that a check sees only the calls made after that
 * point.
 */
#include "RtcFixture.h"

#include "adapter/imsession/DefaultImSession.h"
#include "adapter/qormediaadapter/QorMediaSdkHolder.h"
#include "adapter/qormediaadapter/rtc/RtcCameraCaptureAdapter.h"
#include "adapter/qormediaadapter/rtc/RtcPlayerAdapter.h"
#include "adapter/qormediaadapter/rtc/RtcStreamSession.h"
#include "report/AVQualityReporter.h"

#include <QFrame>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <vector>

using namespace rtctest;

namespace {
class RtcContextTest : public RtcFixture
{
};
} // namespace

TEST_F(RtcContextTest, SecondInitializeOnlyReappliesTheMirrorSetting)
{
    RtcStreamContext *first = rtc();
    QSignalSpy succeeded(StreamContextSignal::instance(), &StreamContextSignal::signal_initializeSuccessed);
    // The config names another app, yet the running context stays: same pointer, no success signal
    // and still one reference on the SDK holder.
    RtcStreamContext::initialize(R"({"appId":"other"})");
    EXPECT_EQ(rtc(), first);
    EXPECT_EQ(succeeded.count(), 0);
    EXPECT_EQ(QorMediaSdkHolder::refCount(), 1);
}

TEST_F(RtcContextTest, EngineThatFailsToStartIsNotLeftCurrent)
{
    StreamContext::uninitialize();
    // No event loop runs between these calls, so pending deleteLater requests are carried out
    // here; the old context must be gone before the next start is tried.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    mediaengine::Control::setStartFails(true);
    QSignalSpy failed(StreamContextSignal::instance(), &StreamContextSignal::signal_initializeFailed);
    RtcStreamContext::initialize(R"({"appId":"app1","userId":"t1"})");
    EXPECT_EQ(failed.count(), 1);
    EXPECT_EQ(rtc(), nullptr);
    // A failed start has to take everything back: no session, no current context to build a stream
    // id with (hence the empty string), and no reference kept on the SDK.
    EXPECT_EQ(StreamSession::instance(), nullptr);
    EXPECT_FALSE(StreamContext::isInitialized());
    EXPECT_EQ(StreamContext::makeStreamId("u1", 1), QString());
    EXPECT_EQ(QorMediaSdkHolder::refCount(), 0);
}

TEST_F(RtcContextTest, UpdateConfigNeedsANewContextOnlyForAnotherApp)
{
    // The return value tells the caller whether a new context is needed. Another user of the same
    // app is applied in place with one SDK call, and repeating the same config adds none. For
    // another app the answer is true and the SDK is not touched, although the user id differs too:
    // the journal stays at one entry.
    EXPECT_FALSE(StreamContext::updateConfig(R"({"appId":"app1","userId":"t2"})"));
    EXPECT_EQ(journal(), QStringList{"SetUserId t2"});
    EXPECT_FALSE(StreamContext::updateConfig(R"({"appId":"app1","userId":"t2"})"));
    EXPECT_EQ(journal().size(), 1);
    EXPECT_TRUE(StreamContext::updateConfig(R"({"appId":"app2","userId":"t3"})"));
    EXPECT_EQ(journal().size(), 1);
}

TEST_F(RtcContextTest, StreamIdsAndSupportAnswers)
{
    // The stream type is not simply copied into the suffix: 3 becomes 1 and 6 becomes 4, while 2
    // stays 2.
    EXPECT_EQ(StreamContext::makeStreamId("42", 3), "42_1");
    EXPECT_EQ(StreamContext::makeStreamId("42", 6), "42_4");
    EXPECT_EQ(StreamContext::makeStreamId("42", 2), "42_2");
    EXPECT_TRUE(StreamContext::supportsQosItem("upLostRate"));
    EXPECT_TRUE(StreamContext::supportsQosItem("downLostRate"));
    EXPECT_TRUE(StreamContext::supportsQosItem("upJitter"));
    EXPECT_FALSE(StreamContext::supportsQosItem("upDelay"));
    EXPECT_TRUE(StreamContext::supportsDeviceTestItem("speakerListen"));
    EXPECT_TRUE(StreamContext::canTestSpeaker());
}

TEST_F(RtcContextTest, PlayerTableHasThirtyTwoSlotsReusedByIndex)
{
    std::vector<std::unique_ptr<PlayerAdapter>> players;
    for (int i = 0; i < RtcStreamContext::kMaxPlayers; ++i) {
        players.emplace_back(StreamContext::createPlayerAdapter());
        ASSERT_NE(players.back(), nullptr);
    }
    // With all slots taken the factory returns null, so callers must check the result. Freeing
    // slot 5 leaves that as the one free index, and the next player has to get it.
    EXPECT_EQ(StreamContext::createPlayerAdapter(), nullptr);
    players[5].reset();
    std::unique_ptr<PlayerAdapter> again(StreamContext::createPlayerAdapter());
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(static_cast<RtcPlayerAdapter *>(again.get())->index(), 5);
}

TEST_F(RtcContextTest, PlayersOutliveTheContextAndAreDeletedOnceByTheirOwner)
{
    std::unique_ptr<PlayerAdapter> player(StreamContext::createPlayerAdapter());
    QFrame frame;
    player->setVideoFrame(&frame);
    player->setStream("s1_1", 3);
    player->play();
    EXPECT_TRUE(player->isPlaying());
    // Ending the context stops the player but does not delete the adapter, which still belongs to
    // the unique_ptr. Calls on it must stay harmless, and the reset at the end is its single
    // deletion.
    StreamContext::uninitialize();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(player->isPlaying());
    player->play(); // no SDK player any more: nothing happens
    EXPECT_FALSE(player->isPlaying());
    player.reset();
}

TEST_F(RtcContextTest, LossGradesTheQuality)
{
    // The pairs sit on the edges of the grades: up to 0 is 1, from 1 to 3 is 2, from 4 to 9 is 3,
    // and 10 or more is 4. A negative loss is graded like no loss.
    const struct { int loss, quality; } cases[] = {{-1, 1}, {0, 1}, {1, 2}, {3, 2}, {4, 3}, {9, 3}, {10, 4}, {80, 4}};
    for (const auto &c : cases)
        EXPECT_EQ(RtcStreamContext::qualityOfLoss(c.loss), c.quality) << c.loss;
}

TEST_F(RtcContextTest, PublishQosIsTruncatedAndPlayQosRounded)
{
    // The quality reports collect for a user in a class.
    signIn("teacher", "t1");
    enterClass({{"id", "c1"}, {"category", "1vsN"}, {"teacher_id", "t1"}});
    auto *camera = static_cast<RtcCaptureAdapter *>(StreamContext::createCameraCaptureAdapter());
    camera->setDeviceId("camera-0", "microphone-0");
    camera->addPublishStream("t1_1");
    camera->start(); // sending stays off, so the engine publishes nothing itself
    std::unique_ptr<PlayerAdapter> player(StreamContext::createPlayerAdapter());
    // The player is given a stream but never told to play; its statistics still produce figures.
    player->setStream("s9_1", 3);

    QSignalSpy qos(StreamContextSignal::instance(), &StreamContextSignal::signal_streamQosUpdated);
    QSignalSpy quality(StreamContextSignal::instance(), &StreamContextSignal::signal_streamQualityChanged);
    QorMediaSdk::CaptureStatistics up{};
    up.audioKbps = 32.4f;
    up.videoKbps = 300.5f;
    up.frameRate = 14.6f;
    up.lossRate = 2;
    // With both losses set, the recent one is reported and graded: 5 gives grade 3, where the
    // overall 2 would give grade 2.
    up.lossRateRecent = 5;
    up.jitter = 12;
    rtc()->updatePublishQos(&up, camera);
    QorMediaSdk::PlayMediaStatistics down{};
    down.audioKbps = 32.4f;
    down.videoKbps = 300.5f;
    down.frameRate = 15.0f;
    down.lossRate = 11;
    rtc()->updatePlayQos(&down, static_cast<RtcPlayerAdapter *>(player.get()));
    // The records are not applied inside the update calls, so nothing can be read before both
    // signals have come. The first belongs to the publish record, which was handed in first.
    ASSERT_TRUE(qortest::waitUntil([&] { return qos.count() >= 2; }));
    EXPECT_EQ(qos.at(0).at(0).toString(), "t1_1");
    // Audio and video add up to 332.9 kbps in both directions, which publishing cuts to 332 and
    // playing rounds to 333. The frame rate is rounded even when publishing: 14.6 becomes 15.
    EXPECT_EQ(qos.at(0).at(1).toString(),
              R"({"upBitrate": 332, "upFps": 15, "upQuality": 3, "upLostRate": 5, "upJitter": 12})");
    EXPECT_EQ(qos.at(1).at(1).toString(),
              R"({"downBitrate": 333, "downFps": 15, "downQuality": 4, "downLostRate": 11, "downJitter": 0})");
    EXPECT_EQ(StreamContext::getStreamQos("t1_1"), qos.at(0).at(1).toString());
    EXPECT_EQ(StreamContext::getDownStreamQos("s9_1"), qos.at(1).at(1).toString());
    // Only the published stream counts for the overall quality: the played stream's grade 4 causes
    // no second signal and leaves the value at 3.
    ASSERT_EQ(quality.count(), 1);
    EXPECT_EQ(StreamContext::getStreamQuality(), 3);
    EXPECT_EQ(StreamContext::isLocalStream("t1_1"), 15);
    EXPECT_EQ(StreamContext::isLocalStream("s9_1"), 0);
    const auto published = AVQualityReporter::instance()->upSamples("t1_1");
    ASSERT_FALSE(published.isEmpty());
    EXPECT_EQ(published.last().quality, 3);
    EXPECT_EQ(published.last().videoKbps, 300);
    EXPECT_EQ(published.last().audioKbps, 32);
    // The publish sample carries the jitter in its delay field: 12 is the value set in up.jitter.
    EXPECT_EQ(published.last().delay, 12);
    const auto played = AVQualityReporter::instance()->downSamples("s9_1");
    ASSERT_FALSE(played.isEmpty());
    EXPECT_EQ(played.last().streamUserId, "s9");
    EXPECT_EQ(played.last().lostRate, 11);

    // A statistics record for an adapter that went away is dropped.
    std::unique_ptr<PlayerAdapter> gone(StreamContext::createPlayerAdapter());
    rtc()->updatePlayQos(&down, static_cast<RtcPlayerAdapter *>(gone.get()));
    // Deleted after its record was handed in but before that record is applied, so the context has
    // to notice that the adapter no longer exists instead of using the pointer.
    gone.reset();
    // Records are applied in order: the live player's, sent after, marks the gone one's turn.
    rtc()->updatePlayQos(&down, static_cast<RtcPlayerAdapter *>(player.get()));
    ASSERT_TRUE(qortest::waitUntil([&] { return qos.count() >= 3; }));
    EXPECT_EQ(qos.count(), 3);
    EXPECT_EQ(qos.at(2).at(0).toString(), "s9_1");
}

TEST_F(RtcContextTest, TestPreviewShapeChoosesTheEncodedSize)
{
    // The shape changes between heights 383 and 384. 640/383 is about 1.671 and is encoded as
    // 640x360; 640/384 is about 1.667 and already gets 640x480.
    const struct { int width, height; const char *encode; } cases[] = {
        {640, 383, "SetVideoEncodeParam 640 360 15"},
        {640, 384, "SetVideoEncodeParam 640 480 15"},
        // A frame not laid out yet has no shape to call wide.
        {0, 0, "SetVideoEncodeParam 640 480 15"}};
    for (const auto &c : cases) {
        QFrame frame;
        frame.resize(c.width, c.height);
        // Two cases expect the same call, so without clearing, the entry left by one would satisfy
        // the next.
        QorMediaSdk::clearJournal();
        StreamContext::testInputDevices("microphone-0", "camera-0", &frame);
        EXPECT_TRUE(journal().contains(c.encode)) << c.width << "x" << c.height << ": "
                                                  << journal().join(", ").toStdString();
        StreamContext::stopDeviceTest();
    }
    EXPECT_TRUE(qortest::waitUntil([] { return StreamContext::getCaptureSoundLevel() == 0; }));
}

// Statistics of a capture that is stopped or publishes under no stream id give no figures, and a
// repeated quality is not announced again.
TEST_F(RtcContextTest, PublishQosNeedsARunningNamedCapture)
{
    auto *camera = static_cast<RtcCaptureAdapter *>(StreamContext::createCameraCaptureAdapter());
    camera->setDeviceId("camera-0", "microphone-0");
    camera->addPublishStream("t1_1");
    RtcCaptureAdapter *unnamed = rtc()->testCameraCaptureAdapter();
    // This capture runs but has no stream id, so the missing name is the only reason for its
    // statistics to be dropped.
    unnamed->setDeviceId(QString(), "microphone-0");
    unnamed->enableSendStream(false);
    unnamed->start();
    std::unique_ptr<PlayerAdapter> player(StreamContext::createPlayerAdapter());
    player->setStream("s9_1", 3);
    QSignalSpy qos(StreamContextSignal::instance(), &StreamContextSignal::signal_streamQosUpdated);
    QSignalSpy quality(StreamContextSignal::instance(), &StreamContextSignal::signal_streamQualityChanged);
    QorMediaSdk::CaptureStatistics up{};
    // Only the overall loss is set and the recent one stays zero; the grade still comes out as 3,
    // from the 4.
    up.lossRate = 4;
    const QorMediaSdk::PlayMediaStatistics down{};
    // Records are applied in order: a played stream's, sent last, marks the others' turn.
    const auto publishThenMark = [&](RtcCaptureAdapter *capture) {
        const int before = qos.count();
        rtc()->updatePublishQos(&up, capture);
        rtc()->updatePlayQos(&down, static_cast<RtcPlayerAdapter *>(player.get()));
        EXPECT_TRUE(qortest::waitUntil([&] { return qos.count() > before && qos.last().at(0) == "s9_1"; }));
        return qos.count() - before - 1;
    };

    EXPECT_EQ(publishThenMark(camera), 0); // not started yet
    EXPECT_EQ(publishThenMark(unnamed), 0);
    camera->start();
    EXPECT_EQ(publishThenMark(camera), 1);
    EXPECT_EQ(publishThenMark(camera), 1);
    // Both accepted records had grade 3, so only the first was a change to announce.
    EXPECT_EQ(quality.count(), 1);
    EXPECT_EQ(StreamContext::getStreamQuality(), 3);
    camera->stop();
    // The stream id is still set here; being stopped is enough to drop the record.
    EXPECT_EQ(publishThenMark(camera), 0);
}

// The class board's own camera shows the device test itself, so no second capture opens the
// camera; it restarts once after a device error and gets its seat back when the test stops.
TEST_F(RtcContextTest, OwnCameraShowsTheDeviceTestAndGetsItsSeatBack)
{
    auto *camera = static_cast<RtcCameraCaptureAdapter *>(StreamContext::createCameraCaptureAdapter());
    QFrame seat, test;
    seat.resize(320, 240);
    test.resize(320, 240);
    camera->setDeviceId("camera-0", "microphone-0");
    camera->setPreviewFrame(&seat);
    camera->start();
    const QString toSeat = QStringLiteral("SetPreviewWindow %1").arg(seat.winId());
    const QString toTest = QStringLiteral("SetPreviewWindow %1").arg(test.winId());
    // Counts the exact entries since the journal was last cleared; a restart shows as one
    // StopPreview call.
    const auto restarts = [] { return journal().count("StopPreview 0"); };

    QorMediaSdk::clearJournal();
    StreamContext::testInputDevices("microphone-0", "camera-0", &test);
    // Comparing the whole filtered list demands exactly one window change, straight to the test
    // frame.
    EXPECT_EQ(journal().filter("SetPreviewWindow"), QStringList{toTest});
    EXPECT_FALSE(journal().contains("CreateRtcCapture")) << journal().join(", ").toStdString();
    EXPECT_EQ(restarts(), 0);

    rtc()->onDeviceError(2, QString());
    StreamContext::testInputDevices("microphone-0", "camera-0", &test);
    EXPECT_EQ(restarts(), 1);
    // The journal is not cleared in between, so a total that stays at 1 means this call added no
    // restart: the earlier one used up the device error.
    StreamContext::testInputDevices("microphone-0", "camera-0", &test);
    EXPECT_EQ(restarts(), 1);

    // Cleared so that the list below holds only what ending the test does: one change back to the
    // seat.
    QorMediaSdk::clearJournal();
    StreamContext::stopDeviceTest();
    EXPECT_EQ(journal().filter("SetPreviewWindow"), QStringList{toSeat});
    EXPECT_FALSE(journal().contains("CreateRtcCapture")) << journal().join(", ").toStdString();
}

TEST_F(RtcContextTest, FixedCaptureSizeNeedsACameraCapture)
{
    // No camera capture exists yet, so this size is dropped and not kept for later: the start
    // below still sends 0 by 0.
    StreamContext::setFixedCaptureResolution(1280, 720);
    auto *camera = StreamContext::createCameraCaptureAdapter();
    camera->start();
    EXPECT_TRUE(journal().contains("SetCaptureSize 0 0 15")) << journal().join(", ").toStdString();
    QorMediaSdk::clearJournal();
    // The same request now has a capture to go to. The size reaches the SDK together with the
    // frame rate of 20 given next.
    StreamContext::setFixedCaptureResolution(1280, 720);
    camera->setEncodedParameters(0, 20);
    EXPECT_TRUE(journal().contains("SetCaptureSize 1280 720 20")) << journal().join(", ").toStdString();
}

TEST_F(RtcContextTest, StopPublishMessageWithoutUrlGivesAnEmptyText)
{
    auto *session = qobject_cast<RtcStreamSession *>(StreamSession::instance());
    ASSERT_NE(session, nullptr);
    QSignalSpy stopped(session, &RtcStreamSession::signal_streamStopped);
    QSignalSpy published(session, &RtcStreamSession::signal_streamPublished);
    // The api field selects the signal. A message without streamUrl still raises it, with an empty
    // string, so receivers must be ready for an empty id.
    session->processReceivedMessage(R"({"api":"rtc_stopPublishStream"})");
    session->processReceivedMessage(R"({"api":"rtc_resumePublishStream", "streamUrl": "s1_1"})");
    ASSERT_EQ(stopped.count(), 1);
    EXPECT_EQ(stopped.at(0).at(0).toString(), QString());
    ASSERT_EQ(published.count(), 1);
    EXPECT_EQ(published.at(0).at(0).toString(), "s1_1");
}

// Both publish notes reach the whole class once the classroom session is joined and started.
TEST_F(RtcContextTest, PublishNotesGoToTheWholeClass)
{
    DefaultImSession *im = DefaultImSession::instance();
    ASSERT_NE(im, nullptr);
    auto *session = qobject_cast<RtcStreamSession *>(StreamSession::instance());
    ASSERT_NE(session, nullptr);
    QList<QPair<QString, QString>> sent;
    im->setSendObserver([&sent](const QString &message, const QString &target) { sent.append({message, target}); });
    enterClass({{"id", "c1"}, {"category", "1vsN"}, {"teacher_id", "t1"}, {"institutionId", 7}});
    im->open(QString());
    const bool joined = im->join("t1", "Teacher", "teacher", "app1", "room1");
    im->startSession();
    // Drops whatever opening, joining and starting the session sent, so that just the two notes
    // are counted.
    sent.clear();
    session->resumePublishStream("t1_1");
    // The quote in the id checks the escaping: if it went into the JSON text as it is, the message
    // would not parse back to this id.
    session->stopPublishStream("t1_\"4");
    im->close();
    // The observer refers to the local list, so it is removed before the list goes. The assertions
    // come after this, since a failing ASSERT leaves the function at once and would skip the
    // removal.
    im->setSendObserver({});

    ASSERT_TRUE(joined);
    ASSERT_EQ(sent.size(), 2);
    // Compared as parsed objects, so key order and spacing in the text do not matter.
    EXPECT_EQ(QJsonDocument::fromJson(sent[0].first.toUtf8()).object(),
              QJsonObject({{"api", "rtc_resumePublishStream"}, {"streamUrl", "t1_1"}}));
    EXPECT_EQ(QJsonDocument::fromJson(sent[1].first.toUtf8()).object(),
              QJsonObject({{"api", "rtc_stopPublishStream"}, {"streamUrl", "t1_\"4"}}));
    EXPECT_EQ(sent[0].second, QString());
    EXPECT_EQ(sent[1].second, QString());
}

TEST_F(RtcContextTest, VolumeTickReportsPlayersAndTheLocalCapture)
{
    enterRoom();
    auto *camera = StreamContext::createCameraCaptureAdapter();
    camera->setDeviceId("camera-0", "microphone-0");
    camera->addPublishStream("t1_1");
    camera->enableSendStream(true);
    camera->start();
    std::unique_ptr<PlayerAdapter> player(StreamContext::createPlayerAdapter());
    // The teacher plays the stream published just above, which gives the player sound without a
    // second user.
    player->setStream("t1_1", 3);
    player->play();

    QMap<QObject *, StreamVolumeLevel> last;
    // Both lambdas write to locals of this test. With this object as their context, the
    // connections end when it is destroyed.
    QObject receiver;
    QObject::connect(StreamContextSignal::instance(), &StreamContextSignal::signal_streamVolumedChanged, &receiver,
                     [&](QMap<QObject *, StreamVolumeLevel> levels) { last = levels; });
    int localLevel = -1;
    QObject::connect(camera, &CaptureAdapter::signal_volumeIndicationChanged, &receiver,
                     [&](int level) { localLevel = level; });
    // A player missing from the map reads as level 0, so the wait goes on until a report holds
    // this player with real sound.
    ASSERT_TRUE(qortest::waitUntil([&] { return last.value(player.get(), StreamVolumeLevel0) > 0; }, 10000));
    EXPECT_TRUE(qortest::waitUntil([&] { return localLevel > 0; }, 10000));
    EXPECT_FALSE(last.isEmpty());
}

TEST_F(RtcContextTest, MicrophoneMuteGoesToThePublishingCapture)
{
    EXPECT_FALSE(StreamContext::isMicrophoneMute());
    StreamContext::setMicrophoneMute(true); // no publishing capture: nothing
    auto *camera = StreamContext::createCameraCaptureAdapter();
    camera->setDeviceId("camera-0", "microphone-0");
    camera->addPublishStream("t1_1");
    // Sending is not switched on explicitly here: a started capture with a stream id is enough to
    // receive the mute.
    camera->start();
    StreamContext::setMicrophoneMute(true);
    EXPECT_TRUE(StreamContext::isMicrophoneMute());
    EXPECT_TRUE(journal().contains("SetMicrophoneState 1 80")) << journal().join(", ").toStdString();
}
