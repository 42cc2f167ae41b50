#pragma once
// The client's small thread base: start() runs run() on a new thread. No thread is ever killed
// (a killed thread leaves its locks held and its object half-changed): a subclass that must end
// its thread early first wakes it (a stop flag, a socket shut down) and then joins it.
#include <mutex>
#include <thread>

namespace tessaly {

class CThread
{
public:
    CThread() = default;
    // A thread still running here is joined, not let go: it would go on using the freed object.
    // Subclasses whose run() uses their own members stop and join it in their own destructor.
    virtual ~CThread();
    CThread(const CThread &) = delete;
    CThread &operator=(const CThread &) = delete;

    // Joins a previous run that is still registered, then starts a new one. False when the
    // thread cannot be made.
    virtual bool start();
    // The thread body; empty here.
    virtual void run() {}

    // True from start() until run() has returned.
    bool isRunning() const;
    // Waits for the thread; at once when none is registered or it is the calling thread.
    void join();

private:
    mutable std::mutex mutex_;
    std::thread thread_;
    bool running_ = false;
};

} // namespace tessaly
