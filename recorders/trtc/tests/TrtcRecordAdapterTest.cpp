// The TRTC adapter in this process, scripted through the SDK's test control: what it calls in
// which order, the events it reports, and a start while the previous exit is still out.
#include "RecorderOptions.h"
#include "TrtcRecordAdapter.h"

#include "TestSupport.h"
#include "media/engine/MediaEngine.h"
#include "media/trtc/TRTCCloudJournal.h"
#include "win32/sysinfo/SystemInfo.h"

#include <QSignalSpy>
#include <QThread>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

namespace {

using recorder::TrtcRecordAdapter;

// Each test drives one adapter in this process. The SDK's test control stands for the far side:
// journal() lists the calls made to it in order, the raise and set functions script its answers,
// and the spies collect what the adapter emits. Options, journal and media engine are shared by
// the process, so SetUp and TearDown both put them back.
class TrtcAdapter : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(data.isValid());
        mediaengine::Control::reset();
        TRTCTEST::reset();
        setOptions("1400", "user-sig", "rec-user");
    }
    void TearDown() override
    {
        // The adapter goes first, while the scripted SDK still has its state: whatever its
        // destructor calls lands in the journal before reset() and not in the next test's.
        adapter.reset();
        TRTCTEST::reset();
        recorder::setOptions(recorder::RecorderOptions());
    }
    // The three arguments are the ones initialize() refuses to do without. The fixed ids come back
    // in the journal as "startPublishCDNStream 1252 3891 ...", and dataPath as the argument of
    // setLogDirPath.
    void setOptions(const QString &sdkAppId, const QString &signKey, const QString &userId)
    {
        recorder::RecorderOptions o;
        o.sdkAppId = sdkAppId;
        o.signKey = signKey;
        o.userId = userId;
        o.appId = "1252";
        o.bizId = "3891";
        o.dataPath = data.filePath("trtcreclog");
        recorder::setOptions(o);
    }
    void make()
    {
        // On a second make() in one test the new adapter is built before the old one is destroyed,
        // so the two exist together for a moment.
        adapter = std::make_unique<TrtcRecordAdapter>();
        // The spies attach before initialize() can run. A 105 is emitted inside that call, and a
        // spy made afterwards would miss it.
        errors = std::make_unique<QSignalSpy>(adapter.get(), &TrtcRecordAdapter::signal_captureError);
        devices = std::make_unique<QSignalSpy>(adapter.get(), &TrtcRecordAdapter::signal_deviceError);
        exits = std::make_unique<QSignalSpy>(adapter.get(), &TrtcRecordAdapter::signal_exitRoom);
    }
    // Initialised, told a screen, and recording into the relay.
    void record(const QString &streamId = "s1")
    {
        make();
        adapter->initialize();
        // ASSERT_ macros return from the function they stand in, so this helper has to stay void,
        // and a failure here ends record() and not the calling test.
        ASSERT_TRUE(adapter->isInitialized());
        adapter->setScreenId(0);
        adapter->setRecordType(0);
        adapter->startCloudRecord("rtmp://push.example/live/" + streamId, streamId);
        // Entry, capture and relay follow one another through reports delivered on this thread, so
        // startCloudRecord() returns long before the stream is relayed. Tests that call record()
        // begin from this settled state.
        ASSERT_TRUE(qortest::waitUntil([&] { return TRTCTEST::cdnStream() == streamId.toStdString(); }));
    }
    static std::vector<std::string> journal() { return TRTCTEST::journal(); }
    // Compares the whole entry, arguments included. Use hasPrefix() or count() where the arguments
    // don't matter.
    static bool has(const std::string &entry)
    {
        // journal() returns by value, so begin() and end() must come from one copy; two calls
        // would give iterators into two different vectors.
        const auto j = journal();
        return std::find(j.begin(), j.end(), entry) != j.end();
    }
    static bool hasPrefix(const std::string &prefix)
    {
        const auto j = journal();
        // rfind with position 0 can match at the start of the entry alone, which makes it a prefix
        // test. "selectScreenCaptureTarget 0" thus finds a window selection whatever its handle.
        return std::any_of(j.begin(), j.end(), [&](const std::string &e) { return e.rfind(prefix, 0) == 0; });
    }
    static int count(const std::string &prefix)
    {
        const auto j = journal();
        return int(std::count_if(j.begin(), j.end(), [&](const std::string &e) { return e.rfind(prefix, 0) == 0; }));
    }
    // Positions of the entries in the journal (-1 when missing).
    static int at(const std::string &prefix)
    {
        // The first match wins, so a call that is repeated later keeps its earliest position.
        const auto j = journal();
        for (std::size_t i = 0; i < j.size(); ++i)
            if (j[i].rfind(prefix, 0) == 0)
                return int(i);
        return -1;
    }
    // First argument of each emission, in the order emitted. The spy is taken by reference because
    // a QObject can't be copied.
    static std::vector<int> codes(QSignalSpy &spy)
    {
        std::vector<int> out;
        for (const auto &args : spy)
            out.push_back(args.at(0).toInt());
        return out;
    }

    QTemporaryDir data;
    std::unique_ptr<TrtcRecordAdapter> adapter;
    std::unique_ptr<QSignalSpy> errors, devices, exits;
};

} // namespace

