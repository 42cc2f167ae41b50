// The classroom session: its states, the messages it builds, the gates of its sends and the
// signals every received "api" raises.
#include "adapter/imsession/DefaultImSession.h"

#include "adapter/channelmanager/MsgChannelManager.h"
#include "adapter/imsession/ChannelWithBypassAgent.h"
#include "adapter/imsession/ImSessionToolBase.h"
#include "adapter/imsession/streamsession/StreamSession.h"

#include "SessionFixture.h"
#include "mirovan/ReportBeacons.h"
#include "tests/LogCapture.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace sessiontest;

namespace {

// Tests the session from both ends: receive() feeds texts in where the agent would hand them on,
// signal spies show what the session makes of them, and the fixture's record of sent messages
// shows what it answers. The order a session goes through is open, join, start, then leave or
// close, and joinClass brings it to a chosen point of that path. Most rules are tables of
// messages, with fresh() between rows that need a new session. Tool sessions hear their events on
// a later turn of the event loop, so their tests wait, and they unregister tools before these are
// destroyed.
class DefaultImSessionTest : public SessionFixture
{
protected:
    // A message as the agent hands it on.
    void receive(const QString &message, const QString &sender = QString())
    {
        // Raises the agent's signal itself, which bypasses its order and repeat filter, so the
        // texts need no envelope. An empty sender stands for a carrier that did not name one.
        QMetaObject::invokeMethod(ChannelWithBypassAgent::instance(), "signal_receiveStreamMsg",
                                  Q_ARG(QString, message), Q_ARG(QString, sender));
    }
};

TEST_F(DefaultImSessionTest, JoinIsRefusedWhenClosedOrJoinedAndAnEmptyIdStaysUnjoined)
{
    signIn(QStringLiteral("student"), QStringLiteral("s1"));
    LogCapture log;
    EXPECT_FALSE(session->join("s1", "S", "student", "app1", "room1"));
    EXPECT_TRUE(log.contains("DefaultImSession::join: session is not open"));

    session->open(QString());
    // With an empty id join() returns true and yet leaves the session unjoined, so the result
    // alone does not prove membership. The next call, with a real id, is therefore still accepted.
    EXPECT_TRUE(session->join(QString(), "S", "student", "app1", "room1"));
    EXPECT_FALSE(session->isJoined());
    EXPECT_TRUE(session->join("s1", "S", "student", "app1", "room1"));
    EXPECT_FALSE(session->join("s1", "S", "student", "app1", "room1"));
    EXPECT_TRUE(log.contains("DefaultImSession::join: session have joined"));
}

TEST_F(DefaultImSessionTest, TheJoinGoesOutOnceSendingIsEnabledAndStarted)
{
    // The last two arguments enable sending and leave the session unstarted, so the join is held
    // back until startSession().
    joinClass("student", "s1", "1vsN", true, false);
    EXPECT_TRUE(sent.isEmpty());
    session->startSession();
    ASSERT_EQ(sentApis(), QStringList {"join"});
    const QJsonObject join = object(sent.at(0).message);
    EXPECT_EQ(join.value("actorId").toString(), "s1");
    EXPECT_EQ(join.value("roomId").toString(), "room1");
    EXPECT_EQ(join.value("clientType").toString(), "windows");
    EXPECT_EQ(join.value("version").toInt(), 4);
    EXPECT_EQ(sent.at(0).target, "");

    // Without the setting the join waits for the class start.
    session->classStarted(false);
    session->close();
    // close() sends a leave for the joined room; it must be cleared away, or the next check would
    // find it.
    sent.clear();
    joinClass("teacher", "t1", "1vsN", false, true);
    EXPECT_TRUE(sent.isEmpty());
    // Here the session is started but sending was not enabled by the setting; classStarted(true)
    // opens it and releases the held join.
    session->classStarted(true);
    ASSERT_EQ(sentApis(), QStringList {"join"});
    EXPECT_EQ(object(sent.at(0).message).value("version").toInt(), 2);
}

// A quote, a backslash or a placeholder in a name or an id never breaks the message.
TEST_F(DefaultImSessionTest, IdentityTextsAreEscapedInEveryMessage)
{
    // Set up step by step instead of through joinClass, because the name, the app id and the room
    // are what this test varies.
    signIn(QStringLiteral("student"), QStringLiteral("s1"));
    enterClass({{"id", "c1"}, {"category", "1vsN"}, {"teacher_id", "t1"}});
    context()->setConfigValue("streamSessionEnabledAfterJoinClass", "true");
    session->open(QString());
    // Besides the quote and the backslash it holds "%2", which a chain of QString::arg calls would
    // fill with a later value, and a raw line end, which JSON does not allow inside a string.
    const QString name = QStringLiteral("A \"B\" \\ %2 \n</x>");
    // Pasted in unescaped, this would close the roomId string and add a second "api" key that
    // turns the join into a leave.
    const QString room = QStringLiteral("r\",\"api\":\"leave");
    ASSERT_TRUE(session->join("s1", name, "student", "app\"1", room));
    session->startSession();
    ASSERT_TRUE(session->rejoin());
    // Both the held join and the rejoin are checked, so the escaping must hold on either path.
    ASSERT_EQ(sentApis(), (QStringList {"join", "join"}));
    for (const Sent &item : sent) {
        const QJsonObject message = object(item.message);
        // A text that does not parse yields no fields, so this stops with the raw message instead
        // of three comparisons against empty strings.
        ASSERT_FALSE(message.isEmpty()) << item.message.toStdString();
        EXPECT_EQ(message.value("actorName").toString(), name);
        EXPECT_EQ(message.value("roomId").toString(), room);
        EXPECT_EQ(message.value("appId").toString(), "app\"1");
    }
    EXPECT_EQ(object(sent.at(1).message).value("for").toString(), "rejoin");
}

TEST_F(DefaultImSessionTest, LeaveSendsItsMessageWaitsHalfASecondAndReportsTheRoom)
{
    joinClass("student", "s1");
    sent.clear();
    QSignalSpy left(session, &ImSession::signal_left);
    QElapsedTimer elapsed;
    elapsed.start();
    session->leave();
    // leave() blocks its caller for the half second, so the time can be read right after it
    // without running an event loop.
    EXPECT_GE(elapsed.elapsed(), 500);
    ASSERT_EQ(sentApis(), QStringList {"leave"});
    EXPECT_EQ(object(sent.at(0).message).value("actorType").toString(), "student");
    ASSERT_EQ(left.count(), 1);
    EXPECT_EQ(left.at(0).at(0).toString(), "room1");
    EXPECT_FALSE(session->isJoined());

    // Left already: nothing sent, an empty room.
    session->leave();
    // signal_left is raised even when there was no room to leave; listeners tell the two apart by
    // the empty room id.
    ASSERT_EQ(left.count(), 2);
    EXPECT_EQ(left.at(1).at(0).toString(), "");
    EXPECT_EQ(sent.size(), 1);
}

TEST_F(DefaultImSessionTest, RejoinByMetaObjectWithoutArgumentGoesToEveryone)
{
    joinClass("student", "s1");
    sent.clear();
    // Starts as false, so a true can only come from the call.
    bool result = false;
    // For an invokable method with a default argument, Qt also registers the shorter signature.
    // This call by name depends on that, and would fail at run time, not at compile time, if the
    // default were removed.
    ASSERT_TRUE(QMetaObject::invokeMethod(session, "rejoin", Q_RETURN_ARG(bool, result)));
    EXPECT_TRUE(result);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent.at(0).target, "");
}

