// The ZEGO adapter in this process, scripted through the SDK's test control: what it calls in
// which order, which events it raises, and the frame feed.
#include "RecorderOptions.h"
#include "StreamWatch.h"
#include "TestSupport.h"
#include "ZegoRecordAdapter.h"

#include "media/engine/MediaEngine.h"
#include "media/zego/ZegoAVKitJournal.h"
#include "win32/msg/Messages.h"
#include "win32/sysinfo/SystemInfo.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>

namespace {

// A snapshot in call order: calls made later need a fresh copy.
QStringList sdkJournal()
{
    QStringList lines;
    for (const std::string &line : ZEGO::TEST::journal())
        lines << QString::fromStdString(line);
    return lines;
}

// Matches by prefix, so a caller may leave out arguments, and gives the first match. The -1 for a
// missing line is lower than any real index, which order checks must allow for.
int indexOf(const QStringList &lines, const QString &start)
{
    for (int i = 0; i < lines.size(); ++i)
        if (lines[i].startsWith(start))
            return i;
    return -1;
}

// Decodes to exactly 32 bytes, the one length the adapter accepts.
const QString kKey = QString::fromLatin1(QByteArray(32, '\x5a').toBase64());

// Each test starts from a reset engine and SDK, valid options and a registered host window, and
// creates its adapter with make() or ready(). A test that deletes the adapter itself must set the
// pointer to null, or TearDown would use and delete it again.
class ZegoAdapter : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(data.isValid());
        mediaengine::Control::reset();
        ZEGO::TEST::reset();
        // The SDK keeps its microphone across tests: an earlier test's choice must not open here.
        ZEGO::AV::SetAudioDevice(ZEGO::AV::AudioDevice_Input, nullptr);
        // Drops the line of the device call above, so that tests see only the adapter's calls.
        ZEGO::TEST::clearJournal();
        setKey("1234", kKey);
        host.setWindowTitle("LMVWindow");
        hostHandle = win32::registerWindow(&host, "LMVWindow");
    }
    void TearDown() override
    {
        if (adapter) {
            adapter->uninitialize();
            delete adapter;
        }
        ZEGO::TEST::reset();
    }
    void setKey(const QString &appId, const QString &key)
    {
        recorder::RecorderOptions o;
        o.sdkAppId = appId;
        o.signKey = key;
        o.dataPath = data.filePath("zegoreclog");
        recorder::setOptions(o);
    }
    // Connects before initialize() runs, because some refusals are signalled from inside that
    // call. The adapter gets no parent: the fixture owns it.
    void make()
    {
        adapter = new recorder::ZegoRecordAdapter();
        QObject::connect(adapter, &recorder::RecordAdapter::signal_captureError, [this](int code) { events << code; });
        QObject::connect(adapter, &recorder::RecordAdapter::signal_deviceError,
                         [this](int code, const QString &) { deviceEvents << code; });
    }
    // Initialised, the SDK's ready report taken.
    void ready()
    {
        // Tests that run several adapters in turn would otherwise find the ready line of an
        // earlier one and go on too soon.
        log.clear();
        make();
        adapter->initialize();
        // Already true when initialize() returns; the SDK's ready report comes later, through the
        // event loop, and a start before it is only remembered.
        ASSERT_TRUE(adapter->isInitialized());
        ASSERT_TRUE(qortest::waitUntil([&] { return log.contains("onSdkInited error= 0"); }));
    }
    // Type 0 records the screen showing the host window, type 1 the window itself. Handle and type
    // go in before the start, which chooses the capture target from them.
    void record(int recordType = 0)
    {
        adapter->setHostHandle(hostHandle);
        adapter->setRecordType(recordType);
        adapter->startCloudRecord("rtmp://push.test/live/s7", "s7");
        // Holds even when the SDK refuses the login: it tells that the start was taken, not that a
        // channel was joined.
        ASSERT_TRUE(adapter->isRecording());
    }
    // Waits for a later marker so that nothing queued before it is missed.
    void settle()
    {
        // The counter makes each marker unique, so a second call in one test cannot be satisfied
        // by the first one's log line. Error code 0 keeps the marker itself from adding to
        // deviceEvents.
        static int n = 0;
        const QString marker = QStringLiteral("settle-marker-%1").arg(++n);
        ZEGO::TEST::raiseDeviceError(marker.toUtf8().constData(), 0);
        ASSERT_TRUE(qortest::waitUntil([&] { return log.contains("onDeviceError deviceName=" + marker); }));
    }

    QTemporaryDir data;
    QWidget host;
    HWND hostHandle = 0;
    qortest::LogCapture log;
    recorder::ZegoRecordAdapter *adapter = nullptr;
    // Codes in the order they were signalled, so comparing the whole list also proves that nothing
    // else was posted.
    QList<int> events;
    QList<int> deviceEvents;
};

} // namespace

