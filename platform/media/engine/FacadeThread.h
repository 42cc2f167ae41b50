#pragma once
// The SDK thread of a vendor facade, where its callbacks come from: answers posted to it run in
// order at its next tick, then the facade's periodic work runs (a tick every 50 ms). And the texts
// a facade hands to its callbacks, spoilt once the callback returns as an SDK reuses its memory,
// so a client that keeps a pointer reads garbage.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace mediaengine {

class FacadeThread
{
public:
    static constexpr int kTickMs = 50;

    // The tick gets the steady-clock time in ms.
    explicit FacadeThread(std::function<void(std::int64_t nowMs)> tick) : m_tick(std::move(tick)) {}
    ~FacadeThread() { stop(); }
    FacadeThread(const FacadeThread &) = delete;
    FacadeThread &operator=(const FacadeThread &) = delete;

    static std::int64_t nowMs();

    // Called once the facade's own members are ready.
    void start();
    void post(std::function<void()> task);
    // Waits for a task or tick in progress; tasks not yet run are dropped and nothing runs after.
    void stop();

private:
    void run();

    std::function<void(std::int64_t)> m_tick;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_tasks;
    bool m_stopping = false;
    std::thread m_thread;
};

// Due once per period on the ticks of a facade thread; the first time after `firstDelayMs`.
class Periodic
{
public:
    explicit Periodic(std::int64_t firstDelayMs) : m_next(FacadeThread::nowMs() + firstDelayMs) {}
    bool due(std::int64_t nowMs, int periodMs)
    {
        if (nowMs < m_next)
            return false;
        m_next = nowMs + periodMs;
        return true;
    }

private:
    std::int64_t m_next;
};

class CallbackText
{
public:
    explicit CallbackText(const std::string &value) : m_bytes(value.begin(), value.end()) { m_bytes.push_back('\0'); }
    ~CallbackText();
    CallbackText(const CallbackText &) = delete;
    CallbackText &operator=(const CallbackText &) = delete;
    const char *get() const { return m_bytes.data(); }

private:
    std::vector<char> m_bytes;
};

} // namespace mediaengine
