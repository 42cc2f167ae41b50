#include "AgoraFixture.h"

#include "adapter/agoraadapter/AgoraCameraCaptureAdapter.h"
#include "adapter/agoraadapter/AgoraEngineEventHandler.h"
#include "adapter/agoraadapter/AgoraScreenCaptureAdapter.h"

#include <media/engine/FramePattern.h>

#include <QSignalSpy>

#include "mirovan/PublishBeacons.h"

#include <gtest/gtest.h>

#include <thread>

using namespace agoratest;

namespace {

class AgoraDevicesTest : public AgoraFixture
{
protected:
    void raise(int code, const char *message)
    {
        QSignalSpy errors(agora()->eventHandler()->signalObject(), &AgoraSignalObject::signal_error);
        AGORATEST::raiseError(code, message);
        ASSERT_TRUE(qortest::waitUntil([&] { return errors.count() == 1; }));
        QCoreApplication::processEvents();
    }
};

class AgoraCaptureTest : public AgoraFixture
{
};

} // namespace

TEST_F(AgoraDevicesTest, ListsLeaveOutSoundflowerInItsExactCaseAndCamerasCarryThePrefix)
{
    mediaengine::Control::addDevice(mediaengine::DeviceKind::Microphone, "mic-sf", "Soundflower (2ch)");
    mediaengine::Control::addDevice(mediaengine::DeviceKind::Microphone, "mic-lower", "soundflower");
    const auto mics = StreamContext::getMicDevices();
    EXPECT_FALSE(mics.contains(QStringLiteral("mic-sf")));
    EXPECT_TRUE(mics.contains(QStringLiteral("mic-lower")));
    EXPECT_TRUE(mics.contains(QStringLiteral("microphone-0")));
    EXPECT_EQ(StreamContext::getCameraDevices().keys(), QStringList{QStringLiteral("@device:pnp:camera-0")});
    EXPECT_TRUE(StreamContext::getAudioPlayerDevices().contains(QStringLiteral("speaker-0")));
    // Every device manager taken for those lists was released; the parameter interface stays.
    EXPECT_EQ(AGORATEST::openInterfaces(), 1);
}

TEST_F(AgoraDevicesTest, VolumesOnTheSdksScale)
{
    StreamContext::setPlayVolume(100);
    EXPECT_EQ(parameter("che.audio.output.volume"), QStringLiteral("254"));
    EXPECT_TRUE(journal().contains(QStringLiteral("setPlaybackDeviceVolume 254")));
    EXPECT_EQ(StreamContext::getSystemVolume(), 99);
    StreamContext::setSystemVolume(50);
    EXPECT_TRUE(journal().contains(QStringLiteral("setPlaybackDeviceVolume 127")));
    void *manager = nullptr;
    ASSERT_EQ(agora()->engine()->queryInterface(agora::rtc::AGORA_IID_AUDIO_DEVICE_MANAGER, &manager), 0);
    auto *audio = static_cast<agora::rtc::IAudioDeviceManager *>(manager);
    audio->setPlaybackDeviceVolume(128);
    audio->release();
    EXPECT_EQ(StreamContext::getSystemVolume(), 50);
    EXPECT_EQ(AGORATEST::openInterfaces(), 1);
}

