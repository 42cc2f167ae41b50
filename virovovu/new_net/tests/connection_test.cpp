/*
 * Runs RoomMessageService against a test server over loopback sockets and checks the life of the
 * link: entering, refusal, keep-alive, loss and return, leaving, and relays between two members.
 * ConnectionTest holds one service with signal spies on it; its tests act on the server or the
 * service, then wait until a spy or the server's frame log shows the effect. TwoMemberTest puts a
 * teacher and a student in one room and logs what each receives. Where a test claims that the
 * service stays silent, a second client's keep-alives measure the time to watch.
 */
#include "NetTestSupport.h"

#include "TestSupport.h"
#include "WhiteboardServer.h"
#include "interface/VirovovuInterface.h"
#include "new_net/MessageFactory.h"
#include "new_net/PatchedMouseMsg.h"
#include "new_net/RoomMessageService.h"
#include "new_net/RoomMsg.h"
#include "new_net/VirovovuMouseMsg.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

#include "interface/tests/NullRoomNotify.h"

#include <gtest/gtest.h>

using qortest::waitUntil;

namespace {

// Keeps the bytes handed over for recording, so that a test can compare them with what the server
// received.
class Recorder : public NullRoomNotify
{
public:
    void onRecordMessage(const QByteArray &data) override { recorded.append(data); }

    QList<QByteArray> recorded;
};

// Keep-alive and reconnection run at this period in the tests instead of 5000 ms.
constexpr int FastIntervalMs = 40;

class ConnectionTest : public ::testing::Test
{
protected:
    // The spies attach before any test calls enterRoom, so they also catch signals emitted inside
    // that call. They need a finished service, which the member order below gives.
    ConnectionTest()
        : completed(&service, &net::RoomMessageService::onEnterRoomCompleted),
          errors(&service, &net::RoomMessageService::OnRoomErrorInfo),
          exited(&service, &net::RoomMessageService::OnRoomExited),
          disconnected(&service, &net::RoomMessageService::notifyDisconnection),
          reconnected(&service, &net::RoomMessageService::notifyReConnection),
          received(&service, &net::RoomMessageService::OnMessageReceived)
    {
    }

    void SetUp() override
    {
        // A fatal failure in SetUp makes googletest skip the test body, so no test runs without a
        // server.
        ASSERT_TRUE(server.start());
        service.connection()->setKeepAliveInterval(FastIntervalMs);
    }

    // Waits for the handshake's outcome, whichever it is: true means that a completion was
    // signalled, not that the room was entered. Argument 2 of the signal tells success from
    // refusal.
    bool enter(int role = Virovovu::RoleTeacher, int userId = 1)
    {
        // Counting from the present number keeps a second enter in the same test from passing on
        // the first one's signal.
        const int before = completed.count();
        service.enterRoom(QStringLiteral("127.0.0.1"), server.port(), QStringLiteral("room-1"), role, 1, userId);
        return waitUntil([&] { return completed.count() > before; });
    }
    // The texts in the order they were emitted, with repeated and empty ones kept, so first() is
    // the earliest report.
    QStringList errorTexts() const
    {
        QStringList texts;
        for (const QList<QVariant> &args : errors)
            texts.append(args.at(0).toString());
        return texts;
    }
    // The frames the server receives while a second member, entered on its own connection with
    // the same keep-alive period, sends `ticks` keep-alives: by then the service under test had
    // as many keep-alive ticks of its own. Frames of other senders than the witness are the
    // service's.
    QList<qortest::WhiteboardServer::Frame> framesDuringTicks(int ticks)
    {
        // Must differ from the user ids the tests give the service, because the filter below tells
        // senders apart by this id alone.
        constexpr int WitnessId = 99;
        net::RoomMessageService witness;
        witness.connection()->setKeepAliveInterval(FastIntervalMs);
        QSignalSpy entered(&witness, &net::RoomMessageService::onEnterRoomCompleted);
        // A room of its own keeps the witness out of the member list of room-1.
        witness.enterRoom(QStringLiteral("127.0.0.1"), server.port(), QStringLiteral("room-w"), Virovovu::RoleTeacher,
                          1, WitnessId);
        // EXPECT and not ASSERT, because ASSERT returns without a value and does not compile in a
        // function that has a result.
        EXPECT_TRUE(waitUntil([&] { return entered.count() > 0; }));
        // Forgets what arrived earlier in the test, so only frames sent while the ticks run are
        // judged.
        server.clearReceived();
        // With 4 ticks at 40 ms this takes about 160 ms.
        EXPECT_TRUE(waitUntil([&] { return server.receivedCount(net::cmd::KeepAlive, WitnessId) >= ticks; }));
        QList<qortest::WhiteboardServer::Frame> others;
        for (const auto &frame : server.received())
            if (frame.userId != WitnessId)
                others.append(frame);
        // The server may still count this connection when the function returns, so a test that
        // looks at connectionCount() afterwards waits for it to fall to 0.
        witness.leaveRoom();
        return others;
    }
    // Argument 0 of OnMessageReceived is the command id. The search covers what came since the spy
    // was last cleared.
    bool receivedId(int id) const
    {
        for (const QList<QVariant> &args : received)
            if (args.at(0).toInt() == id)
                return true;
        return false;
    }