TEST_F(ZegoAdapter, InitialisesInOrderAndPublishesTheScreenToThePushUrl)
{
    ready();
    const QStringList init = sdkJournal();
    const QStringList order = {"SetLogLevel 4 " + data.filePath("zegoreclog") + " 5242880",
                               "zego_screencapture_set_log_level 4",
                               "SetCallback2 set",
                               "SetDeviceStateCallback set",
                               "SetBusinessType 2",
                               "SetVideoCaptureFactory set 0",
                               "SetUseTestEnv 0",
                               "SetConfig audio_encoder_samplerate=48000",
                               "InitSDK 1234 32",
                               "SetLatencyMode 2",
                               "SetAudioChannelCount 2",
                               "zego_screencapture_init",
                               "zego_screencapture_reg_captured_frame_available_notify set"};
    // Only the relative order counts, and other calls may lie between. A missing step gives -1,
    // which is never greater than previous, so it fails as well.
    int previous = -1;
    for (const QString &step : order) {
        const int at = indexOf(init, step);
        EXPECT_GT(at, previous) << step.toStdString() << "\n" << init.join('\n').toStdString();
        previous = at;
    }

    // Plays the last part of the push URL, s7, and not the SDK's own stream name,
    // s7_zego_record_streamId. It is set up before the record so that it is waiting when the
    // stream appears.
    zegorecordertest::StreamWatch watch("s7");
    ZEGO::TEST::clearJournal();
    record(0);
    const QStringList start = sdkJournal();
    // The login names are the host's stream id plus a suffix: s7 gives s7_zego_record_userId, and
    // the picture carries that user.
    EXPECT_TRUE(start.contains("LoginChannel s7_zego_record_userId s7_zego_record_userName s7_zego_record_channelID 1"))
        << start.join('\n').toStdString();
    EXPECT_TRUE(start.contains("zego_screencapture_set_target_screen screen0"));
    EXPECT_TRUE(start.contains("zego_screencapture_activate_window_when_capturing 0"));
    EXPECT_TRUE(start.contains("SetCustomPublishTarget rtmp://push.test/live/s7 0"));
    EXPECT_TRUE(start.contains("StartPublish2 s7_zego_record_title s7_zego_record_streamId 0  0"));
    // The login line is known to be there, so this and the next check together also prove that the
    // capture and publish lines exist: a missing one would be -1 and fail.
    EXPECT_LT(indexOf(start, "LoginChannel"), indexOf(start, "zego_screencapture_start_capture"));
    EXPECT_LT(indexOf(start, "zego_screencapture_start_capture"), indexOf(start, "StartPublish2"));
    // The SDK took the feed and publishes it under the push URL's key: a player of the host's
    // stream name sees the captured screen.
    EXPECT_TRUE(qortest::waitUntil([&] { return watch.shown() == "s7_zego_record_userId"; }, 10000));
    EXPECT_TRUE(log.contains("sdk notice AllocateAndStart"));
    // The start report must be taken before the stop, since one that arrives afterwards is
    // dropped.
    EXPECT_TRUE(qortest::waitUntil([&] { return log.contains("onPublishStateUpdated start"); }));

    ZEGO::TEST::clearJournal();
    adapter->stopCloudRecord();
    const QStringList stop = sdkJournal();
    const int publish = indexOf(stop, "StopPublish"), capture = indexOf(stop, "zego_screencapture_stop_capture"),
              logout = indexOf(stop, "LogoutChannel");
    // With publish at 0 or more, the strict chain proves that all three calls were made.
    // Publishing ends first and the channel is left last, all inside stopCloudRecord().
    EXPECT_TRUE(publish >= 0 && publish < capture && capture < logout) << stop.join('\n').toStdString();
    EXPECT_TRUE(log.contains("sdk notice StopAndDeAllocate"));
    EXPECT_FALSE(adapter->isRecording());
    EXPECT_FALSE(adapter->isInRoom());
    settle();
    EXPECT_TRUE(events.isEmpty()) << events.size();
}