TEST_F(AgoraDevicesTest, SpeakerChoiceAndMutes)
{
    EXPECT_EQ(StreamContext::getCurrentSpeaker(), QStringLiteral("speaker-0"));
    AGORATEST::clearJournal();
    EXPECT_TRUE(StreamContext::setCurrentSpeaker(QString()));
    EXPECT_TRUE(StreamContext::setCurrentSpeaker(QStringLiteral("speaker-0")));
    EXPECT_EQ(journalCount(QStringLiteral("setPlaybackDevice ")), 0);
    mediaengine::Control::addDevice(mediaengine::DeviceKind::Speaker, "speaker-1", "Headset");
    EXPECT_TRUE(StreamContext::setCurrentSpeaker(QStringLiteral("speaker-1")));
    EXPECT_EQ(StreamContext::getDefaultSpeaker(), QStringLiteral("speaker-1"));
    EXPECT_FALSE(StreamContext::setCurrentSpeaker(QStringLiteral("no-such-speaker")));

    StreamContext::setSpeakerMute(true);
    EXPECT_TRUE(StreamContext::isSpeakerMute());
    StreamContext::setMicrophoneMute(true);
    EXPECT_TRUE(StreamContext::isMicrophoneMute());
    StreamContext::setApplicationMute(true);
    EXPECT_TRUE(StreamContext::isApplicationMute());
    StreamContext::setApplicationMute(false);
    EXPECT_FALSE(StreamContext::isApplicationMute());
    EXPECT_EQ(AGORATEST::openInterfaces(), 1);
}

TEST_F(AgoraDevicesTest, DeviceTestsAndTheEchoTestRunOutsideTheChannelOnly)
{
    QFrame preview;
    preview.resize(160, 120);
    EXPECT_TRUE(StreamContext::canTestSpeaker());
    EXPECT_TRUE(StreamContext::supportsDeviceTestItem(QStringLiteral("speakerListen")));
    StreamContext::testInputDevices(QStringLiteral("microphone-0"), QStringLiteral("@device:pnp:camera-0"), &preview);
    EXPECT_TRUE(journal().contains(QStringLiteral("IVideoDeviceManager::setDevice camera-0")));
    EXPECT_TRUE(journal().contains(QStringLiteral("startRecordingDeviceTest 500")));
    ASSERT_TRUE(qortest::waitUntil([&] {
        return mediaengine::decodePattern(mediaengine::Engine::instance().renderedFrame(preview.winId())).valid;
    }, 10000));
    // The microphone test's levels arrive as the local volume.
    ASSERT_TRUE(qortest::waitUntil([] { return StreamContext::getCaptureSoundLevel() > 0; }, 10000));
    StreamContext::testInputDevices(QStringLiteral("microphone-0"), QStringLiteral("@device:pnp:camera-0"), &preview);
    EXPECT_EQ(journalCount(QStringLiteral("IVideoDeviceManager::startDeviceTest")), 1);
    StreamContext::testSpeaker(QStringLiteral("speaker-0"), QStringLiteral("/tmp/ring.wav"));
    EXPECT_TRUE(journal().contains(QStringLiteral("startPlaybackDeviceTest /tmp/ring.wav")));

    EXPECT_FALSE(AGORATEST::echoTestRunning());
    StreamContext::stopDeviceTest();
    EXPECT_EQ(journalCount(QStringLiteral("stopEchoTest")), 0); // none was running
    EXPECT_TRUE(journal().contains(QStringLiteral("IVideoDeviceManager::stopDeviceTest")));
    EXPECT_TRUE(journal().contains(QStringLiteral("stopRecordingDeviceTest")));
    EXPECT_TRUE(journal().contains(QStringLiteral("stopPlaybackDeviceTest")));

    // In the channel nothing is tested; a test preview frame only goes to the camera.
    joinRoom();
    EXPECT_FALSE(StreamContext::canTestSpeaker());
    EXPECT_FALSE(StreamContext::supportsDeviceTestItem(QStringLiteral("speakerListen")));
    AGORATEST::clearJournal();
    auto *camera = dynamic_cast<AgoraCameraCaptureAdapter *>(StreamContext::createCameraCaptureAdapter());
    QFrame seat;
    seat.resize(160, 90);
    camera->setPreviewFrame(&seat);
    AGORATEST::clearJournal();
    StreamContext::testInputDevices(QStringLiteral("microphone-0"), QStringLiteral("@device:pnp:camera-0"), &preview);
    StreamContext::testSpeaker(QStringLiteral("speaker-0"), QStringLiteral("/tmp/ring.wav"));
    EXPECT_EQ(journalCount(QStringLiteral("IVideoDeviceManager::startDeviceTest")), 0);
    EXPECT_EQ(journalCount(QStringLiteral("startPlaybackDeviceTest")), 0);
    EXPECT_EQ(camera->testPreviewFrame(), &preview);
    EXPECT_EQ(journalCount(QStringLiteral("setupLocalVideo")), 0); // the test frame does not touch the engine
    // The end of the test leaves the seat's preview where it was.
    StreamContext::stopDeviceTest();
    EXPECT_EQ(camera->previewFrame(), &seat);
    EXPECT_EQ(journalCount(QStringLiteral("setupLocalVideo")), 0);
}

