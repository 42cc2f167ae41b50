#include "utils/zserver/CZClient.h"

#include "TestSupport.h"
#include "utils/localserver/tests/LocalSocketFixture.h"
#include "utils/localserver/tests/PeerProcess.h"
#include "utils/zserver/ZTestMessage.h"

#include <QList>
#include <QPair>
#include <gtest/gtest.h>

namespace {

using Frame = QPair<quint32, QByteArray>;  // type, body

class RecordingClient : public CZClient
{
public:
    QList<Frame> frames;
    int disconnections = 0;

protected:
    void onMessage(const zHeader &header, const QByteArray &buffer) override
    {
        frames.append({header.type, buffer.left(header.length)});
    }
    void slotDisconnected() override
    {
        CZClient::slotDisconnected();
        ++disconnections;
    }
};

QString frameHex(quint32 type, const QByteArray &body)
{
    QByteArray bytes;
    zframe::appendFrame(bytes, type, body, "test");
    return QString::fromLatin1(bytes.toHex());
}

ZTestMessage sampleTestMessage()
{
    ZTestMessage message;
    message.text1 = QStringLiteral("alpha");
    message.text2 = QStringLiteral("\u00e9\u4e2d");
    message.text3 = QStringLiteral("gamma");
    message.number = 123456;
    message.flag = 1;
    return message;
}

// The client under test in this process; the servers are peer processes.
class CZClientTest : public LocalSocketFixture
{
protected:
    std::unique_ptr<PeerProcess> startPeer(const QStringList &arguments)
    {
        auto peer = std::make_unique<PeerProcess>("zcommand_peer", arguments);
        EXPECT_TRUE(peer->waitForEvent("listening"));
        return peer;
    }

    bool waitForFrames(int n) { return qortest::waitUntil([&] { return client.frames.size() >= n; }); }

    QString name = uniqueName();
    RecordingClient client;
};

TEST_F(CZClientTest, FramesTravelToTheReferenceServerAndBack)
{
    auto server = startPeer({"server", name});
    ASSERT_TRUE(client.init(name));
    EXPECT_TRUE(client.init(name));  // connected already

    client.send(7, "abc");
    client.send(65537, "wraps to one");
    client.send(9, QByteArray());
    client.send(2, QByteArray(zHeader::kMaxBody, 'z'));
    ASSERT_TRUE(waitForFrames(4));
    EXPECT_EQ(client.frames,
              QList<Frame>({{7, "abc"}, {1, "wraps to one"}, {9, QByteArray()}, {2, QByteArray(zHeader::kMaxBody, 'z')}}));
}

TEST_F(CZClientTest, TestMessageIsAnsweredAndCountedButNeverDispatched)
{
    auto server = startPeer({"server", name});
    ASSERT_TRUE(client.init(name));
    const int before = CZClient::testMessageCount();
    client.send(kZTestMessageType, sampleTestMessage().encode());
    client.send(5, "after");
    ASSERT_TRUE(waitForFrames(1));
    EXPECT_EQ(CZClient::testMessageCount(), before + 1);
    EXPECT_EQ(client.frames, QList<Frame>({{5, "after"}}));
}

TEST_F(CZClientTest, InitFailsWithoutServer)
{
    EXPECT_FALSE(client.init(name));
}

TEST_F(CZClientTest, ReassemblesFramesWhateverTheReadsLookLike)
{
    const QByteArray body = "0123456789abcdef";
    QByteArray frame;
    zframe::appendFrame(frame, 300, body, "test");
    const QString split = QString::fromLatin1(frame.left(5).toHex()) + "|" + QString::fromLatin1(frame.mid(5, 9).toHex())
            + "|" + QString::fromLatin1(frame.mid(14).toHex());
    // One connection: two frames in one write (one of them empty), then one frame in three; a
    // last frame marks the end, so nothing else may come before it.
    auto server = startPeer({"pieces", name, frameHex(1, "first") + frameHex(2, QByteArray()) + "|" + split
                                                     + frameHex(99, "end")});
    ASSERT_TRUE(client.init(name));
    ASSERT_TRUE(waitForFrames(4));
    EXPECT_EQ(client.frames, QList<Frame>({{1, "first"}, {2, QByteArray()}, {300, body}, {99, "end"}}));
}

TEST_F(CZClientTest, AFrameCutOffByADisconnectionIsDroppedAndTheNextConnectionStartsClean)
{
    const QString cut = frameHex(4, "never complete").left(2 * 12);
    auto server = startPeer({"pieces", name, cut + "|close", frameHex(6, "whole")});
    ASSERT_TRUE(client.init(name));
    ASSERT_TRUE(qortest::waitUntil([&] { return client.disconnections == 1; }));

    ASSERT_TRUE(client.init(name));  // the same socket, connected again
    ASSERT_TRUE(waitForFrames(1));
    EXPECT_EQ(client.frames, QList<Frame>({{6, "whole"}}));
}

} // namespace