TEST_F(ZegoAdapter, AStartDuringInitIsCarriedOutByTheReadyReportAndAStopDropsIt)
{
    make();
    // InitSDK answers through a later report, so the start below falls into the gap between the
    // two. It is kept and carried out on the report, without a second call from the host.
    adapter->initialize();
    adapter->startCloudRecord("rtmp://push.test/live/s7", "s7");
    EXPECT_TRUE(log.contains("can not start,should wait sdk init callback"));
    EXPECT_FALSE(adapter->isRecording());
    ASSERT_TRUE(qortest::waitUntil([&] { return adapter->isRecording(); }));
    EXPECT_GE(indexOf(sdkJournal(), "LoginChannel s7_zego_record_userId"), 0);
    EXPECT_TRUE(events.isEmpty());
    adapter->uninitialize();
    delete adapter;
    adapter = nullptr;

    // A stop taken while the SDK is starting cancels the start it remembered.
    ZEGO::TEST::clearJournal();
    make();
    adapter->initialize();
    adapter->setHostHandle(hostHandle);
    adapter->startCloudRecord("rtmp://push.test/live/s8", "s8");
    adapter->stopCloudRecord();
    ASSERT_TRUE(qortest::waitUntil([&] { return log.contains("onSdkInited error= 0"); }));
    settle();
    EXPECT_FALSE(adapter->isRecording());
    EXPECT_EQ(indexOf(sdkJournal(), "LoginChannel"), -1) << sdkJournal().join('\n').toStdString();
    // A later start runs at once.
    adapter->startCloudRecord("rtmp://push.test/live/s9", "s9");
    EXPECT_TRUE(adapter->isRecording());
}

TEST_F(ZegoAdapter, BadStartParametersGive105AndTheKeyIsNeverLogged)
{
    struct Row
    {
        const char *appId;
        QString key;
        const char *logLine;
    };
    // One row for each missing value, then keys one byte short, one byte long and not decodable at
    // all.
    const Row rows[] = {
        {"", kKey, "m_sdkAppId.isEmpty:1,m_signKey.isEmpty:0"},
        {"1234", "", "m_sdkAppId.isEmpty:0,m_signKey.isEmpty:1"},
        {"1234", QString::fromLatin1(QByteArray(31, '\x5a').toBase64()), "does not decode to 32 bytes"},
        {"1234", QString::fromLatin1(QByteArray(33, '\x5a').toBase64()), "does not decode to 32 bytes"},
        {"1234", "not*base64!", "does not decode to 32 bytes"},
    };
    for (const Row &row : rows) {
        ZEGO::TEST::clearJournal();
        setKey(row.appId, row.key);
        events.clear();
        make();
        adapter->initialize();
        // Checked without waiting, because the signal is sent inside initialize(). The list
        // comparison also rules out a second code.
        EXPECT_EQ(events, QList<int>{105}) << row.logLine;
        EXPECT_FALSE(adapter->isInitialized());
        EXPECT_TRUE(log.contains(row.logLine)) << row.logLine;
        EXPECT_EQ(indexOf(sdkJournal(), "InitSDK"), -1);
        // An empty string is contained in every line, so the row without a key would fail this
        // check.
        if (!row.key.isEmpty())
            EXPECT_FALSE(log.contains(row.key));
        delete adapter;
        adapter = nullptr;
    }
    // Started but not initialised: a start only logs.
    events.clear();
    make();
    adapter->startCloudRecord("rtmp://push.test/live/s7", "s7");
    EXPECT_TRUE(log.contains("start fail,not initialize"));
    EXPECT_TRUE(events.isEmpty());
}

