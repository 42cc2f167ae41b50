/*
 * Drives the shared TRTC cloud through its public calls and checks the callbacks, the pictures and
 * the call journal that follow. The fixture resets the engine and the cloud around each test and
 * registers a recorder, which turns callbacks into short texts such as "join student". Answers
 * arrive later, so tests make a call, wait until the expected text is recorded, and then check the
 * state. Other room members are played by publishers made directly on the media engine. The
 * TRTCTEST and Control calls inject faults or expose inner state, and their effects last until the
 * next reset.
 */
#include "media/engine/FramePattern.h"
#include "media/engine/MediaEngine.h"
#include "media/trtc/TRTCCloud.h"
#include "media/trtc/TRTCCloudJournal.h"

#include "LevelLog.h"
#include "SystemDevicesSuite.h"
#include "TestSupport.h"


#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

namespace {

// Copies everything a callback hands over, and keeps one raw pointer to show it is spoilt later.
class RecordingCallback : public trtc::ITRTCCloudCallback
{
public:
    // A positive result varies from run to run, so it is folded to 1: 35 becomes "enter 1", while
    // -3301 stays "enter -3301" and keeps its code.
    void onEnterRoom(int result) override { add("enter " + std::to_string(result > 0 ? 1 : result)); }
    void onExitRoom(int reason) override { add("exit " + std::to_string(reason)); }
    void onRemoteUserEnterRoom(const char *userId) override
    {
        // Locks and pushes by hand, because add() takes this same mutex, which is not recursive,
        // and would deadlock here.
        std::lock_guard<std::mutex> lock(mutex);
        // Stores the address alone. The text itself is copied on the next line, while the callback
        // is still running.
        keptPointer = userId;
        events.push_back(std::string("join ") + userId);
    }
    void onRemoteUserLeaveRoom(const char *userId, int) override { add(std::string("leave ") + userId); }
    void onUserVideoAvailable(const char *userId, bool on) override
    {
        add(std::string("video ") + userId + (on ? " 1" : " 0"));
    }
    void onUserSubStreamAvailable(const char *userId, bool on) override
    {
        add(std::string("sub ") + userId + (on ? " 1" : " 0"));
    }
    void onStatistics(const TRTCStatistics &s) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        ++statistics;
        // Members with a frame rate of 0 are skipped, so a name in remoteWithFrames means video
        // was really counted. A name is added again with every report that shows frames.
        for (std::uint32_t i = 0; i < s.remoteStatisticsArraySize; ++i)
            if (s.remoteStatisticsArray[i].frameRate > 0)
                remoteWithFrames.push_back(s.remoteStatisticsArray[i].userId);
    }
    void onError(TXLiteAVError code, const char *msg, void *) override
    {
        add("error " + std::to_string(code) + " " + msg);
    }
    void onTestMicVolume(std::uint32_t volume) override
    {
        // The event leaves out the level so that has() can match it exactly; the value goes to
        // testLevels for the tests that judge it.
        add("mic-level");
        testLevels.add(int(volume));
    }
    void onFirstVideoFrame(const char *userId, TRTCVideoStreamType type, int width, int height) override
    {
        // Gives for example "first student 0 320x180". An empty user id leaves two spaces in a
        // row, as in "first  0 ", which the tests search for.
        add(std::string("first ") + userId + " " + std::to_string(int(type)) + " " + std::to_string(width) + "x"
            + std::to_string(height));
    }
    // Counts events that begin with the prefix: rfind with position 0 can match at the start
    // alone. "first student" thus counts a first picture of any size, but would also count a user
    // named "student2".
    int count(const std::string &prefix)
    {
        std::lock_guard<std::mutex> lock(mutex);
        return int(std::count_if(events.begin(), events.end(),
                                 [&](const std::string &e) { return e.rfind(prefix, 0) == 0; }));
    }

    void add(const std::string &event)
    {
        std::lock_guard<std::mutex> lock(mutex);
        events.push_back(event);
    }
    // Compares the whole text, so "enter 1" is not found in "enter -100". Events are not used up
    // by a match: waiting a second time for the same text succeeds at once unless the list was
    // cleared or count() is used.
    bool has(const std::string &event)
    {
        std::lock_guard<std::mutex> lock(mutex);
        return std::find(events.begin(), events.end(), event) != events.end();
    }
    // Guards the event list, remoteWithFrames, keptPointer and the statistics counter, which
    // callbacks change while the test thread reads them. A test that reads these fields directly
    // takes it itself. It must not be held while calling has(), count() or add().
    std::mutex mutex;
    std::vector<std::string> events;
    std::vector<std::string> remoteWithFrames;
    // May point at memory that is no longer valid once onRemoteUserEnterRoom has returned; it
    // exists for the one test that looks at what became of it.
    const char *keptPointer = nullptr;
    int statistics = 0;
    qortest::LevelLog testLevels;
};

