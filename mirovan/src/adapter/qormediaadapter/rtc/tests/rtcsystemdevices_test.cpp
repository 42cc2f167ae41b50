// The RTC context on the machine's devices: a PulseAudio server of the test's own and GStreamer's
// test source, as the engine's settings choose them; the device test's lists, level and mixer.
#include "RtcFixture.h"

#include "SystemDevicesSuite.h"

#include <media/engine/CameraCapture.h>

#include <QFrame>

using namespace rtctest;
using qortest::PulseAudioDaemon;

namespace {

// The camera flag is set in the constructor because the fixture object is built before SetUp runs,
// so it is already in place when the suite's set-up starts.
class RtcSystemDevicesTest : public qortest::SystemDevicesSuite<RtcFixture>
{
protected:
    RtcSystemDevicesTest() { testCamera = true; }
    void SetUp() override
    {
        // The suite's set-up goes first: the refresh must read the device lists after it, or the
        // tests would look for their devices in older lists.
        SystemDevicesSuite::SetUp();
        StreamContext::refreshDevices();
    }
};

TEST_F(RtcSystemDevicesTest, TheDeviceTestListsTheTestDevicesAndShowsARealLevel)
{
    // Keys and values are searched together, so the checks hold whichever side of the hash carries
    // the device id.
    const auto ids = [](const QHash<QString, QString> &devices) { return devices.keys() + devices.values(); };
    EXPECT_TRUE(ids(StreamContext::getMicDevices()).contains(PulseAudioDaemon::kSource));
    EXPECT_TRUE(ids(StreamContext::getAudioPlayerDevices()).contains(PulseAudioDaemon::kSink));
    EXPECT_TRUE(ids(StreamContext::getCameraDevices()).contains(mediaengine::kTestCameraId));
    EXPECT_FALSE(ids(StreamContext::getMicDevices()).contains("microphone-0"));

    daemon().pactl({"set-source-mute", PulseAudioDaemon::kSource, "0"});
    QFrame preview;
    preview.resize(320, 180);
    StreamContext::testInputDevices(PulseAudioDaemon::kSource, mediaengine::kTestCameraId, &preview);
    // The level is awaited, not read once, since sound needs time to reach it after the test
    // starts.
    EXPECT_TRUE(qortest::waitUntil([] { return StreamContext::getCaptureSoundLevel() > 50; }, 10000))
        << "level " << StreamContext::getCaptureSoundLevel();
    // Silence in the mixer is silence in the level.
    daemon().pactl({"set-source-mute", PulseAudioDaemon::kSource, "1"});
    EXPECT_TRUE(qortest::waitUntil([] { return StreamContext::getCaptureSoundLevel() == 0; }, 10000));
    daemon().pactl({"set-source-mute", PulseAudioDaemon::kSource, "0"});
    StreamContext::stopDeviceTest();
}

TEST_F(RtcSystemDevicesTest, SpeakerMuteIsTheSinksBothWays)
{
    // An assertion that ends the test: without this sink chosen, the mute below would say nothing
    // about it.
    ASSERT_TRUE(StreamContext::setCurrentSpeaker(PulseAudioDaemon::kSink));
    StreamContext::setSpeakerMute(true);
    // The server itself is asked, so a mute kept only inside the client would fail here. The other
    // direction follows, with the sink changed by pactl and the client expected to notice.
    EXPECT_TRUE(daemon().pactl({"get-sink-mute", PulseAudioDaemon::kSink}).contains("yes"));
    daemon().pactl({"set-sink-mute", PulseAudioDaemon::kSink, "0"});
    EXPECT_TRUE(qortest::waitUntil([] { return !StreamContext::isSpeakerMute(); }, 10000));
}

} // namespace