struct ReceivedCase
{
    const char *message;
    // Must match the meta-object's spelling exactly, without spaces, const or references.
    const char *signal; // normalised signature
    QVariantList args; // texts that hold JSON objects are compared as objects
};

bool sameArg(const QVariant &actual, const QVariant &expected)
{
    // Key order and spacing may change when the session writes a command out again, so JSON
    // objects are compared by content. Other values must be equal as they stand, "not json"
    // included.
    if (expected.type() == QVariant::String && expected.toString().startsWith('{'))
        return object(actual.toString()) == object(expected.toString());
    return actual == expected;
}

TEST_F(DefaultImSessionTest, EveryReceivedApiRaisesItsSignal)
{
    joinClass("student", "s1");
    ASSERT_EQ(StreamSession::instance(), nullptr); // the session copes without a stream session
    const QString unknown = R"({"api":"foo","x":1})";
    // 4294901760 is 0xFFFF0000. Adding 2^32 to -65536 gives the same number, and 4294967551 less
    // 2^32 is 255. Numbers written as strings, such as the color "255" and the height "600", are
    // read as numbers too. A "streamsync" without a status counts as false, and a text that is not
    // JSON is reported with an empty api.
    const ReceivedCase cases[] = {
        {R"({"api":"setVirovovuColor","color":4294901760,"version":1})",
         "signal_onSetVirovovuColor(QRgb)",
         {QVariant::fromValue<QRgb>(0xFFFF0000u)}},
        {R"({"api":"setVirovovuColor","color":"255"})",
         "signal_onSetVirovovuColor(QRgb)",
         {QVariant::fromValue<QRgb>(255u)}},
        // Written as a signed number, or beyond 32 bits: taken modulo 2^32.
        {R"({"api":"setVirovovuColor","color":-65536,"version":1})",
         "signal_onSetVirovovuColor(QRgb)",
         {QVariant::fromValue<QRgb>(0xFFFF0000u)}},
        {R"({"api":"setVirovovuColor","color":4294967551})",
         "signal_onSetVirovovuColor(QRgb)",
         {QVariant::fromValue<QRgb>(255u)}},
        {R"({"api":"setSlideVisible","visible":1})", "signal_onSetSlideVisible(bool)", {true}},
        {R"({"api":"onlineDoc","command":{"cmd":"openDoc"},"version":"1.0"})",
         "signal_onRecivedOnlineDocCmd(QString,QString,QString)",
         {R"({"cmd":"openDoc"})", "1.0", "t1"}},
        {R"({"api":"onlineTest","command":{"cmd":"q"},"version":"1.0"})",
         "signal_onRecivedOnlineTestCmd(QString,QString,QString)",
         {R"({"cmd":"q"})", "1.0", "t1"}},
        {R"({"api":"workingspace","width":800,"height":"600"})", "signal_workingSpace(int,int)", {800, 600}},
        {R"({"api":"userState","actorId":"s1","states":{"cmd":"handup"}})",
         "signal_onReceivedUserState(QString,QString,QString)",
         {"s1", R"({"cmd":"handup"})", "t1"}},
        {R"({"api":"timer","command":{"cmd":"start"},"version":"1.0"})",
         "signal_onRecievedTimerCmd(QString,QString)",
         {R"({"cmd":"start"})", "1.0"}},
        {R"({"api":"responder","command":{"cmd":"answer"},"version":"1.0"})",
         "signal_onRecievedResponderCmd(QString,QString,QString)",
         {R"({"cmd":"answer"})", "1.0", "t1"}},
        {R"({"api":"reqsyncstate","command":{"cmd":"sync","from":"s2"},"version":"1.0"})",
         "signal_onRecievedSyncStateRequest(QString,QString,QString)",
         {R"({"cmd":"sync","from":"s2"})", "1.0", "t1"}},
        {R"({"api":"signIn","command":{"cmd":"start"},"version":"1.0"})",
         "signal_largeClassSignIn(QString,QString)",
         {R"({"cmd":"start"})", "1.0"}},
        {R"({"api":"signOut","command":{"cmd":"finish"},"version":"1.0"})",
         "signal_largeClassSignOut(QString,QString)",
         {R"({"cmd":"finish"})", "1.0"}},
        {R"({"api":"dice","command":{"n":3},"version":"2"})",
         "signal_onRecievedDiceCmd(QString,QString,QString)",
         {R"({"n":3})", "2", "t1"}},
        {R"({"api":"onlineRead","command":{"r":1},"version":"1.0"})",
         "signal_onRecievedOnlineReadCmd(QString,QString,QString)",
         {R"({"r":1})", "1.0", "t1"}},
        {R"({"api":"streamctrl","command":{"status":true},"version":"1.0"})",
         "signal_onSetMainStreamVisible(bool)",
         {true}},
        {R"({"api":"streamsync","command":{},"version":"1.0"})", "signal_onSetMainStreamVisible(bool)", {false}},
        {R"({"api":"redPacket","command":{"id":"p1"},"version":"1.0"})",
         "signal_onRecievedRedPacketCmd(QString,QString,QString)",
         {R"({"id":"p1"})", "1.0", "t1"}},
        {R"({"api":"foo","x":1})", "signal_onRecievedUnKnownCmd(QString,QString)", {"foo", unknown}},
        {"not json", "signal_onRecievedUnKnownCmd(QString,QString)", {"", "not json"}},
    };
    // Declared for receivers only: no received message, "streamctrl" included, raises it.
    QSignalSpy mainStreamStatus(session, &ImSession::signal_onRecievedMainStreamStatus);
    for (const ReceivedCase &c : cases) {
        SCOPED_TRACE(c.message);
        // The leading "2" is the mark Qt's SIGNAL() macro puts before a signature; with it a
        // signal can be chosen from a table at run time.
        QSignalSpy spy(session, QByteArray("2") + c.signal);
        // A misspelt signature gives an invalid spy that would merely count 0, so the mistake is
        // caught here.
        ASSERT_TRUE(spy.isValid());
        QSignalSpy all(session, &ImSession::signal_messageReceived);
        // t1 is the class's teacher; from another sender the class-wide commands in the table
        // would be dropped.
        receive(QString::fromUtf8(c.message), "t1");
        ASSERT_EQ(spy.count(), 1);
        // Checked before the loop, which indexes both lists by the expected size.
        ASSERT_EQ(spy.at(0).size(), c.args.size());
        for (int i = 0; i < c.args.size(); ++i)
            EXPECT_TRUE(sameArg(spy.at(0).at(i), c.args.at(i)))
                << i << ": " << spy.at(0).at(i).toString().toStdString();
        // The raw message is announced once as well, next to the signal of its api.
        EXPECT_EQ(all.count(), 1);
    }
    EXPECT_EQ(mainStreamStatus.count(), 0);
}

