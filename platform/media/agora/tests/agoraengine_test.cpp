/*
 * Runs the Agora engine facade the way a client would: loads the library by name, takes the
 * factory by ordinal, and drives channels, parameters, devices and logs through the SDK
 * interfaces. The engine answers through callbacks, which RecordingHandler turns into short text
 * lines; tests poll those lines with waitUntil, since a call's return value alone does not show
 * that its event arrived. The AGORATEST and mediaengine::Control hooks are the back door for
 * staging failures and reading state. The second fixture repeats the setup on PulseAudio devices
 * and measures real sound. Interfaces obtained by query must be released before the engine is.
 */
#include "loader/Library.h"
#include "media/agora/AgoraRtcEngine.h"
#include "media/agora/AgoraRtcEngineJournal.h"
#include "media/engine/FramePattern.h"
#include "media/engine/MediaEngine.h"

#include "LevelLog.h"
#include "SystemDevicesSuite.h"
#include "TestSupport.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

using namespace agora::rtc;

namespace {

// Turns callbacks into text lines that tests compare, so the wording here is a contract: changing
// "decoded 202 320x240" breaks the waits that look for it. The mutex lets callbacks append while a
// test thread polls.
class RecordingHandler : public IRtcEngineEventHandler
{
public:
    void onJoinChannelSuccess(const char *channel, uid_t uid, int) override
    {
        add(std::string("joined ") + channel + " " + std::to_string(uid));
    }
    void onLeaveChannel(const RtcStats &) override { add("left"); }
    void onUserJoined(uid_t uid, int) override { add("user " + std::to_string(uid)); }
    void onUserOffline(uid_t uid, USER_OFFLINE_REASON_TYPE) override { add("offline " + std::to_string(uid)); }
    void onUserMuteVideo(uid_t uid, bool muted) override
    {
        add("video " + std::to_string(uid) + (muted ? " off" : " on"));
    }
    void onFirstRemoteVideoDecoded(uid_t uid, int width, int height, int) override
    {
        add("decoded " + std::to_string(uid) + " " + std::to_string(width) + "x" + std::to_string(height));
    }
    void onFirstLocalVideoFrame(int, int, int) override { add("local-first"); }
    void onError(int code, const char *msg) override { add("error " + std::to_string(code) + " " + msg); }
    void onRemoteVideoStats(const RemoteVideoStats &stats) override
    {
        // A report becomes "frames 202" while the decoder puts out pictures and "still 202" at a
        // rate of zero, which is how the mute test sees that video stopped.
        add((stats.decoderOutputFrameRate > 0 ? "frames " : "still ") + std::to_string(stats.uid));
    }
    void onAudioVolumeIndication(const AudioVolumeInfo *speakers, unsigned int count, int) override
    {
        // The entry with uid 0 stands for the local user; other speakers are skipped. Zero volumes
        // add no "local-level" line, yet they still go into localLevels, because the recording
        // test waits for a level of exactly 0.
        for (unsigned int i = 0; i < count; ++i)
            if (speakers[i].uid == 0) {
                if (speakers[i].volume > 0)
                    add("local-level");
                localLevels.add(int(speakers[i].volume));
            }
    }

