/*
 * Logging calls on any thread stamp and cut their record, append it to a queue under the mutex and
 * wake the writer thread, which alone writes to the file. Starting creates the folder, opens a
 * file named after the time and process id and launches the writer; stopping lets it drain the
 * queue, joins it and closes the file. Records handed in while nothing runs are dropped. A start
 * without a folder set fails.
 */
#include "kits/log4z/Log4z.h"

#include <chrono>
#include <ctime>
#include <sys/stat.h>
#include <unistd.h>

namespace log4z {

namespace {

std::string timeText(const char *format)
{
    const auto now = std::chrono::system_clock::now();
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&t, &local);
    char buffer[64];
    std::strftime(buffer, sizeof buffer, format, &local);
    return buffer;
}

void makePath(const std::string &folder)
{
    std::string partial;
    for (std::size_t i = 0; i <= folder.size(); ++i) {
        if (i == folder.size() || folder[i] == '/') {
            // For "/a/b" this creates "/a" and then "/a/b"; the empty prefix before the leading
            // slash is skipped. Results are ignored because mkdir also fails for a folder that
            // exists already; a real failure shows when start opens the file.
            if (!partial.empty())
                ::mkdir(partial.c_str(), 0755);
        }
        if (i < folder.size())
            partial += folder[i];
    }
}

} // namespace

Log4zManager *Log4zManager::instance()
{
    static Log4zManager manager;
    return &manager;
}

void Log4zManager::setLoggerPath(const std::string &folder)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_folder = folder;
}

bool Log4zManager::start()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_running)
        return true;
    if (m_folder.empty())
        return false;
    makePath(m_folder);
    std::string folder = m_folder;
    if (folder.back() != '/')
        folder += '/';
    m_file = folder + "mirovan_" + timeText("%Y%m%d%H%M%S") + "_" + std::to_string(::getpid()) + ".log";
    m_out.open(m_file, std::ios::out | std::ios::app);
    if (!m_out)
        return false;
    m_running = true;
    m_writer = std::thread(&Log4zManager::run, this);
    return true;
}

void Log4zManager::stop()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_running)
            return;
        // Cleared under the lock so the writer cannot miss it between testing its condition and
        // going to sleep. The lock is released before the join because the writer needs it to
        // finish.
        m_running = false;
    }
    m_wake.notify_all();
    m_writer.join();
    m_out.close();
}

bool Log4zManager::isRunning() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_running;
}

bool Log4zManager::isInfoEnabled() const
{
    return isRunning();
}

void Log4zManager::info(const std::string &text)
{
    write(" INFO ", text);
}

void Log4zManager::error(const std::string &text)
{
    write(" ERROR ", text);
}

void Log4zManager::write(const char *level, const std::string &text)
{
    std::string line = timeText("%Y-%m-%d %H:%M:%S") + level + text;
    if (line.size() > kRecordBufferSize - 1)
        line.resize(kRecordBufferSize - 1);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_running)
            return;
        m_queue.push_back(std::move(line));
    }
    m_wake.notify_one();
}

std::string Log4zManager::currentFile() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_file;
}

void Log4zManager::run()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return !m_queue.empty() || !m_running; });
        while (!m_queue.empty()) {
            std::string line = std::move(m_queue.front());
            m_queue.pop_front();
            // Unlocked while writing, so callers can queue more records meanwhile.
            lock.unlock();
            m_out << line << '\n';
            lock.lock();
        }
        m_out.flush();
        // The queue is empty here with the lock held, so every record accepted before the stop has
        // been written.
        if (!m_running)
            return;
    }
}

} // namespace log4z
