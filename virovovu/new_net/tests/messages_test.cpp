/*
 * Checks what message bodies carry across a write and a read, and which damaged bodies the read
 * refuses. Most tests fill a message, turn it into bytes and read these into a second object,
 * often of the matching notice or answer class, since both sides share one body layout. Damage is
 * done by overwriting a count or id at a computed offset, so these tests depend on the exact field
 * order. The stroke package tests also cover how a page of strokes is divided by estimated size
 * before it is sent.
 */
#include "NetTestSupport.h"

#include "TestSupport.h"
#include "data/CmdData.h"
#include "new_net/MessageFactory.h"
#include "new_net/PatchedMouseMsg.h"
#include "new_net/RoomMsg.h"
#include "new_net/VirovovuMouseMoveMsg.h"
#include "new_net/VirovovuMouseMsg.h"

#include <gtest/gtest.h>

using nettest::bytesOf;
using nettest::readInto;

namespace {

BrushDataPtr strokeWithPoints(int strokeId, int points)
{
    auto record = BrushDataPtr::create();
    record->setStrokeId(strokeId);
    for (int i = 0; i < points; ++i)
        record->appendPoint(Point(i, i));
    return record;
}

// A record whose size estimate is `size` (62 + 12 per point, docId empty).
BrushDataPtr strokeOfEstimate(int strokeId, int size)
{
    // Whole points fill most of the size and docId letters make up the rest at one byte each. For
    // 20000: 19938 / 12 gives 1661 points, and the remainder of 6 gives six letters. The size must
    // be at least 62.
    auto record = strokeWithPoints(strokeId, (size - 62) / 12);
    record->setDocId(QString((size - 62) % 12, QLatin1Char('d')));
    return record;
}

} // namespace

TEST(StrokeMessage, CarriesABrushOrACommandByCommandType)
{
    net::VirovovuMouseMsg stroke;
    stroke.setUserId(7);
    stroke.setCmdType(0);
    stroke.setPageTypeId(QStringLiteral("doc"));
    auto brush = std::make_unique<BrushData>();
    brush->setUserId(99); // the message's author wins
    brush->appendPoint(Point(1, 2));
    stroke.setBrush(std::move(brush));

    net::VirovovuMouseMsgNotify received;
    // The notice class reads the bytes written by the request class. Command type 0 yields a brush
    // and no command; CmdDelete below yields the reverse.
    ASSERT_TRUE(readInto(received, bytesOf(stroke)));
    ASSERT_TRUE(received.brush());
    EXPECT_FALSE(received.cmd());
    EXPECT_EQ(received.brush()->userId(), 7);
    EXPECT_EQ(received.brush()->points(), QList<Point>{Point(1, 2)});
    EXPECT_EQ(received.pageTypeId(), QStringLiteral("doc"));

    net::VirovovuMouseMsg command;
    command.setUserId(8);
    command.setCmdType(CmdDelete);
    auto cmd = std::make_unique<CmdData>();
    cmd->setUserId(99);
    cmd->setStrokeIds({3});
    command.setCmd(std::move(cmd));
    net::VirovovuMouseMsgNotify receivedCommand;
    ASSERT_TRUE(readInto(receivedCommand, bytesOf(command)));
    ASSERT_TRUE(receivedCommand.cmd());
    EXPECT_FALSE(receivedCommand.brush());
    EXPECT_EQ(receivedCommand.cmd()->userId(), 8);
    EXPECT_EQ(receivedCommand.cmd()->strokeIds(), QList<int>{3});
}

TEST(StrokeMessage, RefusedRecordFailsTheRead)
{
    net::VirovovuMouseMsg stroke;
    stroke.setBrush(std::make_unique<BrushData>());
    QByteArray bytes = bytesOf(stroke);
    // The record's number of points: after the frame header (16), user id, command type and a
    // null page type id (12), nine 4-byte record fields (36) and four 2-byte sizes (8).
    const int pointCountAt = 16 + 12 + 36 + 8;
    // The count sits at offset 72 and is 0 for a brush without points. If the layout shifts and
    // another value lands here, the test stops before it overwrites the wrong field.
    ASSERT_EQ(qFromBigEndian<quint32>(bytes.constData() + pointCountAt), 0u);
    qToBigEndian<quint32>(100001, bytes.data() + pointCountAt);
    net::VirovovuMouseMsgNotify received;
    EXPECT_FALSE(readInto(received, bytes));
}

TEST(EnterResult, RepeatedUserKeepsItsLastPermission)
{
    net::EnterRoomMsgAck ack;
    // The list keeps both entries in order, while the map built from it holds one per user and the
    // later entry wins: 3 is replaced by 1.
    ack.setPairs({{7, 3}, {7, 1}});
    net::EnterRoomMsgAck received;
    ASSERT_TRUE(readInto(received, bytesOf(ack)));
    EXPECT_EQ(received.permissions(), (QMap<int, int>{{7, 1}}));
    EXPECT_EQ(received.pairs().size(), 2);
}

