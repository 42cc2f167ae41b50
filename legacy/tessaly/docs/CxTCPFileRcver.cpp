#include "CxTCPFileRcver.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/socket.h>

#include <cerrno>
#include <system_error>

namespace tessaly {

CxTCPFileRcver::~CxTCPFileRcver()
{
    stop();
}

int CxTCPFileRcver::setPeer(std::uint32_t address, std::uint16_t port, const QString &folder)
{
    m_address = address;
    m_port = port;
    m_folder = folder;
    QDir().mkdir(folder);
    return 1;
}

QString CxTCPFileRcver::finalPath() const
{
    return QDir(m_folder).filePath(QString::number(m_info.fileId));
}

int CxTCPFileRcver::startRecv(const FileTransInfo &info)
{
    m_info = info;
    m_held = 0;
    m_expected = info.fileSize;
    m_socket = connectTo(m_address, m_port);
    if (m_socket == win32::INVALID_SOCKET) {
        log(L"Err: rcver crate sock = %d\r\n", win32::WSAGetLastError());
        return -1;
    }
    win32::setNonBlocking(m_socket, true);
    m_partialPath = QDir(m_folder).filePath(QString::number(info.fileId) + "_tf");
    // Without a folder the path is relative: the file would land in the working folder.
    errno = ENOENT;
    m_file = m_folder.isEmpty() ? nullptr : std::fopen(QFile::encodeName(m_partialPath).constData(), "ab");
    if (!m_file) {
        log(L"Err: open file = %s, code = %d\r\n", m_partialPath.toStdWString().c_str(), errno);
        win32::closeAbortive(m_socket);
        m_socket = win32::INVALID_SOCKET;
        return -2;
    }
    m_held = std::uint64_t(QFileInfo(m_partialPath).size());
    if (m_expected && m_held > m_expected) {
        // A partial file longer than the whole cannot be this file's start: begin again.
        std::fclose(m_file);
        m_file = std::fopen(QFile::encodeName(m_partialPath).constData(), "wb");
        m_held = 0;
        if (!m_file) {
            log(L"Err: open file = %s, code = %d\r\n", m_partialPath.toStdWString().c_str(), errno);
            win32::closeAbortive(m_socket);
            m_socket = win32::INVALID_SOCKET;
            return -2;
        }
    }
    PacketHeader header;
    header.fileId = info.fileId;
    header.type = kPacketDownload;
    header.bodyLength = 16;
    header.roomId = info.roomId;
    header.userId = info.userId;
    std::string request = encodeHeader(header);
    putLE(request, m_held, 8);
    putLE(request, info.fileSize, 8);
    for (size_t sent = 0; sent < request.size();) {
        if (win32::selectWritable(m_socket, 3000) <= 0)
            break;
        const long n = win32::sendSome(m_socket, request.data() + sent, request.size() - sent);
        if (n <= 0)
            break;
        sent += size_t(n);
    }
    m_start = std::chrono::steady_clock::now();
    m_lastNotice = m_start;
    m_running = true;
    try {
        m_thread = std::thread([this] { receiveLoop(); });
    } catch (const std::system_error &e) {
        // No thread to spare: a failed start, as a failed connection is; stop closes the rest.
        log(L"Err: rcver thread = %d\r\n", e.code().value());
        m_running = false;
        return -1;
    }
    return 1;
}

std::uint16_t CxTCPFileRcver::speed() const
{
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - m_start).count();
    // Under one millisecond the time counts as 5 ms.
    return std::uint16_t(m_held / std::uint64_t(ms > 0 ? ms : 5));
}

void CxTCPFileRcver::receiveLoop()
{
    while (m_running) {
        const int ready = win32::selectReadable(m_socket, 30);
        if (ready < 0)
            break;
        if (ready > 0)
            readSome();
        if (m_expected && m_held >= m_expected && m_info.fileId)
            notifyCompletion();
    }
    {
        std::lock_guard<std::recursive_mutex> lock(m_finishLock);
        if (m_file)
            std::fclose(m_file);
        m_file = nullptr;
    }
    log(L"--rcv set event\r\n");
    // Only a file with a size is completed: one of size 0 never takes its final name, and telling
    // it complete would send the windows to a file that is not there; it ends as a failed receive.
    if (m_expected && m_held >= m_expected && m_info.fileId) {
        finishFile();
        std::this_thread::yield();
        notifyCompletion();
    }
    // Stopped early, or complete but unable to take its final name: the end notice, never silence.
    if (!m_completionNotified) {
        notify(m_progress.percent == 100 ? _eFileTransFlag_Progress : _eFileTransFlag_RcvErr,
               m_progress.percent == 100 ? 100 : m_progress.percent, 0, speed());
    }
    // Closed by stop, the socket's one owner, so its handle is never closed twice.
    ::shutdown(m_socket, SHUT_RDWR);
}

