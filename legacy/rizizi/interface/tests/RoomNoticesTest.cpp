// A room entered on the legacy test server with an area on screen, and a second client (202)
// beside it whose sends the server notices to the room: members, page notices, cursors, the
// answers to the room's own strokes, the lost connection and the relogin.
#include "LegacyWhiteboardProtocol.h"
#include "LegacyWhiteboardServer.h"
#include "RoomServerTest.h"
#include "control/PageManager.h"
#include "control/PageRender.h"
#include "data/BrushPacket.h"
#include "interface/RiziziInterface.h"
#include "interface/RiziziSettings.h"
#include "interface/RoomImpl.h"
#include "interface/VirovovuImpl.h"
#include "interface/tests/HostFakes.h"
#include "parlo/CTransactMgr.h"
#include "parlo/ParloSettings.h"
#include "parlo/tests/LoggedInClients.h"
#include "user/RoomData.h"
#include "view/VirovovuArea.h"
#include "TestSupport.h"

#include "client_packet_virovovu.pb.h"

#include <QFrame>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <iterator>
#include <utility>

namespace {

using qortest::LegacyWhiteboardProtocol;
using qortest::LegacyWhiteboardServer;

// Records the thread of the disconnection report as well.
struct ThreadNotify : hostfake::Notify
{
    void notifyDisconnection() override
    {
        hostfake::Notify::notifyDisconnection();
        threads.append(QThread::currentThread());
    }
    QList<QThread *> threads;
};

class RoomNotices : public RoomServerTest
{
protected:
    void SetUp() override { SetUpAs(Virovovu::RoleTeacher); }

    void SetUpAs(Virovovu::eRole role)
    {
        RoomServerTest::SetUp();
        if (HasFatalFailure())
            return;

        void *out = nullptr;
        ASSERT_TRUE(DllCreateInstance(Virovovu::IID_Room, &out));
        room = static_cast<Virovovu::IRoom *>(out);
        room->init(role, &notify, &operate, false, false, true);
        room->enter(101, QStringLiteral("123"), Virovovu::roomType(0), QStringLiteral("me"));
        ASSERT_TRUE(processUntil([&] { return !operate.enterSuccesses.isEmpty(); }, 5000));
        Pen pen;
        pen.type = PenPen;
        pen.size = 4;
        pen.color = 0xFF0000FF;
        RoomData::instance()->setPen(pen);
        frame.resize(400, 300);
        area.init(nullptr, QStringLiteral("doc"), RoomImpl::behind(room), &frame);
        area.setPDrawArea(0, 0, 400, 300);
        frame.show();
        area.showPage(1);
        settle();

        ASSERT_EQ(other.Init(), 0);
        other.GetConnectMgr()->AddSink(&otherLogin);
        parlo::CLoginInfo params;
        params.account = u"202";
        other.GetConnectMgr()->Login(&params);
        ASSERT_TRUE(processUntil([&] { return otherLogin.logins == 1; }, 5000));
        acc.clearReceived();
    }

    void TearDown() override
    {
        other.Uninit();
        area.uninit();
        if (room) {
            room->uninit();
            room->Release();
        }
        parlo::ParloSettings::instance().setLoginTimes(120000, 60000);
        RoomServerTest::TearDown();
    }

    // Returns once what the room sent, the server's answers and what the room sent upon them
    // have come through.
    void settle()
    {
        RoundTrip trip(acc);
        EXPECT_TRUE(trip.untilQuiet());
    }

    QSharedPointer<PageRender> page() const { return area.pageManager()->findPage(1); }
    VirovovuArea *widget() const { return area.view(); }

