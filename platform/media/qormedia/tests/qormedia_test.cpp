/*
 * Exercises the SDK's capture and player objects against the engine: device records, two parties
 * playing each other, overlay completion, the call journal, creation without a running SDK, and
 * echo on real audio devices. The event classes collect callbacks under a mutex, and the tests
 * poll them with waitUntil because results arrive asynchronously. Most checks of the picture read
 * the engine's rendered frame and decode the user name drawn into it. Callback receivers live on
 * the test's stack, so captures and players are released before the test returns.
 */
#include "media/qormedia/QorMediaSdk.h"
#include "media/qormedia/QorMediaSdkJournal.h"

#include "media/engine/MediaEngine.h"

#include "PulseAudioDaemon.h"
#include "SdkFixture.h"
#include "TestSupport.h"
#include "ToneShare.h"

#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <vector>

using namespace QorMediaSdk;

namespace {

// Events are kept as plain ints in order of arrival. The mutex lets the test thread search them
// while callbacks are still adding more.
class CaptureEvents : public ICaptureCallback
{
public:
    void OnCaptureEvent(CaptureEvent event, int, void *, void *) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        events.push_back(event);
    }
    void OnCaptureStatistics(const CaptureStatistics *stats) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        lastFrameRate = stats->frameRate;
        ++statistics;
    }
    bool has(int event)
    {
        std::lock_guard<std::mutex> lock(mutex);
        return std::find(events.begin(), events.end(), event) != events.end();
    }
    std::mutex mutex;
    std::vector<int> events;
    float lastFrameRate = 0;
    int statistics = 0;
};

// Keeps statuses and errors apart, so a test waiting for one status is not confused by an error
// code of the same value.
class PlayerEvents : public IPlayerCallback
{
public:
    void OnPlayError(int code) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        errors.push_back(code);
    }
    void OnPlayStatus(int status, void *) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        statuses.push_back(status);
    }
    void OnPlayerStaticInfo(PlayMediaStatistics *stats) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        lastFrameRate = stats->frameRate;
    }
    bool has(int status)
    {
        std::lock_guard<std::mutex> lock(mutex);
        return std::find(statuses.begin(), statuses.end(), status) != statuses.end();
    }
    std::mutex mutex;
    std::vector<int> statuses;
    std::vector<int> errors;
    float lastFrameRate = 0;
};

class QorMediaTest : public SdkFixture
{
};

} // namespace

TEST_F(QorMediaTest, DevicesAreListedAsRecords)
{
    ASSERT_EQ(GetCameraDeviceCount(), 1);
    DeviceInfo info;
    ASSERT_EQ(GetCameraDevice(0, &info), 0);
    EXPECT_STREQ(info.id, "camera-0");
    EXPECT_EQ(info.kind, 1);
    // With one camera listed, index 1 is the first one past the end.
    EXPECT_EQ(GetCameraDevice(1, &info), -1);
    ASSERT_EQ(GetSpeakerDevice(0, &info), 0);
    EXPECT_EQ(info.isDefault, 1);
    EXPECT_EQ(info.kind, 3);
    EXPECT_EQ(SetSpeakerDevice("speaker-0"), 0);
    EXPECT_NE(SetSpeakerDevice("no-speaker"), 0);

    // Both start with values other than the expected ones, so the check passes only if
    // GetSpeakerVolume writes them.
    bool muted = true;
    int volume = 0;
    SetSpeakerVolume(false, 35);
    ASSERT_EQ(GetSpeakerVolume(muted, volume), 0);
    EXPECT_FALSE(muted);
    EXPECT_EQ(volume, 35);
}