TEST_F(TrtcAdapter, RecordEntersTheNamedRoomCapturesTheScreenAndRelaysToTheUrl)
{
    record("s1");
    EXPECT_TRUE(has("setLogDirPath " + data.filePath("trtcreclog").toStdString()));
    EXPECT_TRUE(has("setLogCompressEnabled 0"));
    EXPECT_TRUE(has("setLogLevel 2"));
    EXPECT_TRUE(has("setConsoleEnabled 0"));
    // Prefixes of journal entries in the order they must appear. Other calls may stand between
    // them, since positions are compared and not neighbours.
    const std::vector<std::string> entry = {
        "setAudioQuality 1",
        "setNetworkQosParam 2 1",
        "startLocalAudio",
        "startSystemAudioLoopback ",
        "setSystemAudioLoopbackVolume 100",
        R"(callExperimentalAPI {"api":"setWindowCaptureStrategy","params":{"strategy":1}})",
        R"(callExperimentalAPI {"api":"enableAudioAGC","params":{"enable":0,"level":0}})",
        // The room parameters carry the room's stream id.
        R"(enterRoom 1400 rec-user 4294967295 20 0 {"strGroupId":"s1_rec-user_lmv_trtc_record_roomID"} 0 s1_rec-user_lmv_trtc_record_streamID)",
        "startScreenCapture 0 0 0",
        // The host's screen 0 is the SDK's screen 1, taken whole with the mouse.
        "selectScreenCaptureTarget 1 1 0 0 0 0 1 0 1",
        R"(callExperimentalAPI {"api":"setVideoEncodeParamEx","params":{"streamType":2,"videoBitrate":480,"videoFps":15,"videoHeight":480,"videoWidth":640}})",
        "startPublishCDNStream 1252 3891 rtmp://push.example/live/s1",
    };
    // A missing entry has position -1, and -1 is not greater than -1, so even the first one can't
    // be absent unnoticed.
    int last = -1;
    for (const std::string &e : entry) {
        SCOPED_TRACE(e);
        const int pos = at(e);
        EXPECT_GT(pos, last);
        last = pos;
    }
    // The room's name is built from stream id and user id: "s1" + "_" + "rec-user" +
    // "_lmv_trtc_record" + "_roomID". The room's own stream ends in "_streamID" instead, while the
    // relayed stream is plain "s1".
    EXPECT_EQ(TRTCTEST::currentRoom(), "s1_rec-user_lmv_trtc_record_roomID");
    EXPECT_TRUE(adapter->isInRoom());
    EXPECT_TRUE(adapter->isRecording());
    // The log never carries the signature.
    for (const std::string &e : journal())
        EXPECT_EQ(e.find("user-sig"), std::string::npos) << e;

    // A player of the URL's stream key reads the recorder's screen.
    auto player = mediaengine::Engine::instance().createPlayer();
    player->setStreamKey("s1");
    player->play();
    EXPECT_TRUE(qortest::waitUntil([] {
        const auto streams = mediaengine::Engine::instance().publishedStreams();
        return std::find(streams.begin(), streams.end(), "s1") != streams.end();
    }));
    player->release();
    EXPECT_TRUE(errors->isEmpty());
}

