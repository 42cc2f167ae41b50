#pragma once
// The updater's download thread: fetches the installer into the private temporary folder with up
// to five tries, checks its detached signature, runs it silently, waits for it, and posts one
// final result to the window (UM_DOWNLOAD_STATUS: wParam 0 and lParam the percentage while all
// goes well, else wParam a result code below and lParam the system error of the failing step).
#include "common/CThread.h"
#include "win32/Win32Types.h"
#include "win32/http/WinHttp.h"

#include <atomic>
#include <string>

namespace update {

constexpr UINT UM_DOWNLOAD_STATUS = WM_USER + 100;

constexpr int kParseUrlFailed = -9999;
constexpr int kOpenFailed = -9998;
constexpr int kSendFailed = -9997;
constexpr int kReceiveFailed = -9996;
constexpr int kNoContentLength = -9995;
constexpr int kDownloadFailed = -9994;
constexpr int kStatusNotOk = -9993;
constexpr int kZeroLength = -9992;
constexpr int kWriteFailed = -9991;
constexpr int kCloseFailed = -9990;
constexpr int kInstallFailed = -9989;

// On the legacy client's thread base: there is no COM apartment to enter here, and its join is
// the wait that stop() needs.
class CHttpDownload : public tessaly::CThread
{
public:
    explicit CHttpDownload(HWND notifyWindow);
    ~CHttpDownload() override;

    // Starts a run for the URL when none is going on (false then).
    bool start(const std::wstring &url);
    // Tells the run to end after the current chunk (or pause) and waits for the thread.
    void stop();

    // The local installer file of the run.
    const std::wstring &filePath() const { return m_filePath; }

protected:
    void run() override;

private:
    bool prepareUrl();
    DWORD downloadOnce();
    bool openRequest();
    std::wstring buildHeaders() const;
    bool parseResponseHeaders();
    DWORD writeChunk(const char *data, DWORD size);
    void closeHandles();
    void closeFile();
    // The installer's signature (the URL's path + ".sig") checked against "update.pem" beside
    // the program: 0 or the check's status.
    int checkSignature();
    // 0 when the installer ran and ended with 0; else its exit code, WAIT_TIMEOUT, or the error
    // of the failed start.
    int runInstaller();
    void post(int code, int value);
    void pause();

    HWND m_notifyWindow = 0;
    std::wstring m_filePath;
    int m_resultCode = 0;
    int m_resultValue = 0;
    std::wstring m_requestHeaders;
    std::wstring m_responseHeaders;
    int m_status = 0;
    std::wstring m_url;
    DWORD m_serviceType = 0;
    std::wstring m_server;
    win32::INTERNET_PORT m_port = 0;
    std::wstring m_object;
    std::wstring m_signatureObject;
    win32::HINTERNET m_session = nullptr;
    win32::HINTERNET m_connection = nullptr;
    win32::HINTERNET m_request = nullptr;
    DWORD m_contentLength = 0;
    int m_file = -1;
    std::atomic<bool> m_stopped{true};
    UINT m_messageId = UM_DOWNLOAD_STATUS;
};

} // namespace update
