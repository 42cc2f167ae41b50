// The room's connection, class and whiteboard sinks as the Qt objects a host may cast: the sink
// interface's name answers with the sink part of the messager, the class name with the object;
// member notices with no notify manager to tell are still logged; the whiteboard sink drops
// records until it has the room's managers; the last controller takes the network layer with it;
// login, enter and leave results are logged each at its level.
#include "net/ClassMessager.h"
#include "net/ConnectMessager.h"
#include "net/MessageController.h"
#include "net/RoomMessageService.h"
#include "net/VirovovuMessager.h"
#include "parlo/CTransactMgr.h"
#include "TestSupport.h"

#include <QObject>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

TEST(Messagers, AQtCastByTheSinkNameAnswersTheSinkPart)
{
    net::ConnectMessager connect;
    net::ClassMessager classes;
    net::VirovovuMessager board;
    struct Case
    {
        QObject *messager;
        const char *name;
        void *sinkPart;
    };
    const Case cases[] = {
        {&connect, "IConnectSink", static_cast<parlo::IConnectSink *>(&connect)},
        {&classes, "IClassSink", static_cast<parlo::IClassSink *>(&classes)},
        {&connect, "IClassSink", nullptr},
        {&classes, "IConnectSink", nullptr},
        {&board, "IVirovovuSink", static_cast<parlo::IVirovovuSink *>(&board)},
        {&board, "net::VirovovuMessager", static_cast<QObject *>(&board)},
        {&board, "IConnectSink", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.messager->qt_metacast(c.name), c.sinkPart);
    }
}

TEST(Messagers, AMemberNoticeWithNoNotifyManagerIsStillLogged)
{
    struct Case
    {
        std::int32_t flag;
        const char *logged;
    };
    const Case cases[] = {
        {0, "user  4294967801  enter room."},
        {1, "user  4294967801  leave room."},
        {-1, "user  4294967801  leave room."},
    };
    net::ClassMessager classes;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.flag);
        qortest::LogCapture log;
        parlo::ClassPubMem_S2C notice;
        notice.flag = c.flag;
        notice.uid = (std::int64_t(1) << 32) + 505;
        EXPECT_EQ(classes.OnClassPubMem(&notice), 0);
        EXPECT_TRUE(log.contains(QString::fromLatin1(c.logged))) << log.text().toStdString();
    }
}

// The last controller's end stops the layer: the next controller's layer is a fresh one, holding
// none of the sinks of the one before.
TEST(MessageControllerLayer, TheNextControllerAfterTheLastStartsAFreshLayer)
{
    struct Stranger : parlo::IClassSink
    {
    } stranger;
    const auto placesOf = [](parlo::IClassMgr *classes) {
        auto *base = dynamic_cast<parlo::CTransactBase *>(classes);
        return base ? base->sinkPlaces() : std::vector<void *>{};
    };
    {
        net::MessageController first;
        ASSERT_NE(parlo::TransactClassMgr(), nullptr);
        parlo::TransactClassMgr()->AddSink(&stranger);
        const std::vector<void *> before = placesOf(parlo::TransactClassMgr());
        EXPECT_EQ(std::count(before.begin(), before.end(), static_cast<parlo::IClassSink *>(&stranger)), 1);
    }
    net::MessageController second;
    const std::vector<void *> places = placesOf(parlo::TransactClassMgr());
    EXPECT_EQ(std::count(places.begin(), places.end(), static_cast<parlo::IClassSink *>(&stranger)), 0);
    EXPECT_EQ(std::count_if(places.begin(), places.end(), [](void *p) { return p != nullptr; }), 1);
    auto *connect = dynamic_cast<parlo::CTransactBase *>(parlo::TransactConnectMgr());
    ASSERT_NE(connect, nullptr);
    EXPECT_EQ(connect->sinkPlaces(),
              std::vector<void *>{static_cast<parlo::IConnectSink *>(second.connectMessager())});
}

