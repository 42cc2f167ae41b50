#include "AgoraFixture.h"

#include "adapter/agoraadapter/AgoraEngineEventHandler.h"
#include "adapter/agoraadapter/AgoraPlayerAdapter.h"
#include "streamcontextmanager/StreamContextManager.h"
#include "utils/standardpath/StandardPath.h"

#include <QDir>
#include <QJsonValue>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace agoratest;

namespace {

class AgoraChannelTest : public AgoraFixture
{
};

// The recording switches, which the recording control reaches through the context.
struct RecordingAccess : AgoraStreamContext
{
    using AgoraStreamContext::_startServerRecording;
    using AgoraStreamContext::_stopServerRecording;
};

bool startServerRecording()
{
    bool (AgoraStreamContext::*start)() = &RecordingAccess::_startServerRecording;
    return (AgoraStreamContext::current()->*start)();
}

bool stopServerRecording()
{
    bool (AgoraStreamContext::*stop)() = &RecordingAccess::_stopServerRecording;
    return (AgoraStreamContext::current()->*stop)();
}

// Marks a teardown as under way, as an engine's own teardown does while it stops the SDK.
struct TeardownFlag : StreamContext
{
    static void set(bool on) { setUninitializing(on); }
};

class AgoraAssistantTest : public AgoraFixture
{
protected:
    AgoraAssistantTest() { userType = QStringLiteral("assistant"); }
};

class AgoraNamedUserTest : public AgoraFixture
{
protected:
    AgoraNamedUserTest() { userId = QStringLiteral("teacher-one"); }
};

} // namespace

TEST_F(AgoraChannelTest, TheEncoderSizeIsRoundedDownToEvenAndASecondStartSaysNothing)
{
    for (const QJsonObject &size : {QJsonObject{{"width", 1279}, {"height", 719}},
                                    QJsonObject{{"width", "1279"}, {"height", "719"}}}) {
        restartContext(configJson(size));
        EXPECT_EQ(agora()->width(), 1278);
        EXPECT_EQ(agora()->height(), 718);
    }
    EXPECT_EQ(agora()->fps(), 15);
    QSignalSpy succeeded(StreamContextSignal::instance(), &StreamContextSignal::signal_initializeSuccessed);
    QSignalSpy failed(StreamContextSignal::instance(), &StreamContextSignal::signal_initializeFailed);
    AgoraStreamContext::initialize(configJson());
    EXPECT_EQ(succeeded.count() + failed.count(), 0);
    // The engine was made by ordinal and set up as a communication channel with video.
    restartContext(configJson());
    EXPECT_EQ(parameter("che.video.renderer.type"), QStringLiteral("9"));
    EXPECT_EQ(parameter("rtc.dual_stream_mode"), QStringLiteral("false"));
}

TEST_F(AgoraChannelTest, AStartDuringATeardownLeavesTheEngineBeingStoppedAlone)
{
    AgoraStreamContext *running = agora();
    StreamSession *session = StreamSession::instance();
    QSignalSpy succeeded(StreamContextSignal::instance(), &StreamContextSignal::signal_initializeSuccessed);
    QSignalSpy failed(StreamContextSignal::instance(), &StreamContextSignal::signal_initializeFailed);
    TeardownFlag::set(true);
    AgoraStreamContext::initialize(configJson({{"fps", 24}}));
    TeardownFlag::set(false);
    EXPECT_EQ(agora(), running);
    EXPECT_EQ(StreamSession::instance(), session);
    EXPECT_EQ(agora()->fps(), 15);
    EXPECT_EQ(succeeded.count() + failed.count(), 0);
}

TEST_F(AgoraChannelTest, ANewConfigurationKeepsTheChannelUnlessTheVendorKeyChanges)
{
    joinRoom();
    EXPECT_FALSE(StreamContext::updateConfig(configJson({{"dynamicKey", "NEW"}, {"fps", 24}})));
    EXPECT_EQ(agora()->fps(), 24);
    EXPECT_TRUE(agora()->isJoinedChannel());
    EXPECT_TRUE(StreamContext::updateConfig(configJson({{"vendorKey", "VENDOR-2"}, {"fps", 7}})));
    EXPECT_EQ(agora()->fps(), 24);
    EXPECT_TRUE(StreamContext::updateConfig(
        configJson({{"vendorKey", "VENDOR-2"}, {"bitrate", 100}, {"width", 320}, {"height", 240}})));
    EXPECT_EQ(agora()->bitrate(), 600);
    EXPECT_EQ(agora()->width(), 640);
    EXPECT_EQ(agora()->height(), 360);
}

