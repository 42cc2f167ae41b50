// The speaker test and microphone meter over a PCM fake of the sound devices: levels from
// fixtures, the segment loop, device choice by name, files too short to play, and devices that
// will not open or start.
#include "media/CxDSWaveInCapture.h"
#include "media/CxDSWaveOutPlay.h"
#include "media/SoundLevelMeter.h"

#include "win32/msg/MessageWindow.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

using namespace tessaly;

namespace {

// A block of a constant amplitude: its mean square is amplitude squared.
std::string block(int amplitude, int bytes = kSoundSegmentBytes)
{
    // Neighbouring samples alternate between plus and minus the amplitude, so block(1000) has a
    // mean square of 1e6. There are two bytes to a sample, so the loop runs over half the byte
    // count.
    std::string out(size_t(bytes), '\0');
    auto *samples = reinterpret_cast<std::int16_t *>(&out[0]);
    for (int i = 0; i < bytes / 2; ++i)
        samples[i] = std::int16_t(i % 2 ? amplitude : -amplitude);
    return out;
}

// A provider whose devices record what is done to them. The provider and each device it opens
// share one State, so a test can still inspect it after handing the provider over to install().
struct FakeDevices : SoundDeviceProvider
{
    struct State
    {
        std::mutex mutex;
        std::vector<std::string> written;
        std::deque<std::string> toRead;
        std::vector<std::wstring> opened;
        bool outputsOpen = true;
        bool inputsStart = true;
        // The threads that opened the devices and the ones that drove them.
        std::vector<std::thread::id> openedOn, drivenOn;
        // Takes the mutex itself, and std::mutex is not recursive: a caller that already holds it
        // would deadlock. That is why write() and read() call this before they lock.
        void drive()
        {
            std::lock_guard<std::mutex> lock(mutex);
            drivenOn.push_back(std::this_thread::get_id());
        }
    };
    std::shared_ptr<State> state = std::make_shared<State>();

    struct Output : SoundOutputDevice
    {
        std::shared_ptr<State> state;
        bool write(const char *bytes, int count) override
        {
            // Stands in for the time a real device takes to play a block; without it the looping
            // player would fill the written list as fast as the thread can run.
            QThread::msleep(2);
            state->drive();
            std::lock_guard<std::mutex> lock(state->mutex);
            state->written.emplace_back(bytes, size_t(count));
            return true;
        }
    };
    struct Input : SoundInputDevice
    {
        std::shared_ptr<State> state;
        bool start() override
        {
            state->drive();
            return state->inputsStart;
        }
        bool read(char *bytes, int count) override
        {
            QThread::msleep(2);
            state->drive();
            std::lock_guard<std::mutex> lock(state->mutex);
            // An empty queue is a failed read, so a test decides how many blocks the meter gets by
            // how many it queues.
            if (state->toRead.empty())
                return false;
            // Copies as many bytes as the caller asks for, so each queued block must be at least
            // that long; block() makes a whole segment by default.
            std::memcpy(bytes, state->toRead.front().data(), size_t(count));
            state->toRead.pop_front();
            return true;
        }
    };
    std::vector<std::wstring> outputNames() override { return {L"Speakers (Fake)", L"Headphones"}; }
    std::vector<std::wstring> inputNames() override { return {L"Microphone (Fake)"}; }
    std::unique_ptr<SoundOutputDevice> openOutput(const std::wstring &name) override
    {
        std::lock_guard<std::mutex> lock(state->mutex);
        // The name is recorded before the refusal below, so attempts that fail to open show up in
        // the list too.
        state->opened.push_back(name);
        state->openedOn.push_back(std::this_thread::get_id());
        if (!state->outputsOpen)
            return nullptr;
        auto out = std::make_unique<Output>();
        out->state = state;
        return out;
    }
    std::unique_ptr<SoundInputDevice> openInput(const std::wstring &name) override
    {
        std::lock_guard<std::mutex> lock(state->mutex);
        state->opened.push_back(name);
        state->openedOn.push_back(std::this_thread::get_id());
        auto in = std::make_unique<Input>();
        in->state = state;
        return in;
    }
};

// The handler writes into the list, so the list is declared first: it is built before the window
// and destroyed after it.
struct Levels
{
    std::vector<std::pair<WPARAM, LPARAM>> posted;
    win32::MessageWindow window{"TestLevels", "", [this](MSG *msg, LRESULT *) {
                                    posted.emplace_back(msg->wParam, msg->lParam);
                                    return true;
                                }};
};

// Runs the Qt event loop while it polls, because messages posted from a sound thread reach the
// window's handler only when events are processed. The condition is tested once more after the
// deadline, and that last answer is returned.
bool waitFor(const std::function<bool()> &done, int ms = 10000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

class SoundTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto fake = std::make_unique<FakeDevices>();
        // The state pointer has to be taken before the provider is moved away, since the fixture
        // cannot reach the fake afterwards.
        state_ = fake->state;
        SoundDeviceProvider::install(std::move(fake));
    }
    // Removes the fake, so that it does not outlive the test as the process's provider.
    void TearDown() override { SoundDeviceProvider::install(nullptr); }
    std::shared_ptr<FakeDevices::State> state_;
    QTemporaryDir dir_;
};

} // namespace

