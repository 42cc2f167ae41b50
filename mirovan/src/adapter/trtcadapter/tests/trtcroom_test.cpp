/*
 * Checks how the TRTC context enters, leaves and re-enters rooms, and how it starts, declines a
 * start, fails to start and is torn down. The room tests drive StreamSession, wait on signal spies
 * or on the context's state flags, and compare the journal of SDK calls. Join and leave results
 * arrive through the event loop, so they are awaited, except where an immediate answer is the
 * point. The fixture already has a running context, so tests of a fresh start first uninitialize
 * it and deliver the pending deferred deletes by hand.
 */
#include "TRtcFixture.h"

#include "TestSupport.h"

#include "report/SensorsReportManager.h"
#include "utils/standardpath/StandardPath.h"

#include <kits/log4z/Log4z.h>

#include <QPointer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace trtctest;

namespace {

class TRtcRoomTest : public TRtcFixture
{
};

// Marks a teardown as under way, as an engine's own teardown does while it stops the SDK.
struct TeardownFlag : StreamContext
{
    // The flag is static state shared by the whole process. A test that sets it must clear it
    // again, or later starts would be turned away as if a teardown were still running.
    static void set(bool on) { setUninitializing(on); }
};

} // namespace

TEST_F(TRtcRoomTest, EntersTheChannelAsTheGroupOfItsBusinessInformation)
{
    QSignalSpy entered(StreamSession::instance(), &StreamSession::signal_enteredStreamRoom);
    QStringList analytics;
    QObject receiver;
    // The direct connection fills the list while the signal is being emitted. The receiver is
    // declared after the list and so destroyed before it, which cuts the connection before the
    // captured list is gone.
    QObject::connect(
        SensorsReportManager::instance(), &SensorsReportManager::signal_report, &receiver,
        [&](const QString &event, const QVariantMap &properties) {
            // The suffix fits both PC_Mirror_Click and PC_StuMirror_Click. The first property
            // value is joined with an equals sign, which gives entries such as
            // PC_Mirror_Click=unmirror.
            if (event.endsWith(QLatin1String("Mirror_Click")))
                analytics << event + QLatin1Char('=') + properties.values().value(0).toString();
        },
        Qt::DirectConnection);
    // The quote in the room name must come back unchanged in the entered signal and escaped in the
    // JSON handed to the SDK.
    enterRoom(QStringLiteral("room\"1"));
    EXPECT_EQ(analytics, (QStringList{QStringLiteral("PC_Mirror_Click=unmirror"),
                                      QStringLiteral("PC_StuMirror_Click=student_unmirror")}));
    ASSERT_TRUE(qortest::waitUntil([&] { return entered.count() == 1; }));
    EXPECT_EQ(entered.at(0).at(0).toString(), QStringLiteral("room\"1"));
    // Written with a JSON writer: the quote cannot break the business information.
    EXPECT_EQ(QString::fromStdString(TRTCTEST::currentRoom()), QStringLiteral("room\"1"));
    const QStringList lines = journal();
    // QStringList::indexOf wants the whole line to match the expression, hence the trailing
    // wildcard. It gives -1 when no entry was made, so the index is checked before it is used.
    const int enter = lines.indexOf(QRegularExpression("^enterRoom .*"));
    ASSERT_GE(enter, 0);
    EXPECT_TRUE(lines.at(enter).startsWith(QStringLiteral("enterRoom 1400 t1 4294967295 0 20 {\"strGroupId\": \"room\\\"1\"}")))
        << lines.at(enter).toStdString();
    // Local audio starts muted before the entry.
    EXPECT_LT(lines.indexOf(QStringLiteral("muteLocalAudio 1")), enter);
    EXPECT_LT(lines.indexOf(QStringLiteral("setDefaultStreamRecvMode 1 0")), enter);
}

TEST_F(TRtcRoomTest, AFailedEntryGivesAnEmptyRoomAndForgetsTheWish)
{
    QSignalSpy entered(StreamSession::instance(), &StreamSession::signal_enteredStreamRoom);
    // A negative result makes the SDK's entry fail. The failure still comes through the entered
    // signal, with an empty room name in place of the asked one.
    TRTCTEST::setEnterResult(-100);
    emit StreamSession::instance()->signal_joinRoom(QStringLiteral("room1"));
    ASSERT_TRUE(qortest::waitUntil([&] { return entered.count() == 1; }));
    EXPECT_EQ(entered.at(0).at(0).toString(), QString());
    // All three flags must be down: a joining flag left up would make the context look busy with
    // an entry that has already ended.
    EXPECT_FALSE(trtc()->isInRoom());
    EXPECT_FALSE(trtc()->isJoiningChannel());
    EXPECT_FALSE(trtc()->isJoinedChannel());
}

