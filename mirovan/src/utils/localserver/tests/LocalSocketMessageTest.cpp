#include "utils/localserver/LocalSocketMessage.h"

#include <gtest/gtest.h>

TEST(LocalSocketMessage, WireFormIsCompactWithKeysInOrder)
{
    LocalSocketMessage message;
    message.index = 7;
    message.needAck = 1;
    message.data = QStringLiteral("{\"cmdType\":\"ping\"} \u4e2d");
    EXPECT_EQ(message.toJson(), QStringLiteral("{\"data\":\"{\\\"cmdType\\\":\\\"ping\\\"} \u4e2d\",\"index\":7,\"needAck\":1}"));

    const LocalSocketMessage back = LocalSocketMessage::fromJson(message.toJson());
    EXPECT_EQ(back.index, 7);
    EXPECT_EQ(back.needAck, 1);
    EXPECT_EQ(back.data, message.data);
}

TEST(LocalSocketMessage, ReadsNumbersGivenAsTextOrFractionsAndDefaultsTheRest)
{
    struct Case
    {
        const char *text;
        int index;
        int needAck;
        const char *data;
    };
    const Case cases[] = {
        {"{\"data\":\"x\",\"index\":\"12\",\"needAck\":\"1\"}", 12, 1, "x"},
        {"{\"index\":3.9,\"needAck\":1.2}", 3, 1, ""},
        {"{\"data\":\"only\"}", 0, 0, "only"},
        {"not json", 0, 0, ""},
        {"[1,2,3]", 0, 0, ""},
        {"", 0, 0, ""},
    };
    for (const Case &c : cases) {
        const LocalSocketMessage m = LocalSocketMessage::fromJson(QString::fromUtf8(c.text));
        EXPECT_EQ(m.index, c.index) << c.text;
        EXPECT_EQ(m.needAck, c.needAck) << c.text;
        EXPECT_EQ(m.data, QString::fromUtf8(c.data)) << c.text;
    }
}

TEST(LocalSocketMessage, IsCompleteOnlyOnceTheBytesFormAnObject)
{
    LocalSocketMessage message;
    message.index = 1;
    message.data = QStringLiteral("{\"a\":{\"b\":\"\u00e9\u4e2d\"}}");  // ends in braces inside the text
    const QByteArray whole = message.toJson().toUtf8();

    EXPECT_TRUE(LocalSocketMessage::isComplete(whole));
    EXPECT_TRUE(LocalSocketMessage::isComplete(whole + "\r\n"));
    for (int cut = 0; cut < whole.size(); ++cut)
        EXPECT_FALSE(LocalSocketMessage::isComplete(whole.left(cut))) << cut;
    EXPECT_FALSE(LocalSocketMessage::isComplete("[1]"));
    EXPECT_FALSE(LocalSocketMessage::isComplete("garbage}"));
}
