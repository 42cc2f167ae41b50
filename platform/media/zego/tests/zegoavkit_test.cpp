/*
 * Drives the ZEGO facade and the screen capture library against the in-process media engine. The
 * fixture resets the engine and the scripted answers, starts the SDK and records its callbacks as
 * text lines. Since answers arrive on other threads, tests make a call and then poll until the
 * expected line appears. Pictures are checked by decoding the user id drawn into the engine's
 * pattern, which tells whose frame reached a window. The screen capture tests need no SDK and run
 * without the fixture.
 */
#include "media/zego/ZegoAVKit.h"
#include "media/zego/ZegoAVKitJournal.h"
#include "media/zego/ZegoMediaSideInfo.h"
#include "media/zego/ZegoMixStream.h"
#include "media/zego/ZegoScreenCapture.h"
#include "media/zego/ZegoVideoCapture.h"

#include "media/engine/MediaEngine.h"
#include "media/qormedia/QorMediaSdk.h"

#include "TestSupport.h"
#include "win32/msg/Messages.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <memory>
#include <thread>
#include <vector>

using namespace ZEGO;

namespace {

const unsigned char kSignature[32] = {1, 2, 3};

// Turns each callback into one line of text, so a test can wait for an exact event with its
// numbers. The lines are never cleared: has() also finds an event from earlier in the same test.
class LiveEvents : public AV::IZegoLiveCallback2
{
public:
    void OnInitSDK(int error) override { add("init " + std::to_string(error)); }
    void OnLoginChannel(const char *, const char *channel, unsigned int code) override
    {
        add("login " + std::string(channel) + " " + std::to_string(code));
        std::lock_guard<std::mutex> lock(mutex);
        loginThread = std::this_thread::get_id();
    }
    void OnLogoutChannel(const char *, const char *channel, unsigned int code) override
    {
        add("logout " + std::string(channel) + " " + std::to_string(code));
    }
    void OnDisconnected(const char *, const char *, unsigned int) override { add("disconnected"); }
    void OnReconnected(const char *, const char *) override { add("reconnected"); }
    void OnPublishStateUpdate(unsigned int state, const char *stream, int, const AV::ZegoStreamInfo &,
                              int channel) override
    {
        // Stream, state, channel: "publish t1_1 0 0" is a success on channel 0.
        add("publish " + std::string(stream) + " " + std::to_string(state) + " " + std::to_string(channel));
    }
    void OnPlayStateUpdate(const char *, const char *, unsigned int state, const char *stream) override
    {
        add("play " + std::string(stream) + " " + std::to_string(state));
    }
    void OnPublishQualityUpdate(const char *stream, const AV::ZegoPublishQuality &, int, int) override
    {
        add("publishQuality " + std::string(stream));
    }
    void OnPlayQualityUpdate(const char *stream, const AV::ZegoPlayQuality &) override
    {
        add("playQuality " + std::string(stream));
    }
    void OnUpdatePublishTargetState(int code, const char *stream, int seq) override
    {
        // Stream, code, sequence, in another order than the callback's parameters.
        add("target " + std::string(stream) + " " + std::to_string(code) + " " + std::to_string(seq));
    }
    void OnRelayCDNStateUpdate(const char *stream, AV::ZegoStreamRelayCDNInfo *info, unsigned int count) override
    {
        // The number of entries, then the address and state of the first.
        add("relay " + std::string(stream) + " " + std::to_string(count) + " " + info[0].rtmpURL + " " +
            std::to_string(info[0].state));
    }
    // Takes the mutex itself, so it must not be called with the mutex held.
    void add(const std::string &line)
    {
        std::lock_guard<std::mutex> lock(mutex);
        lines.push_back(line);
    }
    // Matches whole lines, so a wrong code or channel in an otherwise equal event does not count.
    bool has(const std::string &line)
    {
        std::lock_guard<std::mutex> lock(mutex);
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    int count(const std::string &line)
    {
        std::lock_guard<std::mutex> lock(mutex);
        return int(std::count(lines.begin(), lines.end(), line));
    }
    std::mutex mutex;
    std::vector<std::string> lines;
    std::thread::id loginThread;
};

class SideEvents : public MEDIASIDEINFO::IZegoMediaSideCallback
{
public:
    void onRecvMediaSideInfo(const char *stream, const unsigned char *buf, int length) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        // Copied, because the test reads the block after the callback has returned.
        blocks.emplace_back(stream, std::vector<unsigned char>(buf, buf + length));
    }
    std::mutex mutex;
    std::vector<std::pair<std::string, std::vector<unsigned char>>> blocks;
};

class MixEvents : public MIXSTREAM::IZegoMixStreamExCallback
{
public:
    // On the engine's thread, while the test reads.
    void OnMixStreamEx(const MIXSTREAM::ZegoMixStreamResultEx &result, const char *, int) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        codes.push_back(int(result.uiErrorCode));
    }
    size_t results()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return codes.size();
    }

