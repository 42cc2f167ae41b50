/*
 * Checks the ZEGO stream context from start to teardown by comparing what goes in with what
 * reaches the SDK. A test acts through the static StreamContext calls, through relay() signals
 * carrying the SDK's answers, or through messages handed to the ZegoStreamSession. It then reads
 * the SDK's call journal, the hub signals of StreamContextSignal, the logs and the report beacons.
 * Results that come over the event loop are awaited with qortest::waitUntil; where nothing may
 * happen, a later marker event or processEvents gives it the chance first. Class, settings and
 * room must be set before the call that reads them.
 */
#include "ZegoFixture.h"

#include "adapter/imsession/ChannelWithBypassAgent.h"
#include "adapter/imsession/DefaultImSession.h"
#include "adapter/imsession/NotificationCenter.h"
#include "adapter/zegoadapter/ZegoPlayerAdapter.h"
#include "adapter/zegoadapter/ZegoPlayerAdapterEx.h"
#include "adapter/zegoadapter/ZegoStreamSession.h"
#include "model/ClassEntry.h"
#include "report/SensorsReportManager.h"
#include "report/utils/frequencyfileter/FrequencyFilter.h"

#include "logtext/LoggedMessage.h"
#include "mirovan/ReportBeacons.h"

#include <kits/log4z/Log4z.h>
#include <media/zego/ZegoAVKit.h>

#include <QFrame>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <memory>

using namespace zegotest;

