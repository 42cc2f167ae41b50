/*
 * Links the client to its class: it asks the gateway for a version check and a server list,
 * chooses the servers, asks for a signature and joins the room over TCP. A receive thread then
 * cuts the incoming stream into frames, joins fragments and dispatches whole messages, while the
 * typed senders go through sendMessage() to sendRaw(). Results reach the main window as posted
 * messages. The socket, the sequence number and the fragment store have a lock each; m_buffer has
 * none, so the link sequence uses it before start() and the receive thread after.
 */
#include "CProtocolMgr.h"

#include "app/CGlobalContext.h"
#include "common/CLogger.h"
#include "common/TextHelpers.h"

#include "win/WinUser.h"
#include "win32/msg/Timers.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cwctype>

namespace tessaly {

using namespace win32;

namespace {

// Unfinished messages kept at once: a peer that never completes its messages cannot grow the
// store without bound, so past this the oldest goes.
constexpr int kMaxOpenMessages = 64;

std::wstring ipv4ToText(std::uint32_t address)
{
    const auto *b = reinterpret_cast<const std::uint8_t *>(&address);
    wchar_t text[16];
    swprintf(text, 16, L"%d.%d.%d.%d", b[0], b[1], b[2], b[3]);
    return text;
}

// Narrows a half-open range from both ends. Text of nothing but white space ends with first equal
// to last and gives an empty string.
std::wstring trimmed(const std::wstring &text)
{
    size_t first = 0, last = text.size();
    while (first < last && std::iswspace(text[first]))
        ++first;
    while (last > first && std::iswspace(text[last - 1]))
        --last;
    return text.substr(first, last - first);
}

// The update's installer address goes into the updater's " %s;%s;%s;%s": only a web address
// without a field separator or control characters may pass.
bool isSafeInstallerUrl(const std::string &url)
{
    if (url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0)
        return false;
    return std::none_of(url.begin(), url.end(), [](char c) {
        // Where char is signed, a byte from 0x80 up would be negative and count as a control
        // character without this cast.
        const auto u = static_cast<unsigned char>(c);
        return c == ';' || u < 0x20 || u == 0x7F;
    });
}

// Days from 1970-01-01 of a proleptic Gregorian date.
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d)
{
    // The year is counted from March, which puts the leap day at its end, so January and February
    // belong to the year before. For 1970-01-01 that gives year 1969, era 4, year of era 369, day
    // of year 306 and day of era 135080; 4 * 146097 + 135080 - 719468 is 0.
    y -= m <= 2;
    // Division cuts towards zero; taking off 399 first makes a negative year round down to its own
    // era.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + std::int64_t(doe) - 719468;
}

// The kernel probes the quiet link and ends it `deadMs` after the peer's last packet, whether it
// was quiet or had data waiting for an acknowledgement.
void watchForDeadLink(SOCKET s, unsigned deadMs)
{
    // The first probe goes out after 3 quiet seconds and the next ones follow a second apart, so
    // 30 unanswered probes would take about 33 seconds. On Linux TCP_USER_TIMEOUT overrides that
    // count, which leaves deadMs to decide. The calls stop at the first failure, so the logged
    // errno is that call's, and the link goes on without the full watch.
    const int on = 1, idle = 3, interval = 1, probes = 30;
    if (::setsockopt(s, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on) != 0
        || ::setsockopt(s, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle) != 0
        || ::setsockopt(s, IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof interval) != 0
        || ::setsockopt(s, IPPROTO_TCP, TCP_KEEPCNT, &probes, sizeof probes) != 0
        || ::setsockopt(s, IPPROTO_TCP, TCP_USER_TIMEOUT, &deadMs, sizeof deadMs) != 0)
        CLogger::instance().logf(L"Error : the regserver link's dead-link watch is not set, errno=%d", errno);
}

} // namespace

// "YYYYMMDDhhmmss" in UTC+8 as seconds since 1970 (UTC). Missing trailing fields count as their
// lowest value; a text that is not whole fields of digits, or a time before 1970, gives 0.
std::uint64_t parseStartTime(const std::string &text)
{
    // Text after the fourteenth character is ignored. The year needs its four digits and each
    // later field two, so "202405" is accepted as 1 May 2024, while "20240" is refused.
    const std::string digits = text.substr(0, 14);
    const bool wholeFields = digits.size() >= 4 && digits.size() % 2 == 0;
    if (!wholeFields || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        CLogger::instance().logf(L"Error : parse start time failed, starttime(%S)", text.c_str());
        return 0;
    }
    // A field that does not fit wholly into the text takes its lowest value: for "202405" the day
    // would need eight characters, so it is 1.
    auto field = [&](size_t at, size_t width, int lowest) {
        return at + width <= digits.size() ? std::stoi(digits.substr(at, width)) : lowest;
    };
    const int year = field(0, 4, 1970), month = field(4, 2, 1), day = field(6, 2, 1);
    const int hour = field(8, 2, 0), minute = field(10, 2, 0), second = field(12, 2, 0);
    // 28800 seconds are the eight hours of UTC+8. "20240501093000" is day 19844, so 1714521600 +
    // 34200 - 28800 gives 1714527000. The sum is signed so that a time before 1970 shows as
    // negative.
    const std::int64_t utc = daysFromCivil(year, unsigned(month), unsigned(day)) * 86400 + hour * 3600 + minute * 60
                             + second - 28800;
    // Seconds since 1970 have no earlier time: one before it would wrap to a time far ahead.
    if (utc < 0) {
        CLogger::instance().logf(L"Error : parse start time failed, starttime(%S)", text.c_str());
        return 0;
    }
    return std::uint64_t(utc);
}

// BSD sockets need no start-up of their library, where Winsock 2.2 is started here on Windows.
CProtocolMgr::CProtocolMgr() : m_buffer(size_t(kMaxFrameSize), 0) {}

// stop() comes first, because the receive thread uses the members that are about to go. It closes
// the socket only where a thread was running; closeSocket() takes one that was linked without a
// thread.
CProtocolMgr::~CProtocolMgr()
{
    stop();
    closeSocket();
}

// A clock set in m_ticks replaces the system's. The value has 32 bits and wraps, so callers
// compare times by subtraction and not by size.
std::uint32_t CProtocolMgr::ticks() const
{
    return m_ticks ? m_ticks() : std::uint32_t(win32::GetTickCount());
}

// The answer is a snapshot: another thread may close the socket as soon as the lock is released,
// so senders check again under their own lock.
bool CProtocolMgr::isLinked() const
{
    std::lock_guard<std::mutex> lock(m_socketLock);
    return m_socket != INVALID_SOCKET;
}