// GoogleTest builds a new fixture for each test, so the recorded events start empty, while the
// cloud and the engine are shared by the process and must be reset by hand.
class TrtcCloudTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mediaengine::Control::reset();
        cloud = getTRTCShareInstance();
        ASSERT_NE(cloud, nullptr);
        TRTCTEST::reset();
        // Several tests wait for statistics, one of them for three reports, so this cycle decides
        // how long they take.
        TRTCTEST::setStatisticsCycle(100);
        cloud->addCallback(&callback);
    }
    void TearDown() override
    {
        // The recorder is a member of the fixture and dies with it, so it is unregistered while
        // the cloud still exists.
        cloud->removeCallback(&callback);
        destroyTRTCShareInstance();
        mediaengine::Control::reset();
    }
    // Asks to enter and returns without waiting; the caller waits for the "enter" event before
    // relying on the room.
    void enter(const char *business, const char *user = "teacher")
    {
        TRTCParams params;
        params.sdkAppId = 1400;
        params.userId = user;
        params.userSig = "sig";
        // The largest 32-bit number, the same for every room here. The tests tell rooms apart by
        // the strGroupId in the business information.
        params.roomId = 0xFFFFFFFFu;
        params.role = 20;
        params.businessInfo = business;
        cloud->enterRoom(params, 0);
    }
    trtc::ITRTCCloud *cloud = nullptr;
    RecordingCallback callback;
};

} // namespace

// A group id must be a JSON string: the number 7 is refused like text that is not JSON or an
// object without the key, and no room is then current.
TEST_F(TrtcCloudTest, EntersTheGroupOfTheBusinessInformationAndRefusesABadOne)
{
    const struct
    {
        const char *business;
        const char *answer;
        const char *room;
    } cases[] = {
        {R"({"strGroupId": "class-7"})", "enter 1", "class-7"},
        {R"({"strGroupId": 7})", "enter -3301", ""},
        {"not json", "enter -3301", ""},
        {R"({"other": "x"})", "enter -3301", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.business);
        // Three cases expect the same "enter -3301" and all expect "exit 0"; without clearing, an
        // earlier case's events would satisfy the later ones.
        callback.events.clear();
        enter(c.business);
        EXPECT_TRUE(qortest::waitUntil([&] { return callback.has(c.answer); }));
        EXPECT_EQ(TRTCTEST::currentRoom(), c.room);
        // Leaving is answered with "exit 0" even after a refused entry, so this step is the same
        // for every case.
        cloud->exitRoom();
        EXPECT_TRUE(qortest::waitUntil([&] { return callback.has("exit 0"); }));
    }
}

