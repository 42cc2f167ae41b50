// The room's connection and class sinks as the Qt objects a host may cast: the sink interface's
// name answers with the sink part of the messager; member notices with no notify manager to
// tell are still logged; the last controller takes the network layer with it.
#include "net/ClassMessager.h"
#include "net/ConnectMessager.h"
#include "net/MessageController.h"
#include "parlo/CTransactMgr.h"
#include "TestSupport.h"

#include <QObject>

#include <gtest/gtest.h>

#include <algorithm>

TEST(Messagers, AQtCastByTheSinkNameAnswersTheSinkPart)
{
    net::ConnectMessager connect;
    net::ClassMessager classes;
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
