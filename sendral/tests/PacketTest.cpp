// Decoding of socket.io packets (binary attachments included) and encoding of the client's own.
#include "sio/Packet.h"

#include "ChannelRecords.h"

#include <gtest/gtest.h>

using namespace sio;

namespace {

Packet decodeOne(const std::string &text)
{
    PacketDecoder d;
    EXPECT_EQ(d.decodeText(text), PacketDecoder::Status::Complete) << text << ": " << d.error();
    return d.take();
}

} // namespace

TEST(SioPacket, EventOnANamespaceWithAnAckId)
{
    const Packet p = decodeOne(R"(2/control,17["stream","{\"a\":1}",{"n":-3,"f":1.5,"b":true,"z":null}])");
    EXPECT_EQ(p.type, Packet::Type::Event);
    EXPECT_EQ(p.nsp, "/control");
    EXPECT_EQ(p.id, 17);
    ASSERT_TRUE(p.data);
    const MessageList &items = p.data->array();
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0]->string(), "stream");
    EXPECT_EQ(items[1]->string(), R"({"a":1})");
    const Message::Object &o = items[2]->object();
    EXPECT_EQ(o.at("n")->integer(), -3);
    EXPECT_DOUBLE_EQ(o.at("f")->number(), 1.5);
    EXPECT_TRUE(o.at("b")->boolean());
    EXPECT_EQ(o.at("z")->type(), Message::Type::Null);
}

TEST(SioPacket, DefaultNamespaceConnectAndAck)
{
    const Packet connect = decodeOne(R"(0{"sid":"abc"})");
    EXPECT_EQ(connect.type, Packet::Type::Connect);
    EXPECT_EQ(connect.nsp, "/");
    EXPECT_EQ(connect.id, -1);
    EXPECT_EQ(connect.data->object().at("sid")->string(), "abc");

    const Packet ack = decodeOne("3/control,0[]");
    EXPECT_EQ(ack.type, Packet::Type::Ack);
    EXPECT_EQ(ack.id, 0);
    EXPECT_TRUE(ack.data->array().empty());

    const Packet disconnect = decodeOne("1/control,");
    EXPECT_EQ(disconnect.type, Packet::Type::Disconnect);
    EXPECT_EQ(disconnect.nsp, "/control");
    EXPECT_FALSE(disconnect.data);
}

TEST(SioPacket, BinaryEventWaitsForItsAttachments)
{
    PacketDecoder d;
    ASSERT_EQ(d.decodeText(R"(52-/control,["members",{"bin":{"_placeholder":true,"num":1},"list":[1,{"_placeholder":true,"num":0}]}])"),
              PacketDecoder::Status::Pending);
    EXPECT_TRUE(d.pending());
    ASSERT_EQ(d.addBinary("first"), PacketDecoder::Status::Pending);
    ASSERT_EQ(d.addBinary(std::string("sec\0nd", 6)), PacketDecoder::Status::Complete);
    const Packet p = d.take();
    EXPECT_EQ(p.type, Packet::Type::BinaryEvent);
    const Message::Object &o = p.data->array()[1]->object();
    EXPECT_EQ(*o.at("bin")->binary(), std::string("sec\0nd", 6));
    EXPECT_EQ(*o.at("list")->array()[1]->binary(), "first");
    EXPECT_FALSE(d.pending());
}

TEST(SioPacket, PlaceholdersMeanNothingInTextPackets)
{
    const Packet p = decodeOne(R"(2["x",{"_placeholder":true,"num":0}])");
    EXPECT_EQ(p.data->array()[1]->type(), Message::Type::Object);
}

TEST(SioPacket, MalformedPacketsAreRefused)
{
    const char *bad[] = {
        "",                                        // no type
        "9[]",                                     // unknown type
        "2/control,[\"x\"",                       // JSON cut short
        "5-[\"x\"]",                               // attachment count missing
        "51[\"x\"]",                               // no dash after the count
        "599999999-[\"x\"]",                       // absurd count
        "3/control,99999999999999999999[]",        // id overflow
    };
    for (const char *text : bad) {
        PacketDecoder d;
        EXPECT_EQ(d.decodeText(text), PacketDecoder::Status::Error) << text;
        EXPECT_FALSE(d.error().empty()) << text;
        EXPECT_FALSE(d.pending()) << text;
    }
}