// Copies the window, user and room for the whole link. Later changes in the context do not show
// here, apart from the server, role and flags that joinRoom() reads again.
void CProtocolMgr::takeContext()
{
    CGlobalContext *context = CGlobalContext::instance();
    m_window = context->mainWindow();
    m_user = context->userInfo();
    m_userId = m_user.userId;
    m_room = context->roomInfo();
}

// A posted message hands its heap payload to the window. If posting fails nobody will receive it,
// so it is released here; callers must not touch the payload after this call in either case.
void CProtocolMgr::post(UINT message, WPARAM wParam, LPARAM lParam) const
{
    if (!::PostMessage(m_window, message, wParam, lParam))
        releaseProtocolMessage(message, wParam, lParam);
}

// ---- link sequence --------------------------------------------------------------------------

void CProtocolMgr::init(const std::wstring &version, const std::wstring &gateHost, std::uint16_t gatePort,
                        std::uint32_t signatureA, std::uint32_t signatureB, std::uint8_t versionFlag)
{
    CLogger::instance().write(L"Infor: protocol ini");
    stop();
    // stop() leaves a socket that has no receive thread open; a new link never keeps the old one.
    closeSocket();
    m_stop = false;
    // The old link is already gone at this point. Missing link data ends here without a message to
    // the window.
    if (version.empty() || gateHost.empty() || gatePort == 0)
        return;
    takeContext();
    m_version = version;
    m_versionFlag = versionFlag;
    m_sigA = signatureA;
    m_sigB = signatureB;
    m_lastError = 0;
    // A failed lookup does not end the sequence: linkServer() goes on with the all-ones address.
    if (!resolveIPv4(wideToUtf8(gateHost).c_str(), m_gateAddress))
        m_gateAddress = 0xFFFFFFFF;
    m_gatePort = gatePort;
    // The link sequence runs in the caller's thread and blocks it. The receive thread starts only
    // after success, since both use m_buffer.
    if (linkServer() > 0)
        start();
}

// The steps need their order: the version decides whether to go on, the list feeds assignServer(),
// and the server it puts into the context is the one queryTls() and joinRoom() talk to. The
// negative result tells the failed step; the window gets 1, or 0 with an error code.
int CProtocolMgr::linkServer()
{
    CLogger::instance().write(L"Infor : LinkServer");
    const int version = getVersion();
    // An unusable version reply fails like no reply (-1, posted): the login would otherwise wait
    // for a result that never comes.
    if (version < 0) {
        post(WM_USER_LINK_RESULT, 0, LPARAM(m_lastError));
        return -1;
    }
    // getVersion() has already posted the update's address, so no link result follows it.
    if (version == 0)
        return -2;
    if (!getServerList()) {
        post(WM_USER_LINK_RESULT, 0, LPARAM(m_lastError));
        return -3;
    }
    if (!assignServer()) {
        post(WM_USER_LINK_RESULT, 0, LPARAM(m_lastError));
        return -4;
    }
    const ServerEntry reg = CGlobalContext::instance()->regServer();
    // Only a missing reply stops the link. A refused query returns 0 and has posted its own
    // result, and the room is joined all the same.
    if (queryTls(m_sigA, m_sigB, m_userId, reg.address, reg.port) < 0) {
        m_lastError = -4;
        post(WM_USER_LINK_RESULT, 0, LPARAM(-4));
        return -5;
    }
    if (!joinRoom()) {
        post(WM_USER_LINK_RESULT, 0, LPARAM(m_lastError));
        return -6;
    }
    post(WM_USER_LINK_RESULT, 1, 0);
    return 1;
}

bool CProtocolMgr::parseVersion(const std::wstring &text, std::uint16_t numbers[4])
{
    std::fill(numbers, numbers + 4, std::uint16_t(0));
    // Each of the first three numbers needs the full stop after it; the fourth is what follows
    // the third.
    size_t from = 0;
    for (int i = 0; i < 3; ++i) {
        const size_t stop = text.find(L'.', from);
        if (stop == std::wstring::npos)
            return false;
        numbers[i] = std::uint16_t(std::wcstoul(text.substr(from, stop - from).c_str(), nullptr, 10));
        from = stop + 1;
    }
    numbers[3] = std::uint16_t(std::wcstoul(text.substr(from).c_str(), nullptr, 10));
    return true;
}

int CProtocolMgr::getVersion()
{
    std::uint16_t numbers[4];
    // The result is not looked at: an incomplete version goes out with zeros for the numbers that
    // could not be read.
    parseVersion(trimmed(m_version), numbers);
    FrameHeader request;
    request.type = 800;
    request.argument = 1;
    request.length = 9;
    std::uint8_t *buffer = m_buffer.data();
    std::memcpy(buffer, &request, sizeof request);
    std::memcpy(buffer + kFrameHeaderSize, numbers, 8);
    buffer[kFrameHeaderSize + 8] = m_versionFlag;
    int received = kMaxFrameSize;
    // 49 bytes are the 40-byte header, four numbers of two bytes and the flag byte. UDP is tried
    // first, TCP after it.
    if (!requestServer(buffer, 49, received, m_gateAddress, m_gatePort, false)) {
        // The request is written again because requestServer() receives into the same buffer,
        // where a short datagram may have overwritten it.
        std::memcpy(buffer, &request, sizeof request);
        std::memcpy(buffer + kFrameHeaderSize, numbers, 8);
        buffer[kFrameHeaderSize + 8] = m_versionFlag;
        received = kMaxFrameSize;
        if (!requestServer(buffer, 49, received, m_gateAddress, m_gatePort, true)) {
            m_lastError = -1;
            return -1;
        }
    }
    // Every unusable reply fails the link with -1, so the window tells the user.
    m_lastError = -1;
    if (received < kFrameHeaderSize) {
        CLogger::instance().logf(L"Error : what?? get version, but the reply is too short, len=%d", received);
        return -1;
    }
    const FrameHeader reply = readFrameHeader(buffer);
    if (reply.type != 800) {
        CLogger::instance().write(L"Error : what?? get version, but return data type not Ver");
        return -1;
    }
    // Both results let the link go on. With -1999 an update has to come first, and the payload
    // carries its address as a 16-bit count and that many bytes.
    if (reply.result == 1 || reply.result == -2000) {
        m_lastError = 0;
        return 1;
    }
    if (reply.result != -1999) {
        CLogger::instance().logf(L"Error : what?? get version, but got unknown result (%d)", int(reply.result));
        return -1;
    }
    // The smaller of the announced and the received length is the limit, so bytes left in the
    // buffer by an earlier request are not read as payload.
    PayloadReader payload(buffer + kFrameHeaderSize, std::min<int>(reply.length, received - kFrameHeaderSize));
    const std::uint16_t count = payload.read<std::uint16_t>();
    if (count == 0) {
        CLogger::instance().logf(L"Error : what?? get version, but parse update url failed, ulr string length=%d", 0);
        return -1;
    }
    std::string url(count, '\0');
    if (!payload.bytes(&url[0], count)) {
        CLogger::instance().logf(L"Error : what?? get version, but the update url (%d bytes) runs past the %d bytes received",
                                 int(count), received);
        return -1;
    }
    if (!isSafeInstallerUrl(url)) {
        CLogger::instance().write(L"Error : what?? get version, but the update url is no plain web address");
        return -1;
    }
    m_lastError = 0;
    // The text goes to the window as a zero-terminated array from new[]; post() takes over its
    // ownership. The 0 returned ends the link sequence without an error.
    auto *text = new char[url.size() + 1];
    std::memcpy(text, url.c_str(), url.size() + 1);
    post(WM_USER_VERSION_RESULT, 1, LPARAM(text));
    return 0;
}