    void drawLine(QPoint from, QPoint to)
    {
        QTest::mousePress(widget(), Qt::LeftButton, Qt::NoModifier, from);
        for (int i = 1; i <= 6; ++i) {
            QTest::qWait(2);
            QMouseEvent move(QEvent::MouseMove, from + (to - from) * i / 6, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(widget(), &move);
        }
        QTest::qWait(2);
        QTest::mouseRelease(widget(), Qt::LeftButton, Qt::NoModifier, to);
    }

    // The strokes on the page: (user, stroke number, store index, live).
    QList<std::tuple<int, int, int, bool>> strokesOnPage() const
    {
        QList<std::tuple<int, int, int, bool>> out;
        if (const QSharedPointer<PageRender> p = page())
            for (const StrokePtr &stroke : p->strokes())
                out.append({stroke->data()->userId(), stroke->data()->strokeId(), stroke->data()->redisId(),
                            stroke->data()->isLive()});
        return out;
    }

    // A stroke notice as the other client's send makes it.
    void otherSends(const QString &areaId, int command, int strokeId, int pageId = 1)
    {
        BrushData stroke;
        stroke.setUserId(202);
        stroke.setStrokeId(strokeId);
        stroke.setDocId(areaId);
        stroke.setPageId(pageId);
        stroke.setFlags(FlagDrawn);
        stroke.setAction(ActionEnd);
        Pen pen;
        pen.type = PenPen;
        stroke.setPen(pen);
        stroke.appendPoints({Point(10, 10, 0), Point(60, 40, 5), Point(90, 80, 5)});
        parlo::VirovovuMouseMsg_C2S request;
        request.uid = 202;
        request.cid = 123;
        request.command = command;
        request.page_type_id = legacy::pageKeyUtf8(areaId, pageId);
        legacy::toPacket(stroke, request.brush);
        other.GetVirovovuMgr()->VirovovuMouseMsg(&request);
    }

    // A short login retry, a stroke of mine the server stored (0) and one of the other member's:
    // the page as it stands before the connection is lost.
    void drawMineAndTheOthersBeforeALoss()
    {
        parlo::ParloSettings::instance().setLoginTimes(5000, 300);
        drawLine(QPoint(20, 20), QPoint(120, 80));
        ASSERT_TRUE(processUntil([&] { return !strokesOnPage().isEmpty() && std::get<2>(strokesOnPage()[0]) == 0; }, 5000));
        otherSends(QStringLiteral("doc"), 0, 7);
        ASSERT_TRUE(processUntil([&] { return strokesOnPage().size() == 2; }, 5000));
    }

    ThreadNotify notify;
    hostfake::Operate operate;
    Virovovu::IRoom *room = nullptr;
    QFrame frame;
    VirovovuImpl area;
    parlo::CTransactMgr other;
    struct LoginSink : parlo::IConnectSink
    {
        int logins = 0;
        int OnLogin(parlo::CLoginInfoEx *) override { return ++logins; }
    } otherLogin;
};

class StudentRoomNotices : public RoomNotices
{
protected:
    void SetUp() override { SetUpAs(Virovovu::RoleStudent); }
};

TEST_F(RoomNotices, MembersEnteringAndLeavingReachTheHostByTheirLow32Bits)
{
    qortest::LogCapture log;
    acc.sendRaw(LegacyWhiteboardProtocol::pubMemFrame(0, 0, 123, 202, 1, 2, "b"));
    acc.sendRaw(LegacyWhiteboardProtocol::pubMemFrame(0, 1, 123, 303, 1, 2, "c"));
    acc.sendRaw(LegacyWhiteboardProtocol::pubMemFrame(0, -1, 123, 404, 1, 2, "d"));
    acc.sendRaw(LegacyWhiteboardProtocol::pubMemFrame(0, 0, 123, (qint64(1) << 32) + 505, 1, 2, "e"));
    ASSERT_TRUE(processUntil([&] { return notify.entered.size() + notify.exited.size() == 4; }, 5000));
    EXPECT_EQ(notify.entered, (QList<int>{202, 505}));
    EXPECT_EQ(notify.exited, (QList<int>{303, 404}));
    // The log names the member by the whole id, as three items of a debug stream.
    EXPECT_TRUE(log.contains(QStringLiteral("user  4294967801  enter room."))) << log.text().toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("user  404  leave room."))) << log.text().toStdString();
}

