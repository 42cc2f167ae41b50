#pragma once
// Recently seen ids with the tick of their last sighting, in the order they were first seen.
// Every operation takes the list's lock.
#include <cstdint>
#include <mutex>
#include <utility>
#include <vector>

namespace tessaly {

class TimedIdList
{
public:
    // Stamps the id with the current tick, appending it when new. Always true.
    bool touch(std::uint32_t id);
    // Removes the ids last seen `ms` or more milliseconds ago; returns how many.
    int removeExpired(std::uint32_t ms);
    bool contains(std::uint32_t id) const;
    int size() const;

private:
    mutable std::mutex mutex_;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> ids_;
};

} // namespace tessaly