bool CProtocolMgr::getServerList()
{
    FrameHeader request;
    request.type = 801;
    request.length = 8;
    // The request is built apart from m_buffer, because a failed UDP round may leave part of a
    // reply there and the TCP round needs the request whole.
    PayloadWriter body;
    body.bytes(&request, sizeof request).put(m_room.roomId).put(m_room.maxAudience).put(m_room.roomType);
    std::uint8_t *buffer = m_buffer.data();
    int received = 0;
    bool answered = false;
    for (const bool tcp : {false, true}) {
        std::memcpy(buffer, body.data().data(), size_t(body.size()));
        received = kMaxFrameSize;
        if ((answered = requestServer(buffer, body.size(), received, m_gateAddress, m_gatePort, tcp)))
            break;
    }
    if (!answered) {
        m_lastError = -1;
        return false;
    }
    if (received <= 47)
        return false;
    const FrameHeader reply = readFrameHeader(buffer);
    if (reply.type != 801) {
        CLogger::instance().write(L"Error : what?? get svr list, but return data type not server list");
        return false;
    }
    if (reply.result != 1) {
        m_lastError = -5;
        return false;
    }
    // The old list is kept until a reply has been accepted.
    m_servers.clear();
    const int available = std::min<int>(reply.length, received - kFrameHeaderSize);
    // Entries lie 17 bytes apart and only whole ones are taken: 40 bytes of payload give two
    // entries, and the last 6 bytes are ignored.
    for (int at = 0; at + 17 <= available; at += 17) {
        ServerEntry entry;
        std::memcpy(&entry, buffer + kFrameHeaderSize + at, sizeof entry);
        m_servers.push_back(entry);
    }
    return true;
}

bool CProtocolMgr::assignServer()
{
    // A kind must occur exactly once. With none, or with two of them, an empty entry comes back,
    // which the checks below treat as not found.
    auto findServer = [this](std::uint8_t kind) {
        ServerEntry found;
        int n = 0;
        for (const ServerEntry &e : m_servers)
            if (e.kind == kind && n++ == 0)
                found = e;
        return n == 1 ? found : ServerEntry();
    };
    const ServerEntry reg = findServer(1);
    const ServerEntry file = findServer(3);
    // The regserver is checked first, so its -4 is the error reported when both servers are
    // missing.
    if (reg.address == 0 || reg.port == 0) {
        m_lastError = -4;
        CLogger::instance().logf(L"AssignServer is failed ,Error:%d", -4);
        return false;
    }
    if (file.address == 0 || file.port == 0) {
        m_lastError = -2;
        return false;
    }
    CGlobalContext *context = CGlobalContext::instance();
    context->setAssignedRegServer(reg);
    context->setAssignedFileServer(file);
    // Read back instead of using reg and file: the context says which servers are in force, and
    // the user's server id and the log follow it.
    const ServerEntry effectiveReg = context->regServer();
    const ServerEntry effectiveFile = context->fileServer();
    m_user.serverId = effectiveReg.serverId;
    CLogger::instance().logf(L"Infor : Result\r\n{\r\nstreamserver id=%u, ip=%s, port =%d, regserver id=%u port = %d,ip = %s, "
                             L"fileserver id=%u, ip=%s, port =%d\r\n}\r\n",
                             0u, L"0.0.0.0", 0, unsigned(effectiveReg.serverId), int(effectiveReg.port),
                             ipv4ToText(effectiveReg.address).c_str(), unsigned(effectiveFile.serverId),
                             ipv4ToText(effectiveFile.address).c_str(), int(effectiveFile.port));
    return true;
}

// Posts exactly one WM_USER_QUERYTLS_RESULT on each path. It returns -1 for no usable reply, 0 for
// a refusal, and 1 for an accepted query with or without a new signature.
int CProtocolMgr::queryTls(std::uint32_t valueA, std::uint32_t valueB, std::uint32_t userId, std::uint32_t address,
                           std::uint16_t port)
{
    FrameHeader request;
    request.type = 837;
    request.argument = 0;
    request.length = 8;
    request.sender = userId;
    std::uint8_t *buffer = m_buffer.data();
    std::memcpy(buffer, &request, sizeof request);
    std::memcpy(buffer + kFrameHeaderSize, &valueA, 4);
    std::memcpy(buffer + kFrameHeaderSize + 4, &valueB, 4);
    // The capacity also cuts the reply: of 512 bytes, 40 are header and 8 the two values, which
    // leaves at most 464 for the signature.
    int received = 512;
    if (!requestServer(buffer, 48, received, address, port, true) || received < kFrameHeaderSize) {
        post(WM_USER_QUERYTLS_RESULT, WPARAM(-1), 0);
        return -1;
    }
    const FrameHeader reply = readFrameHeader(buffer);
    if (reply.result != 1) {
        post(WM_USER_QUERYTLS_RESULT, 0, 0);
        CLogger::instance().logf(L"Error : QueryTls is failed ,code :%d ", int(reply.result));
        return 0;
    }
    const int available = std::min<int>(reply.length, received - kFrameHeaderSize);
    // Only received bytes are read: a reply cut before its two values holds no signature, and the
    // cached one stays in use.
    if (reply.length != 0 && available >= 8) {
        // The record passes to the window through post(), as the update address does.
        auto *record = new SignatureRecord;
        std::memcpy(&record->valueA, buffer + kFrameHeaderSize, 4);
        std::memcpy(&record->valueB, buffer + kFrameHeaderSize + 4, 4);
        // The window reads the buffer as zero-terminated text: one byte stays 0.
        const int count = std::min<int>(available - 8, int(sizeof record->signature) - 1);
        std::memcpy(record->signature, buffer + kFrameHeaderSize + 8, size_t(count));
        post(WM_USER_QUERYTLS_RESULT, 1, LPARAM(record));
        return 1;
    }
    if (reply.length != 0)
        CLogger::instance().logf(L"Error : QueryTls reply of %d bytes holds no signature, received=%d", int(reply.length),
                                 received);
    post(WM_USER_QUERYTLS_RESULT, 0, 0);
    CLogger::instance().logf(L"Infor : QueryTls is not need update  ,code :%d ", int(reply.result));
    return 1;
}

