// The report functions as the servers see them: fields, filter keys, default codes, the large
// class and whiteboard rules, and calls from other threads.
#include "ReportFixture.h"

#include "controller/classcontroller/ClassController.h"
#include "controller/devicecontroller/DeviceController.h"
#include "report/ReportContext.h"
#include "report/ReportFunctions.h"
#include "utils/sysinfo/SystemInfoManager.h"

#include "mirovan/StubStreamContext.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <thread>

using qortest::Beacon;

namespace {

// Calls the report functions and checks the beacons they hand to the report thread. A call takes
// user, class and stream service from the context and lands in beacons, whose newest entry last()
// returns. Many reports pass the frequency filter first, which the calls of a test share together
// with the clock, so a repeated tip needs a cleared filter or a later now. The message of a tip is
// encoded by the report function and again by the beacon, so message() undoes the level that a
// decoded beacon still holds.
class ReportFunctionsTest : public reporttest::ReportFixture
{
protected:
    // SetUp stores this name as the stream service of the context, so zego is the sdk_type
    // expected where a tip names no service.
    ReportFunctionsTest() : ReportFixture("zego") {}
    void inClass() { ReportFixture::inClass("teacher", "t1", "1vsN"); }
    // Gives an empty beacon when nothing was recorded, so a report that did not come fails the
    // comparisons instead of reading the last entry of an empty list.
    Beacon last() const { return beacons.all().isEmpty() ? Beacon() : beacons.all().last(); }
    // The message a report function was given: its extra item decoded once more.
    static QString message(const Beacon &beacon) { return QUrl::fromPercentEncoding(beacon.value("extra").toUtf8()); }
};

} // namespace

TEST_F(ReportFunctionsTest, CommonFieldsOfTheUserAndTheClass)
{
    inClass();
    reportKeyTip("common", "12", "refreshroom");
    const Beacon beacon = last();
    EXPECT_EQ(beacon.channel, "critical.gif");
    EXPECT_EQ(beacon.value("uid"), "t1");
    EXPECT_EQ(beacon.value("utype"), "teacher");
    EXPECT_EQ(beacon.value("platform"), "1");
    // The class was entered as 1vsN and goes out under the number 3, while utype keeps its word.
    EXPECT_EQ(beacon.value("category"), "3");
    EXPECT_EQ(beacon.value("lid"), "c1");
    EXPECT_EQ(beacon.value("lesson_state"), "1");
    EXPECT_EQ(beacon.value("opt"), "key_tip");
    EXPECT_EQ(beacon.value("app"), "window_client");
    EXPECT_EQ(beacon.value("module"), "common");
    EXPECT_EQ(beacon.value("code"), "12");
    EXPECT_EQ(message(beacon), "refreshroom");
    EXPECT_EQ(beacon.value("sdk_type"), "zego");
    EXPECT_TRUE(beacon.value("osv") == "_x64" || beacon.value("osv") == "_x86");
}

TEST_F(ReportFunctionsTest, WithoutUserOrClassTheirFieldsAreEmpty)
{
    reportKeyTip("common", "12", "x");
    const Beacon beacon = last();
    for (const char *key : {"uid", "uname", "uphone", "category", "course_id", "lid", "lessonType", "lesson_state"}) {
        EXPECT_TRUE(beacon.query.contains(key)) << key;
        EXPECT_EQ(beacon.value(key), "") << key;
    }
    // A key tip names the stream service even outside a class; a fatal error does not.
    EXPECT_EQ(beacon.value("sdk_type"), "zego");
    reportFatalError("common", "1", "boom");
    EXPECT_EQ(last().value("opt"), "fatal_error_happen");
    EXPECT_EQ(last().value("sdk_type"), "");
}

