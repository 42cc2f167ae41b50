// The client's own sending side drives the gateway: its proxy finds "VTMainWindow" and sends.
#include "VantorFixture.h"
#include "kmrecordserver/VantorProxy.h"

using namespace vantortest;

namespace {

class GatewayThroughProxy : public VantorWorld
{
};

TEST_F(GatewayThroughProxy, ClientProxyStoresAnActionFileBringsItBackAndEndsTheGateway)
{
    openClientWindow();
    startGateway(config());
    const QString source = makeFile("21_t_4.log", "through the proxy");
    VantorProxy::instance()->sendCommand(1, source.toUtf8());
    const QString played = dataDir() + "/actioncache/script/21/21_t_4.log";
    ASSERT_TRUE(qortest::waitUntil([&] { return QFile::exists(played); }, 20000));
    EXPECT_TRUE(store.objects().contains("script/21/4.zip"));
    ASSERT_TRUE(QFile::remove(played));
    VantorProxy::instance()->sendCommand(5, QByteArray("21"));
    EXPECT_EQ(waitReply(2001, 5), QByteArray("21"));
    EXPECT_EQ(qortest::readFile(played), QByteArray("through the proxy"));
    VantorProxy::instance()->sendCommand(VantorProxy::kExitCommand, QByteArray("wfea"));
    ASSERT_TRUE(waitExit());
    EXPECT_EQ(gateway.exitCode(), 0);
}

} // namespace
