#include "RecentUuids.h"

#include <functional>

namespace sendral {

namespace {

uint64_t hashOf(std::string_view uuid)
{
    return std::hash<std::string_view>()(uuid);
}

} // namespace

bool RecentUuids::contains(std::string_view uuid) const
{
    if (slots_.empty())
        return false;
    const uint64_t hash = hashOf(uuid);
    const size_t mask = slots_.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        const Slot &slot = slots_[i];
        if (!slot.entry)
            return false;
        if (slot.hash == hash && slot.entry->uuid == uuid)
            return true;
    }
}

void RecentUuids::add(std::string uuid, int64_t time)
{
    if ((order_.size() + 1) * 2 > slots_.size())
        grow();
    const uint64_t hash = hashOf(uuid);
    order_.push_back(Entry{time, hash, std::move(uuid)});
    place(&order_.back());
}

void RecentUuids::place(const Entry *entry)
{
    const size_t mask = slots_.size() - 1;
    size_t i = entry->hash & mask;
    while (slots_[i].entry)
        i = (i + 1) & mask;
    slots_[i] = Slot{entry->hash, entry};
}

void RecentUuids::grow()
{
    slots_.assign(slots_.empty() ? 64 : slots_.size() * 2, Slot());
    for (const Entry &entry : order_)
        place(&entry);
}

size_t RecentUuids::find(const Entry *entry) const
{
    const size_t mask = slots_.size() - 1;
    size_t i = entry->hash & mask;
    while (slots_[i].entry != entry)
        i = (i + 1) & mask;
    return i;
}

void RecentUuids::dropBefore(int64_t limit)
{
    while (!order_.empty() && order_.front().time < limit) {
        // Backward-shift deletion: each later slot of the run whose home lies at or before the
        // freed one moves into it, so that no search stops early at the gap.
        const size_t mask = slots_.size() - 1;
        size_t hole = find(&order_.front());
        for (size_t j = (hole + 1) & mask; slots_[j].entry; j = (j + 1) & mask) {
            const size_t home = slots_[j].hash & mask;
            // Stays when its home lies cyclically in (hole, j].
            const bool stays = hole < j ? (home > hole && home <= j) : (home > hole || home <= j);
            if (!stays) {
                slots_[hole] = slots_[j];
                hole = j;
            }
        }
        slots_[hole] = Slot();
        order_.pop_front();
    }
}

void RecentUuids::clear()
{
    order_.clear();
    slots_.clear();
}

} // namespace sendral