TEST_F(TrtcCloudTest, AnotherMemberIsAnnouncedSeenAndGoesAway)
{
    enter(R"({"strGroupId": "r1"})");
    ASSERT_TRUE(qortest::waitUntil([&] { return callback.has("enter 1"); }));

    auto student = mediaengine::Engine::instance().createPublisher();
    student->setUserId("student");
    student->setCamera("camera-0");
    // The key is made of the room, the user and "main". It has to fit the room entered above and
    // the user id for the cloud's remote view to find this stream.
    student->setPublishKey("trtc-r1-student-main");
    student->startPreview();
    student->startPublish();
    mediaengine::Engine::instance().setRoomMember("r1", "student", mediaengine::MainVideo | mediaengine::MainAudio);
    ASSERT_TRUE(qortest::waitUntil([&] { return callback.has("video student 1"); }));
    // Checked without waiting: the join has to be announced before the member's video.
    EXPECT_TRUE(callback.has("join student"));
#if !defined(__SANITIZE_ADDRESS__)
    // Reading the kept pointer is the fault a queuing relay would make; the address sanitizer
    // stops at that read by design, so the check runs in the plain build only.
    {
        std::lock_guard<std::mutex> lock(callback.mutex);
        // The SDK's memory was reused once the callback returned.
        EXPECT_STRNE(callback.keptPointer, "student");
    }
#endif

    // Not a real window, just a number under which the engine is asked for the rendered picture.
    const auto window = reinterpret_cast<TXView>(std::uintptr_t(0x5151));
    cloud->startRemoteView("student", window);
    EXPECT_TRUE(qortest::waitUntil([] {
        // The picture carries its sender's id, so this proves that the student's stream is shown
        // and not merely that something was drawn. The null check comes first because there may be
        // no picture yet.
        const QImage frame = mediaengine::Engine::instance().renderedFrame(0x5151);
        return !frame.isNull() && mediaengine::decodePattern(frame).userId == "student";
    }));
    EXPECT_TRUE(qortest::waitUntil([&] {
        std::lock_guard<std::mutex> lock(callback.mutex);
        return std::find(callback.remoteWithFrames.begin(), callback.remoteWithFrames.end(), "student")
               != callback.remoteWithFrames.end();
    }));

    // The new flags replace the old ones as a whole: MainVideo is missing, so the camera video
    // goes off, and SubVideo is new, so the sub stream comes on.
    mediaengine::Engine::instance().setRoomMember("r1", "student", mediaengine::MainAudio | mediaengine::SubVideo);
    EXPECT_TRUE(qortest::waitUntil([&] { return callback.has("video student 0") && callback.has("sub student 1"); }));
    mediaengine::Engine::instance().removeRoomMember("r1", "student");
    EXPECT_TRUE(qortest::waitUntil([&] { return callback.has("leave student"); }));
    // The member left with the sub stream still on; its end must have been announced by the time
    // the leave is seen.
    EXPECT_TRUE(callback.has("sub student 0"));
    student->release();
}

TEST_F(TrtcCloudTest, ExitCanBeHeldAndFaultsAreRaised)
{
    enter(R"({"strGroupId": "r2"})");
    ASSERT_TRUE(qortest::waitUntil([&] { return callback.has("enter 1"); }));
    TRTCTEST::holdExit(true);
    cloud->exitRoom();
    TRTCTEST::raiseError(-1301, "camera busy");
    // Tasks run in order: the error comes after any exit answer would have.
    ASSERT_TRUE(qortest::waitUntil([&] { return callback.has("error -1301 camera busy"); }));
    EXPECT_FALSE(callback.has("exit 0"));
    // The room is given up at once, although the answer to the exit is still held back.
    EXPECT_EQ(TRTCTEST::currentRoom(), "");

    // The injected code replaces the normal result. It differs from the "enter 1" already
    // recorded, so the wait below cannot be met by the first entry.
    TRTCTEST::setEnterResult(-100);
    enter(R"({"strGroupId": "r2"})");
    EXPECT_TRUE(qortest::waitUntil([&] { return callback.has("enter -100"); }));
}

TEST_F(TrtcCloudTest, AnEngineDeviceFailureIsTheSdksErrorWithItsCode)
{
    enter(R"({"strGroupId": "r3"})");
    ASSERT_TRUE(qortest::waitUntil([&] { return callback.has("enter 1"); }));
    // The test expects the code to pass through unchanged and the device id to end the message.
    mediaengine::Control::raiseDeviceError(mediaengine::DeviceKind::Speaker, "speaker-0", -1321);
    EXPECT_TRUE(qortest::waitUntil([&] { return callback.has("error -1321 device error: speaker-0"); }));
}

TEST_F(TrtcCloudTest, MicrophoneTestSendsLevels)
{
    // No room is entered: the microphone test has to work without one.
    cloud->startMicDeviceTest(50);
    EXPECT_TRUE(qortest::waitUntil([&] { return callback.has("mic-level"); }));
    cloud->stopMicDeviceTest();
    const auto journal = TRTCTEST::journal();
    EXPECT_NE(std::find(journal.begin(), journal.end(), "startMicDeviceTest 50"), journal.end());
}

// The cloud on the machine's devices: a PulseAudio server of the test's own with a sine microphone.
using TrtcSystemDevicesTest = qortest::SystemDevicesSuite<TrtcCloudTest>;

