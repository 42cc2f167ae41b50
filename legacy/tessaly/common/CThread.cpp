#include "CThread.h"

#include <system_error>

namespace tessaly {

CThread::~CThread()
{
    join();
}

bool CThread::start()
{
    join();
    std::lock_guard<std::mutex> lock(mutex_);
    running_ = true;
    try {
        thread_ = std::thread([this] {
            run();
            std::lock_guard<std::mutex> done(mutex_);
            running_ = false;
        });
    } catch (const std::system_error &) {
        running_ = false;
        return false;
    }
    return true;
}

bool CThread::isRunning() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return running_;
}

void CThread::join()
{
    std::thread thread;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!thread_.joinable())
            return;
        if (thread_.get_id() == std::this_thread::get_id()) {
            // Called from its own run(): it ends by itself.
            thread_.detach();
            return;
        }
        thread = std::move(thread_);
    }
    thread.join();
}

} // namespace tessaly