TEST_F(AgoraDevicesTest, TheEchoTestStartsAndStopsOutsideTheChannel)
{
    struct Access : AgoraStreamContext
    {
        using AgoraStreamContext::_startEchoTest;
    };
    bool (AgoraStreamContext::*echo)(bool) = &Access::_startEchoTest;
    EXPECT_FALSE((agora()->*echo)(false)); // nothing running: false, no call
    EXPECT_EQ(journalCount(QStringLiteral("stopEchoTest")), 0);
    EXPECT_TRUE((agora()->*echo)(true));
    EXPECT_TRUE(AGORATEST::echoTestRunning());
    EXPECT_TRUE((agora()->*echo)(false));
    EXPECT_FALSE(AGORATEST::echoTestRunning());
    joinRoom();
    EXPECT_FALSE((agora()->*echo)(true));
    EXPECT_EQ(journalCount(QStringLiteral("startEchoTest")), 1);
}

TEST_F(AgoraDevicesTest, ErrorCodesAreClassedAndACameraErrorNeedsTheCameraInUse)
{
    QSignalSpy deviceErrors(StreamContextSignal::instance(), &StreamContextSignal::signal_deviceError);
    // Outside a channel and without a camera test, a camera error says nothing.
    raise(1003, "camera busy");
    EXPECT_EQ(deviceErrors.count(), 0);
    const struct
    {
        int code;
        int kind;
    } cases[] = {{1008, 4}, {1009, 4}, {1015, 4}, {1011, 3}, {1012, 3}, {1017, 3}, {1303, 3}, {1304, 3}, {1002, 0}, {1234, 0}};
    for (const auto &c : cases) {
        const int before = deviceErrors.count();
        raise(c.code, "sdk text");
        if (c.kind == 0) {
            EXPECT_EQ(deviceErrors.count(), before) << c.code;
        } else {
            ASSERT_EQ(deviceErrors.count(), before + 1) << c.code;
            EXPECT_EQ(deviceErrors.last().at(0).toInt(), c.kind) << c.code;
            EXPECT_EQ(deviceErrors.last().at(1).toString(), QStringLiteral("sdk text"));
        }
    }
    joinRoom();
    raise(1501, "camera lost");
    ASSERT_EQ(deviceErrors.last().at(0).toInt(), 2);
}

TEST_F(AgoraDevicesTest, ACameraErrorInTheChannelRestartsTheCameraAtTheNextInRoomCameraTestOnce)
{
    const QString mic = QStringLiteral("microphone-0"), cameraId = QStringLiteral("@device:pnp:camera-0");
    auto *camera = dynamic_cast<AgoraCameraCaptureAdapter *>(StreamContext::createCameraCaptureAdapter());
    ASSERT_NE(camera, nullptr);
    camera->setDeviceId(cameraId, mic);
    camera->start();
    joinRoom();
    QFrame preview;
    AGORATEST::clearJournal();
    StreamContext::testInputDevices(mic, cameraId, &preview);
    EXPECT_EQ(journalCount(QStringLiteral("stopPreview")), 0); // no error, no restart

    raise(1003, "camera busy");
    StreamContext::testInputDevices(mic, QString(), &preview); // no camera asked for: the retest waits
    EXPECT_EQ(journalCount(QStringLiteral("stopPreview")), 0);
    StreamContext::testInputDevices(mic, cameraId, &preview);
    EXPECT_EQ(journalCount(QStringLiteral("stopPreview")), 1);
    EXPECT_EQ(journalCount(QStringLiteral("startPreview")), 1);
    StreamContext::testInputDevices(mic, cameraId, &preview);
    EXPECT_EQ(journalCount(QStringLiteral("stopPreview")), 1); // the retest was used up
    EXPECT_EQ(journalCount(QStringLiteral("IVideoDeviceManager::startDeviceTest")), 0);
}

