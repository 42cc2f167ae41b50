#include "RawHttpConnection.h"

#include "common/TextHelpers.h"

#include "mfc/AfxInet.h"

#include <algorithm>
#include <cstring>

namespace tessaly {

RawHttpConnection::RawHttpConnection() : m_buffer(kBufferBytes, '\0') {}

RawHttpConnection::~RawHttpConnection()
{
    close();
}

namespace {
// The URL and Host texts come from replies of the web service: a blank or a control character
// (a line break above all) would end the request line or start a header of its own, so those
// bytes, and only those, go percent-encoded; every other byte is sent as it stands.
std::string escapedForRequest(const std::string &text)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char ch : text) {
        const auto byte = static_cast<unsigned char>(ch);
        if (byte <= 0x20 || byte == 0x7F) {
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 0x0F];
        } else {
            out += ch;
        }
    }
    return out;
}
} // namespace

std::string RawHttpConnection::requestText(const std::string &path, const std::string &host, std::uint16_t port)
{
    return "GET " + escapedForRequest(path) + " HTTP/1.1\r\nHost: " + escapedForRequest(host) + ":" + std::to_string(port)
           + "\r\nAccept: */*\r\nReferer: http://www.rodaduri.com/index.do\r\nUser-Agent: Tessaly(mirovanapp)\r\n"
             "Pragma: no-cache\r\nCache-Control: no-cache\r\nConnection: Keep-Alive\r\n\r\n";
}

RawHttpConnection::ConnectStep RawHttpConnection::open(const CString &url, const CString &hostText,
                                                       bool giveUpOnConnectError)
{
    close();
    // Each download runs on a thread of its own, whose socket error starts at none.
    m_lastError = 0;
    DWORD service = 0;
    CString server;
    INTERNET_PORT port = 0;
    if (!AfxParseURL(url, service, server, m_path, port))
        return ConnectStep::BadUrl;
    m_socket = win32::tcpSocket();
    if (m_socket == win32::INVALID_SOCKET) {
        m_lastError = win32::WSAGetLastError();
        return ConnectStep::NoSocket;
    }
    win32::setReceiveTimeout(m_socket, 30000);
    std::uint32_t address = 0;
    if (!win32::resolveIPv4(wideToAnsi(server.str()).c_str(), address)) {
        m_lastError = win32::WSAGetLastError();
        return ConnectStep::NoAddress;
    }
    int step = 0;
    if (win32::connectWithTimeout(m_socket, address, port, 5000, &step) != 0) {
        m_lastError = win32::WSAGetLastError();
        if (step == 1)
            return ConnectStep::NonBlocking;
        if (step == 3)
            return ConnectStep::Select;
        if (step == 4)
            return ConnectStep::Blocking;
        if (giveUpOnConnectError)
            return ConnectStep::ConnectFailed;
        win32::setNonBlocking(m_socket, false);
    }
    const std::string request =
        requestText(wideToAnsi(m_path.str()), wideToAnsi((hostText.IsEmpty() ? server : hostText).str()), port);
    // The request has to fit the buffer it was built in.
    if (request.size() > size_t(kBufferBytes))
        return ConnectStep::SendFailed;
    size_t sent = 0;
    while (sent < request.size()) {
        if (win32::selectWritable(m_socket, 3000) <= 0)
            break;
        const long n = win32::sendSome(m_socket, request.data() + sent, request.size() - sent);
        if (n <= 0)
            break;
        sent += size_t(n);
    }
    if (sent < request.size()) {
        m_lastError = win32::WSAGetLastError();
        return ConnectStep::SendFailed;
    }
    return ConnectStep::Ok;
}

long RawHttpConnection::receiveSome(char *buffer, long size)
{
    if (size <= 0)
        return -1;
    for (int attempt = 0; attempt < 3; ++attempt) {
        const int ready = win32::selectReadable(m_socket, 3000);
        if (ready < 0) {
            m_lastError = win32::WSAGetLastError();
            return -1;
        }
        if (ready == 0)
            continue;
        const long n = win32::recvSome(m_socket, buffer, size_t(size));
        m_lastError = win32::WSAGetLastError();
        return n < 0 ? -1 : n;
    }
    // Nine seconds of silence are reported as a time-out, not as a failure with no error.
    m_lastError = win32::WSAETIMEDOUT;
    return -1;
}

bool RawHttpConnection::receiveHeader(bool grow)
{
    for (;;) {
        if (m_held >= long(m_buffer.size())) {
            if (!grow || m_buffer.size() >= size_t(kHeaderLimit))
                return false;
            // The last doubling stops at the cap, so a head of up to 64 KiB is still read.
            m_buffer.resize(std::min(m_buffer.size() * 2, size_t(kHeaderLimit)));
        }
        const long n = receiveSome(m_buffer.data() + m_held, long(m_buffer.size()) - m_held);
        if (n <= 0)
            return false;
        m_held += n;
        if (parseHeader())
            return true;
    }
}

bool RawHttpConnection::parseHeader()
{
    const std::string held(m_buffer.data(), size_t(m_held));
    const auto http = held.find("HTTP");
    if (http == std::string::npos) {
        // Nothing before "HTTP" is kept, except a tail that may be its start.
        const long keep = std::min<long>(m_held, 3);
        std::memmove(m_buffer.data(), m_buffer.data() + m_held - keep, size_t(keep));
        m_held = keep;
        return false;
    }
    const auto end = held.find("\r\n\r\n", http);
    if (end == std::string::npos) {
        if (http > 0) {
            std::memmove(m_buffer.data(), m_buffer.data() + http, size_t(m_held) - http);
            m_held -= long(http);
        }
        return false;
    }
    m_header = held.substr(http, end + 4 - http);
    const long rest = m_held - long(end + 4);
    std::memmove(m_buffer.data(), m_buffer.data() + end + 4, size_t(rest));
    m_held = rest;
    return true;
}

RawHttpConnection::Body RawHttpConnection::checkHeader(std::uint64_t &length)
{
    // The status is the number after the first space, ended by a space or the line break: a head
    // with no second space (no reason phrase, no other field) would otherwise read as status 0,
    // under 200, and a 404 would count as done with no file.
    const auto space = m_header.find(' ');
    m_status = space == std::string::npos ? 0 : int(std::strtol(m_header.c_str() + space + 1, nullptr, 10));
    if (m_status < 200 || m_status == 204 || m_status == 304)
        return Body::None;
    if (m_status != 200)
        return Body::Refused;
    if (m_header.find("Transfer-Encoding") != std::string::npos
        && m_header.find("Transfer-Encoding: identity") == std::string::npos)
        return Body::Chunked;
    const auto contentLength = m_header.find("Content-Length: ");
    if (contentLength != std::string::npos) {
        length = std::strtoull(m_header.c_str() + contentLength + 16, nullptr, 10);
        return Body::Length;
    }
    if (m_header.find("Content-Type: multipart/byteranges") != std::string::npos)
        return Body::Multipart;
    return Body::UntilClose;
}

void RawHttpConnection::close()
{
    win32::closeAbortive(m_socket);
    m_socket = win32::INVALID_SOCKET;
    m_held = 0;
    m_header.clear();
    m_status = 0;
    m_buffer.assign(kBufferBytes, '\0');
}

} // namespace tessaly