TEST_F(ReportFunctionsTest, FilterKeysRefuseRepeatsOfTheSameTip)
{
    // The second call repeats code and message at the same instant and is dropped. Another message
    // makes another key, so three calls leave two beacons.
    reportKeyTip("common", "7", "same");
    reportKeyTip("common", "7", "same");
    reportKeyTip("common", "7", "other");
    EXPECT_EQ(beacons.all().size(), 2);
    // Media tips have their own key; common and upload tips share the message as theirs.
    reportMediaTip("7", "same", "trtc", "-3");
    EXPECT_EQ(beacons.all().size(), 3);
    EXPECT_EQ(last().value("origcode"), "-3");
    EXPECT_EQ(last().value("sdk_type"), "trtc");
    reportCommonTip("info", "shared");
    reportUploadTip("shared");
    EXPECT_EQ(beacons.with("itype", "info").size(), 1);
    // After a full second the tip that was dropped above passes again.
    now += 1000;
    reportKeyTip("common", "7", "same");
    // The five are two key tips, the media tip, the common tip and this late repeat. The upload
    // tip added none, since the common tip had just used the shared key.
    EXPECT_EQ(beacons.all().size(), 5);
    // A key event's key includes the service.
    reportKeyEvent("av_join", "1000", "av_join", "zego", "m");
    reportKeyEvent("av_join", "1000", "av_join", "trtc", "m");
    reportKeyEvent("av_join", "1000", "av_join", "trtc", "m");
    EXPECT_EQ(beacons.with("opt", "av_join").size(), 2);
    // A media tip's key is prefixed: it never meets the key of a "media" key tip of that code and message.
    reportKeyTip("media", "8", "both");
    reportMediaTip("8", "both", "trtc", "-3");
    EXPECT_EQ(beacons.with("code", "8").size(), 2);
}

// The same code can belong to different reports: 4000 is an error of the channel but a key tip of
// virovovu. That is why opt, module and code are checked together. The last case shows that a code
// given by the caller replaces the default.
TEST_F(ReportFunctionsTest, ModuleWrappersHaveTheirOwnDefaultCodes)
{
    const struct
    {
        std::function<void()> call;
        const char *opt;
        const char *module;
        const char *code;
    } cases[] = {
        {[] { reportChannelLog("a"); }, "key_tip", "channel", "3000"},
        {[] { reportChannelError("a"); }, "error", "channel", "4000"},
        {[] { reportVirovovuLog("a"); }, "key_tip", "virovovu", "4000"},
        {[] { reportVirovovuError("a"); }, "error", "virovovu", "3002"},
        {[] { reportRecordMessage("a"); }, "key_tip", "replay", "2008"},
        {[] { reportReplayError("a"); }, "error", "replay", "2001"},
        {[] { reportDocLog("a"); }, "key_tip", "doc", "5000"},
        {[] { reportDocError("a"); }, "error", "doc", "5000"},
        {[] { reportNetworkEvent("a"); }, "key_tip", "common", "40"},
        {[] { reportChannelLog("a", "3003"); }, "key_tip", "channel", "3003"},
    };
    for (const auto &c : cases) {
        FrequencyFilter::instance()->clear(); // the cases share their message
        c.call();
        const Beacon beacon = last();
        EXPECT_EQ(beacon.value("opt"), c.opt) << c.module << c.code;
        EXPECT_EQ(beacon.value("module"), c.module) << c.code;
        EXPECT_EQ(beacon.value("code"), c.code) << c.module;
    }
}

TEST_F(ReportFunctionsTest, AnErrorTipSendsTheGivenServiceEvenWhenEmpty)
{
    inClass();
    // The class has a stream service, zego, yet the empty argument is sent as it is. Key tips with
    // parameters behave differently and replace an empty service with the stream service.
    reportKeyTipWithMessage("common", "2", "wrong state", QString());
    EXPECT_EQ(last().value("opt"), "error");
    EXPECT_EQ(last().value("sdk_type"), "");
    // This error comes in through the signal receiver, which must turn the number 1004 into a
    // beacon of the media module with that code.
    ReportSignalReceiver::instance()->onMediaDeviceError(1004, "no camera");
    EXPECT_EQ(last().value("module"), "media");
    EXPECT_EQ(last().value("code"), "1004");
}