TEST_F(TRtcRoomTest, LeaveWhileIdleAnswersAtOnceAndAnEmptyChannelSendsNothing)
{
    QSignalSpy left(StreamSession::instance(), &StreamSession::signal_leftStreamRoom);
    emit StreamSession::instance()->signal_leaveRoom(QStringLiteral("room1"));
    // There is no wait here: with no room to leave, the answer arrives before the emit returns.
    EXPECT_EQ(left.count(), 1);
    // An empty channel name is dropped before the SDK is called and must not put the context in
    // the joining state either.
    emit StreamSession::instance()->signal_joinRoom(QString());
    EXPECT_EQ(journalCount(QStringLiteral("enterRoom")), 0);
    EXPECT_FALSE(trtc()->isJoiningChannel());
}

TEST_F(TRtcRoomTest, LeaveAndReenterTheSameRoom)
{
    QSignalSpy left(StreamSession::instance(), &StreamSession::signal_leftStreamRoom);
    enterRoom();
    emit StreamSession::instance()->signal_leaveRoom(QStringLiteral("room1"));
    ASSERT_TRUE(qortest::waitUntil([&] { return left.count() == 1; }));
    EXPECT_FALSE(trtc()->isJoinedChannel());
    EXPECT_EQ(TRTCTEST::currentRoom(), "");
    enterRoom();
    // Two enterRoom lines show that the second entry really reached the SDK and was not taken for
    // a room already joined.
    EXPECT_EQ(journalCount(QStringLiteral("enterRoom")), 2);
}

// A join asked for while the leave runs, whether the leave interrupted a join or a joined room,
// is kept through the exit result and runs right after it.
TEST_F(TRtcRoomTest, AJoinAskedForDuringALeaveRunsAfterTheExit)
{
    // The first round leaves a room that is fully joined. The second leaves while the join result
    // is still outstanding. Both must end in room2.
    for (const bool waitForJoin : {true, false}) {
        SCOPED_TRACE(waitForJoin ? "joined" : "joining");
        TRTCTEST::clearJournal();
        // Holding the exit result back keeps the leave running for as long as the test needs, so
        // the join for room2 surely falls inside it.
        TRTCTEST::holdExit(true);
        emit StreamSession::instance()->signal_joinRoom(QStringLiteral("room1"));
        if (waitForJoin)
            ASSERT_TRUE(qortest::waitUntil([] { return trtc()->isJoinedChannel(); }));
        emit StreamSession::instance()->signal_leaveRoom(QStringLiteral("room1"));
        emit StreamSession::instance()->signal_joinRoom(QStringLiteral("room2"));
        // While the leave runs, the new join is only remembered as a wish. It reaches the SDK
        // after the exit is released below.
        EXPECT_EQ(trtc()->pendingJoinChannelId(), QStringLiteral("room2"));
        TRTCTEST::releaseExit();
        ASSERT_TRUE(qortest::waitUntil([] { return !trtc()->isLeavingChannel() && trtc()->isJoinedChannel(); }));
        EXPECT_EQ(trtc()->currentChannelId(), QStringLiteral("room2"));
        EXPECT_EQ(TRTCTEST::currentRoom(), "room2");
        // Leaving room2 and waiting for both flags gives the next round an idle context to start
        // from.
        emit StreamSession::instance()->signal_leaveRoom(QStringLiteral("room2"));
        ASSERT_TRUE(qortest::waitUntil([] { return !trtc()->isLeavingChannel() && !trtc()->isJoinedChannel(); }));
    }
}