TEST_F(DefaultImSessionTest, ReceivedKeyCommandsAreReportedAsChannelKeysOfTheirApi)
{
    joinClass("student", "s1");
    // Each api and the name it is reported under; the two differ, so renaming one does not carry
    // over to the other.
    const struct
    {
        const char *api;
        const char *event;
    } cases[] = {{"onlineTest", "question_interaction"},
                 {"streamctrl", "stream_control"},
                 {"streamsync", "stream_sync"},
                 {"redPacket", "redpacket_interaction"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.api);
        ReportBeacons beacons;
        // The padding of 400 characters makes the message longer than the 300 that a report keeps,
        // so the cut is exercised in every row.
        const QString message = QStringLiteral(R"({"api":"%1","command":{"pad":"%2"},"version":"1.0"})")
                                    .arg(QLatin1String(c.api), QString(400, QLatin1Char('p')));
        receive(message, "t1");
        const QList<qortest::Beacon> reported = beacons.with("subopt", c.event);
        ASSERT_EQ(reported.size(), 1);
        EXPECT_EQ(reported.at(0).value("opt"), "msg_recv");
        EXPECT_EQ(reported.at(0).value("data"), c.api);
        EXPECT_EQ(reported.at(0).value("strjson").toStdString(), message.left(300).toStdString());
    }
}

// Controllers drop rights from anybody but the teacher by the sender the channel names.
TEST_F(DefaultImSessionTest, AUserStateCarriesItsSender)
{
    joinClass("student", "s1");
    QSignalSpy states(session, &ImSession::signal_onReceivedUserState);
    receive(R"({"api":"userState","actorId":"s1","states":{"cmd":"authorize"}})", "t1");
    ASSERT_EQ(states.count(), 1);
    // The first argument is the member the state is about, s1; the third is the member who sent
    // it, t1.
    EXPECT_EQ(states.at(0).at(2).toString(), "t1");
}

struct TeacherOnlyCase
{
    const char *message;
    const char *signal;
};

TEST_F(DefaultImSessionTest, ClassWideCommandsFromOthersThanTheTeacherAreDropped)
{
    joinClass("student", "s1");
    const TeacherOnlyCase cases[] = {
        {R"({"api":"setVirovovuColor","color":255})", "signal_onSetVirovovuColor(QRgb)"},
        {R"({"api":"setSlideVisible","visible":1})", "signal_onSetSlideVisible(bool)"},
        {R"({"api":"workingspace","width":800,"height":600})", "signal_workingSpace(int,int)"},
        {R"({"api":"streamctrl","command":{"status":true},"version":"1.0"})", "signal_onSetMainStreamVisible(bool)"},
        {R"({"api":"streamsync","command":{},"version":"1.0"})", "signal_onSetMainStreamVisible(bool)"},
        {R"({"api":"signIn","command":{"cmd":"start"},"version":"1.0"})", "signal_largeClassSignIn(QString,QString)"},
        {R"({"api":"signOut","command":{"cmd":"finish"},"version":"1.0"})",
         "signal_largeClassSignOut(QString,QString)"},
        {R"({"api":"timer","command":{"cmd":"start"},"version":"1.0"})", "signal_onRecievedTimerCmd(QString,QString)"},
        {R"({"api":"onlineRead","command":{"cmd":"start"},"version":"1.0"})",
         "signal_onRecievedOnlineReadCmd(QString,QString,QString)"},
    };
    // One spy watches three deliveries per command: from another student, from an unnamed sender
    // and from the teacher. The count has to stay 0 through the first two and then reach 1, so the
    // refusals are not due to a message that would be ignored anyway.
    for (const TeacherOnlyCase &c : cases) {
        SCOPED_TRACE(c.message);
        QSignalSpy spy(session, QByteArray("2") + c.signal);
        ASSERT_TRUE(spy.isValid());
        LogCapture log;
        receive(QString::fromUtf8(c.message), "s2");
        EXPECT_TRUE(log.contains("not from the teacher, dropped: sender=s2"));
        receive(QString::fromUtf8(c.message)); // sender unknown
        // The comma after "sender=" matters: it pins an empty name, while "sender=" alone would
        // already match the line logged for s2.
        EXPECT_TRUE(log.contains("not from the teacher, dropped: sender=,"));
        EXPECT_EQ(spy.count(), 0);
        receive(QString::fromUtf8(c.message), "t1");
        EXPECT_EQ(spy.count(), 1);
    }
}

