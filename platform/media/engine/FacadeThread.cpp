/*
 * Runs a single worker thread that sleeps until a task is posted, a stop is asked for or kTickMs
 * has passed, then runs the queued tasks and the tick callback with the mutex free.
 */
#include "media/engine/FacadeThread.h"

#include <algorithm>
#include <chrono>

namespace mediaengine {

std::int64_t FacadeThread::nowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void FacadeThread::start()
{
    if (!m_thread.joinable())
        m_thread = std::thread([this] { run(); });
}

void FacadeThread::post(std::function<void()> task)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_stopping)
            return;
        m_tasks.push_back(std::move(task));
    }
    m_wake.notify_all();
}

void FacadeThread::stop()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
        m_tasks.clear();
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void FacadeThread::run()
{
    for (;;) {
        std::deque<std::function<void()>> tasks;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_wake.wait_for(lock, std::chrono::milliseconds(kTickMs), [this] { return m_stopping || !m_tasks.empty(); });
            if (m_stopping)
                return;
            // The queue is swapped out so that a running task may itself post; what it posts waits
            // for the next pass.
            tasks.swap(m_tasks);
        }
        for (auto &task : tasks)
            task();
        m_tick(nowMs());
    }
}

CallbackText::~CallbackText()
{
    // Leaves out the closing zero. The constructor always adds one, so the range is valid for an
    // empty text too.
    std::fill(m_bytes.begin(), m_bytes.end() - 1, '#');
}

} // namespace mediaengine
