/*
 * Checks the RTC capture and player adapters and their SDK callbacks. Settings made on an adapter
 * are followed to the SDK calls they cause, in the journal, and the SDK's event codes are followed
 * back to the signals and log lines they cause. Camera and screen captures share the rule that
 * publishing needs a running capture, a stream id and the send switch, in whatever order the last
 * two arrive. The callback tests at the top run without a client or a context.
 */
#include "RtcFixture.h"

#include "TestSupport.h"

#include "adapter/qormediaadapter/RtcDeviceStateCallback.h"
#include "adapter/qormediaadapter/rtc/RtcCameraCaptureAdapter.h"
#include "adapter/qormediaadapter/rtc/RtcCaptureCallback.h"
#include "adapter/qormediaadapter/rtc/RtcPlayerAdapter.h"
#include "adapter/qormediaadapter/rtc/RtcScreenCaptureAdapter.h"

#include <QFrame>
#include <QSignalSpy>

#include <cstring>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

using namespace rtctest;

namespace {
// Creates captures through the context, as a client would, and casts them to their RTC types; a
// capture of another type would give null. The tests use these pointers without deleting them,
// while they hold the players in a unique_ptr.
class RtcAdaptersTest : public RtcFixture
{
protected:
    RtcCameraCaptureAdapter *camera()
    {
        return dynamic_cast<RtcCameraCaptureAdapter *>(StreamContext::createCameraCaptureAdapter());
    }
    RtcScreenCaptureAdapter *screen()
    {
        return dynamic_cast<RtcScreenCaptureAdapter *>(StreamContext::createScreenCaptureAdapter());
    }
};
} // namespace

TEST(RtcCaptureCallback, VideoAvailabilityChangesAndDeviceErrors)
{
    RtcCaptureCallback callback(nullptr, nullptr);
    qortest::LogCapture log;
    QSignalSpy available(callback.relay(), &RtcCaptureSignalObject::signal_videoAvailable);
    QSignalSpy errors(StreamContextSignal::instance(), &StreamContextSignal::signal_deviceError);
    for (int event : {1001, 1005, 1005})
        callback.OnCaptureEvent(QorMediaSdk::CaptureEvent(event), 0, nullptr, nullptr);
    // Three events but one report: a further event that leaves the video available is not passed
    // on.
    ASSERT_EQ(available.count(), 1);
    EXPECT_TRUE(available.at(0).at(0).toBool());
    // Sent twice to show the same for the loss of video: the first reports false, the second adds
    // nothing.
    callback.OnCaptureEvent(QorMediaSdk::CaptureEvent(2008), 0, nullptr, nullptr);
    callback.OnCaptureEvent(QorMediaSdk::CaptureEvent(2008), 0, nullptr, nullptr);
    ASSERT_EQ(available.count(), 2);
    EXPECT_FALSE(available.at(1).at(0).toBool());

    callback.OnCaptureEvent(QorMediaSdk::CaptureEvent(1001), 0, nullptr, nullptr);
    callback.OnCaptureEvent(QorMediaSdk::CaptureEvent(2012), 0, nullptr, nullptr);
    callback.OnCaptureEvent(QorMediaSdk::CaptureEvent(2013), 0, nullptr, nullptr);
    // Two more reports on top of the two before: available again after 1001, then unavailable
    // once, although two failures follow.
    EXPECT_EQ(available.count(), 4);
    // The device errors go through the shared signal hub and may arrive later than the calls,
    // unlike the availability reports counted directly above.
    ASSERT_TRUE(qortest::waitUntil([&] { return errors.count() == 2; }));
    // Event 2012 arrives as error 2 with the camera's text, and 2013 as error 3 with the
    // microphone's.
    EXPECT_EQ(errors.at(0).at(0).toInt(), 2);
    EXPECT_EQ(errors.at(0).at(1).toString(), "failed to open camera");
    EXPECT_EQ(errors.at(1).at(0).toInt(), 3);
    EXPECT_EQ(errors.at(1).at(1).toString(), "failed to open microphone");
    // Searched for by the event's number.
    EXPECT_TRUE(log.messages().contains("[INFO] RtcCaptureCallback::OnCaptureEvent 2012")) << log.text().toStdString();
}

