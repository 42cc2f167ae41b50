// The live-mode context on the machine's devices: a PulseAudio server of the test's own with its
// sine microphone; the device test's microphone step shows the real level.
#include "LiveFixture.h"

#include "SystemDevicesSuite.h"
#include "TestSupport.h"

using namespace livetest;
using qortest::PulseAudioDaemon;

namespace {

class KmSystemDevicesTest : public qortest::SystemDevicesSuite<LiveFixture>
{
protected:
    void SetUp() override
    {
        SystemDevicesSuite::SetUp();
        KmStreamContext::initialize();
        ASSERT_TRUE(StreamContext::isInitialized());
        StreamContext::refreshDevices();
    }
};

TEST_F(KmSystemDevicesTest, TheMicrophoneTestShowsTheSinesLevel)
{
    daemon().pactl({"set-source-mute", PulseAudioDaemon::kSource, "0"});
    StreamContext::testInputDevices(PulseAudioDaemon::kSource, QString(), nullptr);
    EXPECT_TRUE(qortest::waitUntil([] { return StreamContext::getCaptureSoundLevel() > 50; }, 10000))
        << "level " << StreamContext::getCaptureSoundLevel();
    StreamContext::testInputDevices(QString(), QString(), nullptr);
    StreamContext::stopDeviceTest();
}

} // namespace
