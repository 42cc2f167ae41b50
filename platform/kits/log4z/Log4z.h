#pragma once
// Small logging kit of the media adapters: the main logger writes timestamped lines into one file
// per start in its folder, from its own writer thread, so callers on SDK threads never block on disk.
#include <condition_variable>
#include <deque>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>

namespace log4z {

class Log4zManager
{
public:
    static Log4zManager *instance();

    // Folder of the main logger; takes effect at the next start.
    void setLoggerPath(const std::string &folder);
    bool start();
    void stop();
    bool isRunning() const;
    bool isInfoEnabled() const;
    // Text longer than the record buffer (8192 bytes with terminator) is cut.
    void info(const std::string &text);
    void error(const std::string &text);
    std::string currentFile() const;

    static constexpr std::size_t kRecordBufferSize = 8192;

private:
    Log4zManager() = default;
    // The writer is joined even when the process ends without stop() (an early exit).
    ~Log4zManager() { stop(); }
    void run();
    void write(const char *level, const std::string &text);

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::string> m_queue;
    std::string m_folder;
    std::string m_file;
    std::ofstream m_out;
    std::thread m_writer;
    bool m_running = false;
};

} // namespace log4z