bool CProtocolMgr::connectRegServer(int connectTimeoutMs)
{
    if (isLinked()) {
        CLogger::instance().logf(L"Error : connect regserver, but socket(%d) not invalid!", m_socket);
        closeSocket();
    }
    // The connection is made on a local socket outside the lock, so other threads are not held up
    // meanwhile; they find no link until it is stored in m_socket.
    SOCKET s = tcpSocket();
    const int timeout = connectTimeoutMs > 0 ? connectTimeoutMs : m_timings.connectTimeoutMs;
    if (s == INVALID_SOCKET || connectWithTimeout(s, m_regServer.address, m_regServer.port, timeout) != 0
        || selectWritable(s, 0) != 1) {
        // The error is read before the socket is shut down and closed, since those calls can
        // replace it.
        const int error = WSAGetLastError();
        CLogger::instance().logf(L"connect RegServer error, ip=%u, port=%d, err = %d", m_regServer.address,
                                 int(m_regServer.port), error);
        if (s != INVALID_SOCKET) {
            ::shutdown(s, SHUT_RDWR);
            closesocket(s);
        }
        m_lastError = -4;
        return false;
    }
    watchForDeadLink(s, m_timings.deadLinkMs);
    std::lock_guard<std::mutex> lock(m_socketLock);
    m_socket = s;
    // Bytes left from the old stream would otherwise be taken as the start of the new one and
    // shift its framing.
    m_held = 0;
    return true;
}

bool CProtocolMgr::joinRoom(int connectTimeoutMs)
{
    CGlobalContext *context = CGlobalContext::instance();
    // Read from the context again, so that a rejoin goes to the server in force now and puts its
    // id into the headers.
    m_regServer = context->regServer();
    m_user.serverId = m_regServer.serverId;
    // Role and flags change during a class (speaking, a ban): a rejoin states the current ones.
    m_user.role = context->userInfo().role;
    m_user.flags = context->userInfo().flags;
    if (!connectRegServer(connectTimeoutMs))
        return false;
    const std::string start = wideToUtf8(m_room.startTime.str());
    // A start time that cannot be read is sent as 0; the join goes on.
    const std::uint64_t startTime = parseStartTime(start);
    const std::uint16_t duration = std::uint16_t(std::wcstoul(m_room.duration.GetString(), nullptr, 10));
    PayloadWriter w;
    // The order and widths of these puts are the wire layout of message 803, including the zero
    // fields between the values.
    w.put(m_room.roomId).put(std::uint32_t(0)).put(m_room.proxyCourseId).put(m_room.proxyId);
    w.put(m_room.maxAudience).put(m_room.maxAttendance).put(m_room.reserved).put(std::uint8_t(1));
    w.put(startTime).put(duration).put(std::uint16_t(0)).put(m_room.roomType).put(std::uint16_t(0));
    w.put(m_userId).put(m_regServer.serverId).put(m_user.role).put(m_user.flags).put(std::uint8_t(1));
    w.string(m_user.screenName.str()).string(m_user.userName.str());
    CLogger::instance().logf(L"Infor : JoinRoom, roomtype(%u), classid(%lu), roomid(%lu), starttime(%S)(ts: %I64u),"
                             L"strdur(%s)(%u), userid(%u)",
                             unsigned(m_room.roomType), m_room.classId, m_room.roomId, start.c_str(), startTime,
                             m_room.duration.GetString(), unsigned(duration), m_userId);
    // True means that the request was sent, not that the room was joined; a reply comes through
    // the receive thread.
    return sendMessage(803, w.data().data(), w.size(), m_room.roomId);
}

// ---- transport ------------------------------------------------------------------------------

bool CProtocolMgr::requestServer(std::uint8_t *buffer, int requestLength, int &capacity, std::uint32_t address,
                                 std::uint16_t port, bool useTcp)
{
    // UDP too is a connected socket: only the gate's own address and port can answer it.
    SOCKET s = useTcp ? tcpSocket() : udpSocket();
    if (s == INVALID_SOCKET)
        return false;
    if (connectWithTimeout(s, address, port, m_timings.connectTimeoutMs) != 0 || (useTcp && selectWritable(s, 0) != 1)) {
        closesocket(s);
        return false;
    }
    // A send may take only part of the bytes, so the loop goes on from where it stopped.
    for (int sent = 0; sent < requestLength;) {
        const long n = sendSome(s, buffer + sent, size_t(requestLength - sent));
        if (n <= 0) {
            closesocket(s);
            return false;
        }
        sent += int(n);
    }
    const std::wstring ip = ipv4ToText(address);
    int received = 0;
    int waits = 0;
    // Until the header has come, then on until the payload it announces (within the capacity),
    // so that a reply split by TCP is read whole; callers parse only what arrived.
    auto wanted = [&] {
        // With nothing received this is 40, the header. A header that announces 100 bytes raises
        // it to 140, and a capacity of 128 would hold it at 128.
        if (received < kFrameHeaderSize)
            return kFrameHeaderSize;
        return std::min(capacity, kFrameHeaderSize + int(readFrameHeader(buffer).length));
    };
    while (received < wanted() && received < capacity) {
        // The count is not set back when data arrives, so the quiet periods of one request add up
        // to at most gateWaits times gateWaitMs.
        if (waits >= m_timings.gateWaits) {
            // With the header in, running out of time is no failure: the part that came is handed
            // over, and the caller compares its length with the announced one. The same holds when
            // the peer closes early.
            if (received >= kFrameHeaderSize)
                break;
            CLogger::instance().logf(useTcp ? L"Error: request data select failed. gateway, ip = %s, port = %d, ecode = %d"
                                            : L"Error: request data select 10 times failed. gateway, ip = %s, port = %d, ecode = %d",
                                     ip.c_str(), int(port), WSAGetLastError());
            closesocket(s);
            return false;
        }
        const int ready = selectReadable(s, m_timings.gateWaitMs);
        if (ready < 0) {
            CLogger::instance().logf(useTcp ? L"Err: select failed. gateway, ip = %s, port = %d, ecode = %d"
                                            : L"Err: request data select failed. gateway, ip = %s, port = %d, ecode = %d",
                                     ip.c_str(), int(port), WSAGetLastError());
            closesocket(s);
            return false;
        }
        if (ready == 0) {
            ++waits;
            continue;
        }
        const long n = recvSome(s, buffer + received, size_t(capacity - received));
        if (n <= 0) {
            if (received >= kFrameHeaderSize)
                break;
            CLogger::instance().logf(L"Error: request data recv failed. gateway, ip = %s, port = %d, ecode = %d", ip.c_str(),
                                     int(port), WSAGetLastError());
            closesocket(s);
            return false;
        }
        received += int(n);
        // A datagram is a whole reply; one shorter than a header is no reply and is dropped, so
        // that the next datagram starts at the buffer's front, and the wait goes on. It counts as
        // one of the waits: a stream of them cannot hold the caller longer than the time-outs.
        if (!useTcp) {
            if (received >= kFrameHeaderSize)
                break;
            received = 0;
            ++waits;
        }
    }
    closesocket(s);
    // The caller's capacity becomes the number of bytes received, on success alone; after a
    // failure it keeps its value.
    capacity = received;
    return true;
}

