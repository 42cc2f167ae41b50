// The speaker and microphone tests on the machine's sound system rather than a fake: a PulseAudio
// server of the test's own, with a null speaker and a sine microphone as its defaults.
#include "media/CxDSWaveInCapture.h"
#include "media/CxDSWaveOutPlay.h"

#include "PulseAudioDaemon.h"
#include "TestSupport.h"
#include "win32/msg/MessageWindow.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

using namespace tessaly;

namespace {

struct Levels
{
    std::vector<std::pair<WPARAM, LPARAM>> posted;
    win32::MessageWindow window{"TestLevels", "", [this](MSG *msg, LRESULT *) {
                                    posted.emplace_back(msg->wParam, msg->lParam);
                                    return true;
                                }};
};

} // namespace

TEST(SoundSystem, TheSpeakerAndMicrophoneTestsMeasureTheRealDevices)
{
    qortest::PulseAudioDaemon pulse;
    ASSERT_TRUE(pulse.isRunning()) << pulse.error().toStdString();
    SoundDeviceProvider::install(nullptr);

    // Three segments of a loud square wave.
    QTemporaryDir dir;
    const QString path = dir.filePath("test.snd");
    QByteArray sound(kSoundSegmentBytes * 3, '\0');
    auto *samples = reinterpret_cast<std::int16_t *>(sound.data());
    for (int i = 0; i < sound.size() / 2; ++i)
        samples[i] = std::int16_t((i / 2) % 100 < 50 ? 8000 : -8000);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(sound);
    file.close();

    CxDSWaveOutPlay player;
    CxDSWaveInCapture capture;
    const struct
    {
        const char *device;
        std::function<bool(Levels &)> start;
        std::function<void()> stop;
    } cases[] = {
        {"speaker",
         [&](Levels &l) {
             return player.playFile(QString(qortest::PulseAudioDaemon::kSink).toStdWString(), path.toStdWString(),
                                    l.window.hwnd(), WM_USER_SPEAKER_LEVEL);
         },
         [&] { player.stopPlay(); }},
        // The fifth block is the first measured against the floor of the four before it.
        {"microphone",
         [&](Levels &l) {
             return capture.start(QString(qortest::PulseAudioDaemon::kSource).toStdWString(), l.window.hwnd(),
                                  WM_USER_MIC_LEVEL)
                    == 1;
         },
         [&] { EXPECT_EQ(capture.stop(), 0); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.device);
        Levels levels;
        ASSERT_TRUE(c.start(levels));
        EXPECT_TRUE(qortest::waitUntil([&] { return levels.posted.size() >= 3; }, 10000));
        c.stop();
        for (const auto &[wParam, level] : levels.posted) {
            EXPECT_EQ(wParam, 0u);
            EXPECT_GT(level, 10);
        }
    }
}
