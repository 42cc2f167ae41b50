#include "win32/net/Winsock.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

namespace win32 {

namespace {

thread_local int lastSocketError = 0;

int fail()
{
    lastSocketError = wsaErrorOf(errno);
    return SOCKET_ERROR;
}

int waitFor(SOCKET s, short events, int timeoutMs)
{
    pollfd fd{s, events, 0};
    for (;;) {
        const int n = ::poll(&fd, 1, timeoutMs);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return fail();
        if (n > 0 && (fd.revents & POLLNVAL)) {
            lastSocketError = WSAENOTSOCK;
            return SOCKET_ERROR;
        }
        return n > 0 ? 1 : 0;
    }
}

} // namespace

int WSAGetLastError()
{
    return lastSocketError;
}

void WSASetLastError(int error)
{
    lastSocketError = error;
}

int wsaErrorOf(int e)
{
    switch (e) {
    case 0: return 0;
    case EINTR: return WSAEINTR;
    case EBADF: return WSAEBADF;
    case EACCES: return WSAEACCES;
    case EFAULT: return WSAEFAULT;
    case EINVAL: return WSAEINVAL;
    case EMFILE: return WSAEMFILE;
    case EAGAIN: return WSAEWOULDBLOCK;
    case EINPROGRESS: return WSAEWOULDBLOCK; // what Windows reports for a pending connect
    case ENOTSOCK: return WSAENOTSOCK;
    case EMSGSIZE: return WSAEMSGSIZE;
    case EADDRINUSE: return WSAEADDRINUSE;
    case ENETDOWN: return WSAENETDOWN;
    case ENETUNREACH: return WSAENETUNREACH;
    case ECONNABORTED: return WSAECONNABORTED;
    case ECONNRESET:
    case EPIPE: return WSAECONNRESET;
    case ENOBUFS: return WSAENOBUFS;
    case ENOTCONN: return WSAENOTCONN;
    case ESHUTDOWN: return WSAESHUTDOWN;
    case ETIMEDOUT: return WSAETIMEDOUT;
    case ECONNREFUSED: return WSAECONNREFUSED;
    case EHOSTUNREACH: return WSAEHOSTUNREACH;
    default: return 10000 + e;
    }
}

SOCKET tcpSocket()
{
    return ipv4Socket(SOCK_STREAM, IPPROTO_TCP);
}

SOCKET udpSocket()
{
    return ipv4Socket(SOCK_DGRAM, IPPROTO_UDP);
}

SOCKET ipv4Socket(int type, int protocol)
{
    const int s = ::socket(AF_INET, type | SOCK_CLOEXEC, protocol);
    if (s < 0) {
        fail();
        return INVALID_SOCKET;
    }
    lastSocketError = 0;
    return s;
}

int closesocket(SOCKET s)
{
    return ::close(s) == 0 ? 0 : fail();
}

int setNonBlocking(SOCKET s, bool on)
{
    const int flags = ::fcntl(s, F_GETFL);
    if (flags < 0 || ::fcntl(s, F_SETFL, on ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK)) < 0)
        return fail();
    return 0;
}

int selectReadable(SOCKET s, int timeoutMs)
{
    return waitFor(s, POLLIN, timeoutMs);
}

int selectWritable(SOCKET s, int timeoutMs)
{
    return waitFor(s, POLLOUT, timeoutMs);
}

int setReceiveTimeout(SOCKET s, int ms)
{
    timeval tv{ms / 1000, (ms % 1000) * 1000};
    return ::setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv) == 0 ? 0 : fail();
}

int setBufferSizes(SOCKET s, int bytes)
{
    if (::setsockopt(s, SOL_SOCKET, SO_SNDBUF, &bytes, sizeof bytes) != 0
        || ::setsockopt(s, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes) != 0)
        return fail();
    return 0;
}

void closeAbortive(SOCKET s)
{
    if (s == INVALID_SOCKET)
        return;
    linger off{1, 0};
    ::setsockopt(s, SOL_SOCKET, SO_LINGER, &off, sizeof off);
    ::shutdown(s, SHUT_RDWR);
    ::close(s);
}

bool resolveIPv4(const char *host, std::uint32_t &address)
{
    if (!host || !*host) {
        lastSocketError = WSAHOST_NOT_FOUND;
        return false;
    }
    in_addr dotted{};
    if (::inet_aton(host, &dotted)) {
        address = dotted.s_addr;
        return true;
    }
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *result = nullptr;
    if (::getaddrinfo(host, nullptr, &hints, &result) != 0 || !result) {
        lastSocketError = WSAHOST_NOT_FOUND;
        return false;
    }
    address = reinterpret_cast<sockaddr_in *>(result->ai_addr)->sin_addr.s_addr;
    ::freeaddrinfo(result);
    return true;
}

int connectWithTimeout(SOCKET s, std::uint32_t address, std::uint16_t port, int timeoutMs, int *failedStep)
{
    auto failAt = [&](int step) {
        if (failedStep)
            *failedStep = step;
        return SOCKET_ERROR;
    };
    if (setNonBlocking(s, true) != 0)
        return failAt(1);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = address;
    if (::connect(s, reinterpret_cast<sockaddr *>(&to), sizeof to) != 0) {
        if (errno != EINPROGRESS) {
            fail();
            return failAt(2);
        }
        if (selectWritable(s, timeoutMs) < 0)
            return failAt(3);
        int error = 0;
        socklen_t length = sizeof error;
        if (::getsockopt(s, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error) {
            lastSocketError = wsaErrorOf(error);
            return failAt(2);
        }
    }
    if (setNonBlocking(s, false) != 0)
        return failAt(4);
    lastSocketError = 0;
    return 0;
}

long recvSome(SOCKET s, void *buffer, std::size_t size)
{
    const ssize_t n = ::recv(s, buffer, size, 0);
    if (n < 0)
        return fail();
    lastSocketError = 0;
    return long(n);
}

long sendSome(SOCKET s, const void *bytes, std::size_t size)
{
    const ssize_t n = ::send(s, bytes, size, MSG_NOSIGNAL);
    if (n < 0)
        return fail();
    lastSocketError = 0;
    return long(n);
}

} // namespace win32
