// The engine's media-file player against the loopback media server.
#include "MediaClips.h"
#include "media/engine/MediaFilePlayer.h"

#include "TestSupport.h"

#include <QColor>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <mutex>

#include <dlfcn.h>

extern "C" {
#include <libavformat/version.h>
#include <libavutil/macros.h>
}

using playertest::MediaClips;

namespace {

const char kFormatLibrary[] = "libavformat.so." AV_STRINGIFY(LIBAVFORMAT_VERSION_MAJOR);

bool isLoaded(const char *soname)
{
    void *handle = dlopen(soname, RTLD_NOW | RTLD_NOLOAD);
    if (handle)
        dlclose(handle);
    return handle != nullptr;
}

// Taken as the program starts, before any test plays.
const bool g_formatLibraryAtStart = isLoaded(kFormatLibrary);

struct Listener : mediaengine::MediaFileListener
{
    std::mutex mutex;
    QColor middle;
    std::atomic<int> frames{0}, started{0}, ended{0}, errors{0}, seeks{0};
    int lastError = 0;

    void onStarted() override { ++started; }
    void onFrame(const std::uint8_t *bgra, int width, int height) override
    {
        const std::uint8_t *p = bgra + (std::size_t(height / 2) * width + width / 2) * 4;
        std::lock_guard<std::mutex> lock(mutex);
        middle = QColor(p[2], p[1], p[0]);
        ++frames;
    }
    void onEnded() override { ++ended; }
    void onError(int code) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        lastError = code;
        ++errors;
    }
    void onSeekDone(int, long) override { ++seeks; }
    int colour()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return frames ? mediatest::nearestClipColour(middle) : -1;
    }
};

TEST(MediaFilePlayer, TheColourClipPlaysFramesByTheSecondThroughASeekToItsEnd)
{
    ASSERT_TRUE(MediaClips::instance()->ready());
    Listener listener;
    mediaengine::MediaFilePlayer player(&listener);
    player.start(MediaClips::instance()->colourUrl().toStdString());
    ASSERT_TRUE(qortest::waitUntil([&] { return listener.colour() == 0; }, 10000)) << "second 0 is red";
    EXPECT_EQ(listener.started, 1);
    EXPECT_NEAR(player.durationMs(), 6000, 200);
    player.pause();
    const int pausedFrames = listener.frames;
    player.seek(4100);
    ASSERT_TRUE(qortest::waitUntil([&] { return listener.seeks == 1; }, 5000));
    player.resume();
    ASSERT_TRUE(qortest::waitUntil([&] { return listener.colour() == 4; }, 5000)) << "second 4 is magenta";
    EXPECT_GT(listener.frames, pausedFrames);
    ASSERT_TRUE(qortest::waitUntil([&] { return listener.ended == 1; }, 10000));
    EXPECT_EQ(listener.errors, 0);
    EXPECT_EQ(player.positionMs(), player.durationMs());
}

// The answer to a seek comes from the player's thread just before it goes to sleep, paused: a
// resume given as soon as that answer is seen must still wake it, however the two threads meet.
TEST(MediaFilePlayer, AResumeRightAfterASeekIsAnsweredWakesThePausedPlayer)
{
    ASSERT_TRUE(MediaClips::instance()->ready());
    Listener listener;
    mediaengine::MediaFilePlayer player(&listener);
    player.start(MediaClips::instance()->colourUrl().toStdString());
    ASSERT_TRUE(qortest::waitUntil([&] { return listener.frames > 0; }, 10000));
    for (int round = 1; round <= 200; ++round) {
        player.pause();
        const int frames = listener.frames;
        player.seek(500);
        // Resumes the moment the answer is there, to meet the player's thread on its way to sleep.
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (listener.seeks < round && std::chrono::steady_clock::now() < limit) {
        }
        ASSERT_EQ(listener.seeks, round);
        player.resume();
        ASSERT_TRUE(qortest::waitUntil([&] { return listener.frames > frames; }, 5000)) << "round " << round;
    }
    EXPECT_EQ(listener.errors, 0);
}

// FFmpeg's libraries come with the first play, not with the engine: linked, they are some sixty
// libraries every program of the engine would load at its start.
TEST(MediaFilePlayer, FfmpegIsLoadedByTheFirstPlayNotWithTheEngine)
{
    EXPECT_FALSE(g_formatLibraryAtStart);
    ASSERT_TRUE(MediaClips::instance()->ready());
    Listener listener;
    mediaengine::MediaFilePlayer player(&listener);
    player.start(MediaClips::instance()->colourUrl().toStdString());
    ASSERT_TRUE(qortest::waitUntil([&] { return listener.started == 1; }, 10000));
    EXPECT_TRUE(isLoaded(kFormatLibrary));
    player.stop();
    EXPECT_EQ(listener.errors, 0);
}

TEST(MediaFilePlayer, AMissingClipIsAnError)
{
    Listener listener;
    mediaengine::MediaFilePlayer player(&listener);
    player.start(MediaClips::instance()->server().url("/missing.mp4").toStdString());
    ASSERT_TRUE(qortest::waitUntil([&] { return listener.errors == 1; }, 10000));
    EXPECT_LT(listener.lastError, 0);
    EXPECT_EQ(listener.started, 0);
}

TEST(MediaFilePlayer, AStopEndsARead)
{
    auto &server = MediaClips::instance()->server();
    server.addClip("/engine-stall.mp4", MediaClips::instance()->longBytes(), "video/mp4");
    mediatest::ClipBehaviour stall;
    stall.stallAfterBytes = MediaClips::instance()->longBytes().size() / 4;
    server.setBehaviour("/engine-stall.mp4", stall);
    Listener listener;
    mediaengine::MediaFilePlayer player(&listener);
    player.start(server.url("/engine-stall.mp4").toStdString());
    ASSERT_TRUE(qortest::waitUntil([&] { return server.stallCount("/engine-stall.mp4") == 1; }, 10000));
    player.stop(); // returns although the answer is still stalled
    EXPECT_FALSE(player.isPlaying());
    EXPECT_EQ(listener.errors, 0) << "a stop is no error";
    server.setBehaviour("/engine-stall.mp4", mediatest::ClipBehaviour());
    server.release();
}

} // namespace
