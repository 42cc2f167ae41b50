/*
 * Checks the parts of the stream context that deal with rooms, devices, volume and the speaker
 * test, along with the counted start and stop of the SDK. Tests act through the static
 * StreamContext calls or the session's signals, then compare the SDK journal, the emitted signals
 * or the log with what is expected. The journal is cleared right before a step whenever only that
 * step's calls matter. Notices that arrive later are waited for with waitUntil.
 */
#include "RtcFixture.h"

#include "TestSupport.h"

#include "adapter/qormediaadapter/QorMediaSdkHolder.h"
#include "adapter/qormediaadapter/QorStreamContext.h"
#include "adapter/qormediaadapter/RtcDeviceStateCallback.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <atomic>
#include <functional>
#include <cstring>
#include <memory>
#include <QTest>

using namespace rtctest;

namespace {
class QorStreamContextTest : public RtcFixture
{
};
} // namespace

// Two users share one SDK start: the count goes 0, 1, 2, 1, 0, and only the steps from 0 to 1 and
// from 1 to 0 reach the SDK.
TEST(QorMediaSdkHolder, StartsForTheFirstUserAndStopsAfterTheLast)
{
    mediaengine::Control::reset();
    QorMediaSdk::clearJournal();
    QorMediaSdkHolder::uninitialize(); // at 0: nothing
    EXPECT_EQ(QorMediaSdkHolder::refCount(), 0);
    ASSERT_TRUE(QorMediaSdkHolder::initialize());
    ASSERT_TRUE(QorMediaSdkHolder::initialize());
    QorMediaSdkHolder::uninitialize();
    // One user is left at this point, so the SDK must still be running.
    EXPECT_EQ(journal(), QStringList{"InitMediaSdk"});
    QorMediaSdkHolder::uninitialize();
    EXPECT_EQ(journal(), (QStringList{"InitMediaSdk", "UnInitMediaSdk"}));
    EXPECT_EQ(QorMediaSdkHolder::refCount(), 0);

    // A failed start must not be counted as a user; otherwise the next initialize would take the
    // SDK as running and never start it.
    mediaengine::Control::setStartFails(true);
    EXPECT_FALSE(QorMediaSdkHolder::initialize());
    EXPECT_EQ(QorMediaSdkHolder::refCount(), 0);
    // The failure switch is global to the engine, so it is put back for the tests that follow.
    mediaengine::Control::reset();
}

TEST(QorMediaSdkHolder, LogsItsCountAsOneUnspacedLine)
{
    mediaengine::Control::reset();
    qortest::LogCapture log;
    ASSERT_TRUE(QorMediaSdkHolder::initialize());
    QorMediaSdkHolder::uninitialize();
    // The anchors make the whole message match, so a space between a label and its value fails the
    // test.
    const QRegularExpression line(
        QStringLiteral("^FUN:QorMediaSdkHolder::(un)?initialize LINE:\\d+ refCount:[01]$"));
    const QStringList lines = log.messagesWith(QStringLiteral("FUN:QorMediaSdkHolder::"));
    // The two calls write four lines in total; the count reads 0 in the first and 1 in the second.
    ASSERT_EQ(lines.size(), 4) << log.text().toStdString();
    for (const QString &message : lines)
        EXPECT_TRUE(line.match(message).hasMatch()) << message.toStdString();
    EXPECT_TRUE(lines.first().endsWith(QStringLiteral(" refCount:0")));
    EXPECT_TRUE(lines.at(1).endsWith(QStringLiteral(" refCount:1")));
    mediaengine::Control::reset();
}

TEST(QorStreamContextLevels, SdkVolumeToLevel)
{
    // Most rows sit at or near the edge of a band: 10 still gives level 0 and 11 gives 1, 44 gives
    // 3 and 45 gives 4, 92 gives 7 and 93 gives 8.
    const struct { int volume, level; } cases[] = {{0, 0}, {10, 0}, {11, 1}, {20, 1}, {30, 2}, {44, 3},
                                                   {45, 4}, {58, 4}, {72, 5}, {84, 6}, {92, 7}, {93, 8}, {100, 8}};
    for (const auto &c : cases)
        EXPECT_EQ(QorStreamContext::volumeLevelOf(c.volume), c.level) << c.volume;
}