std::uint16_t CProtocolMgr::nextSequence()
{
    std::lock_guard<std::mutex> lock(m_sequenceLock);
    // The number has 16 bits and starts again at 0 after 65535. The lock keeps two sending threads
    // from getting the same one, which would give their fragments the same key.
    return m_sequence++;
}

// Fills in who sends and for which room. The sequence, length and fragment fields are left to
// sendMessage().
FrameHeader CProtocolMgr::makeHeader(std::uint16_t type, std::uint16_t argument, std::uint32_t destination) const
{
    FrameHeader h;
    h.type = type;
    h.argument = argument;
    h.sender = m_userId;
    h.serverId = m_regServer.serverId;
    h.destination = destination;
    h.roomid = m_room.roomId;
    h.classid = m_room.classId;
    h.proxycourseid = m_room.proxyCourseId;
    h.proxyid = m_room.proxyId;
    return h;
}

// The payload may be null when the length is 0. After a failure part of the fragments may already
// have gone out.
bool CProtocolMgr::sendMessage(std::uint16_t type, const void *payload, int length, std::uint32_t destination,
                               std::uint16_t argument)
{
    // These four types first drop an unfinished message of the same type, so that fragments of an
    // earlier answer do not stay in the store when the query is repeated.
    if (type == 804 || type == 819 || type == 826 || type == 833)
        clearMemPack(type);
    if (length < 0)
        length = 0;
    // Rounds up, with one empty frame for no payload. With 1360 bytes to a fragment, 3000 bytes
    // make three of 1360, 1360 and 280, and 2720 make exactly two. The limit of 255 below comes to
    // 346800 bytes.
    const int fragments = length / kMaxFragmentPayload + ((length % kMaxFragmentPayload) || length == 0 ? 1 : 0);
    // The fragments field holds 255 at most: more would go out with a wrong count.
    if (fragments > 255) {
        CLogger::instance().logf(L"Error: send data failed, type= %d, %d bytes are more than 255 fragments", int(type), length);
        return false;
    }
    FrameHeader h = makeHeader(type, argument, destination);
    // The fragments share one sequence number. Frames of two threads can alternate on the link,
    // and this number tells their messages apart.
    h.sequence = nextSequence();
    h.fragments = std::uint8_t(fragments);
    // A frame of its own on the stack: m_buffer belongs to the receive thread while senders run.
    std::uint8_t frame[kMaxFrameSize];
    const auto *bytes = static_cast<const std::uint8_t *>(payload);
    for (int i = 1; i <= fragments; ++i) {
        const int offset = (i - 1) * kMaxFragmentPayload;
        const int part = std::min(kMaxFragmentPayload, length - offset);
        h.fragment = std::uint8_t(i);
        h.length = std::uint16_t(part);
        std::memcpy(frame, &h, sizeof h);
        if (part > 0)
            std::memcpy(frame + kFrameHeaderSize, bytes + offset, size_t(part));
        if (!sendRaw(frame, kFrameHeaderSize + part)) {
            CLogger::instance().logf(L"Error: send data failed, type= %d", int(type));
            return false;
        }
    }
    return true;
}

bool CProtocolMgr::sendBytes(std::uint16_t type, const std::vector<std::uint8_t> &payload, std::uint16_t argument)
{
    return sendMessage(type, payload.data(), int(payload.size()), m_room.roomId, argument);
}

bool CProtocolMgr::sendRaw(const std::uint8_t *bytes, int length)
{
    // Held until the whole frame is out. Released after a partial send, it would let another
    // thread's bytes into the middle of this frame.
    std::unique_lock<std::mutex> lock(m_socketLock);
    if (m_socket == INVALID_SOCKET) {
        // What a send on the closed socket answers: the failure is logged like any other.
        CLogger::instance().logf(L"Error : send failed, ret=%d, code=%d", -1, WSAENOTSOCK);
        // Clearing the time makes the link count as long idle for sendActive().
        m_lastActivity = 0;
        return false;
    }
    for (int sent = 0; sent < length;) {
        const long n = sendSome(m_socket, bytes + sent, size_t(length - sent));
        if (n <= 0) {
            CLogger::instance().logf(L"Error : send failed, ret=%d, code=%d", -1, WSAGetLastError());
            m_lastActivity = 0;
            // A running receive thread waits on this socket: closing it under that wait could hand its
            // number to a new socket, so the thread, woken by the shutdown, closes it and reports 2078.
            ::shutdown(m_socket, SHUT_RDWR);
            if (!isRunning()) {
                closesocket(m_socket);
                m_socket = INVALID_SOCKET;
                // The window is told after the lock is released, so posting does not hold up other
                // users of the socket.
                lock.unlock();
                post(WM_USER_DISCONNECTED, 0, 0);
            }
            return false;
        }
        sent += int(n);
    }
    m_lastActivity = ticks();
    return true;
}

// May be called again when the socket is already closed. It posts nothing, which is why stop(),
// init() and reconnecting can use it or its steps without a false report of a lost link.
void CProtocolMgr::closeSocket()
{
    std::lock_guard<std::mutex> lock(m_socketLock);
    if (m_socket == INVALID_SOCKET)
        return;
    ::shutdown(m_socket, SHUT_RDWR);
    closesocket(m_socket);
    m_socket = INVALID_SOCKET;
}

// Posts the disconnect even if the socket had been closed before; the receive loop calls it at
// most once, as it ends right after.
void CProtocolMgr::closeConnection()
{
    closeSocket();
    post(WM_USER_DISCONNECTED, 0, 0);
}

bool CProtocolMgr::sendActive()
{
    if (!isLinked())
        return false;
    // The unsigned difference survives the clock's wrap: a last activity 10 before it and a time 5
    // after it give 15. An idle time of exactly keepAliveMs still counts as active. Received data
    // counts too, as the receive loop sets the same time.
    if (ticks() - m_lastActivity.load() < m_timings.keepAliveMs + 1)
        return true;
    return sendMessage(838, nullptr, 0, m_room.roomId);
}