    void add(const std::string &event)
    {
        std::lock_guard<std::mutex> lock(mutex);
        events.push_back(event);
    }
    bool has(const std::string &event)
    {
        std::lock_guard<std::mutex> lock(mutex);
        // Matches the whole line, so "joined class-9 0" is not satisfied by "joined class-9 10".
        return std::find(events.begin(), events.end(), event) != events.end();
    }
    int count(const std::string &prefix)
    {
        std::lock_guard<std::mutex> lock(mutex);
        // rfind with position 0 can match only at the start of the line, which makes this a prefix
        // count: "joined class-9 " counts joins to that channel whatever uid follows.
        return int(std::count_if(events.begin(), events.end(),
                                 [&](const std::string &e) { return e.rfind(prefix, 0) == 0; }));
    }
    std::mutex mutex;
    std::vector<std::string> events;
    qortest::LevelLog localLevels;
};

template <typename T>
T *query(IRtcEngine *engine, INTERFACE_ID_TYPE iid)
{
    void *inter = nullptr;
    // The cast from void* is unchecked, so T has to be the interface that iid names. A refused
    // query gives null, and the caller releases what it gets.
    return engine->queryInterface(iid, &inter) == 0 ? static_cast<T *>(inter) : nullptr;
}

class AgoraEngineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Engine state is shared by the whole process, so it is reset before the test as well as
        // after it.
        mediaengine::Control::reset();
        // A failed ASSERT leaves SetUp at once and skips the test body, but googletest still runs
        // TearDown, so the members may be null there.
        ASSERT_TRUE(library.load(QStringLiteral("agora_rtc_sdk.dll"))) << library.errorString().toStdString();
        auto create = library.ordinal<AgoraCreateEngineFn>(kAgoraCreateEngineOrdinal);
        ASSERT_NE(create, nullptr);
        engine = create();
        ASSERT_NE(engine, nullptr);
        AGORATEST::reset();
        AGORATEST::setStatisticsCycle(100);
        RtcEngineContext context;
        // The handler is a fixture member, so it outlives the engine's use of it: TearDown
        // releases the engine before members are destroyed.
        context.eventHandler = &handler;
        context.appId = "vendor-app";
        ASSERT_EQ(engine->initialize(context), 0);
        engine->enableVideo();
        parameters = query<IRtcEngineParameter>(engine, AGORA_IID_RTC_ENGINE_PARAMETER);
        ASSERT_NE(parameters, nullptr);
    }
    void TearDown() override
    {
        // The parameter interface came from the engine, so it is given back first.
        if (parameters)
            parameters->release();
        if (engine)
            engine->release(false);
        mediaengine::Control::reset();
    }
    // Another client of the channel: its camera under the channel's key, announced as a member.
    std::shared_ptr<mediaengine::Publisher> remoteUser(const std::string &channel, const std::string &uid)
    {
        auto publisher = mediaengine::Engine::instance().createPublisher();
        publisher->setUserId(uid);
        publisher->setCamera("camera-0");
        publisher->setCaptureSize(320, 240, 15);
        // The key is built from channel and uid, for example "agora-class-7-202". Publishing
        // starts before the member is announced, so the stream is already under way when the
        // engine learns of the user.
        publisher->setPublishKey("agora-" + channel + "-" + uid);
        publisher->startPublish();
        mediaengine::Engine::instance().setRoomMember(channel, uid, mediaengine::MainVideo | mediaengine::MainAudio);
        return publisher;
    }
    static std::string shownIn(std::uint64_t window)
    {
        // Gives the user id read from the picture itself, not merely the fact that something was
        // drawn. An empty string means no picture has been rendered in that window yet, which lets
        // callers poll.
        const QImage frame = mediaengine::Engine::instance().renderedFrame(window);
        return frame.isNull() ? std::string() : mediaengine::decodePattern(frame).userId;
    }

    loader::Library library;
    IRtcEngine *engine = nullptr;
    IRtcEngineParameter *parameters = nullptr;
    RecordingHandler handler;
};

} // namespace

TEST_F(AgoraEngineTest, TheFactoryByOrdinalIsTheOneEngineOfTheProcess)
{
    // The linked factory and the one found by ordinal must return the same pointer; two engines
    // would split the channel state between callers.
    EXPECT_EQ(createAgoraRtcEngine(), engine);
    using VersionFn = const char *(*)(int *);
    auto version = library.ordinal<VersionFn>(1);
    ASSERT_NE(version, nullptr);
    EXPECT_STREQ(version(nullptr), engine->getVersion(nullptr));
}

