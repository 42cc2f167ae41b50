/*
 * Pins the wire layout of messages byte for byte and checks how incoming bytes are cut back into
 * frames. The first tests turn messages into bytes and compare them with fixed hex, then build a
 * message for each registered id and read its own output back. The splitter tests push raw bytes
 * into a service's package reader and look at what comes out as OnMessageReceived signals and log
 * lines. Within one test the reader keeps its state between feeds, which the partial-frame and
 * reset cases depend on.
 */
#include "NetTestSupport.h"

#include "TestSupport.h"
#include "new_net/LinkMsg.h"
#include "new_net/MessageFactory.h"
#include "new_net/PermissionMsg.h"
#include "new_net/ReStaticDablo.h"
#include "new_net/RoomMessageService.h"
#include "new_net/RoomMsg.h"
#include "new_net/VirovovuClearMsg.h"
#include "new_net/VirovovuMouseMsg.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using nettest::bytesOf;
using nettest::hex;

TEST(FrameForms, EachHeaderFormHasItsGoldenBytes)
{
    net::PintMsgSyn heartbeat;
    EXPECT_EQ(bytesOf(heartbeat), hex("00000008 000007d9"));

    net::PintMsgAck answer;
    answer.setSerialId(42); // not part of this form
    // Total 16 is four 4-byte words: the total, id 3009, a body length of 8 that counts its own
    // four bytes, and one zero word. The serial 42 appears nowhere.
    EXPECT_EQ(bytesOf(answer), hex("00000010 00000bc1 00000008 00000000"));

    net::DestoryRoomMsgNotify destroyed;
    destroyed.setSerialId(3);
    EXPECT_EQ(bytesOf(destroyed), hex("0000000c 00002727 00000003"));

    net::ErrorAck elsewhere;
    EXPECT_EQ(bytesOf(elsewhere), hex("00000010 0000271b 00000008 00000000"));

    // One qint32 body: total 20, body length 8; a fresh message carries serial 0xFFFFFFFF.
    net::SetPermissionMsgAck ack;
    EXPECT_EQ(bytesOf(ack), hex("00000014 000003eb ffffffff 00000008 00000000"));
}

TEST(FrameForms, KeepAliveIsAClearMessageUnderItsOwnId)
{
    // 0x000dee16 is 912918, an id the factory has no class for, so this message can be written but
    // not created from its id.
    auto keepAlive = net::VirovovuClearMsg::keepAlive();
    keepAlive->setSerialId(9);
    EXPECT_EQ(bytesOf(*keepAlive), hex("00000014 000dee16 00000009 00000008 00000000"));
}

TEST(FrameForms, StringsAndRoomIds)
{
    net::ReStaticDablo resend; // null page type id
    // The text starts behind total, id, serial and body length, 16 bytes in. A null string is
    // written as length -1.
    EXPECT_EQ(bytesOf(resend).mid(16, 4), hex("ffffffff"));

    net::EnterRoomMsg enter;
    enter.setRoomId(QStringLiteral("abc"));
    EXPECT_EQ(bytesOf(enter).mid(16, 7), hex("00000003 616263"));
}

TEST(FrameForms, EveryRegisteredMessageWritesBackWhatItRead)
{
    const QList<int> ids = net::registeredCommandIds();
    EXPECT_EQ(ids.size(), 39);
    for (int id : ids) {
        SCOPED_TRACE(id);
        net::MessagePtr first = net::createVirovovuMessage(id);
        ASSERT_TRUE(first);
        EXPECT_EQ(first->commandId(), id);
        // Forms without a serial leave the 77 out when written, so the check after the read
        // compares bytes and not serials.
        first->setSerialId(77);
        const QByteArray bytes = bytesOf(*first);
        QDataStream in(bytes);
        EXPECT_EQ(in.device()->size(), bytes.size());
        qint32 total = 0;
        in >> total;
        EXPECT_EQ(total, bytes.size());

        net::MessagePtr second = net::createVirovovuMessage(id);
        ASSERT_TRUE(nettest::readInto(*second, bytes));
        EXPECT_EQ(second->totalLength(), bytes.size());
        EXPECT_EQ(bytesOf(*second), bytes);
    }
}

TEST(FrameForms, UnregisteredIdsHaveNoClass)
{
    for (int id : {10, 10010, 912918, 0, -1, 55555})
        EXPECT_FALSE(net::createVirovovuMessage(id)) << id;
}

// The splitter and the reader behind a message service, with the delivered messages recorded.
class SplitterTest : public ::testing::Test
{
protected:
    // The spy is declared after the service because members are built in that order and it
    // connects to the finished service.
    SplitterTest() : spy(&service, &net::RoomMessageService::OnMessageReceived) {}

    bool feed(const QByteArray &bytes)
    {
        // False means the reader has given the stream up. An incomplete frame or a skipped bad
        // length still gives true.
        return service.connection()->packageReader()->onDataReceived(service.connection(), bytes);
    }
    QList<int> deliveredIds() const
    {
        QList<int> ids;
        for (const QList<QVariant> &args : spy)
            ids.append(args.at(0).toInt());
        return ids;
    }

    net::RoomMessageService service;
    QSignalSpy spy;
};

TEST_F(SplitterTest, FrameArrivingOneByteAtATimeIsDeliveredOnceWhole)
{
    net::SetPermissionMsgAck ack;
    ack.setResult(5);
    const QByteArray bytes = bytesOf(ack);
    // The frame is 20 bytes, so 19 feeds return true and deliver nothing; the last byte completes
    // it.
    for (int i = 0; i < bytes.size() - 1; ++i) {
        ASSERT_TRUE(feed(bytes.mid(i, 1)));
        EXPECT_EQ(spy.count(), 0);
    }
    feed(bytes.right(1));
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(1).value<net::MessagePtr>().staticCast<net::SetPermissionMsgAck>()->result(), 5);
}

