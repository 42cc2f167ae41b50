// Fuzz target of the socket.io reader: the frames a server sends, one after another through one
// decoder as the engine feeds them. The input is a list of frames split at 0xFF (never a byte of
// UTF-8 text); a frame starting with 'b' is a binary frame of the bytes after it, any other an
// engine.io text frame. Any frames give packets or errors, never a crash.
#include "SioMessage.h"
#include "sio/Json.h"
#include "sio/Packet.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace {

void takeApart(const sio::Packet &packet)
{
    if (!packet.data || packet.data->type() != sio::Message::Type::Array)
        return;
    sendral::SioMessageListItem *list = sendral::makeSioMessageList(packet.data->array());
    if (list) {
        sendral::SioMessage view(packet.data);
        view.freeList(list);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string_view input(reinterpret_cast<const char *>(data), size);
    sio::PacketDecoder decoder;
    size_t start = 0;
    while (start <= input.size()) {
        size_t end = input.find('\xff', start);
        if (end == std::string_view::npos)
            end = input.size();
        const std::string_view frame = input.substr(start, end - start);
        start = end + 1;
        if (frame.empty())
            continue;
        sio::PacketDecoder::Status status = sio::PacketDecoder::Status::Error;
        if (frame[0] == 'b') {
            if (!decoder.pending())
                continue;
            status = decoder.addBinary(std::string(frame.substr(1)));
        } else if (frame[0] == '0') {
            sio::MessagePtr open;
            std::string why;
            sio::parseJson(frame.substr(1), &open, &why);
            continue;
        } else if (frame[0] == '4') {
            if (decoder.pending())
                decoder.reset();
            status = decoder.decodeText(std::string(frame.substr(1)));
        } else {
            continue;
        }
        if (status == sio::PacketDecoder::Status::Complete)
            takeApart(decoder.take());
    }
    return 0;
}
