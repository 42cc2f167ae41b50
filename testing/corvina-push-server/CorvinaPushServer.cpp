/*
 * Runs a UDP server on the loopback address for a small binary protocol, on a thread of its own.
 * start() binds the socket and starts loop(), which decodes each datagram, records it with its
 * sender and answers types 1 and 4 unless silenced. The sending calls run on the caller's thread
 * and go to whoever sent the latest datagram, so nothing leaves before a first one has arrived.
 * mutex_ guards the record, the client's address and the id counter, and changed_ wakes waitFor()
 * after each new record.
 */
#include "CorvinaPushServer.h"

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

namespace qortest {

namespace {

// Builds a 20-byte little-endian header, then the body: user id at 0, message id at 4, marker 1 at
// 8, type at 9, body length at 10, value at 12. Message id 5000 (0x1388) goes out as 88 13 00 00.
// loop() reads the same offsets.
std::string encode(std::uint32_t userId, std::uint32_t messageId, std::uint8_t type, std::uint64_t value,
                   const std::string &body)
{
    std::string out;
    auto put = [&](std::uint64_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out.push_back(char(v >> (8 * i)));
    };
    put(userId, 4);
    put(messageId, 4);
    out.push_back(char(1));
    out.push_back(char(type));
    put(body.size(), 2);
    put(value, 8);
    return out + body;
}

} // namespace

CorvinaPushServer::CorvinaPushServer() = default;

CorvinaPushServer::~CorvinaPushServer()
{
    // The thread polls fd_, so it has to be joined before the socket is closed.
    stop_ = true;
    if (thread_.joinable())
        thread_.join();
    if (fd_ >= 0)
        ::close(fd_);
}

bool CorvinaPushServer::start()
{
    fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0)
        return false;
    // The bind was to port 0, so the system chose a free port, which is read back here.
    socklen_t length = sizeof address;
    ::getsockname(fd_, reinterpret_cast<sockaddr *>(&address), &length);
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { loop(); });
    return true;
}

void CorvinaPushServer::loop()
{
    while (!stop_) {
        pollfd p{fd_, POLLIN, 0};
        // The 50 ms limit lets the loop notice stop_ when no packets come.
        if (::poll(&p, 1, 50) <= 0)
            continue;
        char buffer[2048];
        sockaddr_in from{};
        socklen_t length = sizeof from;
        const ssize_t n = ::recvfrom(fd_, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr *>(&from), &length);
        if (n <= 0)
            continue;
        Packet packet;
        packet.size = int(n);
        // A shorter datagram is still recorded, but with only its size set; its type stays 0, so
        // it gets no answer.
        if (n >= 20) {
            auto get = [&](int at, int bytes) {
                std::uint64_t v = 0;
                for (int i = bytes - 1; i >= 0; --i)
                    v = (v << 8) | std::uint8_t(buffer[at + i]);
                return v;
            };
            packet.userId = std::uint32_t(get(0, 4));
            packet.messageId = std::uint32_t(get(4, 4));
            packet.marker = std::uint8_t(buffer[8]);
            packet.type = std::uint8_t(buffer[9]);
            packet.bodyLength = std::uint16_t(get(10, 2));
            packet.value = get(12, 8);
            // The body is what really arrived, while bodyLength is what the header claims; the two
            // may differ.
            packet.body.assign(buffer + 20, size_t(n - 20));
        }
        std::string answer;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            client_ = from;
            hasClient_ = true;
            received_.push_back(packet);
            // Built under the lock because nextId_ is shared with send(), and sent once the lock
            // is released.
            if (!silent_ && (packet.type == 1 || packet.type == 4))
                answer = encode(packet.userId, nextId_++, packet.type, serverTime_, std::string());
        }
        changed_.notify_all();
        if (!answer.empty())
            ::sendto(fd_, answer.data(), answer.size(), 0, reinterpret_cast<sockaddr *>(&from), sizeof from);
    }
}

std::uint32_t CorvinaPushServer::send(std::uint8_t type, const std::string &body, std::uint32_t userId, std::uint64_t value)
{
    std::uint32_t id;
    std::uint32_t user = userId;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        id = nextId_++;
        if (user == 0) {
            // User 0 stands for the latest non-zero user id received; it stays 0 if there is none.
            for (auto it = received_.rbegin(); it != received_.rend() && user == 0; ++it)
                user = it->userId;
        }
    }
    // sendRaw() takes mutex_ itself, so the lock above must have ended by now.
    sendRaw(encode(user, id, type, value ? value : serverTime_.load(), body));
    return id;
}

void CorvinaPushServer::sendRaw(const std::string &bytes)
{
    sockaddr_in to{};
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!hasClient_)
            return;
        to = client_;
    }
    ::sendto(fd_, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr *>(&to), sizeof to);
}

void CorvinaPushServer::sendRawFromElsewhere(const std::string &bytes)
{
    sockaddr_in to{};
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!hasClient_)
            return;
        to = client_;
    }
    // A fresh unbound socket gets a port of its own when it sends, so the client sees a different
    // source.
    const int other = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ::sendto(other, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr *>(&to), sizeof to);
    ::close(other);
}

std::vector<CorvinaPushServer::Packet> CorvinaPushServer::received() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return received_;
}

int CorvinaPushServer::count(std::uint8_t type) const
{
    int n = 0;
    for (const Packet &p : received())
        n += p.type == type ? 1 : 0;
    return n;
}

bool CorvinaPushServer::waitFor(const std::function<bool(const std::vector<Packet> &)> &done, int ms) const
{
    std::unique_lock<std::mutex> lock(mutex_);
    // done runs with mutex_ held, so it must not call back into received(), count() or send().
    // Packets recorded before the call count too.
    return changed_.wait_for(lock, std::chrono::milliseconds(ms), [&] { return done(received_); });
}

} // namespace qortest
