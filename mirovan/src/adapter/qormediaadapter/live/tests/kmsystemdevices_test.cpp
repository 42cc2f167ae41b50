// The live-mode context on the machine's devices: a PulseAudio server of the test's own with its
// sine microphone; the device test's microphone step shows the real level.
#include "LiveFixture.h"

#include "PulseAudioDaemon.h"
#include "TestSupport.h"

using namespace livetest;
using qortest::PulseAudioDaemon;

namespace {

class KmSystemDevicesTest : public LiveFixture
{
protected:
    static void SetUpTestSuite()
    {
        s_daemon = new PulseAudioDaemon();
    }
    static void TearDownTestSuite()
    {
        mediaengine::Engine::instance().setDeviceSettings({});
        delete s_daemon;
    }
    void SetUp() override
    {
        ASSERT_TRUE(s_daemon->isRunning()) << s_daemon->log().toStdString();
        mediaengine::Engine::instance().setDeviceSettings({true, false});
        LiveFixture::SetUp();
        KmStreamContext::initialize();
        ASSERT_TRUE(StreamContext::isInitialized());
        StreamContext::refreshDevices();
    }
    static PulseAudioDaemon *s_daemon;
};

PulseAudioDaemon *KmSystemDevicesTest::s_daemon = nullptr;

TEST_F(KmSystemDevicesTest, TheMicrophoneTestShowsTheSinesLevel)
{
    s_daemon->pactl({"set-source-mute", PulseAudioDaemon::kSource, "0"});
    StreamContext::testInputDevices(PulseAudioDaemon::kSource, QString(), nullptr);
    EXPECT_TRUE(qortest::waitUntil([] { return StreamContext::getCaptureSoundLevel() > 50; }, 10000))
        << "level " << StreamContext::getCaptureSoundLevel();
    StreamContext::testInputDevices(QString(), QString(), nullptr);
    StreamContext::stopDeviceTest();
}

} // namespace
