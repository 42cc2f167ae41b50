#pragma once
// The levels a callback reports, each with the time it came (ms since the log was made); filled
// on any thread, read by the test.
#include <QElapsedTimer>

#include <mutex>
#include <vector>

namespace qortest {

class LevelLog
{
public:
    struct Level
    {
        qint64 atMs;
        int value;
    };
    LevelLog() { m_clock.start(); }
    void add(int value)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_levels.push_back({m_clock.elapsed(), value});
    }
    std::vector<Level> levels() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_levels;
    }

private:
    mutable std::mutex m_mutex;
    QElapsedTimer m_clock;
    std::vector<Level> m_levels;
};

} // namespace qortest
