#include "CxTCPFileSender.h"

#include "common/TextHelpers.h"

#include <QFile>
#include <QString>

#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>

namespace tessaly {

CxTCPFileSender::~CxTCPFileSender()
{
    stop();
}

std::string CxTCPFileSender::nameFromPath(const std::wstring &path)
{
    // Paths here part at '/'; one written the Windows way still parts at its backslash.
    const auto cut = path.find_last_of(L"\\/");
    std::string name = wideToAnsi(cut == std::wstring::npos ? path : path.substr(cut + 1));
    if (name.size() <= 63)
        return name;
    const auto dot = name.rfind('.');
    const std::string extension = dot == std::string::npos ? std::string() : name.substr(dot);
    // Cut before a character that would not fit whole, so the server never stores a broken name.
    if (extension.size() >= 63)
        return cutAtCharacter(name, 63);
    return cutAtCharacter(name.substr(0, dot), 63 - extension.size()) + extension;
}

int CxTCPFileSender::connectServer(std::uint32_t address, std::uint16_t port)
{
    const win32::SOCKET s = connectTo(address, port);
    if (s == win32::INVALID_SOCKET)
        return -1;
    win32::setNonBlocking(s, true);
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    m_entry = SocketEntry{s, SocketEntry::Readable, {}};
    startPolling();
    addSocket(&m_entry);
    return 1;
}

int CxTCPFileSender::startSend(const std::wstring &path, const FileTransInfo &info)
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    m_running = true;
    m_info = info;
    m_file = std::fopen(QFile::encodeName(QString::fromStdWString(path)).constData(), "rb");
    struct stat status{};
    // A folder opens for reading here, with no length to send: it is no file to upload.
    if (m_file && (::fstat(::fileno(m_file), &status) != 0 || !S_ISREG(status.st_mode))) {
        std::fclose(m_file);
        m_file = nullptr;
    }
    if (!m_file) {
        log(L"Invalid file = %s\r\n", path.c_str());
        return -1;
    }
    m_size = std::uint64_t(status.st_size);
    m_info.fileSize = m_size;
    if (!m_info.name[0]) {
        const std::string name = nameFromPath(path);
        std::memcpy(m_info.name, name.c_str(), std::min<size_t>(name.size(), 63));
    }
    PacketHeader header;
    header.fileId = m_info.fileId;
    header.type = kPacketUpload;
    header.bodyLength = 16 + sizeof(FileTransInfo);
    header.roomId = m_info.roomId;
    header.userId = m_info.userId;
    std::string request = encodeHeader(header);
    putLE(request, 0, 8);
    putLE(request, m_size, 8);
    request.append(reinterpret_cast<const char *>(&m_info), sizeof m_info);
    return sendBytes(request.data(), int(request.size()));
}

int CxTCPFileSender::sendBytes(const char *bytes, int count)
{
    if (m_entry.socket == win32::INVALID_SOCKET)
        return -100;
    const long n = win32::sendSome(m_entry.socket, bytes, size_t(count));
    if (n == count)
        return int(n);
    if (n >= 0 || win32::WSAGetLastError() == win32::WSAEWOULDBLOCK) {
        const int sent = n > 0 ? int(n) : 0;
        if (m_state != SendingData)
            m_entry.pending.append(bytes + sent, size_t(count - sent));
        m_entry.flags = SocketEntry::Readable | SocketEntry::WritableOnce;
        addSocket(&m_entry);
        return sent;
    }
    m_progress.error = std::uint16_t(win32::WSAGetLastError());
    return int(n);
}

int CxTCPFileSender::onWritable(SocketEntry *)
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (m_state == SendingData) {
        sendData();
    } else if (m_state == WaitingReply && !m_entry.pending.empty()) {
        const std::string pending = std::move(m_entry.pending);
        m_entry.pending.clear();
        sendBytes(pending.data(), int(pending.size()));
    }
    return 0;
}

int CxTCPFileSender::onReadable(SocketEntry *)
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (m_entry.socket == win32::INVALID_SOCKET)
        return -1;
    char scratch[kChunk];
    char *into = m_state == WaitingReply ? m_buffer + m_held : scratch;
    const int room = m_state == WaitingReply ? kChunk - m_held : kChunk;
    const long n = win32::recvSome(m_entry.socket, into, size_t(room));
    log(L"sender recv = %d\r\n", int(n));
    // Woken with nothing to read yet: the connection is still open.
    if (n < 0 && win32::WSAGetLastError() == win32::WSAEWOULDBLOCK)
        return 0;
    if (n <= 0) {
        log(L"recv = %d, code = %d\r\n", int(n), win32::WSAGetLastError());
        // A close before the reply or in the middle of the data is a failed upload, not silence.
        if (m_state == WaitingReply || (m_state == SendingData && m_position < m_size))
            fail("closed");
        else
            finishWatching();
        return -1;
    }
    if (m_state == WaitingReply) {
        m_held += int(n);
        parseReply();
    }
    return 0;
}

