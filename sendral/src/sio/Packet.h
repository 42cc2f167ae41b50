#pragma once
// The socket.io v5 packets carried in engine.io v4 "message" packets over a websocket:
// decoding of text packets and of their binary attachments (sent as separate binary frames),
// and encoding of the text packets this client sends.
#include "sio/Message.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sio {

// engine.io v4 packet types: the first character of every text frame.
enum class EnginePacket : char {
    Open = '0',
    Close = '1',
    Ping = '2',
    Pong = '3',
    Message = '4',
    Upgrade = '5',
    Noop = '6',
};

struct Packet
{
    enum class Type { Connect = 0, Disconnect = 1, Event = 2, Ack = 3, ConnectError = 4, BinaryEvent = 5, BinaryAck = 6 };

    Type type = Type::Event;
    std::string nsp = "/";
    int64_t id = -1;  // acknowledgement id; -1 when there is none
    MessagePtr data;  // the JSON payload with its attachments in place; null when absent
};

// Reassembles one packet at a time: a text packet, then as many binary frames as it announced.
class PacketDecoder
{
public:
    enum class Status { Complete, Pending, Error };

    // text: a socket.io packet (the engine.io "message" payload without its type character).
    Status decodeText(std::string_view text);
    // One attachment of the packet that decodeText left pending.
    Status addBinary(std::string bytes);
    bool pending() const { return attachments_ > 0; }
    // The packet completed by the last call that returned Complete.
    Packet take();
    // Why the last call returned Error.
    const std::string &error() const { return error_; }
    void reset();

private:
    Status fail(std::string why);
    Status finish(std::string_view json);

    Packet packet_;
    std::string json_;
    size_t attachments_ = 0;
    std::vector<Binary> binaries_;
    std::string error_;
};

// Engine.io text frame of a socket.io packet without payload beyond the namespace: connect
// ("40/nsp,") and disconnect ("41/nsp,").
std::string encodeControl(Packet::Type type, const std::string &nsp);
// The start of the engine.io text frame of an event, up to its JSON array text: id -1 for none.
std::string encodeEventHead(const std::string &nsp, int64_t id);
// The JSON array text of an event with one argument given as JSON text: an object becomes the
// argument with its null values left out (members dropped, array elements skipped); any other
// text gives a null argument. argIsObject tells which case applied. room: a buffer whose
// capacity the text is written into when it fits.
std::string eventBody(const std::string &event, const std::string &jsonText, bool *argIsObject,
                      std::string room = std::string());
// The same for jsonText written as a JSON object without nulls (the channel's records are):
// only its UTF-8 is checked, the rest holds by construction; text that fails takes eventBody's
// way.
std::string recordEventBody(const std::string &event, const std::string &jsonText, bool *argIsObject,
                            std::string room = std::string());

} // namespace sio
