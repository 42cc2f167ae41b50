// The room's connection and class sinks as the Qt objects a host may cast: the sink interface's
// name answers with the sink part of the messager; member notices with no notify manager to
// tell are still logged.
#include "net/ClassMessager.h"
#include "net/ConnectMessager.h"
#include "TestSupport.h"

#include <QObject>

#include <gtest/gtest.h>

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