TEST(SoundLevels, SpeakerAndMicrophoneMetersFromFixtures)
{
    // Amplitude 1000 gives log10(1e6 / 600) * 15 = 48.3, cut to 48, and 20000 gives 87. Amplitude
    // 30 would come to 2 by the same formula, yet 0 is expected: blocks that quiet do not register
    // at all.
    const struct { int amplitude; unsigned level; } speaker[] = {
        {0, 0}, {30, 0}, {1000, unsigned(std::log10(1e6 / 600) * 15)}, {20000, unsigned(std::log10(4e8 / 600) * 15)}};
    for (const auto &c : speaker) {
        const std::string b = block(c.amplitude);
        EXPECT_EQ(speakerLevel(reinterpret_cast<const std::int16_t *>(b.data()), int(b.size() / 2)), c.level) << c.amplitude;
    }
    MicLevelMeter meter;
    // Both start at values the loud block must change, so the checks cannot pass on variables that
    // measure() left alone.
    unsigned level = 99;
    bool silent = true;
    const std::string quiet = block(100), loud = block(10000);
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(meter.measure(reinterpret_cast<const std::int16_t *>(quiet.data()), int(quiet.size() / 2), level, silent));
    // Floor: the four blocks' sum over five.
    ASSERT_TRUE(meter.measure(reinterpret_cast<const std::int16_t *>(loud.data()), int(loud.size() / 2), level, silent));
    // The four quiet blocks have a mean square of 1e4 each, so the floor is 40000 / 5 = 8000. The
    // loud block's 1e8 less that floor, over 600, gives 10 * log10(166653) = 52.2, cut to 52.
    EXPECT_EQ(level, unsigned(std::log10((1e8 - 4.0 * 1e4 / 5) / 600) * 10));
    EXPECT_FALSE(silent);
    // Quieter than the floor counts as quiet; more than 50 quiet blocks report silence.
    const std::string hush = block(0);
    for (int i = 0; i < 51; ++i)
        meter.measure(reinterpret_cast<const std::int16_t *>(hush.data()), int(hush.size() / 2), level, silent);
    EXPECT_EQ(level, 0u);
    EXPECT_TRUE(silent);
}

