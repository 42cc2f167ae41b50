// The channel's message view: types, typed getters and the JSON text of objects.
#include "SioClientUtil.h"
#include "SioMessage.h"
#include "sio/Packet.h"

#include <cjson/cJSON.h>
#include <gtest/gtest.h>

#include <typeinfo>

using namespace sendral;

namespace {

// The first argument of a decoded event, as the client delivers it.
sio::MessagePtr firstArg(const std::string &packet, const std::vector<std::string> &attachments = {})
{
    sio::PacketDecoder d;
    sio::PacketDecoder::Status s = d.decodeText(packet);
    for (const std::string &a : attachments)
        s = d.addBinary(a);
    EXPECT_EQ(s, sio::PacketDecoder::Status::Complete) << d.error();
    return d.take().data->array().at(1);
}

// The text cJSON prints for the message's cJSON form: what an object's text is held to.
cJSON *cJsonOf(const sio::Message &m, bool inArray)
{
    switch (m.type()) {
    case sio::Message::Type::Integer:
        return cJSON_CreateNumber(double(m.integer()));
    case sio::Message::Type::Double:
        return cJSON_CreateNumber(m.number());
    case sio::Message::Type::String:
        return cJSON_CreateString(m.string().c_str());
    case sio::Message::Type::Binary:
        return inArray ? cJSON_CreateObject() : nullptr;
    case sio::Message::Type::Array: {
        cJSON *array = cJSON_CreateArray();
        for (const sio::MessagePtr &item : m.array())
            if (cJSON *j = cJsonOf(*item, true))
                cJSON_AddItemToArray(array, j);
        return array;
    }
    case sio::Message::Type::Object: {
        cJSON *object = cJSON_CreateObject();
        for (const auto &member : m.object())
            if (cJSON *j = cJsonOf(*member.second, false))
                cJSON_AddItemToObject(object, member.first.c_str(), j);
        return object;
    }
    case sio::Message::Type::Boolean:
        return cJSON_CreateBool(m.boolean());
    case sio::Message::Type::Null:
        return cJSON_CreateNull();
    }
    return nullptr;
}

std::string cJsonText(const sio::Message &m)
{
    cJSON *json = cJsonOf(m, false);
    char *printed = cJSON_PrintUnformatted(json);
    std::string text = printed ? printed : "";
    cJSON_free(printed);
    cJSON_Delete(json);
    return text;
}

} // namespace

TEST(SioMessage, AnObjectsTextIsWhatCJsonPrintsForIt)
{
    const char *const packets[] = {
        R"(2["e",{}])",
        R"(2["e",{"code":0,"message":"success"}])",
        R"(2["e",{"i":[0,-1,999999999999999,-999999999999999,1000000000000000,-1000000000000000,9223372036854775807]}])",
        R"(2["e",{"d":[0.5,-2.25,1e300,1e-300,0.1,123456789.123456789,-0.0,3.0e2]}])",
        R"(2["e",{"s":"q\" b\\ \/ \b\f\n\r\t \u0001\u001f\u007f \u00e9\u4e2d\ud83d\ude00","cut":"a\u0000b","k\u0000ey":1}])",
        R"(2["e",{"nested":{"a":[[],{},[null,true,false,"x"]],"b":{"c":{"d":"e"}}},"z":null}])",
        R"(2["e",{"long":"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx\nyyyyyyyyyyyyyyyy\"z"}])",
    };
    for (const char *packet : packets) {
        const sio::MessagePtr arg = firstArg(packet);
        EXPECT_EQ(SioMessage(arg).getString(), cJsonText(*arg)) << packet;
    }
    const sio::MessagePtr withBinary =
        firstArg(R"(51-["e",{"b":{"_placeholder":true,"num":0},"l":[{"_placeholder":true,"num":0},1]}])", {"raw"});
    EXPECT_EQ(SioMessage(withBinary).getString(), cJsonText(*withBinary));
}

