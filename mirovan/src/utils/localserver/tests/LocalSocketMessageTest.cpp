/*
 * Checks the wire form of LocalSocketMessage without any socket: toJson writes it, fromJson reads
 * it leniently, isComplete tells whether the bytes gathered so far are a whole object, and
 * takeWhole tells the same and fills in a message. Qt's own JSON classes serve as the reference.
 * What toJson writes must equal Qt's compact output, and what takeWhole reads must equal what
 * fromJson reads. Receivers depend on isComplete and takeWhole agreeing, since a message is
 * recognised only by its object being closed.
 */
#include "utils/localserver/LocalSocketMessage.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

TEST(LocalSocketMessage, WireFormIsCompactWithKeysInOrder)
{
    LocalSocketMessage message;
    message.index = 7;
    message.needAck = 1;
    message.data = QStringLiteral("{\"cmdType\":\"ping\"} \u4e2d");
    // The text is itself JSON, so its quotes are escaped, while the non-ASCII character stays as
    // it is. The keys stand in alphabetical order, as QJsonObject keeps them.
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
    // A number given as text is converted and a fraction loses its decimals, so 3.9 gives 3. Input
    // that is no object, the empty text included, gives 0, 0 and an empty text, not an error.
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
    // Tries every shorter prefix, from no bytes at all to all but the final brace. Some cuts fall
    // inside the two and three byte characters, and some right after a brace that belongs to the
    // text, so looking at the last byte alone would not do.
    for (int cut = 0; cut < whole.size(); ++cut)
        EXPECT_FALSE(LocalSocketMessage::isComplete(whole.left(cut))) << cut;
    // Valid JSON, but an array; a message has to be an object.
    EXPECT_FALSE(LocalSocketMessage::isComplete("[1]"));
    EXPECT_FALSE(LocalSocketMessage::isComplete("garbage}"));
}

namespace {

// The reference form as Qt's JSON document writes it.
QString qtWireForm(const LocalSocketMessage &message)
{
    const QJsonObject object{{"data", message.data}, {"index", message.index}, {"needAck", message.needAck}};
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

} // namespace

// The wire form is written and read without Qt's JSON document where it can be: it must be
// the one Qt writes, and read as Qt reads it.
TEST(LocalSocketMessage, WritesAndTakesWhatQtsJsonWritesAndReads)
{
    // Covers the null string, characters that need escaping, ones that do not, a character made of
    // a surrogate pair, half of such a pair on its own, and a text long enough to pass through any
    // buffer growth.
    const QString texts[] = {
        QString(),
        QStringLiteral("plain"),
        QStringLiteral("quote \" and backslash \\ and both \\\""),
        QStringLiteral("\u00e9\u4e2d\u007f/"),
        QStringLiteral("emoji \U0001F600"),
        QStringLiteral("controls \n\t\r\b\f\x01"),
        QString(QChar(0xd800)) + QStringLiteral("lone"),
        QString(300000, QLatin1Char('p')),
    };
    for (const QString &text : texts) {
        for (const int index : {0, 7, -3, 123456789}) {
            LocalSocketMessage message;
            message.index = index;
            message.needAck = 1;
            message.data = text;
            const QString wire = message.toJson();
            EXPECT_EQ(wire, qtWireForm(message)) << text.left(40).toStdString();

            LocalSocketMessage taken;
            ASSERT_TRUE(LocalSocketMessage::takeWhole(wire.toUtf8(), &taken)) << text.left(40).toStdString();
            const LocalSocketMessage parsed = LocalSocketMessage::fromJson(wire);
            // Compared with what fromJson reads and not with the original text, because a lone
            // surrogate has no valid UTF-8 form and need not come back as it was.
            EXPECT_EQ(taken.index, parsed.index);
            EXPECT_EQ(taken.needAck, parsed.needAck);
            EXPECT_EQ(taken.data, parsed.data);
        }
    }
}

// The writer and the reader step over plain text several characters at a time: a character
// that needs care is found at every position within a step.
TEST(LocalSocketMessage, FindsACharacterThatNeedsCareAtEveryPosition)
{
    const QString specials[] = {QStringLiteral("\""), QStringLiteral("\\"), QStringLiteral("\n"), QStringLiteral("\x1f"),
                                QStringLiteral("\u00e9"), QString(QChar(0xdc00)), QStringLiteral("\U0001F600")};
    for (const QString &special : specials) {
        for (int at = 0; at <= 17; ++at) {
            LocalSocketMessage message;
            message.index = at;
            // There are always 17 plain characters around the special one. With at = 0 all of them
            // follow it, with at = 17 all come before it, and the index repeats the position.
            message.data = QString(at, QLatin1Char('a')) + special + QString(17 - at, QLatin1Char('b'));
            const QString wire = message.toJson();
            EXPECT_EQ(wire, qtWireForm(message)) << at;
            LocalSocketMessage taken;
            ASSERT_TRUE(LocalSocketMessage::takeWhole(wire.toUtf8(), &taken)) << at;
            EXPECT_EQ(taken.data, LocalSocketMessage::fromJson(wire).data) << at;
            EXPECT_EQ(taken.index, at);
        }
    }
}

TEST(LocalSocketMessage, TakesOnlyWhatQtsParserTakesAsAWholeObject)
{
    struct Case
    {
        QByteArray bytes;
        bool whole;
        int index;
        const char *data;
    };
    // A leading zero, a second closing brace, a missing one and broken UTF-8 make the bytes no
    // whole object; white space after it and another key order do not. The literals with \x01 are
    // split because the letters a to f after it would be read as more hex digits of the escape.
    const Case cases[] = {
        {"{\"data\":\"x\",\"index\":12,\"needAck\":1} \r\n", true, 12, "x"},
        {"{\"data\":\"x\",\"index\":012,\"needAck\":1}", false, 0, ""},
        {"{\"data\":\"x\",\"index\":12345678901,\"needAck\":1}", true, 0, "x"},  // Qt's rule decides
        {"{\"data\":\"a\\nb\",\"index\":2,\"needAck\":0}", true, 2, "a\nb"},
        {"{\"data\":\"\xc3\",\"index\":2,\"needAck\":0}", false, 0, ""},  // not UTF-8
        {"{\"data\":\"x\",\"index\":2,\"needAck\":0}}", false, 0, ""},
        {"{\"data\":\"x\",\"index\":2,\"needAck\":0", false, 0, ""},
        {"{\"index\":4,\"data\":\"y\",\"needAck\":1}", true, 4, "y"},
        {"{\"data\":\"0123456789\x01" "abcdef\",\"index\":2,\"needAck\":0}", true, 2, "0123456789\x01" "abcdef"},  // Qt takes a raw control
        {"{\"data\":\"0123456789ab\xff\",\"index\":2,\"needAck\":0}", false, 0, ""},
    };
    for (const Case &c : cases) {
        LocalSocketMessage taken;
        EXPECT_EQ(LocalSocketMessage::takeWhole(c.bytes, &taken), c.whole) << c.bytes.constData();
        // Both functions must give the same verdict on the same bytes.
        EXPECT_EQ(LocalSocketMessage::isComplete(c.bytes), c.whole) << c.bytes.constData();
        // Index 0 in the table means that no values are compared: the bytes are not whole, or the
        // number is too large for an int.
        if (c.whole && c.index != 0) {
            EXPECT_EQ(taken.index, c.index) << c.bytes.constData();
            EXPECT_EQ(taken.data, QString::fromUtf8(c.data)) << c.bytes.constData();
        }
    }
}