    // Members are destroyed in reverse order: the spies go first, then the service, and the server
    // last, so the service never outlives its peer.
    qortest::WhiteboardServer server;
    net::RoomMessageService service;
    QSignalSpy completed;
    QSignalSpy errors;
    QSignalSpy exited;
    QSignalSpy disconnected;
    QSignalSpy reconnected;
    QSignalSpy received;
};

} // namespace

TEST_F(ConnectionTest, HandshakeEntersTheRoomWithTheServersPermissions)
{
    ASSERT_TRUE(enter());
    const QList<QVariant> args = completed.first();
    EXPECT_EQ(args.at(0).toString(), QStringLiteral("room-1"));
    EXPECT_EQ(args.at(1).toInt(), 1);
    EXPECT_TRUE(args.at(2).toBool());
    EXPECT_FALSE(args.at(3).toBool());
    // The same 3 that the permission map below holds for user 1.
    EXPECT_EQ(args.at(4).toInt(), 3);
    EXPECT_EQ(service.connection()->state(), net::RoomConnection::InRoom);
    EXPECT_EQ(service.userPermissions(), (QMap<int, int>{{1, 3}}));
    EXPECT_EQ(server.members(QStringLiteral("room-1")), QList<int>{1});
    // A first handshake counts as an entry, so the reconnection signal stays silent.
    EXPECT_EQ(reconnected.count(), 0);
    // The first frame on the connection is the handshake.
    EXPECT_EQ(server.received().first().commandId, net::cmd::EnterRoom);
}

TEST_F(ConnectionTest, AddTeacherKeepsAPermissionTheServerGave)
{
    // Set before the enter, because the permission reaches the service with the handshake's
    // answer.
    server.setStudentPermission(1);
    ASSERT_TRUE(enter(Virovovu::RoleStudent, 9));
    service.addTeacher(9);
    EXPECT_EQ(service.userPermissions().value(9), 1);
}

TEST_F(ConnectionTest, RefusedHandshakeReportsTheReasonAndClosesTheLink)
{
    // Code 2 is tested here with its consequences; EnterResultTextsByCode covers 1, 3, 4 and an
    // unlisted code.
    server.setEnterResult(2);
    ASSERT_TRUE(enter());
    EXPECT_FALSE(completed.first().at(2).toBool());
    // The reason is reported before this general error, so waiting for the later text makes sure
    // that first() below finds the reason.
    ASSERT_TRUE(waitUntil([&] { return errorTexts().contains(QStringLiteral("SocketError:handshake failed.")); }));
    EXPECT_EQ(errorTexts().first(), QStringLiteral("EnterRoom result:teacher is existed"));
    ASSERT_FALSE(exited.isEmpty());
    EXPECT_EQ(exited.last().at(0).value<net::RoomExitReason>(), net::ExitAfterFailure);
    // A stopped link does not repeat the refused handshake at the next keep-alive tick.
    EXPECT_TRUE(service.connection()->isStopped());
}