private:
    std::mutex mutex;
    std::vector<int> codes;
};

class ZegoAVKitTest : public ::testing::Test
{
protected:
    // The callback is installed before InitSDK, so the answer "init 0" cannot be missed. Waiting
    // for it lets each test begin with a started SDK.
    void SetUp() override
    {
        mediaengine::Control::reset();
        TEST::reset();
        AV::SetCallback2(&live);
        ASSERT_TRUE(AV::InitSDK(1, kSignature, 32));
        ASSERT_TRUE(qortest::waitUntil([&] { return live.has("init 0"); }));
    }
    // The SDK is stopped before its callback is removed, and both happen before the fixture and
    // its event recorder are destroyed. The resets keep scripted answers from reaching the next
    // test.
    void TearDown() override
    {
        AV::UninitSDK();
        AV::SetCallback2(nullptr);
        MEDIASIDEINFO::SetMediaSideCallback(nullptr);
        TEST::reset();
        mediaengine::Control::reset();
    }
    // Waits for code 0, so a refused login fails here. A failed ASSERT leaves only this helper;
    // the calling test runs on.
    void login(const char *user = "t1")
    {
        ASSERT_TRUE(AV::LoginChannel(user, user, "room1", 1));
        ASSERT_TRUE(qortest::waitUntil([&] { return live.has("login room1 0"); }));
    }
    LiveEvents live;
};

// The user whose pattern is drawn in a window, or in one part of it. Empty while nothing has been
// rendered or the pattern cannot be read, which lets callers poll it from the start. A null area
// means the whole picture.
QString userIn(mediaengine::WindowId window, const QRect &area = QRect())
{
    QImage image = mediaengine::Engine::instance().renderedFrame(window);
    if (!area.isNull())
        image = image.copy(area);
    const auto info = image.isNull() ? mediaengine::PatternInfo() : mediaengine::decodePattern(image);
    return info.valid ? QString::fromStdString(info.userId) : QString();
}

} // namespace

TEST(ZegoAVKitStart, RefusesASignatureThatIsNot32BytesLong)
{
    // The same bytes that start the SDK in the fixture are refused here for the length alone.
    EXPECT_FALSE(AV::InitSDK(1, kSignature, 31));
    EXPECT_FALSE(AV::InitSDK(1, nullptr, 32));
    // A refused start must not have started the shared engine either.
    EXPECT_FALSE(mediaengine::Engine::instance().isRunning());
}

// The RTMP side context's QorMedia SDK shares the engine: its stop leaves ZEGO running.
TEST_F(ZegoAVKitTest, QorMediaStopLeavesTheEngineRunningForZego)
{
    ASSERT_TRUE(QorMediaSdk::InitMediaSdk());
    QorMediaSdk::UnInitMediaSdk();
    EXPECT_TRUE(mediaengine::Engine::instance().isRunning());
    // The running flag alone would not show that requests are still answered; a completed login
    // does.
    login();
}

TEST_F(ZegoAVKitTest, LoginIsAnsweredLaterOnAnEngineThread)
{
    login();
    std::lock_guard<std::mutex> lock(live.mutex);
    EXPECT_NE(live.loginThread, std::this_thread::get_id());
}