TEST_F(ZegoAdapter, EachSdkRefusalPostsItsCodeOnce)
{
    struct Row
    {
        const char *call;
        int code;
    };
    // Each row pairs the refused SDK call with the code it must post. All rows run the same full
    // course, from initialize() to uninitialize(), so it does not matter at which stage the call
    // is made.
    const Row rows[] = {{"SetLogLevel", 116},     {"SetBusinessType", 106},        {"LoginChannel", 101},
                        {"StartPublish2", 103},   {"SetVideoBitrate", 118},        {"SetVideoEncodeResolution", 108},
                        {"StopPublish", 114},     {"LogoutChannel", 115},          {"EnableMic", 111},
                        {"SetAudioDevice", 112},  {"UninitSDK", 107}};
    for (const Row &row : rows) {
        ZEGO::TEST::reset();
        // Set before ready(), because some of these calls are made during initialisation. A
        // refused SetLogLevel or SetBusinessType posts its code but does not stop it: ready()
        // still requires an initialised adapter.
        ZEGO::TEST::refuse(row.call);
        events.clear();
        ready();
        // No encoder settings are passed in this test, so the rows for 118 and 108 show that the
        // adapter sets bitrate and resolution on its own.
        record(0);
        adapter->enableMic(false);
        adapter->setMicDevice("microphone-1");
        adapter->stopCloudRecord();
        settle();
        adapter->uninitialize();
        // Counted after uninitialize(), which is where UninitSDK is called. Only the row's own
        // code is counted, so another code that follows from the refusal does not matter here.
        EXPECT_EQ(events.count(row.code), 1) << row.call;
        delete adapter;
        adapter = nullptr;
    }
    // The callback refused: 117 and no InitSDK; the engine refusing to start: 100.
    ZEGO::TEST::reset();
    ZEGO::AV::UninitSDK(); // the row that refused it left the SDK running
    ZEGO::TEST::clearJournal();
    ZEGO::TEST::refuse("SetCallback2");
    events.clear();
    make();
    adapter->initialize();
    EXPECT_EQ(events, QList<int>{117});
    EXPECT_EQ(indexOf(sdkJournal(), "InitSDK"), -1);
    delete adapter;
    adapter = nullptr;
    ZEGO::TEST::reset();
    mediaengine::Control::setStartFails(true);
    events.clear();
    make();
    adapter->initialize();
    EXPECT_EQ(events, QList<int>{100});
    EXPECT_FALSE(adapter->isInitialized());
    // A failed start takes back the callback that was registered before InitSDK.
    EXPECT_TRUE(sdkJournal().contains("SetCallback2 null"));
    mediaengine::Control::setStartFails(false);
    delete adapter;
    adapter = nullptr;
    // A failing ready report: 100, and every later start is refused.
    ZEGO::TEST::setInitResult(10001001);
    events.clear();
    make();
    adapter->initialize();
    // Here initialize() itself succeeds and the failure comes with the report, so it has to be
    // waited for; the report then turns isInitialized() back to false.
    ASSERT_TRUE(qortest::waitUntil([&] { return !events.isEmpty(); }));
    EXPECT_EQ(events, QList<int>{100});
    EXPECT_FALSE(adapter->isInitialized());
}

TEST_F(ZegoAdapter, PublishTargetAndDeviceReports)
{
    ready();
    record(0);
    // The code for a failure depends on whether publishing had begun, so the start report must be
    // taken first.
    ASSERT_TRUE(qortest::waitUntil([&] { return log.contains("onPublishStateUpdated start"); }));
    // A failure while publishing is 102; a later 0 publishes again; a failure before is 103.
    ZEGO::TEST::raisePublishState(10001201, 0);
    ASSERT_TRUE(qortest::waitUntil([&] { return !events.isEmpty(); }));
    EXPECT_EQ(events, QList<int>{102});
    EXPECT_TRUE(log.contains("sdk getErrorMsg errorCode=10001201,errorMsg=MediaServerNetWork error 10001201"));
    // Traced: the first failure ended the publishing state, 0 restores it, so the next 10001201
    // gives 102 again. No 0 comes before 10001202, so that one counts as a failed start and gives
    // 103.
    ZEGO::TEST::raisePublishState(0, 0);
    ZEGO::TEST::raisePublishState(10001201, 0);
    ASSERT_TRUE(qortest::waitUntil([&] { return events.size() == 2; }));
    EXPECT_EQ(events.last(), 102);
    ZEGO::TEST::raisePublishState(10001202, 0);
    ASSERT_TRUE(qortest::waitUntil([&] { return events.size() == 3; }));
    EXPECT_EQ(events.last(), 103);

    // Push-target reports: seq -1 is the add request; another stream's or seq's report posts nothing.
    events.clear();
    ZEGO::TEST::raisePublishTargetState(7, "other", -1);
    ZEGO::TEST::raisePublishTargetState(7, "s7_zego_record_streamId", 3);
    ZEGO::TEST::raisePublishTargetState(0, "s7_zego_record_streamId", -1);
    // The one report of the four with the right stream, seq -1 and an error, and so the only
    // source of the 104 below.
    ZEGO::TEST::raisePublishTargetState(7, "s7_zego_record_streamId", -1);
    ZEGO::TEST::raiseRelayCDNState("s7_zego_record_streamId", "rtmp://cdn.test/live/s7", 2, 5);
    // Of the two device errors only the microphone's is passed on, as code 2; the camera is not
    // used for a screen record.
    ZEGO::TEST::raiseDeviceError("camera", -1);
    ZEGO::TEST::raiseDeviceError("microphone", -1);
    settle();
    EXPECT_EQ(events, QList<int>{104});
    EXPECT_TRUE(log.contains("onUpdatePublishTargetState fail streamID error"));
    EXPECT_TRUE(log.contains("onUpdatePublishTargetState fail seq error"));
    EXPECT_TRUE(log.contains("onUpdatePublishTargetState add"));
    EXPECT_TRUE(log.contains("OnRelayCDNStateUpdate rtmpUrl=rtmp://cdn.test/live/s7,state=2,detail=5"));
    EXPECT_EQ(deviceEvents, QList<int>{2});
}