TEST(RtcCaptureCallback, StatisticsReportVideoAvailabilityOnChange)
{
    RtcCaptureCallback callback(nullptr, nullptr);
    QSignalSpy available(callback.relay(), &RtcCaptureSignalObject::signal_videoAvailable);
    QorMediaSdk::CaptureStatistics stats;
    std::memset(&stats, 0, sizeof stats);
    callback.OnCaptureStatistics(nullptr);
    callback.OnCaptureStatistics(&stats);
    // Null statistics are ignored, and a sending figure of 0 is no change, as a new callback
    // starts out with video unavailable.
    EXPECT_EQ(available.count(), 0);
    // A figure above 0 counts as video being sent; the second, equal report stays silent.
    stats.videoSending = 0.5f;
    callback.OnCaptureStatistics(&stats);
    callback.OnCaptureStatistics(&stats);
    ASSERT_EQ(available.count(), 1);
    EXPECT_TRUE(available.at(0).at(0).toBool());
    stats.videoSending = 0.0f;
    callback.OnCaptureStatistics(&stats);
    ASSERT_EQ(available.count(), 2);
    EXPECT_FALSE(available.at(1).at(0).toBool());
}

TEST_F(RtcAdaptersTest, MirrorCodes)
{
    RtcCameraCaptureAdapter *capture = camera();
    capture->start();
    // With the mirror on, modes 0, 1 and 2 become SDK codes 1, 3 and 2, so the numbers can't be
    // passed through as they are. An unknown mode such as 5, or the mirror off, gives 0.
    const struct { bool mirror; int mode; const char *call; } cases[] = {
        {true, 0, "SetMirrorMode 1"}, {true, 1, "SetMirrorMode 3"}, {true, 2, "SetMirrorMode 2"},
        {true, 5, "SetMirrorMode 0"}, {false, 0, "SetMirrorMode 0"}};
    for (const auto &c : cases) {
        QorMediaSdk::clearJournal();
        StreamContext::setVideoMirror(c.mirror, c.mode);
        // The whole journal is compared, so each setting must lead to exactly one SDK call.
        EXPECT_EQ(journal(), QStringList{c.call});
    }
}

TEST_F(RtcAdaptersTest, MirrorSettingIsAppliedOnStart)
{
    // By the table in MirrorCodes, mode 2 gives code 2 while mode 1 would give 3, so the expected
    // call shows which of the two settings holds the mode.
    context()->setConfigValue("videomirrormode", "1");
    context()->setConfigValue("mirroring_status", "2");
    camera()->start();
    EXPECT_TRUE(journal().contains("SetMirrorMode 2")) << journal().join(", ").toStdString();
}

TEST_F(RtcAdaptersTest, VideoOffOnARunningCameraSelectsNoCameraAndKeepsTheSize)
{
    RtcCameraCaptureAdapter *capture = camera();
    capture->setCaptureSize(QSize(640, 360));
    capture->setDeviceId("camera-0", "microphone-0");
    qortest::LogCapture log;
    capture->start();
    // The message must match letter for letter. The rate of 15 and the encode size of 240 x 180
    // were not set by this test; they are the adapter's defaults.
    EXPECT_TRUE(log.messages().contains("Rtc setCaptureResolution,width:640,heigh:360,fps:15")) << log.text().toStdString();
    EXPECT_TRUE(log.messages().contains("Rtc setEncodeResolution,width:240,heigh:180,fps:15")) << log.text().toStdString();
    QorMediaSdk::clearJournal();
    capture->enableVideo(false);
    // Muting comes first, then the empty camera id deselects the device, and the capture size is
    // set once more so that it outlasts the change of camera.
    EXPECT_EQ(journal(), (QStringList{"MuteVideo 1", "SetCamera ", "SetCaptureSize 640 360 15"}));
    QorMediaSdk::clearJournal();
    capture->enableVideo(true);
    // The camera id given earlier was remembered while video was off, so switching on needs no new
    // setDeviceId.
    EXPECT_EQ(journal(), (QStringList{"MuteVideo 0", "SetCamera camera-0"}));
}