TEST_F(ConnectionTest, EnterResultTextsByCode)
{
    // 9 has no text of its own and gets the general one.
    const QPair<int, QString> cases[] = {
        {1, QStringLiteral("EnterRoom result:room is full")},
        {3, QStringLiteral("EnterRoom result:reenter room")},
        {4, QStringLiteral("EnterRoom result:room is all used")},
        {9, QStringLiteral("EnterRoom result error,other error")},
    };
    // Each code gets its own server and service, since a refusal stops the link and would carry
    // over into the next case.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.first);
        qortest::WhiteboardServer refusing;
        ASSERT_TRUE(refusing.start());
        refusing.setEnterResult(c.first);
        net::RoomMessageService fresh;
        QSignalSpy texts(&fresh, &net::RoomMessageService::OnRoomErrorInfo);
        QSignalSpy done(&fresh, &net::RoomMessageService::onEnterRoomCompleted);
        fresh.enterRoom(QStringLiteral("127.0.0.1"), refusing.port(), QStringLiteral("r"), 2, 1, 5);
        ASSERT_TRUE(waitUntil([&] { return done.count() == 1; }));
        ASSERT_FALSE(texts.isEmpty());
        EXPECT_EQ(texts.first().at(0).toString(), c.second);
    }
}

TEST_F(ConnectionTest, EnterResultUnderAnotherSerialChangesNothing)
{
    // With the server silent, the link stays in the handshake and the ack made below is the only
    // one.
    server.setAnswerEnter(false);
    service.enterRoom(QStringLiteral("127.0.0.1"), server.port(), QStringLiteral("room-1"), 1, 1, 1);
    ASSERT_TRUE(waitUntil([&] { return server.receivedCount(net::cmd::EnterRoom) == 1; }));
    const quint32 serial = server.received(net::cmd::EnterRoom).first().serialId;
    net::MessagePtr ack = net::createVirovovuMessage(net::cmd::EnterRoomAck);
    // The ack's result is left at its default 0, which means entered. Only the serial, 100 away
    // from the request's, keeps it from completing the enter.
    ack->setSerialId(serial + 100);
    service.dispatchMessage(net::cmd::EnterRoomAck, ack);
    EXPECT_EQ(completed.count(), 0);
    EXPECT_EQ(service.connection()->state(), net::RoomConnection::Handshaking);
}

TEST_F(ConnectionTest, EnterWhileInTheRoomIsRefusedAndKeepsOnlyTheHost)
{
    ASSERT_TRUE(enter());
    // Capturing starts after the first enter, so the text can come only from the refused one.
    qortest::LogCapture log;
    EXPECT_FALSE(service.enterRoom(QStringLiteral("other-host"), 1, QStringLiteral("room-2"), 1, 1, 1));
    EXPECT_TRUE(log.contains(QStringLiteral("have enteredRoom=4,roomhost=127.0.0.1")));
    EXPECT_EQ(service.connection()->state(), net::RoomConnection::InRoom);
}

TEST_F(ConnectionTest, KeepAliveTickBeforeTheFirstEnterDoesNotBlockIt)
{
    EXPECT_TRUE(framesDuringTicks(4).isEmpty());
    // Ticks before the first enter must leave the state at Idle; a connect begun by a tick would
    // stand in the way of the enter below.
    EXPECT_EQ(service.connection()->state(), net::RoomConnection::Idle);
    ASSERT_TRUE(waitUntil([&] { return server.connectionCount() == 0; })); // the witness's went
    ASSERT_TRUE(enter());
    EXPECT_TRUE(completed.first().at(2).toBool());
    // Once in the room the keep-alive goes out.
    EXPECT_TRUE(waitUntil([&] { return server.receivedCount(net::cmd::KeepAlive) > 0; }));
}

TEST_F(ConnectionTest, OfflineServiceSendsNoKeepAlive)
{
    ASSERT_TRUE(enter());
    service.setOnline(false);
    EXPECT_TRUE(framesDuringTicks(4).isEmpty());
    // 0 is the result of a send that was not made;
    // SentStrokesAreRecordedAsSentAndStaticTrafficIsNot expects more than 0 from one that was.
    EXPECT_EQ(service.messageSender()->sendMessage(QSharedPointer<net::VirovovuMouseMsg>::create(), true, false), 0);
}

