// Multimedia timers: one thread per periodic timer, ticking on the monotonic clock.
#include "dshow/DShow.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace {

struct Timer
{
    std::thread thread;
    std::mutex mutex;
    std::condition_variable wake;
    bool stop = false;
};

std::mutex g_mutex;
std::map<UINT, std::shared_ptr<Timer>> g_timers;
UINT g_lastId = 0;

void run(std::shared_ptr<Timer> timer, UINT id, UINT delayMs, LPTIMECALLBACK callback, DWORD_PTR user)
{
    auto next = std::chrono::steady_clock::now();
    const auto period = std::chrono::milliseconds(delayMs);
    for (;;) {
        next += period;
        {
            std::unique_lock<std::mutex> lock(timer->mutex);
            if (timer->wake.wait_until(lock, next, [&] { return timer->stop; }))
                return;
        }
        callback(id, 0, user, 0, 0);
        // A tick that overran its period starts the next one at once, without a burst.
        const auto now = std::chrono::steady_clock::now();
        if (now > next + period)
            next = now;
    }
}

} // namespace

MMRESULT timeGetDevCaps(TIMECAPS *caps, UINT)
{
    if (!caps)
        return TIMERR_NOCANDO;
    caps->wPeriodMin = 1;
    caps->wPeriodMax = 1000000;
    return TIMERR_NOERROR;
}

MMRESULT timeBeginPeriod(UINT period)
{
    return period >= 1 ? TIMERR_NOERROR : TIMERR_NOCANDO;
}

MMRESULT timeEndPeriod(UINT period)
{
    return period >= 1 ? TIMERR_NOERROR : TIMERR_NOCANDO;
}

MMRESULT timeSetEvent(UINT delayMs, UINT, LPTIMECALLBACK callback, DWORD_PTR user, UINT flags)
{
    if (!callback || delayMs == 0 || !(flags & TIME_PERIODIC))
        return 0;
    auto timer = std::make_shared<Timer>();
    std::lock_guard<std::mutex> lock(g_mutex);
    const UINT id = ++g_lastId == 0 ? ++g_lastId : g_lastId;
    timer->thread = std::thread(run, timer, id, delayMs, callback, user);
    g_timers[id] = timer;
    return id;
}

MMRESULT timeKillEvent(UINT id)
{
    std::shared_ptr<Timer> timer;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        auto it = g_timers.find(id);
        if (it == g_timers.end())
            return TIMERR_NOCANDO;
        timer = it->second;
        g_timers.erase(it);
    }
    {
        std::lock_guard<std::mutex> lock(timer->mutex);
        timer->stop = true;
    }
    timer->wake.notify_all();
    // The kill waits for a running tick, so whatever the tick uses can be freed after it; a tick
    // that kills its own timer cannot wait for itself.
    if (timer->thread.get_id() == std::this_thread::get_id())
        timer->thread.detach();
    else
        timer->thread.join();
    return TIMERR_NOERROR;
}

DWORD timeGetTime()
{
    return DWORD(std::chrono::duration_cast<std::chrono::milliseconds>(
                     std::chrono::steady_clock::now().time_since_epoch())
                     .count());
}
