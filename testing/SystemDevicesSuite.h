#pragma once
// A test suite on the machine's devices as the stand-in media engine sees them: one PulseAudio
// server of the suite's own (the sine microphone and the null speaker of PulseAudioDaemon), and
// the engine's device settings on the system's devices while the tests run. Each test starts
// with the microphone and the speaker unmuted.
#include "PulseAudioDaemon.h"
#include "ToneShare.h"

#include <media/engine/MediaEngine.h>

#include <gtest/gtest.h>

namespace qortest {

template <class Base = ::testing::Test>
class SystemDevicesSuite : public Base
{
protected:
    static void SetUpTestSuite() { s_daemon = new PulseAudioDaemon(); }
    static void TearDownTestSuite()
    {
        mediaengine::Engine::instance().setDeviceSettings({});
        delete s_daemon;
        s_daemon = nullptr;
    }
    // Before the base's own set-up, which then finds the system's devices.
    void SetUp() override
    {
        ASSERT_TRUE(s_daemon->isRunning()) << s_daemon->log().toStdString();
        mediaengine::Engine::instance().setDeviceSettings({true, testCamera});
        s_daemon->pactl({"set-source-mute", PulseAudioDaemon::kSource, "0"});
        s_daemon->pactl({"set-sink-mute", PulseAudioDaemon::kSink, "0"});
        Base::SetUp();
    }
    static PulseAudioDaemon &daemon() { return *s_daemon; }
    // The share of the tone in the newest half second the speaker played.
    static double toneOnTheSpeaker(double hz = 440)
    {
        return toneShare(s_daemon->record(PulseAudioDaemon::kSinkMonitor, 700).right(48000), hz);
    }

    bool testCamera = false; // GStreamer's test source among the cameras
    inline static PulseAudioDaemon *s_daemon = nullptr;
};

} // namespace qortest