TEST_F(AgoraDevicesTest, DeviceNoticesBecomeTheMediaLayersSignals)
{
    QSignalSpy changed(StreamContextSignal::instance(), &StreamContextSignal::signal_deviceChanged);
    mediaengine::Control::addDevice(mediaengine::DeviceKind::Camera, "camera-9", "USB camera");
    ASSERT_TRUE(qortest::waitUntil([&] { return changed.count() == 1; }));
    EXPECT_EQ(changed.at(0).at(0).toInt(), StreamDeviceTypeCamera);
    EXPECT_EQ(changed.at(0).at(1).toString(), QStringLiteral("@device:pnp:camera-9"));
    EXPECT_EQ(changed.at(0).at(2).toInt(), StreamDeviceWorkingStateAdded);
    mediaengine::Control::removeDevice(mediaengine::DeviceKind::Microphone, "microphone-0");
    ASSERT_TRUE(qortest::waitUntil([&] { return changed.count() == 2; }));
    EXPECT_EQ(changed.at(1).at(0).toInt(), StreamDeviceTypeMicrophone);
    EXPECT_EQ(changed.at(1).at(1).toString(), QStringLiteral("microphone-0"));
    EXPECT_EQ(changed.at(1).at(2).toInt(), StreamDeviceWorkingStateRemoved);

    // The states of the SDK's table, straight from its callbacks.
    AgoraSignalObject *relay = agora()->eventHandler()->signalObject();
    const struct
    {
        int type;
        const char *id;
        int state;
        int sentType;
        int sentState;
    } cases[] = {{0, "s", 2, 3, 3}, {1, "m", 4, 2, 4}, {2, "x", 0, 0, 0}, {-1, "General-device-guid", 0, 0, 5}, {4, "a", 9, 0, 1}};
    for (const auto &c : cases) {
        emit relay->signal_deviceChanged(c.type, QLatin1String(c.id), c.state);
        EXPECT_EQ(changed.last().at(0).toInt(), c.sentType) << c.id;
        EXPECT_EQ(changed.last().at(2).toInt(), c.sentState) << c.id;
    }

    QSignalSpy speakerMute(StreamContextSignal::instance(), &StreamContextSignal::signal_speakerMuteChanged);
    QSignalSpy speakerVolume(StreamContextSignal::instance(), &StreamContextSignal::signal_speakerVolumeChanged);
    StreamContext::setSpeakerMute(true);
    ASSERT_TRUE(qortest::waitUntil([&] { return speakerMute.count() >= 1; }));
    EXPECT_TRUE(speakerMute.last().at(0).toBool());
    ASSERT_GE(speakerVolume.count(), 1);
}