// Another user's stroke lands on the page with its store index; its deletion (0x80005) and its
// cursor follow; notices for an area the room does not have change nothing.
TEST_F(RoomNotices, AnotherUsersStrokeStatusAndCursorReachThePage)
{
    otherSends(QStringLiteral("nope"), 0, 6);
    otherSends(QStringLiteral("doc"), 0, 7);
    ASSERT_TRUE(processUntil([&] { return strokesOnPage().size() == 1; }, 5000));
    EXPECT_EQ(strokesOnPage(), (QList<std::tuple<int, int, int, bool>>{{202, 7, 0, true}}));

    parlo::UpdateVirovovuStatus_C2S remove;
    remove.uid = 202;
    remove.cid = 123;
    remove.command = CmdDelete;
    for (const char *key : {"nope:1", "doc:1"}) {
        remove.page_type_id = key;
        remove.ids = {parlo::SVirovovuId{0, 3, 7}};
        other.GetVirovovuMgr()->UpdateVirovovuStatus(&remove);
    }
    ASSERT_TRUE(processUntil([&] { return !std::get<3>(strokesOnPage().value(0)); }, 5000));

    parlo::VirovovuMouseMove_C2S move;
    move.cid = 123;
    move.page_type_id = "doc:1";
    move.mouse.x = 50;
    move.mouse.y = 60;
    move.mouse.width = 400;
    move.mouse.height = 300;
    move.mouse.uid = 202;
    move.mouse.usr_name = "b";
    move.mouse.stroke_type = PenPen;
    move.mouse.is_show = true;
    other.GetVirovovuMgr()->VirovovuMouseMove(&move);
    ASSERT_TRUE(processUntil([&] { return widget()->userCursor(QStringLiteral("202")) != nullptr; }, 5000));
    EXPECT_EQ(page()->strokes().size(), 1);
}

// A pointer is shown on the page its notice names only: one on another page of the area leaves
// the page shown. A pointer of a further user, sent after it, marks that the notice was handled.
TEST_F(RoomNotices, APointerOnAnotherPageIsNotShownOnThisOne)
{
    const auto pointer = [&](const char *key, qint64 uid, int x) {
        parlo::VirovovuMouseMove_C2S move;
        move.cid = 123;
        move.page_type_id = key;
        move.mouse.x = x;
        move.mouse.y = 60;
        move.mouse.width = 400;
        move.mouse.height = 300;
        move.mouse.uid = uid;
        move.mouse.usr_name = "b";
        move.mouse.stroke_type = PenPen;
        move.mouse.is_show = true;
        other.GetVirovovuMgr()->VirovovuMouseMove(&move);
    };
    const struct
    {
        const char *name;
        bool shownBefore;
        qint64 marker;
    } cases[] = {{"first heard on page 2", false, 303}, {"moved from page 1 to page 2", true, 304}};
    for (const auto &c : cases) {
        if (c.shownBefore) {
            pointer("doc:1", 202, 50);
            ASSERT_TRUE(processUntil([&] { return widget()->userCursor(QStringLiteral("202")) != nullptr; }, 5000))
                << c.name;
        }
        pointer("doc:2", 202, 120);
        pointer("doc:1", c.marker, 80);
        ASSERT_TRUE(processUntil([&] { return widget()->userCursor(QString::number(c.marker)) != nullptr; }, 5000))
            << c.name;
        EXPECT_EQ(widget()->userCursor(QStringLiteral("202")), nullptr) << c.name;
    }
}

// Command 11 shows an area to everybody but the teacher; command 12 destroys it.
TEST_F(RoomNotices, ATeacherIgnoresShowAreaAndAnyoneLosesADestroyedArea)
{
    otherSends(QStringLiteral("doc"), 11, 1, 4);
    otherSends(QStringLiteral("nope"), 12, 1);
    otherSends(QStringLiteral("doc"), 12, 1);
    ASSERT_TRUE(processUntil([&] { return notify.destroyedAreas.size() == 2; }, 5000));
    EXPECT_TRUE(notify.shownAreas.isEmpty());
    EXPECT_EQ(notify.destroyedAreas, (QStringList{QStringLiteral("nope"), QStringLiteral("doc")}));
    EXPECT_EQ(RoomImpl::behind(room)->findArea(QStringLiteral("doc")), nullptr);
}

TEST_F(StudentRoomNotices, AStudentIsShownTheAreaAndPageOfCommand11)
{
    otherSends(QStringLiteral("doc"), 11, 1, 4);
    ASSERT_TRUE(processUntil([&] { return !notify.shownAreas.isEmpty(); }, 5000));
    EXPECT_EQ(notify.shownAreas, (QList<QPair<QString, int>>{{QStringLiteral("doc"), 4}}));
}

