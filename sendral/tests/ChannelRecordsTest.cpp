// The records' readers and writers: the shared reading rules and the exact texts written.
#include "ChannelRecords.h"

#include <cjson/cJSON.h>
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <vector>

using namespace sendral;

// Feeds literal JSON to the records' fromJson and compares fields, then fills records by hand and
// compares toJson with exact texts. Reading has three outcomes here: a parse failure returns false
// and changes nothing, a value of the wrong type gives the field's default, and a missing nested
// object is passed over. Writing is held to a fixed member order and, for awkward strings and
// numbers, to cJSON's own output. The tests build their own records, so they share no state and
// can run in any order. The trace id is spelled out in the expected texts and must change together
// with kTraceId.
TEST(SendralChannelRecords, LoginConfigReadsUserAndRoomAndIgnoresOtherKeys)
{
    ChannelLoginConfig config;
    ASSERT_TRUE(config.fromJson(R"({"address":"http://h:1","channeltype":2,"logmode":1,
        "user":{"userid":"u1","username":"Ann","token":"t","code":"c","role":"2","avatar":"a.png"},
        "room":{"roomid":"r9","groupId":"g1","groupName":"G","institutionid":"i7","classmode":3,"playmode":1.7}})"));
    EXPECT_EQ(config.address, "http://h:1");
    EXPECT_EQ(config.user.userid, "u1");
    EXPECT_EQ(config.user.username, "Ann");
    EXPECT_EQ(config.user.token, "t");
    EXPECT_EQ(config.user.code, "c");
    EXPECT_EQ(config.user.role, "2");
    EXPECT_EQ(config.room.roomid, "r9");
    EXPECT_EQ(config.room.groupId, "g1");
    EXPECT_EQ(config.room.groupName, "G");
    EXPECT_EQ(config.room.institutionid, "i7");
    EXPECT_EQ(config.room.classmode, 3);
    // The JSON holds 1.7: the fraction is dropped, where rounding would give 2.
    EXPECT_EQ(config.room.playmode, 1);
}

TEST(SendralChannelRecords, FailedReadLeavesTheRecordAlone)
{
    // No text at all, text that is not JSON, and an object that breaks off after its colon. The
    // last one shows that a parse which begins well must not have touched a field when it fails.
    for (const char *text : {"", "not json", "{\"address\":"}) {
        ChannelLoginConfig config;
        config.address = "kept";
        EXPECT_FALSE(config.fromJson(text)) << text;
        EXPECT_EQ(config.address, "kept") << text;
    }
}

// JSON that is no object is read, as an object without members: every field its default.
TEST(SendralChannelRecords, JsonOtherThanAnObjectReadsWithoutMembers)
{
    for (const char *text : {"[1,2]", "\"text\"", "5", "true"}) {
        AckResult ack;
        ack.code = 7;
        ack.message = "kept";
        EXPECT_TRUE(ack.fromJson(text)) << text;
        EXPECT_EQ(ack.code, 0) << text;
        EXPECT_EQ(ack.message, "") << text;
        StreamRecvMsg stream;
        stream.uuid = "kept";
        EXPECT_TRUE(stream.fromJson(text)) << text;
        EXPECT_EQ(stream.uuid, "") << text;
        JoinAckResult join;
        join.unixtime = "kept";
        EXPECT_TRUE(join.fromJson(text)) << text;
        EXPECT_EQ(join.unixtime, "kept") << text;  // no "data": the nested fields stay
    }
}

// "user" is a text and "room" an array, so neither can be read as an object. The read as a whole
// still succeeds, so one badly typed part does not make the configuration unreadable.
TEST(SendralChannelRecords, MissingOrMistypedNestedObjectsKeepDefaults)
{
    ChannelLoginConfig config;
    ASSERT_TRUE(config.fromJson(R"({"address":"a","user":"someone","room":[1]})"));
    EXPECT_EQ(config.user.userid, "");
    EXPECT_EQ(config.user.token, "");
    EXPECT_EQ(config.room.roomid, "");
    EXPECT_EQ(config.room.classmode, 0);
}

