#include "ChannelRecords.h"

#include "CJsonText.h"
#include "FlatRecord.h"

#include <cjson/cJSON.h>

#include <cmath>
#include <limits>
#include <memory>

namespace sendral {

namespace {

struct JsonDeleter
{
    void operator()(cJSON *json) const { cJSON_Delete(json); }
};
using JsonPtr = std::unique_ptr<cJSON, JsonDeleter>;

// The JSON value a text holds, or null when it holds none. A value other than an object reads
// as one without members.
JsonPtr parseJson(const std::string &text)
{
    if (text.empty())
        return nullptr;
    return JsonPtr(cJSON_ParseWithLength(text.data(), text.size()));
}

const cJSON *member(const cJSON *object, const char *key)
{
    return cJSON_IsObject(object) ? cJSON_GetObjectItemCaseSensitive(object, key) : nullptr;
}

std::string text(const cJSON *object, const char *key)
{
    const cJSON *item = member(object, key);
    return cJSON_IsString(item) && item->valuestring ? std::string(item->valuestring) : std::string();
}

// A number truncated toward zero and held to the int32 range.
int32_t toInt32(double number)
{
    const double value = std::trunc(number);
    if (value >= double(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    if (value <= double(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    return int32_t(value);
}

int32_t integer(const cJSON *object, const char *key)
{
    const cJSON *item = member(object, key);
    return cJSON_IsNumber(item) ? toInt32(item->valuedouble) : 0;
}

double number(const cJSON *object, const char *key)
{
    const cJSON *item = member(object, key);
    return cJSON_IsNumber(item) ? item->valuedouble : 0.0;
}

const cJSON *nested(const cJSON *object, const char *key)
{
    const cJSON *item = member(object, key);
    return cJSON_IsObject(item) ? item : nullptr;
}

std::string print(const cJSON *json)
{
    char *printed = cJSON_PrintUnformatted(json);
    std::string out = printed ? printed : "";
    cJSON_free(printed);
    return out;
}

// The members of a flat record, from cJSON's tree or from the quick reading.
class CJsonFields
{
public:
    explicit CJsonFields(const cJSON *object) : object_(object) {}
    std::string text(const char *key) const { return sendral::text(object_, key); }
    int32_t integer(const char *key) const { return sendral::integer(object_, key); }

private:
    const cJSON *object_;
};

class FlatFields
{
public:
    explicit FlatFields(const FlatRecord &record) : record_(record) {}
    std::string text(const char *key) const { return record_.text(key); }
    int32_t integer(const char *key) const
    {
        double value = 0;
        return record_.number(key, &value) ? toInt32(value) : 0;
    }

private:
    const FlatRecord &record_;
};

// A record of top-level members, read by the quick reader where it is sure of the text and by
// cJSON otherwise, with the same result; read gets the fields either way.
template <class Read>
bool readFlat(const std::string &json, Read read)
{
    if (json.empty())
        return false;
    FlatRecord flat;
    if (flat.read(json)) {
        read(FlatFields(flat));
        return true;
    }
    const JsonPtr root = parseJson(json);
    if (!root)
        return false;
    read(CJsonFields(root.get()));
    return true;
}

// Members are added in call order and printed compact, byte for byte as cJSON prints them
// (strings end at a NUL, control characters as \u00xx), without building a tree: the records
// are written once per message sent.
class Writer
{
public:
    // room: the expected length, reserved at once (a record sent with every message).
    explicit Writer(size_t room = 0) : text_(1, '{') { text_.reserve(room); }
    Writer &add(const char *key, const std::string &value)
    {
        member(key);
        quoted(value);
        return *this;
    }
    Writer &add(const char *key, int32_t value)
    {
        member(key);
        text_ += std::to_string(value);
        return *this;
    }
    // Once, at the end.
    std::string text()
    {
        text_ += '}';
        return std::move(text_);
    }

private:
    void member(const char *key)
    {
        if (text_.size() > 1)
            text_ += ',';
        quoted(key);
        text_ += ':';
    }
    void quoted(const std::string &value) { appendCJsonString(text_, value); }
    void quoted(const char *s) { appendCJsonString(text_, s); }

    std::string text_;
};

} // namespace

bool ChannelLoginConfig::fromJson(const std::string &json)
{
    const JsonPtr root = parseJson(json);
    if (!root)
        return false;
    address = text(root.get(), "address");
    senderListener = integer(root.get(), "senderListener");
    if (const cJSON *u = nested(root.get(), "user")) {
        user.userid = text(u, "userid");
        user.username = text(u, "username");
        user.token = text(u, "token");
        user.code = text(u, "code");
        user.role = text(u, "role");
    }
    if (const cJSON *r = nested(root.get(), "room")) {
        room.roomid = text(r, "roomid");
        room.groupId = text(r, "groupId");
        room.groupName = text(r, "groupName");
        room.institutionid = text(r, "institutionid");
        room.classmode = integer(r, "classmode");
        room.playmode = integer(r, "playmode");
    }
    return true;
}

std::string AuthenticateReq::toJson() const
{
    Writer w;
    if (!token.empty())
        w.add("token", token);
    if (!code.empty())
        w.add("code", code);
    return w.add("instid", instid).add("userid", userid).add("room", room).add("trace_id", trace_id).text();
}

std::string AuthenticateReq::toLogJson() const
{
    return Writer().add("instid", instid).add("userid", userid).add("room", room).add("trace_id", trace_id).text();
}

std::string JoinRoomReq::toJson() const
{
    return Writer()
        .add("username", username)
        .add("instid", instid)
        .add("userid", userid)
        .add("room", room)
        .add("role", role)
        .add("groupId", groupId)
        .add("groupName", groupName)
        .add("avatar", avatar)
        .add("classmode", classmode)
        .add("device", device)
        .add("playmode", playmode)
        .add("trace_id", trace_id)
        .text();
}

std::string TraceReq::toJson() const
{
    return Writer().add("trace_id", trace_id).text();
}

std::string UuidReq::toJson() const
{
    return Writer().add("uuid", uuid).text();
}

std::string StreamSendMsg::toJson() const
{
    // The texts, their keys and quotes and the three numbers; escapes may ask for more.
    return Writer(uuid.size() + mtype.size() + message.size() + targetid.size() + trace_id.size() + 128)
        .add("uuid", uuid)
        .add("mtype", mtype)
        .add("message", message)
        .add("targetid", targetid)
        .add("trace_id", trace_id)
        .add("save", save)
        .add("index", index)
        .add("nosevercache", nosevercache)
        .text();
}

std::string MembersReq::toJson() const
{
    return Writer().add("trace_id", trace_id).add("from", from).add("to", to).text();
}

std::string SearchReq::toJson() const
{
    return Writer().add("searchField", searchField).add("trace_id", trace_id).text();
}

std::string NetStateMsg::toJson() const
{
    return Writer()
        .add("uuid", uuid)
        .add("mtype", mtype)
        .add("targetid", targetid)
        .add("message", message)
        .add("index", index)
        .text();
}

std::string AwardNewMsg::toJson() const
{
    return Writer()
        .add("mtype", mtype)
        .add("targetid", targetid)
        .add("message", message)
        .add("index", index)
        .add("trace_id", trace_id)
        .text();
}

std::string MemberStateMsg::toJson() const
{
    if (online != "login")
        return Writer().add("online", online).add("userid", userid).add("role", role).text();
    return Writer()
        .add("online", online)
        .add("username", username)
        .add("userid", userid)
        .add("role", role)
        .add("avatar", avatar)
        .add("device", device)
        .text();
}

std::string MemberStateMsg::roleName(const std::string &role)
{
    if (role == "1")
        return "teacher";
    if (role == "2")
        return "student";
    if (role == "3")
        return "assistant";
    if (role == "4")
        return "parent";
    return std::string();
}

bool AckResult::fromJson(const std::string &json)
{
    return readFlat(json, [this](const auto &f) {
        code = f.integer("code");
        message = f.text("message");
    });
}

bool JoinAckResult::fromJson(const std::string &json)
{
    const JsonPtr root = parseJson(json);
    if (!root)
        return false;
    code = integer(root.get(), "code");
    message = text(root.get(), "message");
    if (const cJSON *data = nested(root.get(), "data")) {
        unixtime = text(data, "unixtime");
        onlinecounts = integer(data, "onlinecounts");
    }
    return true;
}

bool HistoryResult::fromJson(const std::string &json)
{
    const JsonPtr root = parseJson(json);
    if (!root)
        return false;
    code = integer(root.get(), "code");
    message = text(root.get(), "message");
    const cJSON *list = member(nested(root.get(), "data"), "history_list");
    if (!cJSON_IsArray(list))
        return true;
    history_list.clear();
    const cJSON *entry = nullptr;
    cJSON_ArrayForEach(entry, list)
    {
        // An element that is no object holds no class operation: skipped, not reported as an empty one.
        if (!cJSON_IsObject(entry))
            continue;
        HistoryItem item;
        item.message = text(entry, "message");
        item.mtype = text(entry, "mtype");
        item.role = integer(entry, "role");
        item.userid = text(entry, "userid");
        item.uuid = text(entry, "uuid");
        item.unixtime = number(entry, "unixtime");
        if (const JsonPtr content = parseJson(item.message)) {
            item.classtype = text(content.get(), "classtype");
            item.cmdtype = text(content.get(), "cmdtype");
        }
        history_list.push_back(std::move(item));
    }
    return true;
}

bool StreamRecvMsg::fromJson(const std::string &json)
{
    return readFlat(json, [this](const auto &f) {
        message = f.text("message");
        mtype = f.text("mtype");
        role = f.text("role");
        unixtime = f.text("unixtime");
        userid = f.text("userid");
        uuid = f.text("uuid");
        index = f.integer("index");
        cache = f.integer("cache");
    });
}

bool ClassOpMsg::fromJson(const std::string &json)
{
    return readFlat(json, [this](const auto &f) {
        appid = f.text("appid");
        cmdtype = f.text("cmdtype");
        roomId = f.text("roomId");
        userId = f.text("userId");
    });
}

bool MemberInfo::fromJson(const std::string &json)
{
    return readFlat(json, [this](const auto &f) {
        avatar = f.text("avatar");
        device = f.integer("device");
        onlinecounts = f.integer("onlinecounts");
        role = f.text("role");
        unixtime = f.text("unixtime");
        userid = f.text("userid");
        username = f.text("username");
    });
}

bool MemberLeaveInfo::fromJson(const std::string &json)
{
    return readFlat(json, [this](const auto &f) {
        role = f.text("role");
        unixtime = f.text("unixtime");
        userid = f.text("userid");
        username = f.text("username");
        onlinecounts = f.integer("onlinecounts");
    });
}

bool OnlineCountsMsg::fromJson(const std::string &json)
{
    return readFlat(json, [this](const auto &f) {
        onlinecounts = f.integer("onlinecounts");
    });
}

bool AwardMsg::fromJson(const std::string &json)
{
    const JsonPtr root = parseJson(json);
    if (!root)
        return false;
    unixtime = text(root.get(), "unixtime");
    const cJSON *content = nested(root.get(), "message");
    message = content ? print(content) : std::string();
    return true;
}

} // namespace sendral
