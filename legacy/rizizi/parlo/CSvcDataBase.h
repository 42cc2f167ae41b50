#pragma once
// The base of every record that crosses between the host side and the network layer: the
// sequence word of the frame header (offset 6).
#include <cstdint>

namespace parlo {

struct CSvcDataBase
{
    virtual ~CSvcDataBase() = default;
    std::uint32_t seq = 0;
};

} // namespace parlo
