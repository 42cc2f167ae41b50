#pragma once
// The flat JSON records the channel exchanges with the host and the signalling server, with
// their readers (JSON text to record) and writers (record to compact JSON text), on cJSON. The
// records of top-level members only are read by FlatRecord where it is sure of the text, with
// cJSON's result.
//
// Readers: an empty text, or one that cJSON does not parse, fails and leaves the record as it
// was; a JSON value other than an object reads as an object without members. A text field
// takes only a JSON string, an integer field only a JSON number (truncated toward zero to
// int32), anything else gives "" or 0; unknown keys are ignored.
#include <cstdint>
#include <string>
#include <vector>

namespace sendral {

// The trace id of every request of the channel.
inline constexpr const char *kTraceId = "__1234567887654321";

struct ChannelUser
{
    std::string userid;
    std::string username;
    std::string token;
    std::string code;
    std::string role;  // "1" teacher, "2" student, "3" assistant, "4" parent
};

struct ChannelRoom
{
    std::string roomid;
    std::string groupId;
    std::string groupName;
    std::string institutionid;
    int32_t classmode = 0;
    int32_t playmode = 0;
};

// The login configuration given to enterRoom.
struct ChannelLoginConfig
{
    std::string address;
    ChannelUser user;
    ChannelRoom room;
    // "senderListener": the listener's interface version; 0 the plain channel listener.
    int32_t senderListener = 0;

    bool fromJson(const std::string &text);
};

struct AuthenticateReq
{
    std::string token;  // written only when not empty
    std::string code;   // written only when not empty
    std::string instid;
    std::string userid;
    std::string room;
    std::string trace_id = kTraceId;

    std::string toJson() const;
    // The same without the credentials ("token" and "code"), for the log.
    std::string toLogJson() const;
};

struct JoinRoomReq
{
    std::string username;
    std::string instid;
    std::string userid;
    std::string room;
    std::string role;
    std::string groupId;
    std::string groupName;
    std::string avatar;
    int32_t classmode = 0;
    int32_t device = 0;
    int32_t playmode = 0;
    std::string trace_id = kTraceId;

    std::string toJson() const;
};

struct TraceReq
{
    std::string trace_id = kTraceId;

    std::string toJson() const;
};

struct UuidReq
{
    std::string uuid;

    std::string toJson() const;
};

struct StreamSendMsg
{
    std::string uuid;
    std::string mtype;
    std::string message;
    std::string targetid;
    std::string trace_id = kTraceId;
    int32_t save = 0;
    int32_t index = 0;
    int32_t nosevercache = 0;

    std::string toJson() const;
};

struct MembersReq
{
    std::string trace_id = kTraceId;
    int32_t from = 0;
    int32_t to = 0;

    std::string toJson() const;
};

struct SearchReq
{
    std::string searchField;
    std::string trace_id = kTraceId;

    std::string toJson() const;
};

struct NetStateMsg
{
    std::string uuid;
    std::string mtype;
    std::string targetid;
    std::string message;
    int32_t index = 0;

    std::string toJson() const;
};

struct AwardNewMsg
{
    std::string mtype;
    std::string targetid;
    std::string message;
    int32_t index = 0;
    std::string trace_id = kTraceId;

    std::string toJson() const;
};

// What the host's onRecvMemberStateChange gets: with "online" "login" every member, with
// "logout" or "offline" only "online", "userid" and "role".
struct MemberStateMsg
{
    std::string online;
    std::string username;
    std::string userid;
    std::string role;  // the role's name (see roleName)
    std::string avatar;
    int32_t device = 0;

    std::string toJson() const;
    // "1" teacher, "2" student, "3" assistant, "4" parent; any other text "".
    static std::string roleName(const std::string &role);
};

struct AckResult
{
    int32_t code = 0;
    std::string message;

    bool fromJson(const std::string &text);
};

struct JoinAckResult
{
    int32_t code = 0;
    std::string message;
    std::string unixtime;  // "data"."unixtime"
    int32_t onlinecounts = 0;  // "data"."onlinecounts"

    bool fromJson(const std::string &text);
};

struct HistoryItem
{
    std::string message;
    std::string mtype;
    int32_t role = 0;
    std::string userid;
    std::string uuid;
    double unixtime = 0;
    // Read from "message" when it holds a JSON object.
    std::string classtype;
    std::string cmdtype;
};

struct HistoryResult
{
    int32_t code = 0;
    std::string message;
    std::vector<HistoryItem> history_list;  // "data"."history_list"

    bool fromJson(const std::string &text);
};

struct StreamRecvMsg
{
    std::string message;
    std::string mtype;
    std::string role;
    std::string unixtime;
    std::string userid;
    std::string uuid;
    int32_t index = 0;
    int32_t cache = 0;  // 1: replayed by the server from its cache

    bool fromJson(const std::string &text);
};

// The content of a "class" stream message.
struct ClassOpMsg
{
    std::string appid;
    std::string cmdtype;
    std::string roomId;
    std::string userId;

    bool fromJson(const std::string &text);
};

struct MemberInfo
{
    std::string avatar;
    int32_t device = 0;
    int32_t onlinecounts = 0;
    std::string role;
    std::string unixtime;
    std::string userid;
    std::string username;

    bool fromJson(const std::string &text);
};

struct MemberLeaveInfo
{
    std::string role;
    std::string unixtime;
    std::string userid;
    std::string username;
    int32_t onlinecounts = 0;

    bool fromJson(const std::string &text);
};

struct OnlineCountsMsg
{
    int32_t onlinecounts = 0;

    bool fromJson(const std::string &text);
};

struct AwardMsg
{
    std::string unixtime;
    std::string message;  // the "message" object as compact JSON text; "" when it is no object

    bool fromJson(const std::string &text);
};

} // namespace sendral