TEST_F(ZegoAdapter, OutsideTextsAreLoggedOnOneLineEscaped)
{
    ready();
    record(0);
    // Texts from the SDK and from the host, each with a line break and a terminal control.
    const char *forged = "x\nforged: line\x1b[2J";
    // A raw string, so the backslashes are literal: the line break must appear as two characters
    // and the escape character as six.
    const QString escaped = QStringLiteral(R"(x\nforged: line\u001b[2J)");
    ZEGO::TEST::raiseDeviceError(forged, -1);
    ZEGO::TEST::raisePublishTargetState(0, forged, 5);
    ZEGO::TEST::raiseRelayCDNState("s7_zego_record_streamId", forged, 2, 5);
    adapter->setMicDevice(QString::fromUtf8(forged));
    adapter->setSpeakerDevice(QString::fromUtf8(forged));
    settle();
    const QStringList labels = {"onDeviceError deviceName=", "OnUpdatePublishTargetState 0 ",
                                "OnRelayCDNStateUpdate rtmpUrl=", "deviceType=AudioDevice_Input,deviceId=",
                                "deviceType=AudioDevice_Output,deviceId="};
    // One line for each place that logs an outside text. The marker from settle() is also a device
    // error, but its name differs and it is not counted.
    for (const QString &label : labels)
        EXPECT_EQ(log.messagesWith(label + escaped).size(), 1) << label.toStdString();
    // Covers every message captured, not just the five above: a raw line break would let the text
    // pass for a log line of its own.
    for (const QString &line : log.messages())
        EXPECT_FALSE(line.contains(QLatin1Char('\n')) || line.contains(QChar(0x1b))) << line.toStdString();
}

TEST_F(ZegoAdapter, PublishReportsLandingAfterTheStopAreDropped)
{
    ready();
    record(0);
    ASSERT_TRUE(qortest::waitUntil([&] { return log.contains("onPublishStateUpdated start"); }));
    adapter->stopCloudRecord();
    // A start report still under way when the record stopped must not mark the next record as
    // publishing, or that record never asks for its own publish.
    ZEGO::TEST::raisePublishState(0, 0);
    // The late report must be handled while no record runs. Still queued at the next start, it
    // would be taken as a report on s8.
    settle();
    ZEGO::TEST::clearJournal();
    // Makes the wait at the end of this part see the start report of s8 and not that of s7.
    log.clear();
    adapter->startCloudRecord("rtmp://push.test/live/s8", "s8");
    EXPECT_GE(indexOf(sdkJournal(), "StartPublish2 s8_zego_record_title s8_zego_record_streamId"), 0)
        << sdkJournal().join('\n').toStdString();
    ASSERT_TRUE(qortest::waitUntil([&] { return log.contains("onPublishStateUpdated start"); }));

    // A failure of a publish already stopped is no failure the host must hear of.
    adapter->stopCloudRecord();
    // The same error gives 102 or 103 while a record runs.
    ZEGO::TEST::raisePublishState(10001201, 0);
    settle();
    EXPECT_TRUE(events.isEmpty()) << events.size();
}