TEST(SioMessage, TypeNumbersAndTests)
{
    SioMessage m;
    EXPECT_EQ(m.getType(), 7);
    EXPECT_TRUE(m.isNull());
    m.setInt(-1);
    EXPECT_EQ(m.getType(), 0);
    EXPECT_TRUE(m.isInt());
    EXPECT_EQ(m.getInt(), -1);  // sign-extended
    m.setDouble(2.5);
    EXPECT_EQ(m.getType(), 1);
    EXPECT_DOUBLE_EQ(m.getDouble(), 2.5);
    m.setString("s");
    EXPECT_EQ(m.getType(), 2);
    EXPECT_EQ(m.getString(), "s");
    m.setBinary(std::make_shared<const std::string>("bytes"));
    EXPECT_EQ(m.getType(), 3);
    EXPECT_EQ(*m.getBinary(), "bytes");
    m.setBool(true);
    EXPECT_EQ(m.getType(), 6);
    EXPECT_TRUE(m.getBool());
    EXPECT_FALSE(m.isNull());
}

TEST(SioMessage, GettersOfAnotherTypeThrowBadTypeid)
{
    SioMessage m;
    m.setInt(3);
    EXPECT_THROW(m.getString(), std::bad_typeid);
    EXPECT_THROW(m.getDouble(), std::bad_typeid);
    EXPECT_THROW(m.getBool(), std::bad_typeid);
    EXPECT_THROW(m.getBinary(), std::bad_typeid);
    EXPECT_THROW(m.getArray(), std::bad_typeid);
    SioMessage empty;
    EXPECT_THROW(empty.getInt(), std::bad_typeid);
}

TEST(SioMessage, ArraysRoundTripThroughLists)
{
    SioMessage one;
    one.setInt(1);
    SioMessage two;
    two.setString("2");
    SioMessage none;
    SioMessageListItem third{&none, nullptr};
    SioMessageListItem second{&two, &third};
    SioMessageListItem first{&one, &second};
    SioMessage array;
    array.setArray(&first);
    ASSERT_TRUE(array.isArray());

    SioMessageListItem *items = array.getArray();
    ASSERT_TRUE(items);
    EXPECT_EQ(items->message->getInt(), 1);
    ASSERT_TRUE(items->next);
    EXPECT_EQ(items->next->message->getString(), "2");
    EXPECT_FALSE(items->next->next);  // the item without a message was skipped
    array.freeList(items);

    SioMessage emptyArray;
    emptyArray.setArray(nullptr);
    EXPECT_EQ(emptyArray.getArray(), nullptr);
}

TEST(SioMessage, ObjectTextHasMembersInNameOrder)
{
    const SioMessage m(firstArg(R"(2["e",{"b":1,"a":"x","c":{"z":[true,null,2.5],"y":-7}}])"));
    EXPECT_EQ(SioClientUtil::SioMessageToText(&m), R"({"a":"x","b":1,"c":{"y":-7,"z":[true,null,2.5]}})");
}

TEST(SioMessage, BinaryMembersAreLeftOutAndBinaryElementsBecomeEmptyObjects)
{
    const SioMessage m(
        firstArg(R"(51-["e",{"a":1,"bin":{"_placeholder":true,"num":0},"arr":[1,{"_placeholder":true,"num":0}]}])",
                 {"raw"}));
    EXPECT_EQ(SioClientUtil::SioMessageToText(&m), R"({"a":1,"arr":[1,{}]})");
}

TEST(SioMessage, TextOfEveryOtherKindIsEmpty)
{
    EXPECT_EQ(SioClientUtil::SioMessageToText(nullptr), "");
    SioMessage m;
    EXPECT_EQ(SioClientUtil::SioMessageToText(&m), "");
    m.setInt(35);
    EXPECT_EQ(SioClientUtil::SioMessageToText(&m), "");
    m.setBool(false);
    EXPECT_EQ(SioClientUtil::SioMessageToText(&m), "");
    const SioMessage array(firstArg(R"(2["e",[1,2]])"));
    EXPECT_EQ(SioClientUtil::SioMessageToText(&array), "");
    m.setString("35");
    EXPECT_EQ(SioClientUtil::SioMessageToText(&m), "35");
}

TEST(SioMessage, LargeIntegersPrintAsNumbers)
{
    const SioMessage m(firstArg(R"(2["e",{"t":1700000000123}])"));
    EXPECT_EQ(SioClientUtil::SioMessageToText(&m), R"({"t":1700000000123})");
}