TEST_F(TrtcSystemDevicesTest, TheMicrophoneTestReportsTheSinesLevelAtItsInterval)
{
    cloud->setCurrentMicDevice(qortest::PulseAudioDaemon::kSource);
    cloud->startMicDeviceTest(300);
    // Five levels give at least four gaps to measure.
    ASSERT_TRUE(qortest::waitUntil([&] { return callback.testLevels.levels().size() >= 5; }, 10000));
    const auto levels = callback.testLevels.levels();
    // The interval asked for is 300 ms; 250 leaves room for timer jitter. Only gaps that are too
    // short fail, since a busy machine may delay a level.
    for (std::size_t i = 1; i < levels.size(); ++i)
        EXPECT_GE(levels[i].atMs - levels[i - 1].atMs, 250) << "level " << i;
    EXPECT_TRUE(qortest::waitUntil([&] { return callback.testLevels.levels().back().value > 50; }, 10000))
        << "a full-scale sine, level " << callback.testLevels.levels().back().value;
    // The mixer's mute is silence in the level.
    daemon().pactl({"set-source-mute", qortest::PulseAudioDaemon::kSource, "1"});
    EXPECT_TRUE(qortest::waitUntil([&] { return callback.testLevels.levels().back().value == 0; }, 10000));
    // Lifts the mute again, so the source is not left silent.
    daemon().pactl({"set-source-mute", qortest::PulseAudioDaemon::kSource, "0"});
    cloud->stopMicDeviceTest();
}

TEST_F(TrtcCloudTest, FirstFramesOfTheLocalCameraAndOfEachRemoteViewAreAnnouncedOnce)
{
    enter(R"({"strGroupId": "r3"})");
    ASSERT_TRUE(qortest::waitUntil([&] { return callback.has("enter 1"); }));
    cloud->startLocalPreview(nullptr);
    // The local camera's first picture carries an empty user id.
    ASSERT_TRUE(qortest::waitUntil([&] { return callback.count("first  0 ") == 1; }));

    auto student = mediaengine::Engine::instance().createPublisher();
    student->setUserId("student");
    student->setCamera("camera-0");
    // Fixes the picture size, so that the exact text "first student 0 320x180" can be expected
    // below.
    student->setCaptureSize(320, 180, 15);
    student->setPublishKey("trtc-r3-student-main");
    student->startPreview();
    student->startPublish();
    mediaengine::Engine::instance().setRoomMember("r3", "student", mediaengine::MainVideo);
    ASSERT_TRUE(qortest::waitUntil([&] { return callback.has("video student 1"); }));
    const auto window = reinterpret_cast<TXView>(std::uintptr_t(0x5252));
    cloud->startRemoteView("student", window);
    ASSERT_TRUE(qortest::waitUntil([&] { return callback.has("first student 0 320x180"); }));
    // Later pictures and statistics announce nothing more; a new view announces its first again.
    ASSERT_TRUE(qortest::waitUntil([&] {
        std::lock_guard<std::mutex> lock(callback.mutex);
        return callback.statistics >= 3;
    }));
    // At least three statistics reports have passed since, time enough for a repeated announcement
    // to show up.
    EXPECT_EQ(callback.count("first student"), 1);
    EXPECT_EQ(callback.count("first  0 "), 1);
    cloud->stopRemoteView("student");
    cloud->startRemoteView("student", window);
    // The count is 2 because the first view's event is still in the list.
    EXPECT_TRUE(qortest::waitUntil([&] { return callback.count("first student") == 2; }));
    student->release();
}

namespace {

// Adds the relay's answers to the same event list as the room events, so a test can wait for both
// on one object.
class CdnCallback : public RecordingCallback
{
public:
    void onStartPublishCDNStream(int code, const char *) override { add("cdn-start " + std::to_string(code)); }
    void onStopPublishCDNStream(int code, const char *) override { add("cdn-stop " + std::to_string(code)); }
};

} // namespace

