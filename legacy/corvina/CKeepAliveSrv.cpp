#include "CKeepAliveSrv.h"

#include "PushPacket.h"
#include "WindowMessages.h"

#include "common/CLogger.h"
#include "win32/msg/Messages.h"
#include "win32/msg/Timers.h"
#include "win32/net/Winsock.h"

#include <QString>

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

namespace corvina {

namespace {

using tessaly::CLogger;

// Waits for the socket; 1 ready, 0 time-out, -1 error. A pending socket error (a refusal the
// server's host reported for a datagram) counts as ready: the read or send that follows reports
// it as its own failure, as an unconnected socket's read would.
int waitFor(int fd, short events, unsigned ms)
{
    // No socket (a reconnection that could not make one) fails the wait as select does on
    // Windows; poll would skip it and only time out.
    if (fd < 0) {
        errno = ENOTSOCK;
        return -1;
    }
    pollfd p{fd, events, 0};
    const int n = ::poll(&p, 1, int(ms));
    if (n < 0)
        return errno == EINTR ? 0 : -1;
    if (n > 0 && (p.revents & POLLNVAL))
        return -1;
    return n > 0 ? 1 : 0;
}

void closeQuietly(int fd)
{
    if (fd < 0)
        return;
    linger off{0, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &off, sizeof off);
    ::shutdown(fd, SHUT_RDWR);
    ::close(fd);
}

} // namespace

CKeepAliveSrv::~CKeepAliveSrv()
{
    stop();
    join();
    closeSocket();
}

std::wstring CKeepAliveSrv::actionName(int type)
{
    static const wchar_t *const kNames[] = {L"Action_Login", L"Action_Logoff", L"Action_AddLiveCourse",
                                            L"Action_QuerySvrTime", L"Action_KeepAlive", L"Action_ConfirmMsg"};
    return type >= 1 && type <= 6 ? kNames[type - 1] : L"";
}

bool CKeepAliveSrv::isServerAddress(const std::wstring &address, std::uint32_t *networkOrder)
{
    in_addr parsed{};
    // inet_aton reads every form inet_addr does ("10.1" too); its all-ones answer is inet_addr's error value.
    if (::inet_aton(QString::fromStdWString(address).toUtf8().constData(), &parsed) == 0 || parsed.s_addr == 0
        || parsed.s_addr == INADDR_NONE)
        return false;
    if (networkOrder)
        *networkOrder = parsed.s_addr;
    return true;
}

bool CKeepAliveSrv::start(const std::wstring &address, std::uint16_t port, const std::vector<std::uint8_t> &loginPacket,
                          HWND window, const std::vector<std::uint8_t> &keepAlivePacket, std::uint32_t userId)
{
    if (address.empty() || port == 0)
        return false;
    m_stop = false;
    if (!isServerAddress(address, &m_serverAddress))
        return false;
    m_serverPort = port;
    m_window = window;
    m_receiveEnabled = true;
    m_messageId = UM_PUSH_MESSAGE;
    m_userId = userId;
    m_loginPacket = loginPacket;
    m_keepAlivePacket = keepAlivePacket;
    // A client thread that could not be made is told as a failure, never as a running client.
    return CThread::start();
}

bool CKeepAliveSrv::stop()
{
    m_stop = true;
    // The client thread waits for its keep-alive thread as it ends: that thread object is the
    // client thread's alone, which may be setting it at this very moment.
    join(); // at once on the client thread itself
    return true;
}

void CKeepAliveSrv::closeSocket()
{
    std::lock_guard<std::mutex> lock(m_socketLock);
    closeQuietly(m_socket);
    m_socket = -1;
}

bool CKeepAliveSrv::connectServer()
{
    sockaddr_in server{};
    server.sin_family = AF_INET;
    server.sin_port = htons(m_serverPort);
    server.sin_addr.s_addr = m_serverAddress;
    m_loginConfirmed = false;
    std::lock_guard<std::mutex> lock(m_socketLock);
    closeQuietly(m_socket);
    m_socket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (m_socket < 0)
        return false;
    // Connected: only the server's datagrams are received.
    if (::connect(m_socket, reinterpret_cast<sockaddr *>(&server), sizeof server) != 0)
        return false;
    size_t sent = 0;
    while (sent < m_loginPacket.size()) {
        const ssize_t n = ::send(m_socket, m_loginPacket.data() + sent, m_loginPacket.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            break;
        sent += size_t(n);
    }
    return sent == m_loginPacket.size();
}

void CKeepAliveSrv::run()
{
    // start() cleared the stop flag; clearing it here again would undo a stop() that came before
    // this thread ran, and that stop() would then wait for a client that never ends.
    bool connected = false;
    for (int attempt = 0; attempt < 5 && !connected; ++attempt) {
        connected = connectServer();
        if (!connected) {
            CLogger::instance().logf(L"Infor : 第 %d 次尝试连接推送服务器. Failed", attempt);
            if (m_stop)
                break;
        }
    }
    int budget = 5;
    bool noticeAllowed = connected;
    if (connected && !m_stop && !m_keepAlivePacket.empty()) {
        try {
            m_keepAliveThread = std::thread([this] { keepAliveLoop(); });
        } catch (const std::system_error &error) {
            CLogger::instance().logf(L"Error : keep alive but create keeplivethread failed, code=%u", unsigned(error.code().value()));
            noticeAllowed = false;
        }
    }
    if (connected && noticeAllowed) {
        int reconnects = 0;
        while (!m_stop && budget > 0) {
            if (receiveLoop())
                continue;
            if (m_stop)
                break;
            budget = m_loginConfirmed ? 5 : budget - 1;
            CLogger::instance().logf(L"Infor : diconnect，try to connect push server, count=%d", reconnects++);
            connectServer();
        }
    }
    closeSocket();
    if (noticeAllowed && !m_stop && budget == 0 && win32::IsWindow(m_window) && m_messageId != 0) {
        const std::vector<std::uint8_t> notice = PushPacket::make(m_userId, win32::GetTickCount(), Action_Disconnected);
        auto *block = new std::uint8_t[notice.size()];
        std::memcpy(block, notice.data(), notice.size());
        postPacket(block, int(notice.size()));
    }
    m_stop = true;
    if (m_keepAliveThread.joinable())
        m_keepAliveThread.join();
}

void CKeepAliveSrv::postPacket(std::uint8_t *block, int length)
{
    // The window owns a posted block; one that could not be posted is freed here.
    if (win32::PostMessage(m_window, m_messageId, WPARAM(length), LPARAM(block)) != ERROR_SUCCESS)
        delete[] block;
}

bool CKeepAliveSrv::receiveLoop()
{
    const DWORD entered = win32::GetTickCount();
    if (m_stop)
        return true;
    size_t capacity = 256;
    while (!m_stop) {
        if (!m_loginConfirmed && win32::GetTickCount() - entered >= m_timing.confirmWaitMs)
            return false;
        int fd;
        {
            std::lock_guard<std::mutex> lock(m_socketLock);
            fd = m_socket;
        }
        const int ready = waitFor(fd, POLLIN, m_timing.selectMs);
        if (ready < 0) {
            const int error = win32::wsaErrorOf(errno);
            CLogger::instance().logf(L"Error : keep alive server but select failed, code=%u", unsigned(error));
            return false;
        }
        if (ready == 0 || !m_receiveEnabled)
            continue;
        std::vector<std::uint8_t> block(capacity, 0);
        size_t received = 0;
        bool dropped = false;
        while (!m_stop) {
            // The datagram's true size first, so that nothing is cut off unseen.
            const ssize_t size = ::recv(fd, block.data(), 0, MSG_PEEK | MSG_TRUNC | MSG_DONTWAIT);
            if (size < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                // The rest of the packet is still to come; the read that follows reports a failure.
                waitFor(fd, POLLIN, m_timing.selectMs);
                continue;
            }
            if (size <= 0) {
                const int error = size < 0 ? win32::wsaErrorOf(errno) : 0;
                CLogger::instance().logf(L"Error : keep alive server, but recvfrom failed, return=%d, code=%u", int(size),
                                         unsigned(error));
                if (size == 0)
                    ::recv(fd, block.data(), 0, MSG_DONTWAIT); // drop the empty datagram, not the next one
                dropped = true;
                break;
            }
            while (received + size_t(size) > capacity)
                capacity *= 2;
            block.resize(capacity, 0);
            const ssize_t n = ::recv(fd, block.data() + received, capacity - received, MSG_DONTWAIT);
            if (n <= 0) {
                const int error = n < 0 ? win32::wsaErrorOf(errno) : 0;
                CLogger::instance().logf(L"Error : keep alive server, but recvfrom failed, return=%d, code=%u", int(n),
                                         unsigned(error));
                dropped = true;
                break;
            }
            received += size_t(n);
            const size_t wanted = received >= 20 ? 20 + size_t(block[10] | (block[11] << 8)) : 20;
            if (received >= wanted)
                break;
        }
        if (dropped || m_stop)
            continue;
        const size_t wanted = 20 + size_t(block[10] | (block[11] << 8));
        if (received != wanted || !win32::IsWindow(m_window) || m_messageId == 0)
            continue; // more bytes than announced, or nobody to tell
        PushPacket packet;
        PushPacket::decode(block.data(), int(received), packet);
        // Type 7 is this client's own give-up notice and never comes from the server: one that
        // arrives would end the session's push (and its log-off) while the server still serves.
        if (packet.type == Action_Disconnected) {
            CLogger::instance().logf(L"Error : keep alive server, a received packet of the client's own type %d is dropped",
                                     int(packet.type));
            continue;
        }
        CLogger::instance().logf(L"TRUE : receive data successfully, msgID = %ld, msgType = %s", long(packet.messageId),
                                 actionName(packet.type).c_str());
        auto *out = new std::uint8_t[received];
        std::memcpy(out, block.data(), received);
        postPacket(out, int(received));
    }
    return true;
}

void CKeepAliveSrv::keepAliveLoop()
{
    DWORD last = win32::GetTickCount();
    if (m_keepAlivePacket.empty())
        return;
    while (!m_stop) {
        if (m_loginConfirmed && win32::GetTickCount() - last >= m_timing.keepAliveMs) {
            sendPacket(m_keepAlivePacket.data(), int(m_keepAlivePacket.size()));
            last = win32::GetTickCount();
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(m_timing.keepAlivePollMs));
        }
    }
}

bool CKeepAliveSrv::sendPacket(const std::uint8_t *bytes, int length)
{
    std::lock_guard<std::mutex> lock(m_socketLock);
    if (m_socket < 0 || m_stop || !bytes || length <= 0)
        return false;
    if (waitFor(m_socket, POLLOUT, 50) != 1)
        return false;
    int sent = 0;
    while (sent < length) {
        const ssize_t n = ::send(m_socket, bytes + sent, size_t(length - sent), MSG_NOSIGNAL);
        if (n <= 0)
            break;
        sent += int(n);
    }
    if (sent < length)
        return false;
    PushPacket packet;
    PushPacket::decode(bytes, length, packet);
    CLogger::instance().logf(L"TRUE : send data successfully, msgID = %ld, msgType = %s!", long(packet.messageId),
                             actionName(packet.type).c_str());
    return true;
}

} // namespace corvina