TEST_F(RtcAdaptersTest, PublishingFollowsTheStreamIdAndTheSendSwitch)
{
    RtcCameraCaptureAdapter *capture = camera();
    capture->setDeviceId("camera-0", "microphone-0");
    capture->addPublishStream("t1_1");
    capture->start();
    // A stream id and a running capture are not enough; the send switch is still off.
    EXPECT_FALSE(journal().contains("StartPublish"));
    // The switch is reached by its slot's name, as a relay by name would; the screen has it too.
    ASSERT_TRUE(QMetaObject::invokeMethod(capture, "enableSendStream", Q_ARG(bool, true)));
    EXPECT_GE(screen()->metaObject()->indexOfSlot("enableSendStream(bool)"), 0);
    EXPECT_TRUE(journal().contains("SetPublishUrl t1_1"));
    EXPECT_TRUE(journal().contains("StartPublish"));
    EXPECT_TRUE(capture->isPublishingStream("t1_1"));
    // An empty id matches no stream, so callers may ask before an id is known.
    EXPECT_FALSE(capture->isPublishingStream(""));

    QorMediaSdk::clearJournal();
    capture->removePublishStream("other_1");
    // Removing an id that is not the published one must leave the running stream alone.
    EXPECT_TRUE(journal().isEmpty());
    // StartPublish in the journal only shows the request; this waits until the engine lists the
    // stream, so the removal below stops a stream that is really there.
    EXPECT_TRUE(qortest::waitUntil([] {
        const auto streams = mediaengine::Engine::instance().publishedStreams();
        return std::find(streams.begin(), streams.end(), "t1_1") != streams.end();
    }));
    capture->removePublishStream("t1_1");
    EXPECT_EQ(journal(), QStringList{"StopPublish"});

    // reset while running changes nothing; after stop it clears everything.
    capture->reset();
    capture->stop();
    EXPECT_TRUE(capture->isStopped());
    capture->reset();
    QorMediaSdk::clearJournal();
    capture->start();
    // Width, height and rate are all 0 after the reset, the rate of 15 included.
    EXPECT_TRUE(journal().contains("SetCaptureSize 0 0 0")) << journal().join(", ").toStdString();
}

// Sending switched on before any stream is set pushes nothing; the stream's addition starts it.
TEST_F(RtcAdaptersTest, SendSwitchWithoutAStreamPushesNothingUntilOneIsAdded)
{
    // Holds functions rather than adapters, so each capture is created only when its turn comes.
    const std::vector<std::pair<const char *, std::function<CaptureAdapter *()>>> captures = {
        {"camera", [this] { return camera(); }},
        {"screen", [this] { return screen(); }},
    };
    for (const auto &[name, make] : captures) {
        SCOPED_TRACE(name);
        CaptureAdapter *capture = make();
        capture->start();
        QorMediaSdk::clearJournal();
        capture->enableSendStream(true);
        EXPECT_FALSE(journal().contains("StartPublish")) << journal().join(", ").toStdString();
        // The trailing space matters: this is the line that setting an empty stream id would
        // write.
        EXPECT_FALSE(journal().contains("SetPublishUrl ")) << journal().join(", ").toStdString();
        // The switch was remembered, so adding the id is what starts publishing.
        capture->addPublishStream("t1_1");
        EXPECT_TRUE(journal().contains("SetPublishUrl t1_1"));
        EXPECT_TRUE(journal().contains("StartPublish"));
        // Stopped so that the camera is no longer running when the screen has its turn.
        capture->stop();
    }
}

TEST_F(RtcAdaptersTest, SecondStartWhileRunningIsRefused)
{
    RtcCameraCaptureAdapter *capture = camera();
    capture->start();
    QorMediaSdk::clearJournal();
    capture->start();
    // A start that was let through would set the devices and sizes again and so leave calls here.
    EXPECT_TRUE(journal().isEmpty());
}

TEST_F(RtcAdaptersTest, PreviewFrameIsBoundAndRebound)
{
    RtcCameraCaptureAdapter *capture = camera();
    capture->setDeviceId("camera-0", "microphone-0");
    QFrame first, second;
    // The frame is given a size and shown, so that there is a real window to draw into.
    first.resize(320, 240);
    first.show();
    capture->setPreviewFrame(&first);
    capture->start();
    const QString firstWindow = QStringLiteral("SetPreviewWindow %1").arg(first.winId());
    EXPECT_TRUE(journal().contains(firstWindow));
    // Waits for an actual picture in the window, as the journal alone only shows that the window
    // was handed over.
    ASSERT_TRUE(qortest::waitUntil([&] {
        return !mediaengine::Engine::instance().renderedFrame(first.winId()).isNull();
    }));

    QorMediaSdk::clearJournal();
    first.resize(400, 300);
    // A resize hands the same window to the SDK again, exactly once.
    EXPECT_EQ(journal(), QStringList{firstWindow});

    capture->setPreviewFrame(&second);
    EXPECT_EQ(journal().last(), QStringLiteral("SetPreviewWindow %1").arg(second.winId()));

    // A test frame equal to the preview is only remembered; clearing it keeps the preview.
    capture->setTestPreviewFrame(&second);
    capture->setTestPreviewFrame(nullptr);
    EXPECT_EQ(journal().last(), QStringLiteral("SetPreviewWindow %1").arg(second.winId()));
}

