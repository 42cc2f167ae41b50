#pragma once
// The base of every packet body: the command id of its type and the message bytes in one block,
// which the body owns. A concrete body overrides only cmd_id; on receipt the body type is only a
// container and its id is never compared with the header's.
#include <cstddef>
#include <cstdint>

class ACE_Message_Block;

namespace parlo {

struct SPacketBodyBase
{
    SPacketBodyBase() = default;
    virtual ~SPacketBodyBase();
    SPacketBodyBase(const SPacketBodyBase &) = delete;
    SPacketBodyBase &operator=(const SPacketBodyBase &) = delete;

    virtual std::uint32_t cmd_id() const { return 0; }

    const char *data() const;
    std::size_t size() const;
    // Attaches a block; one attached before is not freed here.
    void set(ACE_Message_Block *block) { this->block = block; }

    ACE_Message_Block *block = nullptr;
};

// A body whose type is named by its command id alone.
template <std::uint32_t Id>
struct TPacketBody : SPacketBodyBase
{
    static constexpr std::uint32_t Cmd = Id;
    std::uint32_t cmd_id() const override { return Id; }
};

} // namespace parlo