TEST_F(AgoraCaptureTest, VideoOffWhileStartedMutesStopsThePreviewAndKeepsTheWish)
{
    joinRoom();
    emit StreamSession::instance()->signal_enableSendStream(true);
    auto *camera = dynamic_cast<AgoraCameraCaptureAdapter *>(StreamContext::createCameraCaptureAdapter());
    QFrame preview;
    preview.resize(320, 180);
    camera->setPreviewFrame(&preview);
    camera->enableSendStream(true);
    camera->start();
    EXPECT_EQ(journalCount(QStringLiteral("startPreview")), 1);
    EXPECT_EQ(parameter("rtc.video.mute_me"), QStringLiteral("false"));
    EXPECT_EQ(parameter("rtc.audio.mute_me"), QStringLiteral("false"));
    ASSERT_TRUE(qortest::waitUntil([&] { return userShownIn(preview.winId()) == QStringLiteral("101"); }, 10000));

    camera->enableVideo(false);
    EXPECT_EQ(parameter("rtc.video.mute_me"), QStringLiteral("true"));
    EXPECT_EQ(parameter("rtc.video.capture"), QStringLiteral("false"));
    EXPECT_EQ(journalCount(QStringLiteral("stopPreview")), 1);
    EXPECT_TRUE(camera->isPreviewEnabled());
    camera->enableVideo(true);
    EXPECT_EQ(parameter("rtc.video.capture"), QStringLiteral("true"));
    EXPECT_EQ(journalCount(QStringLiteral("startPreview")), 1);

    // Starting twice publishes once; unchanged encoder values send nothing.
    camera->start();
    EXPECT_EQ(journalCount(QStringLiteral("startPreview")), 1);
    AGORATEST::clearJournal();
    camera->setEncodedParameters(camera->bitrate(), camera->fps());
    EXPECT_EQ(journalCount(QStringLiteral("setVideoEncoderConfiguration")), 0);
    camera->setEncodedParameters(900, 24);
    EXPECT_TRUE(journal().contains(QStringLiteral("setVideoEncoderConfiguration 640 360 24 -1 900 -1 0 0 2")));
    camera->stop();
    EXPECT_EQ(parameter("rtc.audio.mute_me"), QStringLiteral("true"));
    EXPECT_TRUE(camera->isStopped());
}

TEST_F(AgoraCaptureTest, SendingAllowedWhileStoppedOnlyTakesEffectAtStartAndRestartsNeedACamera)
{
    auto *camera = dynamic_cast<AgoraCameraCaptureAdapter *>(StreamContext::createCameraCaptureAdapter());
    camera->enableSendStream(true);
    EXPECT_EQ(parameter("rtc.video.mute_me"), QString());
    camera->enableAudio(false);
    camera->start();
    EXPECT_EQ(parameter("rtc.video.mute_me"), QStringLiteral("false"));
    EXPECT_EQ(parameter("rtc.audio.mute_me"), QStringLiteral("true"));
    AGORATEST::clearJournal();
    camera->restartCamera(); // no camera id: skipped
    EXPECT_EQ(journalCount(QStringLiteral("stopPreview")), 0);
    camera->setDeviceId(QStringLiteral("@device:pnp:camera-0"), QStringLiteral("microphone-0"));
    EXPECT_TRUE(journal().contains(QStringLiteral("IVideoDeviceManager::setDevice camera-0")));
    EXPECT_TRUE(journal().contains(QStringLiteral("setRecordingDevice microphone-0")));
    camera->restartCamera();
    EXPECT_EQ(journalCount(QStringLiteral("stopPreview")), 1);
    EXPECT_EQ(journalCount(QStringLiteral("startPreview")), 1);
}

TEST_F(AgoraCaptureTest, ScreenSharingWaitsForSendingAndReportsAFailedStart)
{
    auto *screenCapture = dynamic_cast<AgoraScreenCaptureAdapter *>(StreamContext::createScreenCaptureAdapter());
    auto *screen = static_cast<IScreenCapture *>(screenCapture);
    screen->updateCaptureScreen(QPoint(10, 20), QSize(400, 300));
    EXPECT_EQ(journalCount(QStringLiteral("updateScreenCaptureRegion")), 0); // stopped: only stored
    screenCapture->setEncodedResolution(QSize(1280, 720));
    screenCapture->start();
    EXPECT_FALSE(screenCapture->isStopped());
    EXPECT_EQ(journalCount(QStringLiteral("startScreenCaptureByScreenRect")), 0);
    EXPECT_EQ(parameter("rtc.video.mute_me"), QStringLiteral("true"));
    screenCapture->enableSendStream(true);
    // The offscreen platform's one screen holds the region.
    EXPECT_TRUE(journal().contains(
        QStringLiteral("startScreenCaptureByScreenRect 0 0 800 600 10 20 400 300 400 300 0 0 1")));
    screen->updateCaptureScreen(QPoint(0, 0), QSize(200, 100));
    EXPECT_TRUE(journal().contains(QStringLiteral("updateScreenCaptureRegion 0 0 200 100")));

    // Excluding windows has no effect here.
    AGORATEST::clearJournal();
    screen->addExcludedWindow(42);
    screen->clearExcludedWindows();
    EXPECT_TRUE(journal().isEmpty());

    screenCapture->stop();
    EXPECT_TRUE(journal().contains(QStringLiteral("stopScreenCapture")));
    QSignalSpy failed(screenCapture, &CaptureAdapter::signal_screenCaptureError);
    AGORATEST::setScreenCaptureResult(-3);
    screenCapture->start();
    ASSERT_EQ(failed.count(), 1);
    EXPECT_EQ(failed.at(0).at(0).toInt(), 4);
    EXPECT_EQ(failed.at(0).at(1).toString(), QStringLiteral("CaptureErrorCaptureFunctionFailed"));
    EXPECT_FALSE(screenCapture->isStopped());
}

