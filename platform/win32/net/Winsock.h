#pragma once
// The Winsock subset the legacy clients use, over BSD sockets: the SOCKET type and its invalid
// value, closesocket, non-blocking mode by ioctlsocket, a one-socket select with a millisecond
// time-out, a connect bounded in time, the receive time-out and abortive close options, and the
// calling thread's last error as the WSA code Windows callers test (errno mapped).
#include "win32/Win32Types.h"

#include <cstddef>
#include <cstdint>

namespace win32 {

using SOCKET = int;
constexpr SOCKET INVALID_SOCKET = -1;
constexpr int SOCKET_ERROR = -1;

constexpr int WSAEINTR = 10004;
constexpr int WSAEBADF = 10009;
constexpr int WSAEACCES = 10013;
constexpr int WSAEFAULT = 10014;
constexpr int WSAEINVAL = 10022;
constexpr int WSAEMFILE = 10024;
constexpr int WSAEWOULDBLOCK = 10035;
constexpr int WSAEINPROGRESS = 10036;
constexpr int WSAENOTSOCK = 10038;
constexpr int WSAEMSGSIZE = 10040;
constexpr int WSAEADDRINUSE = 10048;
constexpr int WSAENETDOWN = 10050;
constexpr int WSAENETUNREACH = 10051;
constexpr int WSAECONNABORTED = 10053;
constexpr int WSAECONNRESET = 10054;
constexpr int WSAENOBUFS = 10055;
constexpr int WSAENOTCONN = 10057;
constexpr int WSAESHUTDOWN = 10058;
constexpr int WSAETIMEDOUT = 10060;
constexpr int WSAECONNREFUSED = 10061;
constexpr int WSAEHOSTUNREACH = 10065;
constexpr int WSAHOST_NOT_FOUND = 11001;

// The last error of this thread's socket calls (0 when the last one succeeded).
int WSAGetLastError();
void WSASetLastError(int error);
// The WSA code of an errno value.
int wsaErrorOf(int errnoValue);

// A TCP socket over IPv4; INVALID_SOCKET with the error set.
SOCKET tcpSocket();
// A UDP socket over IPv4; connected (connectWithTimeout), it takes datagrams from that peer only.
SOCKET udpSocket();
// A socket of that type and protocol over IPv4.
SOCKET ipv4Socket(int type, int protocol);
int closesocket(SOCKET s);
// FIONBIO: non-blocking when on.
int setNonBlocking(SOCKET s, bool on);
// select on one socket: 1 ready, 0 timed out, SOCKET_ERROR on failure.
int selectReadable(SOCKET s, int timeoutMs);
int selectWritable(SOCKET s, int timeoutMs);
// SO_RCVTIMEO in milliseconds; SO_SNDBUF and SO_RCVBUF.
int setReceiveTimeout(SOCKET s, int ms);
int setBufferSizes(SOCKET s, int bytes);
// SO_LINGER on with 0 seconds, both directions shut down, then closed: an abortive close.
void closeAbortive(SOCKET s);
// The IPv4 address (network order) of a name or dotted text; false with WSAHOST_NOT_FOUND.
bool resolveIPv4(const char *host, std::uint32_t &address);
// Non-blocking connect to the address, waiting up to timeoutMs for writability, then back to
// blocking mode. 0 when connected or still connecting at the time-out; otherwise SOCKET_ERROR
// with the error set (the step's failure in `failedStep`: 1 non-blocking, 2 connect, 3 select,
// 4 blocking again).
int connectWithTimeout(SOCKET s, std::uint32_t address, std::uint16_t port, int timeoutMs, int *failedStep = nullptr);
// recv and send with the error mapped; recv's 0 is an orderly close.
long recvSome(SOCKET s, void *buffer, std::size_t size);
long sendSome(SOCKET s, const void *bytes, std::size_t size);

} // namespace win32
