/*
 * Fetches an installer over HTTP or HTTPS on a worker thread, checks its detached signature, runs
 * it and posts the outcome to a window. start() names the local file and launches run(), which
 * repeats downloadOnce() until a try is complete or the tries are used up, then closes the file,
 * calls checkSignature() and last runInstaller(). Code 0 goes out with a percentage, another code
 * with an error number. The installer and signature requests share the handle members, so one has
 * to close them before the other opens its own. m_stopped is both the request to stop and the sign
 * of being idle.
 */
#include "HttpDownload.h"

#include "UpdateFolders.h"
#include "UpdateLog.h"
#include "app/TestSeam.h"

#include "mfc/AfxInet.h"
#include "win32/LastError.h"
#include "win32/crypto/DetachedSignature.h"
#include "win32/msg/Messages.h"
#include "win32/msg/Timers.h"
#include "win32/process/Process.h"

#include <QFile>
#include <QString>

#include <chrono>
#include <thread>

#include <algorithm>
#include <cerrno>
#include <cwctype>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#ifndef QOR_UPDATE_REFERER_HOST
#define QOR_UPDATE_REFERER_HOST "www.mirovan.com"
#endif

namespace update {

namespace {

constexpr int kTries = 5;
constexpr DWORD kConnectTimeoutMs = 3000;
constexpr DWORD kMaxSignatureBytes = 64 * 1024;
constexpr DWORD ERROR_INVALID_NAME = 123;

std::u16string u16(const std::wstring &text)
{
    return QString::fromStdWString(text).toStdU16String();
}

std::wstring wide(const std::u16string &text)
{
    return QString::fromStdU16String(text).toStdWString();
}

// A name Windows would refuse for a file (and one that is no single path segment here).
bool validFileName(const std::wstring &name)
{
    if (name.empty() || name == L"." || name == L"..")
        return false;
    for (const wchar_t c : name) {
        if (c < 0x20 || c == 0x7f || std::wstring(L"?*:\"<>|\\/").find(c) != std::wstring::npos)
            return false;
    }
    return true;
}

// A header number read as the C library reads one: leading white space skipped, then the decimal
// digits up to the first other character; 0 without any.
DWORD leadingDecimal(const std::wstring &text)
{
    size_t i = 0;
    while (i < text.size() && std::iswspace(text[i]))
        ++i;
    // Capped after every digit, so the 64-bit value cannot overflow: 5000000000 ends as
    // 4294967295.
    std::uint64_t value = 0;
    for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i)
        value = std::min<std::uint64_t>(value * 10 + std::uint64_t(text[i] - L'0'), 0xFFFFFFFFu);
    return DWORD(value);
}

// The errors of making the connection, which WinHttpSendRequest reports on Windows.
bool sendError(DWORD error)
{
    using namespace win32;
    return error == ERROR_WINHTTP_CANNOT_CONNECT || error == ERROR_WINHTTP_NAME_NOT_RESOLVED
           || error == ERROR_WINHTTP_SECURE_FAILURE;
}

} // namespace

CHttpDownload::CHttpDownload(HWND notifyWindow) : m_notifyWindow(notifyWindow)
{
}

// There is no join here: the window calls stop() before it lets the object go, so the worker has
// ended when the handles and the file are closed.
CHttpDownload::~CHttpDownload()
{
    closeHandles();
    closeFile();
}

// Returns false while a run is in progress. Backslashes become slashes first, so that the last
// slash marks off the file name: /d/setup.exe gives setup.exe in the temporary folder. The name is
// checked later, when writeChunk() creates the file.
bool CHttpDownload::start(const std::wstring &url)
{
    if (!m_stopped)
        return false;
    m_url = url;
    for (wchar_t &c : m_url) {
        if (c == L'\\')
            c = L'/';
    }
    const size_t slash = m_url.rfind(L'/');
    m_filePath = tempFolder().toStdWString() + (slash == std::wstring::npos ? m_url : m_url.substr(slash + 1));
    // Cleared before the thread starts: cleared after, the run could see the idle value and end at once.
    m_stopped = false;
    if (!CThread::start()) {
        m_stopped = true;
        return false;
    }
    return true;
}

// The join lasts until the worker next reads the flag, in the retry loop, the pause or the read
// loop, or finishes by itself. The file is closed only after that, as the worker may write to it
// until then.
void CHttpDownload::stop()
{
    m_stopped = true;
    join();
    closeFile();
}

