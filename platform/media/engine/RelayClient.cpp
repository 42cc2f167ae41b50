#include "media/engine/RelayClient.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <sstream>
#include <vector>

namespace mediaengine {

namespace {

constexpr int kMaxFrameBytes = 4096 * 4096 * 3 / 2;
constexpr long long kMaxSideBytes = 1 << 20;
constexpr int kAudioRate = 48000;
// One second of 16-bit stereo: far above the 10 ms the engine sends.
constexpr long long kMaxAudioBytes = kAudioRate * 2 * 2;
// Frames go out many times a second: what is not acknowledged for this long means a dead link
// (a cut line), which the kernel would otherwise hold while its retransmissions back off to half
// a minute and more.
// Ten seconds, as the whiteboard and signalling links wait: a busy peer may not read for a few.
constexpr unsigned kDeadLinkMs = 10000;
constexpr int kConnectWaitMs = 2000;
constexpr auto kRetryPause = std::chrono::seconds(1);

bool writeAll(int socket, const void *data, std::size_t size)
{
    const char *p = static_cast<const char *>(data);
    while (size > 0) {
        const ssize_t n = ::send(socket, p, size, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        p += n;
        size -= std::size_t(n);
    }
    return true;
}

bool readAll(int socket, void *data, std::size_t size)
{
    char *p = static_cast<char *>(data);
    while (size > 0) {
        const ssize_t n = ::recv(socket, p, size, 0);
        if (n <= 0)
            return false;
        p += n;
        size -= std::size_t(n);
    }
    return true;
}

bool readLine(int socket, std::string &line)
{
    line.clear();
    char c = 0;
    while (readAll(socket, &c, 1)) {
        if (c == '\n')
            return true;
        if (line.size() > 1024)
            return false;
        line.push_back(c);
    }
    return false;
}

bool isLineWord(const std::string &text)
{
    return !text.empty() && text.find_first_of(" \t\r\n") == std::string::npos;
}

} // namespace

RelayClient::~RelayClient()
{
    disconnect();
}

bool RelayClient::connect(const std::string &host, int port)
{
    disconnect();
    m_host = host;
    m_port = port;
    const int s = open();
    if (s < 0)
        return false;
    m_socket = s;
    m_wanted = true;
    m_reader = std::thread([this, s] { run(s); });
    tellState();
    return true;
}

int RelayClient::open() const
{
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (s < 0)
        return -1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(std::uint16_t(m_port));
    const unsigned deadLink = kDeadLinkMs;
    ::setsockopt(s, IPPROTO_TCP, TCP_USER_TIMEOUT, &deadLink, sizeof deadLink);
    bool connected = false;
    if (::inet_pton(AF_INET, m_host.c_str(), &address.sin_addr) == 1) {
        if (::connect(s, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0) {
            connected = true;
        } else if (errno == EINPROGRESS) {
            pollfd wait{s, POLLOUT, 0};
            int error = 0;
            socklen_t size = sizeof error;
            connected = ::poll(&wait, 1, kConnectWaitMs) == 1 && ::getsockopt(s, SOL_SOCKET, SO_ERROR, &error, &size) == 0 &&
                        error == 0;
        }
    }
    if (!connected) {
        ::close(s);
        return -1;
    }
    ::fcntl(s, F_SETFL, ::fcntl(s, F_GETFL) & ~O_NONBLOCK);
    const int one = 1;
    ::setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    // A link that only receives has nothing of its own to be acknowledged: the probes are.
    const int idle = 2, interval = 1, probes = 3;
    ::setsockopt(s, SOL_SOCKET, SO_KEEPALIVE, &one, sizeof one);
    ::setsockopt(s, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle);
    ::setsockopt(s, IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof interval);
    ::setsockopt(s, IPPROTO_TCP, TCP_KEEPCNT, &probes, sizeof probes);
    return s;
}

void RelayClient::tellState()
{
    std::set<std::string> subscribed, announced;
    std::map<std::pair<std::string, std::string>, unsigned> members;
    {
        std::lock_guard<std::mutex> lock(m_stateMutex);
        subscribed = m_subscribed;
        announced = m_announced;
        members = m_members;
    }
    for (const auto &member : members)
        sendLine("MEMBER " + member.first.first + ' ' + member.first.second + ' ' + std::to_string(member.second));
    for (const std::string &key : announced)
        sendLine("PUB " + key);
    for (const std::string &key : subscribed)
        sendLine("SUB " + key);
}

void RelayClient::run(int socket)
{
    while (true) {
        readLoop(socket);
        // Ended by disconnect(), which closes the socket, or by the link: only this thread
        // replaces a socket that is still the current one.
        int current = socket;
        if (!m_wanted || !m_socket.compare_exchange_strong(current, -1))
            return;
        {
            // A writer holds the lock while it uses the socket it read.
            std::lock_guard<std::mutex> lock(m_writeMutex);
            ::close(socket);
        }
        // What the lost link said of the others' streams is stale: a withdrawal sent on it while
        // it was down never arrives, and the relay tells a link that comes back no streams, only
        // their next frames. The subscribed streams are gone until those frames come.
        std::set<std::string> subscribed;
        {
            std::lock_guard<std::mutex> lock(m_stateMutex);
            subscribed = m_subscribed;
        }
        if (onStreamGone)
            for (const std::string &key : subscribed)
                onStreamGone(key);
        socket = -1;
        while (m_wanted && socket < 0) {
            std::this_thread::sleep_for(kRetryPause);
            if (m_wanted)
                socket = open();
        }
        if (socket < 0)
            return;
        int none = -1;
        if (!m_socket.compare_exchange_strong(none, socket)) {
            ::close(socket);
            return;
        }
        if (!m_wanted) {
            // disconnect() came between the check and the exchange: it found no socket to close.
            if (m_socket.exchange(-1) == socket)
                ::close(socket);
            return;
        }
        tellState();
    }
}

void RelayClient::disconnect()
{
    m_wanted = false;
    const int s = m_socket.exchange(-1);
    if (s >= 0)
        ::shutdown(s, SHUT_RDWR);
    if (m_reader.joinable()) {
        if (m_reader.get_id() == std::this_thread::get_id())
            m_reader.detach();
        else
            m_reader.join();
    }
    if (s >= 0) {
        std::lock_guard<std::mutex> lock(m_writeMutex);
        ::close(s);
    }
}

void RelayClient::announce(const std::string &key)
{
    {
        std::lock_guard<std::mutex> lock(m_stateMutex);
        m_announced.insert(key);
        m_withdrawn.erase(key);
    }
    sendLine("PUB " + key);
}

void RelayClient::withdraw(const std::string &key)
{
    {
        std::lock_guard<std::mutex> lock(m_stateMutex);
        m_announced.erase(key);
        m_withdrawn.insert(key);
    }
    sendLine("UNPUB " + key);
}

void RelayClient::subscribe(const std::string &key)
{
    {
        std::lock_guard<std::mutex> lock(m_stateMutex);
        if (!m_subscribed.insert(key).second)
            return;
    }
    sendLine("SUB " + key);
}

void RelayClient::sendFrame(const std::string &key, const FramePtr &frame, int fps, int level)
{
    if (!frame || !isConnected())
        return;
    std::vector<std::uint8_t> payload;
    payload.reserve(frame->y.size() + frame->u.size() + frame->v.size());
    payload.insert(payload.end(), frame->y.begin(), frame->y.end());
    payload.insert(payload.end(), frame->u.begin(), frame->u.end());
    payload.insert(payload.end(), frame->v.begin(), frame->v.end());
    std::ostringstream line;
    line << "FRAME " << key << ' ' << frame->width << ' ' << frame->height << ' ' << fps << ' ' << level << ' '
         << payload.size();
    sendStreamLine(key, line.str(), payload);
}

void RelayClient::sendAudio(const std::string &key, const std::vector<std::int16_t> &samples)
{
    if (!isConnected() || samples.empty())
        return;
    std::vector<std::uint8_t> payload(samples.size() * 2);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const auto value = std::uint16_t(samples[i]);
        payload[2 * i] = std::uint8_t(value & 0xff);
        payload[2 * i + 1] = std::uint8_t(value >> 8);
    }
    sendStreamLine(key, "AUDIO " + key + ' ' + std::to_string(kAudioRate) + " 1 " + std::to_string(payload.size()),
                   payload);
}

void RelayClient::sendSideData(const std::string &key, const std::vector<std::uint8_t> &data)
{
    if (!isConnected())
        return;
    sendStreamLine(key, "SIDE " + key + ' ' + std::to_string(data.size()), data);
}

void RelayClient::announceMember(const std::string &room, const std::string &userId, unsigned streams)
{
    if (!isLineWord(room) || !isLineWord(userId))
        return; // would break the line protocol; such a member stays in this process
    {
        std::lock_guard<std::mutex> lock(m_stateMutex);
        m_members[{room, userId}] = streams;
    }
    sendLine("MEMBER " + room + ' ' + userId + ' ' + std::to_string(streams));
}

void RelayClient::withdrawMember(const std::string &room, const std::string &userId)
{
    if (!isLineWord(room) || !isLineWord(userId))
        return;
    {
        std::lock_guard<std::mutex> lock(m_stateMutex);
        m_members.erase({room, userId});
    }
    sendLine("UNMEMBER " + room + ' ' + userId);
}

void RelayClient::sendLine(const std::string &line, const std::vector<std::uint8_t> *payload)
{
    std::lock_guard<std::mutex> lock(m_writeMutex);
    writeLocked(line, payload);
}

void RelayClient::sendStreamLine(const std::string &key, const std::string &line,
                                 const std::vector<std::uint8_t> &payload)
{
    std::lock_guard<std::mutex> lock(m_writeMutex);
    {
        // Looked at under the write lock: a withdrawal either comes before and this is dropped,
        // or its UNPUB is written after this. A payload after the UNPUB would bring the stream
        // back at every receiver, and nothing would withdraw it again.
        std::lock_guard<std::mutex> state(m_stateMutex);
        if (m_withdrawn.count(key) != 0)
            return;
    }
    writeLocked(line, &payload);
}

void RelayClient::writeLocked(const std::string &line, const std::vector<std::uint8_t> *payload)
{
    const int s = m_socket.load();
    if (s < 0)
        return;
    const std::string text = line + '\n';
    if (writeAll(s, text.data(), text.size()) && payload)
        writeAll(s, payload->data(), payload->size());
}

void RelayClient::readLoop(int socket)
{
    std::string line;
    while (readLine(socket, line)) {
        std::istringstream in(line);
        std::string verb, key;
        in >> verb >> key;
        if (verb == "UNPUB") {
            if (onStreamGone)
                onStreamGone(key);
        } else if (verb == "FRAME") {
            int width = 0, height = 0, fps = 0, level = 0;
            long long bytes = 0;
            in >> width >> height >> fps >> level >> bytes;
            auto frame = std::make_shared<I420Frame>();
            frame->width = width;
            frame->height = height;
            // A broken peer: drop the link rather than guess. The sizes are checked before the
            // chroma planes' are derived from them, which would overflow for absurd ones.
            if (width <= 0 || height <= 0 || width > kMaxFrameBytes / height || bytes > kMaxFrameBytes)
                return;
            const std::size_t ySize = std::size_t(width) * std::size_t(height);
            const std::size_t cSize = std::size_t(frame->chromaWidth()) * std::size_t(frame->chromaHeight());
            if (std::size_t(bytes) != ySize + 2 * cSize)
                return;
            frame->y.resize(ySize);
            frame->u.resize(cSize);
            frame->v.resize(cSize);
            if (!readAll(socket, frame->y.data(), ySize) || !readAll(socket, frame->u.data(), cSize)
                || !readAll(socket, frame->v.data(), cSize))
                return;
            if (onStream)
                onStream(key, frame, fps, level);
        } else if (verb == "MEMBER" || verb == "UNMEMBER") {
            // key is the room here
            std::string userId;
            unsigned streams = 0;
            in >> userId;
            if (verb == "MEMBER")
                in >> streams;
            if (!userId.empty() && onMember)
                onMember(key, userId, streams, verb == "MEMBER");
        } else if (verb == "SIDE") {
            long long bytes = -1;
            in >> bytes;
            if (bytes < 0 || bytes > kMaxSideBytes)
                return;
            std::vector<std::uint8_t> data(static_cast<std::size_t>(bytes));
            if (bytes > 0 && !readAll(socket, data.data(), data.size()))
                return;
            if (onSideData)
                onSideData(key, data);
        } else if (verb == "AUDIO") {
            int rate = 0, channels = 0;
            long long bytes = -1;
            in >> rate >> channels >> bytes;
            if (bytes < 0 || bytes > kMaxAudioBytes || bytes % 2 != 0)
                return;
            std::vector<std::uint8_t> data(static_cast<std::size_t>(bytes));
            if (bytes > 0 && !readAll(socket, data.data(), data.size()))
                return;
            if (rate != kAudioRate || channels != 1 || !onAudio)
                continue; // a format the engine does not play: the frame is skipped, the link kept
            std::vector<std::int16_t> samples(data.size() / 2);
            for (std::size_t i = 0; i < samples.size(); ++i)
                samples[i] = std::int16_t(std::uint16_t(data[2 * i]) | std::uint16_t(data[2 * i + 1]) << 8);
            onAudio(key, std::move(samples));
        }
    }
}

} // namespace mediaengine