TEST_F(SoundTest, SpeakerTestLoopsOverWholeSegmentsOfTheFile)
{
    const QString path = dir_.filePath("test.pcm");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Two and a half segments with different amplitudes, so each written block tells which part of
    // the file it came from.
    file.write(QByteArray::fromStdString(block(1000) + block(20000) + block(5, kSoundSegmentBytes / 2)));
    file.close();
    Levels levels;
    CxDSWaveOutPlay player;
    ASSERT_TRUE(player.playFile(L"Headphones", path.toStdWString(), levels.window.hwnd(), WM_USER_SPEAKER_LEVEL));
    // Five writes cover segments 0, 1, 0, 1, 0, so the player has gone back to the start of the
    // file twice. The sound thread appends to the list meanwhile, hence the lock.
    ASSERT_TRUE(waitFor([&] { std::lock_guard<std::mutex> lock(state_->mutex); return state_->written.size() >= 5; }));
    // The checks below read the shared state without its lock, so they count on the sound thread
    // having finished here.
    player.stopPlay();
    EXPECT_EQ(state_->opened.front(), L"Headphones");
    // Segments 0, 1, 0, 1, ...: the half segment at the end is never played.
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(state_->written[i], block(i % 2 ? 20000 : 1000)) << i;
    // The levels come as window messages and are still queued until the event loop runs, even
    // though playback has stopped.
    ASSERT_TRUE(waitFor([&] { return levels.posted.size() >= 2; }));
    EXPECT_EQ(levels.posted[0].second, LPARAM(std::log10(1e6 / 600) * 15));

    // An unknown device plays on the default one; a file under one segment is refused.
    ASSERT_TRUE(player.playFile(L"Gone", path.toStdWString(), 0, 0));
    player.stopPlay();
    EXPECT_EQ(state_->opened.back(), L"");
    QFile shortFile(dir_.filePath("short.pcm"));
    ASSERT_TRUE(shortFile.open(QIODevice::WriteOnly));
    // One byte less than a segment, the largest size that must be refused.
    shortFile.write(QByteArray(kSoundSegmentBytes - 1, 'x'));
    shortFile.close();
    EXPECT_FALSE(player.playFile(L"Headphones", dir_.filePath("short.pcm").toStdWString(), 0, 0));
    EXPECT_FALSE(player.playFile(L"Headphones", dir_.filePath("none.pcm").toStdWString(), 0, 0));
}

TEST_F(SoundTest, MicrophoneMeterPostsFromTheFifthBlockOn)
{
    {
        // The blocks are queued before the capture starts, because a read from an empty queue
        // fails.
        std::lock_guard<std::mutex> lock(state_->mutex);
        for (int i = 0; i < 4; ++i)
            state_->toRead.push_back(block(100));
        state_->toRead.push_back(block(10000));
        state_->toRead.push_back(block(0));
    }
    Levels levels;
    CxDSWaveInCapture capture;
    ASSERT_EQ(capture.start(L"Microphone (Fake)", levels.window.hwnd(), WM_USER_MIC_LEVEL), 1);
    // Six blocks give two posts: the first four only build the floor, the fifth and sixth are
    // measured. After that the queue is empty and reads fail, so no third post follows.
    ASSERT_TRUE(waitFor([&] { return levels.posted.size() == 2; }));
    // The result is 0 even though the reads have already begun to fail.
    EXPECT_EQ(capture.stop(), 0);
    EXPECT_GT(levels.posted[0].second, 10);
    // The level travels in lParam and the silence flag in wParam; a single quiet block after a
    // loud one is not yet silence.
    EXPECT_EQ(levels.posted[0].first, 0u);
    EXPECT_EQ(levels.posted[1].second, 0);
}

