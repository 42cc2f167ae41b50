// The RTC context on the machine's devices: a PulseAudio server of the test's own and GStreamer's
// test source, as the engine's settings choose them; the device test's lists, level and mixer.
#include "RtcFixture.h"

#include "PulseAudioDaemon.h"

#include <media/engine/CameraCapture.h>

#include <QFrame>
#include <QTemporaryDir>

using namespace rtctest;
using qortest::PulseAudioDaemon;

namespace {

class RtcSystemDevicesTest : public RtcFixture
{
protected:
    static void SetUpTestSuite()
    {
        s_folder = new QTemporaryDir();
        s_daemon = new PulseAudioDaemon(s_folder->path());
    }
    static void TearDownTestSuite()
    {
        mediaengine::Engine::instance().setDeviceSettings({});
        delete s_daemon;
        delete s_folder;
    }
    void SetUp() override
    {
        ASSERT_TRUE(s_daemon->isRunning()) << s_daemon->log().toStdString();
        mediaengine::Engine::instance().setDeviceSettings({true, true});
        RtcFixture::SetUp();
        StreamContext::refreshDevices();
    }
    static QTemporaryDir *s_folder;
    static PulseAudioDaemon *s_daemon;
};

QTemporaryDir *RtcSystemDevicesTest::s_folder = nullptr;
PulseAudioDaemon *RtcSystemDevicesTest::s_daemon = nullptr;

TEST_F(RtcSystemDevicesTest, TheDeviceTestListsTheTestDevicesAndShowsARealLevel)
{
    const auto ids = [](const QHash<QString, QString> &devices) { return devices.keys() + devices.values(); };
    EXPECT_TRUE(ids(StreamContext::getMicDevices()).contains(PulseAudioDaemon::kSource));
    EXPECT_TRUE(ids(StreamContext::getAudioPlayerDevices()).contains(PulseAudioDaemon::kSink));
    EXPECT_TRUE(ids(StreamContext::getCameraDevices()).contains(mediaengine::kTestCameraId));
    EXPECT_FALSE(ids(StreamContext::getMicDevices()).contains("microphone-0"));

    s_daemon->pactl({"set-source-mute", PulseAudioDaemon::kSource, "0"});
    QFrame preview;
    preview.resize(320, 180);
    StreamContext::testInputDevices(PulseAudioDaemon::kSource, mediaengine::kTestCameraId, &preview);
    EXPECT_TRUE(qortest::waitUntil([] { return StreamContext::getCaptureSoundLevel() > 50; }, 10000))
        << "level " << StreamContext::getCaptureSoundLevel();
    // Silence in the mixer is silence in the level.
    s_daemon->pactl({"set-source-mute", PulseAudioDaemon::kSource, "1"});
    EXPECT_TRUE(qortest::waitUntil([] { return StreamContext::getCaptureSoundLevel() == 0; }, 10000));
    s_daemon->pactl({"set-source-mute", PulseAudioDaemon::kSource, "0"});
    StreamContext::stopDeviceTest();
}

TEST_F(RtcSystemDevicesTest, SpeakerMuteIsTheSinksBothWays)
{
    ASSERT_TRUE(StreamContext::setCurrentSpeaker(PulseAudioDaemon::kSink));
    StreamContext::setSpeakerMute(true);
    EXPECT_TRUE(s_daemon->pactl({"get-sink-mute", PulseAudioDaemon::kSink}).contains("yes"));
    s_daemon->pactl({"set-sink-mute", PulseAudioDaemon::kSink, "0"});
    EXPECT_TRUE(qortest::waitUntil([] { return !StreamContext::isSpeakerMute(); }, 10000));
}

} // namespace