TEST(EnterResult, CountBeyondTheBytesIsRefused)
{
    net::EnterRoomMsgAck ack;
    QByteArray bytes = bytesOf(ack);
    // With no pairs the count is the last field, so it fills the final four bytes. It now promises
    // a million pairs with no byte behind it, and the read has to fail instead of returning an
    // empty or partly filled result as good.
    qToBigEndian<qint32>(1000000, bytes.data() + bytes.size() - 4);
    net::EnterRoomMsgAck received;
    EXPECT_FALSE(readInto(received, bytes));
}

TEST(EnterNotice, WritesBackTheFieldsItRead)
{
    net::EnterRoomMsgNotify notice;
    // The three values differ from each other, so two fields swapped between writing and reading
    // would show up.
    notice.setField(0, 11);
    notice.setUserId(12);
    notice.setRole(1);
    const QByteArray bytes = bytesOf(notice);
    net::EnterRoomMsgNotify received;
    ASSERT_TRUE(readInto(received, bytes));
    EXPECT_EQ(received.field(0), 11);
    EXPECT_EQ(received.userId(), 12);
    EXPECT_EQ(received.role(), 1);
    EXPECT_EQ(bytesOf(received), bytes);
}

TEST(MouseMove, FreshRecordIsShownWithNullTexts)
{
    net::VirovovuMouseMoveMsg move;
    // A new record starts as shown, so a sender who only sets a position does not hide the pointer
    // by accident.
    EXPECT_TRUE(move.data().shown);
    EXPECT_TRUE(move.data().userId.isNull());
    move.data().x = 5;
    move.data().userName = QStringLiteral("Ann");
    net::VirovovuMouseMoveMsgNotify received;
    ASSERT_TRUE(readInto(received, bytesOf(move)));
    EXPECT_EQ(received.data().x, 5);
    EXPECT_EQ(received.data().userName, QStringLiteral("Ann"));
    EXPECT_TRUE(received.data().shown);
}

TEST(StrokePackage, EmptyPageCarriesOnlyTheCountZero)
{
    // An empty page is a package of four zero bytes, not a null one. A null package is what the
    // answer for a missing area carries, so the two cases stay apart.
    net::S2C_RequestPatchedMouseMsgAck package;
    package.setPackage(net::writeStrokePackage({}));
    EXPECT_EQ(package.package(), nettest::hex("00000000"));
    net::RequestPatchedMouseMsgAck received;
    ASSERT_TRUE(readInto(received, bytesOf(package)));
    EXPECT_EQ(received.totalCount(), 0);
    QList<BrushDataPtr> records;
    EXPECT_TRUE(net::readStrokePackage(received.package(), &records));
    EXPECT_TRUE(records.isEmpty());
}

TEST(StrokePackage, NoSuchAreaCarriesNullFields)
{
    net::S2C_RequestPatchedMouseMsgAck package;
    package.setResult(net::StrokePackageMessage::NoSuchArea);
    // Body length 0x10 is 4 for itself plus three 4-byte fields, which puts the section at 16 + 12
    // = 28. The section length is also 16: its own four bytes, the null page type id, a zero word
    // and the null package.
    const QByteArray bytes = bytesOf(package);
    // Body length covers user id, result, total count; the section the rest.
    EXPECT_EQ(bytes.mid(12, 4), nettest::hex("00000010"));
    EXPECT_EQ(bytes.mid(28), nettest::hex("00000010 ffffffff 00000000 ffffffff"));
    net::RequestPatchedMouseMsgAck received;
    ASSERT_TRUE(readInto(received, bytes));
    EXPECT_EQ(received.result(), -1001);
    EXPECT_TRUE(received.pageTypeId().isNull());
    EXPECT_TRUE(received.package().isNull());
}

TEST(StrokePackage, RecordsRoundTripAndBadCountsAreRefused)
{
    const QList<BrushDataPtr> records{strokeWithPoints(1, 3), strokeWithPoints(2, 0)};
    QList<BrushDataPtr> read;
    ASSERT_TRUE(net::readStrokePackage(net::writeStrokePackage(records), &read));
    ASSERT_EQ(read.size(), 2);
    // Compares the records by value; the list read back holds new objects, not the pointers that
    // were written.
    EXPECT_EQ(*read.at(0), *records.at(0));

    QByteArray lying = net::writeStrokePackage(records);
    // The package starts with its record count. Three lies are tried: 50000 with two records
    // present, -1, and a correct count of two over bytes cut off at 70.
    qToBigEndian<qint32>(50000, lying.data());
    QList<BrushDataPtr> none;
    EXPECT_FALSE(net::readStrokePackage(lying, &none));
    EXPECT_FALSE(net::readStrokePackage(nettest::hex("ffffffff"), &none));
    EXPECT_FALSE(net::readStrokePackage(net::writeStrokePackage(records).left(70), &none));
}