void CProtocolMgr::stop()
{
    // Set before the shutdown: the receive thread wakes from it and would otherwise report its
    // failed read as a lost link.
    m_stop = true;
    if (isRunning()) {
        {
            // Shut down first: the receive thread wakes at once instead of at its next poll.
            std::lock_guard<std::mutex> lock(m_socketLock);
            if (m_socket != INVALID_SOCKET)
                ::shutdown(m_socket, SHUT_RDWR);
        }
        // The lock is free during this wait. The receive thread may need it for closeSocket(), and
        // holding it here would leave the two waiting for each other.
        join();
        std::lock_guard<std::mutex> lock(m_socketLock);
        // Looked at again, since the thread may have closed the socket itself before it ended.
        if (m_socket != INVALID_SOCKET) {
            // Linger off: the close is orderly, and what is still queued goes out after it.
            const linger off{0, 0};
            ::setsockopt(m_socket, SOL_SOCKET, SO_LINGER, &off, sizeof off);
            ::shutdown(m_socket, SHUT_RDWR);
            closesocket(m_socket);
            m_socket = INVALID_SOCKET;
        }
    }
    // Also reached when isRunning() was false, for a receive thread that had ended by itself.
    join();
}

bool CProtocolMgr::rejoinRoom()
{
    // Joins the same room with the data of the last init(), without the version, list and
    // signature steps. The thread is ended first, because joinRoom() replaces the socket and the
    // held count it works with.
    m_stop = true;
    join();
    // The window tries again 100 ms after a failed rejoin: a short connect notices a network's
    // return within about that time, and holds the window's thread only that long meanwhile.
    if (!joinRoom(m_timings.rejoinConnectTimeoutMs))
        return false;
    // After a failed try m_stop stays true and no thread runs. It must be false before start(), or
    // the new loop would end at once.
    m_stop = false;
    return start();
}

// ---- receiving ------------------------------------------------------------------------------

void CProtocolMgr::run()
{
    receiveLoop();
}

void CProtocolMgr::receiveLoop()
{
    SOCKET s;
    {
        std::lock_guard<std::mutex> lock(m_socketLock);
        // One copy serves the whole loop: stop() and rejoinRoom() wait for this thread before the
        // socket is replaced.
        s = m_socket;
        m_held = 0;
    }
    while (!m_stop && s != INVALID_SOCKET) {
        // The wait has a limit so that m_stop is looked at again even on a quiet link.
        const int ready = selectReadable(s, m_timings.receiveWaitMs);
        if (ready == 0)
            continue;
        // After stop() has shut the socket down the wake-up is no lost link: stop() closes the
        // socket itself and no disconnect is reported.
        if (ready < 0) {
            if (!m_stop)
                closeConnection();
            break;
        }
        // New bytes go behind the unfinished frame that processBuffer() left. That rest is shorter
        // than a whole frame, so there is still room for more.
        const long n = recvSome(s, m_buffer.data() + m_held, size_t(kMaxFrameSize - m_held));
        if (n <= 0) {
            if (m_stop)
                break;
            CLogger::instance().logf(L"Error: ProtocolMgr recv data failed, ret=%d, code=%d", int(n), WSAGetLastError());
            closeConnection();
            break;
        }
        m_held += int(n);
        m_lastActivity = ticks();
        if (!processBuffer()) {
            closeConnection();
            break;
        }
    }
    CLogger::instance().logf(L"Infor: protocol, end(%d)", m_stop ? 1 : 0);
}

// Feeds bytes from the caller through the same framing as the receive loop. A piece larger than
// the free space goes in by portions, with the whole frames dispatched in between; false means
// that the framing is lost.
bool CProtocolMgr::consumeReceived(const std::uint8_t *bytes, int count)
{
    while (count > 0) {
        const int take = std::min(count, kMaxFrameSize - m_held);
        std::memcpy(m_buffer.data() + m_held, bytes, size_t(take));
        m_held += take;
        bytes += take;
        count -= take;
        if (!processBuffer())
            return false;
    }
    return true;
}

// Returns false only for an impossible length, on which the receive loop drops the link. An
// unfinished frame is no error: it stays at the front of the buffer until more bytes come.
bool CProtocolMgr::processBuffer()
{
    std::uint8_t *buffer = m_buffer.data();
    // m_stop is looked at before each frame, so a stop does not wait for the rest of the buffer to
    // be dispatched.
    while (m_held >= kFrameHeaderSize && !m_stop) {
        const FrameHeader h = readFrameHeader(buffer);
        if (h.length > kMaxFragmentPayload) {
            // Such a frame can never fit the buffer: the stream has lost its framing.
            CLogger::instance().logf(L"Error : frame length %u above 1360, type %u", unsigned(h.length), unsigned(h.type));
            m_held = 0;
            return false;
        }
        const int size = kFrameHeaderSize + h.length;
        // With 100 bytes held and 30 announced, the frame takes 70 and 30 stay behind. That is
        // less than a header, so the loop ends until the next read.
        if (m_held < size)
            break;
        if (h.fragments == 1) {
            // The payload points into the buffer and is valid during this call only, as the
            // memmove below overwrites it. An empty payload is passed as null.
            dispatchMessage(h, h.length ? buffer + kFrameHeaderSize : nullptr, h.length);
        } else {
            // A fragment count of 0 comes here too and is turned down by storeMemPack().
            std::uint64_t key = 0;
            if (storeMemPack(std::vector<std::uint8_t>(buffer, buffer + size), key)) {
                const std::vector<std::uint8_t> message = RetriveMemPack(key);
                if (message.size() >= size_t(kFrameHeaderSize)) {
                    const FrameHeader whole = readFrameHeader(message.data());
                    dispatchMessage(whole, whole.length ? message.data() + kFrameHeaderSize : nullptr, whole.length);
                } else {
                    CLogger::instance().logf(L"Error : RetriveMemPack failed, pointer=0x%x, len=%d", 0u, 0);
                }
            }
        }
        m_held -= size;
        std::memmove(buffer, buffer + size, size_t(m_held));
    }
    return true;
}

