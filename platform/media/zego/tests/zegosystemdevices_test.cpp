// The ZEGO facade on the machine's devices (a PulseAudio server of the test's own with a sine
// microphone and a null speaker): the capture level is the sine's, and the loopback plays the
// microphone on the speaker while it is on.
#include "media/zego/ZegoAVKit.h"
#include "media/zego/ZegoAVKitJournal.h"

#include "media/engine/MediaEngine.h"

#include "SystemDevicesSuite.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace ZEGO;
using qortest::PulseAudioDaemon;

namespace {

const unsigned char kSignature[32] = {1, 2, 3};

class ZegoSystemDevicesTest : public qortest::SystemDevicesSuite<>
{
protected:
    void SetUp() override
    {
        SystemDevicesSuite::SetUp();
        mediaengine::Control::reset();
        TEST::reset();
    }
    void TearDown() override
    {
        AV::UninitSDK();
        mediaengine::Control::reset();
    }
};

TEST_F(ZegoSystemDevicesTest, TheLoopbackPlaysTheMicrophoneOnTheSpeakerWhileOn)
{
    EXPECT_FALSE(AV::EnableLoopback(true)) << "no SDK yet";
    ASSERT_TRUE(AV::InitSDK(1, kSignature, 32));
    ASSERT_TRUE(AV::SetAudioDevice(AV::AudioDevice_Input, PulseAudioDaemon::kSource));
    ASSERT_TRUE(AV::SetAudioDevice(AV::AudioDevice_Output, PulseAudioDaemon::kSink));
    ASSERT_TRUE(AV::StartPreview(0));
    EXPECT_TRUE(qortest::waitUntil([] { return AV::GetCaptureSoundLevel() > 50; }, 10000))
        << "level " << AV::GetCaptureSoundLevel();
    EXPECT_LT(toneOnTheSpeaker(), 0.05) << "capturing alone plays nothing";

    EXPECT_TRUE(AV::EnableLoopback(true));
    double share = 0;
    EXPECT_TRUE(qortest::waitUntil([&] { return (share = toneOnTheSpeaker()) > 0.8; }, 10000)) << share;
    EXPECT_TRUE(AV::EnableLoopback(false));
    EXPECT_TRUE(qortest::waitUntil([&] { return (share = toneOnTheSpeaker()) < 0.05; }, 10000)) << share;
    // The mixer's mute is silence in the level.
    daemon().pactl({"set-source-mute", PulseAudioDaemon::kSource, "1"});
    EXPECT_TRUE(qortest::waitUntil([] { return AV::GetCaptureSoundLevel() == 0; }, 10000));
    daemon().pactl({"set-source-mute", PulseAudioDaemon::kSource, "0"});
}

} // namespace
