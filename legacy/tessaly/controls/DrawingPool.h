#pragma once
// Helper threads that draw the parts of a picture together with the thread that asks: a job runs
// on every helper and on the caller at once and takes its share of the parts itself. The helpers
// start with the first job and are ended and joined with the pool.
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace tessaly {

class DrawingPool
{
public:
    // helpers: the threads besides the caller's.
    explicit DrawingPool(int helpers);
    ~DrawingPool();
    DrawingPool(const DrawingPool &) = delete;
    DrawingPool &operator=(const DrawingPool &) = delete;

    // The threads a job runs on, the caller's included: fewer than asked for when the system
    // would not start some helpers (logged). Starts the helpers.
    int threads();
    // Runs the job on every thread at once and returns when it has returned on all of them. A
    // helper may come to it late, when the others have left it nothing. One job at a time.
    void run(const std::function<void()> &job);

private:
    void start();
    void serve();
    void waitForHelpers();

    const int m_wanted;
    bool m_started = false;
    std::mutex m_runLock; // one job at a time
    std::mutex m_lock;
    std::condition_variable m_wake;
    std::condition_variable m_done;
    const std::function<void()> *m_job = nullptr;
    std::uint64_t m_round = 0; // jobs handed out
    int m_busy = 0;            // helpers still in the current job
    bool m_stop = false;
    std::vector<std::thread> m_helpers;
};

} // namespace tessaly