TEST_F(ConnectionTest, DroppedLinkReconnectsAndTheSecondHandshakeIsAReconnection)
{
    ASSERT_TRUE(enter());
    server.dropConnection(1);
    ASSERT_TRUE(waitUntil([&] { return !disconnected.isEmpty(); }));
    EXPECT_EQ(exited.first().at(0).value<net::RoomExitReason>(), net::ExitSocketError);
    EXPECT_TRUE(errorTexts().contains(QStringLiteral("SOCKET ERROR: Remote host closed")));
    ASSERT_TRUE(waitUntil([&] { return reconnected.count() == 1; }));
    EXPECT_TRUE(errorTexts().contains(QStringLiteral("Reconnecting...")));
    // The count runs on across connections: one handshake for the entry, one for the return.
    EXPECT_EQ(service.connection()->handshakeCount(), 2);
    // User 1 is listed once, so the dropped connection has not stayed behind as a second member.
    EXPECT_EQ(server.members(QStringLiteral("room-1")), QList<int>{1});
}

// A way back the server holds unanswered keeps the link in the handshake until that connection
// is dropped too; the next attempt then enters again.
TEST_F(ConnectionTest, HeldReconnectionLeftByADropEntersOnTheNextAttempt)
{
    ASSERT_TRUE(enter());
    // Switched off before the drop, because a tick may bring the next handshake within 40 ms of
    // it.
    server.setAnswerEnter(false);
    server.dropConnection(1);
    ASSERT_TRUE(waitUntil([&] { return server.receivedCount(net::cmd::EnterRoom) == 2; }));
    EXPECT_EQ(service.connection()->state(), net::RoomConnection::Handshaking);
    server.setAnswerEnter(true);
    server.dropConnection(1);
    ASSERT_TRUE(waitUntil([&] { return reconnected.count() == 1; }));
    // The entry, the held handshake and the answered one make three.
    EXPECT_EQ(server.receivedCount(net::cmd::EnterRoom), 3);
    EXPECT_EQ(server.members(QStringLiteral("room-1")), QList<int>{1});
}

TEST_F(ConnectionTest, LoggedInElsewhereStopsKeepAliveAndReconnection)
{
    ASSERT_TRUE(enter());
    server.sendLoggedInElsewhere(1);
    ASSERT_TRUE(waitUntil([&] { return errorTexts().contains(QStringLiteral("user logining in other place")); }));
    EXPECT_TRUE(service.connection()->isStopped());
    // Shows that the service's own link is closed, before the witness opens another connection to
    // the server.
    ASSERT_TRUE(waitUntil([&] { return server.connectionCount() == 0; }));
    EXPECT_TRUE(framesDuringTicks(5).isEmpty()); // neither keep-alive nor a new handshake
    // Waits once more for the witness's connection to go; after that none may be left.
    EXPECT_TRUE(waitUntil([&] { return server.connectionCount() == 0; }));
}

TEST_F(ConnectionTest, RefusedConnectionIsASocketError)
{
    // Listening and closing again yields a port that was free a moment ago and has no listener, so
    // a connect to it is refused.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();
    service.enterRoom(QStringLiteral("127.0.0.1"), port, QStringLiteral("r"), 1, 1, 1);
    ASSERT_TRUE(waitUntil([&] { return !exited.isEmpty(); }));
    EXPECT_EQ(exited.first().at(0).value<net::RoomExitReason>(), net::ExitSocketError);
    EXPECT_EQ(errorTexts().first(), QStringLiteral("SOCKET ERROR: Connection refused"));
    EXPECT_FALSE(disconnected.isEmpty());
}

TEST_F(ConnectionTest, OtherSocketErrorsReportAnEmptyText)
{
    // Calls the handler directly, with no failing socket needed. The error signal is still emitted
    // once, only without a text.
    service.connection()->connectionError_Handler(QAbstractSocket::SocketTimeoutError);
    ASSERT_EQ(errors.count(), 1);
    EXPECT_TRUE(errors.first().at(0).toString().isEmpty());
}