// One stream goes the whole way round: published on channel 0, played on index 3, decoded from its
// window, then used to carry a block of side information back to the same process.
TEST_F(ZegoAVKitTest, PublishedStreamPlaysWithItsUserAndItsSideInformation)
{
    SideEvents side;
    MEDIASIDEINFO::SetMediaSideCallback(&side);
    MEDIASIDEINFO::SetMediaSideFlags(true, false, 1, 1, 0);
    login();
    AV::SetVideoEncodeResolution(320, 240, 0);
    AV::StartPreview(0);
    AV::StartPublish2("t1_1", "t1_1", 0, nullptr, 0);
    ASSERT_TRUE(qortest::waitUntil([&] { return live.has("publish t1_1 0 0"); }));

    // The window handle travels as the pointer's value and is never dereferenced. Index 3 joins
    // this view to the PlayStream call below.
    AV::SetView(reinterpret_cast<void *>(0x501), 3);
    AV::PlayStream("t1_1", 3, nullptr);
    ASSERT_TRUE(qortest::waitUntil([&] { return live.has("play t1_1 0"); }));
    // The play event says only that playing began. The decoded name shows that pictures of the
    // logged-in user really arrive in the window.
    EXPECT_TRUE(qortest::waitUntil([&] { return userIn(0x501) == "t1"; }));

    // The accented letter takes several bytes in UTF-8, so the test also shows that lengths count
    // bytes, not characters. The closing zero is not sent.
    const char text[] = "{\"api\":\"muteAudio\",\"x\":\"é\"}";
    MEDIASIDEINFO::SendMediaSideInfo(reinterpret_cast<const unsigned char *>(text), int(std::strlen(text)), false, 0);
    // The lock is taken anew for each poll; held across the wait, it would keep the callback from
    // storing the block.
    ASSERT_TRUE(qortest::waitUntil([&] {
        std::lock_guard<std::mutex> lock(side.mutex);
        return !side.blocks.empty();
    }));
    std::lock_guard<std::mutex> lock(side.mutex);
    // Exactly one block for one send; as an ASSERT it also protects the indexing that follows.
    ASSERT_EQ(side.blocks.size(), 1u);
    EXPECT_EQ(side.blocks[0].first, "t1_1");
    const auto &block = side.blocks[0].second;
    ASSERT_EQ(block.size(), 4 + std::strlen(text));
    // The type comes first in big-endian order: 1001 is the bytes 0, 0, 3, 233, as 3 * 256 + 233 =
    // 1001.
    EXPECT_EQ((block[0] << 24) | (block[1] << 16) | (block[2] << 8) | block[3], int(MEDIASIDEINFO::kSideInfoType));
    EXPECT_EQ(std::string(block.begin() + 4, block.end()), text);
}

// Checks how a scripted publish failure is reported and classified, then that the same stream can
// be published again and gets quality reports.
TEST_F(ZegoAVKitTest, PublishCodesQualityCycleAndErrorClasses)
{
    TEST::setQualityCycle(100);
    login();
    // Error codes lie in blocks of 100 above the base. Two blocks plus 5 is offset 205, which the
    // checks below place in the media server class.
    TEST::setPublishResult(BASE::kErrorClassBase + 2 * BASE::kErrorClassSize + 5);
    AV::StartPublish2("t1_1", "t1_1", 0, nullptr, 0);
    const std::string failed = "publish t1_1 " + std::to_string(BASE::kErrorClassBase + 205) + " 0";
    ASSERT_TRUE(qortest::waitUntil([&] { return live.has(failed); }));
    EXPECT_TRUE(BASE::IsMediaServerNetWorkError(BASE::kErrorClassBase + 205));
    EXPECT_FALSE(BASE::IsInitSDKError(BASE::kErrorClassBase + 205));
    // 1 lies below the base and so is no room session error. Offset 1599 is the last code of block
    // 15, the upper edge of that class.
    EXPECT_FALSE(BASE::IsRoomSessionError(1));
    EXPECT_TRUE(BASE::IsRoomSessionError(BASE::kErrorClassBase + 1599));
    char message[256];
    BASE::getErrorMsg(BASE::kErrorClassBase + 205, message, sizeof message);
    // The text carries the full code, not the offset: 10001000 + 205.
    EXPECT_STREQ(message, "MediaServerNetWork error 10001205");

    // The script stays in force until changed, so it is set back before the second attempt. The
    // success line differs from the failure line, so the earlier event cannot satisfy the wait.
    TEST::setPublishResult(0);
    AV::StartPublish2("t1_1", "t1_1", 0, nullptr, 0);
    ASSERT_TRUE(qortest::waitUntil([&] { return live.has("publish t1_1 0 0"); }));
    EXPECT_TRUE(qortest::waitUntil([&] { return live.has("publishQuality t1_1"); }));
}

