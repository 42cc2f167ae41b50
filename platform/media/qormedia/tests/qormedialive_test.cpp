/*
 * Tests the live capture and player: pictures pushed into the virtual camera come out of a player
 * on a matching URL, and raw camera frames reach a media callback. Callbacks store what they
 * receive behind a mutex or in atomics while the test thread polls with waitUntil. The pushed
 * picture carries a user name that is decoded from the rendered window, so one check covers the
 * path from push to display. Objects are released before their stack-based receivers go out of
 * scope.
 */
#include "media/qormedia/QorMediaLive.h"

#include "media/engine/MediaEngine.h"

#include "SdkFixture.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <vector>

using namespace QorMediaSdk;

namespace {

class LiveEvents : public ICaptureCallback
{
public:
    void OnCaptureEvent(CaptureEvent event, int, void *, void *) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        events.push_back(int(event));
    }
    // Returns a copy, so a test can search it and compare positions without holding the lock while
    // events still arrive.
    std::vector<int> snapshot()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return events;
    }
    std::mutex mutex;
    std::vector<int> events;
};

class LivePlayerEvents : public ILivePlayerCallback
{
public:
    void OnPlayError(int) override {}
    void OnPlayStatus(int status, void *) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        statuses.push_back(status);
    }
    void OnPlayerStaticInfo(PlayMediaStatistics *stats) override
    {
        float total = 0;
        // Takes the first four bytes of the record as a float, which is the total rate for this
        // player, whatever field PlayMediaStatistics declares there.
        std::memcpy(&total, stats, sizeof total);
        totalKbps = total;
    }
    void OnPlayVolume(int) override { ++volumes; }
    bool hasStatus(int status)
    {
        std::lock_guard<std::mutex> lock(mutex);
        return std::find(statuses.begin(), statuses.end(), status) != statuses.end();
    }
    std::mutex mutex;
    std::vector<int> statuses;
    // Atomic because the callback writes these while the test polls them without the mutex.
    std::atomic<float> totalKbps{0};
    std::atomic<int> volumes{0};
};

class QorMediaLiveTest : public SdkFixture
{
};

} // namespace

TEST(QorMediaLive, NothingIsCreatedWhileTheSdkIsStopped)
{
    EXPECT_EQ(CreateLiveCapture(), nullptr);
    EXPECT_EQ(CreateLivePlayer(nullptr, 0, 0, 0, 0), nullptr);
}

// The virtual camera takes pushed I420 pictures; it opens before the (default) microphone.
TEST_F(QorMediaLiveTest, PushedPicturesArePlayedFromTheUrl)
{
    LiveEvents events;
    ILiveCapture *capture = CreateLiveCapture();
    ASSERT_NE(capture, nullptr);
    capture->SetCaptureCallback(&events, nullptr);
    capture->SetMicrophone(nullptr);
    capture->SetCamera(kVirtualCamera);
    capture->SetVideoEncodeParam(320, 240, 15);
    capture->SetVideoSource(LIVE_SOURCE_CAMERA);
    capture->SetPublishUrl("rtmp://live.test/app/pushed_4");
    capture->StartPreview();
    capture->StartPublish();
    // Three events are awaited because the camera, the microphone and the publish start are all
    // looked for below.
    ASSERT_TRUE(qortest::waitUntil([&] { return events.snapshot().size() >= 3; }));
    // The order is compared within one snapshot, since iterators from two separate copies could
    // not be compared.
    const std::vector<int> seen = events.snapshot();
    const auto camera = std::find(seen.begin(), seen.end(), LIVE_EVENT_CAMERA_OPENED);
    const auto microphone = std::find(seen.begin(), seen.end(), LIVE_EVENT_MICROPHONE_OPENED);
    ASSERT_NE(camera, seen.end());
    ASSERT_NE(microphone, seen.end());
    EXPECT_LT(camera - seen.begin(), microphone - seen.begin());
    EXPECT_NE(std::find(seen.begin(), seen.end(), LIVE_EVENT_PUBLISH_STARTED), seen.end());

    // The frame below only points into this picture's planes, so the picture has to stay alive
    // during the push.
    const mediaengine::FramePtr picture = mediaengine::makePatternFrame("pusher", 3, 0, 320, 240);
    MediaFrame frame;
    std::memset(&frame, 0, sizeof frame);
    frame.sourceKind = MEDIA_SOURCE_CAMERA;
    frame.videoFormat = MEDIA_FORMAT_I420;
    frame.width = 320;
    frame.height = 240;
    frame.planes[0] = picture->y.data();
    frame.planes[1] = picture->u.data();
    frame.planes[2] = picture->v.data();
    frame.strides[0] = 320;
    // I420 chroma planes have half the luma width, so the strides are 320 for Y and 160 for U and
    // V.
    frame.strides[1] = picture->chromaWidth();
    frame.strides[2] = picture->chromaWidth();
    EXPECT_EQ(capture->PushVideoFrame(frame), 0);
    // The planes stay valid here, so the refusal can come only from the unknown format number.
    frame.videoFormat = 7;
    EXPECT_EQ(capture->PushVideoFrame(frame), -1);

    LivePlayerEvents playerEvents;
    ILivePlayer *player = CreateLivePlayer(nullptr, 0, 0, 0, 0);
    constexpr WindowHandle kWindow = 0x51;
    player->SetPlayerCallback(&playerEvents);
    player->SetRenderWindow(kWindow, 0, 0, 320, 240);
    // The host and the query differ from the publish URL and only app/pushed_4 matches, so the
    // stream must be found by its key.
    player->SetUrl("rtmp://other.cdn/app/pushed_4?token=1");
    player->Play();
    EXPECT_TRUE(qortest::waitUntil([&] {
        return mediaengine::decodePattern(mediaengine::Engine::instance().renderedFrame(kWindow)).userId == "pusher";
    }));
    EXPECT_TRUE(qortest::waitUntil([&] { return playerEvents.hasStatus(LIVE_PLAY_FIRST_VIDEO_FRAME); }));
    EXPECT_TRUE(qortest::waitUntil([&] { return playerEvents.totalKbps > 0 && playerEvents.volumes > 0; }));
    player->Release();
    capture->Release();
}

TEST_F(QorMediaLiveTest, RawFramesOfTheCameraReachTheMediaCallback)
{
    // The object passes its own address as the user pointer, and the callback compares the two to
    // check that the pointer is handed through unchanged.
    struct Frames : IMediaCallBack
    {
        void OnMediaCallBack(MediaFrame frame, void *user) override
        {
            // Frames count only with a first plane present, so an empty frame cannot satisfy the
            // wait.
            if (frame.sourceKind == MEDIA_SOURCE_CAMERA && user == this && frame.planes[0])
                ++count;
        }
        std::atomic<int> count{0};
    } frames;
    ILiveCapture *capture = CreateLiveCapture();
    capture->SetCamera("camera-0");
    capture->EnableCamera(true);
    capture->SetMediaCallback(&frames, MEDIA_SOURCE_CAMERA, &frames);
    capture->StartPreview();
    EXPECT_TRUE(qortest::waitUntil([&] { return frames.count > 2; }));
    capture->Release();
}
