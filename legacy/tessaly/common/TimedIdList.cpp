#include "TimedIdList.h"

#include "win32/msg/Timers.h"

#include <algorithm>

namespace tessaly {

bool TimedIdList::touch(std::uint32_t id)
{
    const std::uint32_t now = win32::GetTickCount();
    std::lock_guard<std::mutex> lock(mutex_);
    auto found = std::find_if(ids_.begin(), ids_.end(), [id](const auto &entry) { return entry.first == id; });
    if (found != ids_.end())
        found->second = now;
    else
        ids_.emplace_back(id, now);
    return true;
}

int TimedIdList::removeExpired(std::uint32_t ms)
{
    const std::uint32_t now = win32::GetTickCount();
    std::lock_guard<std::mutex> lock(mutex_);
    const auto before = ids_.size();
    // Unsigned difference: right across the tick counter's wrap.
    ids_.erase(std::remove_if(ids_.begin(), ids_.end(),
                              [&](const auto &entry) { return std::uint32_t(now - entry.second) >= ms; }),
               ids_.end());
    return int(before - ids_.size());
}

bool TimedIdList::contains(std::uint32_t id) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return std::any_of(ids_.begin(), ids_.end(), [id](const auto &entry) { return entry.first == id; });
}

int TimedIdList::size() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return int(ids_.size());
}

} // namespace tessaly
