#pragma once
// The uuids of the messages received, in arrival order with their arrival times, for the
// check of repeats. One is looked up with every message received, and most are new: they are
// found in one flat table of hashes (open addressing, linear probing), a single cache line
// touched for a uuid not held, with no node to allocate for each.
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace sendral {

class RecentUuids
{
public:
    bool contains(std::string_view uuid) const;
    // uuid: not held.
    void add(std::string uuid, int64_t time);
    // Drops the oldest while their time is before limit.
    void dropBefore(int64_t limit);
    size_t size() const { return order_.size(); }
    void clear();

private:
    struct Entry
    {
        int64_t time;
        uint64_t hash;
        std::string uuid;
    };
    // An entry's slot: its hash, and where it stays in order_ (null when the slot is free).
    struct Slot
    {
        uint64_t hash = 0;
        const Entry *entry = nullptr;
    };

    size_t find(const Entry *entry) const;
    void place(const Entry *entry);
    void grow();

    std::deque<Entry> order_;  // its elements stay in place while they are held
    std::vector<Slot> slots_;  // a power of two in size, at most half full
};

} // namespace sendral
