/*
 * Runs one job on the calling thread and a set of helper threads together. run publishes a pointer
 * to the caller's job and raises the round number under m_lock, serve wakes on the new round, and
 * the last helper out signals waitForHelpers. m_runLock is held for a whole run, so a job must not
 * call run or threads on its own pool.
 */
#include "controls/DrawingPool.h"

#include "common/CLogger.h"

#include <system_error>

namespace tessaly {

DrawingPool::DrawingPool(int helpers) : m_wanted(helpers > 0 ? helpers : 0) {}

DrawingPool::~DrawingPool()
{
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_stop = true;
    }
    m_wake.notify_all();
    for (std::thread &t : m_helpers)
        t.join();
}

int DrawingPool::threads()
{
    std::lock_guard<std::mutex> one(m_runLock);
    start();
    return int(m_helpers.size()) + 1;
}

void DrawingPool::start()
{
    // Callers hold m_runLock, which guards this flag. A failed start is not tried again.
    if (m_started)
        return;
    m_started = true;
    m_helpers.reserve(std::size_t(m_wanted));
    for (int i = 0; i < m_wanted; ++i) {
        try {
            m_helpers.emplace_back(&DrawingPool::serve, this);
        } catch (const std::system_error &e) {
            // The caller's thread does the work of those missing.
            CLogger::instance().logf(L"Error : no drawing thread started, error %d", e.code().value());
            break;
        }
    }
}

void DrawingPool::run(const std::function<void()> &job)
{
    std::lock_guard<std::mutex> one(m_runLock);
    start();
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // Just a pointer is kept, so run may not return, even by exception, before m_busy is 0.
        m_job = &job;
        m_busy = int(m_helpers.size());
        ++m_round;
    }
    m_wake.notify_all();
    // The helpers hold the job until they have all left it, whatever happens here.
    try {
        job();
    } catch (...) {
        waitForHelpers();
        throw;
    }
    waitForHelpers();
}

void DrawingPool::waitForHelpers()
{
    std::unique_lock<std::mutex> lock(m_lock);
    m_done.wait(lock, [this] { return m_busy == 0; });
    m_job = nullptr;
}

void DrawingPool::serve()
{
    // Each helper remembers its last round, so a spurious wake does not run a job twice.
    std::uint64_t seen = 0;
    std::unique_lock<std::mutex> lock(m_lock);
    for (;;) {
        m_wake.wait(lock, [&] { return m_stop || m_round != seen; });
        if (m_stop)
            return;
        seen = m_round;
        const std::function<void()> &job = *m_job;
        lock.unlock();
        job();
        lock.lock();
        if (--m_busy == 0)
            m_done.notify_one();
    }
}

} // namespace tessaly