// Also when the room is left and entered again while the join is parked: that parks the join
// anew, and the poll already running must stay the only one.
TEST_F(TRtcRoomTest, ALeaveThatNeverEndsGivesOneFatalError)
{
    QSignalSpy fatal(StreamSession::instance(), &StreamSession::signal_streamFatalError);
    enterRoom();
    // With the exit held, the leave cannot finish, so the parked join keeps polling until it gives
    // up with the fatal error.
    TRTCTEST::holdExit(true);
    emit StreamSession::instance()->signal_leaveRoom(QStringLiteral("room1"));
    emit StreamSession::instance()->signal_joinRoom(QStringLiteral("room1"));
    emit StreamSession::instance()->signal_leaveRoom(QStringLiteral("room1"));
    emit StreamSession::instance()->signal_joinRoom(QStringLiteral("room1"));
    ASSERT_TRUE(qortest::waitUntil([&] { return fatal.count() == 1; }));
    // After the error no further poll may be pending, or a second error could follow.
    EXPECT_FALSE(trtc()->isRetryScheduled());
    // When the exit finally ends, the parked join runs: the polls had stopped with the one error.
    TRTCTEST::releaseExit();
    ASSERT_TRUE(qortest::waitUntil([] { return !trtc()->isLeavingChannel() && trtc()->isJoinedChannel(); }));
    EXPECT_EQ(fatal.count(), 1);
    // The two entries are the first join and one parked join. The parked join was asked for twice
    // but must run once.
    EXPECT_EQ(journalCount(QStringLiteral("enterRoom")), 2);
}

TEST_F(TRtcRoomTest, ANonNumericAppIdStartsWithZeroAndNoLogLineHoldsTheSignature)
{
    StreamContext::uninitialize();
    // No event loop runs between these lines, so the deferred deletes are delivered by hand. The
    // old context's objects are then gone before the new start.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Numbers may come as text or as fractions: abc counts as 0, the text 12 becomes 12, and 320.7
    // is cut to 320.
    TRtcStreamContext::initialize(configJson({{"appId", "abc"}, {"fps", "12"}, {"width", 320.7}}));
    ASSERT_TRUE(StreamContext::isInitialized());
    EXPECT_EQ(trtc()->appId(), 0);
    EXPECT_EQ(trtc()->fps(), 12);
    EXPECT_EQ(trtc()->width(), 320);
    // The loggable form must lose the signature but keep the harmless keys, so both directions are
    // checked.
    EXPECT_FALSE(TRtcStreamContext::loggableConfig(configJson()).contains(QStringLiteral("SECRET-SIG-1")));
    EXPECT_TRUE(TRtcStreamContext::loggableConfig(configJson()).contains(QStringLiteral("\"appId\"")));
}

// A number beyond int counts as no number, as an over-long text does, instead of an arbitrary value.
TEST_F(TRtcRoomTest, AConfigNumberBeyondIntIsStoredAsZero)
{
    struct Case
    {
        const char *key;
        QJsonValue value;
        int expected;
    };
    // The fraction is cut before the range is judged: 2147483647.9 becomes 2147483647 and still
    // fits, and -2147483648.5 becomes the smallest int. 5e9 and -3e10 do not fit and give 0. The
    // smallest int is written as a subtraction because 2147483648 is not an int literal.
    const Case cases[] = {
        {"appId", 5e9, 0},
        {"appId", "99999999999", 0},
        {"fps", -3e10, 0},
        {"bitrate", 2147483647.9, 2147483647},
        {"height", -2147483648.5, -2147483647 - 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key);
        // The values go in through updateConfig on the running context, so these cases need no
        // restart.
        StreamContext::updateConfig(configJson({{c.key, c.value}}));
        const QString key = QString::fromLatin1(c.key);
        const int stored = key == "appId" ? trtc()->appId()
                           : key == "fps" ? trtc()->fps()
                           : key == "bitrate" ? trtc()->bitrate()
                                              : trtc()->height();
        EXPECT_EQ(stored, c.expected);
    }
}