TEST_F(TrtcCloudTest, CdnRelayPublishesTheScreenUnderTheUrlsStreamKey)
{
    CdnCallback cdn;
    cloud->addCallback(&cdn);
    TRTCPublishCDNParam param;
    param.appId = 1252;
    param.bizId = 3891;
    // The stream key is the last path part without the query, here "u7_1", which the player below
    // subscribes to.
    param.url = "rtmp://push.example/live/u7_1?txSecret=x";
    // Out of a room the relay is refused.
    cloud->startPublishCDNStream(param);
    ASSERT_TRUE(qortest::waitUntil([&] { return cdn.has("cdn-start -102079"); }));
    EXPECT_EQ(TRTCTEST::cdnStream(), "");

    // The user id is chosen to be recognised later in the relayed picture.
    enter(R"({"strGroupId": "rec-room"})", "recorder");
    ASSERT_TRUE(qortest::waitUntil([&] { return cdn.has("enter 1"); }));
    cloud->startScreenCapture(nullptr, TRTCVideoStreamTypeBig, nullptr);
    // The relayed picture must come out at this 320x240, which the frame size check below relies
    // on.
    cloud->callExperimentalAPI(
        R"({"api":"setVideoEncodeParamEx","params":{"streamType":2,"videoWidth":320,"videoHeight":240,"videoFps":15,"videoBitrate":480}})");
    cloud->startPublishCDNStream(param);
    ASSERT_TRUE(qortest::waitUntil([&] { return cdn.has("cdn-start 0"); }));
    EXPECT_EQ(TRTCTEST::cdnStream(), mediaengine::streamKeyOf(param.url));

    // An independent player fetches the stream by its key, so the test sees what a viewer of the
    // relay would see.
    auto player = mediaengine::Engine::instance().createPlayer();
    player->setRenderWindow(0x5252);
    player->setStreamKey("u7_1");
    player->play();
    ASSERT_TRUE(qortest::waitUntil([] { return !mediaengine::Engine::instance().renderedFrame(0x5252).isNull(); }));
    const QImage frame = mediaengine::Engine::instance().renderedFrame(0x5252);
    EXPECT_EQ(frame.size(), QSize(320, 240));
    EXPECT_EQ(mediaengine::decodePattern(frame).userId, "recorder");
    // The picture names its target: a window, then the screen again.
    const auto shown = [] { return mediaengine::decodePattern(mediaengine::Engine::instance().renderedFrame(0x5252)).userId; };
    TRTCScreenCaptureSourceInfo source;
    source.type = TRTCScreenCaptureSourceTypeWindow;
    // 0x77 is 119 in decimal, hence the "window-119" expected in the picture.
    source.sourceId = 0x77;
    cloud->selectScreenCaptureTarget(source, RECT{}, TRTCScreenCaptureProperty{});
    EXPECT_TRUE(qortest::waitUntil([&] { return shown() == "window-119"; })) << shown();
    source.type = TRTCScreenCaptureSourceTypeScreen;
    source.sourceId = 1;
    cloud->selectScreenCaptureTarget(source, RECT{}, TRTCScreenCaptureProperty{});
    EXPECT_TRUE(qortest::waitUntil([&] { return shown() == "recorder"; })) << shown();

    cloud->stopPublishCDNStream();
    ASSERT_TRUE(qortest::waitUntil([&] { return cdn.has("cdn-stop 0"); }));
    EXPECT_EQ(TRTCTEST::cdnStream(), "");
    player->release();

    // An injected refusal is answered once and starts nothing.
    TRTCTEST::setPublishCDNResult(-1);
    // The cloud is still in the room, so this refusal comes from the injected result. has()
    // compares whole texts, so the earlier "cdn-start -102079" is not mistaken for "cdn-start -1".
    cloud->startPublishCDNStream(param);
    ASSERT_TRUE(qortest::waitUntil([&] { return cdn.has("cdn-start -1"); }));
    EXPECT_EQ(TRTCTEST::cdnStream(), "");
    // The recorder is a local object, so it must be unregistered before the test returns.
    cloud->removeCallback(&cdn);
}

TEST_F(TrtcCloudTest, TheRoomParametersCarryTheStreamId)
{
    // Filled in by hand because enter() sets no stream id.
    TRTCParams params;
    params.sdkAppId = 1400;
    params.userId = "recorder";
    params.roomId = 0xFFFFFFFFu;
    params.role = 20;
    params.streamId = "rec-room_streamID";
    params.businessInfo = R"({"strGroupId": "rec-room"})";
    cloud->enterRoom(params, 0);
    // Read with no wait, so the call must be in the journal by the time enterRoom returns.
    const auto journal = TRTCTEST::journal();
    ASSERT_FALSE(journal.empty());
    // The room number has to appear unsigned, as 4294967295 and not -1, and the stream id closes
    // the line.
    EXPECT_EQ(journal.back(), R"(enterRoom 1400 recorder 4294967295 20 0 {"strGroupId": "rec-room"} 0 rec-room_streamID)");
}

