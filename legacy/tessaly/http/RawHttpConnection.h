#pragma once
// The socket steps the two raw-socket downloaders share: one plain HTTP/1.1 GET over IPv4 with
// the client's fixed request lines, the response head found in what arrives, its status and body
// framing, and the bounded waits of every receive and send.
#include "mfc/CString.h"
#include "win32/net/Winsock.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tessaly {

class RawHttpConnection
{
public:
    static constexpr int kBufferBytes = 1400;
    static constexpr int kHeaderLimit = 64 * 1024;

    // How the body of a response is framed.
    enum class Body { None, Refused, Chunked, Multipart, Length, UntilClose };

    enum class ConnectStep { Ok, BadUrl, NoSocket, NoAddress, NonBlocking, Select, Blocking, ConnectFailed, SendFailed };

    RawHttpConnection();
    ~RawHttpConnection();
    RawHttpConnection(const RawHttpConnection &) = delete;
    RawHttpConnection &operator=(const RawHttpConnection &) = delete;

    // Parses the URL, connects (5 s) and sends the request; the Host line names `hostText`
    // when it is not empty. A request longer than the 1400-byte buffer is not sent.
    // `giveUpOnConnectError`: an immediate connect failure ends here (else the send fails).
    ConnectStep open(const CString &url, const CString &hostText, bool giveUpOnConnectError);
    // The path of the URL that open() parsed.
    const CString &path() const { return m_path; }

    // Up to three 3-second waits, then one recv: > 0 bytes, 0 an orderly close, -1 a failure
    // or nine seconds of silence.
    long receiveSome(char *buffer, long size);
    // Receives until the head is complete; the buffer doubles up to 64 KiB when `grow`, else a
    // full buffer fails. False when the connection ends first.
    bool receiveHeader(bool grow);
    const std::string &header() const { return m_header; }
    int status() const { return m_status; }
    // The framing the head announces; the length in `length` for Body::Length.
    Body checkHeader(std::uint64_t &length);
    // The first body bytes that came with the head.
    const char *heldBytes() const { return m_buffer.data(); }
    long heldCount() const { return m_held; }
    char *buffer() { return m_buffer.data(); }
    long bufferSize() const { return long(m_buffer.size()); }
    int lastError() const { return m_lastError; }
    void close();

    // The exact request text (for tests and the length check).
    static std::string requestText(const std::string &path, const std::string &host, std::uint16_t port);

private:
    bool parseHeader();

    win32::SOCKET m_socket = win32::INVALID_SOCKET;
    std::vector<char> m_buffer;
    long m_held = 0;
    std::string m_header;
    int m_status = 0;
    int m_lastError = 0;
    CString m_path;
};

} // namespace tessaly
