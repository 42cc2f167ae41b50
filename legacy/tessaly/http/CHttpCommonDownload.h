#pragma once
// Downloads one file (a gift image) over plain HTTP into a folder on its own thread, then posts a
// DownloadResult to the target window. It can be started again once its result has come.
#include "RawHttpConnection.h"

#include "common/CThread.h"
#include "mfc/CString.h"

#include <atomic>
#include <cstdint>
#include <cstdio>

namespace tessaly {

struct DownloadTarget
{
    HWND window = 0;
    UINT message = 0;
    CString folder;
};

// Posted with wParam the downloader and lParam this record; the receiver deletes it.
struct DownloadResult
{
    std::int32_t context = 0;
    std::int32_t result = 0;
    std::uint32_t error = 0; // the HTTP status for -90, else the last socket error
};
static_assert(sizeof(DownloadResult) == 12, "the posted result record is 12 bytes");

class CHttpCommonDownload : public CThread
{
public:
    enum Result {
        Done = 1,
        Multipart = -88,
        Chunked = -89,
        BadStatus = -90,
        WriteFailed = -92,
        ReceiveFailed = -93,
        SendFailed = -94,
        BlockingFailed = -95,
        SelectFailed = -96,
        NonBlockingFailed = -97,
        NoAddress = -98,
        NoSocket = -99,
        BadUrl = -100,
    };

    CHttpCommonDownload() = default;
    ~CHttpCommonDownload() override;

    bool setNotify(const DownloadTarget &target);
    bool start(const CString &url, std::int32_t context);
    bool isIdle() const { return m_idle; }
    void run() override;

private:
    using CThread::start;
    int download();
    bool writeData(const char *bytes, long count);
    void notifyDone(int result, std::uint32_t error);

    std::atomic<bool> m_idle{true};
    DownloadTarget m_target;
    CString m_url;
    std::int32_t m_context = 0;
    CString m_fileName;
    FILE *m_file = nullptr;
    RawHttpConnection m_connection;
};

} // namespace tessaly