TEST_F(AgoraEngineTest, ARemoteUserIsDecodedShownByUidAndMutedThroughTheParameters)
{
    // Zero only says the request was accepted; the join itself is confirmed by the callback
    // awaited next.
    ASSERT_EQ(engine->joinChannel("token-1", "class-7", "", 101), 0);
    ASSERT_TRUE(qortest::waitUntil([&] { return handler.has("joined class-7 101"); }));
    EXPECT_EQ(AGORATEST::currentChannel(), "class-7");

    auto student = remoteUser("class-7", "202");
    ASSERT_TRUE(qortest::waitUntil([&] { return handler.has("user 202"); }));
    // Decoded whether or not a view is set up yet, as the SDK subscribes by itself.
    ASSERT_TRUE(qortest::waitUntil([&] { return handler.has("decoded 202 320x240"); }));
    VideoCanvas canvas;
    // The view is a plain number here, and shownIn asks for the rendered picture under the same
    // 0x6161.
    canvas.view = reinterpret_cast<view_t>(std::uintptr_t(0x6161));
    canvas.uid = 202;
    ASSERT_EQ(engine->setupRemoteVideo(canvas), 0);
    ASSERT_TRUE(qortest::waitUntil([&] { return shownIn(0x6161) == "202"; }));

    // Muting the peer's video stops its frames reaching us; the statistics say so.
    ASSERT_EQ(parameters->setObject("rtc.video.mute_peer", R"({"uid":202,"mute":true})"), 0);
    // The stored value is the parsed object written out again, with "mute" ahead of "uid", so the
    // expected text differs in key order from what was set.
    EXPECT_EQ(AGORATEST::parameter("rtc.video.mute_peer"), R"({"mute":true,"uid":202})");
    // The evidence comes with a periodic statistics report rather than from the call, so this wait
    // has a longer limit of its own.
    ASSERT_TRUE(qortest::waitUntil([&] { return handler.has("still 202"); }, 5000));
    // A malformed value is refused and changes nothing.
    EXPECT_NE(parameters->setObject("rtc.video.mute_peer", R"({"uid":"x"})"), 0);
    EXPECT_NE(parameters->setParameters("not json"), 0);

    // Taking the member out of the room is what makes the engine report the user offline;
    // releasing the publisher comes afterwards.
    mediaengine::Engine::instance().removeRoomMember("class-7", "202");
    ASSERT_TRUE(qortest::waitUntil([&] { return handler.has("offline 202"); }));
    student->release();
    engine->leaveChannel();
    EXPECT_TRUE(qortest::waitUntil([&] { return handler.has("left"); }));
    EXPECT_EQ(AGORATEST::currentChannel(), "");
}

TEST_F(AgoraEngineTest, UidZeroJoinsWithAUidTheEngineAssigns)
{
    ASSERT_EQ(engine->joinChannel("token-1", "class-9", "", 0), 0);
    // The assigned uid is not known beforehand, so the wait goes by prefix; the exact line is
    // checked below against currentUid.
    ASSERT_TRUE(qortest::waitUntil([&] { return handler.count("joined class-9 ") == 1; }));
    EXPECT_FALSE(handler.has("joined class-9 0"));
    EXPECT_NE(AGORATEST::currentUid(), 0u);
    EXPECT_TRUE(handler.has("joined class-9 " + std::to_string(AGORATEST::currentUid())));
    engine->leaveChannel();
    EXPECT_TRUE(qortest::waitUntil([&] { return handler.has("left"); }));
}

TEST_F(AgoraEngineTest, TheLocalSwitchesAreTheMembersStreams)
{
    ASSERT_EQ(engine->joinChannel("token-1", "class-8", "", 101), 0);
    ASSERT_TRUE(qortest::waitUntil([&] { return handler.has("joined class-8 101"); }));
    auto streamsOf = [](const std::string &uid) {
        for (const auto &member : mediaengine::Engine::instance().roomMembers("class-8"))
            if (member.userId == uid)
                return int(member.streams);
        // -1 means no such member, which keeps it apart from 0, a member that sends nothing. Both
        // results are expected further down.
        return -1;
    };
    EXPECT_EQ(streamsOf("101"), mediaengine::MainVideo | mediaengine::MainAudio);
    // Several switches may travel in one JSON object. From video and audio, these two take video
    // away and leave audio; the next call restores video and mutes audio; switching capture off
    // then leaves 0.
    ASSERT_EQ(parameters->setParameters(R"({"rtc.video.mute_me":true,"che.video.local.send":false})"), 0);
    EXPECT_EQ(streamsOf("101"), int(mediaengine::MainAudio));
    ASSERT_EQ(parameters->setParameters(R"({"rtc.video.mute_me":false,"che.video.local.send":true,"rtc.audio.mute_me":true})"), 0);
    EXPECT_EQ(streamsOf("101"), int(mediaengine::MainVideo));
    ASSERT_EQ(parameters->setBool("rtc.video.capture", false), 0);
    EXPECT_EQ(streamsOf("101"), 0);

    // A leave held by the SDK ends the membership at once but confirms only when released.
    AGORATEST::holdLeave(true);
    engine->leaveChannel();
    // The error is raised after the leave and serves as a marker: once it has arrived, a "left"
    // that had not been held back would have had its chance to show up too.
    AGORATEST::raiseError(18, "later");
    ASSERT_TRUE(qortest::waitUntil([&] { return handler.has("error 18 later"); }));
    EXPECT_FALSE(handler.has("left"));
    EXPECT_EQ(streamsOf("101"), -1);
    AGORATEST::releaseLeave();
    EXPECT_TRUE(qortest::waitUntil([&] { return handler.has("left"); }));
}

