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

std::string ParloSettings::lbsHost() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_lbsHost;
}

std::vector<unsigned short> ParloSettings::lbsPorts() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_lbsPorts;
}

void ParloSettings::setLbs(const std::string &host, const std::vector<unsigned short> &ports)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_lbsHost = host;
    m_lbsPorts = ports;
}

int ParloSettings::loginTimeoutMs() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_loginTimeoutMs;
}

int ParloSettings::reloginDelayMs() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_reloginDelayMs;
}

void ParloSettings::setLoginTimes(int loginTimeoutMs, int reloginDelayMs)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_loginTimeoutMs = loginTimeoutMs;
    m_reloginDelayMs = reloginDelayMs;
}

} // namespace parlo
