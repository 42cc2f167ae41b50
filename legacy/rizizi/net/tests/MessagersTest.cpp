// The room's connection and class sinks as the Qt objects a host may cast: the sink interface's
// name answers with the sink part of the messager.
#include "net/ClassMessager.h"
#include "net/ConnectMessager.h"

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