TEST_F(QorStreamContextTest, EnteringTwiceAnswersAnEmptyRoomAndRestartsNothing)
{
    QSignalSpy entered(StreamSession::instance(), &StreamSession::signal_enteredStreamRoom);
    enterRoom("room1");
    enterRoom("room2");
    ASSERT_EQ(entered.count(), 2);
    EXPECT_EQ(entered.at(0).at(0).toString(), "room1");
    // The second entry is answered, but with an empty room name, while the client stays in room1.
    // The single SetConfId shows that the SDK was not told about room2.
    EXPECT_EQ(entered.at(1).at(0).toString(), QString());
    EXPECT_EQ(journal().filter("SetConfId"), QStringList{"SetConfId room1"});
    EXPECT_EQ(mediaengine::Engine::instance().room(), "room1");

    QSignalSpy left(StreamSession::instance(), &StreamSession::signal_leftStreamRoom);
    emit StreamSession::instance()->signal_leaveRoom("room1");
    ASSERT_EQ(left.count(), 1);
    // Leaving sets an empty conference id, so the journal line ends right after the space.
    EXPECT_EQ(journal().filter("SetConfId").last(), "SetConfId ");
}

TEST_F(QorStreamContextTest, SystemVolumeSetBeforeTheRoomIsAppliedOnEntering)
{
    StreamContext::setSystemVolume(37);
    // Drops whatever the volume call itself wrote, so the SetSpeakerVolume found below can only
    // come from entering the room.
    QorMediaSdk::clearJournal();
    enterRoom();
    EXPECT_TRUE(journal().contains("SetSpeakerVolume 0 37")) << journal().join(", ").toStdString();
    EXPECT_EQ(StreamContext::getDefaultSpeaker(), "speaker-0");
    EXPECT_EQ(StreamContext::getCurrentSpeaker(), "speaker-0");
    EXPECT_EQ(StreamContext::getSystemVolume(), 37);
    EXPECT_EQ(StreamContext::getCameraDevices().value("camera-0"), "Synthetic Camera");
}

TEST_F(QorStreamContextTest, HotPlugEmitsOneDeviceChangeAndNoneWithoutDifference)
{
    enterRoom();
    QSignalSpy changed(StreamContextSignal::instance(), &StreamContextSignal::signal_deviceChanged);
    mediaengine::Control::addDevice(mediaengine::DeviceKind::Microphone, "mic-usb", "USB Microphone");
    // The change is reported some time after the device is added, hence the wait.
    ASSERT_TRUE(qortest::waitUntil([&] { return changed.count() == 1; }));
    EXPECT_EQ(changed.at(0).at(0).value<StreamDeviceType>(), StreamDeviceTypeMicrophone);
    EXPECT_EQ(changed.at(0).at(1).toString(), "mic-usb");
    EXPECT_EQ(changed.at(0).at(2).value<StreamDeviceWorkingState>(), StreamDeviceWorkingStateAdded);
    EXPECT_TRUE(StreamContext::getMicDevices().contains("mic-usb"));

    // A notice that finds nothing new; the removal after it is the next change seen.
    emit rtc()->signal_microphoneDeviceChanged(1);
    mediaengine::Control::removeDevice(mediaengine::DeviceKind::Microphone, "mic-usb");
    // Waits for two or more, so that an unwanted extra signal shows up in the checks below instead
    // of a timeout.
    ASSERT_TRUE(qortest::waitUntil([&] { return changed.count() >= 2; }));
    EXPECT_EQ(changed.at(1).at(1).toString(), "mic-usb");
    EXPECT_EQ(changed.at(1).at(2).value<StreamDeviceWorkingState>(), StreamDeviceWorkingStateRemoved);
    // One for the addition and one for the removal; the notice in between compared equal device
    // lists and stayed silent.
    EXPECT_EQ(changed.count(), 2);
}