TEST_F(DefaultImSessionTest, BeforeTheStartOnlyTheTeachersServiceIsPickedUp)
{
    // Joined with sending enabled but not started, the state in which joins are looked at for the
    // stream service and nothing else.
    joinClass("student", "s1", "1vsN", true, false);
    QSignalSpy ack(session, &ImSession::signal_userJoinedAck);
    QSignalSpy service(session, &ImSession::signal_streamServiceSync);
    QSignalSpy joined(session, &ImSession::signal_userJoined);
    receive(R"({"api":"joinAck","actorId":"t1","actorType":"teacher"})");
    receive(R"({"api":"join","actorId":"s2","actorType":"student","streamService":"zego"})");
    LogCapture log;
    // Any member can write "teacher" into its own join: the carrier's sender decides.
    receive(R"({"api":"join","actorId":"t1","actorType":"teacher","streamService":"agora"})", "s2");
    receive(R"({"api":"join","actorId":"t1","actorType":"teacher","streamService":"agora"})");
    EXPECT_TRUE(log.contains("join not from the teacher, dropped: sender=s2"));
    receive(R"({"api":"join","actorId":"t1","actorType":"teacher","streamService":"zego"})", "t1");
    // Neither the answer nor any of the joins is announced before the start, not even the
    // teacher's own.
    EXPECT_EQ(ack.count(), 0);
    EXPECT_EQ(joined.count(), 0);
    // Of four joins one gives a service. s2's own is a student's, and the two naming "agora" in
    // the teacher's name do not come from t1 by the carrier, so "zego" from t1 is what remains.
    ASSERT_EQ(service.count(), 1);
    EXPECT_EQ(service.at(0).at(0).toString(), "t1");
    EXPECT_EQ(service.at(0).at(1).toString(), "zego");
}

TEST_F(DefaultImSessionTest, AfterStopReceivingOnlyTheRawMessageSignalFires)
{
    joinClass("student", "s1");
    session->stopReceiving();
    QSignalSpy all(session, &ImSession::signal_messageReceived);
    QSignalSpy slide(session, &ImSession::signal_onSetSlideVisible);
    receive(R"({"api":"setSlideVisible","visible":1})");
    // Stopping bars the handling of a message but not its announcement, so a listener to
    // signal_messageReceived must expect messages after the stop.
    EXPECT_EQ(all.count(), 1);
    EXPECT_EQ(slide.count(), 0);
}

// The frequent stream reports stay out of the log unless debug logging was on when the session
// opened; every other message is logged.
TEST_F(DefaultImSessionTest, FrequentStreamReportsAreLoggedOnlyWithDebugLoggingAtOpen)
{
    // The setting is read once, when the session opens: switching it on or off later changes
    // nothing until the next open. The comparison is exact, so "TRUE" leaves the reports out of
    // the log.
    const struct
    {
        const char *name;
        const char *beforeOpen; // "enableDebugLog" when the session opens
        const char *afterOpen; // and once it is open
        bool frequentLogged;
    } cases[] = {
        {"off", "", "", false},
        {"on", "true", "true", true},
        {"turned on after the open", "", "true", false},
        {"turned off after the open", "true", "", true},
        {"not exactly true", "TRUE", "TRUE", false},
    };
    const char *const frequent[] = {"updateStreamQuality", "requestStreamGeometry", "updateStreamDeviceStatus"};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // joinClass opens the session, so each row needs a new one and must put its setting in
        // place before that call.
        fresh();
        context()->setConfigValue(QStringLiteral("enableDebugLog"), QString::fromUtf8(c.beforeOpen));
        joinClass("student", "s1");
        context()->setConfigValue(QStringLiteral("enableDebugLog"), QString::fromUtf8(c.afterOpen));
        LogCapture log;
        for (const char *api : frequent) {
            SCOPED_TRACE(api);
            receive(QStringLiteral(R"({"api":"%1","streamUrl":"u1"})").arg(QLatin1String(api)), "t1");
            EXPECT_EQ(log.messagesWith(QStringLiteral("DefaultImSession::processReceivedMessage:")).size(),
                      c.frequentLogged ? 1 : 0);
            // The api must not turn up in any other log line either, not just in the one of
            // processReceivedMessage.
            EXPECT_EQ(log.contains(QLatin1String(api)), c.frequentLogged);
            log.clear();
        }
        // The control of each row: an ordinary message gives exactly one line whatever the
        // setting, so an empty log above is not due to the capture.
        receive(R"({"api":"setSlideVisible","visible":1})", "t1");
        const QStringList lines = log.messagesWith(QStringLiteral("DefaultImSession::processReceivedMessage:"));
        ASSERT_EQ(lines.size(), 1);
        EXPECT_TRUE(lines.first().contains(QLatin1String("setSlideVisible")));
    }
}

// One way of joining and what it should bring: an answer to the joiner, and the kept class state
// sent to him again.
struct JoinAnswerCase
{
    const char *category;
    const char *joinerType;
    bool sendEnabled;
    bool ack;
    bool stateResent;
};

TEST_F(DefaultImSessionTest, AJoinIsAnsweredByClassModeAndRole)
{
    // In 1vsN both roles get an answer and the state. In a large class a student gets the answer
    // without the state, and a teacher gets neither, as in QMT. With sending disabled nothing goes
    // out at all.
    const JoinAnswerCase cases[] = {
        {"1vsN", "student", true, true, true},         {"1vsN", "teacher", true, true, true},
        {"largeClass", "teacher", true, false, false}, {"largeClass", "student", true, true, false},
        {"QMT", "teacher", true, false, false},        {"1vsN", "student", false, false, false},
    };
    for (const JoinAnswerCase &c : cases) {
        SCOPED_TRACE(std::string(c.category) + " " + c.joinerType + (c.sendEnabled ? " enabled" : ""));
        fresh();
        joinClass("teacher", "t9", c.category, c.sendEnabled);
        // Gives the session a state to keep; with none kept, the rows that expect it to be sent
        // again would have nothing to show. The first sending is cleared right after, so what is
        // recorded later is the reaction to the join.
        session->sendWorkingspace(1280, 720);
        sent.clear();
        QSignalSpy joined(session, &ImSession::signal_userJoined);
        QSignalSpy teacher(session, &ImSession::signal_teacherJoined);
        // A teacher joins as the class's teacher (t1).
        const QString joiner = QLatin1String(c.joinerType) == QLatin1String("teacher") ? "t1" : "x1";
        receive(QStringLiteral(R"({"api":"join","actorId":"%1","actorType":"%2"})").arg(joiner, c.joinerType), joiner);
        EXPECT_EQ(sentApis().contains("joinAck"), c.ack);
        EXPECT_EQ(sentApis().contains("workingspace"), c.stateResent);
        // Answer and state go to the joiner alone, not to the whole room.
        for (const Sent &item : sent)
            EXPECT_EQ(item.target, joiner);
        // The join is announced locally in every row, whether or not it is answered.
        EXPECT_EQ(joined.count(), 1);
        EXPECT_EQ(teacher.count(), QLatin1String(c.joinerType) == QLatin1String("teacher") ? 1 : 0);
    }
}