TEST(SioPacket, AttachmentOutOfRangeAndStrayBinaryFail)
{
    PacketDecoder d;
    ASSERT_EQ(d.decodeText(R"(51-["x",{"_placeholder":true,"num":4}])"), PacketDecoder::Status::Pending);
    EXPECT_EQ(d.addBinary("b"), PacketDecoder::Status::Error);
    EXPECT_EQ(d.addBinary("b"), PacketDecoder::Status::Error);  // nothing waits for it
}

TEST(SioPacket, DeepNestingIsRefusedWithoutRecursingAway)
{
    const std::string deep = "2[" + std::string(100000, '[') + std::string(100000, ']') + "]";
    PacketDecoder d;
    EXPECT_EQ(d.decodeText(deep), PacketDecoder::Status::Error);
}

TEST(SioPacket, EncodesControlAndEventFrames)
{
    EXPECT_EQ(encodeControl(Packet::Type::Connect, "/control"), "40/control,");
    EXPECT_EQ(encodeControl(Packet::Type::Connect, "/"), "40");
    EXPECT_EQ(encodeControl(Packet::Type::Disconnect, "/control"), "41/control,");
    EXPECT_EQ(encodeEventHead("/control", 5) + R"(["a",{}])", R"(42/control,5["a",{}])");
    EXPECT_EQ(encodeEventHead("/", -1) + R"(["a"])", R"(42["a"])");
}

TEST(SioPacket, EventBodyDropsNullsAndTurnsNonObjectsIntoNull)
{
    bool object = false;
    EXPECT_EQ(eventBody("stream", R"({"a":null,"b":[1,null,{"c":null,"d":2}],"e":"x"})", &object),
              R"(["stream",{"b":[1,{"d":2}],"e":"x"}])");
    EXPECT_TRUE(object);
    for (const char *text : {"[1]", "12", "not json", ""}) {
        EXPECT_EQ(eventBody("stream", text, &object), R"(["stream",null])") << text;
        EXPECT_FALSE(object) << text;
    }
}

// An event name is written as a JSON string, whatever its bytes.
TEST(SioPacket, EventBodyQuotesAndEscapesTheEventName)
{
    EXPECT_EQ(eventBody("join_room", "{}", nullptr), R"(["join_room",{}])");
    EXPECT_EQ(eventBody("", "{}", nullptr), R"(["",{}])");
    EXPECT_EQ(eventBody("a\"b\\c", "{}", nullptr), R"(["a\"b\\c",{}])");
    EXPECT_EQ(eventBody("tab\there\x01", R"({"a":null})", nullptr), R"(["tab\there\u0001",{}])");
    EXPECT_EQ(eventBody("caf\xc3\xa9\x7f", "{}", nullptr), "[\"caf\xc3\xa9\x7f\",{}]");
}

// A stream record goes out as eventBody would send it, whatever its message's bytes: quotes,
// control characters, a NUL, multi-byte UTF-8, and bytes that are not UTF-8 (sent as a null
// argument, as before).
TEST(SioPacket, RecordEventBodyIsEventBodyOfTheRecord)
{
    const std::string messages[] = {
        "plain", R"(say "hi" \ there)", "tab\tnew\nline\x01\x1f", std::string("cut\0here", 8),
        "caf\xc3\xa9 \xf0\x9f\x98\x80", "\xc3", "\xed\xa0\x80", "ok\xff", std::string(300, 'x'),
    };
    for (const std::string &message : messages) {
        sendral::StreamSendMsg record;
        record.uuid = "7_u_1_1767168000000000";
        record.mtype = "bench";
        record.message = message;
        record.index = 7;
        const std::string text = record.toJson();
        bool viaRecord = false;
        bool viaJson = true;
        EXPECT_EQ(recordEventBody("stream", text, &viaRecord, std::string("stale")),
                  eventBody("stream", text, &viaJson))
            << text;
        EXPECT_EQ(viaRecord, viaJson) << text;
    }
}

// A spare buffer handed in lends its room only: what it held does not show, in either form.
TEST(SioPacket, EventBodyInASpareBufferHoldsOnlyTheBody)
{
    for (const std::string spare : {std::string(), std::string("stale"), std::string(5000, 's')}) {
        EXPECT_EQ(eventBody("stream", R"({"a":1})", nullptr, spare), R"(["stream",{"a":1}])") << spare.size();
        EXPECT_EQ(eventBody("stream", R"({"a":null})", nullptr, spare), R"(["stream",{}])") << spare.size();
    }
}