// Hears the clear, destroy and display notices after the room's own sink has had them.
struct BoardNotices : parlo::IVirovovuSink
{
    int OnNotifyClearVirovovu(parlo::NotifyClearVirovovu_S2C *) override { return ++heard; }
    int OnNotifyDestroyVirovovu(parlo::NotifyDestroyVirovovu_S2C *) override { return ++heard; }
    int OnNotifyDisplayVirovovu(parlo::NotifyDisplayVirovovu_S2C *) override { return ++heard; }
    int heard = 0;
};

// Only stroke notices show, clear or destroy anything: the service's clear, destroy and display
// notices leave the student's page, area and host alone, whatever page and command they name.
TEST_F(StudentRoomNotices, ClearDestroyAndDisplayNoticesChangeNothing)
{
    otherSends(QStringLiteral("doc"), 0, 7);
    ASSERT_TRUE(processUntil([&] { return strokesOnPage().size() == 1; }, 5000));
    const auto before = strokesOnPage();
    BoardNotices heard;
    parlo::TransactVirovovuMgr()->AddSink(&heard);

    const struct
    {
        int command;
        const char *key;
    } cases[] = {{CmdClear, "doc:1"}, {CmdShowArea, "doc:4"}, {CmdShowPage, "doc:2"}, {CmdDestroyArea, "doc:1"}};
    for (const auto &c : cases) {
        parlo::ClearVirovovu_C2S clear;
        clear.uid = 202;
        clear.cid = 123;
        clear.usr_role = 1;
        clear.right = 3;
        clear.command = c.command;
        clear.page_type_id = c.key;
        other.GetVirovovuMgr()->ClearVirovovu(&clear);
        parlo::DestroyVirovovu_C2S destroy;
        static_cast<parlo::ClearVirovovu_C2S &>(destroy) = clear;
        destroy.ids = {parlo::SVirovovuId{0, 3, 7}};
        other.GetVirovovuMgr()->DestroyVirovovu(&destroy);
        parlo::DisplayVirovovu_C2S display;
        static_cast<parlo::ClearVirovovu_C2S &>(display) = clear;
        display.show_flag = 1;
        other.GetVirovovuMgr()->DisplayVirovovu(&display);
    }
    const int expected = 3 * int(std::size(cases));
    ASSERT_TRUE(processUntil([&] { return heard.heard == expected; }, 5000)) << heard.heard;
    parlo::TransactVirovovuMgr()->RemoveSink(&heard);

    EXPECT_EQ(strokesOnPage(), before);
    EXPECT_EQ(area.pageManager()->currentPageId(), 1);
    EXPECT_EQ(RoomImpl::behind(room)->findArea(QStringLiteral("doc")), &area);
    EXPECT_TRUE(notify.shownAreas.isEmpty());
    EXPECT_TRUE(notify.destroyedAreas.isEmpty());
}

// The service's answers give the user's strokes their store indexes; an answer naming no stroke
// of the page pulls the page again.
TEST_F(RoomNotices, OwnStrokesLearnTheirStoreIndexesAndAStrangeAnswerPullsAgain)
{
    drawLine(QPoint(20, 20), QPoint(120, 80));
    drawLine(QPoint(20, 120), QPoint(120, 180));
    ASSERT_TRUE(processUntil([&] {
        const auto strokes = strokesOnPage();
        return strokes.size() == 2 && std::get<2>(strokes[0]) >= 0 && std::get<2>(strokes[1]) >= 0;
    }, 5000));
    EXPECT_EQ(std::get<2>(strokesOnPage()[0]), 0);
    EXPECT_EQ(std::get<2>(strokesOnPage()[1]), 1);
    EXPECT_EQ(acc.received(0x80003).size(), 0);

    ClientPacketVirovovu::VirovovuMouseMsg_S2C stray;
    stray.set_rds_idx(9);
    stray.set_uid(101);
    stray.set_page_type_id("doc:1");
    stray.set_uid_draw_id(99);
    acc.sendRaw(LegacyWhiteboardServer::frame(0x80001, 0, QByteArray::fromStdString(stray.SerializeAsString())));
    ASSERT_TRUE(processUntil([&] { return acc.received(0x80003).size() == 1; }, 5000));
    ASSERT_TRUE(processUntil([&] { return operate.pullEnds >= 2; }, 5000));
    settle();
    // The pull brought back what the page held: nothing doubled.
    EXPECT_EQ(strokesOnPage().size(), 2);
}