TEST_F(AgoraChannelTest, AContextWhoseEngineFailedAsksToBeBuiltAgainForAnyConfiguration)
{
    StreamContext::uninitialize();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_NE(createAgoraRtcEngine(), nullptr);
    AGORATEST::setInitializeResult(-1);
    AgoraStreamContext::initialize(configJson());
    ASSERT_FALSE(StreamContext::isInitialized());
    ASSERT_NE(agora(), nullptr);
    // Its vendor key went with the engine, so neither the same one nor none is taken in place.
    for (const char *vendorKey : {"VENDOR-1", ""}) {
        EXPECT_TRUE(StreamContext::updateConfig(configJson({{"vendorKey", vendorKey}, {"fps", 24}}))) << vendorKey;
        EXPECT_EQ(agora()->fps(), 15) << vendorKey;
    }
}

TEST_F(AgoraChannelTest, JoinsWithTheDynamicKeyOrElseTheVendorKeyAndTheNumericUid)
{
    QSignalSpy entered(StreamSession::instance(), &StreamSession::signal_enteredStreamRoom);
    joinRoom();
    ASSERT_TRUE(qortest::waitUntil([&] { return entered.count() == 1; }));
    EXPECT_EQ(entered.at(0).at(0).toString(), QStringLiteral("room1"));
    EXPECT_TRUE(journal().contains(QStringLiteral("joinChannel DYNAMIC-SECRET room1  101")));
    EXPECT_EQ(AGORATEST::currentUid(), 101u);
    EXPECT_TRUE(journal().contains(QStringLiteral("setVideoEncoderConfiguration 640 360 15 -1 600 -1 0 0 2")));
    // Sending is not allowed yet: the local streams are muted at join.
    EXPECT_EQ(parameter("rtc.video.mute_me"), QStringLiteral("true"));
    EXPECT_EQ(parameter("rtc.audio.mute_me"), QStringLiteral("true"));

    leaveRoom();
    ASSERT_TRUE(qortest::waitUntil([] { return !agora()->isLeavingChannel() && !agora()->isJoinedChannel(); }));
    restartContext(configJson({{"dynamicKey", ""}}));
    joinRoom();
    EXPECT_TRUE(journal().contains(QStringLiteral("joinChannel VENDOR-1 room1  101")));
}

TEST_F(AgoraNamedUserTest, AUserIdThatIsNoNumberJoinsWithUidZeroAndTheEngineAssignsOne)
{
    qortest::LogCapture log;
    QSignalSpy entered(StreamSession::instance(), &StreamSession::signal_enteredStreamRoom);
    joinRoom();
    EXPECT_TRUE(journal().contains(QStringLiteral("joinChannel DYNAMIC-SECRET room1  0")));
    EXPECT_TRUE(log.contains(QStringLiteral("joining with uid 0:teacher-one")));
    ASSERT_TRUE(qortest::waitUntil([&] { return entered.count() == 1; }));
    EXPECT_EQ(entered.at(0).at(0).toString(), QStringLiteral("room1"));
    // The join notice names the uid the engine chose, never 0.
    const QStringList joined = log.messages().filter(QStringLiteral("onJoinChannelSuccess: channel=room1, uid="));
    ASSERT_EQ(joined.size(), 1);
    EXPECT_FALSE(joined.first().endsWith(QStringLiteral("uid=0")));
    for (const char *bad : {"4294967296", "-1", "+5", " 7", "12a"})
        EXPECT_FALSE(AgoraStreamContext::parseUid(QLatin1String(bad), nullptr)) << bad;
    agora::rtc::uid_t uid = 0;
    EXPECT_TRUE(AgoraStreamContext::parseUid(QStringLiteral("4294967295"), &uid));
    EXPECT_EQ(uid, 4294967295u);
}

