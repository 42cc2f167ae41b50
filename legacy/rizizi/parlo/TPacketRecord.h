#pragma once
// The unit that carries one frame through the library: header in host order, the body object
// (not owned), the cipher key, and the received frame bytes (owned). Reference counted: the
// record deletes itself when the last reference goes.
#include "parloHeader.h"

#include <atomic>
#include <cstdint>

class ACE_Message_Block;

namespace parlo {

struct SPacketBodyBase;

struct TPacketRecord
{
    // Received records carry flag 1, records built for sending 0.
    explicit TPacketRecord(std::uint8_t flag = 0);
    TPacketRecord(const TPacketRecord &) = delete;
    TPacketRecord &operator=(const TPacketRecord &) = delete;

    void addRef() { ref.fetch_add(1); }
    // Deletes the record when the count drops to 0 or below.
    void release();

    std::uint8_t flag;
    std::atomic<std::int32_t> ref{1};
    parloHeader header;
    SPacketBodyBase *body = nullptr;
    void *bodyHolder = nullptr;
    // The key of cipher modes 1 to 3: the key setting (32 zero bytes by default).
    unsigned char key[32];
    ACE_Message_Block *raw = nullptr;

    // A heap record goes through release; a stack record ends with its scope.
    ~TPacketRecord();
};

} // namespace parlo
