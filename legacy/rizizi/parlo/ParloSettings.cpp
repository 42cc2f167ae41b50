#include "ParloSettings.h"

namespace parlo {

ParloSettings &ParloSettings::instance()
{
    static ParloSettings settings;
    return settings;
}

std::array<unsigned char, 32> ParloSettings::key() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_key;
}

void ParloSettings::setKey(const std::array<unsigned char, 32> &key)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_key = key;
}

std::string ParloSettings::mode4Key() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_mode4Key;
}

void ParloSettings::setMode4Key(const std::string &key)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_mode4Key = key;
}

int ParloSettings::connectCheckIntervalMs() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_connectCheckIntervalMs;
}

int ParloSettings::connectChecks() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_connectChecks;
}

int ParloSettings::heartbeatIntervalMs() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_heartbeatIntervalMs;
}

void ParloSettings::setConnectCheck(int intervalMs, int checks)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_connectCheckIntervalMs = intervalMs;
    m_connectChecks = checks;
}

void ParloSettings::setHeartbeatIntervalMs(int intervalMs)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_heartbeatIntervalMs = intervalMs;
}

} // namespace parlo