TEST_F(ConnectionTest, UnresolvableHostIsReportedAfterThreeLookups)
{
    qortest::LogCapture log;
    EXPECT_FALSE(service.enterRoom(QString(), 0, QStringLiteral("r"), 1, 1, 1));
    // Counted without waiting, so the three lookups must all run inside the enterRoom call.
    EXPECT_EQ(log.messages().filter(QStringLiteral("server address dns getter failed and retry later.")).size(), 3);
    EXPECT_EQ(errorTexts(), QStringList{QStringLiteral("server address dns parse error")});
    // The call returned false, yet the attempt stays open.
    // LeavingDuringAFailedLookupStopsTheRetriesAndFreesTheNextEnter shows how a leave ends it.
    EXPECT_EQ(service.connection()->state(), net::RoomConnection::Connecting);
}

// A connect to another server name looks that name up: the address found for the previous name
// would take the room to the wrong server.
TEST_F(ConnectionTest, EnterUnderANewHostNameConnectsToThatHost)
{
    service.connection()->setKeepAliveEnabled(false); // no reconnection to the first host meanwhile
    // The server listens on 127.0.0.1 only, so the same port elsewhere on the loopback refuses.
    ASSERT_TRUE(service.enterRoom(QStringLiteral("127.0.0.2"), server.port(), QStringLiteral("room-1"), 1, 1, 1));
    ASSERT_TRUE(waitUntil([&] { return service.connection()->state() == net::RoomConnection::Failed; }));
    EXPECT_TRUE(errorTexts().contains(QStringLiteral("SOCKET ERROR: Connection refused")));

    // The port is the same as before and only the host name differs, so an address kept from the
    // first attempt would be refused again. This also shows that an enter is taken from Failed.
    ASSERT_TRUE(enter());
    EXPECT_TRUE(completed.last().at(2).toBool());
    EXPECT_EQ(service.connection()->state(), net::RoomConnection::InRoom);
}

// Leaving while the host lookup keeps failing ends the attempt: no keep-alive tick looks the host
// up again, and the next enter is taken.
TEST_F(ConnectionTest, LeavingDuringAFailedLookupStopsTheRetriesAndFreesTheNextEnter)
{
    ASSERT_FALSE(service.enterRoom(QString(), 0, QStringLiteral("r"), 1, 1, 1));
    EXPECT_TRUE(service.leaveRoom());
    EXPECT_TRUE(service.connection()->isStopped());
    EXPECT_EQ(service.connection()->state(), net::RoomConnection::Left);

    // Begins after the failing enter, whose own three lookup messages would otherwise be found
    // below.
    qortest::LogCapture log;
    EXPECT_TRUE(framesDuringTicks(4).isEmpty());
    EXPECT_FALSE(log.contains(QStringLiteral("server address dns getter failed and retry later.")));
    // A send could also set off a new attempt. The result 0 and the missing retry text show that
    // after a leave it does not.
    EXPECT_EQ(service.messageSender()->sendMessage(QSharedPointer<net::VirovovuMouseMsg>::create(), true, false), 0);
    EXPECT_FALSE(log.contains(QStringLiteral("Retry connecting...")));

    // The leave ends only that attempt: the same service object can enter a room again.
    ASSERT_TRUE(enter());
    EXPECT_TRUE(completed.last().at(2).toBool());
}

// A leave while a dropped link waits for its reconnection ends the room: no later attempt enters
// it again.
TEST_F(ConnectionTest, LeavingWhileTheLinkIsDownStopsTheReconnection)
{
    ASSERT_TRUE(enter());
    service.connection()->setKeepAliveEnabled(false); // no reconnection before the leave
    server.dropConnection(1);
    ASSERT_TRUE(waitUntil([&] { return service.connection()->state() == net::RoomConnection::Idle; }));
    EXPECT_TRUE(service.leaveRoom());
    EXPECT_TRUE(service.connection()->isStopped());

    // Ticks run again so that a reconnection which survived the leave would show itself. With
    // keep-alive still off, the empty frame list would prove nothing.
    service.connection()->setKeepAliveEnabled(true);
    EXPECT_TRUE(framesDuringTicks(4).isEmpty());
    // The state stays Idle, while a leave during a failed lookup ends in Left.
    EXPECT_EQ(service.connection()->state(), net::RoomConnection::Idle);
    EXPECT_EQ(reconnected.count(), 0);
}

