// The client's own sending side drives the gateway: its proxy finds "VTMainWindow" and sends.
#include "VantorFixture.h"
#include "kmrecordserver/VantorProxy.h"
#include "view/classboard/TeacherClassBoard.h"

#include <QFileInfo>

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

// The teacher board's staging folder of a saved blackboard writing, in the command the board
// builds: the gateway zips it into storage and answers the record with the stored address.
TEST_F(GatewayThroughProxy, TheBoardsBlackboardPdfArrivesInStorage)
{
    openClientWindow();
    startGateway(config());
    const QString pdf = makeFile("blackboard_writing/uploadtemp/demo_t_5001_0_t_doc9/Lesson-Deck-doc9.pdf", "%PDF-1.4 page");
    const QString staging = QFileInfo(pdf).absolutePath();
    VantorProxy::instance()->sendCommand(VantorProxy::kUploadBlackboardWritingCommand,
                                         TeacherClassBoard::blackboardUploadPayload(staging, "doc9"));
    const QByteArray reply = waitReply(2003, 1);
    EXPECT_TRUE(reply.startsWith("doc9,http")) << reply.constData();
    EXPECT_TRUE(reply.endsWith("blackboard_writing/demo/5001_0/doc9.zip")) << reply.constData();
    ASSERT_TRUE(store.objects().contains("blackboard_writing/demo/5001_0/doc9.zip")) << store.objects().keys().join(' ').toStdString();
    VantorProxy::instance()->sendCommand(VantorProxy::kExitCommand, QByteArray("wfea"));
    ASSERT_TRUE(waitExit());
}

} // namespace