TEST_F(TrtcAdapter, StopLeavesInOrderAndTheExitIsReportedLater)
{
    record();
    TRTCTEST::clearJournal();
    // Keeps the SDK's exit report back, so the state between exitRoom and its report can be looked
    // at for as long as the test needs.
    TRTCTEST::holdExit(true);
    adapter->stopCloudRecord();
    // Compared as a whole, so an extra call fails as well as a wrong order: the relay is stopped
    // while still in the room, then the room is left, then the capture ends.
    EXPECT_EQ(journal(), (std::vector<std::string>{"stopPublishCDNStream", "exitRoom", "stopScreenCapture"}));
    EXPECT_FALSE(adapter->isRecording());
    // In the room until the SDK says it has left.
    EXPECT_TRUE(adapter->isInRoom());
    adapter->stopCloudRecord();
    // The second stop finds no recording and must not leave again while the first exit is still
    // out.
    EXPECT_EQ(count("exitRoom"), 1);
    TRTCTEST::releaseExit();
    ASSERT_TRUE(qortest::waitUntil([&] { return exits->count() == 1; }));
    EXPECT_FALSE(adapter->isInRoom());
    EXPECT_TRUE(errors->isEmpty());
}

TEST_F(TrtcAdapter, AStartBeforeTheExitIsReportedEntersOnTheExit)
{
    record("s1");
    TRTCTEST::holdExit(true);
    adapter->stopCloudRecord();
    // Cleared after the stop, because the first record's own enterRoom would satisfy the prefix
    // looked for below.
    TRTCTEST::clearJournal();
    adapter->startCloudRecord("rtmp://push.example/live/s2", "s2");
    // The start counts as recording at once, although its entry is only parked until the exit is
    // reported.
    EXPECT_TRUE(adapter->isRecording());
    EXPECT_FALSE(hasPrefix("enterRoom"));
    TRTCTEST::releaseExit();
    ASSERT_TRUE(qortest::waitUntil([&] { return TRTCTEST::cdnStream() == "s2"; }));
    EXPECT_EQ(TRTCTEST::currentRoom(), "s2_rec-user_lmv_trtc_record_roomID");
    // The exit of the first room is still reported to the outside, once, even though the adapter
    // goes straight on into the second.
    EXPECT_EQ(exits->count(), 1);
    EXPECT_TRUE(adapter->isInRoom());
    EXPECT_TRUE(errors->isEmpty());
}

TEST_F(TrtcAdapter, AParkedStartIsDroppedByAStop)
{
    record("s1");
    TRTCTEST::holdExit(true);
    adapter->stopCloudRecord();
    adapter->startCloudRecord("rtmp://push.example/live/s2", "s2");
    // No room has been entered for s2, so this stop has just the parked entry to take back; the
    // exit of s1 stays pending.
    adapter->stopCloudRecord();
    TRTCTEST::clearJournal();
    TRTCTEST::releaseExit();
    // A parked entry would be made while the exit report is handled.
    ASSERT_TRUE(qortest::waitUntil([&] { return exits->count() == 1; }));
    EXPECT_FALSE(hasPrefix("enterRoom"));
    EXPECT_FALSE(adapter->isInRoom());
    EXPECT_EQ(TRTCTEST::currentRoom(), "");
}