TEST_F(QorStreamContextTest, DeviceNoticesEmitTheKindsChangeSignal)
{
    RtcDeviceStateCallback callback;
    callback.setContext(rtc());
    QSignalSpy cameras(rtc(), &QorStreamContext::signal_cameraDeviceChanged);
    QSignalSpy microphones(rtc(), &QorStreamContext::signal_microphoneDeviceChanged);
    QSignalSpy speakers(rtc(), &QorStreamContext::signal_speakerDeviceChanged);
    // Kinds 1, 2 and 3 are camera, microphone and speaker; state 0 gives a change of 1 and state 1
    // gives -1. Kind 4 and state 2 must emit nothing, which reads as 0 in all three columns.
    const struct { int kind; int state; int camera; int microphone; int speaker; } cases[] = {
        {1, 0, 1, 0, 0}, {1, 1, -1, 0, 0}, {2, 0, 0, 1, 0}, {2, 1, 0, -1, 0},
        {3, 0, 0, 0, 1}, {3, 1, 0, 0, -1}, {4, 0, 0, 0, 0}, {1, 2, 0, 0, 0}};
    // Gives the argument of the spy's first signal, or 0 if there was none, and empties the spy so
    // that the next case starts from nothing.
    const auto last = [](QSignalSpy &spy) {
        const int change = spy.isEmpty() ? 0 : spy.takeFirst().at(0).toInt();
        spy.clear();
        return change;
    };
    for (const auto &c : cases) {
        QorMediaSdk::DeviceInfo info;
        std::memset(&info, 0, sizeof info);
        info.kind = c.kind;
        callback.OnMediaDeviceStateChanged(&info, QorMediaSdk::DeviceState(c.state));
        // Adds the kind and state to any failure in this round, since the loop runs the same
        // checks for each case.
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " state " << c.state);
        EXPECT_EQ(last(cameras), c.camera);
        EXPECT_EQ(last(microphones), c.microphone);
        EXPECT_EQ(last(speakers), c.speaker);
    }

    qortest::LogCapture log;
    callback.OnMediaDeviceStateChanged(nullptr, QorMediaSdk::DEVICE_ADDED);
    // This callback has no context set, so even a valid camera notice has nowhere to go.
    RtcDeviceStateCallback unbound;
    QorMediaSdk::DeviceInfo camera;
    std::memset(&camera, 0, sizeof camera);
    camera.kind = 1;
    unbound.OnMediaDeviceStateChanged(&camera, QorMediaSdk::DEVICE_ADDED);
    EXPECT_EQ(cameras.count() + microphones.count() + speakers.count(), 0);
    // The null notice and the unbound callback both end in this same message, which is why it is
    // expected twice.
    EXPECT_EQ(log.messages().count("RtcDeviceStateCallback::OnMediaDeviceStateChanged:deviceInfo is null"), 2)
        << log.text().toStdString();
}

TEST_F(QorStreamContextTest, AudioStateNoticesReachTheHubOnTheMainThread)
{
    enterRoom();
    QSignalSpy speakerMute(StreamContextSignal::instance(), &StreamContextSignal::signal_speakerMuteChanged);
    QSignalSpy speakerVolume(StreamContextSignal::instance(), &StreamContextSignal::signal_speakerVolumeChanged);
    StreamContext::setSpeakerMute(true);
    // The mute state comes back as a notice from the SDK and is passed on to the main thread, so
    // it isn't there yet when setSpeakerMute returns.
    ASSERT_TRUE(qortest::waitUntil([&] { return speakerMute.count() == 1; }));
    EXPECT_TRUE(speakerMute.at(0).at(0).toBool());
    EXPECT_TRUE(StreamContext::isSpeakerMute());
    // A change of mute alone must not be reported as a change of volume.
    EXPECT_EQ(speakerVolume.count(), 0);
}

