#pragma once
// The network layer's settings, with the protocol's values as defaults. Keys are settings, never
// built in, and appear in no log line or error text.
#include <array>
#include <mutex>
#include <string>
#include <vector>

namespace parlo {

class ParloSettings
{
public:
    static ParloSettings &instance();

    // The 32-byte key of cipher modes 1 to 3 (32 zero bytes unless set).
    std::array<unsigned char, 32> key() const;
    void setKey(const std::array<unsigned char, 32> &key);
    // The key of cipher mode 4: 32 letters and digits used as raw bytes; none is shipped. Mode 4
    // selects a cipher without a padded form, so it fails with or without a key.
    std::string mode4Key() const;
    void setMode4Key(const std::string &key);

    int connectCheckIntervalMs() const;
    int connectChecks() const;
    int heartbeatIntervalMs() const;
    void setConnectCheck(int intervalMs, int checks);
    void setHeartbeatIntervalMs(int intervalMs);

    // The load balancer of a login cycle: none is shipped, so an empty host fails the cycle at
    // once until one is set; its ports are tried in order.
    std::string lbsHost() const;
    std::vector<unsigned short> lbsPorts() const;
    void setLbs(const std::string &host, const std::vector<unsigned short> &ports);
    // Timers 1006 (a login cycle's bound) and 1007 (the delay of a new cycle after a loss).
    int loginTimeoutMs() const;
    int reloginDelayMs() const;
    void setLoginTimes(int loginTimeoutMs, int reloginDelayMs);

private:
    mutable std::mutex m_mutex;
    std::array<unsigned char, 32> m_key{};
    std::string m_mode4Key;
    int m_connectCheckIntervalMs = 2000;
    int m_connectChecks = 16;
    int m_heartbeatIntervalMs = 60000;
    std::string m_lbsHost;
    std::vector<unsigned short> m_lbsPorts{6000, 80};
    int m_loginTimeoutMs = 120000;
    int m_reloginDelayMs = 60000;
};

} // namespace parlo