// A member's client may write another's id, or "teacher", into its own join or leave: a join, its
// answer and a leave count only from the member they name, as the carrier names the sender, and a
// leave in the teacher's name only from the class's teacher.
TEST_F(DefaultImSessionTest, AMemberJoinsAndLeavesOnlyForHimself)
{
    joinClass("student", "s1");
    QSignalSpy joined(session, &ImSession::signal_userJoined);
    QSignalSpy teacher(session, &ImSession::signal_teacherJoined);
    QSignalSpy acked(session, &ImSession::signal_userJoinedAck);
    QSignalSpy left(session, &ImSession::signal_userLeft);
    struct Case
    {
        const char *message;
        const char *sender;
        const char *dropLine; // empty: taken
    };
    // The first seven rows are dropped and the last six taken. s2's leave as a teacher comes from
    // s2 himself and still falls, since the class's teacher is t1. s4's join as a teacher is
    // taken, as it speaks for nobody else.
    const Case cases[] = {
        {R"({"api":"join","actorId":"t1","actorType":"teacher"})", "s2", "join of t1 not from that member, dropped: sender=s2"},
        {R"({"api":"join","actorId":"t1","actorType":"teacher"})", "", "join of t1 not from that member, dropped: sender="},
        {R"({"api":"join","actorId":"s3","actorType":"student"})", "s2", "join of s3 not from that member, dropped: sender=s2"},
        {R"({"api":"joinAck","actorId":"t1","actorType":"teacher"})", "s2", "joinAck of t1 not from that member, dropped: sender=s2"},
        {R"({"api":"leave","actorId":"t1","actorType":"teacher"})", "s2", "leave of t1 not from that member, dropped: sender=s2"},
        {R"({"api":"leave","actorId":"s3","actorType":"student"})", "", "leave of s3 not from that member, dropped: sender="},
        {R"({"api":"leave","actorId":"s2","actorType":"teacher"})", "s2", "teacher leave not from the class's teacher, dropped: sender=s2"},
        {R"({"api":"join","actorId":"t1","actorType":"teacher"})", "t1", ""},
        {R"({"api":"joinAck","actorId":"t1","actorType":"teacher"})", "t1", ""},
        {R"({"api":"join","actorId":"s3","actorType":"student"})", "s3", ""},
        // A member calling himself the teacher joins, but not as the class's teacher.
        {R"({"api":"join","actorId":"s4","actorType":"teacher"})", "s4", ""},
        {R"({"api":"leave","actorId":"s3","actorType":"student"})", "s3", ""},
        {R"({"api":"leave","actorId":"t1","actorType":"teacher"})", "t1", ""},
    };
    int taken = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.message) + " from " + c.sender);
        // The sum over the three signals must grow by one for a taken message and stand still for
        // a dropped one, so a message that raised two of them would fail as well.
        const int before = joined.count() + acked.count() + left.count();
        LogCapture log;
        receive(QString::fromUtf8(c.message), QString::fromUtf8(c.sender));
        const bool dropped = *c.dropLine != 0;
        if (dropped)
            EXPECT_TRUE(log.contains(QString::fromUtf8(c.dropLine)));
        else
            ++taken;
        EXPECT_EQ(joined.count() + acked.count() + left.count(), before + (dropped ? 0 : 1));
    }
    // Taken are three joins, one answer and two leaves. Guards the table itself: a drop line left
    // empty by mistake would change this number.
    EXPECT_EQ(taken, 6);
    // Raised for t1 and not for s4, although both joined with the type "teacher".
    EXPECT_EQ(teacher.count(), 1);
    ASSERT_EQ(left.count(), 2);
    // s3 left first, so the second entry is the teacher's leave.
    EXPECT_TRUE(left.at(1).at(0).toString().contains("\"t1\""));
}

// Documents and floating seats follow the teacher; only the teacher's client takes requests.
TEST_F(DefaultImSessionTest, DocumentCommandsReachAStudentOnlyFromTheTeacherOrAnAssistant)
{
    const QString openDoc = R"({"api":"onlineDoc","command":{"cmd":"openDoc"},"version":"1.0"})";
    joinClass("student", "s1");
    QSignalSpy docs(session, &ImSession::signal_onRecivedOnlineDocCmd);
    LogCapture log;
    receive(openDoc, "s2");
    // A sender the carrier does not name is treated like a stranger, not given the benefit of the
    // doubt.
    receive(openDoc);
    EXPECT_EQ(docs.count(), 0);
    EXPECT_TRUE(log.contains("onlineDoc not from the teacher, dropped: sender=s2"));
    receive(openDoc, "t1");
    EXPECT_EQ(docs.count(), 1);

    // The same command from the same student now meets the teacher's client, where it counts as a
    // request.
    fresh();
    joinClass("teacher", "t1");
    QSignalSpy requests(session, &ImSession::signal_onRecivedOnlineDocCmd);
    receive(openDoc, "s2");
    ASSERT_EQ(requests.count(), 1);
    // The request is handed on with its sender, so that a receiver can tell whose it is.
    EXPECT_EQ(requests.at(0).at(2).toString(), "s2");
}

