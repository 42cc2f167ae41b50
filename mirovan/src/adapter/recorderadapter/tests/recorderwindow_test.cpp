// The window-protocol adapters against the recorder peer: command lines, start bodies, device
// and type commands, the events table, server rotation, microphone restarts, the watchdog and a
// refused send.
#include "RecorderFixture.h"

#include "adapter/recorderadapter/KMRecordAdapter.h"
#include "adapter/recorderadapter/RecorderMessages.h"
#include "adapter/recorderadapter/TrtcRecordAdapter.h"
#include "adapter/recorderadapter/ZegoRecordAdapter.h"
#include "report/ReportContext.h"
#include "report/ReportFunctions.h"
#include "report/utils/frequencyfileter/FrequencyFilter.h"
#include "utils/standardpath/StandardPath.h"

#include "mirovan/ReportBeacons.h"

#include <QJsonDocument>
#include <QJsonObject>

using namespace recordertest;

namespace {

constexpr UINT kPeerPostEvent = 1090;
constexpr UINT kPeerPostFromWrongWindow = 1093;

class WindowRecorderAdapter : public RecorderFixture
{
protected:
    void SetUp() override
    {
        RecorderFixture::SetUp();
        setting("zegorecordappid", "zapp");
        setting("zegorecordsignkey", "zkey");
    }
    // The arguments of the n-th start.
    QStringList startArguments(int n = 1)
    {
        const QString line = waitLine(QStringLiteral("start "), n);
        return line.section(QLatin1Char(' '), 2).split(QLatin1Char('|'));
    }
    static QJsonObject body(const QString &copydataLine)
    {
        return QJsonDocument::fromJson(copydataLine.section(QLatin1Char(' '), 4).toUtf8()).object();
    }
    void waitRunning(RecorderWindowAdapter &adapter, HWND other = 0)
    {
        ASSERT_TRUE(qortest::waitUntil([&] { return adapter.recorderWindow() && adapter.recorderWindow() != other; }));
    }
    // An adapter whose recorder runs and pushes the stream "s1".
    void startRecording(RecorderWindowAdapter &adapter, const QHash<QString, QString> &table, bool serverRecord = true)
    {
        adapter.initialize();
        waitRunning(adapter);
        adapter.config(table);
        adapter.startRecord(QStringLiteral("s1"), serverRecord);
    }
    // The recorder started once, then gone with its program before the start: the watchdog
    // raises exception 6 with `text`.
    void expectNotStartedAfterWatchdog(RecorderWindowAdapter &adapter, const QString &program, const QString &text)
    {
        qputenv("QOR_RECPEER_WINDOWLESS", "1");
        adapter.initialize();
        ASSERT_FALSE(waitLine(QStringLiteral("start ")).isEmpty());
        endPeers();
        ASSERT_TRUE(QFile::remove(appFile(program)));
        adapter.startRecord(QStringLiteral("s1"), true);
        ASSERT_TRUE(waitException());
        EXPECT_EQ(exceptions.first().code, 6);
        EXPECT_EQ(exceptions.first().text, text);
    }
    static QHash<QString, QString> table()
    {
        return {{"MicDevice", "mic1"},      {"PlaybackDevice", "spk1"}, {"BaseX", "0"},      {"BaseY", "0"},
                {"BaseWidth", "1920"},      {"BaseHeight", "1080"},     {"Downscale", "1.5"}, {"RecordFPS", "15"},
                {"RecordVideoBitrate", "400"}, {"CaptureRegion", "0"},  {"Monitor", "0"},    {"RecordType", "1"},
                {"RecordServerUrls", "rtmp://a;rtmp://b;;rtmp://c"},   {"RecordServerUrl", "rtmp://b"}};
    }
};

TEST_F(WindowRecorderAdapter, ZegoCommandLineStartBodyAndTheAnnouncementAfterAServerRecordStart)
{
    installPeer("zegowriter");
    setting("privacyRecord", "1");
    ZegoRecordAdapter adapter;
    adapter.initialize();
    const QStringList expected{"-lmv", "-datapath", getDataLocationPath(), "-hostName", "LMVWindow",
                               "-hostHandle", QString::number(host->hwnd), "-sdkAppId", "zapp", "-signKey", "zkey",
                               "-audioSampleRate", "48000", "-businessType", "2"};
    EXPECT_EQ(startArguments(), expected);
    waitRunning(adapter);
    adapter.config(table());
    adapter.startRecord(QStringLiteral("s1"), true);
    EXPECT_EQ(started, 1) << "the accepted 1042 announces the recording";
    const QJsonObject sent = body(waitLine(QStringLiteral("copydata 1042")));
    const QJsonObject want{{"PlaybackDevice", "spk1"}, {"MicDevice", "mic1"}, {"BaseX", "0"}, {"BaseY", "0"},
                           {"BaseWidth", "1920"}, {"BaseHeight", "1080"}, {"Downscale", "1.5"}, {"VideoBitrate", "400"},
                           {"FPS", "15"}, {"CaptureRegion", "0"}, {"Monitor", "0"}, {"RecordType", "1"},
                           {"PublishURL", "rtmp://b"}, {"RecordWindowName", "LMVWindow"}, {"streamId", "s1"}};
    EXPECT_EQ(sent, want);
    EXPECT_TRUE(waitLine(QStringLiteral("copydata 1042"), 3).contains("nul")) << "re-sent by the checks, NUL-ended";
    EXPECT_TRUE(adapter.isRecording());
}

TEST_F(WindowRecorderAdapter, AConfigurationWithoutValuesTakesTheDefaultsAndAPlainStartIsNotAnnounced)
{
    installPeer("zegowriter");
    setting("zegoRecordBusinessType", "7");
    ZegoRecordAdapter adapter;
    startRecording(adapter, {{"BaseWidth", "800"}, {"CaptureRegion", "1"}, {"CaptureRegionX", "5"}}, false);
    EXPECT_EQ(startArguments().mid(11), (QStringList{"-audioSampleRate", "32000", "-businessType", "7"}));
    const QJsonObject sent = body(waitLine(QStringLiteral("copydata 1036")));
    EXPECT_EQ(sent.value("BaseWidth"), "1080");
    EXPECT_EQ(sent.value("BaseHeight"), "650");
    EXPECT_EQ(sent.value("CaptureRegionX"), "32");
    EXPECT_EQ(sent.value("CaptureRegionY"), "32");
    EXPECT_EQ(sent.value("MicDevice"), "Default");
    EXPECT_EQ(sent.value("RecordType"), "-1");
    EXPECT_EQ(sent.value("FPS"), "15");
    waitLine(QStringLiteral("copydata 1036"), 2);
    EXPECT_EQ(started, 0) << "1036 starts no push";
}

TEST_F(WindowRecorderAdapter, DeviceTypeAndStopCommands)
{
    installPeer("zegowriter");
    ZegoRecordAdapter adapter;
    startRecording(adapter, table());
    adapter.setRecordMicrophone(QStringLiteral("mic2"));
    adapter.setRecordMicrophone(QStringLiteral("mic2"));
    adapter.setRecordMicrophone(QString());
    adapter.setRecordSpeaker(QString());
    adapter.setRecordType(0);
    adapter.enableMicRecord(false);
    adapter.targetWindowResized();
    EXPECT_FALSE(waitLine(QStringLiteral("post 1035 0")).isEmpty());
    EXPECT_EQ(journalCount(QStringLiteral("copydata 1050 5 nul mic2")), 1);
    EXPECT_EQ(journalCount(QStringLiteral("copydata 1050")), 1) << "an empty microphone id is not sent";
    EXPECT_EQ(journalCount(QStringLiteral("copydata 1051 1 nul")), 1) << "an empty speaker id is sent";
    EXPECT_EQ(journalCount(QStringLiteral("post 1052 0")), 1);
    EXPECT_EQ(journalCount(QStringLiteral("post 1043 0")), 1);

    const int stoppedBefore = stopped;
    adapter.stopRecord(false);
    EXPECT_TRUE(adapter.isRecorderRunning());
    EXPECT_FALSE(adapter.isRecording());
    EXPECT_EQ(stopped, stoppedBefore + 1);
    adapter.startRecord(QStringLiteral("s2"), true);
    adapter.stopRecord(true);
    EXPECT_FALSE(adapter.isRecorderRunning());
    EXPECT_FALSE(waitLine(QStringLiteral("exit ")).isEmpty());
    EXPECT_EQ(journalCount(QStringLiteral("post 1037")), 2);
    EXPECT_EQ(journalCount(QStringLiteral("post 1040")), 1);
}

TEST_F(WindowRecorderAdapter, EventsByTheTableAndOnlyFromTheRecorder)
{
    installPeer("zegowriter");
    ZegoRecordAdapter adapter;
    startRecording(adapter, table());
    const HWND peer = adapter.recorderWindow();
    // Not the recorder: another window handle, or the right handle posted by another process.
    askPeer(peer, kPeerPostFromWrongWindow, 105);
    win32::PostMessage(host->hwnd, recordermsg::RECORDER_MSG_EVENT, WPARAM(peer), 105);
    for (int code : {119, 106, 105, 0, 126, -1, 122, 1})
        askPeer(peer, kPeerPostEvent, code);
    ASSERT_TRUE(waitException(5));
    QList<int> codes;
    for (const Exception &e : exceptions)
        codes << e.code;
    EXPECT_EQ(codes, (QList<int>{6, 10, 10, 10, 9}));
    EXPECT_EQ(exceptions.first().text, QStringLiteral("failed to param error"));
}

TEST_F(WindowRecorderAdapter, ThreeNetworkErrorsInTheRoomMoveToTheNextServerAndTheEndOfTheListRaisesFour)
{
    installPeer("zegowriter");
    setInRoom(true);
    ZegoRecordAdapter adapter;
    startRecording(adapter, table());
    const HWND peer = adapter.recorderWindow();
    for (int i = 0; i < 3; ++i)
        askPeer(peer, kPeerPostEvent, 3);
    ASSERT_TRUE(qortest::waitUntil([&] { return servers.size() == 1; }));
    EXPECT_EQ(servers, QStringList{"rtmp://c"});
    EXPECT_EQ(stopped, 3);
    // The recorder writes its journal as it reads the messages: wait for the new publish first.
    ASSERT_TRUE(qortest::waitUntil([&] {
        return journal().last().startsWith("copydata 1042") && body(journal().last()).value("PublishURL") == "rtmp://c";
    }));
    EXPECT_EQ(journalCount(QStringLiteral("post 1037")), 1) << "the third stops the stream";
    EXPECT_TRUE(exceptions.isEmpty());
    for (int i = 0; i < 3; ++i)
        askPeer(peer, kPeerPostEvent, 3);
    ASSERT_TRUE(waitException());
    EXPECT_EQ(exceptions.first().code, 4);
    EXPECT_EQ(servers.last(), QStringLiteral("rtmp://a"));
}

TEST_F(WindowRecorderAdapter, ANetworkErrorOutsideTheRoomStopsAtOnceUntilTheNetworkReturns)
{
    installPeer("zegowriter");
    setInRoom(false);
    ZegoRecordAdapter adapter;
    startRecording(adapter, table());
    askPeer(adapter.recorderWindow(), kPeerPostEvent, 3);
    EXPECT_FALSE(waitLine(QStringLiteral("post 1037")).isEmpty());
    const int sends = journalCount(QStringLiteral("copydata 1042"));
    emit NotificationCenter::instance()->signal_networkReconnected();
    EXPECT_FALSE(waitLine(QStringLiteral("copydata 1042"), sends + 1).isEmpty()) << "the check sends the start again";
}

TEST_F(WindowRecorderAdapter, TwoMicrophoneRestartsThenExceptionFive)
{
    installPeer("zegowriter");
    ZegoRecordAdapter adapter;
    startRecording(adapter, table());
    for (int restart = 1; restart <= 2; ++restart) {
        const HWND before = adapter.recorderWindow();
        askPeer(before, kPeerPostEvent, 2);
        EXPECT_FALSE(waitLine(QStringLiteral("start "), restart + 1).isEmpty());
        waitRunning(adapter, before);
        EXPECT_FALSE(waitLine(QStringLiteral("copydata 1042"), journalCount("copydata 1042") + 1).isEmpty())
            << "the new recorder is configured and started";
    }
    askPeer(adapter.recorderWindow(), kPeerPostEvent, 2);
    ASSERT_TRUE(waitException());
    EXPECT_EQ(exceptions.first().code, 5);
    EXPECT_EQ(exceptions.first().text, QStringLiteral("restartRecorderForMicError"));
    EXPECT_EQ(journalCount(QStringLiteral("start ")), 3);
    EXPECT_EQ(journalCount(QStringLiteral("post 1040")), 2);
}

TEST_F(WindowRecorderAdapter, ARecordingEndedWhileTheRecorderRestartsForItsMicrophoneStartsNoRecorder)
{
    installPeer("trtcwriter");
    for (const char *key : {"trtcSdkAppId", "trtcAppId", "trtcBizId", "trtcUserId", "trtcUserSig"})
        setting(key, QStringLiteral("v-") + key);
    // Only the test runs the wait for the old recorder, and no check restarts one meanwhile.
    recorderTimings().checkMs = recorderTimings().closeWaitMs = 10 * 60 * 1000;
    TrtcRecordAdapter adapter;
    startRecording(adapter, table());
    askPeer(adapter.recorderWindow(), kPeerPostEvent, 2);
    ASSERT_FALSE(waitLine(QStringLiteral("exit ")).isEmpty());
    ASSERT_TRUE(qortest::waitUntil([&] { return ownPeers(QStringLiteral("trtcwriter")).isEmpty(); }));
    adapter.stopRecord(true);
    adapter.uninitialize();
    adapter.waitRecorderClosedToRestart();
    EXPECT_TRUE(ownPeers(QStringLiteral("trtcwriter")).isEmpty()) << "a recorder started after the recording ended";
}

TEST_F(WindowRecorderAdapter, ARecorderWithoutAWindowIsEndedAndStartedOnce)
{
    installPeer("zegowriter");
    qputenv("QOR_RECPEER_WINDOWLESS", "1");
    // The watchdog acts before the first check.
    recorderTimings().checkMs = 4000;
    ZegoRecordAdapter adapter;
    adapter.initialize();
    adapter.config(table());
    adapter.startRecord(QStringLiteral("s1"), true);
    const qint64 first = waitLine(QStringLiteral("start ")).section(QLatin1Char(' '), 1, 1).toLongLong();
    ASSERT_GT(first, 0);
    qunsetenv("QOR_RECPEER_WINDOWLESS");
    EXPECT_FALSE(waitLine(QStringLiteral("start "), 2).isEmpty()) << "the watchdog ended it, the check started it";
    EXPECT_EQ(win32::findProcessesByName(QStringLiteral("zegowriter")).count(first), 0);
    waitRunning(adapter);
    ASSERT_TRUE(qortest::waitUntil([&] { return started == 1; }));
    EXPECT_TRUE(exceptions.isEmpty());
}

TEST_F(WindowRecorderAdapter, ARecorderThatDoesNotRunRaisesSixAfterTheWatchdog)
{
    installPeer("zegowriter");
    ZegoRecordAdapter adapter;
    expectNotStartedAfterWatchdog(adapter, QStringLiteral("zegowriter"), QStringLiteral("zego-recorder-not-started"));
}

TEST_F(WindowRecorderAdapter, ARefusedStartEndsTheRecorderAndStaysPendingForTheNextOne)
{
    installPeer("zegowriter");
    // The first recorder sleeps in every WM_COPYDATA far past the send time-out.
    qputenv("QOR_RECPEER_COPYDATA_SLEEP_MS", "3000");
    recorderTimings().sendTimeoutMs = 300;
    ZegoRecordAdapter adapter;
    adapter.initialize();
    waitRunning(adapter);
    qunsetenv("QOR_RECPEER_COPYDATA_SLEEP_MS");
    adapter.config(table());
    adapter.startRecord(QStringLiteral("s1"), true);
    EXPECT_EQ(started, 0) << "a refused start announces nothing";
    EXPECT_FALSE(waitLine(QStringLiteral("start "), 2).isEmpty()) << "the refusing recorder was ended and replaced";
    ASSERT_TRUE(qortest::waitUntil([&] { return started == 1; })) << "the next recorder takes the pending start";
    EXPECT_TRUE(exceptions.isEmpty());
}

TEST_F(WindowRecorderAdapter, AStartBeforeInitialisationRaisesSix)
{
    ZegoRecordAdapter adapter;
    adapter.initialize();
    EXPECT_FALSE(adapter.isRecorderRunning());
    adapter.startRecord(QStringLiteral("s1"), true);
    ASSERT_EQ(exceptions.size(), 1);
    EXPECT_EQ(exceptions.first().code, 6);
    EXPECT_EQ(exceptions.first().text, QStringLiteral("not initialized"));
    installPeer("zegowriter");
    host.reset();
    adapter.initialize();
    EXPECT_TRUE(journal().isEmpty()) << "without the main window nothing is started";
}

TEST_F(WindowRecorderAdapter, InitialisingAgainOnlyLooksForTheRecorderAndStartsItWhenGone)
{
    installPeer("zegowriter");
    ZegoRecordAdapter adapter;
    adapter.initialize();
    waitRunning(adapter);
    const HWND first = adapter.recorderWindow();
    adapter.initialize();
    EXPECT_EQ(adapter.recorderWindow(), first);
    EXPECT_EQ(journalCount(QStringLiteral("start ")), 1) << "a running recorder is not started again";
    endPeers();
    const QString title = QStringLiteral("ZegoRMainWindow");
    ASSERT_TRUE(qortest::waitUntil([&] { return !win32::FindWindow(QString(), title); }));
    adapter.initialize();
    EXPECT_FALSE(waitLine(QStringLiteral("start "), 2).isEmpty()) << "a recorder that is gone is started again";
    ASSERT_TRUE(qortest::waitUntil([&] {
        const HWND found = win32::FindWindow(QString(), title);
        return found && adapter.recorderWindow() == found;
    }));
}

TEST_F(WindowRecorderAdapter, TrtcPassesItsFiveCredentials)
{
    installPeer("trtcwriter");
    for (const char *key : {"trtcSdkAppId", "trtcAppId", "trtcBizId", "trtcUserId", "trtcUserSig"})
        setting(key, QStringLiteral("v-") + key);
    TrtcRecordAdapter adapter;
    adapter.initialize();
    const QStringList expected{"-lmv", "-datapath", getDataLocationPath(), "-hostName", "LMVWindow", "-hostHandle",
                               QString::number(host->hwnd), "-sdkAppId", "v-trtcSdkAppId", "-signKey",
                               "v-trtcUserSig", "-userId", "v-trtcUserId", "-appId", "v-trtcAppId", "-bizId",
                               "v-trtcBizId"};
    EXPECT_EQ(startArguments(), expected);
    waitRunning(adapter);
    EXPECT_EQ(adapter.recorderWindow(), window("TrtcRMainWindow"));
}

TEST_F(WindowRecorderAdapter, ZegoAndTrtcReportTheirOwnCodesAndEachFlagsItsFoundRecorderOnce)
{
    installPeer("zegowriter");
    installPeer("trtcwriter");
    for (const char *key : {"trtcSdkAppId", "trtcAppId", "trtcBizId", "trtcUserId", "trtcUserSig"})
        setting(key, QStringLiteral("v-") + key);
    ReportContext::instance()->setZegoFoundReported(false);
    ReportContext::instance()->setTrtcFoundReported(false);
    FrequencyFilter::instance()->clear();
    ReportBeacons beacons;
    const auto codes = [&] {
        QStringList got;
        for (const qortest::Beacon &b : beacons.with(QStringLiteral("module"), QStringLiteral("replay")))
            got << b.value("code") + ":" + QUrl::fromPercentEncoding(b.value("extra").toUtf8());
        return got;
    };
    {
        ZegoRecordAdapter zego;
        zego.initialize();
        waitRunning(zego);
        ASSERT_TRUE(qortest::waitUntil([&] { return codes().size() == 3; })) << codes().join(' ').toStdString();
    }
    endPeers();
    // A TRTC recorder found after a ZEGO one is still reported, with its own codes.
    for (int run = 0; run < 2; ++run) {
        FrequencyFilter::instance()->clear(); // only the flag may hold back the second found report
        TrtcRecordAdapter trtc;
        trtc.initialize();
        waitRunning(trtc);
        ASSERT_TRUE(qortest::waitUntil([&] { return codes().size() == 6 + 2 * run; })) << codes().join(' ').toStdString();
        endPeers();
    }
    // Beacons keep their order: a second found report would come before this one.
    reportKeyTip(QStringLiteral("replay"), QStringLiteral("9999"), QStringLiteral("marker"));
    ASSERT_TRUE(qortest::waitUntil([&] { return codes().join(' ').contains("9999:marker"); }));
    EXPECT_EQ(codes(), (QStringList{"2013:zego-record-initialize", "2014:zego-initialize-finished", "2015:recorderFound",
                                    "2016:trtc-record-initialize", "2017:trtc-initialize-finished", "2018:recorderFound",
                                    "2016:trtc-record-initialize", "2017:trtc-initialize-finished", "9999:marker"}));
    EXPECT_TRUE(ReportContext::instance()->zegoFoundReported());
    EXPECT_TRUE(ReportContext::instance()->trtcFoundReported());
}

TEST_F(WindowRecorderAdapter, TheMediaSdkRecorderHasAShortCommandLineNoRecordTypeAndFewerEvents)
{
    installPeer("kmrecorder");
    KMRecordAdapter adapter;
    startRecording(adapter, table());
    EXPECT_EQ(startArguments(), (QStringList{"-lmv", "-datapath", getDataLocationPath()}));
    adapter.setRecordType(0);
    EXPECT_EQ(adapter.recordType(), 0);
    const QJsonObject sent = body(waitLine(QStringLiteral("copydata 1042")));
    EXPECT_FALSE(sent.contains("RecordType"));
    askPeer(adapter.recorderWindow(), kPeerPostEvent, 105);
    ASSERT_TRUE(waitException());
    EXPECT_EQ(exceptions.first().code, 10) << "105 is an unknown failure here";
    EXPECT_EQ(journalCount(QStringLiteral("post 1052")), 0);
}

TEST_F(WindowRecorderAdapter, TheMediaSdkRecorderReportsNoEventsAndRaisesFiveAtTheThirdMicrophoneError)
{
    installPeer("kmrecorder");
    FrequencyFilter::instance()->clear();
    ReportBeacons beacons;
    KMRecordAdapter adapter;
    startRecording(adapter, table());
    for (int restart = 1; restart <= 2; ++restart) {
        const HWND before = adapter.recorderWindow();
        askPeer(before, kPeerPostEvent, 2);
        EXPECT_FALSE(waitLine(QStringLiteral("start "), restart + 1).isEmpty());
        waitRunning(adapter, before);
    }
    askPeer(adapter.recorderWindow(), kPeerPostEvent, 2);
    ASSERT_TRUE(waitException());
    EXPECT_EQ(exceptions.first().code, 5);
    EXPECT_EQ(exceptions.first().text, QStringLiteral("restartKMForMicError"));
    // Beacons keep their order: anything the events reported comes before this one.
    reportKeyTip(QStringLiteral("replay"), QStringLiteral("9999"), QStringLiteral("marker"));
    const auto replay = [&] { return beacons.with(QStringLiteral("module"), QStringLiteral("replay")); };
    ASSERT_TRUE(qortest::waitUntil([&] { return !replay().isEmpty() && replay().last().value("code") == "9999"; }));
    QStringList codes;
    for (const qortest::Beacon &b : replay())
        codes << b.value("code");
    EXPECT_FALSE(codes.contains(QStringLiteral("2008"))) << codes.join(' ').toStdString();
    EXPECT_TRUE(codes.contains(QStringLiteral("2001"))) << codes.join(' ').toStdString();
}

TEST_F(WindowRecorderAdapter, TheMediaSdkRecorderHasAWatchdogOfItsOwn)
{
    installPeer("kmrecorder");
    // Only the media SDK's own delay can end this wait.
    recorderTimings().startWatchdogMs = 10 * 60 * 1000;
    KMRecordAdapter adapter;
    expectNotStartedAfterWatchdog(adapter, QStringLiteral("kmrecorder"), QStringLiteral("km recorder not initialized"));
}

} // namespace