// The server drops the connection: the host hears it on its own thread, the network layer logs
// in again, the room enters again and pulls the page; what was stored comes back once, and the
// stroke drawn meanwhile stays and is sent again.
TEST_F(RoomNotices, AfterALostConnectionTheRoomEntersAgainAndKeepsWhatWasDrawnMeanwhile)
{
    ASSERT_NO_FATAL_FAILURE(drawMineAndTheOthersBeforeALoss());
    const int pullsBefore = operate.pullEnds;
    EXPECT_TRUE(area.canDo(Virovovu::CmdUndo));

    qortest::LogCapture log;
    acc.closeConnections();
    ASSERT_TRUE(processUntil([&] { return notify.disconnections == 1; }, 5000));
    EXPECT_EQ(notify.threads, QList<QThread *>{QThread::currentThread()});
    EXPECT_TRUE(log.contains(QStringLiteral("[virovovu]ConnectMessager OnSocketError and error_code is 3")));
    acc.clearReceived();
    drawLine(QPoint(200, 20), QPoint(300, 80));
    // Nothing goes while the connection is lost: after the new enter the stroke reaches the
    // server once, as the count of one below, once settled, shows.
    EXPECT_EQ(acc.received(0x80001).size(), 0);

    ASSERT_TRUE(processUntil([&] { return operate.enterSuccesses.size() == 2; }, 8000));
    EXPECT_EQ(notify.connections, 2);
    ASSERT_TRUE(processUntil([&] { return operate.pullEnds > pullsBefore && acc.received(0x80001).size() == 1; }, 5000));
    ASSERT_TRUE(processUntil([&] {
        const auto strokes = strokesOnPage();
        return strokes.size() == 3 && std::get<2>(strokes.last()) >= 0;
    }, 5000));
    settle();
    // Mine (stored 0), the other's (stored 1), and the one drawn meanwhile, now stored as 2.
    QList<std::tuple<int, int, int, bool>> strokes = strokesOnPage();
    std::sort(strokes.begin(), strokes.end(), [](const auto &a, const auto &b) { return std::get<2>(a) < std::get<2>(b); });
    ASSERT_EQ(strokes.size(), 3);
    EXPECT_EQ(std::get<0>(strokes[0]), 101);
    EXPECT_EQ(std::get<2>(strokes[0]), 0);
    EXPECT_EQ(std::get<0>(strokes[1]), 202);
    EXPECT_EQ(std::get<2>(strokes[1]), 1);
    EXPECT_EQ(std::get<0>(strokes[2]), 101);
    EXPECT_EQ(std::get<2>(strokes[2]), 2);
    EXPECT_EQ(acc.received(0x80001).size(), 1);
    // The history named the strokes the pull replaced: it is gone with them.
    EXPECT_FALSE(area.canDo(Virovovu::CmdUndo));
}

// A leave and a new enter, with the connection kept, refresh the pages as a relogin does: what
// the service stores comes back once, and the history that named the old strokes goes.
TEST_F(RoomNotices, ANewEnterAfterALeavePullsThePageAgainWithoutDoublingIt)
{
    drawLine(QPoint(20, 20), QPoint(120, 80));
    ASSERT_TRUE(processUntil([&] { return !strokesOnPage().isEmpty() && std::get<2>(strokesOnPage()[0]) == 0; }, 5000));
    EXPECT_TRUE(area.canDo(Virovovu::CmdUndo));
    const int pullsBefore = operate.pullEnds;
    acc.clearReceived();
    room->leave();
    ASSERT_TRUE(processUntil([&] { return acc.received(0x70005).size() == 1; }, 5000));
    room->enter(101, QStringLiteral("123"), Virovovu::roomType(0), QStringLiteral("me"));
    ASSERT_TRUE(processUntil([&] { return operate.enterSuccesses.size() == 2 && operate.pullEnds > pullsBefore; }, 8000));
    settle();
    ASSERT_EQ(strokesOnPage().size(), 1);
    EXPECT_EQ(std::get<2>(strokesOnPage()[0]), 0);
    EXPECT_FALSE(area.canDo(Virovovu::CmdUndo));
}