TEST_F(QorStreamContextTest, SpeakerTestReplaysUntilStopped)
{
    QSignalSpy over(rtc(), &QorStreamContext::signal_speakerTestPlayOver);
    StreamContext::testSpeaker(QString(), QStringLiteral("/tmp/ring.wav"));
    EXPECT_TRUE(journal().contains("MuteLocalPlayback 0")) << journal().join(", ").toStdString();
    // A second end of play without another testSpeaker call shows that the file is started again
    // by itself.
    ASSERT_TRUE(qortest::waitUntil([&] { return over.count() >= 2; }, 10000));
    // An empty file path stops the running test, and its capture is released.
    StreamContext::testSpeaker(QString(), QString());
    EXPECT_TRUE(journal().contains("Release"));
    // Read after the stop; any later growth would mean that the test is still playing.
    const int count = over.count();
    // A capture started now plays the same file twice over: a test still playing, already under
    // way, would have finished a round meanwhile.
    struct OverlayWatch : QorMediaSdk::ICaptureCallback
    {
        // Atomic because the engine's thread adds to it while the test's thread reads it.
        std::atomic<int> finished{0};
        void OnCaptureEvent(QorMediaSdk::CaptureEvent event, int, void *, void *) override
        {
            if (event == QorMediaSdk::CAPTURE_EVENT_OVERLAY_FILE_COMPLETION)
                ++finished;
        }
    } watch;
    // Released on every way out: until then its engine thread calls back into `watch`.
    std::unique_ptr<QorMediaSdk::IRtcCapture, void (*)(QorMediaSdk::IRtcCapture *)> capture(
        QorMediaSdk::CreateRtcCapture(), [](QorMediaSdk::IRtcCapture *c) { c->Release(); });
    ASSERT_NE(capture, nullptr);
    capture->SetCaptureCallback(&watch, nullptr);
    QorMediaSdk::OverlayInfo overlay;
    std::memset(&overlay, 0, sizeof overlay);
    std::strcpy(overlay.path, "/tmp/ring.wav");
    overlay.factor = 1.0f;
    capture->StartPreview();
    // Each round adds the overlay once and waits for its completion before the next, so two full
    // plays have passed by the end.
    for (int round = 1; round <= 2; ++round) {
        capture->AddOverlay(&overlay);
        ASSERT_TRUE(qortest::waitUntil([&] { return watch.finished >= round; }, 10000));
    }
    // Released by hand here, so that no callback is still due when the count is compared.
    capture.reset();
    QCoreApplication::processEvents(); // queued notices of the stopped test, had there been any
    EXPECT_EQ(over.count(), count);
}

TEST_F(QorStreamContextTest, LogsTheRoomSpeakerAndTestFileAfterTheirLabels)
{
    // The label only names the case in a failure message; the expected text must equal a whole log
    // message.
    const struct { const char *label; std::function<void()> act; QString expected; } cases[] = {
        {"enter", [this] { enterRoom("room7"); }, "QorStreamContext::onEnterRoom:room7"},
        {"speaker", [] { StreamContext::setCurrentSpeaker("speaker-9"); },
         "QorStreamContext::_setCurrentSpeaker: speaker-9"},
        {"test", [] { StreamContext::testSpeaker("speaker-0", "/tmp/ring.wav"); },
         "RTC-Call:devicetest:QorStreamContext::_testSpeaker:audioFile:/tmp/ring.wav"},
    };
    for (const auto &c : cases) {
        // A new capture per case, so a line written by an earlier case can't satisfy a later one.
        qortest::LogCapture log;
        c.act();
        EXPECT_TRUE(log.messages().contains(c.expected)) << c.label << ": " << log.text().toStdString();
    }
    // The last case left a speaker test running.
    StreamContext::testSpeaker(QString(), QString());
}

TEST_F(QorStreamContextTest, ATooLongTestFileStartsNoTestAndLeavesTheNextOneFree)
{
    qortest::LogCapture log;
    // The path is 5 + 5000 + 4 = 5009 characters long.
    StreamContext::testSpeaker(QString(), "/tmp/" + QString(5000, QLatin1Char('a')) + ".wav");
    EXPECT_TRUE(log.contains("[ERROR] QorStreamContext::_testSpeaker: audio file path too long:"));
    // The length is checked before a capture is created, so the refusal leaves nothing behind to
    // release.
    EXPECT_FALSE(journal().contains("CreateRtcCapture")) << journal().join(", ").toStdString();

    StreamContext::testSpeaker(QString(), QStringLiteral("/tmp/ring.wav"));
    // The refused call must not leave the context believing that a test is running, or this one
    // would not start.
    EXPECT_TRUE(journal().contains("CreateRtcCapture")) << journal().join(", ").toStdString();
    EXPECT_TRUE(journal().contains("StartPreview"));
    StreamContext::testSpeaker(QString(), QString());
    EXPECT_TRUE(journal().contains("Release"));
}