TEST_F(AgoraCaptureTest, TheComputersSoundWithTheMicrophoneOffMutesOnlyTheMicrophoneSignal)
{
    auto *screenCapture = dynamic_cast<AgoraScreenCaptureAdapter *>(StreamContext::createScreenCaptureAdapter());
    auto *screen = static_cast<IScreenCapture *>(screenCapture);
    screenCapture->enableAudio(false);
    screen->enableSystemAudioMix(true, 0);
    EXPECT_EQ(parameter("che.audio.loopback.recording"), QStringLiteral("true"));
    EXPECT_EQ(parameter("che.audio.record.signal.mute"), QStringLiteral("true"));
    EXPECT_EQ(parameter("rtc.audio.mute_me"), QStringLiteral("false"));
    screen->enableSystemAudioMix(false, 0);
    screenCapture->enableAudio(true);
    screen->enableSystemAudioMix(true, 0);
    EXPECT_EQ(parameter("che.audio.record.signal.mute"), QStringLiteral("false"));
    EXPECT_EQ(parameter("rtc.audio.mute_me"), QStringLiteral("false"));
}

TEST_F(AgoraCaptureTest, SwitchingTheMicrophoneWhileSharingTheComputersSoundKeepsThatSoundGoingOut)
{
    auto *screenCapture = dynamic_cast<AgoraScreenCaptureAdapter *>(StreamContext::createScreenCaptureAdapter());
    auto *screen = static_cast<IScreenCapture *>(screenCapture);
    screen->updateCaptureScreen(QPoint(0, 0), QSize(400, 300));
    screenCapture->setEncodedResolution(QSize(1280, 720));
    screenCapture->enableSendStream(true);
    screenCapture->enableAudio(true);
    screenCapture->start();
    screen->enableSystemAudioMix(true, 0);
    const struct
    {
        bool microphone;
        const char *signalMute;
    } cases[] = {{false, "true"}, {true, "false"}, {false, "true"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "microphone " << c.microphone);
        screenCapture->enableAudio(c.microphone);
        EXPECT_EQ(parameter("che.audio.loopback.recording"), QStringLiteral("true"));
        EXPECT_EQ(parameter("che.audio.record.signal.mute"), QLatin1String(c.signalMute));
        EXPECT_EQ(parameter("rtc.audio.mute_me"), QStringLiteral("false"));
    }
}