TEST_F(ReportFunctionsTest, ParameterTipsTakeTheirOptionAndService)
{
    // Outside a class: a tip without a service of its own names the stream service.
    const struct
    {
        std::function<void()> call;
        // Holds just the items that tell a case apart; other items of the beacon are not compared.
        QMap<QString, QString> expected;
    } cases[] = {
        {[] { reportKeyTipParams("media", "1", "sub", {{"k", "v w"}}, 2, "m", QString()); },
         {{"opt", "key_tip"}, {"module", "media"}, {"code", "1"}, {"subopt", "sub"}, {"k", "v w"}, {"status", "2"},
          {"sdk_type", "zego"}}},
        {[] { reportErrorTipParams("doc", "5", "load", {}, "m", "trtc", 3); },
         {{"opt", "error"}, {"module", "doc"}, {"status", "3"}, {"sdk_type", "trtc"}}},
        {[] { reportUserOpt("common", "9", "click", {}, "m", 0); },
         {{"opt", "useropt"}, {"subopt", "click"}, {"sdk_type", "zego"}}},
        {[] { reportKeyTipResult("common", "sub", "5", 4, "m"); },
         {{"opt", "key_tip"}, {"code", "5"}, {"subopt", "sub"}, {"status", "4"}, {"sdk_type", "zego"}}},
        {[] { reportExtraParamTip("doc", "custom", "8", "s", {}, "m", 1, "agora"); },
         {{"opt", "custom"}, {"module", "doc"}, {"sdk_type", "agora"}}},
        {[] { reportAvEventTipWithStatus("1006", "pull", {}, 6, QString(), "m"); },
         {{"opt", "av_event"}, {"module", "media"}, {"code", "1006"}, {"status", "6"}, {"sdk_type", "zego"}}},
        {[] { reportLineSwitch("1", "2"); },
         {{"opt", "useropt"}, {"code", "1005"}, {"subopt", "live_change_line"}, {"fromline", "1"}, {"toline", "2"}}},
        {[] { reportReplayLineSwitch("1", "2", "http://a/x", "http://b/y"); },
         {{"module", "replay"}, {"code", "2007"}, {"subopt", "replay_change_line"}, {"tourl", "http://b/y"}}},
        {[] { reportInteractionKey(3, "answer", "submit", "q1", "A", "none"); },
         {{"module", "interaction"}, {"opt", "answer"}, {"subopt", "submit"}, {"opt_mode", "3"}, {"subopt_id", "q1"},
          {"subopt_data", "A"}, {"subopt_error", "none"}, {"sdk_type", "zego"}}},
    };
    for (const auto &c : cases) {
        // Most cases share the message "m" and the clock stands still, so an earlier case could
        // otherwise block a later one.
        FrequencyFilter::instance()->clear();
        const int before = beacons.all().size();
        c.call();
        // Stops the test if the call gave no beacon or several, because last() would then return
        // the beacon of an earlier case or hide one.
        ASSERT_EQ(beacons.all().size(), before + 1) << c.expected.value("opt").toStdString();
        const Beacon beacon = last();
        EXPECT_EQ(beacon.channel, "critical.gif");
        for (auto it = c.expected.cbegin(); it != c.expected.cend(); ++it)
            EXPECT_EQ(beacon.value(it.key()), it.value()) << it.key().toStdString();
    }
    // The caller of a line switch gives no message; the function builds it from the two lines,
    // here 1-2.
    EXPECT_EQ(message(beacons.with("subopt", "live_change_line").last()), "1-2");
}

