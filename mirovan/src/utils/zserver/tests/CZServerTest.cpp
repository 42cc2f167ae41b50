#include "utils/zserver/CZServer.h"

#include "TestSupport.h"
#include "utils/localserver/tests/LocalSocketFixture.h"
#include "utils/localserver/tests/PeerProcess.h"
#include "utils/zserver/ZTestMessage.h"

#include <QList>
#include <QPair>
#include <gtest/gtest.h>

namespace {

using Frame = QPair<quint32, QByteArray>;  // type, body

class RecordingServer : public CZServer
{
public:
    QList<Frame> frames;
    QLocalSocket *lastClient = nullptr;

protected:
    void onMessage(const zHeader &header, CZClientRecord &client) override
    {
        frames.append({header.type, client.receiveBuffer.left(header.length)});
        lastClient = client.socket;
    }
};

QByteArray frame(quint32 type, const QByteArray &body)
{
    QByteArray bytes;
    zframe::appendFrame(bytes, type, body, "test");
    return bytes;
}

QString hex(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toHex());
}

// The server under test in this process; the clients are peer processes.
class CZServerTest : public LocalSocketFixture
{
protected:
    void SetUp() override
    {
        LocalSocketFixture::SetUp();
        ASSERT_TRUE(server.listen(name));
    }

    bool waitForFrames(int n) { return qortest::waitUntil([&] { return server.frames.size() >= n; }); }

    // All the bytes a client peer has received so far.
    static QByteArray received(PeerProcess &peer)
    {
        QByteArray bytes;
        for (const QJsonObject &line : peer.linesWith("recv"))
            bytes += QByteArray::fromHex(line.value("recv").toString().toLatin1());
        return bytes;
    }

    QString name = uniqueName();
    RecordingServer server;
};

TEST_F(CZServerTest, ReassemblesEachClientsFramesInOrder)
{
    const QByteArray first = frame(10, "split across three writes");
    const QString pieces = hex(first.left(5)) + "|" + hex(first.mid(5, 10)) + "|" + hex(first.mid(15))
            + hex(frame(11, QByteArray())) + hex(frame(12, "last"));
    PeerProcess client("zcommand_peer", {"client", name, pieces});
    ASSERT_TRUE(waitForFrames(3));
    EXPECT_EQ(server.frames, QList<Frame>({{10, "split across three writes"}, {11, QByteArray()}, {12, "last"}}));
}

TEST_F(CZServerTest, AnswersTheTestMessageWithItsRecordReEncoded)
{
    ZTestMessage message;
    message.text1 = QStringLiteral("x");
    message.text2 = QStringLiteral("\u4e2d\u6587");
    message.text3 = QStringLiteral("z");
    message.number = -1;
    message.flag = 255;
    const QByteArray answer = frame(kZTestMessageType, message.encode());

    // A malformed test message in front is skipped without an answer.
    PeerProcess client("zcommand_peer",
                       {"client", name, hex(frame(kZTestMessageType, "bad")) + hex(answer) + hex(frame(3, "then"))});
    ASSERT_TRUE(waitForFrames(1));
    EXPECT_TRUE(qortest::waitUntil([&] { return received(client).size() >= answer.size(); }));
    EXPECT_EQ(received(client), answer);
    EXPECT_EQ(server.frames, QList<Frame>({{3, "then"}}));
}

TEST_F(CZServerTest, ForgetsAClientThatGoesAway)
{
    PeerProcess client("zcommand_peer", {"client", name, hex(frame(1, "hello"))});
    ASSERT_TRUE(waitForFrames(1));
    QLocalSocket *socket = server.lastClient;
    ASSERT_NE(CZServerClientManager::instance()->find(socket), nullptr);
    client.kill();
    EXPECT_TRUE(qortest::waitUntil([&] { return CZServerClientManager::instance()->find(socket) == nullptr; }));
}

TEST_F(CZServerTest, ASecondServerCannotTakeTheNameOfALiveOne)
{
    RecordingServer second;
    EXPECT_FALSE(second.listen(name));

    PeerProcess client("zcommand_peer", {"client", name, hex(frame(5, "still here"))});
    ASSERT_TRUE(waitForFrames(1));
    EXPECT_EQ(server.frames, QList<Frame>({{5, "still here"}}));
    EXPECT_TRUE(second.frames.isEmpty());
}

} // namespace