bool CHttpDownload::prepareUrl()
{
    CString server;
    CString object;
    INTERNET_PORT port = 0;
    // Only web addresses are fetched.
    if (!AfxParseURL(m_url.c_str(), m_serviceType, server, object, port)
        || (m_serviceType != AFX_INET_SERVICE_HTTP && m_serviceType != AFX_INET_SERVICE_HTTPS)) {
        m_resultCode = kParseUrlFailed;
        UpdateLog::instance().logf(L"Error: parse url failed, url = %s", m_url.c_str());
        return false;
    }
    m_server = server.GetString();
    m_port = port;
    m_object = object.GetString();
    // The signature's address has neither the query nor the number added below: /d/setup.exe?v=2
    // gives /d/setup.exe.sig.
    const size_t query = m_object.find_first_of(L"?#");
    m_signatureObject = m_object.substr(0, query) + L".sig";
    // The tick count makes the address new to any cache on the way. It is added once per run, so
    // all tries use the same one, and an address with its own ?random is left alone.
    if (m_object.find(L"?random") == std::wstring::npos)
        m_object += L"?random=" + std::to_wstring(int(win32::GetTickCount())); // appended as is: "%2" in the address stays
    return true;
}

void CHttpDownload::run()
{
    m_resultCode = 0;
    m_resultValue = 0;
    UpdateLog &log = UpdateLog::instance();
    if (prepareUrl()) {
        bool done = false;
        for (int i = 0; i < kTries && !m_stopped; ++i) {
            const DWORD written = downloadOnce();
            // Only a complete body counts: with a length of 1000 and 600 bytes received, the try
            // is repeated after a pause. A length of 0 is not accepted as done.
            if (written == m_contentLength && m_contentLength != 0) {
                done = true;
                break;
            }
            pause();
        }
        if (!done) {
            // A body that ended short, or a stop, can leave no code behind; the window must still
            // hear of a failure, since code 0 means progress.
            if (m_resultCode == 0)
                m_resultCode = kDownloadFailed;
        } else {
            log.logf(L"Info : file download finished\xff0c file size = %d", int(m_contentLength));
            post(0, 99);
            // The member is cleared before the close, so that closeFile() cannot close the
            // descriptor again. The close comes before the installer starts because Linux refuses
            // to execute a file still open for writing, and its result is checked because a late
            // write error can show up there.
            const int fd = m_file;
            m_file = -1;
            if (fd >= 0 && ::close(fd) != 0) {
                m_resultCode = kCloseFailed;
                m_resultValue = errno;
            } else {
                log.logf(L"Info : before install");
                const int trust = checkSignature();
                if (trust != 0) {
                    m_resultCode = kDownloadFailed;
                    m_resultValue = trust;
                } else {
                    // A 0 from runInstaller() becomes 100, the one value that tells the window the
                    // installation is finished; anything else goes out as the error number.
                    m_resultValue = runInstaller();
                    log.logf(L"Info : after install, error code = %d", m_resultValue);
                    if (m_resultValue != 0)
                        m_resultCode = kInstallFailed;
                    else
                        m_resultValue = 100;
                }
            }
        }
    }
    if (m_notifyWindow)
        post(m_resultCode, m_resultValue);
    m_stopped = true;
}

