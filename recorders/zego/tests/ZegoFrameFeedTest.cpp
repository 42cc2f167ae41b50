// The frame feed from the screen-capture thread to the SDK's client: the format handed on, the
// size-change log, and a client released while frames are in delivery.
#include "TestSupport.h"
#include "ZegoRecordAdapter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Notes what reaches it and whether a frame ever met its release.
class RecordingClient : public AVE::VideoCaptureClient
{
public:
    // Only sets flags and frees nothing: the client lives on the test's stack and is inspected
    // after its release.
    void Destroy() override
    {
        if (inDelivery)
            metRelease = true;
        destroyed = true;
    }
    void OnIncomingCapturedData(const char *, int length, const AVE::VideoCaptureFormat &format, unsigned long long,
                                unsigned int) override
    {
        inDelivery = true;
        if (destroyed)
            afterRelease = true;
        {
            std::lock_guard<std::mutex> lock(mutex);
            formats.push_back(format);
            lengths.push_back(length);
        }
        std::this_thread::yield(); // widens the window in which a release would meet the frame
        ++frames;
        inDelivery = false;
    }
    void OnError(const char *) override {}
    void SetFillMode(int mode) override { fillMode = mode; }

    std::atomic<bool> inDelivery{false}, metRelease{false}, afterRelease{false}, destroyed{false};
    std::atomic<int> frames{0};
    // Starts at -1 so that the expected 0 can only come from a call of SetFillMode.
    std::atomic<int> fillMode{-1};
    std::mutex mutex;
    std::vector<AVE::VideoCaptureFormat> formats;
    std::vector<int> lengths;
};

// The strides 11, 12 and 13 differ from each other and from zero, so a test can tell which planes'
// strides were handed on and which were cleared. The first is four bytes per pixel: width 64 gives
// 256.
zego_screencapture_video_frame_format frameFormat(int width, int height, int pixelFormat)
{
    zego_screencapture_video_frame_format f{};
    f.width = width;
    f.height = height;
    f.strides[0] = width * 4;
    f.strides[1] = 11;
    f.strides[2] = 12;
    f.strides[3] = 13;
    f.rotation = 90;
    f.video_pixel_format = pixelFormat;
    return f;
}

// Calls the adapter on the caller's thread, so a client has the frame by the time this returns.
// The same 16384 bytes go with every format, so the length does not follow the frame's size.
void feed(recorder::ZegoRecordAdapter &adapter, const zego_screencapture_video_frame_format &f)
{
    static const std::vector<char> bytes(64 * 64 * 4, '\x7f');
    recorder::ZegoRecordAdapter::OnScreenCaptureData(bytes.data(), unsigned(bytes.size()), &f, 5, 1000, &adapter);
}

} // namespace

TEST(ZegoFrameFeed, FramesPassInPlaceWithTheirFormatOnlyWhileTheSdkHoldsAClient)
{
    {
        // The remembered size is process-wide: start from one no case below uses.
        recorder::ZegoRecordAdapter other;
        RecordingClient primer;
        other.AllocateAndStart(&primer);
        // Without this a 64x64 frame from another test in the process could be the remembered
        // size, and the 64x64 line counted below would not be logged.
        feed(other, frameFormat(1, 1, 4));
        other.StopAndDeAllocate();
    }
    qortest::LogCapture log;
    recorder::ZegoRecordAdapter adapter;
    RecordingClient client;
    feed(adapter, frameFormat(64, 64, 4)); // no client yet: dropped, no log line
    EXPECT_FALSE(log.contains("OnScreenCaptureData"));
    // Null data, format and context together must simply be survived.
    recorder::ZegoRecordAdapter::OnScreenCaptureData(nullptr, 0, nullptr, 0, 0, nullptr);

    adapter.AllocateAndStart(&client);
    EXPECT_EQ(client.fillMode, 0);
    // The result is a void pointer, so it must already point at the SupportsVideoCapture base,
    // whose address differs from that of the adapter's other bases.
    EXPECT_EQ(adapter.GetInterface(), static_cast<AVE::SupportsVideoCapture *>(&adapter));
    EXPECT_EQ(adapter.Create("any"), &adapter);
    EXPECT_EQ(adapter.GetBufferType(), 1);
    EXPECT_EQ(adapter.StartCapture(), 0);

    feed(adapter, frameFormat(64, 64, 4));
    feed(adapter, frameFormat(64, 64, 4));
    feed(adapter, frameFormat(32, 16, 1));
    // Fatal, because the lines below index into the list.
    ASSERT_EQ(client.formats.size(), 3u);
    const AVE::VideoCaptureFormat &bgra = client.formats[0];
    EXPECT_EQ(bgra.width, 64);
    EXPECT_EQ(bgra.strides[0], 256);
    // Pixel format 4 is packed: its one plane keeps 256 and the 11, 12 and 13 become 0. Format 1
    // is planar and keeps 11 and 12, and only the fourth stride is cleared.
    EXPECT_EQ(bgra.strides[1], 0);
    EXPECT_EQ(bgra.strides[2], 0);
    EXPECT_EQ(bgra.strides[3], 0);
    EXPECT_EQ(bgra.rotation, 90);
    EXPECT_EQ(bgra.pixel_format, AVE::PIXEL_FORMAT_BGRA32);
    const AVE::VideoCaptureFormat &planar = client.formats[2];
    EXPECT_EQ(planar.strides[1], 11);
    EXPECT_EQ(planar.strides[2], 12);
    EXPECT_EQ(planar.strides[3], 0);
    EXPECT_EQ(client.lengths[0], 64 * 64 * 4);
    // One line per size change, at its first frame.
    EXPECT_EQ(log.messages().filter("curWidth=64,curHeight=64").size(), 1);
    EXPECT_TRUE(log.contains("preWidth=64,preHeight=64,curWidth=32,curHeight=16"));

    adapter.StopAndDeAllocate();
    EXPECT_TRUE(client.destroyed);
    feed(adapter, frameFormat(64, 64, 4));
    EXPECT_EQ(client.frames, 3);
}

TEST(ZegoFrameFeed, AClientReleasedMidStreamMeetsNoFrame)
{
    recorder::ZegoRecordAdapter adapter;
    // One adapter serves twenty clients in turn, so each round also shows that a new client can be
    // taken after a release.
    for (int round = 0; round < 20; ++round) {
        RecordingClient client;
        adapter.AllocateAndStart(&client);
        std::atomic<bool> running{true};
        std::atomic<int> fed{0};
        std::thread capture([&] {
            const zego_screencapture_video_frame_format f = frameFormat(64, 64, 4);
            while (running) {
                feed(adapter, f);
                ++fed;
            }
        });
        // The release has to land in a running stream, not before its first frame.
        ASSERT_TRUE(qortest::waitUntil([&] { return client.frames >= 5; }));
        adapter.StopAndDeAllocate();
        // Frames keep coming after the release: they are dropped, none reaches the client.
        const int after = fed;
        ASSERT_TRUE(qortest::waitUntil([&] { return fed > after + 50; }));
        running = false;
        // The thread uses this round's locals by reference, so it ends before they go; the flags
        // are final from here on.
        capture.join();
        EXPECT_FALSE(client.metRelease) << round;
        EXPECT_FALSE(client.afterRelease) << round;
    }
}