TEST_F(TRtcRoomTest, TheEngineStartsWithItsLogFolderAndSettingsInOrder)
{
    StreamContext::uninitialize();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The teardown above wrote to the journal too. Clearing it puts the first call of the new
    // start at index 0, where the comparison begins.
    TRTCTEST::clearJournal();
    TRtcStreamContext::initialize(configJson());
    ASSERT_TRUE(StreamContext::isInitialized());
    const QStringList expected{
        QStringLiteral("addCallback"),
        QStringLiteral("setLogDirPath ") + getDataLocationPath() + QStringLiteral("/trtclog/"),
        QStringLiteral("setConsoleEnabled 0"),
        QStringLiteral("setLogLevel 2"),
        QStringLiteral("setLogCompressEnabled 0"),
        QStringLiteral("setSystemVolumeType 0"),
        QStringLiteral("setAudioQuality 1"),
        QStringLiteral(R"(callExperimentalAPI {"api":"enablePopupTips","params" :{"enable":false}})"),
        QStringLiteral("setLocalViewMirror 0"),
        QStringLiteral("setVideoEncoderMirror 0"),
        QStringLiteral("setLocalViewRotation 0"),
        QStringLiteral("setVideoEncoderRotation 0"),
    };
    // Only the opening calls are compared, in their exact order. Calls the start makes after them
    // are left open.
    EXPECT_EQ(journal().mid(0, expected.size()), expected) << journal().join(QLatin1Char('\n')).toStdString();
}

TEST_F(TRtcRoomTest, ASecondStartWhileRunningLeavesTheRunningContextAlone)
{
    TRtcStreamContext *running = trtc();
    StreamSession *session = StreamSession::instance();
    QSignalSpy succeeded(StreamContextSignal::instance(), &StreamContextSignal::signal_initializeSuccessed);
    QSignalSpy failed(StreamContextSignal::instance(), &StreamContextSignal::signal_initializeFailed);
    // Both values differ from the running ones, 1400 and 15, so a start that touched the
    // configuration would show below.
    TRtcStreamContext::initialize(configJson({{"appId", "99"}, {"fps", 30}}));
    EXPECT_EQ(trtc(), running);
    EXPECT_EQ(StreamSession::instance(), session);
    EXPECT_EQ(trtc()->appId(), 1400);
    EXPECT_EQ(trtc()->fps(), 15);
    // A declined start is silent: it reports neither success nor failure, so a listener does not
    // take it for a new engine.
    EXPECT_EQ(succeeded.count() + failed.count(), 0);
    EXPECT_TRUE(journal().isEmpty()) << journal().join(QLatin1Char('\n')).toStdString();
}

TEST_F(TRtcRoomTest, AStartDuringATeardownLeavesTheEngineBeingStoppedAlone)
{
    TRtcStreamContext *running = trtc();
    StreamSession *session = StreamSession::instance();
    QSignalSpy succeeded(StreamContextSignal::instance(), &StreamContextSignal::signal_initializeSuccessed);
    QSignalSpy failed(StreamContextSignal::instance(), &StreamContextSignal::signal_initializeFailed);
    // The flag covers just this one start. The context itself stays alive, so the checks below can
    // tell whether the start replaced or changed it.
    TeardownFlag::set(true);
    TRtcStreamContext::initialize(configJson({{"appId", "99"}}));
    TeardownFlag::set(false);
    EXPECT_EQ(trtc(), running);
    EXPECT_EQ(StreamSession::instance(), session);
    EXPECT_EQ(trtc()->appId(), 1400);
    EXPECT_EQ(succeeded.count() + failed.count(), 0);
}

TEST_F(TRtcRoomTest, AFailedStartStaysCurrentUntilDestroyedWithWhatItMade)
{
    StreamContext::uninitialize();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    mediaengine::Control::setStartFails(true);
    QSignalSpy succeeded(StreamContextSignal::instance(), &StreamContextSignal::signal_initializeSuccessed);
    QSignalSpy failed(StreamContextSignal::instance(), &StreamContextSignal::signal_initializeFailed);
    TRtcStreamContext::initialize(configJson());
    // The failure switch is turned off right after the one start it is meant for, because the last
    // step of this test needs a start that works.
    mediaengine::Control::setStartFails(false);
    EXPECT_EQ(failed.count(), 1);
    EXPECT_EQ(succeeded.count(), 0);
    EXPECT_FALSE(StreamContext::isInitialized());
    // A failed start leaves a context that is current but has neither an engine nor an event
    // handler. Code that reaches it must cope with both being null.
    ASSERT_NE(trtc(), nullptr);
    EXPECT_EQ(trtc()->engine(), nullptr);
    EXPECT_EQ(trtc()->eventHandler(), nullptr);
    ASSERT_NE(StreamSession::instance(), nullptr);

    // The forwarders already reach it; destroying it frees what they made.
    QPointer<QObject> camera(StreamContext::createCameraCaptureAdapter());
    QPointer<QObject> screen(StreamContext::createScreenCaptureAdapter());
    QPointer<QObject> session(StreamSession::instance());
    ASSERT_FALSE(camera.isNull());
    ASSERT_FALSE(screen.isNull());
    StreamContext::destroyContexts();
    EXPECT_EQ(trtc(), nullptr);
    EXPECT_TRUE(camera.isNull());
    EXPECT_TRUE(screen.isNull());
    EXPECT_TRUE(session.isNull());
    EXPECT_EQ(StreamSession::instance(), nullptr);

    // Once the failed context is destroyed, nothing of it may stand in the way of a normal start.
    TRtcStreamContext::initialize(configJson());
    EXPECT_TRUE(StreamContext::isInitialized());
}

