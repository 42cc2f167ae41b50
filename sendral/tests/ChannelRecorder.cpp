/*
 * Stores the calls made to a host in one list and lets a test query or await them from another
 * thread. record appends under the mutex and wakes the waiters; the queries take the same mutex
 * and return copies, so a result does not change when more calls arrive. The waiting methods are
 * built on waitFor, which repeats such queries until they hold or time runs out.
 */
#include "ChannelRecorder.h"

#include <chrono>

namespace sendraltest {

void ChannelRecorder::record(const char *name, std::vector<std::string> args)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        calls_.push_back(Call{name, std::move(args)});
    }
    // Notified after the lock is released, so a woken thread does not at once block on the mutex.
    changed_.notify_all();
}

std::vector<Call> ChannelRecorder::calls() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return calls_;
}

std::vector<Call> ChannelRecorder::calls(const std::string &name) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<Call> out;
    for (const Call &c : calls_) {
        if (c.name == name)
            out.push_back(c);
    }
    return out;
}

std::vector<std::string> ChannelRecorder::sequence() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::string> out;
    for (const Call &c : calls_) {
        if (c.name != "log")
            out.push_back(c.name);
    }
    return out;
}

std::vector<std::string> ChannelRecorder::streams() const
{
    std::vector<std::string> out;
    // Takes no lock here: calls(name) locks the mutex itself, and a std::mutex must not be locked
    // twice by one thread.
    for (const Call &c : calls("onReciveStream"))
        out.push_back(c.arg(1));
    return out;
}

std::vector<std::string> ChannelRecorder::senders() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return senders_;
}

std::vector<std::string> ChannelRecorder::lowSenders() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return lowSenders_;
}

bool ChannelRecorder::hasLog(const std::string &text, const std::string &level) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    for (const Call &c : calls_) {
        // An empty level matches every level, and the text may stand anywhere in the line.
        if (c.name == "log" && (level.empty() || c.arg(0) == level) && c.arg(1).find(text) != std::string::npos)
            return true;
    }
    return false;
}

void ChannelRecorder::clear()
{
    std::lock_guard<std::mutex> lock(mutex_);
    calls_.clear();
    senders_.clear();
    lowSenders_.clear();
}

bool ChannelRecorder::waitFor(const std::function<bool()> &pred, int timeoutMs) const
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        // Runs without the mutex, because predicates use queries that lock it. It comes before the
        // deadline check, so a timeout of 0 still tests once.
        if (pred())
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        // A wake-up lost between the test and the wait costs one short period only.
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait_for(lock, std::chrono::milliseconds(20));
    }
}

bool ChannelRecorder::waitForCount(const std::string &name, size_t n, int timeoutMs) const
{
    return waitFor([&] { return count(name) >= n; }, timeoutMs);
}

bool ChannelRecorder::waitForLog(const std::string &text, int timeoutMs) const
{
    return waitFor([&] { return hasLog(text); }, timeoutMs);
}

} // namespace sendraltest