// A page the refresh after a new enter emptied, and which then heard a notice while another page
// was shown, still lacks what the service stores: showing it again pulls it.
TEST_F(RoomNotices, APageThatHeardANoticeAfterTheRefreshIsPulledWhenShown)
{
    otherSends(QStringLiteral("doc"), 0, 7);
    ASSERT_TRUE(processUntil([&] { return strokesOnPage().size() == 1 && std::get<2>(strokesOnPage()[0]) >= 0; }, 5000));
    area.showPage(2);
    settle();
    const int pullsBefore = operate.pullEnds;
    room->leave();
    ASSERT_TRUE(processUntil([&] { return acc.received(0x70005).size() == 1; }, 5000));
    room->enter(101, QStringLiteral("123"), Virovovu::roomType(0), QStringLiteral("me"));
    ASSERT_TRUE(processUntil([&] { return operate.enterSuccesses.size() == 2 && operate.pullEnds > pullsBefore; }, 8000));
    settle();
    ASSERT_TRUE(strokesOnPage().isEmpty());

    otherSends(QStringLiteral("doc"), 0, 8);
    ASSERT_TRUE(processUntil([&] { return strokesOnPage().size() == 1; }, 5000));
    settle();
    acc.clearReceived();
    area.showPage(1);
    ASSERT_TRUE(processUntil([&] { return strokesOnPage().size() == 2; }, 5000));
    QList<int> ids;
    for (const auto &stroke : strokesOnPage())
        ids.append(std::get<1>(stroke));
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (QList<int>{7, 8}));
}

// A page left while the connection was lost, holding a stroke drawn meanwhile, is pulled when it
// is shown again after the new enter: what was stored comes back and that stroke goes out.
TEST_F(RoomNotices, APageLeftWhileTheConnectionWasLostIsPulledWhenShownAgain)
{
    ASSERT_NO_FATAL_FAILURE(drawMineAndTheOthersBeforeALoss());
    const int pullsBefore = operate.pullEnds;

    acc.closeConnections();
    ASSERT_TRUE(processUntil([&] { return notify.disconnections == 1; }, 5000));
    drawLine(QPoint(200, 20), QPoint(300, 80));
    area.showPage(2);
    ASSERT_TRUE(processUntil([&] { return operate.enterSuccesses.size() == 2; }, 8000));
    ASSERT_TRUE(processUntil([&] { return operate.pullEnds > pullsBefore; }, 5000)); // page 2's pull
    acc.clearReceived();

    area.showPage(1);
    ASSERT_TRUE(processUntil([&] {
        const auto strokes = strokesOnPage();
        return strokes.size() == 3 && std::get<2>(strokes.last()) >= 0;
    }, 5000));
    QList<std::tuple<int, int, int, bool>> strokes = strokesOnPage();
    std::sort(strokes.begin(), strokes.end(), [](const auto &a, const auto &b) { return std::get<2>(a) < std::get<2>(b); });
    ASSERT_EQ(strokes.size(), 3);
    EXPECT_EQ(std::get<0>(strokes[0]), 101);
    EXPECT_EQ(std::get<0>(strokes[1]), 202);
    EXPECT_EQ(std::get<0>(strokes[2]), 101);
    EXPECT_EQ(std::get<2>(strokes[2]), 2);
    EXPECT_EQ(acc.received(0x80001).size(), 1);
}