// Index 31 tests the upper end of the play indexes. The stream id is a file address, so nothing
// has to be published first, and the same id, not the index, stops it.
TEST_F(ZegoAVKitTest, FileStreamOnTheLastIndexPlaysLocally)
{
    login();
    EXPECT_TRUE(AV::PlayStream("file:///tmp/ring.wav", 31, nullptr));
    EXPECT_TRUE(qortest::waitUntil([&] { return live.has("play file:///tmp/ring.wav 0"); }));
    EXPECT_TRUE(AV::StopPlayStream("file:///tmp/ring.wav"));
}

// Two streams are placed side by side in one 640x240 output, and a separate player watches the
// published result. Each half is decoded on its own, so swapped or misplaced inputs fail.
TEST_F(ZegoAVKitTest, MixComposesTheInputsAtTheirRectangles)
{
    MixEvents mix;
    MIXSTREAM::SetMixStreamExCallback(&mix);
    auto &engine = mediaengine::Engine::instance();
    std::vector<std::shared_ptr<mediaengine::Publisher>> sources;
    // The streams of these users are named "ua_1" and "ub_1", the ids that the inputs below refer
    // to.
    for (const char *user : {"ua", "ub"})
        sources.push_back(mediaengine::Control::publishUserStream(user, 320, 240));
    MIXSTREAM::ZegoMixStreamInput inputs[2];
    std::strcpy(inputs[0].szStreamID, "ua_1");
    // Right and bottom are edges, not sizes. Each rectangle measures 320x240, the same as its
    // source, so the patterns stay readable without any change of scale.
    inputs[0].left = 0, inputs[0].top = 0, inputs[0].right = 320, inputs[0].bottom = 240;
    std::strcpy(inputs[1].szStreamID, "ub_1");
    inputs[1].left = 320, inputs[1].top = 0, inputs[1].right = 640, inputs[1].bottom = 240;
    MIXSTREAM::ZegoMixStreamOutput output;
    output.isUrl = true;
    std::strcpy(output.target, "rtmp://cdn/live/mix_9");
    MIXSTREAM::ZegoMixStreamConfig config;
    config.nOutputWidth = 640;
    config.nOutputHeight = 240;
    config.pInputStreamList = inputs;
    config.nInputStreamCount = 2;
    config.pOutputList = &output;
    config.nOutputStreamCount = 1;
    // The first argument names the task, not the output. The stop further down has to repeat it to
    // reach the same mix.
    EXPECT_GT(MIXSTREAM::MixStreamEx("rtmp://cdn/live/mix_91", config), 0);

    auto viewer = engine.createPlayer();
    // The output was given as an address; its last part is the stream key.
    viewer->setStreamKey("mix_9");
    viewer->setRenderWindow(0x777);
    viewer->play();
    // Both halves must be right in one poll. The inputs start separately, so the first mixed
    // pictures may still lack one of them.
    EXPECT_TRUE(qortest::waitUntil([&] {
        return userIn(0x777, QRect(0, 0, 320, 240)) == "ua" && userIn(0x777, QRect(320, 0, 320, 240)) == "ub";
    }, 10000));
    EXPECT_TRUE(qortest::waitUntil([&] { return mix.results() == 1; }));

    // No inputs: the mix stops and its stream goes.
    MIXSTREAM::ZegoMixStreamConfig stop;
    stop.pOutputList = &output;
    stop.nOutputStreamCount = 1;
    EXPECT_GT(MIXSTREAM::MixStreamEx("rtmp://cdn/live/mix_91", stop), 0);
    // Read without waiting: the output has to be gone by the time the stopping call returns.
    const auto streams = engine.publishedStreams();
    EXPECT_EQ(std::find(streams.begin(), streams.end(), "mix_9"), streams.end());
    viewer->release();
    for (auto &source : sources)
        source->release();
    // The recorder is a local object, so it is unregistered before the test ends.
    MIXSTREAM::SetMixStreamExCallback(nullptr);
}