TEST_F(SoundTest, ASpeakerThatWillNotOpenIsTracedForTheDebugger)
{
    const QString path = dir_.filePath("test.pcm");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray::fromStdString(block(1000)));
    file.close();
    // Set without the lock, as no sound thread exists yet.
    state_->outputsOpen = false;
    CxDSWaveOutPlay player;
    ::testing::internal::CaptureStderr();
    // The handle is picked to be recognised in the trace, which prints it in hexadecimal as 2a.
    const bool played = player.playFile(L"Headphones", path.toStdWString(), HWND(0x2a), WM_USER_SPEAKER_LEVEL);
    const std::string trace = ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(played);
    // The named device, then the default one.
    EXPECT_EQ(state_->opened, (std::vector<std::wstring>{L"Headphones", L""}));
    // The text is searched for byte for byte, with its uneven spacing and line ends, so any change
    // to the trace's format shows here.
    EXPECT_NE(trace.find("Err: initDSound\r\n{\r\n wnd = 2a\r\n devid = Headphones\r\n dur = 100\r\n sample = 44100\r\n"
                         " channel=2\r\n bits = 16\r\r}\r\n"),
              std::string::npos)
        << trace;
}

TEST_F(SoundTest, AMicrophoneThatOpensButWillNotStartGivesANegativeResult)
{
    state_->inputsStart = false;
    Levels levels;
    CxDSWaveInCapture capture;
    // start() has three kinds of result: 1 when capturing, 0 when no device opens, and negative
    // when a device opens but does not start.
    EXPECT_LT(capture.start(L"Microphone (Fake)", levels.window.hwnd(), WM_USER_MIC_LEVEL), 0);
    // Stopping after a failed start has to work as well, and the same object is started again
    // below.
    EXPECT_EQ(capture.stop(), 0);
    // No device at all is the other failure.
    struct NoDevices : SoundDeviceProvider
    {
        std::vector<std::wstring> outputNames() override { return {}; }
        std::vector<std::wstring> inputNames() override { return {}; }
        std::unique_ptr<SoundOutputDevice> openOutput(const std::wstring &) override { return nullptr; }
        std::unique_ptr<SoundInputDevice> openInput(const std::wstring &) override { return nullptr; }
    };
    // Replaces the fixture's fake in mid-test; state_ stays valid because the fixture holds its
    // own share of it.
    SoundDeviceProvider::install(std::make_unique<NoDevices>());
    EXPECT_EQ(capture.start(L"Microphone (Fake)", levels.window.hwnd(), WM_USER_MIC_LEVEL), 0);
}

TEST_F(SoundTest, EachDeviceIsOpenedAndDrivenByItsOwnSoundThreadOnly)
{
    // Qt's audio objects answer only to the thread that made them.
    const QString path = dir_.filePath("test.pcm");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray::fromStdString(block(1000)));
    file.close();
    // The microphone needs blocks to read, or its thread would fail at the first read.
    for (int i = 0; i < 5; ++i)
        state_->toRead.push_back(block(100));
    CxDSWaveOutPlay player;
    CxDSWaveInCapture capture;
    const struct
    {
        const char *device;
        std::function<bool()> start;
        std::function<void()> stop;
    } cases[] = {
        {"speaker", [&] { return player.playFile(L"Headphones", path.toStdWString(), 0, 0); }, [&] { player.stopPlay(); }},
        {"microphone", [&] { return capture.start(L"Microphone (Fake)", 0, 0) == 1; }, [&] { capture.stop(); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.device);
        {
            // Both cases use the same state, so the thread ids left by the speaker are cleared
            // before the microphone runs.
            std::lock_guard<std::mutex> lock(state_->mutex);
            state_->openedOn.clear();
            state_->drivenOn.clear();
        }
        ASSERT_TRUE(c.start());
        // Two calls are enough to compare. For the microphone they are start() and the first read,
        // so the start is shown to happen on the sound thread too.
        ASSERT_TRUE(waitFor([&] { std::lock_guard<std::mutex> lock(state_->mutex); return state_->drivenOn.size() >= 2; }));
        c.stop();
        // Exactly one open: a trial open on the calling thread would add a second entry.
        ASSERT_EQ(state_->openedOn.size(), 1u);
        EXPECT_NE(state_->openedOn.front(), std::this_thread::get_id());
        for (const std::thread::id &driver : state_->drivenOn)
            EXPECT_EQ(driver, state_->openedOn.front());
    }
}