TEST_F(TRtcRoomTest, TeardownUnregistersTheHandlerOnce)
{
    enterRoom();
    // The journal is cleared after the entry, so that it holds the teardown's calls alone and the
    // first line is the first step of the teardown.
    TRTCTEST::clearJournal();
    StreamContext::uninitialize();
    EXPECT_EQ(journalCount(QStringLiteral("removeCallback")), 1) << journal().join(QLatin1Char('\n')).toStdString();
    // The handler goes first, ahead of the other SDK calls of the teardown.
    EXPECT_EQ(journal().value(0), QStringLiteral("removeCallback"));
}

TEST_F(TRtcRoomTest, NeitherLogHoldsTheUserSignature)
{
    StreamContext::uninitialize();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The media log is written to a temporary folder, while LogCapture collects the main log. The
    // signature must stay out of both.
    QTemporaryDir folder;
    log4z::Log4zManager *mediaLog = log4z::Log4zManager::instance();
    mediaLog->setLoggerPath(folder.path().toStdString());
    ASSERT_TRUE(mediaLog->start());
    qortest::LogCapture mainLog;
    TRtcStreamContext::initialize(configJson());
    ASSERT_TRUE(StreamContext::isInitialized());
    // A second signature comes in through updateConfig, because that path takes a configuration
    // just as the start does.
    StreamContext::updateConfig(configJson({{"userSig", "SECRET-SIG-2"}}));
    enterRoom();
    // The file name is taken while the log is running, and the content is read after the log has
    // stopped.
    const std::string file = mediaLog->currentFile();
    mediaLog->stop();
    const QByteArray media = qortest::readFile(QString::fromStdString(file));
    // These two checks prove that the start and the entry were logged at all. Without them an
    // empty file would pass the search for secrets.
    EXPECT_TRUE(media.contains("TRTC TRtcStreamContext::initialize config={\"appId\":\"1400\""));
    EXPECT_TRUE(media.contains("TRTC set enterRoom"));
    // The key name is searched for along with both values, so the field has to be left out
    // entirely and not just blanked.
    for (const char *secret : {"userSig", "SECRET-SIG-1", "SECRET-SIG-2"}) {
        EXPECT_FALSE(media.contains(secret)) << secret;
        EXPECT_FALSE(mainLog.contains(QLatin1String(secret))) << secret;
    }
}

class TRtcAssistantTest : public TRtcFixture
{
protected:
    // The role is set in the constructor because GoogleTest runs it before SetUp, where the
    // fixture brings up the context.
    TRtcAssistantTest() { userType = QStringLiteral("assistant"); }
};

TEST_F(TRtcAssistantTest, AnAssistantEntersWithBothJoinFlagsCleared)
{
    // Local video is on before the entry, so the cleared flag below is the work of the entry and
    // not the starting state.
    EXPECT_TRUE(trtc()->localVideoEnabled());
    StreamSession::instance()->enterStreamRoom(QStringLiteral("room1"));
    EXPECT_FALSE(trtc()->localVideoEnabled());
    EXPECT_FALSE(trtc()->localAudioEnabled());
}

TEST_F(TRtcRoomTest, ATeacherEntersWithBothJoinFlagsSet)
{
    // The flags are checked without a wait: they are set while the entry is being asked for, not
    // when its result arrives.
    StreamSession::instance()->enterStreamRoom(QStringLiteral("room1"));
    EXPECT_TRUE(trtc()->localVideoEnabled());
    EXPECT_TRUE(trtc()->localAudioEnabled());
}