bool CxTCPFileRcver::readSome()
{
    while (m_running) {
        char *into = m_replyState == 0 ? m_buffer + m_replyBytes : m_buffer;
        const int room = m_replyState == 0 ? int(sizeof m_buffer) - m_replyBytes : int(sizeof m_buffer);
        const long n = win32::recvSome(m_socket, into, size_t(room));
        if (n < 0 && win32::WSAGetLastError() == win32::WSAEWOULDBLOCK)
            return true;
        if (n <= 0) {
            log(L"Err: rcv = %d, err = %d, b = %d\r\n", int(n), win32::WSAGetLastError(), m_replyState);
            log(L"Info: DoError now...\r\n");
            m_running = false;
            finishFile();
            return false;
        }
        log(L"Info: recved  = %d, act = %llu, filesize = %llu\r\n", int(n), (unsigned long long)m_held,
            (unsigned long long)m_expected);
        const char *data = into;
        long count = n;
        if (m_replyState == 0) {
            m_replyBytes += int(n);
            if (m_replyBytes >= kPacketHeaderBytes && decodeHeader(m_buffer).type == kPacketRefused) {
                m_replyState = 11;
                notify(_eFileTransFlag_Refused, 0, 0, 0);
                continue;
            }
            if (m_replyBytes < kReplyBytes)
                continue;
            m_expected = getLE(m_buffer + 27, 8);
            m_replyState = 3;
            data = m_buffer + kReplyBytes;
            count = m_replyBytes - kReplyBytes;
        }
        if (m_replyState != 3)
            continue;
        // Bytes past the expected size are not part of the file.
        count = long(std::min<std::uint64_t>(std::uint64_t(count), m_expected > m_held ? m_expected - m_held : 0));
        if (count > 0) {
            std::lock_guard<std::recursive_mutex> lock(m_finishLock);
            // Flushed with the write: bytes still in the stream's buffer are not held yet, and a
            // full disk shows only at the flush.
            errno = 0;
            if (!m_file || std::fwrite(data, 1, size_t(count), m_file) != size_t(count) || std::fflush(m_file) != 0) {
                log(L"Err: write file = %s, code = %d\r\n", m_partialPath.toStdWString().c_str(), errno);
                m_running = false;
                return false;
            }
            m_held += std::uint64_t(count);
        }
        if (m_held < m_expected) {
            const auto now = std::chrono::steady_clock::now();
            if (now - m_start >= std::chrono::milliseconds(10) && now - m_lastNotice > std::chrono::milliseconds(500)) {
                notify(_eFileTransFlag_Progress, std::uint16_t(m_held * 100 / m_expected), 0, speed());
                m_lastNotice = now;
            }
        } else {
            m_running = false;
            finishFile();
        }
    }
    return true;
}

void CxTCPFileRcver::finishFile()
{
    std::lock_guard<std::recursive_mutex> lock(m_finishLock);
    if (!m_info.fileId || !m_expected || m_held != m_expected || m_renamed || m_partialPath.isEmpty())
        return;
    if (m_file)
        std::fclose(m_file);
    m_file = nullptr;
    const QString target = finalPath();
    log(L"TcpFileRcvFile before : org = [%s], rename = <%s> !\r\n", m_partialPath.toStdWString().c_str(),
        target.toStdWString().c_str());
    if (!QFile::exists(m_partialPath)) {
        log(L"TcpFileRcvFile : [%s] has not exist!\r\n", m_partialPath.toStdWString().c_str());
        return;
    }
    QFile::remove(target);
    m_renamed = QFile::rename(m_partialPath, target);
}

void CxTCPFileRcver::notifyCompletion()
{
    std::lock_guard<std::recursive_mutex> lock(m_finishLock);
    // The file is under its final name before anyone hears it is complete.
    finishFile();
    if (m_completionNotified || !m_info.fileId || !m_renamed)
        return;
    m_completionNotified = true;
    notify(_eFileTransFlag_Progress, 100, 0, speed());
}

void CxTCPFileRcver::stop()
{
    m_running = false;
    std::this_thread::yield();
    // Joined without a time limit: the loop looks at the flag every 30 ms, and a thread here
    // cannot be ended from outside.
    if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id())
        m_thread.join();
    {
        std::lock_guard<std::recursive_mutex> lock(m_finishLock);
        if (m_file)
            std::fclose(m_file);
        m_file = nullptr;
    }
    finishFile();
    if (m_socket != win32::INVALID_SOCKET) {
        ::shutdown(m_socket, SHUT_RDWR);
        win32::closesocket(m_socket);
    }
    m_socket = win32::INVALID_SOCKET;
}

} // namespace tessaly
