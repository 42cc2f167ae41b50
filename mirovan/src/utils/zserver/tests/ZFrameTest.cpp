#include "utils/zserver/ZHeader.h"
#include "utils/zserver/ZTestMessage.h"

#include <gtest/gtest.h>

TEST(ZFrame, HeaderIsTypeLengthFlagReservedInLittleEndian)
{
    QByteArray buffer;
    ASSERT_TRUE(zframe::appendFrame(buffer, 0x00051234, QByteArray("abc"), "test"));
    // Only the low 16 bits of the type go out.
    EXPECT_EQ(buffer.toHex(), QByteArray("34120000" "0300" "01" "00" "616263"));

    const zHeader header = zHeader::fromBytes(buffer);
    EXPECT_EQ(header.type, 0x1234u);
    EXPECT_EQ(header.length, 3);
    EXPECT_EQ(header.flag, 1);
    EXPECT_EQ(header.reserved, 0);
}

TEST(ZFrame, BodyBeyondTheLengthFieldIsRefused)
{
    QByteArray buffer("kept");
    EXPECT_TRUE(zframe::appendFrame(buffer, 1, QByteArray(zHeader::kMaxBody, 'x'), "test"));
    const int size = buffer.size();
    EXPECT_FALSE(zframe::appendFrame(buffer, 1, QByteArray(zHeader::kMaxBody + 1, 'x'), "test"));
    EXPECT_EQ(buffer.size(), size);
}

TEST(ZTestMessage, RoundTripsAndRejectsTruncatedBodies)
{
    ZTestMessage message;
    message.text1 = QStringLiteral("one");
    message.text2 = QStringLiteral("\u4e8c");
    message.text3 = QString();
    message.number = -42;
    message.flag = 7;
    const QByteArray body = message.encode();
    // Qt's string form: a 32-bit byte count, then UTF-16 big-endian units.
    EXPECT_TRUE(body.startsWith(QByteArray::fromHex("00000006" "006f006e0065")));

    ZTestMessage back;
    ASSERT_TRUE(ZTestMessage::decode(body + "trailing frame bytes", body.size(), back));
    EXPECT_EQ(back.text1, message.text1);
    EXPECT_EQ(back.text2, message.text2);
    EXPECT_TRUE(back.text3.isEmpty());
    EXPECT_EQ(back.number, -42);
    EXPECT_EQ(back.flag, 7);
    EXPECT_EQ(back.encode(), body);

    EXPECT_FALSE(ZTestMessage::decode(body, body.size() - 1, back));
    EXPECT_FALSE(ZTestMessage::decode(QByteArray::fromHex("ffffff00"), 4, back));
}