TEST_F(SplitterTest, SeveralFramesInOneReadArriveInOrder)
{
    net::PintMsgSyn heartbeat;
    net::ExitRoomMsgAck exitAck;
    net::SetPermissionMsgNotify notice;
    feed(bytesOf(heartbeat) + bytesOf(exitAck) + bytesOf(notice));
    EXPECT_EQ(deliveredIds(), (QList<int>{2009, 1022, 10003}));
}

TEST_F(SplitterTest, LengthsTooSmallToHoldThemselvesAreSkipped)
{
    net::PintMsgSyn heartbeat;
    // A total length counts its own four bytes, so a value below 4 is impossible. The reader steps
    // over just those four bytes, which is why the heartbeat directly behind them is still found.
    for (qint32 bad : {0, -5, 1, 3}) {
        SCOPED_TRACE(bad);
        spy.clear();
        qortest::LogCapture log;
        QByteArray bytes(4, '\0');
        qToBigEndian<qint32>(bad, bytes.data());
        EXPECT_TRUE(feed(bytes + bytesOf(heartbeat)));
        EXPECT_TRUE(log.contains(QStringLiteral("Bad Message")));
        EXPECT_EQ(deliveredIds(), QList<int>{2009});
    }
}

TEST_F(SplitterTest, LengthAboveTheFrameLimitGivesTheStreamUp)
{
    net::PintMsgSyn heartbeat;
    QByteArray bytes(4, '\0');
    qToBigEndian<qint32>(net::MaxFrameLength + 1, bytes.data());
    qortest::LogCapture log;
    // Unlike a length that is too small, this one stops everything: even the good heartbeat behind
    // it is not delivered.
    EXPECT_FALSE(feed(bytes + bytesOf(heartbeat)));
    EXPECT_TRUE(log.contains(QStringLiteral("Bad Message")));
    EXPECT_EQ(spy.count(), 0);
    // After a reset the reader starts clean.
    service.connection()->packageReader()->reset();
    EXPECT_TRUE(feed(bytesOf(heartbeat)));
    EXPECT_EQ(spy.count(), 1);
}

TEST_F(SplitterTest, UnsupportedIdsAreDroppedWithTheirId)
{
    for (qint32 id : {912918, 10, 10010}) {
        SCOPED_TRACE(id);
        qortest::LogCapture log;
        QByteArray frame;
        QDataStream out(&frame, QIODevice::WriteOnly);
        // The frame is well formed, 20 bytes with a body length of 8, so the id is the only reason
        // for the drop.
        out << qint32(20) << id << quint32(1) << qint32(8) << qint32(0);
        feed(frame);
        EXPECT_TRUE(log.contains(QStringLiteral("not supported commandid:%1").arg(id)));
    }
    EXPECT_EQ(spy.count(), 0);
}

TEST_F(SplitterTest, BodyShorterThanItsFieldsIsDroppedNotReadAsZeros)
{
    net::SetPermissionMsg request; // two qint32
    QByteArray bytes = bytesOf(request);
    bytes.chop(4);
    // Without the new total of 20 the splitter would wait for the four missing bytes instead of
    // passing the frame on. The body length at offset 12 keeps its old value of 12, 4 for itself
    // and 8 for two fields, though only one field follows.
    qToBigEndian<qint32>(bytes.size(), bytes.data());
    qortest::LogCapture log;
    feed(bytes);
    EXPECT_TRUE(log.contains(QStringLiteral("read msg failed :3")));
    EXPECT_EQ(spy.count(), 0);
}

TEST_F(SplitterTest, ErrorNoticeWithoutItsUninterpretedFieldIsStillDelivered)
{
    net::ErrorAck elsewhere;
    QByteArray bytes = bytesOf(elsewhere);
    // Leaves total, id and body length, 12 of the 16 bytes. Unlike the cut permission request,
    // this short body must not count as a failed read.
    bytes.chop(4);
    qToBigEndian<qint32>(bytes.size(), bytes.data());
    qortest::LogCapture log;
    feed(bytes);
    EXPECT_FALSE(log.contains(QStringLiteral("read msg failed :10011")));
    EXPECT_EQ(deliveredIds(), QList<int>{10011});
}

// A receiver that closes the link resets the reader; what followed in the same read came from
// the closed link and must neither be delivered nor left waiting for the next link's bytes.
TEST_F(SplitterTest, ResetDuringADeliveryDropsTheRestOfThatRead)
{
    net::PintMsgSyn heartbeat;
    net::SetPermissionMsgNotify notice;
    net::ExitRoomMsgAck exitAck;
    // The spy connected earlier, in the fixture's constructor, and Qt calls slots in connection
    // order, so the notice is recorded before the reset runs inside the same feed.
    QObject::connect(&service, &net::RoomMessageService::OnMessageReceived, &service, [this](int cmdid) {
        if (cmdid == net::cmd::SetPermissionNotify)
            service.connection()->packageReader()->reset();
    });
    // Six bytes hold a total length and half an id. Were they kept, the next heartbeat's bytes
    // would be taken as the rest of this frame.
    const QByteArray partial = bytesOf(exitAck).left(6);
    EXPECT_TRUE(feed(bytesOf(notice) + bytesOf(heartbeat) + partial));
    EXPECT_EQ(deliveredIds(), QList<int>{10003});

    spy.clear();
    EXPECT_TRUE(feed(bytesOf(heartbeat)));
    EXPECT_EQ(deliveredIds(), QList<int>{2009});
}