TEST_F(DefaultImSessionTest, AnAwardPushCountsEveryTargetAndTheLastAward)
{
    joinClass("student", "s1");
    QSignalSpy each(session, &ImSession::signal_rewardCountChanged);
    QSignalSpy all(session, &ImSession::signal_classRewardCountChanged);
    ChannelSignals *channel = MsgChannelManager::instance()->getChannelSignals();
    ASSERT_NE(channel, nullptr);
    // Five elements, two of them usable. The 7 is no object, and the targets {"id":"s1"} and [1]
    // are no ids. The count "4" of s2 comes as a string and is still read as a number.
    emit channel->controlMessageReceived(
        2, R"({"data":[{"targetid":"s1","rcnt":3,"allrcnt":9,"currentcnt":1,"animation_id":"a1"},7,
                       {"targetid":{"id":"s1"},"rcnt":5,"currentcnt":5},{"targetid":[1],"rcnt":5},
                       {"targetid":"s2","rcnt":"4","currentcnt":2,"animation_id":"a2"}]})");
    // The elements whose target is no id are refused, each with its log line.
    ASSERT_EQ(each.count(), 2);
    // The arguments are the target, the current count 2 and the total 4, in that order.
    EXPECT_EQ(each.at(1), (QVariantList {"s2", 2, 4}));
    ASSERT_EQ(all.count(), 1);
    const auto counts = all.at(0).at(0).value<QHash<QString, int>>();
    // The counts are the rcnt of each target. The refused element with rcnt 5 that wraps s1 in an
    // object must not overwrite its 3.
    EXPECT_EQ(counts.value("s1"), 3);
    EXPECT_EQ(counts.value("s2"), 4);
    EXPECT_EQ(all.at(0).at(1).value<QList<QString>>(), (QList<QString> {"s1", "s2"}));
    // The current count and the animation come from the last accepted element: 2 and a2 of s2, not
    // 1 and a1 of s1.
    EXPECT_EQ(all.at(0).at(2).toInt(), 2);
    EXPECT_EQ(all.at(0).at(3).toString(), "a2");
}