// The settings file: what it gives reaches the network layer; what is unreadable keeps the
// default.
TEST(RiziziSettingsFile, GoodValuesAreAppliedAndBadOnesKeepTheDefaults)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    parlo::ParloSettings &net = parlo::ParloSettings::instance();
    struct Case
    {
        const char *text;
        std::vector<unsigned short> ports;
        int heartbeatMs;
        int reloginMs;
        bool keySet;
    };
    const QList<Case> cases{
        {"[lbs]\nports=7000,81\n[times]\nheartbeat_ms=500\nrelogin_delay_ms=200\n[keys]\n"
         "key=0102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f20\n",
         {7000, 81}, 500, 200, true},
        {"[lbs]\nports=7000,x\n[times]\nheartbeat_ms=-5\nrelogin_delay_ms=abc\n[keys]\nkey=0102\n", {6000, 80}, 60000,
         60000, false},
        {"", {6000, 80}, 60000, 60000, false},
    };
    for (const Case &c : cases) {
        net.setLbs("host", {6000, 80});
        net.setHeartbeatIntervalMs(60000);
        net.setLoginTimes(120000, 60000);
        net.setKey({});
        const QString path = dir.filePath(QStringLiteral("rizizi.ini"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.text);
        file.close();
        EXPECT_TRUE(RiziziSettings::load(path)) << c.text;
        EXPECT_EQ(net.lbsPorts(), c.ports) << c.text;
        EXPECT_EQ(net.lbsHost(), "host") << c.text;
        EXPECT_EQ(net.heartbeatIntervalMs(), c.heartbeatMs) << c.text;
        EXPECT_EQ(net.reloginDelayMs(), c.reloginMs) << c.text;
        EXPECT_EQ(net.loginTimeoutMs(), 120000) << c.text;
        EXPECT_EQ(net.key()[0] == 1 && net.key()[31] == 0x20, c.keySet) << c.text;
    }
    net.setLbs(std::string(), {6000, 80});
    net.setHeartbeatIntervalMs(60000);
    net.setKey({});
}

} // namespace

// A host that lets its room go inside the room's own callbacks, as a host closing its window on
// what it hears does: the network layer is then inside a walk of its sinks.
struct ReleasingHost : hostfake::Operate, hostfake::Notify
{
    enum When { Never, AfterLeave, OnEnterAgain, OnEnterFailed, OnLoss };
    When when = Never;
    Virovovu::IRoom *room = nullptr;
    // A host closing every room at once.
    ReleasingHost *alsoRelease = nullptr;
    // The enter success (counted from the first) that OnEnterAgain releases in; 0 for none.
    int releaseAtEnter = 0;

    void releaseRoom()
    {
        if (Virovovu::IRoom *gone = std::exchange(room, nullptr)) {
            gone->uninit();
            gone->Release();
        }
        if (alsoRelease)
            alsoRelease->releaseRoom();
    }
    void onEnterFailed(int code, const QString &text) override
    {
        Operate::onEnterFailed(code, text);
        if (when == OnEnterFailed)
            releaseRoom();
    }
    void onEnterSuccess(Virovovu::Permission permission, const QMap<int, Virovovu::Permission> &map) override
    {
        Operate::onEnterSuccess(permission, map);
        if (when == OnEnterAgain && enterSuccesses.size() == releaseAtEnter)
            releaseRoom();
    }
    void notifyDisconnection() override
    {
        Notify::notifyDisconnection();
        if (when == OnLoss)
            releaseRoom();
    }
};