// A record that comes before the sink has a controller with the room's managers is dropped; every
// operation still answers 0.
TEST(Messagers, TheWhiteboardSinkDropsRecordsUntilItHasTheRoomsManagers)
{
    net::VirovovuMessager board;
    parlo::IVirovovuSink &sink = board;
    parlo::VirovovuMouseMsg_S2C stroke;
    parlo::NotifyVirovovuMouseMsg_S2C strokeNotice;
    parlo::ReqVirovovuMsg_S2C pull;
    parlo::UpdateVirovovuStatus_S2C status;
    parlo::NotifyUpdateVirovovuStatus_S2C statusNotice;
    parlo::UpdateVirovovuMsg_S2C update;
    parlo::NotifyUpdateVirovovuMsg_S2C updateNotice;
    parlo::ClearVirovovu_S2C clear;
    parlo::NotifyClearVirovovu_S2C clearNotice;
    parlo::DestroyVirovovu_S2C destroy;
    parlo::NotifyDestroyVirovovu_S2C destroyNotice;
    parlo::DisplayVirovovu_S2C display;
    parlo::NotifyDisplayVirovovu_S2C displayNotice;
    parlo::VirovovuSetPermission_S2C permission;
    parlo::NotifySetPermisson_S2C permissionNotice;
    parlo::VirovovuMouseMove_S2C cursor;
    parlo::NotifyVirovovuMouseMove_S2C cursorNotice;
    ASSERT_TRUE(board.setController(nullptr));
    const int answers[] = {
        sink.OnVirovovuMouseMsg(&stroke),
        sink.OnNotifyVirovovuMouseMsg(&strokeNotice),
        sink.OnReqVirovovuMsg(&pull),
        sink.OnUpdateVirovovuStatus(&status),
        sink.OnNotifyUpdateVirovovuStatus(&statusNotice),
        sink.OnUpdateVirovovuMsg(&update),
        sink.OnNotifyUpdateVirovovuMsg(&updateNotice),
        sink.OnClearVirovovu(&clear),
        sink.OnNotifyClearVirovovu(&clearNotice),
        sink.OnDestroyVirovovu(&destroy),
        sink.OnNotifyDestroyVirovovu(&destroyNotice),
        sink.OnDisplayVirovovu(&display),
        sink.OnNotifyDisplayVirovovu(&displayNotice),
        sink.OnVirovovuSetPermission(&permission),
        sink.OnNotifySetPermission(&permissionNotice),
        sink.OnVirovovuMouseMove(&cursor),
        sink.OnNotifyVirovovuMouseMove(&cursorNotice),
    };
    for (int answer : answers)
        EXPECT_EQ(answer, 0);
}

namespace {

// Every message with its level, while it is installed.
std::vector<std::pair<QtMsgType, QString>> g_lines;

void keepLines(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    g_lines.emplace_back(type, message);
}

} // namespace

// What the connection and class sinks log of a login, an enter, a leave and a lost connection,
// each line at its own level.
TEST(Messagers, LoginEnterAndLeaveResultsAreLoggedAtTheirLevels)
{
    net::MessageController controller;
    net::RoomMessageService service;
    ASSERT_TRUE(controller.init(&service, nullptr, nullptr));
    net::ConnectMessager *connect = controller.connectMessager();
    net::ClassMessager classes;
    ASSERT_TRUE(classes.setController(&controller));
    parlo::ClassEnter_C2S params;
    params.str_cid = "123";
    parlo::CLoginInfoEx loggedIn;
    loggedIn.status = 0;
    parlo::CLoginInfoEx refusedLogin; // status 255
    parlo::ClassEnter_S2C entered;
    entered.cid = 123;
    parlo::ClassEnter_S2C refusedEnter;
    refusedEnter.rsp_code = 7;
    parlo::ClassLeave_S2C left;
    parlo::ClassLeave_S2C refusedLeave;
    refusedLeave.rsp_code = 3;
    parlo::SocketErrorState lost;
    lost.error_code = 4;
    struct Case
    {
        std::function<void()> act;
        QtMsgType level;
        const char *line;
    };
    const Case cases[] = {
        {[&] { connect->setEnterParams(&params), connect->OnLogin(&loggedIn); }, QtDebugMsg, "user login success."},
        {[&] { classes.OnEnterClass(&entered); }, QtInfoMsg, "[virovovu]ClassMessager OnEnterClass success."},
        {[&] { connect->OnLogin(&loggedIn), classes.OnEnterClass(&refusedEnter); }, QtWarningMsg,
         "[virovovu]ClassMessage OnEnterClass failed."},
        {[&] { connect->setEnterParams(&params), connect->OnLogin(&refusedLogin); }, QtDebugMsg, "user login failed."},
        {[&] { classes.OnLeaveClassRsp(&left); }, QtDebugMsg, "OnLeaveClassRsp success."},
        {[&] { classes.OnLeaveClassRsp(&refusedLeave); }, QtDebugMsg, "OnLeaveClassRsp failed."},
        {[&] { connect->OnLogout(); }, QtDebugMsg, "user logout."},
        {[&] { connect->OnSocketError(&lost); }, QtWarningMsg, "[virovovu]ConnectMessager OnSocketError and error_code is 4"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        g_lines.clear();
        const QtMessageHandler previous = qInstallMessageHandler(keepLines);
        c.act();
        qInstallMessageHandler(previous);
        const auto line = std::find_if(g_lines.begin(), g_lines.end(), [&](const std::pair<QtMsgType, QString> &l) {
            return l.second == QString::fromLatin1(c.line);
        });
        ASSERT_NE(line, g_lines.end());
        EXPECT_EQ(line->first, c.level);
    }
}