TEST_F(ReportFunctionsTest, FixedFormTipsEncodeTheirNamesOnce)
{
    Beacon beacon;
    // A comma or a colon encodes as "%2C" or "%3A", which the numbers after the name must not take for their place.
    for (const QString name : {"Cam & #2 100%", "Mic, USB: 2"}) {
        reportDeviceChanged(1, name, 0, 1);
        beacon = last();
        EXPECT_EQ(beacon.value("subopt"), "device_changed");
        EXPECT_EQ(beacon.value("code"), "1004");
        // The function encodes the name before it becomes a parameter, so one level is left after
        // the beacon is decoded: "Mic, USB: 2" reads Mic%2C%20USB%3A%202 here.
        EXPECT_EQ(QUrl::fromPercentEncoding(beacon.value("device_name").toUtf8()), name);
        EXPECT_EQ(beacon.value("extra"), "name:" + QUrl::toPercentEncoding(name) + ",type:1,fore:0,new:1");
        EXPECT_EQ(beacon.value("new_state"), "1");
    }

    reportUrlSwitch("https://a.example:8443/x/y?z=1", "https://a.example/other");
    beacon = last();
    // Only the host of an address is reported; scheme, port, path and query are dropped. Both
    // addresses share their host, so from and to are equal although the paths differ.
    EXPECT_EQ(beacon.value("from_url"), "a.example");
    EXPECT_EQ(beacon.value("to_url"), "a.example");
    EXPECT_EQ(message(beacon), "fromUrl:a.example,toUrl:a.example");

    reportAutoLineChange(2, 3, "stall");
    beacon = last();
    // An automatic change goes out as av_event with its cause, whereas the line switch made
    // through reportLineSwitch is a useropt.
    EXPECT_EQ(beacon.value("opt"), "av_event");
    EXPECT_EQ(beacon.value("subopt"), "autochangeline");
    EXPECT_EQ(beacon.value("fromline"), "2");
    EXPECT_EQ(beacon.value("cause"), "stall");
    EXPECT_EQ(message(beacon), "2-3");

    reportDeviceState(2, "id&1", "Mic", true, 1, 0);
    beacon = last();
    EXPECT_EQ(QUrl::fromPercentEncoding(beacon.value("device_id").toUtf8()), "id&1");
    // The flag is sent as the word true, unlike the in_classroom of the class room events, which
    // holds a number.
    EXPECT_EQ(beacon.value("in_classroom"), "true");
    EXPECT_EQ(beacon.value("sdk_type"), "zego");
}

// A category may be given by name or by number: largeClass and 2 both count as large.
// largeGroupClass does not, despite its name, so its signalling is reported.
TEST_F(ReportFunctionsTest, SignallingKeyReportsAreSkippedInLargeClasses)
{
    const struct
    {
        const char *category;
        bool reported;
    } cases[] = {{"largeClass", false}, {"2", false}, {"interactiveLargeClass", false}, {"6", false},
                 {"1vs1", true},        {"1vsN", true}, {"smallClass", true},           {"largeGroupClass", true},
                 {"QMT", true}};
    inClass();
    for (const auto &c : cases) {
        context()->getCurrentClass()->setCategory(c.category);
        EXPECT_EQ(ReportContext::instance()->isLargeClass(), !c.reported) << c.category;
        beacons.clear();
        // These two calls are the same in each case and the clock does not move, so they must go
        // out even as repeats within one second.
        reportChannelRecvKey("join", "u2", "user-u2");
        reportChannelKey("stream_control", "msg_send", "d", QString(500, 'j'));
        EXPECT_EQ(beacons.all().size(), c.reported ? 2 : 0) << c.category;
    }
    // Reads the beacon of the last case, so the table has to end with a category that is reported;
    // after a large class the cleared list would be empty.
    const Beacon key = last();
    EXPECT_EQ(key.value("opt"), "msg_send");
    EXPECT_EQ(key.value("subopt"), "stream_control");
    // The 500 characters handed in are cut to 300.
    EXPECT_EQ(key.value("strjson"), QString(300, 'j'));
    EXPECT_EQ(key.keys.count("subopt"), 1);
}

TEST_F(ReportFunctionsTest, ChannelAndClassRoomEvents)
{
    inClass();
    reportChannelJoinResult(2, 0, 250, 250, "success");
    Beacon beacon = last();
    // The first four arguments are mode, status, duration and connection duration, so the leading
    // 2 must come back as mode.
    EXPECT_EQ(beacon.value("opt"), "channel_join_ret");
    EXPECT_EQ(beacon.value("mode"), "2");
    EXPECT_EQ(beacon.value("connduration"), "250");
    EXPECT_EQ(beacon.value("extra"), "success");
    reportChannelResend(3, 2, 1);
    EXPECT_EQ(last().value("cachecount"), "1");
    reportJoinClassroomResult(1, "APItimeout");
    beacon = last();
    EXPECT_EQ(beacon.value("opt"), "join_ret");
    // Inside the class entered above the item is 2. A join without a class sends it empty, as the
    // next test shows.
    EXPECT_EQ(beacon.value("in_classroom"), "2");
    EXPECT_EQ(beacon.value("status"), "1");
    // The first argument chooses between starting and ending the class; false reports the end.
    reportClassOperateResult(false, 1, "neterr");
    EXPECT_EQ(last().value("opt"), "end_class_ret");
    reportLeaveClassroom("bye");
    EXPECT_EQ(last().value("opt"), "leave");
    EXPECT_EQ(last().value("in_classroom"), "2");
}