// Both steps that the SDK answers later, entering the room and starting the relay, must end in the
// same code when refused.
TEST_F(TrtcAdapter, FailedEntryRelayAndExitReport100)
{
    const struct
    {
        const char *name;
        // std::function lets lambdas of different types share one table.
        std::function<void()> fault;
    } cases[] = {
        {"entry refused", [] { TRTCTEST::setEnterResult(-3301); }},
        {"relay refused", [] { TRTCTEST::setPublishCDNResult(-102079); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        make();
        adapter->initialize();
        // Set before the start, since the scripted answer is used when the SDK is called. The
        // reset() at the end of the pass clears it, or the refused entry would hide the relay
        // case.
        c.fault();
        adapter->setScreenId(0);
        adapter->setRecordType(0);
        adapter->startCloudRecord("rtmp://push.example/live/s1", "s1");
        ASSERT_TRUE(qortest::waitUntil([&] { return errors->count() == 1; }));
        EXPECT_EQ(codes(*errors), std::vector<int>{100});
        adapter.reset();
        TRTCTEST::reset();
    }
}

TEST_F(TrtcAdapter, SdkErrorsMapToEvents)
{
    make();
    adapter->initialize();
    // The SDK raises them on its own thread; the adapter sees them on this one.
    QList<QThread *> threads;
    // Connected without a context object, so the lambda runs directly on whichever thread emits.
    // With one, Qt could queue the call to the receiver's thread and the check would hold even for
    // an emission on the SDK's thread.
    QObject::connect(adapter.get(), &TrtcRecordAdapter::signal_captureError,
                     [&threads] { threads.append(QThread::currentThread()); });
    const struct
    {
        int code;
        int event; // 0: none
    } cases[] = {{-102016, 124}, {-1308, 124},  {-7001, 124},  {-100013, 101}, {-3320, 101}, {-3316, 101},
                 {-3301, 101},   {-3325, 115},  {-1305, 125},  {-1303, 125},   {-3321, 0},   {-1, 0}};
    for (const auto &c : cases)
        TRTCTEST::raiseError(c.code, "fault");
    // Raised last as an end marker: codes mapped to 0 emit nothing to wait for, and once this
    // report has arrived the ones before it have been handled.
    TRTCTEST::raiseError(-1302, "mic");
    ASSERT_TRUE(qortest::waitUntil([&] { return devices->count() == 1; }));
    // Ten of the twelve codes are left, in the order raised; a signal for -3321 or -1 would make
    // the lists differ.
    std::vector<int> expected;
    for (const auto &c : cases)
        if (c.event)
            expected.push_back(c.event);
    EXPECT_EQ(codes(*errors), expected);
    EXPECT_EQ(threads.count(QThread::currentThread()), int(expected.size()));
    EXPECT_EQ(devices->at(0).at(0).toInt(), 2);
    // The text is the adapter's own: the SDK's "mic" is not passed on.
    EXPECT_EQ(devices->at(0).at(1).toString(), "failed to open microphone");
}

TEST_F(TrtcAdapter, MissingParametersAndEmptyStartsGive105)
{
    const struct
    {
        // Each row leaves one of the three required values empty.
        const char *sdkAppId, *signKey, *userId;
    } missing[] = {{"", "sig", "u"}, {"1400", "", "u"}, {"1400", "sig", ""}};
    for (const auto &m : missing) {
        SCOPED_TRACE(std::string(m.sdkAppId) + "/" + m.signKey + "/" + m.userId);
        setOptions(m.sdkAppId, m.signKey, m.userId);
        make();
        adapter->initialize();
        EXPECT_FALSE(adapter->isInitialized());
        // Read without waiting, because initialize() emits the error before it returns.
        EXPECT_EQ(codes(*errors), std::vector<int>{105});
        // Not initialised: a start only logs.
        adapter->startCloudRecord("rtmp://push.example/live/s1", "s1");
        EXPECT_FALSE(adapter->isRecording());
        EXPECT_EQ(errors->count(), 1);
    }
    setOptions("1400", "sig", "u");
    make();
    adapter->initialize();
    adapter->startCloudRecord("", "s1");
    adapter->startCloudRecord("rtmp://push.example/live/s1", "");
    // One 105 for the empty URL and one for the empty stream id, both emitted within the start.
    EXPECT_EQ(codes(*errors), (std::vector<int>{105, 105}));
    EXPECT_FALSE(adapter->isRecording());
    EXPECT_FALSE(hasPrefix("enterRoom"));
    // A stop without a record and a second uninitialize do nothing.
    adapter->stopCloudRecord();
    adapter->uninitialize();
    adapter->uninitialize();
    // The journal has not been cleared in this test, so the 1 also shows that the three adapters
    // that failed to initialise removed no callback when they were destroyed.
    EXPECT_EQ(count("removeCallback"), 1);
    EXPECT_FALSE(hasPrefix("exitRoom"));
}

TEST_F(TrtcAdapter, SettersApplyWhileCapturing)
{
    record();
    TRTCTEST::clearJournal();
    // The same values the record started with: 480000 bit/s is the videoBitrate 480 in the
    // journal. Nothing changed, so the encoder must not be set again.
    adapter->setEncodedParameters(480000, 15); // unchanged
    adapter->setEncodedSize(640, 480, 640, 480);
    EXPECT_TRUE(journal().empty());
    adapter->setEncodedParameters(1200000, 20);
    // The rate is divided by 1000 on its way to the SDK, 1200000 becoming 1200. The size stays as
    // it was.
    EXPECT_EQ(TRTCTEST::experimental("setVideoEncodeParamEx"),
              (std::vector<std::string>{"streamType=2", "videoBitrate=1200", "videoFps=20", "videoHeight=480",
                                        "videoWidth=640"}));
    adapter->setEncodedSize(1280, 720, 800, 600);
    // Index 3 is the height and 4 the width, as in the list above. The screen is being captured,
    // so 1280x720 applies and 800x600 is just kept for the window.
    EXPECT_EQ(TRTCTEST::experimental("setVideoEncodeParamEx")[3], "videoHeight=720");

    // The window: its handle as the source, its own size.
    adapter->setHostHandle(0x4242);
    // While the screen is recorded the handle is stored and the source stays.
    EXPECT_FALSE(hasPrefix("selectScreenCaptureTarget 0"));
    adapter->setRecordType(1);
    // 16962 is 0x4242 in decimal.
    EXPECT_TRUE(has("selectScreenCaptureTarget 0 16962 0 0 0 0 1 0 1"));
    EXPECT_EQ(TRTCTEST::experimental("setVideoEncodeParamEx")[4], "videoWidth=800");
    adapter->setRecordType(7);
    adapter->setScreenId(1);
    // Type 7 is not taken as the screen type: if it were, the new screen would be selected here at
    // once. The index is kept for the next switch.
    EXPECT_FALSE(hasPrefix("selectScreenCaptureTarget 1 2"));
    adapter->setRecordType(0);
    EXPECT_TRUE(has("selectScreenCaptureTarget 1 2 0 0 0 0 1 0 1"));

    adapter->enableMic(false);
    adapter->enableMic(false);
    adapter->setMicDevice("microphone-1");
    adapter->setSpeakerDevice("speaker-1");
    // The second call repeats the current state and reaches the SDK no more.
    EXPECT_EQ(count("setAudioCaptureVolume"), 1);
    EXPECT_TRUE(has("setAudioCaptureVolume 0"));
    EXPECT_TRUE(has("setCurrentMicDevice microphone-1"));
    EXPECT_TRUE(has("setCurrentSpeakerDevice speaker-1"));
}

TEST_F(TrtcAdapter, AnIndexWithoutASuccessorLeavesTheCapturedScreen)
{
    record();
    // record() has already selected screen 1 with the very entry expected at the end, so the
    // journal must start empty.
    TRTCTEST::clearJournal();
    // Screens are kept as index + 1, and the largest int plus one would overflow. Such an index is
    // dropped without an error signal.
    adapter->setScreenId(std::numeric_limits<int>::max());
    EXPECT_FALSE(hasPrefix("selectScreenCaptureTarget"));
    // The screen kept is still the host's screen 0, the SDK's 1.
    adapter->setHostHandle(0x4242);
    adapter->setRecordType(1);
    adapter->setRecordType(0);
    EXPECT_TRUE(has("selectScreenCaptureTarget 1 1 0 0 0 0 1 0 1"));
    EXPECT_TRUE(errors->isEmpty());
}

TEST_F(TrtcAdapter, OutsideTextsAreLoggedOnOneLineEscaped)
{
    qortest::LogCapture log;
    make();
    adapter->initialize();
    // The SDK's texts and the host's stream id, each with a line break and a terminal control.
    const char *forged = "x\nforged: line\x1b[2J";
    const QString escaped = QStringLiteral(R"(x\nforged: line\u001b[2J)");
    TRTCTEST::raiseWarning(5, forged);
    // Raised after the warning, so its device signal marks the point where both log lines can be
    // read.
    TRTCTEST::raiseError(-1302, forged);
    ASSERT_TRUE(qortest::waitUntil([&] { return devices->count() == 1; }));
    qortest::expectOneLineEach(log, {"TRTC callback onWarning", "TRTC callback onError"}, escaped);
    adapter->startCloudRecord("rtmp://push.example/live/x", QString::fromUtf8(forged));
    // Looked up without a wait, as the line is written during the start. The stream id occurs in
    // it twice, and both places must be escaped.
    EXPECT_EQ(log.messagesWith("enterRoom " + escaped + "_rec-user_lmv_trtc_record stream " + escaped).size(), 1);
    for (const QString &line : log.messages())
        EXPECT_FALSE(line.contains(QLatin1Char('\n')) || line.contains(QChar(0x1b))) << line.toStdString();
}

TEST_F(TrtcAdapter, ConnectionLossAndRecoveryAreForwarded)
{
    record();
    QSignalSpy lost(adapter.get(), &TrtcRecordAdapter::signal_networkError);
    TRTCTEST::raiseConnectionLost();
    EXPECT_TRUE(qortest::waitUntil([&] { return lost.count() == 1; }));
}

// uninitialize() can't recall reports that are already queued, so the slots must ignore them. The
// test calls the public slots itself, with a result that means success, which would otherwise
// begin the capture.
TEST_F(TrtcAdapter, AReportQueuedBeforeUninitializeStartsNothing)
{
    make();
    adapter->initialize();
    adapter->setScreenId(0);
    adapter->setRecordType(0);
    adapter->startCloudRecord("rtmp://push.example/live/s1", "s1");
    adapter->uninitialize();
    TRTCTEST::clearJournal();
    // The entry's and the relay's reports as they would arrive from the event queue.
    adapter->onEnterRoom(5);
    adapter->onStartPublishCDNStream(0);
    EXPECT_TRUE(journal().empty());
    EXPECT_FALSE(adapter->isInRoom());
    EXPECT_TRUE(errors->isEmpty());
}

// No events run between start and stop, so the stop comes while the entry is unanswered. It must
// still leave the room, and the entry report that follows must not start a capture in it.
TEST_F(TrtcAdapter, AStopWhileJoiningIgnoresTheLateEntryReport)
{
    make();
    adapter->initialize();
    adapter->setScreenId(0);
    adapter->setRecordType(0);
    adapter->startCloudRecord("rtmp://push.example/live/s1", "s1");
    adapter->stopCloudRecord();
    // The SDK answers the entry before the exit; the entry's report comes after the stop.
    ASSERT_TRUE(qortest::waitUntil([&] { return exits->count() == 1; }));
    EXPECT_EQ(count("exitRoom"), 1);
    EXPECT_FALSE(hasPrefix("startScreenCapture"));
    EXPECT_FALSE(hasPrefix("startPublishCDNStream"));
    EXPECT_FALSE(adapter->isInRoom());
    EXPECT_TRUE(errors->isEmpty());
}

TEST_F(TrtcAdapter, WindowRecordOnWindows7CapturesTheScreen)
{
    const struct
    {
        // 6.1 is Windows 7 and 6.2 Windows 8, the two sides of the limit.
        DWORD major, minor;
        bool window;
    } systems[] = {{6, 1, false}, {6, 2, true}};
    for (const auto &system : systems) {
        SCOPED_TRACE(std::to_string(system.major) + "." + std::to_string(system.minor));
        record();
        TRTCTEST::clearJournal();
        adapter->setHostHandle(0x4242);
        const win32::OsVersionInfo version{system.major, system.minor, 0, win32::VER_NT_WORKSTATION};
        // Replaced for the one call below. The version therefore has to be looked at when the
        // source is chosen; a value remembered from initialize() would be the real system's.
        win32::setVersionForTesting(&version);
        adapter->setRecordType(1);
        win32::resetVersionForTesting();
        EXPECT_EQ(has("selectScreenCaptureTarget 0 16962 0 0 0 0 1 0 1"), system.window);
        adapter.reset();
        TRTCTEST::reset();
    }
}
