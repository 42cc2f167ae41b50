/*
 * Copies four bytes at a given offset out of a record as a float or an unsigned integer; the
 * caller must keep offset plus four within the record.
 */
#pragma once
// The live SDK's statistics records are read by byte position.
#include <cstddef>
#include <cstdint>
#include <cstring>

template <typename Record>
float floatAt(const Record &record, std::size_t offset)
{
    float value = 0;
    std::memcpy(&value, reinterpret_cast<const std::uint8_t *>(&record) + offset, sizeof value);
    return value;
}

template <typename Record>
std::uint32_t uintAt(const Record &record, std::size_t offset)
{
    std::uint32_t value = 0;
    std::memcpy(&value, reinterpret_cast<const std::uint8_t *>(&record) + offset, sizeof value);
    return value;
}