// Before the session starts, or in an experience lesson, messages and award pushes change
// nothing and a join is not answered.
TEST_F(DefaultImSessionTest, NothingIsReceivedBeforeTheStartOrInAnExperienceLesson)
{
    // The two rows close the same gate for different reasons: the first session is never started,
    // the second is started in a lesson of type 2.
    const struct
    {
        const char *name;
        int lessonType;
        bool started;
    } cases[] = {{"not started", 1, false}, {"experience lesson", 2, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        // Built by hand, since the class needs a lessonType and the start must depend on the row.
        signIn(QStringLiteral("student"), QStringLiteral("s1"));
        enterClass({{"id", "c1"}, {"category", "1vsN"}, {"teacher_id", "t1"}, {"lessonType", c.lessonType}});
        context()->setConfigValue(QStringLiteral("streamSessionEnabledAfterJoinClass"), QStringLiteral("true"));
        session->open(QString());
        ASSERT_TRUE(session->join("s1", "S", "student", "app1", "room1"));
        if (c.started)
            session->startSession();
        sent.clear();
        QSignalSpy all(session, &ImSession::signal_messageReceived);
        QSignalSpy slide(session, &ImSession::signal_onSetSlideVisible);
        QSignalSpy joined(session, &ImSession::signal_userJoined);
        QSignalSpy rewards(session, &ImSession::signal_classRewardCountChanged);
        // Sent in the name of the class's teacher, so a refusal cannot be put down to the sender.
        receive(R"({"api":"setSlideVisible","visible":1})", "t1");
        receive(R"({"api":"join","actorId":"s2","actorType":"student"})", "s2");
        emit MsgChannelManager::instance()->getChannelSignals()->controlMessageReceived(
            2, R"({"data":[{"targetid":"s1","rcnt":1,"currentcnt":1}]})");
        // Not even the raw message is announced here, unlike after stopReceiving().
        EXPECT_EQ(all.count(), 0);
        EXPECT_EQ(slide.count(), 0);
        EXPECT_EQ(joined.count(), 0);
        EXPECT_EQ(rewards.count(), 0);
        EXPECT_TRUE(sent.isEmpty());
    }
}

// Without a current class the session joins and says so, but its join is not kept for later.
TEST_F(DefaultImSessionTest, AJoinWithoutAClassIsNeitherSentNorKept)
{
    signIn(QStringLiteral("student"), QStringLiteral("s1"));
    context()->setConfigValue(QStringLiteral("streamSessionEnabledAfterJoinClass"), QStringLiteral("true"));
    session->open(QString());
    QSignalSpy joined(session, &ImSession::signal_joined);
    ASSERT_TRUE(session->join("s1", "S", "student", "app1", "room1"));
    EXPECT_TRUE(session->isJoined());
    ASSERT_EQ(joined.count(), 1);
    EXPECT_EQ(joined.at(0).at(0).toString(), "room1");
    // The class is there only after the join. The two calls that follow are the triggers that
    // release a held join, so a kept one would have to show up now.
    enterClass({{"id", "c1"}, {"category", "1vsN"}, {"teacher_id", "t1"}});
    session->startSession();
    session->classStarted(true);
    EXPECT_FALSE(sentApis().contains("join"));
}

// A member's join and leave are reported under his id; a reset join says so.
TEST_F(DefaultImSessionTest, MemberJoinsAndLeavesAreReportedWithTheirId)
{
    joinClass("student", "s1");
    // Created after joinClass, so what was reported while this client joined is not among the
    // beacons.
    ReportBeacons beacons;
    // "reset" adds ",reset" to the reported text; the "rejoin" of s3 below adds nothing.
    receive(R"({"api":"join","actorId":"s2","actorType":"student","for":"reset"})", "s2");
    receive(R"({"api":"join","actorId":"s3","actorType":"student","for":"rejoin"})", "s3");
    receive(R"({"api":"leave","actorId":"s2","actorType":"student"})", "s2");
    const struct
    {
        const char *event;
        const char *data;
        const char *text;
    } expected[] = {{"join", "s2", "user-s2,reset"}, {"join", "s3", "user-s3"}, {"leave", "s2", "user-s2"}};
    QList<qortest::Beacon> reported = beacons.with("opt", "msg_recv");
    ASSERT_EQ(reported.size(), 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(reported.at(i).value("subopt"), expected[i].event);
        EXPECT_EQ(reported.at(i).value("data"), expected[i].data);
        // The extra field is percent-encoded in the beacon and has to be decoded before it is
        // compared.
        EXPECT_EQ(QUrl::fromPercentEncoding(reported.at(i).value("extra").toUtf8()), expected[i].text);
    }
}

// In a large class nobody is answered a join with the class state, so the teacher's start hands
// the kept states to the whole room, once.
TEST_F(DefaultImSessionTest, ALargeClassTeachersStartResendsTheKeptStatesToEveryoneOnce)
{
    const struct
    {
        const char *category;
        int resent;
    } cases[] = {{"largeClass", 1}, {"1vsN", 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.category);
        fresh();
        // Joined but not yet started, so the workingspace sent next becomes a kept state that the
        // start can hand out.
        joinClass("teacher", "t1", c.category, true, false);
        session->sendWorkingspace(1280, 720);
        sent.clear();
        QSignalSpy started(session, &ImSession::signal_sessionStarted);
        session->startSession();
        // A second start must change nothing: one started signal, one join and, in the large
        // class, one resend.
        session->startSession();
        EXPECT_EQ(started.count(), 1);
        EXPECT_EQ(sentApis().count("join"), 1);
        EXPECT_EQ(sentApis().count("workingspace"), c.resent);
        // An empty target means the whole room, for the join and the kept state alike.
        for (const Sent &item : sent)
            EXPECT_EQ(item.target, "");
    }
}

// Closing leaves the room and lets go of the carriers: a session opened again hears each
// message once.
TEST_F(DefaultImSessionTest, ClosingLeavesAndAReopenedSessionHearsEachMessageOnce)
{
    joinClass("student", "s1");
    sent.clear();
    QSignalSpy left(session, &ImSession::signal_left);
    QSignalSpy slide(session, &ImSession::signal_onSetSlideVisible);
    session->close();
    EXPECT_FALSE(session->isOpen());
    // close() sends the leave itself; a caller need not call leave() first.
    EXPECT_EQ(sentApis(), QStringList {"leave"});
    ASSERT_EQ(left.count(), 1);
    EXPECT_EQ(left.at(0).at(0).toString(), "room1");

    session->open(QString());
    ASSERT_TRUE(session->join("s1", "S", "student", "app1", "room1"));
    session->startSession();
    receive(R"({"api":"setSlideVisible","visible":1})", "t1");
    // If closing left the old connection in place, opening again would add a second one and this
    // would count 2.
    EXPECT_EQ(slide.count(), 1);
}

// Received texts reach the log cut and escaped: a line end cannot start a forged line.
TEST_F(DefaultImSessionTest, ReceivedTextsCannotBreakTheirLogLines)
{
    // The \n in these raw literals is a JSON escape, which becomes a real line end once the
    // message is parsed. That parsed value is what the log has to escape again.
    joinClass("student", "s1");
    LogCapture log;
    receive(R"({"api":"streamctrl","command":{"status":true},"version":"1\nforged"})", "t1");
    receive(R"({"api":"redPacket","command":{"id":"p1"},"version":"2\nforged"})", "t1");
    emit MsgChannelManager::instance()->getChannelSignals()->controlMessageReceived(
        2, R"({"data":[{"targetid":"s2\nforged","rcnt":1,"currentcnt":1}]})");
    // Each expected text holds a backslash and an n as two characters, so a real line end in the
    // log would not match.
    const char *const lines[] = {" version:1\\nforged status:true", " version:2\\nforged",
                                 "targetid=s2\\nforged,allcnt="};
    for (const char *line : lines) {
        SCOPED_TRACE(line);
        EXPECT_TRUE(log.contains(line));
    }
}

// Writes every callback into one list, with its kind in front, so a test can compare the order
// between different callbacks and not just their number.
class RecordingTool : public ImSessionToolBase
{
public:
    explicit RecordingTool(QString api) : m_api(std::move(api)) { }
    QString apiName() const override { return m_api; }
    void dealRecvMessage(const QString &message, const QString &senderId) override
    {
        events << "msg:" + message + " from " + senderId;
    }
    void onStudentJoined(const QString &id, const QString &name) override { events << "student:" + id + "/" + name; }
    void onTeacherJoined(const QString &id, const QString &name) override { events << "teacher:" + id + "/" + name; }
    void onTeacherLeft(const QString &id) override { events << "teacherLeft:" + id; }
    void onStudentLeft(const QString &id) override { events << "studentLeft:" + id; }
    void onSyncStateRequest(const QString &id) override { events << "sync:" + id; }

    QStringList events;

private:
    // Tools are registered under this name, so two with the same one compete for a single place.
    QString m_api;
};

TEST_F(DefaultImSessionTest, ToolSessionsHearTheirApiAndTheRoomOnALaterTurn)
{
    joinClass("teacher", "t1");
    RecordingTool first("noteBoard");
    RecordingTool second("noteBoard");
    session->registerToolSession(&first);
    session->registerToolSession(&second); // replaces the first
    QSignalSpy unknown(session, &ImSession::signal_onRecievedUnKnownCmd);

    const QString note = R"({"api":"noteBoard","x":1})";
    receive(note, "s3");
    receive(R"({"api":"join","actorId":"a1","actorType":"assistant","actorName":"A"})", "a1");
    receive(R"({"api":"join","actorId":"s2","actorType":"student","actorName":"S"})", "s2");
    receive(R"({"api":"leave","actorId":"t1","actorType":"teacher"})", "t1");
    // With an empty "from" and no sender named by the carrier, the "userid" decides who is
    // answered. The next request has neither and is answered to nobody.
    receive(R"({"api":"reqsyncstate","command":{"cmd":"sync","from":"","userid":"s2"},"version":"1.0"})");
    receive(R"({"api":"reqsyncstate","command":{"cmd":"sync"},"version":"1.0"})");
    // A request naming another student is answered to the member who sent it.
    receive(R"({"api":"reqsyncstate","command":{"cmd":"sync","from":"s2","userid":"s2"},"version":"1.0"})", "s9");
    EXPECT_TRUE(second.events.isEmpty()); // deferred
    // The api of a registered tool no longer counts as unknown, even though the tool itself has
    // not been called yet.
    EXPECT_EQ(unknown.count(), 0);
    // Seven messages give five events: the assistant's join is passed to no tool callback, and the
    // request without any id is dropped.
    ASSERT_TRUE(qortest::waitUntil([&] { return second.events.size() == 5; }));
    EXPECT_EQ(second.events, (QStringList {"msg:" + note + " from s3", "student:s2/S", "teacherLeft:t1", "sync:s2",
                                           "sync:s9"}));
    EXPECT_TRUE(first.events.isEmpty());

    session->unregisterToolSession(&first); // removes the entry whatever it holds
    receive(note);
    // Unregistering the first tool also took out the second, which held the place, so the message
    // falls back to the unknown signal. That one comes at once, without waiting.
    ASSERT_EQ(unknown.count(), 1);
    EXPECT_EQ(unknown.at(0).at(0).toString(), "noteBoard");
}

TEST_F(DefaultImSessionTest, EveryToolHearsATeachersJoinAndAnAnswerAfterTheSessionHandledThem)
{
    joinClass("student", "s1");
    RecordingTool notes("noteBoard");
    RecordingTool pages("jspenetrate");
    session->registerToolSession(&notes);
    session->registerToolSession(&pages);
    // What each tool had heard when the session announced the join itself.
    QList<int> heardAtAnnouncement;
    // Context of the connection: it ends with this test, not with the session.
    QObject witness;
    QObject::connect(session, &ImSession::signal_userJoined, &witness,
                     [&] { heardAtAnnouncement << notes.events.size() + pages.events.size(); });
    receive(R"({"api":"join","actorId":"t1","actorType":"teacher","actorName":"T"})", "t1");
    receive(R"({"api":"joinAck","actorId":"s2","actorType":"student","actorName":"S"})", "s2");
    // The one entry comes from t1's join, as the answer of s2 does not raise signal_userJoined. It
    // is 0 because the session announces a join before the tools hear of it.
    EXPECT_EQ(heardAtAnnouncement, QList<int> {0});
    // A student's answer reaches the tools in the same form as a student's join would.
    const QStringList expected = {"teacher:t1/T", "student:s2/S"};
    ASSERT_TRUE(qortest::waitUntil([&] { return notes.events.size() == 2 && pages.events.size() == 2; }));
    EXPECT_EQ(notes.events, expected);
    EXPECT_EQ(pages.events, expected);
    // The tools live on the stack while the session goes on, so it must forget them before they
    // are destroyed.
    session->unregisterToolSession(&notes);
    session->unregisterToolSession(&pages);
}

// A member who calls himself a teacher in his join or answer is no teacher to the tools.
TEST_F(DefaultImSessionTest, ToolsHearOnlyTheClassTeacherAsTheTeacher)
{
    const QStringList forged = {
        R"({"api":"join","actorId":"s2","actorType":"teacher","actorName":"S"})",
        R"({"api":"joinAck","actorId":"s2","actorType":"teacher","actorName":"S"})",
    };
    joinClass("student", "s1");
    for (const QString &message : forged) {
        SCOPED_TRACE(message.toStdString());
        // A new tool for each message, so the events of the first round cannot satisfy the wait in
        // the second.
        RecordingTool notes("noteBoard");
        session->registerToolSession(&notes);
        receive(message, "s2");
        // The class's teacher's own answer shows the forged one's turn has passed.
        receive(R"({"api":"joinAck","actorId":"t1","actorType":"teacher","actorName":"T"})", "t1");
        ASSERT_TRUE(qortest::waitUntil([&] { return !notes.events.isEmpty(); }));
        // Had the forged message been believed, "teacher:s2/S" would stand before this entry. The
        // equality also shows that s2 is not passed on as a student instead.
        EXPECT_EQ(notes.events, QStringList {"teacher:t1/T"});
        session->unregisterToolSession(&notes);
    }
}

// A large class answers no late joiner's state request: its tools are not asked either.
TEST_F(DefaultImSessionTest, TheLargeClassAsksNoToolForTheState)
{
    joinClass("teacher", "t1", "largeClass");
    RecordingTool notes("noteBoard");
    session->registerToolSession(&notes);
    receive(R"({"api":"reqsyncstate","command":{"cmd":"sync","from":"s2"},"version":"1.0"})", "s2");
    // A later message of its own api shows the request's turn has passed.
    receive(R"({"api":"noteBoard"})", "t1");
    ASSERT_TRUE(qortest::waitUntil([&] { return !notes.events.isEmpty(); }));
    // Tool events keep the order in which the messages came, so a "sync:s2" would have to stand
    // before this message.
    EXPECT_EQ(notes.events, QStringList {R"(msg:{"api":"noteBoard"} from t1)"});
    session->unregisterToolSession(&notes);
}

TEST_F(DefaultImSessionTest, ADeletedToolSessionMissesItsPostedMessage)
{
    // Deliveries go to a list that outlives the tools.
    struct ListTool : RecordingTool
    {
        ListTool(QString api, QStringList *delivered) : RecordingTool(std::move(api)), delivered(delivered) {}
        void dealRecvMessage(const QString &message, const QString &senderId) override
        {
            delivered->append(apiName() + ": " + message + " from " + senderId);
        }
        // Not owned: it points to a list of the test that is declared before the tools and so
        // outlives them.
        QStringList *delivered;
    };
    QStringList delivered;
    joinClass("student", "s1");
    // On the heap, so that the tool can be destroyed while its message is still waiting to be
    // delivered.
    auto *tool = new ListTool("jspenetrate", &delivered);
    session->registerToolSession(tool);
    receive(R"({"api":"jspenetrate"})");
    // Unregistering stops later messages but not the one already posted; that one has to be lost
    // with the tool.
    session->unregisterToolSession(tool);
    delete tool;
    // A live tool's message, received after, is delivered after the dropped one would have been.
    ListTool witness("noteBoard", &delivered);
    session->registerToolSession(&witness);
    receive(R"({"api":"noteBoard"})");
    ASSERT_TRUE(qortest::waitUntil([&] { return !delivered.isEmpty(); }));
    // The size is checked before the content, and the failure text lists every delivery, so a late
    // one to the deleted tool can be seen by its api name.
    ASSERT_EQ(delivered.size(), 1) << delivered.join(" | ").toStdString();
    EXPECT_TRUE(delivered.first().startsWith("noteBoard: ")) << delivered.first().toStdString();
    session->unregisterToolSession(&witness);
}

TEST_F(DefaultImSessionTest, TheNoteBoardAnswersAStateRequestWithItsSignal)
{
    ImSessionNoteBoard board;
    QSignalSpy sync(&board, &ImSessionNoteBoard::signal_syncNoteState);
    // Called on the board directly, without a session. The signal still comes on a later turn,
    // hence the wait.
    board.notifySyncStateRequest("s5");
    ASSERT_TRUE(qortest::waitUntil([&] { return sync.count() == 1; }));
    EXPECT_EQ(sync.at(0).at(0).toString(), "s5");
    // The name under which the session finds the board when a message with this api arrives.
    EXPECT_EQ(board.apiName(), "noteBoard");
}

} // namespace