// There is no conversion between JSON types: the number 7 does not become the text "7", nor the
// text "1" the integer 1. A mismatch gives empty text or 0 while fromJson still returns true, so
// its result does not tell the caller about it.
TEST(SendralChannelRecords, FieldsTakeOnlyTheirJsonType)
{
    StreamRecvMsg m;
    ASSERT_TRUE(m.fromJson(R"({"message":7,"mtype":"x","role":2,"unixtime":1700000000,"userid":null,
        "uuid":"u","index":3.9,"cache":"1"})"));
    EXPECT_EQ(m.message, "");
    EXPECT_EQ(m.mtype, "x");
    EXPECT_EQ(m.role, "");
    EXPECT_EQ(m.unixtime, "");  // a number where a text is due
    EXPECT_EQ(m.userid, "");
    EXPECT_EQ(m.index, 3);
    EXPECT_EQ(m.cache, 0);
}

// A JSON number is read as a double and has to be brought into 32 bits: -2.7 becomes -2 (rounding
// down would give -3), 1e20 stops at INT32_MAX and -1e20 at INT32_MIN. Casting a double outside
// the range straight to an int is undefined behaviour, so the limits must be applied before the
// cast.
TEST(SendralChannelRecords, IntegersTruncateTowardZeroAndSaturate)
{
    struct Case
    {
        const char *json;
        int32_t expected;
    } cases[] = {
        {R"({"code":-2.7})", -2}, {R"({"code":1e20})", INT32_MAX}, {R"({"code":-1e20})", INT32_MIN},
        {R"({"code":true})", 0},  {R"({"code":"5"})", 0},
    };
    for (const Case &c : cases) {
        AckResult r;
        ASSERT_TRUE(r.fromJson(c.json)) << c.json;
        EXPECT_EQ(r.code, c.expected) << c.json;
    }
}

// Whole texts are compared, so a member added, renamed or moved in a writer fails here. Members
// left unset are written too, as empty text or 0: groupName, avatar and playmode of the join
// request, nosevercache of the stream message.
TEST(SendralChannelRecords, WritersPutMembersInOrderCompact)
{
    StreamSendMsg s;
    s.uuid = "1_r9_u1_2_5";
    s.mtype = "t";
    s.message = "{\"api\":\"x\"}";
    s.targetid = "";
    s.save = 1;
    s.index = 1;
    EXPECT_EQ(s.toJson(), R"({"uuid":"1_r9_u1_2_5","mtype":"t","message":"{\"api\":\"x\"}","targetid":"",)"
                          R"("trace_id":"__1234567887654321","save":1,"index":1,"nosevercache":0})");

    MembersReq members;
    members.from = 0;
    members.to = 20;
    EXPECT_EQ(members.toJson(), R"({"trace_id":"__1234567887654321","from":0,"to":20})");

    JoinRoomReq join;
    join.username = "Ann";
    join.instid = "i7";
    join.userid = "u1";
    join.room = "r9";
    join.role = "2";
    join.groupId = "r9_g1";
    join.classmode = 3;
    join.device = 1;
    EXPECT_EQ(join.toJson(), R"({"username":"Ann","instid":"i7","userid":"u1","room":"r9","role":"2",)"
                             R"("groupId":"r9_g1","groupName":"","avatar":"","classmode":3,"device":1,"playmode":0,)"
                             R"("trace_id":"__1234567887654321"})");

    // Braces fill these records in the order of their declared fields, so reordering the fields
    // changes what the values mean. The award's index is left off here and is written as its
    // default, 0.
    EXPECT_EQ(UuidReq{"x"}.toJson(), R"({"uuid":"x"})");
    EXPECT_EQ(TraceReq().toJson(), R"({"trace_id":"__1234567887654321"})");
    NetStateMsg net{"u", "m", "t", "msg", 4};
    EXPECT_EQ(net.toJson(), R"({"uuid":"u","mtype":"m","targetid":"t","message":"msg","index":4})");
    AwardNewMsg award{"m", "t", "msg"};
    EXPECT_EQ(award.toJson(), R"({"mtype":"m","targetid":"t","message":"msg","index":0,"trace_id":"__1234567887654321"})");
    SearchReq search{"An"};
    EXPECT_EQ(search.toJson(), R"({"searchField":"An","trace_id":"__1234567887654321"})");
}