TEST_F(ReportFunctionsTest, TheJoinClearsTheRecorderFlagsAlsoWithoutAClass)
{
    ReportContext *report = ReportContext::instance();
    // The flags are raised first, so that finding them false after the join proves that the join
    // cleared them. No class is entered, which shows that clearing does not depend on one.
    report->setObsFoundReported(true);
    report->setKmFoundReported(true);
    report->setZegoFoundReported(true);
    report->setTrtcFoundReported(true);
    reportJoinClassroom("enter");
    EXPECT_EQ(last().value("opt"), "join");
    EXPECT_EQ(last().value("in_classroom"), "");
    EXPECT_FALSE(report->obsFoundReported());
    EXPECT_FALSE(report->kmFoundReported());
    EXPECT_FALSE(report->zegoFoundReported());
    EXPECT_FALSE(report->trtcFoundReported());
}

TEST_F(ReportFunctionsTest, WhiteboardDisconnectsOnlyWhileInTheRoomAndAuthResultsOnlyForThePendingGuest)
{
    // Leaving first gives a known start, outside the room, whatever an earlier test left behind.
    reportVirovovuLeaveRoom();
    beacons.clear();
    reportVirovovuDisconnect();
    EXPECT_TRUE(beacons.all().isEmpty());
    context()->setConfigValue("virovovuServerUrl", "wss://ak-wb.example/");
    reportVirovovuEnterRoom(2);
    EXPECT_EQ(last().value("opt"), "dablo_join");
    // The 2 is the argument of the call, and AK follows from the server address set above, whose
    // host begins with ak.
    EXPECT_EQ(last().value("extra"), "2,AK");
    // Result 0 means that the room was entered, and from here on a disconnect is reported.
    reportVirovovuEnterRoomResult(0, QString());
    reportVirovovuDisconnect();
    EXPECT_EQ(last().value("opt"), "dablo_disconnect");
    // A failed entry counts as being outside the room again, so the next disconnect must stay
    // silent.
    reportVirovovuEnterRoomResult(1, "timeout");
    beacons.clear();
    // Moves past the one-second limit of the frequency filter, so the missing beacon is due to the
    // room state and not to a refused repeat.
    now += 2000;
    reportVirovovuDisconnect();
    EXPECT_TRUE(beacons.all().isEmpty());

    reportVirovovuAuthResult(true, "s1", 0); // nothing pending
    EXPECT_TRUE(beacons.all().isEmpty());
    reportVirovovuAuth(true, "s1");
    EXPECT_EQ(last().value("ownerid"), "u");
    EXPECT_EQ(last().value("guestid"), "s1");
    // A result for another guest is ignored and leaves the request for s1 pending, so the count
    // stays at the one request and the s1 result below still goes out.
    reportVirovovuAuthResult(true, "s2", 0);
    EXPECT_EQ(beacons.all().size(), 1);
    reportVirovovuAuthResult(true, "s1", 0);
    EXPECT_EQ(last().value("opt"), "virovovu_auth_ret");
    reportVirovovuAuthResult(true, "s1", 0); // a second confirmation
    EXPECT_EQ(beacons.all().size(), 2);
}

TEST_F(ReportFunctionsTest, DeviceInfoNeedsAUser)
{
    // Without a signed-in user the call returns without a beacon; the same call after signIn() is
    // reported.
    reportDeviceInfo();
    EXPECT_TRUE(beacons.all().isEmpty());
    signIn();
    reportDeviceInfo();
    EXPECT_EQ(last().channel, "device.gif");
    EXPECT_EQ(last().value("type"), "1");
    EXPECT_EQ(last().value("net"), "");
    reportMediaDeviceInfo();
    EXPECT_EQ(last().channel, "mediaDevice.gif");
    EXPECT_EQ(last().value("sdk_type"), "zego");
    ReportNimbara::reportNimbaraStart();
    EXPECT_EQ(last().value("action"), "start");
    // This report gives utype as a number, where the common items carry a word such as teacher.
    EXPECT_EQ(last().value("utype"), "1");
}