// Returns true once the message under this key is complete. False covers both a message still
// waiting for fragments and one that was dropped.
bool CProtocolMgr::storeMemPack(std::vector<std::uint8_t> frame, std::uint64_t &key)
{
    const FrameHeader h = readFrameHeader(frame.data());
    // Sender, sequence and type fill 32, 16 and 16 bits: sender 3001, sequence 7 and type 808 give
    // 0x00000BB900070328.
    key = (std::uint64_t(h.sender) << 32) | (std::uint64_t(h.sequence) << 16) | h.type;
    std::lock_guard<std::mutex> lock(m_storeLock);
    auto it = m_store.find(key);
    // A fragment number outside 1..count could never complete its message, or would complete it wrongly.
    if (h.fragments == 0 || h.fragment == 0 || h.fragment > h.fragments) {
        CLogger::instance().logf(L"Error : fragment %u of %u dropped with its message, type=%u, sender=%u",
                                 unsigned(h.fragment), unsigned(h.fragments), unsigned(h.type), h.sender);
        if (it != m_store.end())
            m_store.erase(it);
        return false;
    }
    if (it == m_store.end()) {
        if (int(m_store.size()) >= kMaxOpenMessages) {
            // The order number is given at a message's first fragment and not renewed later, so
            // the message opened first goes, even if a fragment of it has just come.
            auto oldest = std::min_element(m_store.begin(), m_store.end(),
                                           [](const auto &a, const auto &b) { return a.second.order < b.second.order; });
            const FrameHeader first = readFrameHeader(oldest->second.frames.front().data());
            CLogger::instance().logf(L"Error : too many open messages, the oldest dropped, type=%u, sender=%u",
                                     unsigned(first.type), first.sender);
            m_store.erase(oldest);
        }
        // The new entry has no frame yet. One is added below under the same lock, so other users
        // of the store can rely on frames.front().
        it = m_store.emplace(key, Pending{++m_storeOrder, {}}).first;
    } else {
        const FrameHeader first = readFrameHeader(it->second.frames.front().data());
        // The key is written whole (I64), where a lower-case "%i64u" would print its low half and "64u".
        CLogger::instance().logf(L"type = %d, cupack = %d, totalpack = %d, len = %d, listsize = %d, key=%I64u", int(h.type),
                                 int(h.fragment), int(h.fragments), int(h.length), int(it->second.frames.size()), key);
        // Fragments that disagree on their count cannot make one whole message.
        if (first.fragments != h.fragments) {
            CLogger::instance().logf(L"Error : fragment counts %u and %u disagree, message dropped, type=%u, sender=%u",
                                     unsigned(first.fragments), unsigned(h.fragments), unsigned(h.type), h.sender);
            m_store.erase(it);
            return false;
        }
    }
    auto &frames = it->second.frames;
    // The frames stay sorted by fragment number, byte 10 of the header; byte 11 is the count. With
    // 1 and 3 stored, 2 is placed before 3, whatever the order of arrival.
    auto place = std::find_if(frames.begin(), frames.end(),
                              [&](const std::vector<std::uint8_t> &f) { return f[10] >= h.fragment; });
    if (place != frames.end() && (*place)[10] == h.fragment)
        *place = std::move(frame); // replaced: kept twice it would complete the message with a fragment missing
    else
        frames.insert(place, std::move(frame));
    size_t total = 0;
    for (const auto &f : frames)
        total += f.size() - kFrameHeaderSize;
    // The whole message's length goes into the 16-bit length field: a longer one would be cut.
    if (total > 0xFFFF) {
        CLogger::instance().logf(L"Error : message above 65535 bytes dropped, type=%u, sender=%u", unsigned(h.type), h.sender);
        m_store.erase(it);
        return false;
    }
    // The numbers are distinct and lie within 1..count, so as many frames as the count means that
    // none is missing.
    return frames.size() == h.fragments;
}

std::vector<std::uint8_t> CProtocolMgr::RetriveMemPack(std::uint64_t key)
{
    std::lock_guard<std::mutex> lock(m_storeLock);
    auto it = m_store.find(key);
    // The lock was released after storeMemPack(), so a sender's clearMemPack() may have removed
    // the message in between; an empty result covers that.
    if (it == m_store.end())
        return {};
    auto &frames = it->second.frames;
    if (frames.size() != frames.front()[11])
        return {};
    // The last fragment's header becomes the whole message's. With the summed length and fragment
    // 1 of 1, the receiver sees it as an ordinary single frame.
    std::vector<std::uint8_t> message(frames.back().begin(), frames.back().begin() + kFrameHeaderSize);
    for (const auto &f : frames)
        message.insert(message.end(), f.begin() + kFrameHeaderSize, f.end());
    FrameHeader h = readFrameHeader(message.data());
    // The sum fits into 16 bits because storeMemPack() drops longer messages.
    h.length = std::uint16_t(message.size() - kFrameHeaderSize);
    h.fragment = 1;
    h.fragments = 1;
    std::memcpy(message.data(), &h, sizeof h);
    // Erased last, because frames refers into this entry.
    m_store.erase(it);
    return message;
}

void CProtocolMgr::clearMemPack(int type)
{
    std::lock_guard<std::mutex> lock(m_storeLock);
    for (auto it = m_store.begin(); it != m_store.end(); ++it) {
        // Takes out at most one message: the first one of this type, or the first in the store for
        // a type of 0 or below. It returns right after the erase, which has made the iterator
        // invalid.
        if (type <= 0 || readFrameHeader(it->second.frames.front().data()).type == type) {
            m_store.erase(it);
            return;
        }
    }
}

// ---- typed senders --------------------------------------------------------------------------

bool CProtocolMgr::queryMembers() { return sendMessage(804, nullptr, 0, m_room.roomId); }
// A bare header, as the type alone is the request. The queries of this group are the types for
// which sendMessage() clears an unfinished message first.
bool CProtocolMgr::sendType833() { return sendMessage(833, nullptr, 0, m_room.roomId); }
bool CProtocolMgr::queryFileDownloadData() { return sendMessage(826, nullptr, 0, m_room.roomId); }
bool CProtocolMgr::sendType819() { return sendMessage(819, nullptr, 0, m_room.roomId); }

bool CProtocolMgr::changeRole(const UserInfo *user)
{
    if (!user)
        return false;
    // This only sends. m_user stays as it is, and a later join takes the role from the context.
    PayloadWriter w;
    w.put(user->userId).put(user->serverId).put(user->role).put(user->flags).put(user->state1);
    w.string(user->userName.str()).string(user->screenName.str());
    CLogger::instance().logf(L"Infor  : CProtocolMgr ChangeRole, UserID(%u),UserName(%s),Role(%d)", user->userId,
                             user->screenName.GetString(), int(user->role));
    return sendBytes(810, w.data());
}

bool CProtocolMgr::sendType811(const RoomInfo &room)
{
    // A record of 39 bytes, zero apart from the room id at 0, the low byte of the state at 22 and
    // the low 16 bits of the flags at 33. The copy by memcpy avoids a 16-bit write at an odd
    // address.
    std::vector<std::uint8_t> p(39, 0);
    std::memcpy(&p[0], &room.roomId, 4);
    p[22] = std::uint8_t(room.roomState);
    const std::uint16_t flags = std::uint16_t(room.actFlags);
    std::memcpy(&p[33], &flags, 2);
    return sendBytes(811, p);
}