TEST_F(QorMediaTest, TeacherAndStudentPlayEachOther)
{
    struct Party
    {
        IRtcCapture *capture = nullptr;
        IRtcPlayer *player = nullptr;
        CaptureEvents captureEvents;
        PlayerEvents playerEvents;
    } teacher, student;
    auto publish = [](Party &party, const char *user, const char *stream) {
        // The user id is set for the whole SDK, not per capture, so it has to be set just before
        // each party's capture is created. The test expects the teacher's picture to keep its name
        // after the id has changed to the student's.
        SetUserId(user);
        party.capture = CreateRtcCapture();
        ASSERT_NE(party.capture, nullptr);
        party.capture->SetCaptureCallback(&party.captureEvents, nullptr);
        party.capture->SetCamera("camera-0");
        party.capture->SetMicrophone("microphone-0");
        party.capture->SetCaptureSize(320, 240, 15);
        party.capture->SetPublishUrl(stream);
        party.capture->StartPreview();
        party.capture->StartPublish();
    };
    auto play = [](Party &party, const char *stream, WindowHandle window) {
        party.player = CreateRtcPlayer(nullptr, 0, 0, 0, 0);
        ASSERT_NE(party.player, nullptr);
        party.player->SetPlayerCallback(&party.playerEvents);
        party.player->SetRenderWindow(window);
        party.player->SetUrl(stream);
        party.player->Play();
    };
    publish(teacher, "teacher", "teacher_1");
    publish(student, "student", "student_1");
    // Each party plays the other's stream. The window numbers are only keys for finding the
    // rendered frame again.
    play(teacher, "student_1", 101);
    play(student, "teacher_1", 202);

    // The sender's user id is read back from the picture itself, which proves that the right
    // stream reached the right window.
    auto userIn = [](WindowHandle window) {
        return mediaengine::decodePattern(mediaengine::Engine::instance().renderedFrame(window)).userId;
    };
    EXPECT_TRUE(qortest::waitUntil([&] { return userIn(101) == "student" && userIn(202) == "teacher"; }, 10000));
    EXPECT_TRUE(qortest::waitUntil([&] { return student.playerEvents.has(PLAY_STATUS_VIDEO_RENDERING); }, 10000));
    EXPECT_TRUE(teacher.captureEvents.has(CAPTURE_EVENT_CAMERA_OPENED));
    EXPECT_TRUE(teacher.captureEvents.has(CAPTURE_EVENT_PUBLISH_STARTED));
    EXPECT_TRUE(qortest::waitUntil([&] {
        // The frame rate is a plain float written by the callback, so it is read under the same
        // mutex.
        std::lock_guard<std::mutex> lock(teacher.captureEvents.mutex);
        return teacher.captureEvents.lastFrameRate > 0;
    }, 10000));

    for (Party *party : {&teacher, &student}) {
        // The event objects belong to this scope, so both SDK objects must be released before the
        // parties are destroyed.
        party->player->Release();
        party->capture->Release();
    }
}

TEST_F(QorMediaTest, OverlayFinishesAndNothingArrivesAfterRelease)
{
    CaptureEvents events;
    IRtcCapture *capture = CreateRtcCapture();
    capture->SetCaptureCallback(&events, nullptr);
    OverlayInfo overlay;
    // Zeroing the record gives the fields that are not set below a defined value and terminates
    // the path.
    std::memset(&overlay, 0, sizeof overlay);
    std::strcpy(overlay.path, "/tmp/ring.wav");
    overlay.factor = 1.0f;
    const int id = capture->AddOverlay(&overlay);
    EXPECT_GT(id, 0);
    capture->StartPreview();
    EXPECT_TRUE(qortest::waitUntil([&] { return events.has(CAPTURE_EVENT_OVERLAY_FILE_COMPLETION); }, 10000));
    capture->Release();
    // The count is taken after Release, so an event that came during the release is still allowed,
    // and only later ones fail the test.
    const std::size_t seen = [&] {
        std::lock_guard<std::mutex> lock(events.mutex);
        return events.events.size();
    }();
    // One engine tick delivers an injected event to every capture: once a live one has it, the
    // released one would have had it too.
    CaptureEvents marker;
    IRtcCapture *live = CreateRtcCapture();
    live->SetCaptureCallback(&marker, nullptr);
    mediaengine::Control::injectCaptureEvent("", mediaengine::CaptureEvent::CameraOpenFailed);
    ASSERT_TRUE(qortest::waitUntil([&] { return marker.has(CAPTURE_EVENT_CAMERA_OPEN_FAILED); }, 10000));
    live->Release();
    std::lock_guard<std::mutex> lock(events.mutex);
    EXPECT_EQ(events.events.size(), seen);
}