TEST_F(AgoraEngineTest, AnEngineDeviceFailureIsTheSdksErrorWithItsCode)
{
    // The engine's device failure must reach onError with its code unchanged and the device id in
    // the message; the handler puts "error 1012 " in front of that text.
    mediaengine::Control::raiseDeviceError(mediaengine::DeviceKind::Microphone, "microphone-0", 1012);
    EXPECT_TRUE(qortest::waitUntil([&] { return handler.has("error 1012 device error: microphone-0"); }));
}

TEST_F(AgoraEngineTest, DeviceManagersAndTheSdkLogKeepNoSecret)
{
    QTemporaryDir folder;
    const std::string logFile = (folder.path() + QStringLiteral("/agora_sdk_log_test.txt")).toStdString();
    // The log file is set before joining, so the join and the recording call further down are
    // written to it.
    ASSERT_EQ(parameters->setString("rtc.log_file", logFile.c_str()), 0);

    auto *audio = query<IAudioDeviceManager>(engine, AGORA_IID_AUDIO_DEVICE_MANAGER);
    auto *video = query<IVideoDeviceManager>(engine, AGORA_IID_VIDEO_DEVICE_MANAGER);
    ASSERT_NE(audio, nullptr);
    ASSERT_NE(video, nullptr);
    // Three are open: the parameter interface from SetUp and the two device managers. After both
    // managers are released the count must be back at 1, which catches a leaked reference.
    EXPECT_EQ(AGORATEST::openInterfaces(), 3);
    IVideoDeviceCollection *cameras = video->enumerateVideoDevices();
    ASSERT_EQ(cameras->getCount(), 1);
    char name[kDeviceTextSize], id[kDeviceTextSize];
    ASSERT_EQ(cameras->getDevice(0, name, id), 0);
    EXPECT_STREQ(id, "camera-0");
    // With one camera, index 0 is the only valid one, so index 1 must be refused.
    EXPECT_NE(cameras->getDevice(1, name, id), 0);
    cameras->release();
    EXPECT_NE(video->setDevice("no-such-camera"), 0);

    // The playback volume keeps the 0..255 value it was given.
    ASSERT_EQ(audio->setPlaybackDeviceVolume(254), 0);
    int volume = 0;
    ASSERT_EQ(audio->getPlaybackDeviceVolume(&volume), 0);
    EXPECT_EQ(volume, 254);
    // The microphone test reports its levels as the local user's volume.
    ASSERT_EQ(audio->startRecordingDeviceTest(50), 0);
    EXPECT_TRUE(qortest::waitUntil([&] { return handler.has("local-level"); }));
    audio->stopRecordingDeviceTest();
    // The speaker test plays its file on the chosen speaker until it is stopped.
    ASSERT_EQ(audio->startPlaybackDeviceTest("/sounds/test.wav"), 0);
    auto playing = mediaengine::Control::overlaysPlaying();
    // ASSERT rather than EXPECT, as playing[0] is read right after and must exist.
    ASSERT_EQ(playing.size(), 1u);
    EXPECT_EQ(playing[0].path, "/sounds/test.wav");
    EXPECT_EQ(playing[0].speaker, "speaker-0");
    audio->stopPlaybackDeviceTest();
    EXPECT_TRUE(mediaengine::Control::overlaysPlaying().empty());
    audio->release();
    video->release();
    EXPECT_EQ(AGORATEST::openInterfaces(), 1);

    ASSERT_EQ(engine->joinChannel("DYNAMIC-SECRET", "class-9", "", 101), 0);
    ASSERT_EQ(engine->startRecordingService("RECORDING-SECRET", 1), 0);
    ASSERT_TRUE(qortest::waitUntil([&] { return handler.has("joined class-9 101"); }));
    // The journal keeps the token for tests; the SDK's log file never does.
    const auto journal = AGORATEST::journal();
    // The two spaces before 101 come from the empty third argument of joinChannel, which still
    // takes its place in the line.
    EXPECT_NE(std::find(journal.begin(), journal.end(), "joinChannel DYNAMIC-SECRET class-9  101"), journal.end());
    QFile log(QString::fromStdString(logFile));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray lines = log.readAll();
    EXPECT_TRUE(lines.contains("joinChannel *** class-9")) << lines.toStdString();
    // Both tokens contain this word, so one search covers the join and the recording call.
    EXPECT_FALSE(lines.contains("SECRET")) << lines.toStdString();
}

