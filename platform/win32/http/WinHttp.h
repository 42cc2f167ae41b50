#pragma once
// WinHTTP's synchronous calls over libcurl: a session, a connection to one server and port, and a
// request on it, used step by step as on Windows (open, connect, open request, add headers, send,
// receive, query headers, read data, close). Each call runs on the calling thread; a failing call
// returns FALSE or a null handle and sets the thread's last error (win32::GetLastError) to the
// WinHTTP code a Windows caller tests. TLS certificates are verified against the system's
// authorities, or only the CA file of the transport settings when one is given.
//
// The reply streams: WinHttpReceiveResponse returns once its head has arrived,
// WinHttpQueryDataAvailable waits for the next bytes of the body (0 at its end; FALSE when the
// connection failed before the end, as for a body cut short) and WinHttpReadData hands them out.
// The receive time-out (30 s unless set) is the longest the reply may stall.
#include "win32/LastError.h"
#include "win32/Win32Types.h"

#include <map>
#include <string>

namespace win32 {

using HINTERNET = void *;
using INTERNET_PORT = WORD;

constexpr INTERNET_PORT INTERNET_DEFAULT_PORT = 0;
constexpr INTERNET_PORT INTERNET_DEFAULT_HTTP_PORT = 80;
constexpr INTERNET_PORT INTERNET_DEFAULT_HTTPS_PORT = 443;

constexpr DWORD WINHTTP_ACCESS_TYPE_DEFAULT_PROXY = 0;
constexpr DWORD WINHTTP_ACCESS_TYPE_NO_PROXY = 1;
constexpr DWORD WINHTTP_FLAG_SECURE = 0x00800000;

constexpr DWORD WINHTTP_OPTION_CONNECT_TIMEOUT = 3;
constexpr DWORD WINHTTP_OPTION_RECEIVE_TIMEOUT = 7;
constexpr DWORD WINHTTP_OPTION_SEND_TIMEOUT = 5;
constexpr DWORD WINHTTP_OPTION_CLIENT_CERT_CONTEXT = 47;

constexpr DWORD WINHTTP_ADDREQ_FLAG_ADD = 0x20000000;
constexpr DWORD WINHTTP_ADDREQ_FLAG_REPLACE = 0x80000000;

constexpr DWORD WINHTTP_QUERY_STATUS_CODE = 19;
constexpr DWORD WINHTTP_QUERY_RAW_HEADERS_CRLF = 22;
constexpr DWORD WINHTTP_QUERY_FLAG_NUMBER = 0x20000000;

constexpr DWORD ERROR_INVALID_HANDLE = 6;
constexpr DWORD ERROR_NOT_ENOUGH_MEMORY = 8;
constexpr DWORD ERROR_INSUFFICIENT_BUFFER = 122;
constexpr DWORD ERROR_INVALID_PARAMETER = 87;
constexpr DWORD ERROR_WINHTTP_TIMEOUT = 12002;
constexpr DWORD ERROR_WINHTTP_INTERNAL_ERROR = 12004;
constexpr DWORD ERROR_WINHTTP_INVALID_URL = 12005;
constexpr DWORD ERROR_WINHTTP_NAME_NOT_RESOLVED = 12007;
constexpr DWORD ERROR_WINHTTP_INCORRECT_HANDLE_TYPE = 12018;
constexpr DWORD ERROR_WINHTTP_INCORRECT_HANDLE_STATE = 12019;
constexpr DWORD ERROR_WINHTTP_CANNOT_CONNECT = 12029;
constexpr DWORD ERROR_WINHTTP_CONNECTION_ERROR = 12030;
constexpr DWORD ERROR_WINHTTP_HEADER_NOT_FOUND = 12150;
constexpr DWORD ERROR_WINHTTP_INVALID_SERVER_RESPONSE = 12152;
constexpr DWORD ERROR_WINHTTP_SECURE_FAILURE = 12175;

// Where requests really go; every field has the Windows behaviour as its default. Tests put the
// two default ports on run-time ports, map host names to 127.0.0.1 and trust their own authority.
struct WinHttpTransport
{
    INTERNET_PORT httpPort = INTERNET_DEFAULT_HTTP_PORT;   // what port 80 connects to
    INTERNET_PORT httpsPort = INTERNET_DEFAULT_HTTPS_PORT; // what port 443 connects to
    std::map<std::string, std::string> hosts;              // host name (lower case) -> address
    std::string caFile;                                    // PEM authorities; empty: the system's

    // The process's settings: set by setWinHttpTransport, else read once from the environment
    // ("QOR_WINHTTP_HTTP_PORT", "QOR_WINHTTP_HTTPS_PORT", "QOR_WINHTTP_HOSTS" as
    // "name=address,name=address", "QOR_WINHTTP_CA_FILE"), so child processes inherit them.
    static WinHttpTransport current();
};
void setWinHttpTransport(const WinHttpTransport &transport);

HINTERNET WinHttpOpen(const char16_t *userAgent, DWORD accessType, const char16_t *proxyName,
                      const char16_t *proxyBypass, DWORD flags);
HINTERNET WinHttpConnect(HINTERNET session, const char16_t *serverName, INTERNET_PORT serverPort, DWORD reserved);
// verb "GET" (or null), object the path with its query; flags WINHTTP_FLAG_SECURE for TLS.
HINTERNET WinHttpOpenRequest(HINTERNET connection, const char16_t *verb, const char16_t *objectName,
                             const char16_t *version, const char16_t *referrer,
                             const char16_t **acceptTypes, DWORD flags);
// Time-outs take a DWORD of milliseconds; the client certificate option takes null (none).
BOOL WinHttpSetOption(HINTERNET handle, DWORD option, const void *buffer, DWORD bufferLength);
// Header lines separated by CR LF (or LF); length DWORD(-1) when zero-terminated.
BOOL WinHttpAddRequestHeaders(HINTERNET request, const char16_t *headers, DWORD headersLength, DWORD modifiers);
BOOL WinHttpSendRequest(HINTERNET request, const char16_t *headers, DWORD headersLength, const void *optional,
                        DWORD optionalLength, DWORD totalLength, DWORD_PTR context);
BOOL WinHttpReceiveResponse(HINTERNET request, void *reserved);
// Raw headers: UTF-16 text with its zero, bufferLength in bytes (too small: the size needed and
// ERROR_INSUFFICIENT_BUFFER). Status with WINHTTP_QUERY_FLAG_NUMBER: a DWORD.
BOOL WinHttpQueryHeaders(HINTERNET request, DWORD infoLevel, const char16_t *name, void *buffer,
                         DWORD *bufferLength, DWORD *index);
BOOL WinHttpQueryDataAvailable(HINTERNET request, DWORD *numberOfBytesAvailable);
BOOL WinHttpReadData(HINTERNET request, void *buffer, DWORD numberOfBytesToRead, DWORD *numberOfBytesRead);
BOOL WinHttpCloseHandle(HINTERNET handle);

} // namespace win32