TEST_F(ConnectionTest, TruncatedFrameIsDroppedWhenTheLinkCloses)
{
    ASSERT_TRUE(enter());
    received.clear();
    server.sendTruncatedFrame(1);
    ASSERT_TRUE(waitUntil([&] { return !disconnected.isEmpty(); }));
    EXPECT_FALSE(receivedId(net::cmd::VirovovuMouseNotify));
    // The answer to the new handshake is read correctly, which bytes left over from the cut frame
    // would prevent.
    ASSERT_TRUE(waitUntil([&] { return reconnected.count() == 1; }));
}

TEST_F(ConnectionTest, BadLengthIsSkippedAndTheNextFrameRead)
{
    ASSERT_TRUE(enter());
    qortest::LogCapture log;
    // A length of 2 is less than the length field and command id need, so it cannot be a frame. It
    // is skipped on the open link, while a length above the limit closes it.
    server.sendBadLengthFrame(1, 2);
    ASSERT_TRUE(waitUntil([&] { return receivedId(net::cmd::PintSyn); }));
    EXPECT_TRUE(log.contains(QStringLiteral("Bad Message")));
    EXPECT_EQ(service.connection()->state(), net::RoomConnection::InRoom);
}

TEST_F(ConnectionTest, OversizedFrameClosesTheLinkAndReconnects)
{
    ASSERT_TRUE(enter());
    // One above the limit, so the test sits right at the edge.
    server.sendBadLengthFrame(1, net::MaxFrameLength + 1);
    ASSERT_TRUE(waitUntil([&] { return !disconnected.isEmpty(); }));
    // The same reason as when the peer drops the link, and the same reconnection follows.
    EXPECT_EQ(exited.first().at(0).value<net::RoomExitReason>(), net::ExitSocketError);
    ASSERT_TRUE(waitUntil([&] { return reconnected.count() == 1; }));
}

TEST_F(ConnectionTest, SentStrokesAreRecordedAsSentAndStaticTrafficIsNot)
{
    Recorder recorder;
    service.setNotifyCallBack(&recorder);
    ASSERT_TRUE(enter());
    // Drops whatever the enter recorded, so that the count below is the stroke's alone.
    recorder.recorded.clear();
    auto stroke = QSharedPointer<net::VirovovuMouseMsg>::create();
    // The command type stays at its default 0, which is the type that writes a brush record.
    stroke->setBrush(std::make_unique<BrushData>());
    ASSERT_GT(service.messageSender()->sendMessage(stroke, true, false), 0);
    ASSERT_TRUE(waitUntil([&] { return server.receivedCount(net::cmd::VirovovuMouse) == 1; }));
    ASSERT_EQ(recorder.recorded.size(), 1);
    // The bytes must match the received frame exactly, header and serial id included.
    EXPECT_EQ(recorder.recorded.first(), server.received(net::cmd::VirovovuMouse).first().bytes);

    recorder.recorded.clear();
    // The last argument is true here and was false for the stroke; this send leaves nothing in the
    // recorder.
    service.messageSender()->sendMessage(QSharedPointer<net::S2C_RequestPatchedMouseMsgAck>::create(), true, true);
    EXPECT_TRUE(recorder.recorded.isEmpty());
    // The recorder ends with this function while the service lives on in the fixture, so its
    // pointer must be taken back.
    service.setNotifyCallBack(nullptr);
}

TEST_F(ConnectionTest, LeavingOutsideTheRoomSendsNoExitButStops)
{
    server.setAnswerEnter(false);
    service.enterRoom(QStringLiteral("127.0.0.1"), server.port(), QStringLiteral("room-1"), 1, 1, 1);
    ASSERT_TRUE(waitUntil([&] { return server.receivedCount(net::cmd::EnterRoom) == 1; }));
    EXPECT_TRUE(service.connection()->leaveRoomInternal());
    EXPECT_TRUE(service.connection()->isStopped());
    ASSERT_TRUE(waitUntil([&] { return server.connectionCount() == 0; }));
    // Checked only once the connection is gone: TCP keeps order, so an exit message sent before
    // the close would have arrived by now.
    EXPECT_EQ(server.receivedCount(net::cmd::ExitRoom), 0);
}