// The texts go out as cJSON printed them: the same escapes, a string cut at a NUL, bytes from
// 0x7f up as they are, integers at both ends of their range.
TEST(SendralChannelRecords, WritersPrintTextsAndNumbersAsCJsonDoes)
{
    // Texts with a NUL inside need the constructor with a length, since a plain literal would end
    // at the NUL. "cut", the NUL and "after" make 9 bytes, of which "cut" alone may be written.
    std::vector<std::string> texts = {
        "",
        "plain",
        "quote \" backslash \\ slash /",
        "\b\f\n\r\t",
        std::string("\x01\x1f\x7f", 3),
        std::string("cut\0after", 9),
        "\xe4\xbd\xa0\xe5\xa5\xbd \xf0\x9f\x98\x80",
        "\xff\xc0 not UTF-8",
        std::string(5000, 'x') + "\n",
    };
    // Texts are scanned a word at a time: a byte of each kind at every place in a word.
    for (const char special : {'"', '\\', '\x01', '\x1f', '\n', '\x7f', '\x80', '\x9f', '\xa2', '\xdc', '\xff', '\0'})
        for (size_t offset = 0; offset < 18; ++offset)
            texts.push_back(std::string(offset, 'a') + special + std::string(10, 'b'));
    // INT32_MIN is the hard one: a writer that negates the number to print its digits would
    // overflow.
    const int32_t numbers[] = {0, -1, 7, INT32_MAX, INT32_MIN};
    // The loop above adds 12 bytes at 18 offsets, 216 texts to the 9 listed, so 225 texts meet 5
    // numbers in 1125 comparisons.
    for (const std::string &text : texts) {
        for (const int32_t number : numbers) {
            StreamSendMsg s;
            s.uuid = text;
            s.mtype = "t";
            s.message = text;
            s.index = number;
            s.save = number;
            // cJSON prints items in the order they were added, so they must go in as StreamSendMsg
            // writes them. The deleter frees the object with its items even when the assertion
            // below leaves the test early.
            std::unique_ptr<cJSON, void (*)(cJSON *)> expected(cJSON_CreateObject(), cJSON_Delete);
            // c_str() lets cJSON see the text up to its first NUL, which is where the expected cut
            // comes from.
            cJSON_AddItemToObject(expected.get(), "uuid", cJSON_CreateString(text.c_str()));
            cJSON_AddItemToObject(expected.get(), "mtype", cJSON_CreateString("t"));
            cJSON_AddItemToObject(expected.get(), "message", cJSON_CreateString(text.c_str()));
            cJSON_AddItemToObject(expected.get(), "targetid", cJSON_CreateString(""));
            cJSON_AddItemToObject(expected.get(), "trace_id", cJSON_CreateString(kTraceId));
            cJSON_AddItemToObject(expected.get(), "save", cJSON_CreateNumber(number));
            cJSON_AddItemToObject(expected.get(), "index", cJSON_CreateNumber(number));
            cJSON_AddItemToObject(expected.get(), "nosevercache", cJSON_CreateNumber(0));
            char *printed = cJSON_PrintUnformatted(expected.get());
            ASSERT_NE(printed, nullptr);
            EXPECT_EQ(s.toJson(), std::string(printed)) << "text of " << text.size() << " bytes, " << number;
            cJSON_free(printed);
        }
    }
}

// token and code are written when they are not empty, and then stand first. The log form drops
// both members, names included, even when they are set.
TEST(SendralChannelRecords, AuthenticationLeavesOutEmptyCredentialsAndTheLogLeavesOutAll)
{
    AuthenticateReq req;
    req.instid = "i7";
    req.userid = "u1";
    req.room = "r9";
    EXPECT_EQ(req.toJson(), R"({"instid":"i7","userid":"u1","room":"r9","trace_id":"__1234567887654321"})");
    req.token = "secret-token";
    req.code = "secret-code";
    EXPECT_EQ(req.toJson(), R"({"token":"secret-token","code":"secret-code","instid":"i7","userid":"u1",)"
                            R"("room":"r9","trace_id":"__1234567887654321"})");
    const std::string logged = req.toLogJson();
    // Both values begin with "secret", so one search covers them; the next two look for the member
    // names.
    EXPECT_EQ(logged.find("secret"), std::string::npos) << logged;
    EXPECT_EQ(logged.find("token"), std::string::npos) << logged;
    EXPECT_EQ(logged.find("code"), std::string::npos) << logged;
}