TEST_F(ZegoAdapter, RecordTypeSwitchesTheTargetAndADeadWindowIsRefused)
{
    ready();
    adapter->setScreenId(3); // no host handle yet: nothing to ask
    EXPECT_EQ(indexOf(sdkJournal(), "zego_screencapture_get_window_screen"), -1);
    record(1);
    adapter->setEncodedSize(800, 600, 800, 600);
    QStringList lines = sdkJournal();
    EXPECT_TRUE(lines.contains(QStringLiteral("zego_screencapture_set_target_window %1").arg(hostHandle)));
    // Window capture sets a mode besides the target.
    EXPECT_TRUE(lines.contains("zego_screencapture_set_target_window_mode 5"));
    EXPECT_TRUE(lines.contains("SetVideoEncodeResolution 800 600 0"));
    // From here a target line can only come from the switch, which takes effect while the record
    // goes on.
    ZEGO::TEST::clearJournal();
    adapter->setRecordType(0);
    // An unknown type is only logged: no event is posted.
    adapter->setRecordType(7);
    EXPECT_TRUE(log.contains("invalid record type"));
    lines = sdkJournal();
    EXPECT_TRUE(lines.contains("zego_screencapture_set_target_screen screen0")) << lines.join('\n').toStdString();
    // One call serves two receivers: the bitrate goes to the SDK's encoder and the frame rate to
    // the screen-capture library.
    adapter->setEncodedParameters(900000, 20);
    lines = sdkJournal();
    EXPECT_TRUE(lines.contains("SetVideoBitrate 900000 0"));
    EXPECT_TRUE(lines.contains("zego_screencapture_set_fps 20"));
    EXPECT_TRUE(events.isEmpty());

    // The host window gone, window capture is refused: 113.
    auto gone = std::make_unique<QWidget>();
    const HWND goneHandle = win32::registerWindow(gone.get(), "LMVWindow");
    adapter->setHostHandle(goneHandle);
    adapter->setRecordType(1);
    EXPECT_TRUE(events.isEmpty());
    // Back to the screen, so that the next change to type 1 is a real switch and has to take up
    // the window again, this time a dead one.
    adapter->setRecordType(0);
    gone.reset();
    adapter->setRecordType(1);
    EXPECT_EQ(events, QList<int>{113});
}

TEST_F(ZegoAdapter, ARecordThatNeverLoggedInStopsWithoutAnSdkCall)
{
    ZEGO::TEST::refuse("LoginChannel");
    ready();
    // The start is taken although the login fails, which leaves a record that is running but in no
    // channel.
    record(0);
    EXPECT_EQ(events, QList<int>{101});
    const QStringList start = sdkJournal();
    // Capture and publishing depend on the login, so neither is tried after its refusal.
    EXPECT_EQ(indexOf(start, "zego_screencapture_start_capture"), -1);
    EXPECT_EQ(indexOf(start, "StartPublish2"), -1);
    ZEGO::TEST::clearJournal();
    adapter->stopCloudRecord();
    EXPECT_FALSE(adapter->isRecording());
    // The whole journal is compared, so not even a StopPublish or LogoutChannel is sent for what
    // never began.
    EXPECT_TRUE(sdkJournal().isEmpty()) << sdkJournal().join('\n').toStdString();
}

TEST_F(ZegoAdapter, WindowRecordOnWindows7CapturesTheHostWindowsScreen)
{
    const struct
    {
        DWORD major, minor;
        bool window;
    } systems[] = {{6, 1, false}, {6, 2, true}, {10, 0, true}};
    // 6.1 is Windows 7, 6.2 Windows 8 and 10.0 Windows 10. All rows ask for window capture, and
    // only the first falls back to the screen.
    for (const auto &system : systems) {
        SCOPED_TRACE(std::to_string(system.major) + "." + std::to_string(system.minor));
        const win32::OsVersionInfo version{system.major, system.minor, 0, win32::VER_NT_WORKSTATION};
        // Takes a pointer, so version must stay alive until the reset below. Set before ready(),
        // it holds for initialisation and start alike.
        win32::setVersionForTesting(&version);
        ready();
        ZEGO::TEST::clearJournal();
        record(1);
        win32::resetVersionForTesting();
        const QStringList lines = sdkJournal();
        // This check and the next expect opposite results, so each system sets exactly one of the
        // two targets.
        EXPECT_EQ(lines.contains(QStringLiteral("zego_screencapture_set_target_window %1").arg(hostHandle)), system.window);
        EXPECT_EQ(lines.contains("zego_screencapture_set_target_screen screen0"), !system.window)
            << lines.join('\n').toStdString();
        // The version is logged only on the fallback. ready() clears the log in each round, so the
        // first row's line cannot show up in the later ones.
        EXPECT_EQ(log.contains("windowsVersion:"), !system.window);
        adapter->uninitialize();
        delete adapter;
        adapter = nullptr;
        ZEGO::TEST::reset();
    }
}