namespace {

// The engine on the machine's devices: a PulseAudio server of the test's own, a sine microphone
// and a null speaker.
class AgoraSystemDevicesTest : public qortest::SystemDevicesSuite<AgoraEngineTest>
{
protected:
    void SetUp() override
    {
        SystemDevicesSuite::SetUp();
        // Needs the engine that the base SetUp creates, so it comes second. The devices are then
        // chosen by their PulseAudio names, which makes the tests use the sine source and the null
        // sink.
        audio = query<IAudioDeviceManager>(engine, AGORA_IID_AUDIO_DEVICE_MANAGER);
        ASSERT_NE(audio, nullptr);
        ASSERT_EQ(audio->setRecordingDevice(qortest::PulseAudioDaemon::kSource), 0);
        ASSERT_EQ(audio->setPlaybackDevice(qortest::PulseAudioDaemon::kSink), 0);
    }
    void TearDown() override
    {
        // Released before the base TearDown, which releases the engine this interface belongs to.
        if (audio)
            audio->release();
        AgoraEngineTest::TearDown();
    }
    IAudioDeviceManager *audio = nullptr;
};

} // namespace

TEST_F(AgoraSystemDevicesTest, TheEchoTestPlaysTheMicrophoneOnTheSpeakerOutsideTheChannel)
{
    // The baseline: without it, a tone already present on the speaker could pass for the echo.
    EXPECT_LT(toneOnTheSpeaker(), 0.05);
    ASSERT_EQ(engine->startEchoTest(), 0);
    EXPECT_TRUE(AGORATEST::echoTestRunning());
    double share = 0;
    // Sound needs time to travel through the devices, so the share is polled. The lambda stores
    // each reading in share, and a failure prints the last one.
    EXPECT_TRUE(qortest::waitUntil([&] { return (share = toneOnTheSpeaker()) > 0.8; }, 10000)) << share;
    ASSERT_EQ(engine->stopEchoTest(), 0);
    EXPECT_FALSE(AGORATEST::echoTestRunning());
    EXPECT_TRUE(qortest::waitUntil([&] { return (share = toneOnTheSpeaker()) < 0.05; }, 10000)) << share;
    EXPECT_NE(engine->stopEchoTest(), 0) << "none runs";

    // The refusal is expected as soon as joinChannel has returned, without waiting for the join
    // callback.
    ASSERT_EQ(engine->joinChannel("TOKEN", "class-echo", "", 7), 0);
    EXPECT_NE(engine->startEchoTest(), 0) << "not in a channel";
    EXPECT_FALSE(AGORATEST::echoTestRunning());
    engine->leaveChannel();
}

TEST_F(AgoraSystemDevicesTest, TheRecordingTestReportsTheSinesLevelAtItsInterval)
{
    ASSERT_EQ(audio->startRecordingDeviceTest(500), 0);
    // Four indications give three gaps to measure in the loop below.
    ASSERT_TRUE(qortest::waitUntil([&] { return handler.localLevels.levels().size() >= 4; }, 10000));
    const auto levels = handler.localLevels.levels();
    for (std::size_t i = 1; i < levels.size(); ++i)
        EXPECT_GE(levels[i].atMs - levels[i - 1].atMs, 450) << "indication " << i;
    // A full-scale sine on the 0..255 scale, once the microphone delivers.
    EXPECT_GT(levels.back().value, 127);
    // The mixer's mute is silence in the level.
    daemon().pactl({"set-source-mute", qortest::PulseAudioDaemon::kSource, "1"});
    // back() has an element to return, since at least four levels were recorded above.
    EXPECT_TRUE(qortest::waitUntil([&] { return handler.localLevels.levels().back().value == 0; }, 10000));
    daemon().pactl({"set-source-mute", qortest::PulseAudioDaemon::kSource, "0"});
    audio->stopRecordingDeviceTest();
}