TEST_F(AgoraCaptureTest, ScreenEncoderValuesReachTheSdkWhetherSharingOrNot)
{
    auto *screenCapture = dynamic_cast<AgoraScreenCaptureAdapter *>(StreamContext::createScreenCaptureAdapter());
    auto *screen = static_cast<IScreenCapture *>(screenCapture);
    screen->updateCaptureScreen(QPoint(0, 0), QSize(1920, 1080));
    screenCapture->setEncodedResolution(QSize(1280, 720));
    const struct
    {
        bool sharing;
        int bitrate;
        int fps;
        const char *update; // nullptr: nothing is handed over
    } cases[] = {{false, 800, 10, "updateScreenCaptureParameters 1280 720 10 0"},
                 {false, 800, 10, nullptr},
                 {true, 900, 10, "updateScreenCaptureParameters 1280 720 10 0"},
                 {true, 900, 5, "updateScreenCaptureParameters 1280 720 5 0"},
                 {true, 900, 5, nullptr}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "sharing " << c.sharing << " bitrate " << c.bitrate << " fps " << c.fps);
        if (c.sharing && screenCapture->isStopped()) {
            screenCapture->enableSendStream(true);
            screenCapture->start();
        }
        AGORATEST::clearJournal();
        screenCapture->setEncodedParameters(c.bitrate, c.fps);
        const QStringList updates = journal().filter(QStringLiteral("updateScreenCaptureParameters"));
        if (c.update)
            EXPECT_EQ(updates, QStringList{QLatin1String(c.update)});
        else
            EXPECT_TRUE(updates.isEmpty()) << updates.join(QLatin1Char('\n')).toStdString();
    }
}

TEST_F(AgoraCaptureTest, WithdrawnSendingEndsTheScreenCaptureAndStopRestoresTheMicrophoneSignal)
{
    auto *screenCapture = dynamic_cast<AgoraScreenCaptureAdapter *>(StreamContext::createScreenCaptureAdapter());
    auto *screen = static_cast<IScreenCapture *>(screenCapture);
    screen->updateCaptureScreen(QPoint(10, 20), QSize(400, 300));
    screenCapture->setEncodedResolution(QSize(1280, 720));
    screenCapture->enableSendStream(true);
    screenCapture->enableAudio(false);
    screenCapture->start();
    screen->enableSystemAudioMix(true, 0);
    ASSERT_EQ(journalCount(QStringLiteral("startScreenCaptureByScreenRect")), 1);

    AGORATEST::clearJournal();
    screenCapture->enableSendStream(false);
    EXPECT_EQ(journalCount(QStringLiteral("stopScreenCapture")), 1);
    EXPECT_EQ(parameter("rtc.audio.mute_me"), QStringLiteral("true"));
    EXPECT_EQ(parameter("rtc.video.mute_me"), QStringLiteral("true"));
    EXPECT_FALSE(screenCapture->isStopped());
    screenCapture->enableSendStream(true);
    EXPECT_EQ(journalCount(QStringLiteral("startScreenCaptureByScreenRect")), 1);
    EXPECT_EQ(parameter("rtc.video.mute_me"), QStringLiteral("false"));
    // The computer's sound alone again: the microphone is off.
    EXPECT_EQ(parameter("che.audio.record.signal.mute"), QStringLiteral("true"));
    EXPECT_EQ(parameter("rtc.audio.mute_me"), QStringLiteral("false"));

    screenCapture->stop();
    EXPECT_TRUE(screenCapture->isStopped());
    EXPECT_EQ(journalCount(QStringLiteral("stopScreenCapture")), 2);
    EXPECT_EQ(parameter("che.audio.loopback.recording"), QStringLiteral("false"));
    EXPECT_EQ(parameter("che.audio.record.signal.mute"), QStringLiteral("false"));
    EXPECT_EQ(parameter("rtc.audio.mute_me"), QStringLiteral("true"));
    EXPECT_EQ(parameter("rtc.video.capture"), QStringLiteral("false"));
    AGORATEST::clearJournal();
    screenCapture->stop();
    EXPECT_EQ(journalCount(QStringLiteral("stopScreenCapture")), 0);
}

TEST_F(AgoraCaptureTest, CameraStartAndStopReportThePublicationOncePerTransition)
{
    joinRoom();
    auto *camera = dynamic_cast<AgoraCameraCaptureAdapter *>(StreamContext::createCameraCaptureAdapter());
    ASSERT_NE(camera, nullptr);
    expectOnePublicationReported(camera, camera->getPublishUrl(), "agora");
}
