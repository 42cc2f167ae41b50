// Rooms entering and leaving a class on the legacy test server through the exports, what the
// host hears when the service refuses, and that a class close, a forced leave or a forced logout
// is only logged.
#include "LegacyWhiteboardProtocol.h"
#include "LegacyWhiteboardServer.h"
#include "RoomServerTest.h"
#include "control/NotifyManager.h"
#include "control/ResponseManager.h"
#include "interface/RiziziInterface.h"
#include "control/PageManager.h"
#include "control/PageRender.h"
#include "data/BrushPacket.h"
#include "interface/RoomImpl.h"
#include "interface/VirovovuImpl.h"
#include "interface/tests/HostFakes.h"
#include "parlo/CTransactMgr.h"
#include "parlo/CVirovovuMgr.h"
#include "parlo/ParloSettings.h"
#include "parlo/tests/LoggedInClients.h"
#include "user/RoomData.h"

#include "net/RoomMessageService.h"
#include "TestSupport.h"

#include "client_packet_class.pb.h"
#include "client_packet_login.pb.h"
#include "client_packet_virovovu.pb.h"

#include <QFrame>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <utility>

#include <gtest/gtest.h>

namespace {

using qortest::LegacyWhiteboardProtocol;

class RoomOnServer : public RoomServerTest
{
protected:
    Virovovu::IRoom *createRoom(Virovovu::eRole role, hostfake::Notify &notify, hostfake::Operate &operate)
    {
        void *out = nullptr;
        EXPECT_TRUE(DllCreateInstance(Virovovu::IID_Room, &out));
        auto *room = static_cast<Virovovu::IRoom *>(out);
        room->init(role, &notify, &operate, false, false, true);
        return room;
    }

    static void close(Virovovu::IRoom *room)
    {
        room->uninit();
        room->Release();
    }

    // The room entered on the service with `area` ("doc") showing page 1, past the pull that
    // showing it made; run under ASSERT_NO_FATAL_FAILURE.
    void showPageOnService(Virovovu::IRoom *room, hostfake::Operate &op, VirovovuImpl &area, QFrame &frame)
    {
        room->enter(101, QStringLiteral("123"), Virovovu::roomType(0), QString());
        ASSERT_TRUE(processUntil([&] { return !op.enterSuccesses.isEmpty(); }, 5000));
        area.init(nullptr, QStringLiteral("doc"), room, &frame);
        area.showPage(1);
        ASSERT_TRUE(processUntil([&] { return op.pullEnds == 1; }, 5000));
    }

    // The page pulled again at once, past the ten seconds' repeat rule: its manager.
    static ResponseManager *pullAgain(Virovovu::IRoom *room)
    {
        ResponseManager *pulls = RoomImpl::behind(room)->getResponseManager();
        pulls->forgetLastRequest();
        pulls->requestPatchedMouseMsgIfChanged();
        return pulls;
    }

    // A teacher's room with "doc" showing page 1, past that showing's pull, and the page pulled
    // again: an answer to that pull is what the test sends.
    struct SecondPull
    {
        QFrame frame;
        hostfake::Notify heard;
        hostfake::Operate op;
        VirovovuImpl area;
        Virovovu::IRoom *room = nullptr;
        ResponseManager *pulls = nullptr;
    };
    // Run under ASSERT_NO_FATAL_FAILURE.
    void askSecondPull(SecondPull &s)
    {
        s.frame.resize(400, 300);
        s.room = createRoom(Virovovu::RoleTeacher, s.heard, s.op);
        ASSERT_NO_FATAL_FAILURE(showPageOnService(s.room, s.op, s.area, s.frame));
        acc.clearReceived();
        s.pulls = pullAgain(s.room);
        ASSERT_TRUE(processUntil([&] { return acc.received(0x80003).size() == 1; }, 5000));
    }

    // An entry of a pull's answer: stroke 7 of user 202 on page 1 of "doc".
    static parlo::SBrushDataEx pulledStroke(int type)
    {
        parlo::SBrushDataEx element;
        element.uid = 202;
        element.page_type_id = "doc:1";
        element.brush.uid = 202;
        element.brush.page_type_id = "doc:1";
        element.brush.page_id = 1;
        element.brush.id = 7;
        element.brush.type = type;
        return element;
    }

