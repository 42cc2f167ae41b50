/*
 * Keeps one list of call lines per facade name; each journal locks its own entries, while a
 * separate mutex guards the map.
 */
#include "media/engine/CallJournal.h"

#include <map>

namespace mediaengine {

CallJournal &CallJournal::of(const std::string &facade)
{
    static std::mutex mutex;
    static auto *journals = new std::map<std::string, CallJournal>(); // outlives engine threads
    std::lock_guard<std::mutex> lock(mutex);
    // The first use of a name creates an empty journal. Map nodes never move, so the reference
    // stays valid after the lock is released.
    return (*journals)[facade];
}

std::vector<std::string> CallJournal::entries() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_entries;
}

void CallJournal::clear()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_entries.clear();
}

void CallJournal::append(const std::string &line)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_entries.push_back(line);
}

} // namespace mediaengine