// A configured number beyond int counts as no number, as an over-long text does.
TEST(AgoraConfigInt, NumbersBeyondIntCountAsNone)
{
    const struct { QJsonValue value; int expected; } cases[] = {
        {QJsonValue(1280), 1280},          {QJsonValue(15.9), 15},
        {QJsonValue(-3.5), -3},            {QJsonValue(QStringLiteral("720")), 720},
        {QJsonValue(3e9), 0},              {QJsonValue(-3e9), 0},
        {QJsonValue(QStringLiteral("99999999999")), 0}, {QJsonValue(true), 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(AgoraStreamContext::configInt(c.value), c.expected) << c.value.toVariant().toString().toStdString();
}

TEST_F(AgoraChannelTest, ARefusedJoinOrError17GiveAnEmptyRoomAndError18CountsAsLeft)
{
    QSignalSpy entered(StreamSession::instance(), &StreamSession::signal_enteredStreamRoom);
    QSignalSpy left(StreamSession::instance(), &StreamSession::signal_leftStreamRoom);
    AGORATEST::setJoinResult(-2);
    emit StreamSession::instance()->signal_joinRoom(QStringLiteral("room1"));
    ASSERT_EQ(entered.count(), 1);
    EXPECT_EQ(entered.at(0).at(0).toString(), QString());
    EXPECT_FALSE(agora()->isInRoom());

    // Outside the room, 101 does nothing; the marker error after it arrives later.
    QSignalSpy errors(agora()->eventHandler()->signalObject(), &AgoraSignalObject::signal_error);
    AGORATEST::raiseError(101, "invalid app");
    AGORATEST::raiseError(1002, "marker");
    ASSERT_TRUE(qortest::waitUntil([&] { return errors.count() == 2; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(entered.count(), 1);

    // In the room, 17 ends the join with an empty room id.
    joinRoom();
    ASSERT_EQ(entered.count(), 2);
    AGORATEST::raiseError(17, "rejected");
    ASSERT_TRUE(qortest::waitUntil([&] { return entered.count() == 3; }));
    EXPECT_FALSE(agora()->isInRoom());
    EXPECT_EQ(entered.last().at(0).toString(), QString());
    EXPECT_EQ(parameter("rtc.video.capture"), QStringLiteral("false"));

    // 18 is the leave confirmation.
    const int before = left.count();
    AGORATEST::raiseError(18, "left");
    ASSERT_TRUE(qortest::waitUntil([&] { return left.count() == before + 1; }));
    EXPECT_FALSE(agora()->isJoinedChannel());
}

// Whether the leave interrupted a join (whose success then arrives late) or a joined channel, the
// join asked for during it is kept through the confirmation and runs right after it.
TEST_F(AgoraChannelTest, AJoinAskedForDuringALeaveRunsAfterTheConfirmation)
{
    for (const bool waitForJoin : {true, false}) {
        SCOPED_TRACE(waitForJoin ? "joined" : "joining");
        qortest::LogCapture log;
        const int joinsBefore = journalCount(QStringLiteral("joinChannel"));
        AGORATEST::holdLeave(true);
        emit StreamSession::instance()->signal_joinRoom(QStringLiteral("room1"));
        if (waitForJoin)
            ASSERT_TRUE(qortest::waitUntil([] { return agora()->isJoinedChannel(); }));
        leaveRoom();
        EXPECT_TRUE(agora()->isLeavingChannel());
        emit StreamSession::instance()->signal_joinRoom(QStringLiteral("room2"));
        EXPECT_EQ(agora()->pendingChannelId(), QStringLiteral("room2"));
        EXPECT_EQ(journalCount(QStringLiteral("joinChannel")), joinsBefore + 1);
        if (!waitForJoin)
            ASSERT_TRUE(qortest::waitUntil(
                [&] { return log.contains(QStringLiteral("-- leaving channel before join channel success callback")); }));
        AGORATEST::releaseLeave();
        ASSERT_TRUE(qortest::waitUntil([] { return !agora()->isLeavingChannel() && agora()->isJoinedChannel(); }));
        EXPECT_EQ(AGORATEST::currentChannel(), "room2");
        EXPECT_EQ(journalCount(QStringLiteral("joinChannel")), joinsBefore + 2);
        EXPECT_TRUE(agora()->pendingChannelId().isEmpty());
        leaveRoom(QStringLiteral("room2"));
        ASSERT_TRUE(qortest::waitUntil([] { return !agora()->isLeavingChannel() && !agora()->isJoinedChannel(); }));
    }
}

// Also when the room is left and entered again while the join is parked: that parks the join
// anew, and the poll already running must stay the only one.
TEST_F(AgoraChannelTest, ALeaveThatNeverEndsGivesOneFatalError)
{
    QSignalSpy fatal(StreamSession::instance(), &StreamSession::signal_streamFatalError);
    joinRoom();
    AGORATEST::holdLeave(true);
    leaveRoom();
    emit StreamSession::instance()->signal_joinRoom(QStringLiteral("room1"));
    leaveRoom();
    emit StreamSession::instance()->signal_joinRoom(QStringLiteral("room1"));
    ASSERT_TRUE(qortest::waitUntil([&] { return fatal.count() == 1; }));
    EXPECT_EQ(agora()->retryCount(), AgoraStreamContext::kMaxJoinRetries + 1);
    EXPECT_FALSE(agora()->isRetryScheduled());
    // A late confirmation still runs the parked join; the fatal error came once.
    AGORATEST::releaseLeave();
    ASSERT_TRUE(qortest::waitUntil([] { return !agora()->isLeavingChannel() && agora()->isJoinedChannel(); }));
    EXPECT_EQ(fatal.count(), 1);
}

TEST_F(AgoraChannelTest, LeavingWhileAJoinIsParkedForgetsIt)
{
    joinRoom();
    AGORATEST::holdLeave(true);
    leaveRoom();
    emit StreamSession::instance()->signal_joinRoom(QStringLiteral("room1"));
    leaveRoom();
    EXPECT_TRUE(agora()->pendingChannelId().isEmpty());
    AGORATEST::releaseLeave();
    ASSERT_TRUE(qortest::waitUntil([] { return !agora()->isLeavingChannel(); }));
    QSignalSpy marker(agora()->eventHandler()->signalObject(), &AgoraSignalObject::signal_error);
    AGORATEST::raiseError(1002, "marker");
    ASSERT_TRUE(qortest::waitUntil([&] { return marker.count() == 1; }));
    QCoreApplication::processEvents();
    EXPECT_FALSE(agora()->isJoiningChannel());
    EXPECT_EQ(journalCount(QStringLiteral("joinChannel")), 1);
}

TEST_F(AgoraAssistantTest, AnAssistantJoinsWithVideoOffAndAudioMuted)
{
    // The session clears the flags (the signalling is closed here, so the join is asked directly).
    StreamSession::instance()->enterStreamRoom(QStringLiteral("room1"));
    joinRoom();
    EXPECT_FALSE(agora()->localVideoEnabled());
    EXPECT_FALSE(agora()->localAudioEnabled());
    EXPECT_EQ(parameter("rtc.video.capture"), QStringLiteral("false"));
    EXPECT_EQ(parameter("rtc.audio.mute_me"), QStringLiteral("true"));
}

TEST_F(AgoraChannelTest, ATeacherKeepsLocalVideoAndAudioAtJoin)
{
    // The session clears the flags (the signalling is closed here, so the join is asked directly).
    StreamSession::instance()->enterStreamRoom(QStringLiteral("room1"));
    joinRoom();
    EXPECT_TRUE(agora()->localVideoEnabled());
    EXPECT_TRUE(agora()->localAudioEnabled());
    EXPECT_EQ(parameter("rtc.video.capture"), QStringLiteral("true"));
}

TEST_F(AgoraChannelTest, ServerRecordingNeedsBothKeys)
{
    EXPECT_TRUE(startServerRecording());
    EXPECT_TRUE(journal().contains(QStringLiteral("startRecordingService RECORD-SECRET 1")));
    EXPECT_TRUE(stopServerRecording());
    restartContext(configJson({{"dynamicKey", ""}}));
    EXPECT_FALSE(startServerRecording());
    EXPECT_FALSE(stopServerRecording());
    EXPECT_EQ(journalCount(QStringLiteral("startRecordingService")), 0);
}

TEST_F(AgoraChannelTest, NoLogLineOrSdkLogHoldsTheKeys)
{
    StreamContext::uninitialize();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    qortest::LogCapture log;
    startContext();
    joinRoom();
    startServerRecording();
    StreamContext::updateConfig(configJson({{"dynamicKey", "DYNAMIC-SECRET-2"}}));
    const QString sdkLogFolder = getDataLocationPath() + QStringLiteral("/agoralog/");
    const QStringList files = QDir(sdkLogFolder).entryList({QStringLiteral("agora_sdk_log_*.txt")}, QDir::Files);
    ASSERT_EQ(files.size(), 1);
    const QByteArray sdkLog = qortest::readFile(sdkLogFolder + files.first());
    EXPECT_TRUE(sdkLog.contains("joinChannel *** room1")) << sdkLog.toStdString();
    for (const char *secret : {"DYNAMIC-SECRET", "RECORD-SECRET", "VENDOR-1"}) {
        EXPECT_FALSE(sdkLog.contains(secret)) << secret;
        EXPECT_FALSE(log.contains(QLatin1String(secret))) << secret;
    }
    EXPECT_TRUE(log.contains(QStringLiteral("AgoraStreamContext::joinChannel:room1")));
}

TEST_F(AgoraChannelTest, ALogFolderThatCannotBeMadeIsReportedAndTheEngineStillStarts)
{
    StreamContext::uninitialize();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // A plain file where the folder belongs: the folder cannot be made.
    const QString folder = getDataLocationPath() + QStringLiteral("/agoralog");
    QDir(folder).removeRecursively();
    QFile blocker(folder);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    qortest::LogCapture log;
    startContext();
    EXPECT_TRUE(log.contains(QStringLiteral("AgoraStreamContext::setLogFile: failed to create log directory")));
    EXPECT_TRUE(QFile::remove(folder));
}

TEST_F(AgoraChannelTest, UninitialisingLeavesNoEngineAdapterOrInterfaceAndKeepsThePlayers)
{
    joinRoom();
    StreamContext::createCameraCaptureAdapter()->start();
    StreamContext::createScreenCaptureAdapter();
    std::unique_ptr<PlayerAdapter> player(StreamContext::createPlayerAdapter());
    player->setStream(QStringLiteral("202_1"), 1);
    player->play();
    QPointer<CaptureAdapter> camera = StreamContext::createCameraCaptureAdapter();
    QSignalSpy uninitialized(StreamContextSignal::instance(), &StreamContextSignal::signal_uninitialized);
    StreamContext::uninitialize();
    EXPECT_EQ(uninitialized.count(), 1);
    EXPECT_TRUE(camera.isNull());
    EXPECT_EQ(AGORATEST::openInterfaces(), 0);
    EXPECT_TRUE(journal().contains(QStringLiteral("release 0")));
    // The player belongs to its creator: stopped, not deleted, and safe to use and delete.
    EXPECT_FALSE(player->isPlaying());
    player->play();
    player.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(uninitialized.count(), 1);
}

TEST_F(AgoraChannelTest, AFailedEngineSetUpReleasesEverythingAndSaysSo)
{
    StreamContext::uninitialize();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The next engine's initialisation fails.
    ASSERT_NE(createAgoraRtcEngine(), nullptr);
    AGORATEST::setInitializeResult(-1);
    AGORATEST::clearJournal();
    QSignalSpy failed(StreamContextSignal::instance(), &StreamContextSignal::signal_initializeFailed);
    QSignalSpy succeeded(StreamContextSignal::instance(), &StreamContextSignal::signal_initializeSuccessed);
    AgoraStreamContext::initialize(configJson());
    EXPECT_EQ(failed.count(), 1);
    EXPECT_EQ(succeeded.count(), 0);
    EXPECT_FALSE(StreamContext::isInitialized());
    ASSERT_NE(agora(), nullptr); // current until the manager replaces it
    EXPECT_EQ(agora()->engine(), nullptr);
    EXPECT_EQ(agora()->eventHandler(), nullptr);
    EXPECT_EQ(AGORATEST::openInterfaces(), 0);
    EXPECT_TRUE(journal().contains(QStringLiteral("release 0")));
    // A later start builds a working context in its place.
    startContext();
    joinRoom();
}

class AgoraManagerTest : public AgoraFixture
{
protected:
    AgoraManagerTest() { startEngine = false; }
};

TEST_F(AgoraManagerTest, TheManagerStartsTheAgoraEngineForTheServiceAgora)
{
    context()->setConfigValue("streamService", "agora");
    context()->setConfigValue("streamSdkAppId", "VENDOR-9");
    StreamContextManager *manager = StreamContextManager::instance();
    manager->initializeStreamContext();
    EXPECT_EQ(manager->updateStreamContext(false), QStringLiteral("agora"));
    ASSERT_NE(agora(), nullptr);
    EXPECT_TRUE(StreamContext::isInitialized());
    EXPECT_TRUE(journal().contains(QStringLiteral("initialize app-id 1")));
    manager->uninitializeStreamContext();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(StreamContext::isInitialized());
}

TEST_F(AgoraChannelTest, ALeaveBeforeTheJoinSuccessIgnoresTheLateSuccess)
{
    qortest::LogCapture log;
    QSignalSpy entered(StreamSession::instance(), &StreamSession::signal_enteredStreamRoom);
    QSignalSpy left(StreamSession::instance(), &StreamSession::signal_leftStreamRoom);
    emit StreamSession::instance()->signal_joinRoom(QStringLiteral("room1"));
    leaveRoom();
    EXPECT_TRUE(agora()->isLeavingChannel());
    EXPECT_EQ(journalCount(QStringLiteral("leaveChannel")), 1);
    ASSERT_TRUE(qortest::waitUntil([&] { return left.count() == 1; }));
    EXPECT_EQ(left.at(0).at(0).toString(), QString());
    EXPECT_EQ(entered.count(), 0);
    EXPECT_TRUE(log.contains(QStringLiteral("-- leaving channel before join channel success callback")));
    EXPECT_FALSE(agora()->isJoinedChannel());
    EXPECT_FALSE(agora()->isLeavingChannel());
}