TEST_F(QorMediaTest, JournalRecordsObjectCalls)
{
    // Removes the calls already journaled, so the comparison below sees this test's calls alone.
    clearJournal();
    IRtcPlayer *player = CreateRtcPlayer(nullptr, 0, 0, 0, 0);
    player->SetScaleMode(1);
    player->SetUrl(nullptr);
    player->Release();
    // The null URL is journaled as an empty argument, which leaves the space after SetUrl.
    const std::vector<std::string> expected{"CreateRtcPlayer", "SetScaleMode 1", "SetUrl ", "Release"};
    EXPECT_EQ(journal(), expected);
}

// Uses no fixture, because SetUp would start the SDK that this test needs stopped.
TEST(QorMediaStart, NoObjectsWithoutARunningSdk)
{
    EXPECT_EQ(CreateRtcCapture(), nullptr);
    EXPECT_EQ(CreateRtcPlayer(nullptr, 0, 0, 0, 0), nullptr);
    mediaengine::Control::setStartFails(true);
    EXPECT_FALSE(InitMediaSdk());
    // Takes back the forced start failure so that later tests can start the SDK.
    mediaengine::Control::reset();
}

// The SDK on the machine's devices (a PulseAudio server of the test's own with a sine microphone
// and a null speaker): the echo playback of a capture is heard on the chosen speaker.
TEST(QorMediaSystemDevices, EchoPlaybackOfACaptureIsHeardOnTheSpeakerUntilMuted)
{
    qortest::PulseAudioDaemon daemon;
    ASSERT_TRUE(daemon.isRunning()) << daemon.log().toStdString();
    mediaengine::Engine::instance().setDeviceSettings({true, false});
    mediaengine::Control::reset();
    ASSERT_TRUE(InitMediaSdk());
    // Measures how much of the recorded speaker output is the 440 Hz tone. Only the tail of the
    // 700 ms recording is used.
    const auto sine = [&] {
        return qortest::toneShare(daemon.record(qortest::PulseAudioDaemon::kSinkMonitor, 700).right(48000), 440);
    };
    EXPECT_EQ(SetSpeakerDevice(qortest::PulseAudioDaemon::kSink), 0);
    IRtcCapture *capture = CreateRtcCapture();
    capture->SetMicrophone(qortest::PulseAudioDaemon::kSource);
    capture->StartPreview();
    // Waits until the microphone delivers sound. Without this, the silence checked next could just
    // mean that the capture had not started.
    EXPECT_TRUE(qortest::waitUntil([&] { return capture->GetCaptureVolume() > 50; }, 10000));
    double share = 0;
    EXPECT_LT(share = sine(), 0.05) << "the preview alone plays nothing";
    capture->MuteEchoPlayback(false);
    // Each poll records afresh, and the last share is kept so that a failure message can show it.
    EXPECT_TRUE(qortest::waitUntil([&] { return (share = sine()) > 0.8; }, 10000)) << share;
    capture->MuteEchoPlayback(true);
    EXPECT_TRUE(qortest::waitUntil([&] { return (share = sine()) < 0.05; }, 10000)) << share;
    capture->Release();
    UnInitMediaSdk();
    // The engine is shared by the whole process, so the device settings are put back for the tests
    // that follow.
    mediaengine::Engine::instance().setDeviceSettings({});
    mediaengine::Control::reset();
}