// The role number is matched as a whole text, so "01" is not taken for "1", and an unknown role
// gives an empty name rather than an error. The form follows the online field: login is written
// with six members, logout with three, although username, avatar and device are set in both
// records.
TEST(SendralChannelRecords, MemberStateNamesTheRoleAndHasTwoForms)
{
    const std::pair<const char *, const char *> roles[] = {
        {"1", "teacher"}, {"2", "student"}, {"3", "assistant"}, {"4", "parent"}, {"9", ""}, {"", ""}, {"01", ""},
    };
    for (const auto &r : roles)
        EXPECT_EQ(MemberStateMsg::roleName(r.first), r.second) << r.first;

    MemberStateMsg login{"login", "Ann", "u1", "assistant", "a.png", 1};
    EXPECT_EQ(login.toJson(), R"({"online":"login","username":"Ann","userid":"u1","role":"assistant","avatar":"a.png","device":1})");
    MemberStateMsg logout{"logout", "Ann", "u1", "student", "a.png", 1};
    EXPECT_EQ(logout.toJson(), R"({"online":"logout","userid":"u1","role":"student"})");
}

TEST(SendralChannelRecords, HistoryReadsItsListAndTheClassContent)
{
    HistoryResult empty;
    ASSERT_TRUE(empty.fromJson(R"({"code":0,"message":"ok"})"));
    EXPECT_TRUE(empty.history_list.empty());

    HistoryResult h;
    ASSERT_TRUE(h.fromJson(R"({"code":0,"message":"ok","data":{"history_list":[
        {"message":"{\"cmdtype\":\"start\",\"classtype\":\"c1\"}","mtype":"class","role":1,"userid":"t1","uuid":"a","unixtime":12.5},
        {"message":"plain text","mtype":"chat","role":"2","unixtime":"3"},
        7]}})"));
    // Two of the three entries remain: the bare 7 is no object and is skipped, not kept as an
    // empty entry. The first entry's message is JSON inside a text, and cmdtype and classtype are
    // taken from there.
    ASSERT_EQ(h.history_list.size(), 2u);
    EXPECT_EQ(h.history_list[0].cmdtype, "start");
    EXPECT_EQ(h.history_list[0].classtype, "c1");
    EXPECT_EQ(h.history_list[0].role, 1);
    EXPECT_DOUBLE_EQ(h.history_list[0].unixtime, 12.5);
    EXPECT_EQ(h.history_list[1].cmdtype, "");
    // In a history entry role and unixtime are numbers, while StreamRecvMsg takes both as texts.
    // The texts "2" and "3" therefore read as 0 here.
    EXPECT_EQ(h.history_list[1].role, 0);
    EXPECT_DOUBLE_EQ(h.history_list[1].unixtime, 0);
}

// The join answer's time and count are looked up inside "data", not beside the code. An award's
// message object is printed again compactly with its members in their order, so the space after
// the comma goes and b stays before a. A message given as a text is left empty, even if the text
// holds valid JSON.
TEST(SendralChannelRecords, JoinAckAndAwardReadTheirNestedParts)
{
    JoinAckResult join;
    ASSERT_TRUE(join.fromJson(R"({"code":0,"message":"ok","data":{"unixtime":"99","onlinecounts":3}})"));
    EXPECT_EQ(join.unixtime, "99");
    EXPECT_EQ(join.onlinecounts, 3);

    AwardMsg award;
    ASSERT_TRUE(award.fromJson(R"({"unixtime":"5","message":{"b":2, "a":"x"}})"));
    EXPECT_EQ(award.message, R"({"b":2,"a":"x"})");
    AwardMsg text;
    ASSERT_TRUE(text.fromJson(R"({"unixtime":"5","message":"{\"a\":1}"})"));
    EXPECT_EQ(text.message, "");
}
