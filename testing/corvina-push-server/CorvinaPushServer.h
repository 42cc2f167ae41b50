#pragma once
// The launcher's push server for tests, on 127.0.0.1 with a port chosen at start: it confirms a
// login (type 1 back with the server time), answers server-time queries (type 4), records every
// packet it receives (keep-alives, confirmations, logoff), sends notices on request to the last
// client, and can go silent. Its own thread; every call is safe from any thread.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <netinet/in.h>

namespace qortest {

class CorvinaPushServer
{
public:
    struct Packet
    {
        std::uint32_t userId = 0;
        std::uint32_t messageId = 0;
        std::uint8_t marker = 0;
        std::uint8_t type = 0;
        std::uint16_t bodyLength = 0;
        std::uint64_t value = 0;
        std::string body;
        int size = 0; // bytes of the datagram
    };

    CorvinaPushServer();
    ~CorvinaPushServer();
    CorvinaPushServer(const CorvinaPushServer &) = delete;
    CorvinaPushServer &operator=(const CorvinaPushServer &) = delete;

    bool start();
    int port() const { return port_; }
    // The 64-bit server time (YYYYMMDDhhmmss as a number) put into confirmations and answers.
    void setServerTime(std::uint64_t time) { serverTime_ = time; }
    // Silent: nothing is answered (packets are still recorded).
    void setSilent(bool silent) { silent_ = silent; }
    // A packet of that type to the last client: its message id is returned (for its ack).
    std::uint32_t send(std::uint8_t type, const std::string &body = std::string(), std::uint32_t userId = 0,
                       std::uint64_t value = 0);
    // Raw bytes to the last client, as one datagram.
    void sendRaw(const std::string &bytes);
    // Raw bytes to the last client from another socket (another port).
    void sendRawFromElsewhere(const std::string &bytes);

    std::vector<Packet> received() const;
    int count(std::uint8_t type) const;
    // Waits until `done` holds for the packets received, at most `ms`.
    bool waitFor(const std::function<bool(const std::vector<Packet> &)> &done, int ms = 10000) const;

private:
    void loop();

    int fd_ = -1;
    int port_ = 0;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> silent_{false};
    std::atomic<std::uint64_t> serverTime_{20240506193000ull};
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::vector<Packet> received_;
    sockaddr_in client_{};
    bool hasClient_ = false;
    std::uint32_t nextId_ = 5000;
};

} // namespace qortest