namespace {

// For tests that call ZegoStreamContext::initialize themselves, because they need a special
// configuration, class or setting in place before the start, or want the start to fail.
class ZegoStartTest : public ZegoFixture
{
protected:
    // The flag is set in the constructor because GoogleTest runs SetUp only after the whole
    // fixture has been constructed, so a set-up step that reads it already finds false.
    ZegoStartTest() { startEngine = false; }
};

// For tests that need a running context: they use StreamContext, zego() and relay() from their
// first line without starting anything. The context is not yet in a room; a test that needs a
// joined channel calls enterRoom first.
class ZegoContextTest : public ZegoFixture
{
protected:
    void expectEachSideTextOnce();
    // A stream announcement or withdrawal of the sender, as the ZEGO session receives it.
    static void announce(const char *api, const char *channelId, const char *streamId, const char *sender)
    {
        // Hands the message straight to the session, without the classroom channel in between, so
        // the effect can be read from the journal as soon as this returns. It needs a current
        // session that is a ZegoStreamSession, since the result of the cast is used at once.
        qobject_cast<ZegoStreamSession *>(StreamSession::instance())
            ->processReceivedMessage(ZegoStreamSession::publishMessage(api, channelId, streamId), sender);
    }
};

// A stamped classroom message of the sender, as the envelope writes it.
QString stamped(const QString &api, const QString &sender, const QString &uuid)
{
    // QJsonObject keeps its keys sorted, so equal arguments give equal text and a test can compare
    // a received message with the one it built. The index is 0 in each message; texts that must
    // count as different messages therefore need different uuids, as "u-1" and "u-2" below.
    return QString::fromUtf8(QJsonDocument(QJsonObject{{"api", api},
                                                       {"msg_index", 0},
                                                       {"msg_uuid", uuid},
                                                       {"msg_group_key", api},
                                                       {"msg_receiver", "all"},
                                                       {"msg_sender", sender}})
                                 .toJson(QJsonDocument::Compact));
}

// Two side texts of the teacher's stream reach the class once each.
void ZegoContextTest::expectEachSideTextOnce()
{
    // Waits for at least two messages rather than exactly two, then runs the event loop once more,
    // so that a doubled delivery has arrived before the exact count is compared. A failed ASSERT
    // leaves only this helper and not the calling test, which is why the callers use it as their
    // last step.
    QSignalSpy received(StreamContextSignal::instance(), &StreamContextSignal::signal_recv_message);
    emit relay()->signal_recvMediaSideInfo("t1_1", stamped("muteAudio", "t1", "u-1"));
    emit relay()->signal_recvMediaSideInfo("t1_1", stamped("muteVideo", "t1", "u-2"));
    ASSERT_TRUE(qortest::waitUntil([&] { return received.count() >= 2; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(received.count(), 2);
}

} // namespace

TEST_F(ZegoStartTest, SignatureNotDecodingTo32BytesFailsTheStartWithoutTheSdk)
{
    QSignalSpy failed(StreamContextSignal::instance(), &StreamContextSignal::signal_initializeFailed);
    qortest::LogCapture log;
    // One byte short of the 32 the start requires. The results are read right after the call
    // without waiting, so the failure has to be signalled before initialize returns, and the
    // missing InitSDK line shows that the length is checked before the SDK is touched.
    ZegoStreamContext::initialize(configJson(QByteArray(31, '\x5a')));
    EXPECT_EQ(failed.count(), 1);
    EXPECT_FALSE(StreamContext::isInitialized());
    EXPECT_EQ(zego(), nullptr);
    EXPECT_EQ(journalCount("InitSDK"), 0);
    EXPECT_TRUE(log.contains("decodes to 31 bytes, not 32"));
    // The signature never reaches a log line.
    EXPECT_FALSE(log.contains(QString::fromLatin1(QByteArray(31, '\x5a').toBase64())));
}

TEST_F(ZegoStartTest, RefusedOrUnfinishedStartsLeaveNoCallbackNoSdkAndNoContext)
{
    // One start that has to fail, with the part that refuses and the trace it leaves in the
    // journal.
    struct Case
    {
        const char *name;
        bool zegoFails;
        bool rtmpFails;
        int uninits; // UninitSDK calls
    };
    // When InitSDK itself is refused there is nothing to stop, hence 0 UninitSDK calls. When the
    // RTMP context fails, the SDK is already up and must be stopped again, hence 1.
    const Case cases[] = {{"InitSDK refused", true, false, 0}, {"RTMP context fails", false, true, 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ZEGO::TEST::clearJournal();
        mediaengine::Control::setStartFailsFor("zego", c.zegoFails);
        mediaengine::Control::setStartFailsFor("QorMedia", c.rtmpFails);
        QSignalSpy failed(StreamContextSignal::instance(), &StreamContextSignal::signal_initializeFailed);
        // Both cases ask for the RTMP player. The second case depends on it, because without that
        // request in an ordinary class no RTMP context would be created and its failure would
        // never be met.
        ZegoStreamContext::initialize(configJson(QByteArray(32, '\x5a'), {{"needRtmpPlayer", "true"}}));
        // The refusals are lifted before any check, so neither the next case nor the successful
        // start at the end inherits them, whatever the checks find.
        mediaengine::Control::setStartFailsFor("zego", false);
        mediaengine::Control::setStartFailsFor("QorMedia", false);
        EXPECT_EQ(failed.count(), 1);
        EXPECT_EQ(zego(), nullptr);
        EXPECT_EQ(StreamSession::instance(), nullptr);
        EXPECT_FALSE(StreamContext::isInitialized());
        EXPECT_EQ(journalCount("UninitSDK"), c.uninits);
        const QStringList lines = journal();
        // These five lines are expected in both cases, even where InitSDK was refused: callbacks
        // and the capture factory are registered before the SDK starts, so a failed start has to
        // take them back too. The 1 behind the factory is the auxiliary publish channel.
        EXPECT_TRUE(lines.contains("SetCallback2 null"));
        EXPECT_TRUE(lines.contains("SetDeviceStateCallback null"));
        EXPECT_TRUE(lines.contains("SetMixStreamExCallback null"));
        EXPECT_TRUE(lines.contains("SetLiveEventCallback null"));
        EXPECT_TRUE(lines.contains("SetVideoCaptureFactory null 1"));
    }
    // A start after both goes through.
    ZegoStreamContext::initialize(configJson());
    EXPECT_TRUE(StreamContext::isInitialized());
}

TEST_F(ZegoStartTest, StartOrderAndConfiguredOptions)
{
    qortest::LogCapture log;
    // The value -3 has two effects that must not be confused. The SDK is given 0, as the journal
    // line "SetBusinessType 0" shows, while the negative sign of the configured value still
    // decides that the delay and loss keys stay supported.
    ZegoStreamContext::initialize(configJson(QByteArray(32, '\x5a'), {{"businessType", -3}}));
    ASSERT_TRUE(StreamContext::isInitialized());
    EXPECT_TRUE(log.contains("ZegoStreamContext::initialize:{\"appId\":\"1739\""));
    EXPECT_FALSE(log.contains("appSignature"));
    EXPECT_FALSE(log.contains(QString::fromLatin1(QByteArray(32, '\x5a').toBase64())));
    const QStringList lines = journal();
    const int factory = lines.indexOf("SetVideoCaptureFactory set 1");
    const int init = lines.indexOf("InitSDK 1739 32");
    // A line that is missing gives index -1, and any InitSDK position would then count as later.
    // Requiring the factory line first makes the order check mean something: the capture factory
    // has to be set before InitSDK. The 32 in the InitSDK line is the length of the signature.
    ASSERT_GE(factory, 0);
    EXPECT_GT(init, factory);
    EXPECT_TRUE(lines.contains("SetBusinessType 0"));
    EXPECT_TRUE(lines.contains("SetLatencyMode 3"));
    EXPECT_TRUE(lines.contains("SetUseTestEnv 0"));
    EXPECT_TRUE(lines.contains("SetPublishQualityMoniterCycle 6000"));
    // A negative business type keeps all ten QoS keys; 0 drops delay and loss.
    EXPECT_TRUE(StreamContext::supportsQosItem("upDelay"));
    // uninitialize leaves the old context to a deferred deletion. Sending those events by hand
    // finishes the teardown before the second initialize, so that the answers about the QoS keys
    // come from the new context with business type 0.
    StreamContext::uninitialize();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ZegoStreamContext::initialize(configJson());
    EXPECT_FALSE(StreamContext::supportsQosItem("upDelay"));
    EXPECT_FALSE(StreamContext::supportsQosItem("downLostRate"));
    EXPECT_TRUE(StreamContext::supportsQosItem("upFps"));
}

// A configuration without a business type starts the SDK as type 0, which drops the delay and
// loss QoS keys.
TEST_F(ZegoStartTest, ConfigurationWithoutBusinessTypeStartsAsTypeZero)
{
    // The text is parsed, changed and written again because the key has to be absent altogether; a
    // zero or an empty value would test a different path.
    QJsonObject config = QJsonDocument::fromJson(configJson().toUtf8()).object();
    config.remove("businessType");
    ZegoStreamContext::initialize(QString::fromUtf8(QJsonDocument(config).toJson(QJsonDocument::Compact)));
    ASSERT_TRUE(StreamContext::isInitialized());
    EXPECT_TRUE(journal().contains("SetBusinessType 0"));
    // Four keys are dropped and six are kept, which together are the ten QoS keys, so the split is
    // checked from both sides.
    for (const char *key : {"upDelay", "upLostRate", "downDelay", "downLostRate"})
        EXPECT_FALSE(StreamContext::supportsQosItem(key)) << key;
    for (const char *key : {"upBitrate", "upFps", "upQuality", "downBitrate", "downFps", "downQuality"})
        EXPECT_TRUE(StreamContext::supportsQosItem(key)) << key;
}

// What the class and the settings choose at the start: the RTMP context beside ZEGO, the SDK's
// test environment and the mirror analytics.
TEST_F(ZegoStartTest, StartOptionsFollowTheClassAndTheSettings)
{
    // One start: the class and settings it finds, and the three things it has to choose from them.
    struct Case
    {
        const char *name;
        bool sameCity;
        const char *needRtmpPlayer;
        const char *testEnv; // the "zegoTestEnv" setting, without "forLargeClass"
        const char *mirrorMode, *mirroringStatus;
        bool rtmpContext;
        const char *mirror, *studentMirror;
    };
    // The status counts only while the mirror mode is "1". Then "0" mirrors only the first
    // picture, "1" both and "2" only the students'; any other status, such as "3", mirrors none.
    // With mode "0" the status "1" changes nothing and both stay unmirrored.
    const Case cases[] = {
        {"same city without asking", true, "false", "false", "1", "2", true, "unmirror", "student_mirror"},
        {"asked for", false, "true", "false", "1", "0", true, "mirror", "student_unmirror"},
        {"neither", false, "false", "true", "1", "1", false, "mirror", "student_mirror"},
        {"mirror off", false, "false", "false", "0", "1", false, "unmirror", "student_unmirror"},
        {"unknown status", false, "false", "false", "1", "3", false, "unmirror", "student_unmirror"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Class and settings are written before initialize, which reads them once during the
        // start. Changing them after it would leave the outcome of this turn as it was.
        context()->getCurrentClass()->setSameCityClass(c.sameCity);
        context()->setConfigValue("zegoTestEnv", c.testEnv);
        context()->setConfigValue("videomirrormode", c.mirrorMode);
        context()->setConfigValue("mirroring_status", c.mirroringStatus);
        QMap<QString, QString> analytics;
        // Declared after the map, so it is destroyed before it. That ends the connection to the
        // report manager, which outlives this turn, before the map the lambda writes to is gone.
        QObject receiver;
        // The direct connection fills the map while the report is being emitted, so it is complete
        // when initialize returns. Keys join the event and the property, for example
        // "PC_Mirror_Click.mirror".
        QObject::connect(
            SensorsReportManager::instance(), &SensorsReportManager::signal_report, &receiver,
            [&](const QString &event, const QVariantMap &properties) {
                for (auto it = properties.begin(); it != properties.end(); ++it)
                    analytics.insert(event + QLatin1Char('.') + it.key(), it.value().toString());
            },
            Qt::DirectConnection);
        ZEGO::TEST::clearJournal();
        ZegoStreamContext::initialize(configJson(QByteArray(32, '\x5a'), {{"needRtmpPlayer", c.needRtmpPlayer}}));
        ASSERT_TRUE(StreamContext::isInitialized());
        // Whether an RTMP context exists can be told from outside by asking for a main stream
        // player: without that context the answer is null. The player is given back before
        // uninitialize below.
        std::unique_ptr<PlayerAdapter> mainStream(StreamContext::createMainStreamPlayer());
        EXPECT_EQ(mainStream != nullptr, c.rtmpContext);
        // Expected in every case, including "neither", whose setting is "true": the test
        // environment is used only if the class is also configured as a large one.
        EXPECT_TRUE(journal().contains("SetUseTestEnv 0"));
        EXPECT_EQ(analytics.value("PC_Mirror_Click.mirror"), c.mirror);
        EXPECT_EQ(analytics.value("PC_StuMirror_Click.student_mirror"), c.studentMirror);
        mainStream.reset();
        StreamContext::uninitialize();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The media log names each SDK call that changes a setting; a refused start is an error line.
TEST_F(ZegoStartTest, MediaLogNamesTheSdkCallsAndTheRefusedStartAsAnError)
{
    QTemporaryDir folder;
    log4z::Log4zManager *mediaLog = log4z::Log4zManager::instance();
    mediaLog->setLoggerPath(folder.path().toStdString());
    ASSERT_TRUE(mediaLog->start());
    // Three starts share one media log: the first is refused by InitSDK, the second fails at the
    // RTMP context after the SDK has started, the third succeeds and supplies the remaining lines.
    // That makes two starts which get as far as needing UninitSDK.
    mediaengine::Control::setStartFailsFor("zego", true);
    ZegoStreamContext::initialize(configJson());
    mediaengine::Control::setStartFailsFor("zego", false);
    // A start the RTMP context fails after the SDK had started: the SDK is stopped again.
    mediaengine::Control::setStartFailsFor("QorMedia", true);
    ZegoStreamContext::initialize(configJson(QByteArray(32, '\x5a'), {{"needRtmpPlayer", "true"}}));
    mediaengine::Control::setStartFailsFor("QorMedia", false);
    ZegoStreamContext::initialize(configJson());
    // The result is kept and asserted only after the logger has been stopped. An ASSERT here would
    // leave the test with the logger still writing into a folder that is being removed.
    const bool started = StreamContext::isInitialized();
    if (started) {
        MixStreamConfig stop;
        // No inputs are set, which makes this request a stop. It still reaches the SDK, so the log
        // has to hold exactly one MixStreamEx line.
        stop.outputTarget = "rtmp://cdn/live/t1_mix";
        StreamContext::mixStream(stop);
        // Mode 5 is chosen because it writes the most lines: the preview mirror is switched on,
        // then off again, and the mirror mode is set to 2. Those are the enable=1, enable=0 and
        // value=2 lines expected below.
        StreamContext::setVideoMirror(true, 5);
        auto *camera = dynamic_cast<ICameraCapture *>(StreamContext::createCameraCaptureAdapter());
        QFrame preview;
        camera->setPreviewFrame(&preview);
        camera->setPreviewFrame(nullptr);
        // The side channel starts over the event loop. Waiting for it here makes sure its
        // SetMediaSideFlags line is written before the teardown begins.
        EXPECT_TRUE(qortest::waitUntil([] { return CurrentContext::get()->isSideChannelStarted(); }));
        StreamContext::uninitialize();
    }
    // The file name is asked for while the logger runs, and the file is read only after the stop,
    // so that the text being searched is complete.
    const std::string file = mediaLog->currentFile();
    mediaLog->stop();
    ASSERT_TRUE(started);
    const QByteArray media = qortest::readFile(QString::fromStdString(file));
    const char *const lines[] = {
        " ERROR ZEGO set ZEGO::AV::InitSDK error",
        " INFO ZEGO set ZEGO::AV::EnablePreviewMirror, enable=1",
        " INFO ZEGO set ZEGO::AV::EnablePreviewMirror, enable=0",
        " INFO ZEGO set ZEGO::AV::SetVideoMirrorMode, value=2",
        " INFO ZEGO set ZEGO::AV::SetPreviewView, view=null",
        " INFO ZEGO set ZEGO::AV::SetPreviewView, frame=",
        // The start, the side channel and the teardown.
        " INFO ZEGO set ZEGO::AV::SetCallback2, callback=0x",
        " INFO ZEGO set ZEGO::AV::SetPublishQualityMoniterCycle, cycle=6000",
        " INFO ZEGO set ZEGO::AV::SetBusinessType, type=0",
        " INFO ZEGO set ZEGO::VCAP::SetVideoCaptureFactory, factory=0x",
        " INFO ZEGO set ZEGO::AV::InitSDK, appId=1739",
        " INFO ZEGO set ZEGO::AV::EnableNoiseSuppress, enable=1",
        " INFO ZEGO set ZEGO::AV::SetLatencyMode, mode=3",
        " INFO ZEGO set ZEGO::AV::SetUseTestEnv, useTestEnv=0",
        " INFO ZEGO set ZEGO::MEDIASIDEINFO::SetMediaSideFlags, start=1,",
        " INFO ZEGO set ZEGO::AV::StopPublish",
        " INFO ZEGO set ZEGO::AV::UninitSDK",
        " INFO ZEGO set ZEGO::AV::SetCallback2, callback=null",
        " INFO ZEGO set ZEGO::VCAP::SetVideoCaptureFactory, factory=null, channel=PUBLISH_CHN_AUX",
    };
    // Looks for presence only; the list is not in the order of the calls, and a line may occur
    // more than once. How often is checked separately for the two calls where the number matters.
    for (const char *line : lines)
        EXPECT_TRUE(media.contains(line)) << line << "\n" << media.constData();
    // Once for the start the RTMP context failed, once for the teardown.
    EXPECT_EQ(media.count(" INFO ZEGO set ZEGO::AV::UninitSDK"), 2) << media.constData();
    EXPECT_EQ(media.count(" INFO ZEGO set ZEGO::MIXSTREAM::MixStreamEx, ret="), 1) << media.constData();
}

TEST_F(ZegoContextTest, UpdateConfigRecreatesOnlyForAccountChanges)
{
    // The answer tells whether a new context is needed. A changed stream server address is taken
    // over by the running context, so the answer is false and the new value can be read back at
    // once.
    EXPECT_FALSE(StreamContext::updateConfig(configJson(QByteArray(32, '\x5a'), {{"streamServerUrl", "rtmp://s"}})));
    EXPECT_EQ(zego()->streamServerUrl(), "rtmp://s");
    EXPECT_TRUE(StreamContext::updateConfig(configJson(QByteArray(32, '\x5a'), {{"appId", "1740"}})));
    EXPECT_TRUE(StreamContext::updateConfig(configJson(QByteArray(32, '\x11'))));
}

// Each of the four account values asks for a new context on its own, and asking leaves the
// running SDK and its values alone.
TEST_F(ZegoContextTest, UpdateConfigAsksForANewContextOnEachAccountValueAndKeepsTheSdk)
{
    // One update against a context that runs with appId 1739, business type 0, no large class and
    // a signature of 0x5a bytes.
    struct Case
    {
        const char *name;
        QByteArray signature;
        QJsonObject changed;
        bool recreate;
    };
    const QByteArray running(32, '\x5a');
    // Values are compared by meaning, not by their JSON type: the text "0" equals the running
    // number 0 and asks for nothing, while the number 1 does. The text "true" for the large class
    // counts as a change.
    const Case cases[] = {
        {"nothing", running, {}, false},
        {"business type", running, {{"businessType", 1}}, true},
        {"business type as text", running, {{"businessType", "0"}}, false},
        {"large class", running, {{"forLargeClass", "true"}}, true},
        {"application id", running, {{"appId", "1740"}}, true},
        {"signature", QByteArray(32, '\x11'), {}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ZEGO::TEST::clearJournal();
        EXPECT_EQ(StreamContext::updateConfig(configJson(c.signature, c.changed)), c.recreate);
        EXPECT_EQ(journalCount("UninitSDK"), 0);
        EXPECT_EQ(journalCount("InitSDK"), 0);
        // Answering true only asks the caller to start anew. The update must not store the new
        // value, or the next comparison would find no difference and the pending change would be
        // lost.
        EXPECT_FALSE(zego()->isForLargeClass());
        EXPECT_TRUE(StreamContext::isInitialized());
    }
    // The running values were kept: the same configuration still needs no new context.
    EXPECT_FALSE(StreamContext::updateConfig(configJson()));
}

// A class that turns out to be a same-city one gets its RTMP context from the next update, once.
TEST_F(ZegoContextTest, UpdateConfigInASameCityClassCreatesTheMissingRtmpContext)
{
    // A null main stream player shows that no RTMP context exists yet, which gives the later
    // non-null answer its meaning.
    std::unique_ptr<PlayerAdapter> before(StreamContext::createMainStreamPlayer());
    EXPECT_EQ(before, nullptr);
    context()->getCurrentClass()->setSameCityClass(true);
    qortest::LogCapture log;
    QSignalSpy failed(StreamContextSignal::instance(), &StreamContextSignal::signal_initializeFailed);
    // Both answers are false because the RTMP context is added beside the running ZEGO context,
    // which needs no restart. The second call finds it in place, hence a single log message.
    EXPECT_FALSE(StreamContext::updateConfig(configJson()));
    EXPECT_FALSE(StreamContext::updateConfig(configJson()));
    EXPECT_EQ(log.messagesWith("No rtmpContext for same city class, create it").size(), 1);
    EXPECT_EQ(failed.count(), 0);
    std::unique_ptr<PlayerAdapter> after(StreamContext::createMainStreamPlayer());
    EXPECT_NE(after, nullptr);
}

// The SDK's start report: a failure is a fatal stream error and starts no side channel.
TEST_F(ZegoContextTest, SdkStartReportedAsFailedIsAFatalStreamError)
{
    // The start reports as the SDK sends them: 0 is success and may start the side channel, any
    // other code, here 7, is one fatal error. The order matters: the side channel counts as
    // started in both cases, and in the second this is the earlier start still standing.
    const struct
    {
        int ret;
        int fatalErrors;
        bool sideChannelCalls;
    } cases[] = {{0, 0, true}, {7, 1, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.ret);
        ZEGO::TEST::clearJournal();
        qortest::LogCapture log;
        QSignalSpy fatalErrors(StreamSession::instance(), &StreamSession::signal_streamFatalError);
        // Emitted on the relay's own thread: the context acts before the emit returns.
        emit relay()->signal_sdkInited(c.ret);
        EXPECT_EQ(fatalErrors.count(), c.fatalErrors);
        EXPECT_EQ(journalCount("SetMediaSideFlags") > 0, c.sideChannelCalls);
        EXPECT_EQ(log.contains("ZegoStreamContext::onSdkInited:"), c.fatalErrors > 0);
        EXPECT_TRUE(zego()->isSideChannelStarted());
    }
}

// The pool gives out 31 players, indices 0 to 30. Index 31 stays out of it because the speaker
// test plays on it.
TEST_F(ZegoContextTest, PooledPlayersTakeIndicesZeroToThirtyAndTheLastIsNeverHandedOut)
{
    std::vector<std::unique_ptr<PlayerAdapter>> players;
    for (int i = 0; i < 31; ++i) {
        players.emplace_back(StreamContext::createPlayerAdapter());
        ASSERT_NE(players.back(), nullptr);
        EXPECT_EQ(static_cast<ZegoPlayerAdapter *>(players.back().get())->playerIndex(), i);
    }
    EXPECT_EQ(StreamContext::createPlayerAdapter(), nullptr);
    // Freeing index 4 leaves it as the only free one, so the next player must get exactly this
    // number. That shows that deleting a player returns its index to the pool.
    players[4].reset();
    std::unique_ptr<PlayerAdapter> again(StreamContext::createPlayerAdapter());
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(static_cast<ZegoPlayerAdapter *>(again.get())->playerIndex(), 4);

    // Large classes: a borrowing player every time.
    setMaxSeatCount(32);
    // At this point all 31 indices are taken again, and still a player is created. A borrowing
    // player takes an index only when it plays, so its creation cannot fail for lack of one.
    std::unique_ptr<PlayerAdapter> ex(StreamContext::createPlayerAdapter());
    EXPECT_NE(qobject_cast<ZegoPlayerAdapterEx *>(ex.get()), nullptr);
}

// The context ends while players live: it stops them and lets go, their owners delete them.
TEST_F(ZegoContextTest, TeardownStopsPlayersAndLeavesTheirDeletionToTheirOwners)
{
    enterRoom();
    // Two players of different kinds are playing when the context ends: one that holds its index
    // for life, and one created after the seat count was raised, which borrows an inner player on
    // play.
    std::unique_ptr<PlayerAdapter> pooled(StreamContext::createPlayerAdapter());
    pooled->setStream("s1_1", 3);
    pooled->play();
    setMaxSeatCount(40);
    std::unique_ptr<PlayerAdapter> ex(StreamContext::createPlayerAdapter());
    ex->setStream("s2_1", 3);
    ex->play();
    auto *borrowed = static_cast<ZegoPlayerAdapterEx *>(ex.get())->inner();
    ASSERT_NE(borrowed, nullptr);
    // A QPointer turns null when its object is deleted. These two can therefore tell after the
    // teardown that the context stopped the players without deleting them.
    QPointer<ZegoPlayerAdapter> inner(borrowed);
    QPointer<PlayerAdapter> outlives(pooled.get());

    StreamContext::uninitialize();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(zego(), nullptr);
    ASSERT_FALSE(outlives.isNull());
    ASSERT_FALSE(inner.isNull());
    EXPECT_FALSE(pooled->isPlaying());
    EXPECT_FALSE(inner->isPlaying());
    // Deleting them after the context is gone touches nothing of it.
    pooled.reset();
    // The borrowing player owns what it borrowed. Once the context is gone there is no pool to
    // return the inner player to, so it has to go together with the outer one.
    ex.reset();
    EXPECT_TRUE(inner.isNull());
}

// A joined context ends in order: out of the channel, preview, players and publication stopped,
// the SDK stopped before its callbacks are taken back; then nothing is current and a late relay
// signal reaches no context.
TEST_F(ZegoContextTest, TeardownLeavesTheChannelStopsTheSdkThenTakesItsCallbacksBack)
{
    enterRoom();
    std::unique_ptr<PlayerAdapter> player(StreamContext::createPlayerAdapter());
    player->setStream("s1_1", 3);
    player->play();
    // Held weakly, since the relay belongs to the context being torn down and may be gone when the
    // late signal is sent.
    QPointer<ZegoSignalObject> lateRelay(relay());
    QSignalSpy uninitialized(StreamContextSignal::instance(), &StreamContextSignal::signal_uninitialized);
    // Cleared after the room entry and the play, so that the positions compared below come from
    // the teardown alone.
    ZEGO::TEST::clearJournal();
    StreamContext::uninitialize();
    EXPECT_EQ(uninitialized.count(), 1);
    EXPECT_EQ(zego(), nullptr);
    EXPECT_EQ(StreamSession::instance(), nullptr);
    EXPECT_FALSE(StreamContext::isInitialized());
    const QStringList lines = journal();
    // The order has reasons: the channel is left while the SDK still runs, and the callbacks are
    // taken back only after UninitSDK, so the SDK has no moment in which it is running without
    // them.
    const char *const order[] = {"LogoutChannel",
                                 "SetPreviewView 0 0",
                                 "StopPreview 0",
                                 "StopPlayStream s1_1",
                                 "StopPublish 0 null 0",
                                 "UninitSDK",
                                 "SetDeviceStateCallback null",
                                 "SetVideoCaptureFactory null 1",
                                 "SetCallback2 null",
                                 "SetMixStreamExCallback null",
                                 "SetLiveEventCallback null"};
    // Each line has to stand after the one before it. A missing line has index -1, which is not
    // above the starting -1 either, so it fails even in first place. Taking the maximum keeps the
    // last good position, and one missing line does not hide a wrong order further down.
    int previous = -1;
    for (const char *line : order) {
        const int at = lines.indexOf(line);
        EXPECT_GT(at, previous) << line << "\n" << lines.join('\n').toStdString();
        previous = std::max(previous, at);
    }
    EXPECT_TRUE(lines.contains("SetMediaSideCallback null"));
    // The context is deleted later; a relay signal queued before then finds nothing to act on.
    qortest::LogCapture log;
    // Code 7 would log an onSdkInited line if a context still listened, so the silent log is a
    // real answer and not just the lack of anything to report.
    if (lateRelay)
        emit lateRelay->signal_sdkInited(7);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    EXPECT_FALSE(log.contains("ZegoStreamContext::onSdkInited:"));
    player.reset();
}

TEST_F(ZegoContextTest, BorrowingPlayerAnnouncesItselfAndHoldsNoIndexWhileStopped)
{
    enterRoom();
    setMaxSeatCount(40);
    // Built directly on the running context instead of through createPlayerAdapter, which gives
    // access to inner() without a cast.
    auto ex = std::make_unique<ZegoPlayerAdapterEx>(zego());
    QList<const PlayerAdapter *> started;
    QObject::connect(ex.get(), &PlayerAdapter::signal_playerStart,
                     [&](const PlayerAdapter *player) { started.append(player); });
    ex->setStream("t1_1", 3);
    ex->play();
    ASSERT_NE(ex->inner(), nullptr);
    const int index = ex->inner()->playerIndex();
    emit relay()->signal_playStateUpdated("room1", "t1_1", 0);
    ASSERT_TRUE(qortest::waitUntil([&] { return started.count() == 1; }));
    // The SDK reports the start for the inner player, but listeners only know the outer one, so
    // the signal has to carry the outer player's address.
    EXPECT_EQ(started.at(0), ex.get());
    ex->stop();
    EXPECT_EQ(ex->inner(), nullptr);
    // After the stop the borrowed index has to be the next one handed out. If the player kept it
    // while idle, the pool would give a different number here.
    std::unique_ptr<ZegoPlayerAdapter> next(zego()->acquirePlayerAdapter());
    EXPECT_EQ(next->playerIndex(), index);
}

TEST_F(ZegoContextTest, RetryablePlayErrorReplaysFiveTimesThenReportsError)
{
    enterRoom();
    std::unique_ptr<PlayerAdapter> player(StreamContext::createPlayerAdapter());
    player->setStream("s9_1", 3);
    qortest::LogCapture log;
    player->play();
    // The error lies two class sizes above the base of the error classes. For a player such an
    // error means trying again; the same value on the own publication ends the stream, as the
    // publish state test shows.
    const int retryable = int(ZEGO::BASE::kErrorClassBase + 2 * ZEGO::BASE::kErrorClassSize);
    // Play number one is the call above and numbers two to six are the replays. Errors one to five
    // each bring another play; the sixth finds the count at its limit of five and only logs. The
    // wait has its own, longer limit because a replay comes after a delay.
    for (int attempt = 1; attempt <= 6; ++attempt) {
        ASSERT_TRUE(qortest::waitUntil([&] { return journalCount("PlayStream s9_1") == attempt; }, 5000))
            << "attempt " << attempt;
        emit relay()->signal_playStateUpdated("room1", "s9_1", retryable);
    }
    EXPECT_TRUE(qortest::waitUntil([&] { return log.contains("reach max try count, stop try"); }));
    EXPECT_TRUE(log.contains("onPlayStateUpdated error, try count=5"));
    // No replay is pending once the limit is logged.
    EXPECT_EQ(journalCount("PlayStream s9_1"), 6);

    // An error outside the classes is reported at once and not replayed.
    log.clear();
    // Stopping and playing again makes this the seventh PlayStream. The log was cleared, so any
    // "try count=" in it could only come from error 1001 being treated as one to retry.
    player->stop();
    player->play();
    ASSERT_TRUE(qortest::waitUntil([&] { return journalCount("PlayStream s9_1") == 7; }));
    emit relay()->signal_playStateUpdated("room1", "s9_1", 1001);
    EXPECT_TRUE(qortest::waitUntil([&] { return log.contains("errorCode=1001"); }));
    EXPECT_FALSE(log.contains("try count="));
}

TEST_F(ZegoContextTest, FrameIsBoundToTheSdkOnlyOnceItHasPainted)
{
    enterRoom();
    std::unique_ptr<PlayerAdapter> player(StreamContext::createPlayerAdapter());
    const int index = static_cast<ZegoPlayerAdapter *>(player.get())->playerIndex();
    QFrame frame;
    // The property has to exist before the frame is handed over: its presence, with the value
    // false, is what tells the player to wait. The second frame below has no such property and is
    // bound immediately.
    frame.setProperty("painted", false);
    frame.resize(320, 240);
    const QString bound = QStringLiteral("SetView %1 %2").arg(qulonglong(frame.winId())).arg(index);
    player->setVideoFrame(&frame);
    EXPECT_FALSE(journal().contains(bound));
    // Setting a dynamic property sends the object an event at once, so the binding can be checked
    // on the next line without running the event loop. The window number is then also found in the
    // frame's own "winId" property.
    frame.setProperty("painted", true);
    EXPECT_TRUE(journal().contains(bound));
    EXPECT_EQ(frame.property("winId").toULongLong(), qulonglong(frame.winId()));

    // A frame that never announces its painting is bound at once.
    QFrame plain;
    plain.resize(320, 240);
    const QString plainBound = QStringLiteral("SetView %1 %2").arg(qulonglong(plain.winId())).arg(index);
    player->setVideoFrame(&plain);
    EXPECT_TRUE(journal().contains(plainBound));
}

// Only a change of stream or type replays; updates of other streams, or while stopped, are not
// the player's; a start in between lets the replays count from the beginning again.
TEST_F(ZegoContextTest, PlayerReplaysOnlyForItsOwnChangesAndUpdates)
{
    enterRoom();
    std::unique_ptr<PlayerAdapter> player(StreamContext::createPlayerAdapter());
    int starts = 0;
    QObject::connect(player.get(), &PlayerAdapter::signal_playerStart, [&] { ++starts; });
    player->setStream("s1_1", 3);
    player->play();
    EXPECT_EQ(journalCount("PlayStream s1_1"), 1);
    // Giving the same stream and type again must not interrupt the picture, so neither a stop nor
    // a new play may appear.
    player->setStream("s1_1", 3);
    EXPECT_EQ(journalCount("PlayStream s1_1"), 1);
    EXPECT_EQ(journalCount("StopPlayStream s1_1"), 0);
    // Only the type changes, from 3 to 1, and that is enough: the running player stops the stream
    // and plays it again.
    player->setStream("s1_1", 1);
    EXPECT_EQ(journalCount("StopPlayStream s1_1"), 1);
    EXPECT_EQ(journalCount("PlayStream s1_1"), 2);

    // The report for the other stream is sent first. When the own one has been counted, the other
    // has already been handled, so a count of exactly 1 proves that it was ignored.
    emit relay()->signal_playStateUpdated("room1", "s2_1", 0);
    emit relay()->signal_playStateUpdated("room1", "s1_1", 0);
    ASSERT_TRUE(qortest::waitUntil([&] { return starts >= 1; }));
    EXPECT_EQ(starts, 1);

    qortest::LogCapture log;
    const int retryable = int(ZEGO::BASE::kErrorClassBase + 2 * ZEGO::BASE::kErrorClassSize);
    emit relay()->signal_playStateUpdated("room1", "s1_1", retryable);
    ASSERT_TRUE(qortest::waitUntil([&] { return journalCount("PlayStream s1_1") == 3; }, 5000));
    // The successful start sets the retry count back. The next error therefore logs try count=1;
    // without the reset it would continue with 2, and a stream with rare errors would use up its
    // five tries over time.
    emit relay()->signal_playStateUpdated("room1", "s1_1", 0);
    ASSERT_TRUE(qortest::waitUntil([&] { return starts == 2; }));
    log.clear();
    emit relay()->signal_playStateUpdated("room1", "s1_1", retryable);
    ASSERT_TRUE(qortest::waitUntil([&] { return log.contains("onPlayStateUpdated error, try count="); }));
    EXPECT_TRUE(log.contains("onPlayStateUpdated error, try count=1"));
    ASSERT_TRUE(qortest::waitUntil([&] { return journalCount("PlayStream s1_1") == 4; }, 5000));

    // Reports still under way when the player stops must not wake it: neither a start signal nor a
    // replay nor another stop may follow. The number of stops is remembered after stop(), which
    // has added its own.
    player->stop();
    const int stops = journalCount("StopPlayStream s1_1");
    emit relay()->signal_playStateUpdated("room1", "s1_1", 0);
    emit relay()->signal_playStateUpdated("room1", "s1_1", retryable);
    QCoreApplication::processEvents();
    EXPECT_EQ(starts, 2);
    EXPECT_EQ(journalCount("PlayStream s1_1"), 4);
    EXPECT_EQ(journalCount("StopPlayStream s1_1"), stops);
}

// A replay pending after an error belongs to the start it follows: a stop, a new start or a switch
// of stream cancels it. Each case ends with a fresh error whose replay is the only one expected; a
// marker started after that replay's timer fires after it.
TEST_F(ZegoContextTest, PendingReplayEndsWithAStopAStartOrASwitch)
{
    // A way to end a pending replay, and the stream on which the player runs afterwards.
    struct Case
    {
        const char *name;
        void (*act)(PlayerAdapter &);
        const char *played; // the stream playing afterwards
    };
    const Case cases[] = {
        {"stop and play", [](PlayerAdapter &p) { p.stop(); p.play(); }, "s1_1"},
        {"switch of stream", [](PlayerAdapter &p) { p.setStream("s2_1", 3); }, "s2_1"},
        {"stop, switch and play", [](PlayerAdapter &p) { p.stop(); p.setStream("s2_1", 3); p.play(); }, "s2_1"},
    };
    enterRoom();
    const int retryable = int(ZEGO::BASE::kErrorClassBase + 2 * ZEGO::BASE::kErrorClassSize);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ZEGO::TEST::clearJournal();
        std::unique_ptr<PlayerAdapter> player(StreamContext::createPlayerAdapter());
        player->setStream("s1_1", 3);
        player->play();
        emit relay()->signal_playStateUpdated("room1", "s1_1", retryable);
        // Delivers the error to the player, so that its replay timer is already running when the
        // case acts. Otherwise the action would come before the error and there would be nothing
        // to cancel.
        QCoreApplication::processEvents();
        c.act(*player);
        const QString played = QString::fromLatin1(c.played);
        // The trailing space ends the stream id, so that a longer id with the same beginning is
        // not counted. In the first case the count is 2 here and must be 3 at the end; a replay
        // that was not cancelled would make it 4.
        const int plays = journalCount("PlayStream " + played + " ");
        emit relay()->signal_playStateUpdated("room1", played, retryable);
        QCoreApplication::processEvents();
        bool marker = false;
        // The marker runs for the same delay but starts later than the replay's timer, so the
        // replay has happened when it fires. The precise timer matters: a coarse one may fire a
        // little early and end the wait before the replay.
        QTimer::singleShot(ZegoPlayerAdapter::kRetryDelayMs, Qt::PreciseTimer, [&] { marker = true; });
        ASSERT_TRUE(qortest::waitUntil([&] { return marker; }, 5000));
        EXPECT_EQ(journalCount("PlayStream " + played + " "), plays + 1);
    }
}

// A running player switches to whatever id it is given: the SDK takes the id as a plain text of
// any length, so a long one is played, not refused.
TEST_F(ZegoContextTest, RunningPlayerSwitchesToALongStreamId)
{
    enterRoom();
    std::unique_ptr<PlayerAdapter> player(StreamContext::createPlayerAdapter());
    player->setStream("s1_1", 3);
    player->play();
    // The id is 603 characters long, well above the 511 bytes that limit the ids of a mix. That
    // limit belongs to the mixing record and must not be applied to playing.
    const QString longId = QStringLiteral("s1_") + QString(600, QLatin1Char('x'));
    player->setStream(longId, 3);
    EXPECT_EQ(player->stream(), longId);
    EXPECT_EQ(journalCount("StopPlayStream s1_1"), 1);
    EXPECT_EQ(journalCount("PlayStream " + longId + " "), 1);
}

// Stream ids come with other clients' announcements: every line the players write about one,
// in the debug log and in the media log, carries it escaped on that one line.
TEST_F(ZegoContextTest, PlayersLogAnnouncedStreamIdsEscapedOnTheirLines)
{
    enterRoom();
    // The id holds a real line break. Written out unescaped, its second half would stand in the
    // log as a line of its own, looking like any other entry.
    const QString id = QStringLiteral("s1_1\nforged line");
    QTemporaryDir folder;
    log4z::Log4zManager *mediaLog = log4z::Log4zManager::instance();
    mediaLog->setLoggerPath(folder.path().toStdString());
    ASSERT_TRUE(mediaLog->start());
    qortest::LogCapture log;

    std::unique_ptr<PlayerAdapter> pooled(StreamContext::createPlayerAdapter());
    pooled->setStream(id, 3);
    pooled->play();
    // Code 1001 is reported and not retried, so the stream id is logged on the error path without
    // a replay adding plays of its own.
    emit relay()->signal_playStateUpdated("room1", id, 1001);
    ASSERT_TRUE(qortest::waitUntil([&] { return log.contains("errorCode=1001"); }));
    pooled->stop();
    pooled.reset();
    setMaxSeatCount(40);
    std::unique_ptr<PlayerAdapter> ex(StreamContext::createPlayerAdapter());
    ex->setStream(id, 3);
    ex->play();
    ex->stop();

    const std::string file = mediaLog->currentFile();
    mediaLog->stop();
    const QString media = QString::fromUtf8(qortest::readFile(QString::fromStdString(file)));
    const QString escaped = QStringLiteral("s1_1\\nforged line");
    EXPECT_TRUE(log.contains("state=1001,streamId=" + escaped));
    EXPECT_TRUE(log.contains("ZegoPlayerAdapterEx::playStream:" + escaped + " on index:"));
    int playerLines = 0;
    // Other components may mention the id as well; only lines beginning with the players' class
    // names are judged, and that beginning fits the borrowing player too. Counting them keeps the
    // loop from passing because it found nothing.
    for (const QString &line : log.messagesWith("forged line")) {
        if (!line.startsWith(QLatin1String("ZegoPlayerAdapter")))
            continue;
        ++playerLines;
        EXPECT_FALSE(qortest::hasControlCharacter(line)) << line.toStdString();
    }
    EXPECT_GE(playerLines, 2);
    for (const char *call : {"ZegoPlayerAdapter::setStream, streamid=", "ZegoPlayerAdapter::play, stop=1, streamurl=",
                             "ZEGO set ZEGO::AV::PlayStream, streamid=", "ZEGO set ZEGO::AV::StopPlayStream, streamid=",
                             "ZegoPlayerAdapter::stop, stop=0, streamurl="})
        EXPECT_TRUE(media.contains(QLatin1String(call) + escaped)) << call;
    EXPECT_FALSE(media.contains(QStringLiteral("\nforged line")));
}

// Audio and video are switched on for what the request shares with the stream; settings made on
// an idle borrowing player reach the adapter it borrows.
TEST_F(ZegoContextTest, PlayersActivateWhatTheRequestSharesWithTheStream)
{
    enterRoom();
    struct Case
    {
        int streamType, request;
        int audio, video;
    };
    // The shared part is the bitwise AND of type and request, where 1 and 4 switch video on and 2
    // switches audio on. Type 3 with request 2 shares 2: audio only. Type 4 with request 6 shares
    // 4: video only. Type 2 with request 1 shares nothing. Request 0 is special and asks for
    // everything.
    const Case cases[] = {{3, 0, 1, 1}, {4, 4, 0, 1}, {4, 0, 1, 1}, {3, 2, 1, 0},
                          {3, 1, 0, 1}, {2, 1, 0, 0}, {1, 3, 0, 1}, {4, 6, 0, 1}};
    std::unique_ptr<PlayerAdapter> player(StreamContext::createPlayerAdapter());
    const int index = static_cast<ZegoPlayerAdapter *>(player.get())->playerIndex();
    for (const Case &c : cases) {
        player->setStream(QStringLiteral("s%1_%2").arg(c.streamType).arg(c.request), c.streamType);
        // Cleared between the two calls, so that the activation lines can only come from
        // controlPlay. The player has not been started; the request takes effect on its index all
        // the same.
        ZEGO::TEST::clearJournal();
        player->controlPlay(c.request);
        const QStringList lines = journal();
        EXPECT_TRUE(lines.contains(QStringLiteral("ActivateAudioPlayStream %1 %2").arg(index).arg(c.audio)))
            << c.streamType << " " << c.request;
        EXPECT_TRUE(lines.contains(QStringLiteral("ActivateVideoPlayStream %1 %2 -1").arg(index).arg(c.video)))
            << c.streamType << " " << c.request;
    }

    setMaxSeatCount(40);
    std::unique_ptr<PlayerAdapter> ex(StreamContext::createPlayerAdapter());
    QFrame frame;
    frame.resize(320, 240);
    // All four settings are made while the player has no inner one, so they can only be
    // remembered. play() has to hand them to the borrowed player: fill mode 1 becomes aspect fit,
    // and type 4 with request 4 means video without audio.
    ex->setStream("t1_4", 4);
    ex->setFillMode(1);
    ex->controlPlay(4);
    ex->setVideoFrame(&frame);
    EXPECT_EQ(journalCount("PlayStream t1_4"), 0);
    ZEGO::TEST::clearJournal();
    ex->play();
    auto *inner = static_cast<ZegoPlayerAdapterEx *>(ex.get())->inner();
    ASSERT_NE(inner, nullptr);
    const int borrowed = inner->playerIndex();
    const QStringList lines = journal();
    EXPECT_TRUE(lines.contains(QStringLiteral("SetViewMode %1 %2").arg(int(ZEGO::AV::ZegoVideoViewModeScaleAspectFit))
                                   .arg(borrowed)));
    EXPECT_TRUE(lines.contains(QStringLiteral("SetView %1 %2").arg(qulonglong(frame.winId())).arg(borrowed)));
    EXPECT_TRUE(lines.contains(QStringLiteral("ActivateAudioPlayStream %1 0").arg(borrowed)));
    EXPECT_TRUE(lines.contains(QStringLiteral("ActivateVideoPlayStream %1 1 -1").arg(borrowed)));
    EXPECT_TRUE(lines.contains(QStringLiteral("PlayStream t1_4 %1").arg(borrowed)));
}

TEST_F(ZegoContextTest, LeavingDuringTheLoginNeverEndsLoggedIn)
{
    QTemporaryDir folder;
    log4z::Log4zManager *mediaLog = log4z::Log4zManager::instance();
    mediaLog->setLoggerPath(folder.path().toStdString());
    ASSERT_TRUE(mediaLog->start());
    // The answer to the login is held back, so the leaving happens while the login is still under
    // way. When it then succeeds, nobody wants the channel any more, and it has to be left again
    // with one logout.
    ZEGO::TEST::holdLogin(true);
    emit StreamSession::instance()->signal_joinRoom("room1");
    emit StreamSession::instance()->signal_leaveRoom("room1");
    ZEGO::TEST::releaseLogin();
    ASSERT_TRUE(qortest::waitUntil([] { return journalCount("LogoutChannel") == 1; }));
    EXPECT_FALSE(zego()->isJoinedChannel());
    EXPECT_FALSE(zego()->isInRoom());
    const std::string file = mediaLog->currentFile();
    mediaLog->stop();
    // The late logout is an SDK call like any other: the media log shows it.
    EXPECT_TRUE(
        qortest::readFile(QString::fromStdString(file)).contains(" INFO ZEGO set ZEGO::AV::LogoutChannel, ret="));
}

// A room left during its login and another entered before the answer: the late login is undone
// and the room entered last is the one joined, whatever the late answer said.
TEST_F(ZegoContextTest, AnotherRoomEnteredDuringALoginIsTheOneJoined)
{
    // The first login is answered late, once with success and once with error 5. Only the
    // successful one has put the SDK into room1, so only then is a logout needed before room2.
    for (const int answer : {0, 5}) {
        SCOPED_TRACE(answer);
        ZEGO::TEST::clearJournal();
        ZEGO::TEST::setLoginResult(answer);
        ZEGO::TEST::holdLogin(true);
        QSignalSpy entered(StreamSession::instance(), &StreamSession::signal_enteredStreamRoom);
        emit StreamSession::instance()->signal_joinRoom("room1");
        emit StreamSession::instance()->signal_leaveRoom("room1");
        emit StreamSession::instance()->signal_joinRoom("room2");
        // New logins are no longer held, then the waiting one is answered. The result goes back to
        // 0 straight after, before the event loop runs, so that the login into room2 succeeds even
        // when the one into room1 was given an error.
        ZEGO::TEST::holdLogin(false);
        ZEGO::TEST::releaseLogin();
        ZEGO::TEST::setLoginResult(0);
        ASSERT_TRUE(qortest::waitUntil([&] { return entered.count() == 1; }));
        EXPECT_EQ(entered.at(0).at(0).toString(), "room2");
        EXPECT_TRUE(zego()->isJoinedChannel());
        EXPECT_EQ(zego()->channelId(), "room2");
        const QStringList calls = journal();
        // The pattern wants the room id to end after "room2". Exactly one match means that room2
        // is entered once, and not a second time when the late answer arrives.
        EXPECT_EQ(calls.filter(QRegularExpression("^LoginChannel .* room2( |$)")).size(), 1)
            << calls.join(", ").toStdString();
        EXPECT_EQ(journalCount("LogoutChannel"), answer == 0 ? 1 : 0);
        // Leaves the channel so that the second turn begins outside of one, as the first did.
        emit StreamSession::instance()->signal_leaveRoom("room2");
        ASSERT_TRUE(qortest::waitUntil([&] { return !zego()->isJoinedChannel(); }));
    }
}

TEST_F(ZegoContextTest, FailedLoginAnswerClearsTheRoomAndReportsAnEmptyEntry)
{
    // A login that fails is still reported as an entry, with an empty room id, so that those who
    // wait for the entry get an answer.
    ZEGO::TEST::setLoginResult(5);
    QSignalSpy entered(StreamSession::instance(), &StreamSession::signal_enteredStreamRoom);
    emit StreamSession::instance()->signal_joinRoom("room1");
    ASSERT_TRUE(qortest::waitUntil([&] { return entered.count() == 1; }));
    EXPECT_EQ(entered.at(0).at(0).toString(), "");
    EXPECT_FALSE(zego()->isInRoom());
    EXPECT_FALSE(zego()->isJoinedChannel());
}

// Every outcome of a room entry's channel login, as the reports and the stream session hear of
// it. The cases run in turn on one context: a refused or failed login leaves none under way, so
// the next entry logs in again.
TEST_F(ZegoContextTest, ChannelLoginOutcomesReachTheReportsAndTheSession)
{
    // A room entry, the way its login goes, and what the reports and the session must say about
    // it.
    struct Case
    {
        const char *name;
        QString room;
        bool refused;
        unsigned int answer;
        QString extra; // of the "av_join_ret" report
        QString status;
        bool entryReported;
        QString enteredRoom;
    };
    // An empty room id is stopped before the SDK and gives no entry signal at all. A refused call
    // and an error answer both end in an entry with an empty id; the report tells them apart by
    // "ret-false" and "zego:5".
    const Case cases[] = {
        {"no room id", "", false, 0, "classidempty", "1", false, ""},
        {"refused by the SDK", "room1", true, 0, "ret-false", "1", true, ""},
        {"answered with an error", "room1", false, 5, "zego:5", "1", true, ""},
        {"logged in", "room1", false, 0, "", "0", true, "room1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The filter lives across tests and cases. Clearing it keeps the reports of an earlier
        // case from having any influence on whether this one's are sent.
        FrequencyFilter::instance()->clear();
        // Ends the refusal set by the case before, so this has to come ahead of the refusal and
        // the login result of the present case.
        ZEGO::TEST::reset();
        if (c.refused)
            ZEGO::TEST::refuse("LoginChannel");
        ZEGO::TEST::setLoginResult(c.answer);
        ZEGO::TEST::clearJournal();
        ReportBeacons beacons;
        QSignalSpy entered(StreamSession::instance(), &StreamSession::signal_enteredStreamRoom);
        emit StreamSession::instance()->signal_joinRoom(c.room);
        ASSERT_TRUE(qortest::waitUntil([&] { return !beacons.with("opt", "av_join_ret").isEmpty(); }));
        const qortest::Beacon result = beacons.with("opt", "av_join_ret").first();
        EXPECT_EQ(result.value("subopt"), "av_join_ret");
        EXPECT_EQ(result.value("code"), "1000");
        EXPECT_EQ(result.value("status"), c.status);
        EXPECT_EQ(result.value("extra"), c.extra);
        // The refused call counts as well, since it did reach the SDK. Only the empty room id
        // makes no call and reports no attempt.
        EXPECT_EQ(journalCount("LoginChannel"), c.room.isEmpty() ? 0 : 1);
        const QList<qortest::Beacon> attempts = beacons.with("opt", "av_join");
        ASSERT_EQ(attempts.size(), c.room.isEmpty() ? 0 : 1);
        if (!attempts.isEmpty()) {
            EXPECT_EQ(attempts.first().value("subopt"), "av_join");
            EXPECT_EQ(attempts.first().value("sdk_type"), "zego");
        }
        if (c.entryReported) {
            ASSERT_TRUE(qortest::waitUntil([&] { return !entered.isEmpty(); }));
            EXPECT_EQ(entered.at(0).at(0).toString(), c.enteredRoom);
        } else {
            EXPECT_TRUE(entered.isEmpty());
        }
    }
    // Relies on the successful case being the last in the table.
    EXPECT_TRUE(zego()->isJoinedChannel());
    EXPECT_EQ(zego()->channelId(), "room1");
}

TEST_F(ZegoContextTest, SideTextsPassOnlyStampedByTheUserOfTheirStream)
{
    enterRoom();
    QSignalSpy received(StreamContextSignal::instance(), &StreamContextSignal::signal_recv_message);
    qortest::LogCapture log;
    struct Case
    {
        const char *stream;
        QString message;
        bool passes;
    };
    // A text passes if its stamp names the user to whom its stream belongs, which for "t1_1" is
    // t1. The second text carries a complete stamp, but came on the stream of s1 and names t1, so
    // it is dropped.
    const Case cases[] = {
        {"t1_1", stamped("muteAudio", "t1", "u-1"), true},
        {"s1_1", stamped("muteAudio", "t1", "u-2"), false}, // a student's stream claiming the teacher
        {"t1_1", R"({"api":"muteAudio","msg_sender":"t1"})", false}, // not stamped
        {"t1_1", "", false},
    };
    for (const Case &c : cases)
        emit relay()->signal_recvMediaSideInfo(c.stream, c.message);
    // The marker: a last passing text arrives after every case above.
    emit relay()->signal_recvMediaSideInfo("t1_1", stamped("muteVideo", "t1", "u-3"));
    ASSERT_TRUE(qortest::waitUntil([&] { return received.count() == 2; }));
    QCoreApplication::processEvents();
    // Two is the first case plus the marker. Since the marker was sent last, a wrongly passed text
    // from the middle would already have been counted.
    ASSERT_EQ(received.count(), 2);
    EXPECT_EQ(received.at(0).at(0).toString(), cases[0].message);
    EXPECT_TRUE(log.contains("dropped a side text of stream s1_1"));
}

TEST_F(ZegoContextTest, ReenteringTheRoomEmitsEachSideTextOnce)
{
    enterRoom();
    // Leaving has to stop the side channel before the room is entered again. If the first start
    // were still in force, the second would add to it and each text would arrive twice.
    emit StreamSession::instance()->signal_leaveRoom("room1");
    ASSERT_FALSE(zego()->isSideChannelStarted());
    enterRoom();
    expectEachSideTextOnce();
}

// The SDK may report its start after the room entry has started the carrier.
TEST_F(ZegoContextTest, TheSdkStartReportedAfterTheRoomEntryEmitsEachSideTextOnce)
{
    enterRoom();
    emit relay()->signal_sdkInited(0);
    ASSERT_TRUE(qortest::waitUntil([] { return zego()->isSideChannelStarted(); }));
    QCoreApplication::processEvents();
    expectEachSideTextOnce();
}

TEST_F(ZegoContextTest, SendsSideTextsOnlyInTheRoomWithTheirUtf8Length)
{
    EXPECT_FALSE(StreamContext::sendMessage("{\"api\":\"x\"}"));
    enterRoom();
    qortest::LogCapture log;
    // The text has 9 characters, but the é takes two bytes in UTF-8, so the length given to the
    // SDK is 10. Counting characters would cut off the closing brace.
    EXPECT_TRUE(StreamContext::sendMessage(QString::fromUtf8("{\"t\":\"é\"}")));
    EXPECT_TRUE(log.contains(",length:10"));
    EXPECT_EQ(journalCount("SendMediaSideInfo 10 0 0"), 1);
    EXPECT_FALSE(StreamContext::sendMessage(QString()));
}

TEST_F(ZegoContextTest, PublishAnnouncementsAreObeyedFromTheStreamsUserOrTheTeacher)
{
    signIn("student", "s1");
    auto *session = qobject_cast<ZegoStreamSession *>(StreamSession::instance());
    QSignalSpy published(session, &ZegoStreamSession::signal_streamPublished);
    QSignalSpy stopped(session, &ZegoStreamSession::signal_streamStopped);
    // One announcement is sent by three senders. Only s2, whose stream it is, is obeyed; s3 and
    // the empty sender are not. The teacher t1 may act on any stream, which the stop shows. Hence
    // one publication and one stop.
    const QString publish = ZegoStreamSession::publishMessage("zego_publishStream", "room1", "s2_1");
    session->processReceivedMessage(publish, "s3");                 // someone else's stream
    session->processReceivedMessage(publish, "");                   // no named sender
    session->processReceivedMessage(publish, "s2");                 // its user
    session->processReceivedMessage(ZegoStreamSession::publishMessage("zego_stopPublishStream", "room1", "s2_1"),
                                    "t1");                            // the teacher
    EXPECT_EQ(published.count(), 1);
    EXPECT_EQ(stopped.count(), 1);
    // The texts as other clients read them: the template with its blanks, values escaped.
    EXPECT_EQ(ZegoStreamSession::publishMessage("zego_stopPublishStream", "room1", "s2_1"),
              R"({"api":"zego_stopPublishStream", "channelId": "room1", "streamId": "s2_1"})");
    // Quotes and backslashes in the values are escaped: the id a\b, a single backslash, appears
    // with two in the text. Without this an odd id would break the message for its readers.
    EXPECT_EQ(ZegoStreamSession::publishMessage("zego_publishStream", "r\"1", "a\\b"),
              R"({"api":"zego_publishStream", "channelId": "r\"1", "streamId": "a\\b"})");
}

// The two announcements are the ZEGO session's own, also while receiving is off, and a received
// one is reported; every other "api" goes to the inherited handling, which receiving gates.
TEST_F(ZegoContextTest, SessionActsOnItsAnnouncementsAlwaysAndPassesOtherApisOn)
{
    FrequencyFilter::instance()->clear();
    ReportBeacons beacons;
    auto *session = qobject_cast<ZegoStreamSession *>(StreamSession::instance());
    QSignalSpy published(session, &ZegoStreamSession::signal_streamPublished);
    QSignalSpy stopped(session, &ZegoStreamSession::signal_streamStopped);
    QSignalSpy added(session, &StreamSession::signal_streamAdded);
    const QString publish = ZegoStreamSession::publishMessage("zego_publishStream", "room1", "s2_1");
    const QString stop = ZegoStreamSession::publishMessage("zego_stopPublishStream", "room1", "s2_1");
    const QString add = R"({"api":"addStream","streamUrl":"s2_1","actorId":"s2","actorName":"S2","streamType":"3"})";
    struct Case
    {
        bool receiving;
        QString message;
        int published, stopped, added;
    };
    // The announcements give the same counts with receiving on and off. Only addStream changes,
    // from 1 to 0, because it takes the inherited way.
    const Case cases[] = {
        {true, publish, 1, 0, 0}, {true, stop, 0, 1, 0}, {true, add, 0, 0, 1},
        {false, publish, 1, 0, 0}, {false, stop, 0, 1, 0}, {false, add, 0, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE((c.receiving ? "receiving " : "not receiving ") + c.message.toStdString());
        published.clear();
        stopped.clear();
        added.clear();
        // Removes what an earlier case has added for s2, so that addStream always meets a session
        // without this stream and its count depends on the receiving switch alone.
        session->removeUserStreams("s2");
        session->setReceiveEnabled(c.receiving);
        session->processReceivedMessage(c.message, "s2");
        EXPECT_EQ(published.count(), c.published);
        EXPECT_EQ(stopped.count(), c.stopped);
        EXPECT_EQ(added.count(), c.added);
        if (c.published && !published.isEmpty()) {
            EXPECT_EQ(published.at(0).at(0).toString(), "room1");
            EXPECT_EQ(published.at(0).at(1).toString(), "s2_1");
        }
    }
    // Receiving is switched on again before the part that waits for the report, since the last
    // cases left it off.
    session->setReceiveEnabled(true);
    ASSERT_TRUE(qortest::waitUntil([&] { return !beacons.with("subopt", "zegopublish").isEmpty(); }));
    const qortest::Beacon report = beacons.with("subopt", "zegopublish").first();
    EXPECT_EQ(report.value("opt"), "msg_recv");
    EXPECT_EQ(QUrl::fromPercentEncoding(report.value("extra").toUtf8()), "channelid-room1,streamid-s2_1");
}

// Every other member's join, whatever his role, tells the context after the inherited handling;
// one who calls himself a teacher without being the class's teacher still joins, so the newcomer
// hears of the running share like anybody else.
TEST_F(ZegoContextTest, AJoinOfAnotherMemberReachesTheContextWithHisId)
{
    DefaultImSession *session = DefaultImSession::instance();
    session->setSendObserver([](const QString &, const QString &) {});
    session->open(QString());
    // The session joins as t1, the teacher of the class. That makes the third joiner, s7, someone
    // who only calls himself a teacher.
    ASSERT_TRUE(session->join("t1", "Name t1", "teacher", "app1", "room1"));
    session->startSession();
    session->classStarted(true);
    QSignalSpy joined(qobject_cast<ZegoStreamSession *>(StreamSession::instance()),
                      &ZegoStreamSession::signal_userJoined);
    const QList<QPair<QString, QString>> joiners = {{"s2", "student"}, {"a1", "assistant"}, {"s7", "teacher"}};
    for (const auto &j : joiners) {
        // The join is raised as the channel's own incoming signal, so it takes the full way
        // through the session's handling. The arguments are the message and the id of its sender,
        // which here match the actorId inside.
        QMetaObject::invokeMethod(ChannelWithBypassAgent::instance(), "signal_receiveStreamMsg",
                                  Q_ARG(QString, QStringLiteral(R"({"api":"join","actorId":"%1","actorType":"%2"})")
                                                     .arg(j.first, j.second)),
                                  Q_ARG(QString, j.first));
    }
    ASSERT_TRUE(qortest::waitUntil([&] { return joined.count() == joiners.size(); }));
    for (int i = 0; i < joiners.size(); ++i)
        EXPECT_EQ(joined.at(i).at(0).toString(), joiners.at(i).first);
    // The session is a single shared object that outlives the test, so class state, observer and
    // connection are put back for the tests that follow.
    session->classStarted(false);
    session->setSendObserver({});
    session->close();
}

// An older-form screen share of another client: its "audio_" companion plays in the one audio
// player, and its withdrawal stops it.
TEST_F(ZegoContextTest, CompanionAudioStreamPlaysInTheAudioPlayer)
{
    enterRoom();
    auto *session = qobject_cast<ZegoStreamSession *>(StreamSession::instance());
    const QString audio = ZegoStreamSession::publishMessage("zego_publishStream", "room1", "audio_s1_4");
    // Announced twice on purpose: the repetition must not start the stream a second time, and the
    // count below stays at one.
    session->processReceivedMessage(audio, "s1");
    session->processReceivedMessage(audio, "s1");
    EXPECT_EQ(journalCount("PlayStream audio_s1_4 0"), 1);
    std::unique_ptr<ZegoPlayerAdapter> next(zego()->acquirePlayerAdapter());
    EXPECT_EQ(next->playerIndex(), 1); // one audio player holds index 0
    session->processReceivedMessage(ZegoStreamSession::publishMessage("zego_stopPublishStream", "room1", "audio_s1_4"),
                                    "s1");
    EXPECT_EQ(journalCount("StopPlayStream audio_s1_4"), 1);
    // Another channel's announcement is ignored.
    session->processReceivedMessage(ZegoStreamSession::publishMessage("zego_publishStream", "room2", "audio_s1_4"),
                                    "s1");
    // Still the one play from the beginning: the announcement for room2 has added none while the
    // context is in room1.
    EXPECT_EQ(journalCount("PlayStream audio_s1_4"), 1);
}

// The one audio player plays the latest companion audio: a withdrawal of another client's
// earlier share leaves it playing.
TEST_F(ZegoContextTest, CompanionAudioStopsOnlyForTheStreamItPlays)
{
    enterRoom();
    announce("zego_publishStream", "room1", "audio_s1_4", "s1");
    ASSERT_EQ(journalCount("PlayStream audio_s1_4 0"), 1);
    // This withdrawal names another share's audio. The single audio player compares it with the
    // stream it plays, finds s1's and goes on.
    announce("zego_stopPublishStream", "room1", "audio_s2_4", "s2");
    EXPECT_EQ(journalCount("StopPlayStream"), 0);
    announce("zego_stopPublishStream", "room1", "audio_s1_4", "s1");
    EXPECT_EQ(journalCount("StopPlayStream audio_s1_4"), 1);
}

// Outside a channel (before the first login, after leaving) the own channel id is empty: an
// announcement that names no channel starts and stops nothing there.
TEST_F(ZegoContextTest, AnnouncementsWithoutAChannelActOnNothingOutsideTheChannel)
{
    auto *session = qobject_cast<ZegoStreamSession *>(StreamSession::instance());
    std::unique_ptr<ZegoPlayerAdapter> player(zego()->acquirePlayerAdapter());
    player->setStream("s1_1", 3);
    // The two turns build on each other: the first runs before any login, the second enters and
    // leaves a room. In both the own channel id is empty and would equal the empty id in the
    // announcements, so a plain comparison is not enough.
    for (bool leftRoom : {false, true}) {
        SCOPED_TRACE(leftRoom ? "after leaving" : "before the login");
        if (leftRoom) {
            enterRoom();
            emit StreamSession::instance()->signal_leaveRoom("room1");
            ASSERT_TRUE(zego()->channelId().isEmpty());
        }
        // Played in each turn, because the withdrawal at the end has to meet a running player to
        // show that it does not stop it.
        player->play();
        ZEGO::TEST::clearJournal();
        session->processReceivedMessage(ZegoStreamSession::publishMessage("zego_publishStream", "", "s1_1"), "s1");
        session->processReceivedMessage(ZegoStreamSession::publishMessage("zego_publishStream", "", "audio_s1_4"),
                                        "s1");
        session->processReceivedMessage(ZegoStreamSession::publishMessage("zego_stopPublishStream", "", "s1_1"),
                                        "s1");
        EXPECT_EQ(journalCount("PlayStream"), 0);
        EXPECT_EQ(journalCount("StopPlayStream"), 0);
        EXPECT_TRUE(player->isPlaying());
    }
}

// Two seats on one stream: announcements reach only the player on the lowest index.
TEST_F(ZegoContextTest, AnnouncementsOfAStreamOnTwoPlayersReachOnlyTheLowestIndex)
{
    enterRoom();
    std::unique_ptr<ZegoPlayerAdapter> first(zego()->acquirePlayerAdapter());
    std::unique_ptr<ZegoPlayerAdapter> second(zego()->acquirePlayerAdapter());
    ASSERT_EQ(first->playerIndex(), 0);
    ASSERT_EQ(second->playerIndex(), 1);
    for (ZegoPlayerAdapter *player : {first.get(), second.get()}) {
        player->setStream("s1_1", 3);
        player->play();
    }
    // Leaves out the two plays from the set-up, so the only PlayStream left to find is the one
    // caused by the announcement, on index 0.
    ZEGO::TEST::clearJournal();
    auto *session = qobject_cast<ZegoStreamSession *>(StreamSession::instance());
    session->processReceivedMessage(ZegoStreamSession::publishMessage("zego_publishStream", "room1", "s1_1"), "s1");
    EXPECT_EQ(journalCount("PlayStream s1_1 0"), 1);
    EXPECT_EQ(journalCount("PlayStream s1_1 1"), 0);
    session->processReceivedMessage(ZegoStreamSession::publishMessage("zego_stopPublishStream", "room1", "s1_1"),
                                    "s1");
    EXPECT_FALSE(first->isPlaying());
    EXPECT_TRUE(second->isPlaying());
}

TEST_F(ZegoContextTest, MixReadsBackByContentAtItsInputRectangles)
{
    enterRoom();
    auto &engine = mediaengine::Engine::instance();
    std::vector<std::shared_ptr<mediaengine::Publisher>> sources;
    for (const char *user : {"s1", "s2"})
        sources.push_back(mediaengine::Control::publishUserStream(user, 320, 240));
    QSignalSpy results(StreamContextSignal::instance(), &StreamContextSignal::signal_mixStreamResult);
    MixStreamConfig config;
    config.outputTarget = "rtmp://cdn/live/t1_mix";
    config.outputIsUrl = true;
    config.width = 640;
    config.height = 240;
    config.mixSequence = 1;
    // Rectangles are given by their edges, not by width and height. The left half runs from 0 to
    // 320; the right one is copied from it to keep top and bottom and then moved to 320 up to 640,
    // which together fill the width of 640.
    MixStreamInput left;
    left.streamId = "s1_1";
    left.right = 320;
    left.bottom = 240;
    MixStreamInput right = left;
    right.streamId = "s2_1";
    right.left = 320;
    right.right = 640;
    config.inputs = {left, right};
    ASSERT_TRUE(StreamContext::mixStream(config));
    // The first text is the output with the sequence number 1 appended, the second the output
    // itself, followed by the number of inputs and the size.
    EXPECT_EQ(journalCount("MixStreamEx rtmp://cdn/live/t1_mix1 rtmp://cdn/live/t1_mix 2 640 240"), 1);

    // The mix is watched through a player of its own, so that the check sees the pictures that
    // really arrive. The same window number is given to the player and to userShownIn, which tells
    // whose picture lies in a rectangle given by position and size.
    auto viewer = engine.createPlayer();
    viewer->setStreamKey("t1_mix");
    viewer->setRenderWindow(0x4242);
    viewer->play();
    EXPECT_TRUE(qortest::waitUntil([&] {
        return userShownIn(0x4242, QRect(0, 0, 320, 240)) == "s1" && userShownIn(0x4242, QRect(320, 0, 320, 240)) == "s2";
    }, 10000));
    ASSERT_TRUE(qortest::waitUntil([&] { return results.count() == 1; }));
    EXPECT_EQ(results.at(0).at(0).toInt(), 0);

    // The same configuration without inputs ends the mix.
    config.inputs.clear();
    EXPECT_TRUE(StreamContext::mixStream(config));
    viewer->release();
    for (auto &source : sources)
        source->release();
}

// A mix is reported by the path of its output; its result by the failed inputs and its code.
TEST_F(ZegoContextTest, MixReportsNameTheOutputPathAndTheFailedInputs)
{
    FrequencyFilter::instance()->clear();
    ReportBeacons beacons;
    QSignalSpy sdkResults(StreamContextSignal::instance(), &StreamContextSignal::signal_mixStreamResult);
    MixStreamConfig config;
    config.outputTarget = "rtmp://cdn.example/live/t1_mix?key=1";
    config.outputIsUrl = true;
    config.mixSequence = 1;
    // Without inputs this is a stop, so the first report is about stopping. The journal ends the
    // first text in "key=11", which is "key=1" with the sequence number 1 behind it.
    StreamContext::mixStream(config);
    EXPECT_EQ(journalCount("MixStreamEx rtmp://cdn.example/live/t1_mix?key=11 rtmp://cdn.example/live/t1_mix?key=1 0 0 0"),
              1);
    MixStreamInput input;
    input.streamId = "s1_1";
    config.inputs = {input};
    StreamContext::mixStream(config);
    const struct
    {
        const char *subopt, *code, *message;
    } starts[] = {{"stop_mix_stream", "1031", "stop_mix_stream_zego"},
                  {"start_mix_stream", "1030", "start_mix_stream_zego"}};
    for (const auto &start : starts) {
        SCOPED_TRACE(start.subopt);
        ASSERT_TRUE(qortest::waitUntil([&] { return !beacons.with("subopt", start.subopt).isEmpty(); }));
        const QList<qortest::Beacon> found = beacons.with("subopt", start.subopt);
        ASSERT_EQ(found.size(), 1);
        EXPECT_EQ(found.first().value("code"), start.code);
        // Only the path is reported; the host and the query with its key are left out.
        EXPECT_EQ(found.first().value("stream_id"), "/live/t1_mix");
        EXPECT_EQ(found.first().value("sdk_type"), "zego");
        EXPECT_EQ(QUrl::fromPercentEncoding(found.first().value("extra").toUtf8()), start.message);
    }

    const struct
    {
        int sdkCode;
        QStringList failed;
        // Failed inputs are joined with "_" for the report, so s1_1 and s2_1 become "s1_1_s2_1",
        // while the log joins them with commas. The status is the translated code: 155 gives 2,
        // 152 gives 4 and 150 gives 1.
        const char *streams, *status;
    } results[] = {{155, {"s1_1", "s2_1"}, "s1_1_s2_1", "2"}, {152, {}, "", "4"}, {150, {"s3\n_1"}, "s3\n_1", "1"}};
    // The SDK's own answers to the two requests come first.
    ASSERT_TRUE(qortest::waitUntil([&] { return sdkResults.count() == 2; }));
    for (const auto &result : results) {
        SCOPED_TRACE(result.sdkCode);
        beacons.clear();
        qortest::LogCapture log;
        emit relay()->signal_mixStreamResult(result.sdkCode, result.failed);
        ASSERT_TRUE(qortest::waitUntil([&] { return !beacons.with("subopt", "mix_stream_ret").isEmpty(); }));
        // Failed ids are other clients' words: logged on one line whatever they hold.
        const QStringList lines = log.messagesWith("ZegoStreamContext::onMixStreamResult: code=" + QString::number(result.sdkCode) + ",streams=");
        ASSERT_EQ(lines.size(), 1);
        // The id "s3\n_1" holds a line break. The log has to show it in its escaped form, while
        // the report above carries the id unchanged.
        EXPECT_TRUE(lines.first().endsWith("=" + loggedMessage(result.failed.join(QLatin1Char(','))))) << lines.first().toStdString();
        EXPECT_FALSE(qortest::hasControlCharacter(lines.first()));
        const qortest::Beacon beacon = beacons.with("subopt", "mix_stream_ret").first();
        EXPECT_EQ(beacon.value("code"), "1032");
        EXPECT_EQ(beacon.value("stream_id"), result.streams);
        EXPECT_EQ(beacon.value("status"), result.status);
        EXPECT_EQ(QUrl::fromPercentEncoding(beacon.value("extra").toUtf8()),
                  QStringLiteral("mix_stream_result_zego_") + result.status);
    }
}

// The SDK's mixing record as the configuration fills it: a start carries the output's form, the
// inputs' rectangles and contents and the background; a stop only the output and the defaults.
TEST_F(ZegoContextTest, MixRecordCarriesTheConfigurationAndAStopOnlyTheOutput)
{
    enterRoom();
    MixStreamInput camera;
    camera.streamId = "t1_1";
    camera.top = 10;
    camera.left = 20;
    camera.bottom = 130;
    camera.right = 180;
    camera.contentValue = 2;
    MixStreamInput screen;
    screen.streamId = "t1_4";
    screen.bottom = 240;
    screen.right = 320;
    // A mix and the exact journal line it must lead to.
    struct Case
    {
        const char *name;
        bool outputIsUrl;
        QList<MixStreamInput> inputs;
        QString backgroundImage;
        QString journalLine;
    };
    // An input reads id:top,left,bottom,right, and the camera's contentValue 2 is the sixth number
    // after its id. The colour 0x123456 appears as 1193046, and the flag before the inputs tells
    // whether the output is a URL. The stop keeps names, sequence and that flag, but size, rate,
    // colour and image fall back to zero or "-".
    const Case cases[] = {
        {"start with an image", true, {camera, screen}, QString::fromUtf8("http://pics/背景.png"),
         QString::fromUtf8("MixStreamEx rtmp://cdn/live/t1_mix7 rtmp://cdn/live/t1_mix 2 640 480 15 800 23 1 1 "
                           "1193046 http://pics/背景.png 1 t1_1:10,20,130,180,0,2,100 t1_4:0,0,240,320,0,0,100")},
        {"start without an image", false, {screen}, QString(),
         "MixStreamEx rtmp://cdn/live/t1_mix7 rtmp://cdn/live/t1_mix 1 640 480 15 800 23 1 1 1193046 - 0 "
         "t1_4:0,0,240,320,0,0,100"},
        {"stop", true, {}, QString::fromUtf8("http://pics/背景.png"),
         "MixStreamEx rtmp://cdn/live/t1_mix7 rtmp://cdn/live/t1_mix 0 0 0 0 0 23 0 1 0 - 1 "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ZEGO::TEST::clearJournal();
        MixStreamConfig config;
        config.outputTarget = "rtmp://cdn/live/t1_mix";
        config.outputIsUrl = c.outputIsUrl;
        config.frameRate = 15;
        config.bitrate = 800;
        // Set to a number that occurs nowhere in the expected lines, which shows that this field
        // is not passed to the SDK.
        config.reserved = 9;
        config.width = 640;
        config.height = 480;
        config.inputs = c.inputs;
        config.backgroundColor = 0x123456;
        config.backgroundImage = c.backgroundImage;
        config.mixSequence = 7;
        EXPECT_TRUE(StreamContext::mixStream(config));
        EXPECT_EQ(journalCount("MixStreamEx"), 1);
        EXPECT_TRUE(journal().contains(c.journalLine)) << journal().join('\n').toStdString();
    }
}

TEST_F(ZegoContextTest, MixResultCodesAndOverlongIds)
{
    QSignalSpy results(StreamContextSignal::instance(), &StreamContextSignal::signal_mixStreamResult);
    // Pairs of the SDK's code and the result the hub reports. They do not follow the numeric
    // order: 155 becomes 2, while the smaller 151 becomes 3.
    const int cases[][2] = {{0, 0}, {150, 1}, {155, 2}, {151, 3}, {152, 4}};
    for (const auto &c : cases)
        emit relay()->signal_mixStreamResult(c[0], {"a", "b"});
    ASSERT_TRUE(qortest::waitUntil([&] { return results.count() == 5; }));
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(results.at(i).at(0).toInt(), cases[i][1]) << cases[i][0];

    MixStreamConfig config;
    config.outputTarget = QString(512, QLatin1Char('x'));
    qortest::LogCapture log;
    EXPECT_FALSE(StreamContext::mixStream(config));
    EXPECT_TRUE(log.contains("over 511 bytes refused"));
    EXPECT_EQ(journalCount("MixStreamEx"), 0);
}

// The SDK's text members hold 511 bytes of UTF-8 and the closing zero: what fits is passed
// whole, what does not is refused before the SDK is asked, counted in bytes, not characters.
TEST_F(ZegoContextTest, MixPassesIdsThatFitTheSdksTextsWholeAndRefusesLongerOnes)
{
    const QString euro = QString::fromUtf8("\xe2\x82\xac"); // three bytes of UTF-8
    struct Case
    {
        const char *name;
        QString target;
        QString input; // empty: a stop
        bool accepted;
    };
    // The euro sign makes characters and bytes differ: 170 of them are 510 bytes and fit, 171 are
    // 513 bytes and do not, though both are far below 511 characters. Plain letters test the limit
    // itself with 511 and 512.
    const Case cases[] = {
        {"target of 511 bytes", QString(511, QLatin1Char('t')), QString(), true},
        {"target of 512 bytes", QString(512, QLatin1Char('t')), QString(), false},
        {"target of 170 characters in 510 bytes", euro.repeated(170), QString(), true},
        {"target of 171 characters in 513 bytes", euro.repeated(171), QString(), false},
        {"input of 511 bytes", "rtmp://cdn/live/t1_mix", QString(511, QLatin1Char('s')), true},
        {"input of 512 bytes", "rtmp://cdn/live/t1_mix", QString(512, QLatin1Char('s')), false},
        {"input of 171 characters in 513 bytes", "rtmp://cdn/live/t1_mix", euro.repeated(171), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ZEGO::TEST::clearJournal();
        MixStreamConfig config;
        config.outputTarget = c.target;
        config.width = 64;
        config.height = 48;
        config.mixSequence = 3;
        if (!c.input.isEmpty()) {
            MixStreamInput input;
            input.streamId = c.input;
            input.right = 64;
            input.bottom = 48;
            config.inputs = {input};
        }
        qortest::LogCapture log;
        EXPECT_EQ(StreamContext::mixStream(config), c.accepted);
        EXPECT_EQ(log.contains("bytes refused"), !c.accepted);
        // Builds the whole beginning of the line, so a shortened text would not match. The limit
        // applies to the target as configured: one of 511 bytes is accepted although the first
        // text has the sequence number 3 behind it.
        const QString whole = QStringLiteral("MixStreamEx ") + c.target + QLatin1Char('3') + QLatin1Char(' ') + c.target
                              + QLatin1Char(' ');
        EXPECT_EQ(journalCount(whole), c.accepted ? 1 : 0) << journal().join('\n').toStdString();
        if (c.accepted && !c.input.isEmpty())
            EXPECT_TRUE(journal().constFirst().contains(QLatin1Char(' ') + c.input + QLatin1Char(':')));
        EXPECT_EQ(journalCount("MixStreamEx"), c.accepted ? 1 : 0);
    }
}

TEST_F(ZegoContextTest, VolumeLevelsAndDeviceErrors)
{
    // The upper end of a step belongs to the step: 5 is still level 0 and 5.5 is level 1, 95 is
    // level 7 and 95.5 is level 8.
    const std::pair<double, int> levels[] = {{0, 0}, {5, 0}, {5.5, 1}, {15, 1}, {20, 2}, {40, 3},
                                             {60, 4}, {80, 5}, {90, 6}, {95, 7}, {95.5, 8}, {100, 8}};
    for (const auto &[level, expected] : levels)
        EXPECT_EQ(ZegoStreamContext::toVolumeLevel(level), expected) << level;

    QSignalSpy errors(StreamContextSignal::instance(), &StreamContextSignal::signal_deviceError);
    // A device name that is not among the four known ones gets the general type 10000, and its
    // name still appears in the message.
    const std::pair<const char *, int> devices[] = {{"camera", 2}, {"d3d", 1}, {"microphone", 3}, {"speaker", 4},
                                                    {"usb", 10000}};
    for (const auto &[name, type] : devices)
        emit relay()->signal_deviceError(name, 7);
    ASSERT_TRUE(qortest::waitUntil([&] { return errors.count() == 5; }));
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(errors.at(i).at(0).toInt(), devices[i].second);
        EXPECT_EQ(errors.at(i).at(1).toString(), QStringLiteral("device:%1, raw error code:7").arg(devices[i].first));
    }
}

// Each device error is reported as a media tip with the code of its device and a message naming
// the device and the SDK's code.
TEST_F(ZegoContextTest, DeviceErrorsAreReportedWithTheCodeAndMessageOfTheirDevice)
{
    FrequencyFilter::instance()->clear();
    ReportBeacons beacons;
    const struct
    {
        // Names are compared with regard to case: "Camera" is not "camera" and falls to the
        // general code 1006.
        const char *device, *code, *message;
    } cases[] = {{"camera", "1000", "zego-camera-error:camera,7"},
                 {"d3d", "1004", "zego-render-error:d3d,7"},
                 {"microphone", "1001", "zego-mic-error:microphone,7"},
                 {"speaker", "1002", "zego-speaker-error:speaker,7"},
                 {"Camera", "1006", "zego-error:Camera,7"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.device);
        beacons.clear();
        emit relay()->signal_deviceError(c.device, 7);
        ASSERT_TRUE(qortest::waitUntil([&] { return !beacons.with("module", "media").isEmpty(); }));
        const QList<qortest::Beacon> found = beacons.with("module", "media");
        ASSERT_EQ(found.size(), 1);
        EXPECT_EQ(found.first().value("code"), c.code);
        EXPECT_EQ(QUrl::fromPercentEncoding(found.first().value("extra").toUtf8()), c.message);
    }
}

TEST_F(ZegoContextTest, EngineDeviceFailuresOfEachKindBecomeTheirDeviceErrors)
{
    enterRoom();
    QSignalSpy errors(StreamContextSignal::instance(), &StreamContextSignal::signal_deviceError);
    using mediaengine::DeviceKind;
    // The failures are raised in the engine and not on the relay, so this covers the whole way
    // from engine through SDK to hub. They may come in any order and with others between them,
    // therefore the texts are searched for instead of compared by position.
    for (DeviceKind kind : {DeviceKind::Camera, DeviceKind::Microphone, DeviceKind::Speaker})
        mediaengine::Control::raiseDeviceError(kind, "", -3);
    ASSERT_TRUE(qortest::waitUntil([&] { return errors.count() >= 3; }, 20000));
    QStringList texts;
    for (const QList<QVariant> &error : errors)
        texts << QString::number(error.at(0).toInt()) + " " + error.at(1).toString();
    // The SDK names each failed device with the engine's code.
    for (const char *text : {"2 device:camera, raw error code:-3", "3 device:microphone, raw error code:-3",
                             "4 device:speaker, raw error code:-3"})
        EXPECT_TRUE(texts.contains(text)) << text << " in " << texts.join("; ").toStdString();
}

TEST_F(ZegoContextTest, SpeakerTestPlaysTheFileOnTheLastIndexInAJoinedChannel)
{
    // Outside a channel the test plays nothing, so this first call must leave no trace.
    StreamContext::testSpeaker(QString(), "/tmp/ring.wav");
    EXPECT_EQ(journalCount("PlayStream"), 0);
    enterRoom();
    EXPECT_TRUE(StreamContext::canTestSpeaker());
    // The second test follows without a stop. The first file has to be stopped before the other
    // one starts, since both use index 31, the one no pooled player ever gets.
    StreamContext::testSpeaker(QString(), "/tmp/ring.wav");
    StreamContext::testSpeaker(QString(), "/tmp/other.wav");
    const QStringList lines = journal();
    EXPECT_TRUE(lines.contains("PlayStream file:///tmp/ring.wav 31"));
    EXPECT_TRUE(lines.contains("StopPlayStream file:///tmp/ring.wav"));
    EXPECT_TRUE(lines.contains("PlayStream file:///tmp/other.wav 31"));
    EXPECT_EQ(StreamContext::getDefaultSpeaker(), "speaker-0");
    StreamContext::stopDeviceTest();
    EXPECT_TRUE(journal().contains("StopPlayStream file:///tmp/other.wav"));
}

// With no output device known the speaker is the SDK's default, passed as no id at all.
TEST_F(ZegoContextTest, WithoutOutputDevicesTheSpeakerTestNamesTheDefaultDevice)
{
    // Removes the only speaker before anything chooses one, so that there is no id to name. The
    // SDK must then receive a null pointer, which the journal writes as "null", and not an empty
    // text.
    mediaengine::Control::removeDevice(mediaengine::DeviceKind::Speaker, "speaker-0");
    enterRoom();
    ASSERT_TRUE(StreamContext::getDefaultSpeaker().isEmpty());
    ZEGO::TEST::clearJournal();
    StreamContext::testSpeaker(QString(), "/tmp/ring.wav");
    const QStringList lines = journal();
    EXPECT_TRUE(lines.contains("SetAudioDevice 1 null")) << lines.join("; ").toStdString();
    EXPECT_TRUE(lines.contains("SetAudioVolumeNotify 1 null")) << lines.join("; ").toStdString();
    EXPECT_TRUE(lines.contains("PlayStream file:///tmp/ring.wav 31"));
}

// Volume and mute changes count only for the captures' microphone and the current speaker, and
// only in a joined channel.
TEST_F(ZegoContextTest, DeviceVolumeChangesReachTheHubForTheOwnMicrophoneAndSpeaker)
{
    CaptureAdapter *camera = StreamContext::createCameraCaptureAdapter();
    // Gives the capture its microphone. This is the id against which the input device's changes
    // are compared below.
    camera->setDeviceId("camera-0", "microphone-0");
    StreamContextSignal *hub = StreamContextSignal::instance();
    QStringList seen;
    QObject receiver;
    QObject::connect(hub, &StreamContextSignal::signal_microphoneMuteChanged, &receiver,
                     [&](bool muted) { seen << QStringLiteral("mic %1").arg(muted); });
    QObject::connect(hub, &StreamContextSignal::signal_speakerMuteChanged, &receiver,
                     [&](bool muted) { seen << QStringLiteral("speaker %1").arg(muted); });
    QObject::connect(hub, &StreamContextSignal::signal_speakerVolumeChanged, &receiver,
                     [&](int volume) { seen << QStringLiteral("volume %1").arg(volume); });
    QObject::connect(hub, &StreamContextSignal::signal_applicationMuteChanged, &receiver,
                     [&](bool muted) { seen << QStringLiteral("application %1").arg(muted); });
    using ZEGO::AV::AudioDevice_Input;
    using ZEGO::AV::AudioDevice_Output;
    using ZEGO::AV::Volume_EndPoint;
    using ZEGO::AV::Volume_Simple;
    // The same change that counts as the first case in the table, sent before the room is entered.
    // It has to be ignored, which shows that joining makes the difference.
    emit relay()->signal_deviceVolumeChanged(AudioDevice_Input, "microphone-0", Volume_EndPoint, 40, true);
    EXPECT_TRUE(seen.isEmpty()) << seen.join("; ").toStdString(); // not joined yet
    enterRoom();
    ASSERT_EQ(StreamContext::getCurrentSpeaker(), "speaker-0");
    const struct
    {
        AudioDeviceType type;
        const char *id;
        VolumeType volumeType;
        QStringList expected;
    } cases[] = {
        {AudioDevice_Input, "microphone-0", Volume_EndPoint, {"mic 1"}},
        {AudioDevice_Input, "microphone-9", Volume_EndPoint, {}},
        {AudioDevice_Output, "speaker-0", Volume_EndPoint, {"speaker 1", "volume 40"}},
        {AudioDevice_Output, "speaker-0", Volume_Simple, {"application 1"}},
        {AudioDevice_Output, "speaker-9", Volume_EndPoint, {}},
    };
    for (const auto &c : cases) {
        seen.clear();
        emit relay()->signal_deviceVolumeChanged(c.type, c.id, c.volumeType, 40, true);
        EXPECT_EQ(seen, c.expected) << c.type << " " << c.id << " " << c.volumeType;
    }
}

// QoS texts are passed on only in the room; during a screen share only the auxiliary channel's
// publish figures count, while played streams always do.
TEST_F(ZegoContextTest, QosTextsPassInTheRoomAndDuringAShareOnlyFromTheAuxiliaryChannel)
{
    QStringList seen;
    QObject receiver;
    QObject::connect(StreamContextSignal::instance(), &StreamContextSignal::signal_streamQosUpdated, &receiver,
                     [&](const QString &url, const QString &) { seen << url; });
    // Sent before the room is entered. Their names must not turn up in the final list.
    emit relay()->signal_publishQosUpdated("out-pub", "{}", 0);
    emit relay()->signal_playQosUpdated("out-play", "{}");
    enterRoom();
    emit relay()->signal_publishQosUpdated("main", "{}", 0);
    emit relay()->signal_playQosUpdated("played", "{}");
    CaptureAdapter *screen = StreamContext::createScreenCaptureAdapter();
    screen->start();
    emit relay()->signal_publishQosUpdated("main-during-share", "{}", 0);
    emit relay()->signal_publishQosUpdated("aux", "{}", 1);
    emit relay()->signal_playQosUpdated("played-during-share", "{}");
    // The last text serves as the marker. When it has arrived the earlier ones have been handled,
    // so the exact list also proves that "main-during-share", sent for channel 0, was dropped.
    ASSERT_TRUE(qortest::waitUntil([&] { return seen.contains("played-during-share"); }));
    EXPECT_EQ(seen, (QStringList{"main", "played", "aux", "played-during-share"}));
    screen->stop();
}

// The volume tick reports the own microphone's level even when nothing is played.
TEST_F(ZegoContextTest, VolumeTickWithoutPlayersStillGivesTheCaptureLevel)
{
    enterRoom();
    CaptureAdapter *camera = StreamContext::createCameraCaptureAdapter();
    camera->setDeviceId("camera-0", "microphone-0");
    camera->addPublishStream("t1_1");
    camera->enableSendStream(true);
    camera->start();
    int maps = 0;
    QObject receiver;
    QObject::connect(StreamContextSignal::instance(), &StreamContextSignal::signal_streamVolumedChanged, &receiver,
                     [&](const QMap<QObject *, StreamVolumeLevel> &) { ++maps; });
    int captureLevels = 0;
    QObject::connect(camera, &CaptureAdapter::signal_volumeIndicationChanged, &receiver, [&](int) { ++captureLevels; });
    StreamContext::enableAudioVolumeIndication(true);
    // Two levels stand for at least two ticks, which gives a wrongly sent, empty player map time
    // to show up before the count of maps is compared with 0.
    ASSERT_TRUE(qortest::waitUntil([&] { return captureLevels >= 2; }, 10000));
    EXPECT_EQ(maps, 0);
    StreamContext::enableAudioVolumeIndication(false);
}

// The device-test views follow the speaker volume only when the engine says it can be polled.
TEST_F(ZegoContextTest, CapabilityAnswersOfTheEngine)
{
    // A question to the context, held as a function pointer so that a failure can name it, and the
    // answer expected from this engine.
    const struct
    {
        const char *query;
        bool (*answer)();
        bool expected;
    } cases[] = {
        {"supportsSystemVolume", &StreamContext::supportsSystemVolume, true},
        {"supportsSystemVolumePolling", &StreamContext::supportsSystemVolumePolling, true},
        {"supportsSideChannel", &StreamContext::supportsSideChannel, true},
        {"testDevicesOnJoin", &StreamContext::testDevicesOnJoin, false},
        {"restoresCaptureOnDeviceChange", &StreamContext::restoresCaptureOnDeviceChange, true},
        {"restoresCaptureOnCameraRemoved", &StreamContext::restoresCaptureOnCameraRemoved, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.answer(), c.expected) << c.query;
}

TEST_F(ZegoContextTest, VolumeTickKeysABorrowedIndexUnderItsOuterPlayer)
{
    enterRoom();
    CaptureAdapter *camera = StreamContext::createCameraCaptureAdapter();
    camera->setDeviceId("camera-0", "microphone-0");
    camera->addPublishStream("t1_1");
    camera->enableSendStream(true);
    camera->start();
    setMaxSeatCount(40);
    std::unique_ptr<PlayerAdapter> ex(StreamContext::createPlayerAdapter());
    // Plays the stream that the camera above publishes, so there is real sound whose level can
    // rise above zero.
    ex->setStream("t1_1", 3);
    ex->play();
    QList<QMap<QObject *, StreamVolumeLevel>> ticks;
    // The hub outlives the test: the receiver ends the connection before the list goes.
    QObject receiver;
    QObject::connect(StreamContextSignal::instance(), &StreamContextSignal::signal_streamVolumedChanged, &receiver,
                     [&](const QMap<QObject *, StreamVolumeLevel> &levels) { ticks.append(levels); });
    int captureLevels = 0;
    QObject::connect(camera, &CaptureAdapter::signal_volumeIndicationChanged, [&](int) { ++captureLevels; });
    StreamContext::enableAudioVolumeIndication(true);
    ASSERT_TRUE(qortest::waitUntil([&] {
        return !ticks.isEmpty() && ticks.last().value(ex.get(), StreamVolumeLevel0) > StreamVolumeLevel0;
    }, 10000));
    // The one key has to be the outer player. The SDK measures by index, and the index belongs to
    // the inner player, so the context has to translate it back to the object that others know.
    EXPECT_EQ(ticks.last().keys(), QList<QObject *>{ex.get()});
    EXPECT_GT(captureLevels, 0);
    StreamContext::enableAudioVolumeIndication(false);
}

// In a class of many seats the audio player borrows its index too: a shared screen's level is
// read on the index its companion audio plays on.
TEST_F(ZegoContextTest, ScreenStreamLevelIsItsCompanionAudiosOnTheBorrowedIndex)
{
    enterRoom();
    CaptureAdapter *screen = StreamContext::createScreenCaptureAdapter();
    screen->setDeviceId("", "microphone-0");
    screen->addPublishStream("t1_4");
    screen->enableSendStream(true);
    screen->start();
    // Raised before the player is created and before the audio is announced, so that the visible
    // player and the audio player both borrow their index.
    setMaxSeatCount(40);
    std::unique_ptr<PlayerAdapter> shared(StreamContext::createPlayerAdapter());
    shared->setStream("t1_4", 4);
    shared->play();
    auto *session = qobject_cast<ZegoStreamSession *>(StreamSession::instance());
    // Starts the companion "audio_t1_4" in the audio player. The level measured there has to be
    // entered under the player of t1_4, which is the one the ticks are asked for.
    session->processReceivedMessage(ZegoStreamSession::publishMessage("zego_publishStream", "room1", "audio_t1_4"),
                                    "t1");
    QList<QMap<QObject *, StreamVolumeLevel>> ticks;
    // The hub outlives the test: the receiver ends the connection before the list goes.
    QObject receiver;
    QObject::connect(StreamContextSignal::instance(), &StreamContextSignal::signal_streamVolumedChanged, &receiver,
                     [&](const QMap<QObject *, StreamVolumeLevel> &levels) { ticks.append(levels); });
    StreamContext::enableAudioVolumeIndication(true);
    EXPECT_TRUE(qortest::waitUntil([&] {
        return !ticks.isEmpty() && ticks.last().value(shared.get(), StreamVolumeLevel0) > StreamVolumeLevel0;
    }, 10000));
    StreamContext::enableAudioVolumeIndication(false);
    screen->stop();
}

TEST_F(ZegoContextTest, DuringAScreenShareOnlyTheAuxiliaryChannelGradesTheLocalStream)
{
    enterRoom();
    CaptureAdapter *screen = StreamContext::createScreenCaptureAdapter();
    screen->start();
    QSignalSpy quality(StreamContextSignal::instance(), &StreamContextSignal::signal_streamQualityChanged);
    // Of the four grades, the first is from the main channel and is dropped during the share. The
    // second is reported, the third repeats the same grade and is not, and the marker with grade 3
    // is. That gives 2 and 3.
    emit relay()->signal_publishQualityUpdated("t1_1", 2, 0);
    emit relay()->signal_publishQualityUpdated("t1_4", 2, 1);
    emit relay()->signal_publishQualityUpdated("t1_4", 2, 1);
    emit relay()->signal_publishQualityUpdated("t1_4", 3, 1); // the marker
    ASSERT_TRUE(qortest::waitUntil([&] { return quality.count() == 2; }));
    EXPECT_EQ(quality.at(0).at(0).toInt(), 2);
    EXPECT_EQ(quality.at(1).at(0).toInt(), 3);
    screen->stop();
}

// A same-city class plays the RTMP main stream through the QorMedia context beside ZEGO; the
// end of that context's SDK share leaves ZEGO's engine running until ZEGO ends too.
TEST_F(ZegoStartTest, RtmpContextBesideZegoSharesTheEngine)
{
    ZegoStreamContext::initialize(configJson(QByteArray(32, '\x5a'), {{"needRtmpPlayer", "true"}}));
    ASSERT_TRUE(StreamContext::isInitialized());
    std::unique_ptr<PlayerAdapter> mainStream(StreamContext::createMainStreamPlayer());
    EXPECT_NE(mainStream, nullptr);
    // The RTMP player goes before the contexts end, so that afterwards nothing but the SDK's own
    // stop decides whether the engine still runs.
    mainStream.reset();
    StreamContext::uninitialize();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(mediaengine::Engine::instance().isRunning());
    EXPECT_EQ(journalCount("UninitSDK"), 1);
}

// A newcomer learns of a running older-form share's audio companion; the own publications are
// announced to everybody.
TEST_F(ZegoContextTest, AnnouncementsGoToTheClassAndTheCompanionAudioToANewcomer)
{
    DefaultImSession *session = DefaultImSession::instance();
    QList<QPair<QString, QString>> sent;
    session->setSendObserver([&](const QString &message, const QString &target) { sent.append({message, target}); });
    session->open(QString());
    ASSERT_TRUE(session->join("t1", "Name t1", "teacher", "app1", "room1"));
    session->startSession();
    enterRoom();
    // Forgets what joining and entering the room sent, so that only the messages of the share
    // remain.
    sent.clear();
    CaptureAdapter *screen = StreamContext::createScreenCaptureAdapter();
    screen->addPublishStream("t1_4");
    screen->enableSendStream(true);
    screen->start();
    const QString shared = R"({"api":"zego_publishStream", "channelId": "room1", "streamId": "t1_4"})";
    // An empty target means that the message goes to the whole class. The companion audio, in
    // contrast, has to be sent with the target "s2".
    ASSERT_TRUE(qortest::waitUntil([&] { return sent.contains({shared, QString()}); }));
    emit qobject_cast<ZegoStreamSession *>(StreamSession::instance())->signal_userJoined("s2");
    EXPECT_TRUE(
        sent.contains({R"({"api":"zego_publishStream", "channelId": "room1", "streamId": "audio_t1_4"})", "s2"}));
    screen->stop();
    // The observer writes to a local list, so it must be taken away before the test ends and the
    // list with it.
    session->setSendObserver({});
    session->close();
}

// What a publish state of the own stream makes the class hear: publishing is announced, a
// fatal error withdraws the announcement and ends the stream; a large class is never told.
TEST_F(ZegoContextTest, PublishStatesAnnounceWithdrawAndEndTheStreamByClassMode)
{
    enterRoom();
    // Supplies the class line that the two largeClass cases need when the class is entered anew.
    service->largeClassLines = QStringLiteral("{\"classKey\":\"1\"}");
    const int fatal = int(ZEGO::BASE::kErrorClassBase + 2 * ZEGO::BASE::kErrorClassSize);
    struct Case
    {
        const char *category;
        int state;
        int announced;
        int withdrawn;
        int fatalErrors;
    };
    // In the ordinary class state 0 announces the stream and the fatal error withdraws it; states
    // 1 and 1001 do neither. In the large class the fatal error is still raised, but nothing is
    // announced and so nothing is withdrawn.
    const Case cases[] = {
        {"1vsN", 0, 1, 0, 0},       {"1vsN", 1, 0, 0, 0},       {"1vsN", fatal, 0, 1, 1},
        {"1vsN", 1001, 0, 0, 0},    {"largeClass", 0, 0, 0, 0}, {"largeClass", fatal, 0, 0, 1},
    };
    for (const Case &c : cases) {
        enterClass({{"id", "c1"}, {"category", c.category}, {"teacher_id", "t1"}, {"status", 2}});
        qortest::LogCapture log;
        QSignalSpy fatalErrors(StreamSession::instance(), &StreamSession::signal_streamFatalError);
        emit relay()->signal_publishStateUpdated("t1_1", c.state, 0);
        // Some cases have no visible effect at all, so the wait is for the log line that shows the
        // state has been handled. Only after that does the absence of other lines mean something.
        const QString handled = QStringLiteral("onPublishStateUpdated: index=0,streamId=t1_1,state=%1").arg(c.state);
        ASSERT_TRUE(qortest::waitUntil([&] { return log.contains(handled); })) << c.category << "/" << c.state;
        EXPECT_EQ(log.messagesWith("ZegoStreamSession::publishStream: ").size(), c.announced)
            << c.category << "/" << c.state;
        EXPECT_EQ(log.messagesWith("ZegoStreamSession::stopPublishStream: ").size(), c.withdrawn)
            << c.category << "/" << c.state;
        EXPECT_EQ(fatalErrors.count(), c.fatalErrors) << c.category << "/" << c.state;
    }
}

// An entry without a room id never reaches the SDK, and a second entry into the joined channel
// does not log in again.
TEST_F(ZegoContextTest, EmptyRoomIdAndRepeatedEntriesLogInNoMore)
{
    // Calls the context directly with a null id, past the session's signal, so the check has to
    // lie in the context itself.
    zego()->onEnterRoom(QString());
    EXPECT_EQ(journalCount("LoginChannel"), 0);
    EXPECT_FALSE(zego()->isJoinedChannel());
    enterRoom();
    zego()->onEnterRoom("room1");
    EXPECT_EQ(journalCount("LoginChannel"), 1);
    EXPECT_TRUE(zego()->isJoinedChannel());
    EXPECT_EQ(zego()->channelId(), "room1");
}

TEST_F(ZegoContextTest, ChoosingTheCurrentSpeakerAgainLeavesTheSdkAlone)
{
    enterRoom();
    const QString current = StreamContext::getCurrentSpeaker();
    ASSERT_FALSE(current.isEmpty());
    ZEGO::TEST::clearJournal();
    // An empty id means the speaker in use, so it is accepted just like the current id, and
    // neither makes an SDK call. Only the new device leads to one.
    EXPECT_TRUE(StreamContext::setCurrentSpeaker(current));
    EXPECT_TRUE(StreamContext::setCurrentSpeaker(QString()));
    EXPECT_EQ(journalCount("SetAudioDevice"), 0);
    mediaengine::Control::addDevice(mediaengine::DeviceKind::Speaker, "spk-2", "Second");
    EXPECT_TRUE(StreamContext::setCurrentSpeaker("spk-2"));
    EXPECT_TRUE(journal().contains("SetAudioDevice 1 spk-2"));
    EXPECT_EQ(StreamContext::getCurrentSpeaker(), "spk-2");
}

// Speaker settings go to the current speaker and microphone settings to the captures' microphone;
// a speaker the SDK refuses is answered false and stays the chosen one.
TEST_F(ZegoContextTest, DeviceSettingsNameTheChosenSpeakerAndTheCapturesMicrophone)
{
    enterRoom();
    ASSERT_EQ(StreamContext::getCurrentSpeaker(), "speaker-0");
    StreamContext::createCameraCaptureAdapter()->setDeviceId("camera-0", "microphone-0");
    const struct
    {
        std::function<void()> change;
        const char *call;
    } cases[] = {
        {[] { StreamContext::setSpeakerMute(true); }, "SetSpeakerDeviceMute speaker-0 1"},
        {[] { StreamContext::setApplicationMute(true); }, "SetSpeakerSimpleMute speaker-0 1"},
        {[] { StreamContext::setSystemVolume(50); }, "SetSpeakerDeviceVolume speaker-0 50"},
        {[] { StreamContext::setMicrophoneMute(true); }, "SetMicDeviceMute microphone-0 1"},
    };
    for (const auto &c : cases) {
        ZEGO::TEST::clearJournal();
        c.change();
        // Compares the whole journal, so each setting has to be exactly one call, with the right
        // device id in it and nothing beside it.
        EXPECT_EQ(journal(), QStringList{c.call}) << c.call;
    }

    mediaengine::Control::addDevice(mediaengine::DeviceKind::Speaker, "spk-2", "Second");
    ZEGO::TEST::refuse("SetAudioDevice");
    EXPECT_FALSE(StreamContext::setCurrentSpeaker("spk-2"));
    // The choice is kept although the SDK refused it. The mute that follows is addressed to spk-2,
    // which shows that later settings use the chosen speaker and not the one before.
    EXPECT_EQ(StreamContext::getCurrentSpeaker(), "spk-2");
    ZEGO::TEST::clearJournal();
    StreamContext::setSpeakerMute(false);
    EXPECT_EQ(journal(), QStringList{"SetSpeakerDeviceMute spk-2 0"});
}

TEST_F(ZegoContextTest, DeviceListsLeaveOutSoundflowerMicrophonesAndHotPlugsReachTheHubWhileJoined)
{
    // The same virtual device is added in both directions, since only the microphone list leaves
    // it out; as a speaker it remains available.
    mediaengine::Control::addDevice(mediaengine::DeviceKind::Microphone, "sf-in", "Soundflower (2ch)");
    mediaengine::Control::addDevice(mediaengine::DeviceKind::Speaker, "sf-out", "Soundflower (2ch)");
    EXPECT_FALSE(StreamContext::getMicDevices().contains("sf-in"));
    EXPECT_TRUE(StreamContext::getMicDevices().contains("microphone-0"));
    EXPECT_EQ(StreamContext::getAudioPlayerDevices().value("sf-out"), "Soundflower (2ch)");
    EXPECT_EQ(StreamContext::getCameraDevices().value("camera-0"), "Synthetic Camera");

    QSignalSpy changed(StreamContextSignal::instance(), &StreamContextSignal::signal_deviceChanged);
    mediaengine::Control::addDevice(mediaengine::DeviceKind::Camera, "cam-early", "Early");
    enterRoom();
    mediaengine::Control::addDevice(mediaengine::DeviceKind::Camera, "cam-2", "Second");
    // This microphone is one the list hides, yet its removal is still announced. The filter
    // applies to the list, not to the hub's signal.
    mediaengine::Control::removeDevice(mediaengine::DeviceKind::Microphone, "sf-in");
    ASSERT_TRUE(qortest::waitUntil([&] { return changed.count() == 2; }));
    EXPECT_EQ(changed.at(0).at(0).value<StreamDeviceType>(), StreamDeviceTypeCamera);
    EXPECT_EQ(changed.at(0).at(1).toString(), "cam-2"); // the one before the login went unannounced
    EXPECT_EQ(changed.at(0).at(2).value<StreamDeviceWorkingState>(), StreamDeviceWorkingStateAdded);
    EXPECT_EQ(changed.at(1).at(0).value<StreamDeviceType>(), StreamDeviceTypeMicrophone);
    EXPECT_EQ(changed.at(1).at(2).value<StreamDeviceWorkingState>(), StreamDeviceWorkingStateRemoved);
}

TEST_F(ZegoContextTest, MirrorAndPreviewModesAsTheSdkTakesThem)
{
    struct Mirror
    {
        bool mirror;
        int mode;
        QStringList calls;
    };
    // Modes are translated: 0 stays 0, 1 stays 1, 2 becomes 3 and 5 becomes 2. Mode 5 also
    // switches the preview mirror on and straight off again. With the mirror off the mode given
    // does not matter: the SDK gets 2.
    const Mirror mirrors[] = {
        {true, 0, {"EnablePreviewMirror 1 0", "SetVideoMirrorMode 0 0"}},
        {true, 1, {"EnablePreviewMirror 1 0", "SetVideoMirrorMode 1 0"}},
        {true, 2, {"EnablePreviewMirror 1 0", "SetVideoMirrorMode 3 0"}},
        {true, 5, {"EnablePreviewMirror 1 0", "EnablePreviewMirror 0 0", "SetVideoMirrorMode 2 0"}},
        {false, 1, {"EnablePreviewMirror 0 0", "SetVideoMirrorMode 2 0"}},
    };
    for (const Mirror &m : mirrors) {
        ZEGO::TEST::clearJournal();
        StreamContext::setVideoMirror(m.mirror, m.mode);
        EXPECT_EQ(journal(), m.calls) << m.mirror << "/" << m.mode;
    }
    // View mode 1 becomes 0 for the SDK, and both 0 and 2 become 1. Since two modes share one SDK
    // value, the getter has to return the mode that was asked for and cannot work it out from the
    // SDK's.
    const std::pair<int, const char *> views[] = {{1, "SetPreviewViewMode 0 0"}, {0, "SetPreviewViewMode 1 0"},
                                                  {2, "SetPreviewViewMode 1 0"}};
    for (const auto &[mode, call] : views) {
        ZEGO::TEST::clearJournal();
        StreamContext::setPreviewViewMode(mode);
        EXPECT_EQ(journal(), QStringList{call}) << mode;
        EXPECT_EQ(StreamContext::getPreviewViewMode(), mode);
    }
}

// Only a camera error asks for a new camera start, and only the next device test that names a
// camera spends it.
TEST_F(ZegoContextTest, ACameraErrorRestartsTheCameraAtTheNextDeviceTestWithACamera)
{
    CaptureAdapter *camera = StreamContext::createCameraCaptureAdapter();
    camera->setDeviceId("camera-0", "microphone-0");
    camera->start();
    enterRoom();
    QFrame testFrame;
    QSignalSpy errors(StreamContextSignal::instance(), &StreamContextSignal::signal_deviceError);
    // A restart of the camera shows as a StopPreview, so counting those lines in a cleared journal
    // tells how many restarts one test caused.
    const auto restartsOfATest = [&](const QString &cameraId) {
        ZEGO::TEST::clearJournal();
        StreamContext::testInputDevices("microphone-0", cameraId, &testFrame);
        return journalCount("StopPreview");
    };
    emit relay()->signal_deviceError("d3d", 5);
    ASSERT_TRUE(qortest::waitUntil([&] { return errors.count() == 1; }));
    EXPECT_EQ(restartsOfATest("camera-0"), 0);
    emit relay()->signal_deviceError("camera", 5);
    ASSERT_TRUE(qortest::waitUntil([&] { return errors.count() == 2; }));
    // A test without a camera id must leave the request in place; the next one with a camera uses
    // it up, and the one after that finds nothing left to do.
    EXPECT_EQ(restartsOfATest(QString()), 0);
    EXPECT_EQ(restartsOfATest("camera-0"), 1);
    EXPECT_EQ(restartsOfATest("camera-0"), 0);
    StreamContext::stopDeviceTest();
}

// The device test before the class starts opens a microphone the camera capture keeps closed,
// and closes it again at its end; outside a joined channel it does nothing.
TEST_F(ZegoContextTest, InputDeviceTestOpensTheClosedMicrophoneOnlyBeforeTheClass)
{
    QFrame testFrame;
    CaptureAdapter *camera = StreamContext::createCameraCaptureAdapter();
    camera->enableAudio(false);
    StreamContext::testInputDevices("microphone-0", "camera-0", &testFrame);
    // The one line comes from enableAudio(false). The device test outside the channel has added
    // none.
    EXPECT_EQ(journalCount("EnableMic"), 1); // only the switch above
    enterRoom();
    struct Case
    {
        int classStatus;
        int micOpens;
    };
    // Status 2 is a running class, where the microphone stays as the capture has it. With status 1
    // the test opens it once and closes it once at its end. The loopback is switched off at the
    // end in both cases.
    for (const Case c : {Case{2, 0}, Case{1, 1}}) {
        context()->getCurrentClass()->setStatus(c.classStatus);
        ZEGO::TEST::clearJournal();
        StreamContext::testInputDevices("microphone-0", "camera-0", &testFrame);
        EXPECT_EQ(journalCount("EnableMic 1"), c.micOpens) << c.classStatus;
        StreamContext::stopDeviceTest();
        EXPECT_EQ(journalCount("EnableMic 0"), c.micOpens) << c.classStatus;
        EXPECT_TRUE(journal().contains("EnableLoopback 0"));
    }
}

// A large class: the side channel stays off, nothing is announced, publications go to the
// stream server as well, and the SDK runs in its large-class latency mode.
// Each ZEGO call of a screen share and of a player is named in the media log, once per call.
TEST_F(ZegoContextTest, EverySdkCallOfAShareAndAPlayerIsNamedInTheMediaLog)
{
    QFrame frame;
    frame.resize(320, 240);
    std::unique_ptr<PlayerAdapter> player(StreamContext::createPlayerAdapter());
    // Each scenario clears the journal itself, after its preparations, so that the counts start
    // with the calls under test.
    const std::pair<const char *, std::function<void()>> scenarios[] = {
        {"screen share",
         [] {
             CaptureAdapter *screen = StreamContext::createScreenCaptureAdapter();
             _CaptureContent content;
             content.screenSize = QSize(640, 360);
             dynamic_cast<IScreenCapture *>(screen)->setCaptureContent(content);
             screen->setDeviceId("", "microphone-0");
             screen->addPublishStream("t1_4");
             screen->enableSendStream(true);
             ZEGO::TEST::clearJournal();
             screen->start();
             dynamic_cast<IScreenCapture *>(screen)->enableSystemAudioMix(true, 0);
             screen->stop();
         }},
        {"player",
         [&] {
             ZEGO::TEST::clearJournal();
             player->setStream("s1_1", 3);
             player->setVideoFrame(&frame);
             player->play();
             static_cast<ZegoPlayerAdapter *>(player.get())->doPlay();
             player->setVideoFrame(nullptr);
             player->stop();
         }},
    };
    for (const auto &[name, scenario] : scenarios) {
        QTemporaryDir folder;
        log4z::Log4zManager *mediaLog = log4z::Log4zManager::instance();
        mediaLog->setLoggerPath(folder.path().toStdString());
        ASSERT_TRUE(mediaLog->start());
        scenario();
        const QStringList calls = journal();
        const std::string file = mediaLog->currentFile();
        mediaLog->stop();
        const QString media = QString::fromUtf8(qortest::readFile(QString::fromStdString(file)));
        QMap<QString, int> sdkCalls;
        // Lines beginning with "zego_" are calls of another form and are left out. For the rest
        // the first word is the function's name, which gives the number of times each one was
        // called.
        for (const QString &line : calls)
            if (!line.startsWith("zego_"))
                ++sdkCalls[line.section(' ', 0, 0)];
        EXPECT_FALSE(sdkCalls.isEmpty()) << name;
        for (auto it = sdkCalls.cbegin(); it != sdkCalls.cend(); ++it)
            EXPECT_EQ(media.count(QRegularExpression(" ZEGO set ZEGO::AV::" + it.key() + "\\b")), it.value())
                << name << ": " << it.key().toStdString();
    }
}

// In a large class the screen goes to the stream server beside the camera: the main channel
// keeps its camera and gets no companion audio.
TEST_F(ZegoStartTest, LargeClassScreenShareGoesToTheStreamServerBesideTheCamera)
{
    // The class has to be a large one before the context starts, because the start already depends
    // on it.
    service->largeClassLines = QStringLiteral("{\"classKey\":\"1\"}");
    enterClass({{"id", "c2"}, {"category", "largeClass"}, {"teacher_id", "t1"}, {"institutionId", 7}, {"status", 2}});
    ZegoStreamContext::initialize(
        configJson(QByteArray(32, '\x5a'), {{"forLargeClass", "true"}, {"streamServerUrl", "rtmp://push/live"}}));
    ASSERT_TRUE(StreamContext::isInitialized());
    emit StreamSession::instance()->signal_joinRoom("room1");
    ASSERT_TRUE(qortest::waitUntil([] { return zego()->isJoinedChannel(); }));
    CaptureAdapter *screen = StreamContext::createScreenCaptureAdapter();
    screen->addPublishStream("t1_4");
    screen->enableSendStream(true);
    ZEGO::TEST::clearJournal();
    screen->start();
    const QStringList lines = journal();
    // The target applies to the channel's next publication, so it must stand directly before
    // StartPublish2 on the same channel, here the auxiliary one, 1. Any call between them would
    // break the pair.
    const int target = lines.indexOf("SetCustomPublishTarget rtmp://push/live/t1_4 1");
    ASSERT_GE(target, 0);
    EXPECT_EQ(lines.indexOf("StartPublish2 t1_4 t1_4 0  1"), target + 1);
    EXPECT_EQ(journalCount("StartPublish2 audio_"), 0);
    screen->stop();
    // Counted over the whole share, its start and its stop: the camera is neither switched off nor
    // on again. After the stop the target is set to null, so that a later publication on this
    // channel does not go to the stream server by mistake.
    EXPECT_EQ(journalCount("EnableCamera"), 0);
    EXPECT_TRUE(journal().contains("SetCustomPublishTarget null 1"));
}

TEST_F(ZegoStartTest, LargeClassKeepsTheSideChannelOffAndPublishesToTheStreamServer)
{
    service->largeClassLines = QStringLiteral("{\"classKey\":\"1\"}");
    enterClass({{"id", "c2"}, {"category", "largeClass"}, {"teacher_id", "t1"}, {"institutionId", 7}, {"status", 2}});
    context()->setConfigValue("zegoTestEnv", "true");
    ZegoStreamContext::initialize(
        configJson(QByteArray(32, '\x5a'), {{"forLargeClass", "true"}, {"streamServerUrl", "rtmp://push/live"}}));
    ASSERT_TRUE(StreamContext::isInitialized());
    // An ordinary class starts with latency mode 3 and, even with the same setting, outside the
    // test environment. Here the setting "true" and the large class come together, so the journal
    // shows 1.
    EXPECT_TRUE(journal().contains("SetLatencyMode 4"));
    EXPECT_TRUE(journal().contains("SetUseTestEnv 1"));
    EXPECT_TRUE(journal().contains("zego_external_audio_device_set_audio_src_for_auxiliary_publish_channel 0"));
    emit StreamSession::instance()->signal_joinRoom("room1");
    ASSERT_TRUE(qortest::waitUntil([] { return zego()->isJoinedChannel(); }));
    EXPECT_EQ(journalCount("SetMediaSideFlags"), 0);
    // Refused although the channel is joined: side texts need the side channel, and in a large
    // class that is never started.
    EXPECT_FALSE(StreamContext::sendMessage("{\"api\":\"x\"}"));

    qortest::LogCapture log;
    CaptureAdapter *camera = StreamContext::createCameraCaptureAdapter();
    camera->setDeviceId("camera-0", "microphone-0");
    camera->addPublishStream("t1_1");
    camera->enableSendStream(true);
    camera->start();
    const QStringList lines = journal();
    const int target = lines.indexOf("SetCustomPublishTarget rtmp://push/live/t1_1 0");
    ASSERT_GE(target, 0);
    EXPECT_EQ(lines.indexOf("StartPublish2 t1_1 t1_1 0  0"), target + 1);
    // Waits until the successful publish state has been handled. In an ordinary class this is the
    // moment of the announcement, so its absence is checked only now.
    ASSERT_TRUE(qortest::waitUntil([&] { return log.contains("onPublishStateUpdated: index=0,streamId=t1_1,state=0"); }));
    EXPECT_FALSE(log.contains("ZegoStreamSession::publishStream"));

    // A newcomer is not told of a running share's companion audio either.
    CaptureAdapter *screen = StreamContext::createScreenCaptureAdapter();
    screen->addPublishStream("t1_4");
    screen->enableSendStream(true);
    screen->start();
    // Without a running share the silence about the newcomer would prove nothing, so the share is
    // confirmed first.
    ASSERT_FALSE(screen->isStopped());
    emit qobject_cast<ZegoStreamSession *>(StreamSession::instance())->signal_userJoined("s2");
    EXPECT_FALSE(log.contains("ZegoStreamContext::userJoined"));
    screen->stop();
    emit StreamSession::instance()->signal_leaveRoom("room1");
    // Leaving the room must not touch the side channel either, since it was never switched on.
    EXPECT_EQ(journalCount("SetMediaSideFlags"), 0);
}
