#include "sio/Packet.h"

#include "sio/Json.h"
#include "sio/Utf8.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <limits>

namespace sio {

namespace {

using Json = nlohmann::json;

// More attachments than this in one packet is not a message this client expects.
constexpr size_t kMaxAttachments = 4096;

// {"_placeholder":true,"num":N}: where attachment N goes in a binary packet.
bool isPlaceholder(const Message &m, size_t *num)
{
    if (m.type() != Message::Type::Object || m.object().size() != 2)
        return false;
    const auto flag = m.object().find("_placeholder");
    const auto n = m.object().find("num");
    if (flag == m.object().end() || n == m.object().end() || flag->second->type() != Message::Type::Boolean
        || !flag->second->boolean() || n->second->type() != Message::Type::Integer || n->second->integer() < 0)
        return false;
    *num = size_t(n->second->integer());
    return true;
}

// The tree with its placeholders replaced by their attachments. False on a bad placeholder.
bool withAttachments(const MessagePtr &m, const std::vector<Binary> &binaries, MessagePtr *out, std::string *error)
{
    size_t num = 0;
    if (isPlaceholder(*m, &num)) {
        if (num >= binaries.size()) {
            *error = "attachment placeholder out of range";
            return false;
        }
        *out = Message::makeBinary(binaries[num]);
        return true;
    }
    if (m->type() == Message::Type::Array) {
        MessageList items;
        items.reserve(m->array().size());
        for (const MessagePtr &item : m->array()) {
            MessagePtr replaced;
            if (!withAttachments(item, binaries, &replaced, error))
                return false;
            items.push_back(std::move(replaced));
        }
        *out = Message::makeArray(std::move(items));
        return true;
    }
    if (m->type() == Message::Type::Object) {
        Message::Object members;
        for (const auto &member : m->object()) {
            MessagePtr replaced;
            if (!withAttachments(member.second, binaries, &replaced, error))
                return false;
            members.emplace(member.first, std::move(replaced));
        }
        *out = Message::makeObject(std::move(members));
        return true;
    }
    *out = m;
    return true;
}

// Removes null values: members of objects and elements of arrays. False when too deep.
bool dropNulls(Json &j, int depth)
{
    if (depth > kMaxJsonDepth)
        return false;
    if (j.is_object()) {
        for (auto it = j.begin(); it != j.end();) {
            if (it->is_null()) {
                it = j.erase(it);
                continue;
            }
            if (!dropNulls(*it, depth + 1))
                return false;
            ++it;
        }
    } else if (j.is_array()) {
        Json kept = Json::array();
        for (Json &e : j) {
            if (e.is_null())
                continue;
            if (!dropNulls(e, depth + 1))
                return false;
            kept.push_back(std::move(e));
        }
        j = std::move(kept);
    }
    return true;
}

// The JSON string of an event name. A name of plain printable ASCII, as every event of the
// channel is, is only quoted; any other goes through the JSON library's escaping.
std::string quotedName(const std::string &event)
{
    const bool plain = std::all_of(event.begin(), event.end(), [](char c) {
        return c >= 0x20 && c < 0x7f && c != '"' && c != '\\';
    });
    if (!plain)
        return Json(event).dump(-1, ' ', false, Json::error_handler_t::replace);
    std::string name;
    name.reserve(event.size() + 2);
    return name.append(1, '"').append(event).append(1, '"');
}

std::string nspPrefix(const std::string &nsp)
{
    return nsp == "/" ? std::string() : nsp + ",";
}

// The event's array with the object text as it stands.
std::string objectEventBody(const std::string &event, const std::string &jsonText, std::string room)
{
    const std::string name = quotedName(event);
    room.clear();
    room.reserve(name.size() + jsonText.size() + 3);
    return room.append(1, '[').append(name).append(1, ',').append(jsonText).append(1, ']');
}

} // namespace

PacketDecoder::Status PacketDecoder::fail(std::string why)
{
    reset();
    error_ = std::move(why);
    return Status::Error;
}

void PacketDecoder::reset()
{
    packet_ = Packet();
    json_.clear();
    attachments_ = 0;
    binaries_.clear();
}

PacketDecoder::Status PacketDecoder::decodeText(std::string_view text)
{
    reset();
    error_.clear();
    size_t pos = 0;
    if (text.empty() || text[0] < '0' || text[0] > '6')
        return fail("unknown packet type");
    packet_.type = Packet::Type(text[pos++] - '0');

    const bool binary = packet_.type == Packet::Type::BinaryEvent || packet_.type == Packet::Type::BinaryAck;
    if (binary) {
        size_t count = 0;
        const size_t start = pos;
        while (pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos]))) {
            count = count * 10 + size_t(text[pos++] - '0');
            if (count > kMaxAttachments)
                return fail("too many attachments");
        }
        if (pos == start || pos >= text.size() || text[pos] != '-')
            return fail("bad attachment count");
        ++pos;
        attachments_ = count;
    }

    if (pos < text.size() && text[pos] == '/') {
        const size_t comma = text.find(',', pos);
        if (comma == std::string_view::npos) {
            packet_.nsp = std::string(text.substr(pos));
            pos = text.size();
        } else {
            packet_.nsp = std::string(text.substr(pos, comma - pos));
            pos = comma + 1;
        }
    }

    if (pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos]))) {
        int64_t id = 0;
        while (pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos]))) {
            if (id > (std::numeric_limits<int64_t>::max() - 9) / 10)
                return fail("acknowledgement id too large");
            id = id * 10 + (text[pos++] - '0');
        }
        packet_.id = id;
    }

    // Kept only while attachments are awaited; otherwise read where it lies.
    if (attachments_ > 0) {
        json_ = std::string(text.substr(pos));
        return Status::Pending;
    }
    return finish(text.substr(pos));
}