TEST_F(TrtcCloudTest, ExperimentalCallsAreReadAsJson)
{
    cloud->callExperimentalAPI(R"({"api":"enableAudioAGC","params":{"enable":0,"level":0}})");
    // Each parameter is kept as "name=value" under the name of its call.
    EXPECT_EQ(TRTCTEST::experimental("enableAudioAGC"), (std::vector<std::string>{"enable=0", "level=0"}));
    cloud->callExperimentalAPI(R"({"api":"setWindowCaptureStrategy","params":{"strategy":1}})");
    EXPECT_EQ(TRTCTEST::experimental("setWindowCaptureStrategy"), (std::vector<std::string>{"strategy=1"}));
    // Malformed texts are logged and taken for nothing.
    for (const char *bad : {"{\"api\":\"setVideoEncodeParamEx\"", "[1,2]", R"({"params":{"streamType":2}})", ""}) {
        SCOPED_TRACE(bad);
        cloud->callExperimentalAPI(bad);
        // The bad texts are an unclosed object, an array, an object without "api" and an empty
        // text. None may leave parameters under this name, not even the first, which does spell it
        // out.
        EXPECT_TRUE(TRTCTEST::experimental("setVideoEncodeParamEx").empty());
    }
    cloud->callExperimentalAPI(nullptr);
    EXPECT_TRUE(TRTCTEST::experimental("setVideoEncodeParamEx").empty());
}

TEST_F(TrtcCloudTest, TheDeviceManagerChoosesTheSameDevicesAsThePerKindCalls)
{
    trtc::ITXDeviceManager *devices = cloud->getDeviceManager();
    ASSERT_NE(devices, nullptr);
    for (TRTCDeviceType type : {TRTCDeviceTypeCamera, TRTCDeviceTypeMic, TRTCDeviceTypeSpeaker}) {
        trtc::ITRTCDeviceCollection *list = devices->getDevicesList(type);
        // The same list is fetched through the call for that kind of device, to compare the two
        // ways.
        trtc::ITRTCDeviceCollection *direct = type == TRTCDeviceTypeCamera ? cloud->getCameraDevicesList()
                                              : type == TRTCDeviceTypeMic  ? cloud->getMicDevicesList()
                                                                           : cloud->getSpeakerDevicesList();
        ASSERT_GT(list->getCount(), 0u);
        ASSERT_EQ(list->getCount(), direct->getCount());
        // The last device is taken because, where there are several, it is less likely to be the
        // current one already. Its texts are copied into strings before the lists are released.
        const std::string last = list->getDevicePID(list->getCount() - 1);
        const std::string lastName = list->getDeviceName(list->getCount() - 1);
        list->release();
        direct->release();
        devices->setCurrentDevice(type, last.c_str());
        trtc::ITRTCDeviceInfo *current = devices->getCurrentDevice(type);
        EXPECT_EQ(std::string(current->getDevicePID()), last);
        EXPECT_EQ(std::string(current->getDeviceName()), lastName);
        current->release();
    }
    devices->setCurrentDeviceVolume(TRTCDeviceTypeMic, 40);
    EXPECT_EQ(devices->getCurrentDeviceVolume(TRTCDeviceTypeMic), 40u);
    // Set through the device manager but read from the cloud, which shows that both share one
    // volume.
    EXPECT_EQ(cloud->getAudioCaptureVolume(), 40);
    devices->setCurrentDeviceVolume(TRTCDeviceTypeSpeaker, 30);
    EXPECT_EQ(cloud->getCurrentSpeakerVolume(), 30u);
    cloud->stopAllRemoteView();
    const auto calls = TRTCTEST::journal();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "stopAllRemoteView"), calls.end());
}

// No room is entered at any point: the calls must still be journalled, while publishing must start
// no stream.
TEST_F(TrtcCloudTest, TheLegacyClientsCallsAreTakenAndPublishingNeedsARoom)
{
    cloud->setBeautyStyle(1, 5, 3, 0);
    cloud->switchRole(20);
    cloud->muteAllRemoteAudio(false);
    TRTCRenderParams render;
    // Shows up as the closing 2 in "setRemoteRenderParams 3001 0 0 0 2"; the other render fields
    // keep their defaults.
    render.mirrorType = 2;
    cloud->setRemoteRenderParams("3001", TRTCVideoStreamTypeBig, render);
    cloud->startPublishing("1400_1_2_main", TRTCVideoStreamTypeBig);
    const auto calls = TRTCTEST::journal();
    for (const char *call : {"setBeautyStyle 1 5 3 0", "switchRole 20", "muteAllRemoteAudio 0",
                             "setRemoteRenderParams 3001 0 0 0 2", "startPublishing 1400_1_2_main 0"})
        EXPECT_NE(std::find(calls.begin(), calls.end(), call), calls.end()) << call;
    // Out of a room nothing goes out under the second key.
    EXPECT_EQ(TRTCTEST::cdnStream(), "");
}