TEST_F(RtcAdaptersTest, ScreenEncodeSize)
{
    // Normally the encode height is kept and the width follows the region's shape: 180 * 1366 /
    // 768 is about 320.2, cut to 320, and 10 * 500 / 20 = 250. In the second and third rows the
    // region is no wider than the encode size and is used as it is. A region of height 0 also
    // comes back unchanged, which keeps the ratio from dividing by 0.
    const struct { QSize encoded, region, expected; } cases[] = {
        {{240, 180}, {1366, 768}, {320, 180}},
        {{1280, 720}, {1280, 792}, {1280, 792}},
        {{240, 180}, {240, 198}, {240, 198}},
        {{240, 180}, {1000, 0}, {1000, 0}},
        {{240, 0}, {1000, 0}, {1000, 0}},
        {{240, 10}, {500, 20}, {250, 10}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(RtcScreenCaptureAdapter::encodeSizeFor(c.encoded, c.region), c.expected)
            << c.region.width() << "x" << c.region.height();
}

TEST_F(RtcAdaptersTest, ScreenRegionAndSystemSound)
{
    RtcScreenCaptureAdapter *capture = screen();
    capture->enableSystemAudioMix(true, 0);
    // The capture isn't running yet, so the setting is only kept; it reaches the SDK at start, as
    // EnableSpeakerCapture 1 0.
    EXPECT_TRUE(journal().isEmpty());
    _CaptureContent content;
    content.screenSize = QSize(1366, 768);
    // The first call brings new content and returns false; the same content again returns true.
    EXPECT_FALSE(capture->setCaptureContent(content));
    EXPECT_TRUE(capture->setCaptureContent(content));
    capture->addPublishStream("t1_4");
    capture->enableSendStream(true);
    capture->start();
    const QStringList calls = journal();
    // The default 240 x 180 fitted to a region of 1366 x 768, as in the table of ScreenEncodeSize.
    EXPECT_TRUE(calls.contains("SetVideoEncodeParam 320 180 15")) << calls.join(", ").toStdString();
    EXPECT_TRUE(calls.contains("SetScreenRegion 0 0 1366 768 15"));
    EXPECT_TRUE(calls.contains("SetVideoSource 2"));
    EXPECT_TRUE(calls.contains("EnableSpeakerCapture 1 0"));
    EXPECT_TRUE(calls.contains("EnableCamera 0"));
    EXPECT_TRUE(calls.contains("StartPublish"));

    QorMediaSdk::clearJournal();
    capture->updateCaptureScreen(QPoint(0, 0), QSize(1366, 768));
    // The region equals the one already captured, so nothing is sent.
    EXPECT_TRUE(journal().isEmpty());
    capture->updateCaptureScreen(QPoint(10, 20), QSize(800, 600));
    // The region goes out before the encode size that is worked out from it: 180 * 800 / 600 =
    // 240.
    EXPECT_EQ(journal(), (QStringList{"SetScreenRegion 10 20 800 600 15", "SetVideoEncodeParam 240 180 15"}));
}

TEST_F(RtcAdaptersTest, PlayerStreamScaleAndFrame)
{
    std::unique_ptr<PlayerAdapter> player(StreamContext::createPlayerAdapter());
    // The scale mode and the player option are set at creation, before a stream or a frame is
    // known.
    EXPECT_TRUE(journal().contains("SetScaleMode 1"));
    EXPECT_TRUE(journal().contains("EnablePlayerOption 1"));
    QFrame frame;
    player->setVideoFrame(&frame);
    // A null frame is ignored, and the player keeps the one it has.
    player->setVideoFrame(nullptr);
    EXPECT_EQ(player->videoFrame(), &frame);
    player->setStream("s1_1", 3);
    player->play();
    player->play();
    // The second play() finds the player already playing and sends nothing.
    EXPECT_EQ(journal().count("Play"), 1);
    QorMediaSdk::clearJournal();
    // An empty stream id is ignored too: the current stream stays set.
    player->setStream(QString(), 3);
    EXPECT_EQ(player->stream(), "s1_1");
    player->setStream("s2_1", 3);
    // A playing player has to be stopped before it gets the new stream, and is then started again
    // without a call to play().
    EXPECT_EQ(journal(), (QStringList{"Stop", "SetUrl s2_1", "Play"}));
    // The stream it already plays, with the same media, is no reason to restart it.
    QorMediaSdk::clearJournal();
    player->setStream("s2_1", 3);
    EXPECT_TRUE(journal().isEmpty()) << journal().join(',').toStdString();
    player->setStream("s2_1", 1);
    // The same stream with other media restarts as well, as the media choice is part of what is
    // played.
    EXPECT_EQ(journal(), (QStringList{"Stop", "SetUrl s2_1", "Play"}));
    EXPECT_EQ(player->streamMedia(), 1);
    player->setStream("s2_1", 3);

    QorMediaSdk::clearJournal();
    player->setFillMode(0);
    player->setFillMode(2);
    player->controlPlay(2);
    // Fill mode 0 becomes SDK scale mode 1 and fill mode 2 becomes 0. Media value 2 leaves the
    // sound on and mutes the picture.
    EXPECT_EQ(journal(), (QStringList{"SetScaleMode 1", "SetScaleMode 0", "MuteVideo 1", "MuteAudio 0"}));

    auto *rtcPlayer = static_cast<RtcPlayerAdapter *>(player.get());
    rtcPlayer->onStatusChanged(2007);
    // Status 2007 turns on painting straight to the screen for the video frame, and 2006 gives the
    // frame back to normal painting.
    EXPECT_TRUE(frame.testAttribute(Qt::WA_PaintOnScreen));
    rtcPlayer->onStatusChanged(2006);
    EXPECT_FALSE(frame.testAttribute(Qt::WA_PaintOnScreen));
}

TEST_F(RtcAdaptersTest, NoErrorCodeIsNotReEmitted)
{
    std::unique_ptr<PlayerAdapter> player(StreamContext::createPlayerAdapter());
    auto *rtcPlayer = static_cast<RtcPlayerAdapter *>(player.get());
    QSignalSpy errors(rtcPlayer, &RtcPlayerAdapter::signal_error);
    RtcPlayerCallback callback(nullptr, rtcPlayer);
    // Code 1000 means no error, so it must not surface as signal_error; 3002 is passed on
    // unchanged.
    callback.OnPlayError(1000);
    callback.OnPlayError(3002);
    ASSERT_EQ(errors.count(), 1);
    EXPECT_EQ(errors.at(0).at(0).toInt(), 3002);
}

TEST_F(RtcAdaptersTest, LogLinesCarryTheirValuesJoinedToTheirLabels)
{
    std::unique_ptr<PlayerAdapter> player(StreamContext::createPlayerAdapter());
    auto *rtcPlayer = static_cast<RtcPlayerAdapter *>(player.get());
    RtcPlayerCallback playerCallback(nullptr, rtcPlayer);
    RtcDeviceStateCallback deviceCallback;
    deviceCallback.setContext(rtc());
    // A kind the context does not act on: only the line is written.
    QorMediaSdk::DeviceInfo otherDevice{};
    otherDevice.kind = 4;
    RtcScreenCaptureAdapter *capture = screen();
    _CaptureContent content;
    content.screenSize = QSize(1366, 768);
    // Content, stream id and send switch are all set before the cases run, because start() writes
    // its encode line only when it goes on to publish.
    capture->setCaptureContent(content);
    capture->addPublishStream("t1_4");
    capture->enableSendStream(true);

    // Each entry pairs a whole log message with the action that must write it. The actions run in
    // this order on shared adapters. The encode size of 320 x 180 comes from the 1366 x 768 region
    // set above.
    const struct { const char *line; std::function<void()> act; } cases[] = {
        {"RtcDeviceStateCallback::OnMediaDeviceStateChanged:device type:4,state:1",
         [&] { deviceCallback.OnMediaDeviceStateChanged(&otherDevice, QorMediaSdk::DEVICE_REMOVED); }},
        {"RtcScreenCaptureAdapter::startPublish:encode with:320,encode heigh:180", [&] { capture->start(); }},
        {"RTC-Call:RtcPlayerAdapter.setVolume:50", [&] { rtcPlayer->setVolume(50); }},
        {"RtcPlayerCallback::OnPlayError:3002", [&] { playerCallback.OnPlayError(3002); }},
        {"RtcStreamContext::_setFixedCaptureResolution,w:1280,h:720",
         [] { StreamContext::setFixedCaptureResolution(1280, 720); }},
    };
    for (const auto &c : cases) {
        // Made anew for each case, so that only lines written by that case's own action count.
        qortest::LogCapture log;
        c.act();
        EXPECT_TRUE(log.messages().contains(c.line)) << c.line << "\n" << log.text().toStdString();
    }
}