TEST(StrokePackage, CutsAtTheEstimateLimitAndLeavesOutBigStrokes)
{
    auto ids = [](const QList<QList<BrushDataPtr>> &packages) {
        QList<QList<int>> out;
        for (const auto &package : packages) {
            QList<int> ids;
            for (const BrushDataPtr &record : package)
                ids.append(record->strokeId());
            out.append(ids);
        }
        return out;
    };
    const BrushDataPtr a = strokeOfEstimate(1, 20000);
    const BrushDataPtr b = strokeOfEstimate(2, 15000);
    const BrushDataPtr big = strokeOfEstimate(3, 40000);
    const BrushDataPtr c = strokeOfEstimate(4, 100);
    const BrushDataPtr full = strokeOfEstimate(5, 31744);
    const BrushDataPtr over = strokeOfEstimate(6, 31745);
    // The expected packages rest on exact sizes, so the helper's arithmetic is checked first,
    // above all the pair at 31744 and 31745 on both sides of the limit.
    ASSERT_EQ(a->sizeEstimate(), 20000);
    ASSERT_EQ(big->sizeEstimate(), 40000);
    ASSERT_EQ(full->sizeEstimate(), 31744);
    ASSERT_EQ(over->sizeEstimate(), 31745);
    // In the first case stroke 1 fills a package alone, stroke 2 opens the next, the stroke of
    // 40000 is left out, and stroke 4 still joins stroke 2 at 15000 + 100. Left-out strokes are
    // named by their index in the page, here 2, not by stroke id, and strokeCount covers only the
    // packed ones. In the third case 100 + 31744 is too much, so the big stroke stands alone and
    // the small one after it starts afresh.
    const struct
    {
        const char *what;
        QList<BrushDataPtr> page;
        QList<QList<int>> packages;
        QList<QPair<int, int>> leftOut; // index, size estimate
        int strokeCount;
    } cases[] = {
        // 20,000 + 15,000 reaches the limit: the second opens a package.
        {"limit reached, big one left out", {a, b, big, c}, {{1}, {2, 4}}, {{2, 40000}}, 3},
        {"below the limit", {c, a}, {{4, 1}}, {}, 2},
        {"one stroke at the limit fills a package alone", {c, full, c}, {{4}, {5}, {4}}, {}, 3},
        {"only oversized strokes", {over, big}, {}, {{0, 31745}, {1, 40000}}, 0},
        {"empty page", {}, {}, {}, 0},
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.what);
        const net::StrokePackages cut = net::cutIntoPackages(test.page);
        EXPECT_EQ(ids(cut.packages), test.packages);
        QList<QPair<int, int>> leftOut;
        for (const net::StrokePackages::LeftOut &stroke : cut.leftOut)
            leftOut.append({stroke.index, stroke.size});
        EXPECT_EQ(leftOut, test.leftOut);
        EXPECT_EQ(cut.strokeCount, test.strokeCount);
    }
}

TEST(NestedList, UnknownElementFailsTheWholeRead)
{
    net::S2C_NotifyPatchedMouseMsg list;
    auto first = net::createVirovovuMessage(net::cmd::VirovovuMouseAck);
    auto second = net::createVirovovuMessage(net::cmd::VirovovuMouseAck);
    list.setMessages({first, second});
    QByteArray bytes = bytesOf(list);
    // The second element's command id: after header, two fields, section length, count and the
    // first element (20 bytes), 4 bytes into the second.
    qToBigEndian<qint32>(55555, bytes.data() + 16 + 8 + 8 + 20 + 4);
    net::S2C_NotifyPatchedMouseMsg received;
    qortest::LogCapture log;
    // The failed read leaves the first element in the list, as the size check below shows, so a
    // caller has to go by the return value and not by whether messages are present.
    EXPECT_FALSE(readInto(received, bytes));
    EXPECT_TRUE(log.contains(QStringLiteral("not supported commandid:55555")));
    EXPECT_EQ(received.messages().size(), 1);
}

TEST(NestedList, DepthIsLimited)
{
    auto innermost = QSharedPointer<net::NotifyPatchedMouseMsg>::create();
    net::MessagePtr current = innermost;
    // The innermost list is already level one, so MaxDepth rounds of wrapping end one level above
    // the limit. With a limit of 2, two rounds would give three levels.
    for (int depth = 1; depth <= net::NestedListMessage::MaxDepth; ++depth) {
        auto outer = QSharedPointer<net::NotifyPatchedMouseMsg>::create();
        outer->setMessages({current});
        current = outer;
    }
    // MaxDepth + 1 levels: refused. MaxDepth levels: read.
    net::NotifyPatchedMouseMsg tooDeep;
    EXPECT_FALSE(readInto(tooDeep, bytesOf(*current)));
    net::NotifyPatchedMouseMsg deepEnough;
    // Taking the outermost list's first element peels off one level and leaves exactly MaxDepth,
    // the deepest nesting still accepted.
    EXPECT_TRUE(readInto(deepEnough, bytesOf(*current.staticCast<net::NestedListMessage>()->messages().first())));
}