// A media engine with two of each device kind.
class NamedDevices : public StubStreamContext
{
protected:
    // Maps device ids to names. With two entries of a kind, a test can select either and see that
    // the name belongs to the selected id, not just to the first device found.
    QHash<QString, QString> _getCameraDevices() override
    {
        return {{"@device:pnp:cam-a", "Camera A"}, {"@device:pnp:cam-b", "Camera B"}};
    }
    QHash<QString, QString> _getMicDevices() override { return {{"mic-1", "Microphone 1"}, {"mic-2", "Microphone 2"}}; }
    QHash<QString, QString> _getAudioPlayerDevices() override { return {{"spk-1", "Speaker 1"}, {"spk-2", "Speaker 2"}}; }
};

TEST_F(ReportFunctionsTest, TheMediaDeviceReportNamesTheClassesCurrentDevices)
{
    NamedDevices engine;
    // The engine has to be current before the devices are refreshed, since the names in the
    // reports come from its lists.
    engine.makeCurrent();
    // The camera, microphone and speaker names of a new report.
    const auto reported = [this] {
        reportMediaDeviceInfo();
        EXPECT_EQ(last().channel, "mediaDevice.gif");
        return QStringList {last().value("cam"), last().value("mic"), last().value("sk")};
    };
    // Outside a class the names stored last go out.
    SystemInfoManager::instance()->setCameraName("Old camera");
    SystemInfoManager::instance()->setMicrophoneName("Old microphone");
    SystemInfoManager::instance()->setSpeakerName("Old speaker");
    EXPECT_EQ(reported(), QStringList({"Old camera", "Old microphone", "Old speaker"}));

    inClass();
    ASSERT_NE(context()->getClassController(), nullptr);
    DeviceController *devices = context()->getClassController()->getDeviceController();
    ASSERT_NE(devices, nullptr);
    // Loads the engine's lists before ids are chosen, so that each id can be matched to its name.
    devices->refreshDevices();
    devices->setCurrentCameraId("@device:pnp:cam-b");
    devices->setCurrentMicrophoneId("mic-2");
    devices->setCurrentSpeakerId("spk-1");
    // The chosen ids are cam-b, mic-2 and spk-1, and their names replace the old ones stored
    // above.
    EXPECT_EQ(reported(), QStringList({"Camera B", "Microphone 2", "Speaker 1"}));
    EXPECT_EQ(last().value("sdk_type"), "zego");

    // A change of device is named by the next report and stays stored for later ones.
    devices->setCurrentMicrophoneId("mic-1");
    devices->setCurrentSpeakerId("spk-2");
    EXPECT_EQ(reported(), QStringList({"Camera B", "Microphone 1", "Speaker 2"}));
    EXPECT_EQ(SystemInfoManager::instance()->getSpeakerName(), "Speaker 2");

    // A device the engine no longer lists has no name: the report says so rather than
    // repeating the last one.
    devices->setCurrentCameraId("@device:pnp:gone");
    // The camera is empty rather than "Camera B", while the other two names stay as they were.
    EXPECT_EQ(reported(), QStringList({"", "Microphone 1", "Speaker 2"}));
}

TEST_F(ReportFunctionsTest, ACallFromAnotherThreadIsReportedFromTheMainThread)
{
    std::thread sdk([] { reportKeyTip("media", "1001", "from-sdk-thread"); });
    // Waiting for the thread to end means its call has returned, so a beacon made directly on that
    // thread would already be visible in the next check.
    sdk.join();
    EXPECT_TRUE(beacons.all().isEmpty()); // queued, not yet run
    // The queued call needs the main thread to process its events, which has to happen during this
    // wait.
    ASSERT_TRUE(qortest::waitUntil([this] { return !beacons.all().isEmpty(); }));
    EXPECT_EQ(message(last()), "from-sdk-thread");
}