namespace {

// An external device that pushes pattern pictures from its own thread until stopped.
class PushingFactory : public AVE::VideoCaptureFactory
{
public:
    // The client pointer and the capturing flag are guarded by the factory's mutex, which the
    // SDK's calls and the pushing thread both take.
    class Device : public AVE::VideoCaptureDevice
    {
    public:
        explicit Device(PushingFactory *factory) : m_factory(factory) {}
        void AllocateAndStart(AVE::VideoCaptureClient *client) override
        {
            std::lock_guard<std::mutex> lock(m_factory->mutex);
            m_client = client;
            if (client)
                client->SetFillMode(0);
        }
        void StopAndDeAllocate() override
        {
            std::lock_guard<std::mutex> lock(m_factory->mutex);
            // Done under the mutex, so no push can be inside the client while it is destroyed.
            // Later pushes find a null pointer and return.
            if (m_client)
                m_client->Destroy();
            m_client = nullptr;
            m_capturing = false;
        }
        int StartCapture() override
        {
            std::lock_guard<std::mutex> lock(m_factory->mutex);
            m_capturing = true;
            return 0;
        }
        int StopCapture() override
        {
            std::lock_guard<std::mutex> lock(m_factory->mutex);
            m_capturing = false;
            return 0;
        }
        void *GetInterface() override { return nullptr; }
        // Under the factory's mutex, as a frame path holds it.
        void push(const QImage &image)
        {
            std::lock_guard<std::mutex> lock(m_factory->mutex);
            // Both are needed: a client may be attached before the capture starts, and the capture
            // may stop while the client is still there.
            if (!m_client || !m_capturing)
                return;
            AVE::VideoCaptureFormat format;
            format.width = image.width();
            format.height = image.height();
            format.strides[0] = int(image.bytesPerLine());
            format.pixel_format = AVE::PIXEL_FORMAT_BGRA32;
            // For a 320x240 picture this is 307200 bytes with a stride of 1280. The call is made
            // with the mutex held, so a stop waits for at most this one frame.
            m_client->OnIncomingCapturedData(reinterpret_cast<const char *>(image.constBits()),
                                             int(image.sizeInBytes()), format, 0, 1000);
            ++m_factory->pushed;
        }

    private:
        PushingFactory *m_factory;
        AVE::VideoCaptureClient *m_client = nullptr;
        bool m_capturing = false;
    };

    AVE::VideoCaptureDevice *Create(const char *) override
    {
        device = new Device(this);
        return device;
    }
    void Destroy(AVE::VideoCaptureDevice *d) override
    {
        // The pushing thread may still hold the pointer it loaded: the object goes once it has
        // stopped.
        std::lock_guard<std::mutex> lock(mutex);
        device = nullptr;
        retired.emplace_back(static_cast<Device *>(d));
    }

    std::mutex mutex;
    // Atomic because the test and the pushing thread read it while the SDK creates and destroys
    // devices.
    std::atomic<Device *> device{nullptr};
    std::atomic<int> pushed{0};
    // Owns the destroyed devices until the factory itself goes, which must be after the pushing
    // thread has been joined.
    std::vector<std::unique_ptr<Device>> retired;
};

} // namespace