    hostfake::Notify notify;
    hostfake::Operate operate;
};

TEST_F(RoomOnServer, ATeacherEntersWithFullRightsAndLeavesWithoutAResult)
{
    Virovovu::IRoom *room = createRoom(Virovovu::RoleTeacher, notify, operate);
    room->enter(101, QStringLiteral("123"), Virovovu::roomType(0), QStringLiteral("t"));
    EXPECT_TRUE(operate.enterSuccesses.isEmpty()); // the answer comes later
    ASSERT_TRUE(processUntil([&] { return !operate.enterSuccesses.isEmpty() || !operate.enterFailures.isEmpty(); }, 5000));
    EXPECT_EQ(operate.enterSuccesses, QList<int>{Virovovu::PermissionReadWrite});
    EXPECT_EQ(notify.connections, 1);
    EXPECT_TRUE(RoomImpl::behind(room)->isEntered());

    // The class is left and the user logged out at once: the service sees the leave, then the
    // connection close; the host hears of neither.
    qortest::LogCapture log;
    room->leave();
    EXPECT_FALSE(RoomImpl::behind(room)->isEntered());
    EXPECT_TRUE(log.contains(QStringLiteral("user logout.")));
    ASSERT_TRUE(processUntil([&] { return acc.received(0x70005).size() == 1 && acc.connectionCount() == 0; }, 5000));
    ClientPacketClass::LeaveClass_C2S leave;
    const QByteArray body = acc.received(0x70005).first().body;
    ASSERT_TRUE(leave.ParseFromArray(body.constData(), body.size()));
    EXPECT_EQ(leave.cid(), 123);
    EXPECT_EQ(operate.leaveSuccesses, 0);
    EXPECT_TRUE(operate.leaveFailures.isEmpty());
    close(room);
}

// What an enter and a leave tell the service: the user id in decimal as the login's account, with
// the default status 0; the room id as it stands and the role in the enter; the room id's number
// in the leave, 0 when it is none. The room type changes nothing of it.
TEST_F(RoomOnServer, AnEnterSendsTheRoomIdAsItStandsAndALeaveItsNumber)
{
    struct Case
    {
        const char *roomId;
        Virovovu::eRole role;
        Virovovu::roomType type;
        qint64 leaveCid;
    };
    for (const Case &c : {Case{"123", Virovovu::RoleTeacher, Virovovu::RoomType3, 123},
                          Case{"12a", Virovovu::RoleStudent, Virovovu::RoomType1, 0}}) {
        acc.clearReceived();
        hostfake::Notify heard;
        hostfake::Operate op;
        Virovovu::IRoom *room = createRoom(c.role, heard, op);
        room->enter(101, QString::fromLatin1(c.roomId), c.type, QString());
        ASSERT_TRUE(processUntil([&] { return acc.received(0x70001).size() == 1; }, 5000)) << c.roomId;
        ASSERT_EQ(acc.received(0x60003).size(), 1) << c.roomId;
        ClientPacketLogin::Login_C2S login;
        const QByteArray loginBody = acc.received(0x60003).first().body;
        ASSERT_TRUE(login.ParseFromArray(loginBody.constData(), loginBody.size())) << c.roomId;
        EXPECT_EQ(login.account(), "101") << c.roomId;
        EXPECT_EQ(login.default_status(), 0) << c.roomId;
        ClientPacketClass::EnterClass_C2S enter;
        const QByteArray enterBody = acc.received(0x70001).first().body;
        ASSERT_TRUE(enter.ParseFromArray(enterBody.constData(), enterBody.size())) << c.roomId;
        EXPECT_EQ(enter.str_cid(), c.roomId);
        EXPECT_EQ(enter.cid(), 0) << c.roomId;
        EXPECT_EQ(enter.usr_role(), int(c.role)) << c.roomId;
        EXPECT_EQ(enter.class_type(), 0) << c.roomId;
        // Nothing else goes on the wire: no name, no picture and every other number 0.
        ClientPacketClass::EnterClass_C2S only;
        only.set_str_cid(c.roomId);
        only.set_usr_role(int(c.role));
        EXPECT_EQ(enterBody.toStdString(), only.SerializeAsString()) << c.roomId;

        room->leave();
        ASSERT_TRUE(processUntil([&] { return acc.received(0x70005).size() == 1; }, 5000)) << c.roomId;
        ClientPacketClass::LeaveClass_C2S leave;
        const QByteArray leaveBody = acc.received(0x70005).first().body;
        ASSERT_TRUE(leave.ParseFromArray(leaveBody.constData(), leaveBody.size())) << c.roomId;
        EXPECT_EQ(leave.cid(), c.leaveCid) << c.roomId;
        // The leave carries the class id alone.
        ClientPacketClass::LeaveClass_C2S onlyCid;
        onlyCid.set_cid(c.leaveCid);
        EXPECT_EQ(leaveBody.toStdString(), onlyCid.SerializeAsString()) << c.roomId;
        close(room);
    }
}

// The host an enter names is the load balancer of its login, over the configured one; an empty
// host keeps the configured one. The port and the room type change nothing.
TEST_F(RoomOnServer, AnEntersHostReplacesTheConfiguredLoadBalancerUnlessItIsEmpty)
{
    struct Case
    {
        const char *configured;
        const char *roomHost;
        int port;
        int roomType;
    };
    // 127.0.0.2 is loopback too, but nothing listens there: a login through it fails.
    for (const Case &c : {Case{"127.0.0.2", "127.0.0.1", 6000, 0}, Case{"127.0.0.1", "", 1, 9}}) {
        parlo::ParloSettings::instance().setLbs(c.configured, {lbs.port()});
        hostfake::Notify heard;
        hostfake::Operate op;
        Virovovu::IRoom *room = createRoom(Virovovu::RoleTeacher, heard, op);
        net::RoomMessageService *service = RoomImpl::behind(room)->messageService();
        QSignalSpy results(service, &net::RoomMessageService::onEnterRoomCompleted);
        EXPECT_TRUE(service->enterRoom(QString::fromLatin1(c.roomHost), c.port, QStringLiteral("123"),
                                       Virovovu::RoleTeacher, c.roomType, 101));
        ASSERT_TRUE(processUntil([&] { return !results.isEmpty(); }, 8000)) << c.configured;
        EXPECT_EQ(results.first().at(3).toInt(), 0) << c.configured;
        EXPECT_EQ(acc.received(0x70001).size(), 1) << c.configured;
        acc.clearReceived();
        close(room);
    }
}

// The enter result names the room as the room entered it, also when the service's answer gives
// the class another id, which the room keeps from then on; a refused login or enter changes
// nothing.
TEST_F(RoomOnServer, TheEnterResultCarriesTheRoomIdFromBeforeTheEnter)
{
    struct Case
    {
        const char *name;
        qint32 loginRefusal;
        qint32 enterRefusal;
        int code;
        const char *text;
        const char *roomIdAfter;
    };
    const Case cases[] = {
        {"entered", 0, 0, 0, "", "123"},
        {"enter refused", 0, 5, 5, "enter failed", "0123"},
        {"login refused", 7, 0, -1, "login failed", "0123"},
    };
    for (const Case &c : cases) {
        accProtocol.setLoginRefusal(QStringLiteral("101"), c.loginRefusal);
        accProtocol.setEnterRefusal(c.enterRefusal);
        hostfake::Notify heard;
        hostfake::Operate op;
        Virovovu::IRoom *room = createRoom(Virovovu::RoleTeacher, heard, op);
        QSignalSpy results(RoomImpl::behind(room)->messageService(), &net::RoomMessageService::onEnterRoomCompleted);
        // The service answers the class id of "0123" as the number 123.
        room->enter(101, QStringLiteral("0123"), Virovovu::roomType(0), QString());
        ASSERT_TRUE(processUntil([&] { return !results.isEmpty(); }, 8000)) << c.name;
        ASSERT_EQ(results.size(), 1) << c.name;
        const QList<QVariant> result = results.first();
        EXPECT_EQ(result.at(0).toString(), QStringLiteral("0123")) << c.name;
        EXPECT_EQ(result.at(1).toInt(), 101) << c.name;
        EXPECT_EQ(result.at(2).toInt(), int(Virovovu::PermissionReadWrite)) << c.name;
        EXPECT_EQ(result.at(3).toInt(), c.code) << c.name;
        EXPECT_EQ(result.at(4).toString(), QString::fromLatin1(c.text)) << c.name;
        EXPECT_EQ(RoomData::instance()->getRoomId(), QString::fromLatin1(c.roomIdAfter)) << c.name;
        close(room);
    }
    accProtocol.setLoginRefusal(QStringLiteral("101"), 0);
    accProtocol.setEnterRefusal(0);
}

// Hears the service's answers to grants after the room's own sink (a later place in the walk).
struct GrantAnswers : parlo::IVirovovuSink
{
    int OnVirovovuSetPermission(parlo::VirovovuSetPermission_S2C *) override
    {
        ++answers;
        return 0;
    }
    int answers = 0;
};

TEST_F(RoomOnServer, AGrantGoesToTheServiceAndItsAnswerReachesNoHost)
{
    Virovovu::IRoom *room = createRoom(Virovovu::RoleTeacher, notify, operate);
    room->enter(101, QStringLiteral("123"), Virovovu::roomType(0), QString());
    ASSERT_TRUE(processUntil([&] { return !operate.enterSuccesses.isEmpty(); }, 5000));
    GrantAnswers answers;
    parlo::TransactVirovovuMgr()->AddSink(&answers);
    room->authorize(202, Virovovu::PermissionReadWrite);
    room->authorize(303, Virovovu::PermissionRead);
    ASSERT_TRUE(processUntil([&] { return answers.answers == 2; }, 5000));
    parlo::TransactVirovovuMgr()->RemoveSink(&answers);
    EXPECT_TRUE(operate.authorizeSuccesses.isEmpty());
    EXPECT_TRUE(operate.authorizeFailures.isEmpty());
    const QList<qortest::LegacyWhiteboardServer::Frame> grants = acc.received(0x8000e);
    ASSERT_EQ(grants.size(), 2);
    QList<QPair<qint64, int>> sent;
    for (const qortest::LegacyWhiteboardServer::Frame &grant : grants) {
        ClientPacketVirovovu::VirovovuSetPermission_C2S request;
        ASSERT_TRUE(request.ParseFromArray(grant.body.constData(), grant.body.size()));
        EXPECT_EQ(request.uid(), 101);
        EXPECT_EQ(request.cid(), 123);
        EXPECT_EQ(request.target_client_type(), 1);
        sent.append({request.target_uid(), request.right()});
    }
    EXPECT_EQ(sent, (QList<QPair<qint64, int>>{{202, Virovovu::PermissionReadWrite}, {303, Virovovu::PermissionRead}}));
    close(room);
}

TEST_F(RoomOnServer, AStudentEntersWithReadAndWriteAndOnlyANoticeNamingItChangesThat)
{
    Virovovu::IRoom *room = createRoom(Virovovu::RoleStudent, notify, operate);
    room->enter(202, QStringLiteral("123"), Virovovu::roomType(0), QString());
    ASSERT_TRUE(processUntil([&] { return !operate.enterSuccesses.isEmpty(); }, 5000));
    EXPECT_EQ(operate.enterSuccesses, QList<int>{Virovovu::PermissionReadWrite});
    EXPECT_EQ(RoomData::instance()->getPermission(), Virovovu::PermissionReadWrite);

    // The notice for somebody else comes first: only the one naming this user changes the rights.
    for (qint64 target : {303, 202}) {
        ClientPacketVirovovu::NotifySetPermisson_S2C notice;
        notice.set_target_uid(target);
        notice.set_target_client_type(1);
        notice.set_right(Virovovu::PermissionRead);
        acc.sendRaw(qortest::LegacyWhiteboardServer::frame(0x8000f, 0, QByteArray::fromStdString(notice.SerializeAsString())));
    }
    ASSERT_TRUE(processUntil([&] { return !notify.authorized.isEmpty(); }, 5000));
    EXPECT_EQ(notify.authorized, QList<int>{Virovovu::PermissionRead});
    EXPECT_EQ(RoomData::instance()->getPermission(), Virovovu::PermissionRead);
    close(room);
}

TEST_F(RoomOnServer, RefusedLoginsAndEntersReachTheHostWithTheirCodes)
{
    {
        accProtocol.setLoginRefusal(QStringLiteral("101"), 7);
        Virovovu::IRoom *room = createRoom(Virovovu::RoleTeacher, notify, operate);
        room->enter(101, QStringLiteral("123"), Virovovu::roomType(0), QString());
        ASSERT_TRUE(processUntil([&] { return !operate.enterFailures.isEmpty(); }, 8000));
        EXPECT_EQ(operate.enterFailures, QList<int>{-1});
        EXPECT_EQ(notify.connections, 0);
        EXPECT_TRUE(acc.received(0x70001).isEmpty()); // a failed login enters nothing
        close(room);
    }
    {
        accProtocol.setLoginRefusal(QStringLiteral("101"), 0);
        accProtocol.setEnterRefusal(5);
        hostfake::Operate refused;
        Virovovu::IRoom *room = createRoom(Virovovu::RoleTeacher, notify, refused);
        room->enter(101, QStringLiteral("123"), Virovovu::roomType(0), QString());
        ASSERT_TRUE(processUntil([&] { return !refused.enterFailures.isEmpty(); }, 8000));
        EXPECT_EQ(refused.enterFailures, QList<int>{5});
        EXPECT_FALSE(RoomImpl::behind(room)->isEntered());
        close(room);
    }
}

TEST_F(RoomOnServer, AClassCloseAForcedLeaveAndAForcedLogoutAreOnlyLogged)
{
    struct Case
    {
        const char *name;
        QByteArray frame;
        const char *logged;
    };
    const QList<Case> cases{
        {"close", LegacyWhiteboardProtocol::classCloseFrame(4, 123, 0, 2), "OnCloseClassNotify."},
        {"forced leave", LegacyWhiteboardProtocol::forceLeaveFrame(3, 0, 123, 101, 9), "OnForceLeaveClass."},
        {"forced logout", LegacyWhiteboardProtocol::forceLogoutFrame(0, 6), "OnForceLogout. reason: 6"},
        {"failed forced logout", LegacyWhiteboardProtocol::forceLogoutFrame(2, 7), "OnForceLogout error: 7"},
    };
    for (const Case &c : cases) {
        hostfake::Notify heard;
        hostfake::Operate op;
        Virovovu::IRoom *room = createRoom(Virovovu::RoleTeacher, heard, op);
        room->enter(101, QStringLiteral("123"), Virovovu::roomType(0), QString());
        ASSERT_TRUE(processUntil([&] { return !op.enterSuccesses.isEmpty(); }, 5000)) << c.name;
        qortest::LogCapture log;
        acc.sendRaw(c.frame);
        ASSERT_TRUE(processUntil([&] { return log.contains(QString::fromLatin1(c.logged)); }, 5000)) << c.name;
        EXPECT_EQ(heard.disconnections, 0) << c.name;
        EXPECT_TRUE(heard.errors.isEmpty()) << c.name;
        EXPECT_EQ(op.leaveSuccesses, 0) << c.name;
        EXPECT_TRUE(op.leaveFailures.isEmpty()) << c.name;
        EXPECT_TRUE(RoomImpl::behind(room)->isEntered()) << c.name;
        close(room);
    }
}

// Each pull after an enter: one End whatever the service does, a Begin only with strokes, and an
// unanswered pull asked again at most five times.
TEST_F(RoomOnServer, EveryPullEndsOnceForTheHost)
{
    struct Case
    {
        const char *name;
        std::function<void(LegacyWhiteboardProtocol &)> arrange;
        int requests; // pulls the service sees
        const char *logLine;
    };
    const QList<Case> cases{
        {"empty page", [](LegacyWhiteboardProtocol &) {}, 1,
         "ResponseManager::onResponseVirovovuMsg, no record,  cid:page_type_id:seq "},
        {"two lost answers", [](LegacyWhiteboardProtocol &p) { p.dropReplies(0x80003, 2); }, 3, "asked again (2)"},
        {"never answered", [](LegacyWhiteboardProtocol &p) { p.dropReplies(0x80003, 100); }, 6, "given up"},
        {"stale answers", [](LegacyWhiteboardProtocol &p) { p.setStalePullSeq(true); }, 6,
         "ResponseManager onResponseVirovovuMsg drop Data for seqID bad, seq(net:local), "
         "(page_type_id:page_id:id:brush_count:redisId:point_count) "},
        {"refused", [](LegacyWhiteboardProtocol &p) { p.setPullRefusal(8); }, 1,
         "[virovovu]ResponseManager::onResponseVirovovuMsg return error 8"},
    };
    QFrame frame;
    for (const Case &c : cases) {
        acc.clearReceived();
        c.arrange(accProtocol);
        hostfake::Notify heard;
        hostfake::Operate op;
        Virovovu::IRoom *room = createRoom(Virovovu::RoleTeacher, heard, op);
        RoomImpl::behind(room)->getResponseManager()->setRetryInterval(60);
        VirovovuImpl area; // the entered room pulls the page of its current area
        area.init(nullptr, QStringLiteral("doc"), room, &frame);
        qortest::LogCapture log;
        room->enter(101, QStringLiteral("123"), Virovovu::roomType(0), QString());
        ASSERT_TRUE(processUntil([&] { return op.pullEnds > 0; }, 5000)) << c.name;
        // No second pull or request follows: a retry still armed would fall due before a timer of
        // twice its interval started now (a thread's timers fire in the order they fall due; twice,
        // past the slack of the retry's coarse timer), and whatever it or a late answer sent would
        // have come through by the end of the round trips.
        bool retryPassed = false;
        QTimer::singleShot(2 * 60, Qt::PreciseTimer, [&] { retryPassed = true; });
        ASSERT_TRUE(processUntil([&] { return retryPassed; }, 5000)) << c.name;
        {
            RoundTrip trip(acc);
            ASSERT_TRUE(trip.untilQuiet()) << c.name;
        }
        EXPECT_EQ(op.pulls, QStringList{QStringLiteral("end")}) << c.name;
        EXPECT_EQ(acc.received(0x80003).size(), c.requests) << c.name;
        EXPECT_TRUE(log.contains(QString::fromUtf8(c.logLine))) << c.name << "\n" << log.text().toStdString();
        area.uninit();
        close(room);
        accProtocol.dropReplies(0x80003, 0);
        accProtocol.setStalePullSeq(false);
        accProtocol.setPullRefusal(0);
    }
}

// Without an area there is no page to pull: the entered room asks for none and the host hears
// of none. A stroke sent after the enter reaches the service behind any pull the enter sent.
// Showing a new page starts its pull, which ends the pull still running for the host; a host
// that lets the room go there takes the area down with it, and the showing stops there.
TEST_F(RoomOnServer, AHostLettingTheRoomGoAtAPullsEndStopsThePageBeingShown)
{
    struct ReleasingAtEnd : hostfake::Operate
    {
        Virovovu::IRoom *room = nullptr;
        bool armed = false;
        void pullStaticStrokesEnd() override
        {
            hostfake::Operate::pullStaticStrokesEnd();
            if (armed && room) {
                Virovovu::IRoom *gone = std::exchange(room, nullptr);
                gone->uninit();
                gone->Release();
            }
        }
    } host;
    QFrame frame;
    frame.resize(400, 300);
    host.room = createRoom(Virovovu::RoleTeacher, notify, host);
    VirovovuImpl area;
    ASSERT_NO_FATAL_FAILURE(showPageOnService(host.room, host, area, frame));
    accProtocol.dropReplies(0x80003, 100);
    acc.clearReceived();
    area.showPage(2); // its pull stays unanswered
    ASSERT_TRUE(processUntil([&] { return acc.received(0x80003).size() == 1; }, 5000));

    host.armed = true;
    area.showPage(3);
    EXPECT_EQ(host.room, nullptr);
    EXPECT_EQ(host.pullEnds, 2);
    EXPECT_EQ(area.pageManager(), nullptr); // uninitialised with the room
    EXPECT_EQ(RoomImpl::liveRooms(), 0);
    accProtocol.dropReplies(0x80003, 0);
}

TEST_F(RoomOnServer, AnEnterWithoutAnAreaPullsNothing)
{
    Virovovu::IRoom *room = createRoom(Virovovu::RoleTeacher, notify, operate);
    room->enter(101, QStringLiteral("123"), Virovovu::roomType(0), QString());
    ASSERT_TRUE(processUntil([&] { return !operate.enterSuccesses.isEmpty(); }, 5000));
    BrushData stroke;
    stroke.setUserId(101);
    stroke.setStrokeId(1);
    stroke.setDocId(QStringLiteral("doc"));
    legacy::sendMessage(stroke);
    ASSERT_TRUE(processUntil([&] { return acc.received(0x80001).size() == 1; }, 5000));
    EXPECT_EQ(acc.received(0x80003).size(), 0);
    EXPECT_TRUE(operate.pulls.isEmpty());
    close(room);
}

// A late pull of a page stored in batches of two strokes, one of them split into pieces of 30
// points, rebuilds the page once, with the split stroke whole.
TEST_F(RoomOnServer, APullOfSeveralBatchesRebuildsThePageWithItsSplitStroke)
{
    Virovovu::IRoom *room = createRoom(Virovovu::RoleTeacher, notify, operate);
    QFrame frame;
    frame.resize(400, 300);
    VirovovuImpl area;
    ASSERT_NO_FATAL_FAILURE(showPageOnService(room, operate, area, frame));
    operate.pulls.clear();
    operate.pullEnds = 0;

    for (int id = 1; id <= 5; ++id) {
        BrushData stroke;
        stroke.setUserId(101);
        stroke.setStrokeId(id);
        stroke.setDocId(QStringLiteral("doc"));
        stroke.setPageId(1);
        Pen pen;
        pen.type = PenPen;
        stroke.setPen(pen);
        QList<Point> points;
        for (int i = 0; i < (id == 3 ? 100 : 2); ++i)
            points.append(Point(short(i), short(id), 0));
        stroke.appendPoints(points);
        legacy::sendMessage(stroke);
    }
    ASSERT_TRUE(processUntil([&] { return acc.received(0x80001).size() == 5; }, 5000));
    // The answers name strokes the page does not hold: the page is pulled again meanwhile, as
    // often as the answers fall, with no sign of the last pull; these pulls end before the round
    // trips come through quiet.
    {
        RoundTrip trip(acc);
        ASSERT_TRUE(trip.untilQuiet());
    }
    acc.clearReceived();
    operate.pulls.clear();
    operate.pullEnds = 0;
    accProtocol.setPullBatch(2);
    accProtocol.setPullMaxPoints(30);
    qortest::LogCapture log;
    pullAgain(room);
    ASSERT_TRUE(processUntil([&] { return operate.pullEnds == 1; }, 5000));
    for (const char *line : {"internalrequestPatchedMouseMsg, ReqVirovovuMsg_C2S send, (seq|redis_id|page_type_id), ",
                             "ResponseManager::onResponseVirovovuMsg continue, detail is seq:pagetypeid:stroke_count : ",
                             "requestPatchedMouseMsg while response, ReqVirovovuMsg_C2S send, (seq|redis_id|page_type_id), ",
                             "ResponseManager::onResponseVirovovuMsg done, detail is seq:pagetypeid:stroke_count : "})
        EXPECT_TRUE(log.contains(QString::fromUtf8(line))) << line;
    {
        RoundTrip trip(acc); // checks absence: no further pull begins
        ASSERT_TRUE(trip.untilQuiet());
    }
    EXPECT_EQ(operate.pulls, (QStringList{QStringLiteral("begin"), QStringLiteral("end")}));
    EXPECT_GT(acc.received(0x80003).size(), 3);
    const QSharedPointer<PageRender> page = area.pageManager()->findPage(1);
    ASSERT_TRUE(page);
    QList<int> pointsById;
    for (const StrokePtr &stroke : page->strokes())
        pointsById.append(stroke->data() ? stroke->data()->points().size() : -1);
    EXPECT_EQ(pointsById, (QList<int>{2, 2, 100, 2, 2}));
    area.uninit();
    close(room);
}

// A text stroke that the service answers in two pieces of one store index is joined in order;
// the pull is complete when the joined text's bytes reach the answer's count, and otherwise asks
// again from the same index at the next offset. A page keeps no more of a joined text than a
// text may hold.
TEST_F(RoomOnServer, ATextStrokeInPiecesIsJoinedAndItsBytesEndThePull)
{
    struct Case
    {
        std::string first, second;
        int maxData;
        int requests; // the pull and any follow-up
        QString text;
    };
    const std::string longA(10000, 'a'), longB(10000, 'b');
    const QString kept = QString::fromStdString(longA + longB).left(TextDrawable::MaxTypedLength);
    QFrame frame;
    frame.resize(400, 300);
    for (const Case &c : {Case{"ab", "cd", 4, 1, QStringLiteral("abcd")}, Case{"ab", "cd", 5, 2, QStringLiteral("abcd")},
             Case{longA, longB, 20000, 1, kept}}) {
        hostfake::Notify heard;
        hostfake::Operate op;
        SCOPED_TRACE(c.maxData);
        Virovovu::IRoom *room = createRoom(Virovovu::RoleTeacher, heard, op);
        VirovovuImpl area;
        ASSERT_NO_FATAL_FAILURE(showPageOnService(room, op, area, frame));
        op.pulls.clear();
        acc.clearReceived();

        ResponseManager *pulls = pullAgain(room);
        parlo::ReqVirovovuMsg_S2C answer;
        answer.seq_id = ResponseManager::currentSeq();
        answer.max_rds_id = 0;
        answer.page_type_id = "doc:1";
        answer.msg_status = 1;
        answer.max_data = c.maxData;
        answer.offset = 1;
        for (const std::string &piece : {c.first, c.second}) {
            parlo::SBrushDataEx element = pulledStroke(PenText);
            element.rds_idx = 0;
            element.brush.text = piece;
            answer.brushes.push_back(element);
        }
        pulls->onResponseVirovovuMsg(answer);
        EXPECT_EQ(op.pullEnds, c.requests == 1 ? 2 : 1) << c.maxData << ": complete at once, or asking again";
        // A follow-up is answered by the service, whose page is empty: that completes the pull.
        ASSERT_TRUE(processUntil([&] { return op.pullEnds == 2; }, 5000)) << c.maxData;
        EXPECT_EQ(op.pulls, (QStringList{QStringLiteral("begin"), QStringLiteral("end")})) << c.maxData;
        ASSERT_TRUE(processUntil([&] { return acc.received(0x80003).size() == c.requests; }, 5000)) << c.maxData;
        const QList<qortest::LegacyWhiteboardServer::Frame> requests = acc.received(0x80003);
        if (c.requests == 2) {
            ClientPacketVirovovu::ReqVirovovuMsg_C2S next;
            ASSERT_TRUE(next.ParseFromArray(requests[1].body.constData(), requests[1].body.size()));
            EXPECT_EQ(next.rds_id(), 0);
            EXPECT_EQ(next.offset(), 2);
            EXPECT_EQ(next.msg_status(), 1);
        }
        const QSharedPointer<PageRender> page = area.pageManager()->findPage(1);
        ASSERT_TRUE(page) << c.maxData;
        ASSERT_EQ(page->strokes().size(), 1) << c.maxData;
        ASSERT_TRUE(page->strokes().first()->data()) << c.maxData;
        EXPECT_EQ(page->strokes().first()->data()->text().text, c.text) << c.maxData;
        area.uninit();
        close(room);
    }
}

// Only the two split states wait for a stroke's full size: an answer in any other state whose
// entry reaches the page's last index ends the pull, whatever size it names.
TEST_F(RoomOnServer, AnAnswerOutsideTheSplitStatesEndsThePullAtTheLastIndex)
{
    SecondPull s;
    ASSERT_NO_FATAL_FAILURE(askSecondPull(s));
    parlo::ReqVirovovuMsg_S2C answer;
    answer.seq_id = ResponseManager::currentSeq();
    answer.max_rds_id = 0;
    answer.page_type_id = "doc:1";
    answer.msg_status = 3;
    answer.max_data = 5;
    parlo::SBrushDataEx element = pulledStroke(PenText);
    element.brush.text = "ab";
    answer.brushes.push_back(element);
    s.pulls->onResponseVirovovuMsg(answer);
    EXPECT_EQ(s.op.pullEnds, 2) << "complete at once, not asking again";
    const QSharedPointer<PageRender> page = s.area.pageManager()->findPage(1);
    ASSERT_TRUE(page);
    ASSERT_EQ(page->strokes().size(), 1);
    ASSERT_TRUE(page->strokes().first()->data());
    EXPECT_EQ(page->strokes().first()->data()->text().text, QStringLiteral("ab"));
    s.area.uninit();
    close(s.room);
}

// An answer in a state outside the split ones that does not reach the page's last index is
// followed from the index after its last entry, as after a whole stroke, not from the page's
// start again: the stroke it brought lands on the page once.
TEST_F(RoomOnServer, AnAnswerOutsideTheSplitStatesIsFollowedAfterItsLastIndex)
{
    SecondPull s;
    ASSERT_NO_FATAL_FAILURE(askSecondPull(s));
    parlo::ReqVirovovuMsg_S2C answer;
    answer.seq_id = ResponseManager::currentSeq();
    answer.max_rds_id = 5;
    answer.page_type_id = "doc:1";
    answer.msg_status = 3;
    answer.stroke_type = PenPen;
    answer.offset = 4;
    parlo::SBrushDataEx element = pulledStroke(PenPen);
    element.rds_idx = 2;
    element.brush.points = {{1, 1, 0}, {5, 5, 3}};
    answer.brushes.push_back(element);
    s.pulls->onResponseVirovovuMsg(answer);

    // The service's page is empty: its answer to the follow-up ends the pull.
    ASSERT_TRUE(processUntil([&] { return s.op.pullEnds == 2; }, 5000));
    const QList<qortest::LegacyWhiteboardServer::Frame> requests = acc.received(0x80003);
    ASSERT_EQ(requests.size(), 2);
    ClientPacketVirovovu::ReqVirovovuMsg_C2S next;
    ASSERT_TRUE(next.ParseFromArray(requests[1].body.constData(), requests[1].body.size()));
    EXPECT_EQ(next.rds_id(), 3);
    EXPECT_EQ(next.offset(), 0);
    EXPECT_EQ(next.msg_status(), 3);
    EXPECT_EQ(next.stroke_type(), PenPen);
    const QSharedPointer<PageRender> page = s.area.pageManager()->findPage(1);
    ASSERT_TRUE(page);
    ASSERT_EQ(page->strokes().size(), 1);
    ASSERT_TRUE(page->strokes().first()->data());
    EXPECT_EQ(page->strokes().first()->data()->points().size(), 2);
    s.area.uninit();
    close(s.room);
}

TEST_F(RoomOnServer, DestroyingOneOfTwoRoomsLeavesTheOtherOnTheService)
{
    hostfake::Notify otherNotify;
    hostfake::Operate otherOperate;
    Virovovu::IRoom *first = createRoom(Virovovu::RoleTeacher, notify, operate);
    Virovovu::IRoom *second = createRoom(Virovovu::RoleTeacher, otherNotify, otherOperate);
    second->enter(101, QStringLiteral("123"), Virovovu::roomType(0), QString());
    ASSERT_TRUE(processUntil([&] { return !otherOperate.enterSuccesses.isEmpty(); }, 5000));
    EXPECT_TRUE(operate.enterSuccesses.isEmpty()); // only the room that asked enters
    close(first);
    ASSERT_EQ(RoomImpl::liveRooms(), 1);

    // The other room's sinks still hear the service.
    acc.sendRaw(LegacyWhiteboardProtocol::pubMemFrame(0, 0, 123, 202, 1, 2, "b"));
    ASSERT_TRUE(processUntil([&] { return !otherNotify.entered.isEmpty(); }, 5000));
    EXPECT_EQ(otherNotify.entered, QList<int>{202});
    EXPECT_TRUE(notify.entered.isEmpty());
    close(second);
}

// A host that lets the room go when it hears a pull begin or end: the pull goes no further, and
// the other room, which keeps the connection, goes on sending on it.
TEST_F(RoomOnServer, APullStopsWhereTheHostReleasesItsRoom)
{
    struct ReleasingOperate : hostfake::Operate
    {
        bool onBegin = false;
        Virovovu::IRoom *room = nullptr;
        void pullStaticStrokesBegin() override
        {
            Operate::pullStaticStrokesBegin();
            if (onBegin)
                release();
        }
        void pullStaticStrokesEnd() override
        {
            Operate::pullStaticStrokesEnd();
            if (!onBegin)
                release();
        }
        void release()
        {
            if (Virovovu::IRoom *gone = std::exchange(room, nullptr)) {
                gone->uninit();
                gone->Release();
            }
        }
    };
    struct Case
    {
        const char *name;
        bool onBegin;
        qint32 refusal;
    };
    const QList<Case> cases{
        {"begin of a pull in batches", true, 0},
        {"end of a refused pull", false, 8},
    };
    QFrame frame;
    frame.resize(400, 300);
    for (const Case &c : cases) {
        acc.clearReceived();
        ReleasingOperate releasing;
        Virovovu::IRoom *room = createRoom(Virovovu::RoleTeacher, notify, releasing);
        hostfake::Notify otherNotify;
        hostfake::Operate otherOperate;
        Virovovu::IRoom *other = createRoom(Virovovu::RoleTeacher, otherNotify, otherOperate);
        room->enter(101, QStringLiteral("123"), Virovovu::roomType(0), QString());
        ASSERT_TRUE(processUntil([&] { return !releasing.enterSuccesses.isEmpty(); }, 5000)) << c.name;
        const QString areaId = QStringLiteral("doc%1").arg(c.refusal);
        VirovovuImpl area;
        area.init(nullptr, areaId, room, &frame);
        area.showPage(1);
        ASSERT_TRUE(processUntil([&] { return releasing.pullEnds == 1; }, 5000)) << c.name;
        // Strokes of the page, stored by the service, so that the pull brings them back. Their
        // answers find no such strokes on the page and pull it again; those pulls are let end.
        for (int id = 1; id <= 3; ++id) {
            BrushData stroke;
            stroke.setUserId(101);
            stroke.setStrokeId(id);
            stroke.setDocId(areaId);
            stroke.setPageId(1);
            Pen pen;
            pen.type = PenPen;
            stroke.setPen(pen);
            stroke.appendPoints({Point(1, 1, 0), Point(2, 2, 0)});
            legacy::sendMessage(stroke);
        }
        ASSERT_TRUE(processUntil([&] {
            const QSharedPointer<PageRender> page = area.pageManager()->findPage(1);
            if (!page || page->strokes().size() != 3 || releasing.pullEnds != acc.received(0x80003).size())
                return false;
            for (const StrokePtr &stroke : page->strokes())
                if (!stroke->data() || stroke->data()->redisId() < 0)
                    return false;
            return true;
        }, 5000)) << c.name;
        releasing.pulls.clear();
        acc.clearReceived();
        accProtocol.setPullBatch(1);
        accProtocol.setPullRefusal(c.refusal);
        releasing.onBegin = c.onBegin;
        releasing.room = room;
        ResponseManager *pulls = RoomImpl::behind(room)->getResponseManager();
        pulls->forgetLastRequest();
        pulls->requestPatchedMouseMsgIfChanged();
        ASSERT_TRUE(processUntil([&] { return releasing.room == nullptr; }, 5000)) << c.name;
        ASSERT_EQ(RoomImpl::liveRooms(), 1) << c.name;
        // Sent behind anything the released room's pull could still have asked.
        BrushData marker;
        marker.setUserId(101);
        marker.setStrokeId(99);
        marker.setDocId(QStringLiteral("elsewhere"));
        legacy::sendMessage(marker);
        ASSERT_TRUE(processUntil([&] { return acc.received(0x80001).size() == 1; }, 5000)) << c.name;
        EXPECT_EQ(acc.received(0x80003).size(), 1) << c.name;
        EXPECT_EQ(releasing.pulls, QStringList{QString::fromLatin1(c.onBegin ? "begin" : "end")}) << c.name;
        area.uninit();
        close(other);
        accProtocol.setPullBatch(0);
        accProtocol.setPullRefusal(0);
    }
}

} // namespace