bool CProtocolMgr::sendType812(std::uint32_t userId, std::uint16_t value)
{
    PayloadWriter w;
    // 24 bytes, with the user id at 16 and the value at 22; the bytes between are sent as zeros.
    w.put(m_room.roomId).zeros(12).put(userId).put(std::uint16_t(0)).put(value);
    return sendBytes(812, w.data());
}

// An array size in a parameter is not checked by the compiler: the caller must provide at least as
// many bytes as are sent here, as with the other fixed records below.
bool CProtocolMgr::sendLiveWb(const std::uint8_t bytes[3]) { return sendMessage(820, bytes, 3, m_room.roomId); }
bool CProtocolMgr::sendLiveDoc(const std::uint8_t bytes[11]) { return sendMessage(821, bytes, 11, m_room.roomId); }
bool CProtocolMgr::sendType822(const std::uint8_t bytes[2]) { return sendMessage(822, bytes, 2, m_room.roomId); }

bool CProtocolMgr::sendType823(bool on)
{
    const std::uint8_t b = on ? 1 : 0;
    return sendMessage(823, &b, 1, m_room.roomId);
}

bool CProtocolMgr::sendType824(std::uint32_t targetUser)
{
    PayloadWriter w;
    w.put(m_room.roomId).zeros(12);
    // The target user stands in the header's destination, where most senders put the room; the
    // payload names the room.
    return sendMessage(824, w.data().data(), w.size(), targetUser);
}

bool CProtocolMgr::sendLivingState(const std::uint8_t bytes[17]) { return sendMessage(828, bytes, 17, m_room.roomId); }

bool CProtocolMgr::sendType831(std::uint32_t value) { return sendMessage(831, &value, 4, m_room.roomId); }

bool CProtocolMgr::sendType835(std::uint32_t low, std::uint32_t high, std::uint16_t argument)
{
    PayloadWriter w;
    w.put(m_room.roomId).put(std::uint32_t(0)).put(std::uint64_t(0)).put(low).put(high);
    return sendBytes(835, w.data(), argument);
}

bool CProtocolMgr::sendType836(const UserInfo &user, std::uint16_t giftId, std::uint16_t count)
{
    // The entry is written first because the length in front of it depends on the two names. The
    // message then holds a count of 1, that length and the entry.
    PayloadWriter body;
    body.put(user.role).put(user.flags).put(user.state1).string(user.userName.str()).string(user.screenName.str());
    body.put(giftId).put(count);
    PayloadWriter w;
    w.put(std::uint16_t(1)).put(std::uint16_t(body.size())).bytes(body.data().data(), body.size());
    return sendBytes(836, w.data(), 2);
}

bool CProtocolMgr::sendType839(bool on)
{
    const std::uint8_t b = on ? 1 : 0;
    return sendMessage(839, &b, 1, m_room.roomId);
}

bool CProtocolMgr::sendType840(std::uint64_t value)
{
    PayloadWriter w;
    w.put(m_room.roomId).zeros(12).put(value);
    return sendBytes(840, w.data());
}

bool CProtocolMgr::sendForwardMsg12(std::uint32_t sender, std::uint8_t kind, std::uint32_t penId,
                                    std::uint16_t colourAndSize, std::uint8_t mode)
{
    PayloadWriter w;
    // Type 818 is shared by the notation senders, so the leading kind byte has to come first. The
    // fields take 1, 4, 2, 1 and 4 bytes, 12 together.
    w.put(kind).put(sender).put(colourAndSize).put(mode).put(penId);
    return sendBytes(818, w.data());
}

bool CProtocolMgr::sendForwardMsg19(std::uint32_t sender, std::uint8_t kind, std::uint64_t documentId,
                                    std::uint32_t objectId, std::uint16_t page)
{
    PayloadWriter w;
    // 1, 4, 8, 4 and 2 bytes, 19 together, under the same type 818.
    w.put(kind).put(sender).put(documentId).put(objectId).put(page);
    return sendBytes(818, w.data());
}

bool CProtocolMgr::sendStroke(const NotationHead &head, const NotationPlace &place, const StrokeStyle &style,
                              const std::vector<std::uint32_t> &points, std::uint16_t argument)
{
    // A stroke without points counts as done, and nothing is sent.
    if (points.empty())
        return true;
    PayloadWriter w;
    // Points are packed into four bytes each. 1000 of them make 4000 bytes, so sendMessage()
    // splits such a stroke into at least three fragments.
    w.put(head).put(place).put(style).bytes(points.data(), int(points.size() * 4));
    return sendBytes(818, w.data(), argument);
}

bool CProtocolMgr::sendForwardText(const NotationHead &head, const NotationPlace &place, const TextStyle &style,
                                   const std::wstring &text)
{
    PayloadWriter w;
    w.put(head).put(place).put(style).utf8(text);
    return sendBytes(818, w.data());
}

bool CProtocolMgr::sendChatMessage(const UserInfo &sender, const FontInfo &font, const std::wstring &text)
{
    PayloadWriter w;
    w.put(sender.role).put(sender.flags).put(sender.state1).string(sender.userName.str()).string(sender.screenName.str());
    // The three style flags and the size go out as one byte each; only the colour keeps its own
    // width.
    w.put(std::uint8_t(font.bold)).put(std::uint8_t(font.underline)).put(std::uint8_t(font.italic));
    w.put(std::uint8_t(font.size)).put(font.colour).string(font.family.str()).string(text);
    return sendBytes(808, w.data());
}

bool CProtocolMgr::sendPoll(const std::uint8_t record[12]) { return sendMessage(841, record, 12, m_room.roomId); }
bool CProtocolMgr::sendAnswerPoll(const std::uint8_t record[12]) { return sendMessage(842, record, 12, m_room.roomId); }
// The two stop messages let the caller set the header's argument; the other poll and sign-in
// senders leave it at its default.
bool CProtocolMgr::sendStopPoll(const std::uint8_t record[12], std::uint16_t argument)
{
    return sendMessage(844, record, 12, m_room.roomId, argument);
}
bool CProtocolMgr::sendSignin(const std::uint8_t record[9]) { return sendMessage(845, record, 9, m_room.roomId); }
bool CProtocolMgr::sendReplySignin(const std::uint8_t record[9]) { return sendMessage(846, record, 9, m_room.roomId); }
bool CProtocolMgr::sendStopSignin(const std::uint8_t record[9], std::uint16_t argument)
{
    return sendMessage(847, record, 9, m_room.roomId, argument);
}

} // namespace tessaly