void CHttpDownload::pause()
{
    // The pause follows every failed try; a stop cuts it short.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(updateseam::retryPauseMs());
    while (!m_stopped && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

// Leaves the opened handles in the members, also on failure, when a session may exist without a
// connection; the callers end with closeHandles() for that reason. The path comes from m_object,
// which checkSignature() exchanges for its own.
bool CHttpDownload::openRequest()
{
    using namespace win32;
    UpdateLog &log = UpdateLog::instance();
    m_session = WinHttpOpen(u"MirovanBrower", WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, nullptr, nullptr, 0);
    if (!m_session) {
        m_resultCode = kOpenFailed;
        m_resultValue = int(GetLastError());
        log.logf(L"Error : WinHttpOpen failed, error code = %d", int(GetLastError()));
        return false;
    }
    const std::u16string server = u16(m_server);
    m_connection = WinHttpConnect(m_session, server.c_str(), m_port, 0);
    if (!m_connection) {
        m_resultCode = kOpenFailed;
        m_resultValue = int(GetLastError());
        log.logf(L"Error : WinHttpConnect failed, server = %s, error code = %d", m_server.c_str(), int(GetLastError()));
        return false;
    }
    const std::u16string object = u16(m_object);
    m_request = WinHttpOpenRequest(m_connection, u"GET", object.c_str(), nullptr, nullptr, nullptr,
                                   m_serviceType == AFX_INET_SERVICE_HTTPS ? WINHTTP_FLAG_SECURE : 0);
    if (!m_request) {
        m_resultCode = kOpenFailed;
        m_resultValue = int(GetLastError());
        log.logf(L"Error : WinHttpOpenRequest failed, object = %s, error code = %d", m_object.c_str(),
                 int(GetLastError()));
        return false;
    }
    WinHttpSetOption(m_request, WINHTTP_OPTION_CONNECT_TIMEOUT, &kConnectTimeoutMs, sizeof kConnectTimeoutMs);
    // A null certificate context tells WinHTTP to go on without a client certificate if the server
    // asks for one.
    WinHttpSetOption(m_request, WINHTTP_OPTION_CLIENT_CERT_CONTEXT, nullptr, 0);
    return true;
}

std::wstring CHttpDownload::buildHeaders() const
{
    return L"Referer: http://" QOR_UPDATE_REFERER_HOST "/index.do\r\n"
           L"User-Agent: MirovanBrower\r\n"
           L"TQ-Agent: MirovanBrower\r\n"
           L"Pragma: no-cache\n"
           L"Cache-Control: no-cache\r\n"
           L"Connection: Keep-Alive\r\n";
}

// In "HTTP/1.1 200 OK" the blanks stand at 8 and 12, so the three characters from 9 are read as
// 200. Without a reason phrase the piece runs into the next line, but leadingDecimal() stops at
// the line end. The answer is false without a status number or when the length line has no end.
bool CHttpDownload::parseResponseHeaders()
{
    const size_t first = m_responseHeaders.find(L' ');
    const size_t second = first == std::wstring::npos ? first : m_responseHeaders.find(L' ', first + 1);
    // A status line without a reason phrase has its second blank in a later header line.
    m_status = second == std::wstring::npos
                   ? 0
                   : int(leadingDecimal(m_responseHeaders.substr(first + 1, second - first - 1)));
    static const std::wstring kLength = L"Content-Length: ";
    const size_t at = m_responseHeaders.find(kLength);
    if (at != std::wstring::npos) {
        const size_t from = at + kLength.size();
        const size_t end = m_responseHeaders.find(L"\r\n", from);
        if (end == std::wstring::npos)
            return false;
        m_contentLength = leadingDecimal(m_responseHeaders.substr(from, end - from));
    }
    return m_status != 0;
}

// Makes one try, from opening the request to the last byte, and returns the bytes written for
// run() to compare with m_contentLength. Code and value are cleared here, so after several tries
// the last one's error remains. The file is left open for run(), which checks the close.
DWORD CHttpDownload::downloadOnce()
{
    using namespace win32;
    UpdateLog &log = UpdateLog::instance();
    m_resultCode = 0;
    m_resultValue = 0;
    // A file left from the previous try is closed, so that writeChunk() begins a new one instead
    // of appending.
    closeFile();
    DWORD total = 0;
    if (!openRequest()) {
        closeHandles();
        return 0;
    }
    m_requestHeaders = buildHeaders();
    const std::u16string headers = u16(m_requestHeaders);
    if (!WinHttpAddRequestHeaders(m_request, headers.c_str(), DWORD(-1),
                                  WINHTTP_ADDREQ_FLAG_ADD | WINHTTP_ADDREQ_FLAG_REPLACE)) {
        m_resultCode = kSendFailed;
        m_resultValue = int(GetLastError());
        log.logf(L"Error : AddRequestHeaders failed, url = %s, error code = %d", m_url.c_str(), int(GetLastError()));
        closeHandles();
        return 0;
    }
    if (!WinHttpSendRequest(m_request, nullptr, 0, nullptr, 0, 0, 0)) {
        m_resultCode = kSendFailed;
        m_resultValue = int(GetLastError());
        log.logf(L"Error : SendRequest failed, url = %s, error code = %d", m_url.c_str(), int(GetLastError()));
        closeHandles();
        return 0;
    }
    if (!WinHttpReceiveResponse(m_request, nullptr)) {
        const DWORD error = GetLastError();
        m_resultValue = int(error);
        // The connection is made when the request is sent on Windows (a refused or unknown server,
        // a rejected certificate fail the send); here it is made when the reply is awaited. A
        // time-out cannot be told to be the connection's here and counts as the reply's.
        m_resultCode = sendError(error) ? kSendFailed : kReceiveFailed;
        if (m_resultCode == kSendFailed)
            log.logf(L"Error : SendRequest failed, url = %s, error code = %d", m_url.c_str(), int(error));
        else
            log.logf(L"Error : receive failed, request = %s, error code = %d", m_requestHeaders.c_str(), int(error));
        closeHandles();
        return 0;
    }
    DWORD size = 0;
    // The first call only asks for the size in bytes. Two bytes make one UTF-16 unit, so 400 bytes
    // give a buffer of 201 units, and the byte count of the second call is halved again to cut the
    // text.
    WinHttpQueryHeaders(m_request, WINHTTP_QUERY_RAW_HEADERS_CRLF, nullptr, nullptr, &size, nullptr);
    std::u16string raw(size / 2 + 1, u'\0');
    DWORD got = DWORD(raw.size() * 2);
    const bool read = WinHttpQueryHeaders(m_request, WINHTTP_QUERY_RAW_HEADERS_CRLF, nullptr, raw.data(), &got, nullptr);
    m_responseHeaders = read ? wide(raw.substr(0, got / 2)) : std::wstring();
    if (!read || !parseResponseHeaders()) {
        m_resultCode = kReceiveFailed;
        m_resultValue = int(GetLastError());
        log.logf(L"Error : parse head failed,url=%s, header = %s, error code = %d", m_url.c_str(),
                 m_responseHeaders.c_str(), int(GetLastError()));
        closeHandles();
        return 0;
    }
    DWORD lastProgress = 0;
    bool reported = false;
    std::string buffer;
    while (true) {
        DWORD available = 0;
        if (!WinHttpQueryDataAvailable(m_request, &available)) {
            m_resultCode = kDownloadFailed;
            m_resultValue = int(GetLastError());
            log.logf(L"Error : quary data failed, request url=%s, error code = %d", m_url.c_str(), int(GetLastError()));
            break;
        }
        buffer.assign(available, '\0');
        DWORD chunk = 0;
        if (available && !WinHttpReadData(m_request, buffer.data(), available, &chunk)) {
            m_resultCode = kDownloadFailed;
            m_resultValue = int(GetLastError());
            log.logf(L"Error : read data failed, request url=%s, error code = %d", m_url.c_str(), int(GetLastError()));
            break;
        }
        if (const DWORD error = writeChunk(buffer.data(), chunk)) {
            m_resultCode = kWriteFailed;
            m_resultValue = int(error);
            log.logf(L"Error : read data failed, request url=%s, error code = %d", m_url.c_str(), int(error));
            break;
        }
        // Counted only after the write, so a failed chunk leaves the total below the content
        // length and run() does not take the try as complete.
        total += chunk;
        const DWORD now = win32::GetTickCount();
        // The first chunk is reported at once, later ones when the interval has passed. The
        // unsigned difference stays right when the tick count wraps: 0x10 minus 0xFFFFFFF0 is 32
        // ms.
        if (m_contentLength != 0 && (!reported || DWORD(now - lastProgress) > DWORD(updateseam::progressIntervalMs()))) {
            // Scaled to 99, so that 100 stays free for the finished installation: 500 of 1000
            // bytes give 49.
            post(0, int(double(total) / double(m_contentLength) * 99));
            lastProgress = now;
            reported = true;
        }
        if (total >= m_contentLength || chunk == 0 || m_stopped)
            break;
    }
    closeHandles();
    return total;
}

DWORD CHttpDownload::writeChunk(const char *data, DWORD size)
{
    if (m_file < 0) {
        // Every try writes the file anew. The name is one segment of the private folder.
        const size_t slash = m_filePath.rfind(L'/');
        const std::wstring name = slash == std::wstring::npos ? m_filePath : m_filePath.substr(slash + 1);
        if (!validFileName(name) || tempFolder().isEmpty())
            return ERROR_INVALID_NAME;
        // The old file is unlinked because O_EXCL demands that this open creates it; with
        // O_NOFOLLOW a symbolic link under that name is refused too, not written through.
        const QByteArray path = QFile::encodeName(QString::fromStdWString(m_filePath));
        ::unlink(path.constData());
        // Not executable until its signature has been checked.
        m_file = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (m_file < 0)
            return DWORD(errno);
    }
    // A write may take fewer bytes than offered: if 4096 of 8192 are taken, the next round offers
    // the rest. An interrupted call is repeated, and a result of 0 becomes EIO, so the loop cannot
    // spin.
    for (DWORD done = 0; done < size;) {
        const ssize_t n = ::write(m_file, data + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return DWORD(n < 0 ? errno : EIO);
        done += DWORD(n);
    }
    return 0;
}

// Closed from the request up to the session, children before parents, and set to null so that a
// second call does nothing.
void CHttpDownload::closeHandles()
{
    for (win32::HINTERNET *h : {&m_request, &m_connection, &m_session}) {
        if (*h)
            win32::WinHttpCloseHandle(*h);
        *h = nullptr;
    }
}

void CHttpDownload::closeFile()
{
    if (m_file >= 0)
        ::close(m_file);
    m_file = -1;
}

// Points m_object at the signature while openRequest() runs and puts it back afterwards. A request
// that fails is not reported as such: the signature stays empty or short, and
// verifyDetachedSignature() alone gives the verdict, 0 for success.
int CHttpDownload::checkSignature()
{
    using namespace win32;
    // The signature comes from the same server, beside the installer.
    QByteArray signature;
    const std::wstring object = m_object;
    m_object = m_signatureObject;
    if (openRequest()) {
        const std::u16string headers = u16(buildHeaders());
        DWORD status = 0;
        DWORD statusSize = sizeof status;
        if (WinHttpAddRequestHeaders(m_request, headers.c_str(), DWORD(-1),
                                     WINHTTP_ADDREQ_FLAG_ADD | WINHTTP_ADDREQ_FLAG_REPLACE)
            && WinHttpSendRequest(m_request, nullptr, 0, nullptr, 0, 0, 0) && WinHttpReceiveResponse(m_request, nullptr)
            && WinHttpQueryHeaders(m_request, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER, nullptr, &status,
                                   &statusSize, nullptr)
            && status == 200) {
            DWORD available = 0;
            // Reading ends before a piece that would pass 64 KiB: with 65000 bytes held and 1000
            // waiting, 66000 exceeds 65536.
            while (WinHttpQueryDataAvailable(m_request, &available) && available
                   && DWORD(signature.size()) + available <= kMaxSignatureBytes) {
                QByteArray piece(int(available), '\0');
                DWORD got = 0;
                if (!WinHttpReadData(m_request, piece.data(), available, &got))
                    break;
                signature += piece.left(int(got));
            }
        }
    }
    closeHandles();
    m_object = object;
    // openRequest() may have set kOpenFailed; left in place, that code would be posted even after
    // a successful check and installation.
    m_resultCode = 0;
    const std::int32_t trust = verifyDetachedSignature(QString::fromStdWString(m_filePath), signature,
                                                       exeFolder() + QStringLiteral("update.pem"));
    if (trust != TRUST_SUCCESS)
        UpdateLog::instance().logf(L"Error : installer signature check failed, status = %d", int(trust));
    return trust;
}

// Returns 0 for a finished installation, otherwise an errno, a system error, a wait result or the
// installer's own exit code. The file gets its execute right only here, after checkSignature() has
// accepted it.
int CHttpDownload::runInstaller()
{
    const QString path = QString::fromStdWString(m_filePath);
    if (::chmod(QFile::encodeName(path).constData(), 0700) != 0)
        return errno;
    qint64 pid = 0;
    if (!win32::startProcess(path, QStringLiteral(" /verysilent"), &pid))
        return int(win32::GetLastError());
    DWORD exitCode = 0;
    const DWORD waited = win32::waitForProcess(pid, DWORD(updateseam::installWaitMs()), &exitCode);
    if (waited == WAIT_TIMEOUT)
        return int(WAIT_TIMEOUT); // left running
    if (waited != WAIT_OBJECT_0)
        return int(win32::ERROR_INVALID_HANDLE);
    // An installer that ended with an error has not installed: counted as done, the window would
    // restart the old client as if it were updated.
    return int(exitCode);
}

// Runs on the worker thread; the message is queued, so the window handles it on its own thread.
void CHttpDownload::post(int code, int value)
{
    if (m_notifyWindow)
        win32::PostMessage(m_notifyWindow, m_messageId, WPARAM(std::intptr_t(code)), LPARAM(value));
}

} // namespace update