// Frames arrive while the channel stops: the stop never waits on the pushing thread.
TEST_F(ZegoAVKitTest, ExternalDeviceFramesPublishAndAStopMidStreamReturns)
{
    PushingFactory factory;
    // The device is created when the channel starts publishing, so the factory has to be in place
    // before that.
    ASSERT_TRUE(VCAP::SetVideoCaptureFactory(&factory, 1));
    login();
    AV::StartPublish2("t1_2", "t1_2", 0, nullptr, 1);
    // No wait here: the device must exist when StartPublish2 returns.
    ASSERT_NE(factory.device.load(), nullptr);
    // The name differs from the logged-in user, so seeing it proves that the pushed picture was
    // published and not one the engine drew itself.
    const QImage picture =
        mediaengine::toImage(*mediaengine::makePatternFrame("shared", 1, 0, 320, 240)).convertToFormat(QImage::Format_ARGB32);
    std::atomic<bool> pushing{true};
    std::thread pusher([&] {
        while (pushing) {
            {
                std::lock_guard<std::mutex> lock(factory.mutex);
                if (!factory.device)
                    continue;
            }
            // Loaded again, since the device may have gone after the check above. The lock is
            // already released because push takes the same mutex, and a device destroyed meanwhile
            // is kept in the retired list.
            if (auto *device = factory.device.load())
                device->push(picture);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    auto viewer = mediaengine::Engine::instance().createPlayer();
    viewer->setStreamKey("t1_2");
    viewer->setRenderWindow(0x778);
    viewer->play();
    EXPECT_TRUE(qortest::waitUntil([&] { return userIn(0x778) == "shared"; }, 10000));
    // The pusher is still running, so the stop competes with it for the factory's mutex and must
    // get through. By its return the factory has been asked to destroy the device.
    EXPECT_TRUE(AV::StopPublish(0, nullptr, 1));
    EXPECT_EQ(factory.device.load(), nullptr);
    pushing = false;
    // Joined before the factory and the picture, which the thread uses by reference, go out of
    // scope.
    pusher.join();
    viewer->release();
    VCAP::SetVideoCaptureFactory(nullptr, 1);
}

// Checks the size and format of the delivered frames and the thread they come on, then the
// bookkeeping of excluded windows.
TEST(ZegoScreenCaptureLibrary, GrabsThePatternAtTheTargetRectOnItsOwnThread)
{
    struct Seen
    {
        std::mutex mutex;
        int width = 0, height = 0, format = 0;
        std::thread::id thread;
    } seen;
    zego_screencapture_init();
    // A lambda without captures converts to the C function pointer; the result structure reaches
    // it through the user data.
    zego_screencapture_reg_captured_frame_available_notify(
        [](const char *, unsigned int, const zego_screencapture_video_frame_format *format, unsigned long long,
           unsigned int, void *user) {
            auto *s = static_cast<Seen *>(user);
            std::lock_guard<std::mutex> lock(s->mutex);
            s->width = format->width;
            s->height = format->height;
            s->format = format->video_pixel_format;
            s->thread = std::this_thread::get_id();
        },
        &seen);
    // Both sides are even and above the minimum of 64, so the frames have exactly this size.
    zego_screencapture_set_target_rect(nullptr, 10, 20, 400, 300);
    zego_screencapture_start_capture();
    EXPECT_TRUE(qortest::waitUntil([&] {
        std::lock_guard<std::mutex> lock(seen.mutex);
        return seen.width == 400 && seen.height == 300 && seen.format == 4;
    }));
    zego_screencapture_stop_capture();
    zego_screencapture_reg_captured_frame_available_notify(nullptr, nullptr);
    zego_screencapture_uninit();
    // Read without the lock, because stopping has joined the capture thread and nothing writes to
    // the structure any more.
    EXPECT_NE(seen.thread, std::this_thread::get_id());

    const std::uint64_t windows[] = {5, 6};
    zego_screencapture_set_excluded_windows(windows, 2, 1);
    EXPECT_EQ(zego_screencapture_test_excluded_count(), 2);
    // The exclusions belong to the process and survive uninit, so the test takes out what it put
    // in.
    zego_screencapture_set_excluded_windows(windows, 2, 0);
    EXPECT_EQ(zego_screencapture_test_excluded_count(), 0);
}

// A custom address decides the key the engine publishes under, while events keep the stream id
// given to StartPublish2. The second half shows how tests force refusals and raise events.
TEST_F(ZegoAVKitTest, ACustomTargetPublishesUnderTheUrlsStreamKeyAndTestsScriptTheAnswers)
{
    login();
    ASSERT_TRUE(AV::SetCustomPublishTarget("rtmp://push.test/live/s7", 0));
    ASSERT_TRUE(AV::StartPublish2("title", "s7_zego", 0, nullptr, 0));
    ASSERT_TRUE(qortest::waitUntil([&] { return live.has("publish s7_zego 0 0"); }));
    const std::vector<std::string> streams = mediaengine::Engine::instance().publishedStreams();
    // Published as "s7", the last part of the address; the stream id must not appear in the
    // engine.
    EXPECT_NE(std::find(streams.begin(), streams.end(), "s7"), streams.end());
    EXPECT_EQ(std::find(streams.begin(), streams.end(), "s7_zego"), streams.end());

    EXPECT_TRUE(AV::SetConfig("audio_encoder_samplerate=48000"));
    // A setting is written as name=value; text without that form is refused.
    EXPECT_FALSE(AV::SetConfig("no setting"));
    EXPECT_TRUE(AV::SetBusinessType(2));
    // Refusals are scripted by function name and hold side by side. The reset below lifts them
    // again without ending the publication.
    TEST::refuse("SetBusinessType");
    TEST::refuse("SetVideoBitrate");
    EXPECT_FALSE(AV::SetBusinessType(2));
    EXPECT_FALSE(AV::SetVideoBitrate(500000, 0));
    TEST::reset();
    EXPECT_TRUE(AV::SetVideoBitrate(500000, 0));

    // Only the channel is given; the event must name the stream being published there.
    TEST::raisePublishState(10001201, 0);
    TEST::raisePublishTargetState(3, "s7_zego", -1);
    TEST::raiseRelayCDNState("s7_zego", "rtmp://cdn.test/live/s7", 2, 0);
    // The relay event is raised last, so once it has arrived the two before it are expected to be
    // there and are checked without waiting.
    EXPECT_TRUE(qortest::waitUntil([&] { return live.has("relay s7_zego 1 rtmp://cdn.test/live/s7 2"); }));
    EXPECT_TRUE(live.has("publish s7_zego 10001201 0"));
    EXPECT_TRUE(live.has("target s7_zego 3 -1"));
}

// Runs through the refused targets first, then switches a running capture from a window to the
// whole screen and follows the change by the name in the pattern.
TEST(ZegoScreenCaptureLibrary, TargetsTheScreenOfAWindowOrALiveWindowShownByItsHandle)
{
    mediaengine::Engine::instance().setUserId("desk1"); // the user the desktop shows
    QWidget window;
    // Registration makes the handle count as an existing window; without it the library would
    // refuse the target.
    const HWND handle = win32::registerWindow(&window, "LMVWindow");
    void *const target = reinterpret_cast<void *>(std::uintptr_t(handle));
    EXPECT_EQ(zego_screencapture_get_window_screen(nullptr), nullptr);
    ASSERT_NE(zego_screencapture_get_window_screen(target), nullptr);
    EXPECT_STREQ(zego_screencapture_get_window_screen(target), "screen0");
    EXPECT_EQ(zego_screencapture_set_target_screen("screen9"), 0);
    // An offset handle stands for a window that does not exist and must be refused.
    EXPECT_EQ(zego_screencapture_set_target_window(reinterpret_cast<void *>(std::uintptr_t(handle + 1000))), 0);

    struct Seen
    {
        std::mutex mutex;
        std::string user;
        int width = 0;
    } seen;
    zego_screencapture_init();
    zego_screencapture_reg_captured_frame_available_notify(
        [](const char *data, unsigned int, const zego_screencapture_video_frame_format *format, unsigned long long,
           unsigned int, void *context) {
            // The image only wraps the library's buffer, which is valid during the call. It is
            // therefore decoded here, and just the name and width are kept.
            const QImage image(reinterpret_cast<const uchar *>(data), format->width, format->height,
                               format->strides[0], QImage::Format_ARGB32);
            const mediaengine::PatternInfo info = mediaengine::decodePattern(image);
            auto *s = static_cast<Seen *>(context);
            std::lock_guard<std::mutex> lock(s->mutex);
            s->user = info.valid ? info.userId : std::string();
            s->width = format->width;
        },
        &seen);
    // Returns a copy made under the lock, since the capture thread rewrites the name with each
    // frame.
    auto shown = [&] {
        std::lock_guard<std::mutex> lock(seen.mutex);
        return seen.user;
    };
    EXPECT_EQ(zego_screencapture_set_target_window(target), 1);
    zego_screencapture_start_capture();
    // A window target shows its handle instead of the engine's user, so the two targets can be
    // told apart.
    EXPECT_TRUE(qortest::waitUntil([&] { return shown() == "window-" + std::to_string(handle); }));
    // Set without stopping: the capture thread picks up the new target in its next round.
    EXPECT_EQ(zego_screencapture_set_target_screen("screen0"), 1);
    EXPECT_TRUE(qortest::waitUntil([&] { return shown() == "desk1"; }));
    zego_screencapture_stop_capture();
    // The handler points at a local structure, so it is cleared before that goes out of scope.
    zego_screencapture_reg_captured_frame_available_notify(nullptr, nullptr);
    zego_screencapture_uninit();
}