TEST_F(ConnectionTest, LeaveAndDestroyAreAcknowledged)
{
    ASSERT_TRUE(enter());
    QSignalSpy destroyed(&service, &net::RoomMessageService::OnDestoryRoom);
    // 7 differs from the default 0, so seeing it in the signal proves that the result came from
    // the server's answer.
    server.setDestroyResult(7);
    service.destroyRoom();
    ASSERT_TRUE(waitUntil([&] { return destroyed.count() == 1; }));
    EXPECT_EQ(destroyed.first().at(0).toInt(), 7);
    EXPECT_EQ(destroyed.first().at(1).toString(), QStringLiteral("room-1"));

    // Destroying the room leaves the link up, and the leave below still sends its exit message.
    // Clearing the spy makes sure that the exit seen next belongs to that leave.
    exited.clear();
    service.leaveRoom();
    ASSERT_TRUE(waitUntil([&] { return !exited.isEmpty(); }));
    EXPECT_EQ(exited.last().at(0).value<net::RoomExitReason>(), net::ExitClosed);
    EXPECT_TRUE(waitUntil([&] { return server.receivedCount(net::cmd::ExitRoom) == 1; }));
}

namespace {

// Two members of one room on the server: a teacher (user 1) and a student (user 2).
class TwoMemberTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.start());
        // Connected before either member enters, so the logs also hold notices that arrive during
        // the handshakes.
        QObject::connect(&student, &net::RoomMessageService::OnMessageReceived,
                [this](qint32 id, QSharedPointer<net::Message> msg) { studentGot.append({id, msg}); });
        QObject::connect(&teacher, &net::RoomMessageService::OnMessageReceived,
                [this](qint32 id, QSharedPointer<net::Message> msg) { teacherGot.append({id, msg}); });
        // The teacher is fully in before the student starts, which is why the teacher gets a
        // notice of the student's entry.
        for (auto *member : {&teacher, &student}) {
            QSignalSpy done(member, &net::RoomMessageService::onEnterRoomCompleted);
            // The id also serves as the role argument: 1 for the teacher, 2 for the student.
            const int userId = member == &teacher ? 1 : 2;
            member->enterRoom(QStringLiteral("127.0.0.1"), server.port(), QStringLiteral("room-1"), userId, 1, userId);
            ASSERT_TRUE(waitUntil([&] { return done.count() == 1; }));
        }
    }
    // Keeps the order of arrival, on which the relay order tests depend.
    static QList<QSharedPointer<net::Message>> withId(const QList<QPair<qint32, net::MessagePtr>> &got, qint32 id)
    {
        QList<net::MessagePtr> out;
        for (const auto &entry : got)
            if (entry.first == id)
                out.append(entry.second);
        return out;
    }
    // Sends from the teacher and does not wait for the relay, so callers wait on the student's
    // log. The command type stays 0, as a brush record needs.
    void sendStroke(int strokeId)
    {
        auto msg = QSharedPointer<net::VirovovuMouseMsg>::create();
        auto record = std::make_unique<BrushData>();
        record->setStrokeId(strokeId);
        msg->setBrush(std::move(record));
        teacher.messageSender()->sendMessage(msg, true, false);
    }
    // Expects each relayed stroke to hold a brush record. brush() is null after reading a body of
    // any other command type, and sendStroke() sends none of those.
    QList<int> studentStrokeIds() const
    {
        QList<int> ids;
        for (const auto &msg : withId(studentGot, net::cmd::VirovovuMouseNotify))
            ids.append(msg.staticCast<net::VirovovuMouseMsgNotify>()->brush()->strokeId());
        return ids;
    }

    qortest::WhiteboardServer server;
    net::RoomMessageService teacher;
    net::RoomMessageService student;
    QList<QPair<qint32, net::MessagePtr>> studentGot;
    QList<QPair<qint32, net::MessagePtr>> teacherGot;
};

} // namespace

TEST_F(TwoMemberTest, StrokesAreAcknowledgedAndRelayedInOrder)
{
    sendStroke(1);
    sendStroke(2);
    ASSERT_TRUE(waitUntil([&] { return studentStrokeIds().size() == 2; }));
    EXPECT_EQ(studentStrokeIds(), (QList<int>{1, 2}));
    // Waited for separately, because the acknowledgements return on the teacher's connection and
    // may come after the relays on the student's.
    EXPECT_TRUE(waitUntil([&] { return withId(teacherGot, net::cmd::VirovovuMouseAck).size() == 2; }));
}

