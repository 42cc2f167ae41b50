#pragma once
// The websocketpp configurations of the client's connections: websocketpp's own, under types of
// our own, so that the payload of the text frames they receive can be checked for UTF-8 a word
// at a time over ASCII. The verdict stays websocketpp's: its byte-at-a-time check runs from
// where the fast one stops (an ill-formed sequence, or one the frame or its read cuts short).
#include "sio/Utf8.h"

#include <websocketpp/config/asio_client.hpp>
#include <websocketpp/processors/hybi13.hpp>

namespace sio {

struct PlainWebsocketConfig : websocketpp::config::asio_client
{
};

struct TlsWebsocketConfig : websocketpp::config::asio_tls_client
{
};

// websocketpp's hybi13 payload step (unmasking, decompressing, appending, checking), with the
// check started by the fast one whenever the message stands at the end of a whole sequence.
template <class Metadata, class Deflate>
size_t processWebsocketPayload(const websocketpp::frame::basic_header &header, Metadata &msg, Deflate &deflate,
                               size_t &bytesNeeded, uint8_t *buf, size_t len, websocketpp::lib::error_code &ec)
{
    namespace processor = websocketpp::processor;
    if (websocketpp::frame::get_masked(header))
        msg.prepared_key = websocketpp::frame::byte_mask_circ(buf, len, msg.prepared_key);

    std::string &out = msg.msg_ptr->get_raw_payload();
    const size_t offset = out.size();
    if (deflate.is_enabled() && msg.msg_ptr->get_compressed()) {
        ec = deflate.decompress(buf, len, out);
        if (ec)
            return 0;
    } else {
        out.append(reinterpret_cast<char *>(buf), len);
    }

    if (msg.msg_ptr->get_opcode() == websocketpp::frame::opcode::TEXT) {
        const char *from = out.data() + offset;
        const char *const end = out.data() + out.size();
        if (msg.validator.complete())
            from = utf8WellFormedEnd(from, end);
        if (!msg.validator.decode(from, end)) {
            ec = processor::error::make_error_code(processor::error::invalid_utf8);
            return 0;
        }
    }
    bytesNeeded -= len;
    return len;
}

} // namespace sio

namespace websocketpp {
namespace processor {

template <>
inline size_t hybi13<sio::PlainWebsocketConfig>::process_payload_bytes(uint8_t *buf, size_t len,
                                                                         lib::error_code &ec)
{
    return sio::processWebsocketPayload(m_basic_header, *m_current_msg, m_permessage_deflate, m_bytes_needed, buf,
                                        len, ec);
}

template <>
inline size_t hybi13<sio::TlsWebsocketConfig>::process_payload_bytes(uint8_t *buf, size_t len, lib::error_code &ec)
{
    return sio::processWebsocketPayload(m_basic_header, *m_current_msg, m_permessage_deflate, m_bytes_needed, buf,
                                        len, ec);
}

} // namespace processor
} // namespace websocketpp