// Rooms destroyed by their host inside a callback, round after round of dropped connections,
// alone and beside a second room: the layer goes only after its walk, the other room keeps
// hearing, and the next round starts a fresh layer.
TEST(RoomTeardown, RoomsReleasedInsideCallbacksWhileConnectionsDropLeaveNothingBehind)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    hostfake::useTestHome(home.path());
    qputenv("QOR_RUNTIME_DIR", QFile::encodeName(home.path() + QStringLiteral("/run")));
    LegacyWhiteboardServer lbs;
    LegacyWhiteboardServer acc;
    LegacyWhiteboardProtocol lbsProtocol{lbs};
    LegacyWhiteboardProtocol accProtocol{acc};
    ASSERT_TRUE(lbs.start());
    ASSERT_TRUE(acc.start());
    parlo::ParloSettings::instance().setLbs("127.0.0.1", {lbs.port()});
    parlo::ParloSettings::instance().setLoginTimes(5000, 200);
    lbsProtocol.setLbsServers({{0x7F000001, {acc.port()}}});
    accProtocol.setAccount(QStringLiteral("101"), 101);
    DllInit(L"127.0.0.1", L"bucket");

    const auto makeRoom = [](ReleasingHost &host) {
        void *out = nullptr;
        DllCreateInstance(Virovovu::IID_Room, &out);
        host.room = static_cast<Virovovu::IRoom *>(out);
        host.room->init(Virovovu::RoleTeacher, &host, &host, false, false, true);
        host.room->enter(101, QStringLiteral("123"), Virovovu::roomType(0), QStringLiteral("me"));
    };
    const auto enterRoom = [&](ReleasingHost &host) {
        makeRoom(host);
        return processUntil([&] { return !host.enterSuccesses.isEmpty(); }, 5000);
    };

    const struct
    {
        ReleasingHost::When when;
        bool bystander;
    } rounds[] = {{ReleasingHost::AfterLeave, false},    {ReleasingHost::OnEnterAgain, false},
                  {ReleasingHost::OnLoss, false},        {ReleasingHost::OnEnterFailed, false},
                  {ReleasingHost::AfterLeave, true},     {ReleasingHost::OnEnterAgain, true},
                  {ReleasingHost::OnLoss, true},         {ReleasingHost::OnEnterFailed, true},
                  {ReleasingHost::OnEnterAgain, false},  {ReleasingHost::AfterLeave, false}};
    int round = 0;
    for (const auto &r : rounds) {
        SCOPED_TRACE(round++);
        ReleasingHost host;
        host.when = r.when;
        ReleasingHost other;
        if (r.when == ReleasingHost::OnEnterFailed) {
            // The refused login reaches both rooms inside the connection manager's walk, which
            // goes on afterwards; the second room (entered before, its connection replaced by
            // this login) is closed in the host's call, before its own turn or after it.
            if (r.bystander) {
                ASSERT_TRUE(enterRoom(other));
                host.alsoRelease = &other;
            }
            accProtocol.setLoginRefusal(QStringLiteral("101"), 7);
            makeRoom(host);
            ASSERT_TRUE(processUntil([&] { return host.room == nullptr; }, 5000));
            accProtocol.setLoginRefusal(QStringLiteral("101"), 0);
            EXPECT_EQ(host.enterFailures, QList<int>{-1});
        } else {
            ASSERT_TRUE(enterRoom(host));
            // The second room's login replaces the connection: both rooms enter on the new one.
            if (r.bystander) {
                ASSERT_TRUE(enterRoom(other));
                ASSERT_TRUE(processUntil([&] { return host.enterSuccesses.size() == 2; }, 5000));
            }
        }

        if (r.when == ReleasingHost::OnLoss) {
            // The loss reaches the host inside the connection manager's walk; it closes both
            // rooms there, before the other room's turn in that walk.
            if (r.bystander)
                host.alsoRelease = &other;
            acc.closeConnections();
        } else if (r.when != ReleasingHost::OnEnterFailed) {
            const int entered = host.enterSuccesses.size();
            host.releaseAtEnter = entered + 1;
            acc.closeConnections();
            ASSERT_TRUE(processUntil([&] { return host.disconnections == 1; }, 5000));
            ASSERT_TRUE(processUntil([&] { return host.enterSuccesses.size() > entered; }, 8000));
            if (r.when == ReleasingHost::AfterLeave) {
                host.room->leave();
                host.releaseRoom();
            }
        }
        ASSERT_TRUE(processUntil([&] { return host.room == nullptr; }, 5000));

        if (r.bystander && r.when == ReleasingHost::OnEnterAgain) {
            // The other room kept the layer: it still hears the service, and goes in its own
            // callback at the next loss.
            EXPECT_EQ(RoomImpl::liveRooms(), 1);
            acc.sendRaw(LegacyWhiteboardProtocol::pubMemFrame(0, 0, 123, 202, 1, 2, "b"));
            EXPECT_TRUE(processUntil([&] { return other.entered == QList<int>{202}; }, 5000));
            other.when = ReleasingHost::OnLoss;
            acc.closeConnections();
        } else if (r.bystander && r.when == ReleasingHost::AfterLeave) {
            // A leave logs the process out: the other room is let go by its host directly.
            EXPECT_EQ(RoomImpl::liveRooms(), 1);
            other.releaseRoom();
        }
        EXPECT_TRUE(processUntil([&] { return other.room == nullptr; }, 5000));
        EXPECT_EQ(RoomImpl::liveRooms(), 0);
        // The last room took the layer with it: the service sees its connections closed before
        // the next round logs in afresh.
        EXPECT_TRUE(processUntil([&] { return acc.connectionCount() == 0 && lbs.connectionCount() == 0; }, 5000));
    }
    parlo::ParloSettings::instance().setLbs(std::string(), {6000, 80});
    parlo::ParloSettings::instance().setLoginTimes(120000, 60000);
}
