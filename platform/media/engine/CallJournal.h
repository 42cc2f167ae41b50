#pragma once
// The journal of the calls a facade's client made, in order, as "Name arg1 arg2" texts: one per
// facade name, shared by that facade's libraries, for tests that check what was asked of an SDK.
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

namespace mediaengine {

class CallJournal
{
public:
    static CallJournal &of(const std::string &facade);

    template <typename... Args>
    void record(const char *name, const Args &...args)
    {
        std::ostringstream line;
        line << name;
        ((line << ' ' << printable(args)), ...);
        append(line.str());
    }
    std::vector<std::string> entries() const;
    void clear();

private:
    template <typename T>
    static const T &printable(const T &value)
    {
        return value;
    }
    static std::string printable(const char *value) { return value ? std::string(value) : std::string(); }
    static std::string printable(char *value) { return printable(static_cast<const char *>(value)); }
    void append(const std::string &line);

    mutable std::mutex m_mutex;
    std::vector<std::string> m_entries;
};

} // namespace mediaengine
