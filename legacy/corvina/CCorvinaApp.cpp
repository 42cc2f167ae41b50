#include "CCorvinaApp.h"

#include "CCorvinaWnd.h"
#include "CLauncherConfig.h"
#include "LauncherUtils.h"
#include "WebRequest.h"
#include "WindowMessages.h"

#include "common/CLogger.h"
#include "common/TextHelpers.h"
#include "crash/DumpFilter.h"
#include "duilib/UIManager.h"
#include "win/MessageBox.h"
#include "win/WinUser.h"
#include "win32/console/ConsoleCtrl.h"
#include "win32/net/Winsock.h"
#include "win32/process/Process.h"
#include "win32/sync/NamedGuard.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

namespace corvina {

namespace {

using tessaly::CLogger;

constexpr int kRequestSize = 49;
constexpr int kReplyCapacity = 1400;
constexpr int kHeaderSize = 40;
// The reply is waited for in up to 10 waits of 500 ms.
constexpr int kReplyWaits = 10;
constexpr int kReplyWaitMs = 500;
// How long an ended launcher may take to go before its guard is taken over.
constexpr DWORD kEndedLauncherWaitMs = 5000;

CLogger &log()
{
    return CLogger::instance();
}

std::wstring windowTitle()
{
    const CLauncherConfig *config = CLauncherConfig::instance();
    return config->hasTexts() ? config->text(30) : L"Corvina";
}

void put16(std::vector<std::uint8_t> &b, int at, std::uint16_t v)
{
    b[size_t(at)] = std::uint8_t(v);
    b[size_t(at) + 1] = std::uint8_t(v >> 8);
}

std::uint16_t get16(const std::uint8_t *b, int at)
{
    return std::uint16_t(b[at] | (b[at + 1] << 8));
}

// Runs inside the crash handler: only async-signal-safe calls.
void onDumpWritten(const char *path, int stage, int error)
{
    char line[600];
    if (stage == 0)
        std::snprintf(line, sizeof line, "Error : 创建dump文件失败，路径为%s,错误码为%u", path, unsigned(error));
    else if (stage == 1)
        std::snprintf(line, sizeof line, "Error : 写入dump文件失败，错误码为%u", unsigned(error));
    else
        std::snprintf(line, sizeof line, "Infor : 写入dump文件成功");
    CLogger::instance().writeFromCrashHandler(line);
}

// Waits up to ten times 500 ms for the socket; 1 ready, 0 never, -1 error.
int waitReadable(int fd)
{
    for (int i = 0; i < kReplyWaits; ++i) {
        pollfd p{fd, POLLIN, 0};
        const int n = ::poll(&p, 1, kReplyWaitMs);
        if (n < 0 && errno != EINTR)
            return -1;
        if (n > 0)
            return 1;
    }
    return 0;
}

class Socket
{
public:
    explicit Socket(int fd) : m_fd(fd) {}
    ~Socket()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    int fd() const { return m_fd; }

private:
    int m_fd;
};

} // namespace

CCorvinaApp::CCorvinaApp() : CWinApp(L"Corvina") {}

bool CCorvinaApp::checkSingleInstance()
{
    CLauncherConfig::instance();
    // Held for the life of the process.
    static win32::NamedGuard guard(QStringLiteral("{60861E7E-4EB1-4e80-B242-861530CDA98D}"));
    if (guard.create() || guard.error() != ERROR_ALREADY_EXISTS)
        return false;
    const HWND window = win32::FindWindow(QStringLiteral("__CorvinaWnd__"), QString::fromStdWString(windowTitle()));
    if (window && win32::IsWindow(window)) {
        win32::PostMessage(window, UM_ACTIVATE_INSTANCE, 0, 0);
        return true;
    }
    for (const win32::ProcessEntry &process : win32::processSnapshot()) {
        // A copy under another runtime folder belongs to another session of the user.
        if (process.pid == win32::currentProcessId() || !win32::processNameMatches(process.exeName, "Corvina.exe")
            || !win32::sharesRuntimeDir(process.pid))
            continue;
        // Ended only while it still is the program it was found as.
        if (win32::terminateProcess(process.pid, process.exeName) == ERROR_SUCCESS) {
            // The ended copy's guard goes with it, while on Windows this start's own handle keeps
            // the mutex alive: taken over, so that a later start finds this one.
            if (win32::waitForProcess(process.pid, kEndedLauncherWaitMs) != WAIT_OBJECT_0 || !guard.create())
                log().logf(L"Warning : the one-launcher guard is still held after the other launcher (pid %u) was ended",
                           unsigned(process.pid));
            return false;
        }
        // One that is gone by now could not be opened: this start goes on.
        return win32::findProcessesByName(QStringLiteral("Corvina.exe")).contains(process.pid);
    }
    return true;
}

BOOL CCorvinaApp::InitInstance()
{
    dataFolder(); // the data folder's product word before the log opens
    CLogger &logger = log();
    const std::wstring dashes(57, L'-');
    logger.write(dashes);
    logger.write(L"----------------Corvina Running----------------");
    logger.write(dashes);
    // Private messages of the main window come only from this process, but a second launcher's.
    DuiLib::CWindowWnd::AllowMessageFromOtherProcesses(UM_ACTIVATE_INSTANCE);
    if (checkSingleInstance()) {
        CLauncherConfig::destroyInstance();
        return FALSE;
    }
    // No socket library start-up (WSAStartup) nor its cleanup: sockets here need none.
    if (startUpdater()) {
        CLauncherConfig::destroyInstance();
        return FALSE;
    }
    CWinApp::InitInstance();
    DuiLib::CPaintManagerUI::SetInstance(m_hInstance);
    DuiLib::CPaintManagerUI::SetResourcePath(moduleFolder().c_str());
    const QString dumps = QString::fromStdWString(dataFolder()) + "Dump";
    QDir().mkpath(dumps);
    // The handler names each dump as dumpFileName does, formatting it with signal-safe calls only.
    crash::installTimeNamedDumpFilter(QFile::encodeName(dumps).toStdString(), onDumpWritten);
    // No COM apartment (CoInitialize): nothing in the launcher makes a COM call.
    logger.logf(L"Infor : build time %S - %S", __DATE__, __TIME__);

    auto *window = new CCorvinaWnd; // deletes itself at its final message
    if (!DuiLib::CWindowWnd::CreateOrDelete(window, 0, windowTitle().c_str(), WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                            0x00040000, 0, 0, 0, 0)) {
        return FALSE;
    }
    window->SetIcon(128);
    window->CenterWindow();
    // Ctrl-C and a log-out's SIGTERM close the launcher as its close box does.
    win32::SetConsoleCtrlHandler(qApp, [hwnd = window->GetHWND()](DWORD) { ::PostMessageW(hwnd, WM_CLOSE, 0, 0); });
    window->showLoginWindow(0);
    DuiLib::CPaintManagerUI::MessageLoop();
    return FALSE;
}

int CCorvinaApp::getLiveServer(std::wstring &address, std::uint16_t &port)
{
    CLauncherConfig *config = CLauncherConfig::instance();
    CString url;
    url.Format(L"http://%s:%d//ajax/live/getLiveServer?action=getLiveServerIdc&type=ip_live_new_server",
               config->liveHost.c_str(), int(config->liveHostPort));
    const WebReply reply = requestJson(url);
    switch (reply.step) {
    case ReplyStep::Transport:
        log().logf(L"Error : Request for version server ip Failed. Error = %d, url = %s", reply.errorCode, url.GetString());
        return -1;
    case ReplyStep::Status:
        log().logf(L"Error : Request for version server ip, but the http status = %d, url = %s", reply.status, url.GetString());
        return -2;
    case ReplyStep::EmptyBody:
        log().logf(L"Error : Request for version server ip, but the http body is empty. url = %s", url.GetString());
        return -3;
    case ReplyStep::NoObject:
        return -4;
    case ReplyStep::Ok:
        break;
    }
    std::wstring portText;
    std::wstring idc;
    if (!readText(*reply.json, "port", portText) || !readText(*reply.json, "idcList", idc))
        return -4;
    // An empty address names no gateway: stored, it would replace the one to fall back on.
    if (idc.empty()) {
        log().logf(L"Error : Request for version server ip, but the reply names no server. url = %s", url.GetString());
        return -4;
    }
    port = std::uint16_t(tessaly::decimalInt(portText));
    address = idc;
    if (address != config->liveServerAddress || port != config->liveServerPort)
        config->saveLiveServer(address, port);
    return 0;
}

std::vector<std::uint8_t> CCorvinaApp::versionRequest(const std::wstring &version)
{
    const QStringList parts = QString::fromStdWString(version).split('.');
    if (parts.size() < 4 || parts[3].isEmpty())
        return {};
    std::vector<std::uint8_t> frame(kRequestSize, 0);
    put16(frame, 0, 800);
    put16(frame, 2, 1);
    put16(frame, 4, 9);
    frame[10] = 1;
    frame[11] = 1;
    // Each number as `_wtoi` reads it: "3b" is 3, not 0; the revision is all text after the third ".".
    const int fourth = parts[0].size() + parts[1].size() + parts[2].size() + 3;
    for (int i = 0; i < 4; ++i) {
        const QString text = i < 3 ? parts[i] : QString::fromStdWString(version).mid(fourth);
        put16(frame, kHeaderSize + 2 * i, std::uint16_t(tessaly::decimalInt(text.toStdWString())));
    }
    frame[kHeaderSize + 8] = 1;
    return frame;
}

bool CCorvinaApp::readVersionReply(const std::uint8_t *reply, int length, std::wstring &installerUrl)
{
    if (length < 8 || get16(reply, 0) != 800) {
        log().logf(L"Error : what?? get version, but return data type not Ver");
        return false;
    }
    if (get16(reply, 6) == 1)
        return false;
    if (length < kHeaderSize + 2) {
        log().logf(L"Error : check version, the reply of %d bytes has no URL length", length);
        return false;
    }
    const int textLength = get16(reply, kHeaderSize);
    // A length past the bytes that came is no URL.
    if (kHeaderSize + 2 + textLength > length) {
        log().logf(L"Error : check version, the URL length %d runs past the %d bytes received", textLength, length);
        return false;
    }
    installerUrl = QString::fromUtf8(reinterpret_cast<const char *>(reply) + kHeaderSize + 2, textLength).toStdWString();
    return true;
}

bool CCorvinaApp::checkVersion(std::wstring &installerUrl)
{
    CLauncherConfig *config = CLauncherConfig::instance();
    std::wstring address;
    std::uint16_t port = 0;
    if (getLiveServer(address, port) < 0) {
        address = config->liveServerAddress;
        port = config->liveServerPort;
    }
    std::uint32_t ip = 0;
    if (!win32::resolveIPv4(tessaly::wideToAnsi(address).c_str(), ip)) {
        log().logf(L"Error : Check Version, get host failed, code(%d)", win32::WSAGetLastError());
        return false;
    }
    if (ip == INADDR_NONE) {
        log().logf(L"Error : check version, get ip value falied, ip(%s)", address.c_str());
        return false;
    }
    const std::wstring version = fileVersionText();
    for (Transport transport : {Transport::Udp, Transport::Tcp}) {
        std::vector<std::uint8_t> buffer = versionRequest(version);
        if (buffer.empty()) {
            log().logf(L"Error : Check Version, parse APP version(%s) to protoco value failed", version.c_str());
            return false;
        }
        buffer.resize(kReplyCapacity, 0);
        int length = kReplyCapacity;
        if (!exchangeWithGateway(buffer, length, ip, port, transport))
            continue;
        return readVersionReply(buffer.data(), length, installerUrl);
    }
    return false;
}

bool CCorvinaApp::exchangeWithGateway(std::vector<std::uint8_t> &buffer, int &length, std::uint32_t address,
                                      std::uint16_t port, Transport transport)
{
    const bool udp = transport == Transport::Udp;
    Socket socket(::socket(AF_INET, (udp ? SOCK_DGRAM : SOCK_STREAM) | SOCK_CLOEXEC, 0));
    const int capacity = std::min<int>(length, int(buffer.size()));
    if (socket.fd() < 0)
        return false;
    // Connected in both cases: a datagram socket then takes replies from the gateway only. The
    // connect waits no longer than the reply may: a gateway that drops it would otherwise hold
    // start-up for the system's own connect time-out, minutes here.
    const bool connected = win32::connectWithTimeout(socket.fd(), address, port, kReplyWaits * kReplyWaitMs) == 0;
    if (!connected || (!udp && win32::selectWritable(socket.fd(), 0) != 1)) {
        const int error = connected ? win32::WSAETIMEDOUT : win32::WSAGetLastError();
        if (!udp)
            log().logf(L"Error : request data connect failed, ip=%u, port=%u, code=%d", address, unsigned(port), error);
        return false;
    }
    int sent = 0;
    while (sent < kRequestSize) {
        const ssize_t n = ::send(socket.fd(), buffer.data() + sent, size_t(kRequestSize - sent), MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        sent += int(n);
    }
    const int ready = waitReadable(socket.fd());
    if (ready < 0) {
        const int error = win32::wsaErrorOf(errno);
        log().logf(udp ? L"Error : request data select failed. gateway, ip = %u, port = %d, ecode = %d"
                       : L"Err: select failed. gateway, ip = %u, port = %d, ecode = %d",
                   address, int(port), error);
        return false;
    }
    if (ready == 0) {
        log().logf(udp ? L"Error: request data select 10 times failed. gateway, ip = %u, port = %d, ecode = %d"
                       : L"Error: request data select failed. gateway, ip = %u, port = %d, ecode = %d",
                   address, int(port), 0);
        return false;
    }
    int received = 0;
    while (received < kHeaderSize && received < capacity) {
        const ssize_t n = ::recv(socket.fd(), buffer.data() + received, size_t(capacity - received), 0);
        // An empty datagram adds nothing; only a stream's end is the peer going away.
        if (n < 0 || (n == 0 && !udp)) {
            const int error = n < 0 ? win32::wsaErrorOf(errno) : 0;
            log().logf(L"Error: request data recv failed. gateway, ip = %u, port = %d, ecode = %d", address, int(port),
                       error);
            return false;
        }
        received += int(n);
        // Bounded as the first wait is: a gateway that sent a short reply alone cannot hold start-up.
        if (received < kHeaderSize && waitReadable(socket.fd()) <= 0) {
            log().logf(L"Error: request data too short. gateway, ip = %u, port = %d, received = %d", address,
                       int(port), received);
            return false;
        }
    }
    length = received;
    return true;
}

bool CCorvinaApp::startUpdater()
{
    std::wstring url;
    if (!checkVersion(url) || url.empty())
        return false;
    // The whole path, not cut at 511 characters: a cut one would name another file to start again.
    const QString self = QCoreApplication::applicationFilePath();
    const std::wstring arguments = mfc::formatWindows(L" %s;%s;%s;%s", url.c_str(), L"Tessaly直播",
                                                      self.toStdWString().c_str(), m_lpCmdLine ? m_lpCmdLine : L"");
    if (!runUpdater(arguments))
        log().logf(L"Error : Prepare to Update, start update process failed! [cmd = %s]", arguments.c_str());
    return true;
}

bool CCorvinaApp::runUpdater(const std::wstring &arguments)
{
    const QString program = win32::companionProgramPath("update");
    if (program.isEmpty() || !QFile::exists(program)) {
        log().logf(L"Error : Start Update Program, but the program file is missing");
        MessageBoxW(0, L"更新程序丢失，请重新安装！", L"错误", MB_OK | MB_ICONERROR);
        return false;
    }
    // The whole argument string is the updater's one argument, as its reader splits it itself.
    return win32::startDetached(program, {QString::fromStdWString(arguments)});
}

} // namespace corvina