void CxTCPFileSender::parseReply()
{
    if (m_held < kPacketHeaderBytes) {
        log(L"Err: no header = %d\r\n", m_held);
        return;
    }
    const PacketHeader header = decodeHeader(m_buffer);
    m_fileId = header.fileId;
    if (header.type == kPacketHaveWholeFile) {
        m_state = Ended;
        removeSocket(&m_entry);
        notify(_eFileTransFlag_Progress, 100, 0, 0);
        finishWatching();
        return;
    }
    if (m_held < kReplyBytes) {
        log(L"Err: bad size in Rcv ReadyCmd = %d\r\n", m_held);
        return;
    }
    const std::uint64_t offset = getLE(m_buffer + kPacketHeaderBytes, 8);
    if (offset > m_size) {
        // The server cannot hold more than the file has.
        fail("offset");
        return;
    }
    m_position = offset;
    m_sent = offset;
    m_progress.fileId = m_fileId;
    m_start = m_lastNotice = std::chrono::steady_clock::now();
    std::fseek(m_file, long(offset), SEEK_SET);
    m_state = SendingData;
    sendData();
}

std::uint64_t CxTCPFileSender::elapsedMs() const
{
    return std::uint64_t(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - m_start).count());
}

void CxTCPFileSender::sendData()
{
    while (m_running && m_state == SendingData) {
        if (m_position == m_size) {
            const std::uint64_t ms = elapsedMs();
            m_state = Ended;
            // Under one millisecond the time counts as 5 ms.
            notify(_eFileTransFlag_Progress, 100, 0, std::uint16_t(m_sent / (ms ? ms : 5)));
            return;
        }
        const size_t want = size_t(std::min<std::uint64_t>(kChunk, m_size - m_position));
        const size_t got = std::fread(m_buffer, 1, want, m_file);
        if (got == 0) {
            log(L"Err: Read to: %I64d, Act = %I64d, syse = %d\r\n", (long long)m_position, (long long)got, errno);
            // A file shortened meanwhile: a bounded number of tries, then a failed upload.
            if (++m_emptyReads >= kEmptyReadLimit) {
                fail("read");
                return;
            }
            std::clearerr(m_file);
            continue;
        }
        m_emptyReads = 0;
        const int sent = sendBytes(m_buffer, int(got));
        log(L"sendfile: send = %d, act = %d\r\n", sent, int(got));
        if (sent < 0) {
            fail("send");
            return;
        }
        m_position += std::uint64_t(sent);
        m_sent += std::uint64_t(sent);
        if (size_t(sent) < got) {
            std::fseek(m_file, long(m_position), SEEK_SET);
            return; // on when writable
        }
        const auto now = std::chrono::steady_clock::now();
        const std::uint64_t ms = elapsedMs();
        if (m_position < m_size && ms >= 10 && now - m_lastNotice > std::chrono::milliseconds(500)) {
            notify(_eFileTransFlag_Progress, std::uint16_t(m_sent * 100 / m_size), 0, std::uint16_t(m_sent / ms));
            m_lastNotice = now;
        }
    }
}

void CxTCPFileSender::fail(const char *)
{
    const std::uint16_t error = m_progress.error ? m_progress.error : std::uint16_t(win32::WSAGetLastError());
    m_state = Ended;
    notify(_eFileTransFlag_SndErr, std::uint16_t(m_size ? m_sent * 100 / m_size : 0), error, 0);
    finishWatching();
    log(L"Err: Snd abnormal = %I64d, total = %I64d\r\n", (long long)m_sent, (long long)m_size);
}

void CxTCPFileSender::finishWatching()
{
    removeSocket(&m_entry);
    if (m_entry.socket != win32::INVALID_SOCKET) {
        ::shutdown(m_entry.socket, SHUT_RDWR);
        win32::closesocket(m_entry.socket);
    }
    m_entry.socket = win32::INVALID_SOCKET;
}

void CxTCPFileSender::stop()
{
    {
        std::lock_guard<std::recursive_mutex> lock(m_lock);
        removeSocket(&m_entry);
    }
    stopPolling();
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    m_running = false;
    finishWatching();
    // No pause after the close: the polling thread has ended, so nothing can still read the file.
    if (m_file)
        std::fclose(m_file);
    m_file = nullptr;
    m_state = WaitingReply;
    m_start = m_lastNotice = {};
    m_sent = 0;
    m_held = 0;
}

} // namespace tessaly