TEST_F(TwoMemberTest, ReorderedRelaysArriveSwapped)
{
    server.setReorderRelays(true);
    sendStroke(1);
    sendStroke(2);
    ASSERT_TRUE(waitUntil([&] { return studentStrokeIds().size() == 2; }));
    // The receiving service does not sort by stroke id; it delivers strokes as they arrive.
    EXPECT_EQ(studentStrokeIds(), (QList<int>{2, 1}));
}

TEST_F(TwoMemberTest, DelayedRelaysStillArrive)
{
    server.setRelayDelay(60);
    sendStroke(5);
    // Looked at directly after the send, well within the 60 ms for which the server holds the
    // relay.
    EXPECT_TRUE(studentStrokeIds().isEmpty());
    ASSERT_TRUE(waitUntil([&] { return studentStrokeIds() == QList<int>{5}; }));
}

TEST_F(TwoMemberTest, StrokePullIsForwardedBothWaysWithoutAGenericAck)
{
    auto pull = QSharedPointer<net::RequestPatchedMouseMsg>::create();
    // In the pull this id names the member who is asked, the teacher. The request that reaches the
    // teacher carries 2 instead, the student who asked.
    pull->setUserId(1);
    pull->setPageTypeId(QStringLiteral("doc"));
    pull->setPageId(4);
    student.messageSender()->sendMessage(pull, true, false);
    ASSERT_TRUE(waitUntil([&] { return !withId(teacherGot, net::cmd::S2C_RequestPatchedMouse).isEmpty(); }));
    auto request = withId(teacherGot, net::cmd::S2C_RequestPatchedMouse).first().staticCast<net::S2C_RequestPatchedMouseMsg>();
    EXPECT_EQ(request->userId(), 2);
    EXPECT_EQ(request->pageTypeId(), QStringLiteral("doc"));
    EXPECT_EQ(request->pageId(), 4);

    // The answer goes to the user id taken from the request and repeats its page type and page id,
    // so the student can match it to the pull.
    auto package = QSharedPointer<net::S2C_RequestPatchedMouseMsgAck>::create();
    package->setUserId(request->userId());
    package->setTotalCount(1);
    package->setPageTypeId(request->pageTypeId());
    package->setPageId(request->pageId());
    package->setPackage(net::writeStrokePackage({BrushDataPtr::create()}));
    teacher.messageSender()->sendMessage(package, true, true);
    // The teacher's package reaches the student under a different command id from the one it was
    // sent with.
    ASSERT_TRUE(waitUntil([&] { return !withId(studentGot, net::cmd::RequestPatchedMouseAck).isEmpty(); }));
    auto answer = withId(studentGot, net::cmd::RequestPatchedMouseAck).first().staticCast<net::RequestPatchedMouseMsgAck>();
    EXPECT_EQ(answer->totalCount(), 1);
    EXPECT_EQ(answer->pageId(), 4);
    // A pull gets no acknowledgement of its own: the 1006 is the package.
    EXPECT_EQ(withId(studentGot, net::cmd::RequestPatchedMouseAck).size(), 1);
}

TEST_F(TwoMemberTest, MembersHearOfEachOtherAndOfHeartbeats)
{
    // The teacher heard the student enter.
    ASSERT_TRUE(waitUntil([&] { return !withId(teacherGot, net::cmd::EnterRoomNotify).isEmpty(); }));
    EXPECT_EQ(withId(teacherGot, net::cmd::EnterRoomNotify).first().staticCast<net::EnterRoomMsgNotify>()->userId(), 2);
    server.setHeartbeatInterval(20);
    ASSERT_TRUE(waitUntil([&] { return !withId(studentGot, net::cmd::PintSyn).isEmpty(); }));
    server.setHeartbeatInterval(0);
    student.leaveRoom();
    ASSERT_TRUE(waitUntil([&] { return !withId(teacherGot, net::cmd::ExitRoomNotify).isEmpty(); }));
    // The notice carries the id of the member who left, not of the one who is told.
    EXPECT_EQ(withId(teacherGot, net::cmd::ExitRoomNotify).first().staticCast<net::ExitRoomMsgNotify>()->userId(), 2);
}
