#include "CHttpFileDownload.h"

#include "common/CLogger.h"

#include "win/WinUser.h"

#include <QFile>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <random>
#include <system_error>

namespace tessaly {

namespace {

void sleepMs(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

} // namespace

CHttpFileDownload::CHttpFileDownload() = default;

CHttpFileDownload::~CHttpFileDownload()
{
    m_stop = true;
    join();
    // The progress thread looks at the flag every 100 ms, so it is waited for, never killed.
    if (m_progress.joinable())
        m_progress.join();
    closeFile();
}

bool CHttpFileDownload::prepare(const FileDownloadRequest &request, const std::vector<FileServerEntry> &servers,
                                int waitMs)
{
    if (!request.packageId || !request.expectedSize || request.name.IsEmpty() || request.folder.IsEmpty()
        || servers.empty())
        return false;
    m_waitMs = waitMs;
    m_request = request;
    // Seeded once: reseeding from a clock in seconds would send downloads prepared in the same
    // second to the same first server.
    static std::mt19937 generator(unsigned(std::time(nullptr)));
    const size_t first = generator() % servers.size();
    m_servers.assign(servers.begin() + long(first), servers.end());
    m_servers.insert(m_servers.end(), servers.begin(), servers.begin() + long(first));
    return true;
}

CString CHttpFileDownload::filePath() const
{
    CString path;
    path.Format(L"%s/%I64u", m_request.folder.GetString(), (unsigned long long)m_request.packageId);
    return path;
}

void CHttpFileDownload::closeFile()
{
    if (m_file)
        std::fclose(m_file);
    m_file = nullptr;
}

void CHttpFileDownload::run()
{
    int result = ReceiveFailed;
    // The flag is not cleared here: a deletion that came before this thread ran must still stop it.
    const bool notify = m_request.window && m_request.message && IsWindow(m_request.window);
    if (!m_request.expectedSize || m_request.folder.IsEmpty() || m_request.name.IsEmpty()) {
        result = BadRequest;
    } else {
        if (notify) {
            // The first progress report goes out from here, so it comes before the end report.
            post(Progress, 0, 0);
            m_reporting = true;
            try {
                m_progress = std::thread([this] { reportProgress(); });
            } catch (const std::system_error &) {
                // No thread to spare: the download goes on without further progress reports.
                m_reporting = false;
            }
        }
        int wait = m_waitMs;
        while (!m_stop && !m_servers.empty()) {
            const FileServerEntry server = m_servers.front();
            m_servers.pop_front();
            for (int waited = 0; waited < wait && !m_stop; waited += 50)
                sleepMs(50);
            if (m_stop)
                break;
            wait /= 3;
            const int attempt = downloadFrom(server);
            if (attempt < 0)
                continue; // no answer from this server: no log line, the result stays
            result = attempt;
            CLogger::instance().logf(result == Done
                                         ? L"Infor : Http download success, host = %s, filename [%s], id=%I64u"
                                         : L"Infor : Http download Failed, host = %s, filename [%s], id=%I64u",
                                     server.hostText.GetString(), m_request.name.GetString(),
                                     (unsigned long long)m_request.packageId);
            if (result == Done)
                break;
        }
    }
    m_connection.close();
    closeFile();
    // The progress thread ends first: a report of it arriving after the end report would take
    // the finished package back to "downloading".
    m_reporting = false;
    if (m_progress.joinable())
        m_progress.join();
    if (!m_stop && notify) {
        const std::uint64_t received = m_received;
        post(std::uint8_t(result), std::uint8_t(std::min<std::uint64_t>(255, received / m_request.expectedSize)),
             result == ReceiveFailed ? std::uint32_t(m_lastError) : 0);
    }
    m_stop = true;
}

// The end result of one server, or -1 when it gave no answer to go on from.
int CHttpFileDownload::downloadFrom(const FileServerEntry &server)
{
    m_connection.close();
    closeFile();
    m_lastError = 0;
    m_received = 0;
    CString url;
    url.Format(L"http://%s:%u/%I64u.tql", server.address.GetString(), unsigned(server.port),
               (unsigned long long)m_request.packageId);
    if (m_connection.open(url, server.hostText, true) != RawHttpConnection::ConnectStep::Ok
        || !m_connection.receiveHeader(true)) {
        m_lastError = m_connection.lastError();
        return -1;
    }
    std::uint64_t length = 0;
    switch (m_connection.checkHeader(length)) {
    case RawHttpConnection::Body::None: return NoBody;
    case RawHttpConnection::Body::Refused: return BadStatus;
    case RawHttpConnection::Body::Chunked:
    case RawHttpConnection::Body::Multipart: return Unsupported;
    case RawHttpConnection::Body::Length: {
        if (length == 0)
            return Done;
        long count = long(std::min<std::uint64_t>(std::uint64_t(m_connection.heldCount()), length));
        if (!writeData(m_connection.heldBytes(), count))
            return WriteFailed;
        while (!m_stop) {
            if (m_received >= length)
                return Done;
            const long n = m_connection.receiveSome(m_connection.buffer(), m_connection.bufferSize());
            if (n <= 0) {
                m_lastError = m_connection.lastError();
                return ReceiveFailed;
            }
            // Bytes past the announced length are not part of the package.
            count = long(std::min<std::uint64_t>(std::uint64_t(n), length - m_received));
            if (!writeData(m_connection.buffer(), count))
                return WriteFailed;
        }
        return ReceiveFailed;
    }
    case RawHttpConnection::Body::UntilClose: {
        if (!writeData(m_connection.heldBytes(), m_connection.heldCount()))
            return WriteFailed;
        while (!m_stop) {
            const long n = m_connection.receiveSome(m_connection.buffer(), m_connection.bufferSize());
            if (n <= 0) {
                m_lastError = m_connection.lastError();
                break;
            }
            if (!writeData(m_connection.buffer(), n))
                return WriteFailed;
        }
        return std::uint64_t(m_received) == m_request.expectedSize ? Done : ReceiveFailed;
    }
    }
    return Other;
}

bool CHttpFileDownload::writeData(const char *bytes, long count)
{
    if (count <= 0)
        return true;
    if (!m_file) {
        m_file = std::fopen(QFile::encodeName(filePath().toQString()).constData(), "wb");
        if (!m_file)
            return false;
    }
    if (std::fwrite(bytes, 1, size_t(count), m_file) != size_t(count)) {
        closeFile();
        return false;
    }
    m_received += std::uint32_t(count);
    return true;
}

void CHttpFileDownload::post(std::uint8_t state, std::uint8_t value, std::uint32_t error)
{
    if (!IsWindow(m_request.window))
        return;
    auto *report = new FileDownloadReport;
    report->packageId = m_request.packageId;
    report->state = state;
    report->socketError = error;
    report->value = value;
    if (!PostMessage(m_request.window, m_request.message, 0, LPARAM(report)))
        delete report;
}

void CHttpFileDownload::reportProgress()
{
    // Capped at 100: a body longer than expected would not fit the report's byte.
    auto percent = [this] {
        return std::uint8_t(std::min(100.0f, float(m_received.load()) * 100.0f / float(m_request.expectedSize)));
    };
    std::uint32_t lastPosted = 0;
    auto lastTime = std::chrono::steady_clock::time_point();
    while (m_reporting && !m_stop) {
        const auto now = std::chrono::steady_clock::now();
        const std::uint32_t received = m_received;
        if (now - lastTime >= std::chrono::milliseconds(1000) && received != lastPosted) {
            post(Progress, percent(), 0);
            lastPosted = received;
            lastTime = now;
        } else {
            sleepMs(100);
        }
    }
}

} // namespace tessaly