PacketDecoder::Status PacketDecoder::addBinary(std::string bytes)
{
    if (attachments_ == 0)
        return fail("binary frame without a packet waiting for it");
    binaries_.push_back(std::make_shared<const std::string>(std::move(bytes)));
    if (binaries_.size() < attachments_)
        return Status::Pending;
    const std::string json = std::move(json_);
    return finish(json);
}

PacketDecoder::Status PacketDecoder::finish(std::string_view json)
{
    const bool binary = packet_.type == Packet::Type::BinaryEvent || packet_.type == Packet::Type::BinaryAck;
    attachments_ = 0;
    if (json.empty()) {
        packet_.data.reset();
        return Status::Complete;
    }
    std::string why;
    MessagePtr data;
    if (!parseJson(json, &data, &why))
        return fail("payload is not JSON: " + why);
    if (binary && !withAttachments(data, binaries_, &data, &why))
        return fail(why);
    packet_.data = std::move(data);
    json_.clear();
    binaries_.clear();
    return Status::Complete;
}

Packet PacketDecoder::take()
{
    Packet p = std::move(packet_);
    reset();
    return p;
}

std::string encodeControl(Packet::Type type, const std::string &nsp)
{
    std::string frame(1, char(EnginePacket::Message));
    frame += char('0' + int(type));
    frame += nspPrefix(nsp);
    return frame;
}

std::string encodeEventHead(const std::string &nsp, int64_t id)
{
    std::string head(1, char(EnginePacket::Message));
    head += char('0' + int(Packet::Type::Event));
    head += nspPrefix(nsp);
    if (id >= 0)
        head += std::to_string(id);
    return head;
}

std::string eventBody(const std::string &event, const std::string &jsonText, bool *argIsObject, std::string room)
{
    // Most texts are objects without nulls: they go out as they are, without a round through
    // a tree. The others are parsed and rewritten.
    if (isObjectWithoutNulls(jsonText)) {
        if (argIsObject)
            *argIsObject = true;
        return objectEventBody(event, jsonText, std::move(room));
    }
    Json arg = Json::parse(jsonText, nullptr, false);
    const bool object = !arg.is_discarded() && arg.is_object() && dropNulls(arg, 0);
    if (argIsObject)
        *argIsObject = object;
    Json body = Json::array({event, object ? std::move(arg) : Json()});
    return body.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string recordEventBody(const std::string &event, const std::string &jsonText, bool *argIsObject,
                            std::string room)
{
    // A record's strings are its only bytes past ASCII: when they are well-formed UTF-8, the
    // JSON reader would take the text as an object without nulls, and need not read it.
    const char *const end = jsonText.data() + jsonText.size();
    if (utf8WellFormedEnd(jsonText.data(), end) != end)
        return eventBody(event, jsonText, argIsObject, std::move(room));
    if (argIsObject)
        *argIsObject = true;
    return objectEventBody(event, jsonText, std::move(room));
}

} // namespace sio
