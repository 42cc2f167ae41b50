#pragma once
// Downloads one courseware package ("/<id>.tql") from the first of a list of file servers that
// serves it, on its own thread, with progress reports once a second on a second thread and one
// end report to the target window. Deleting it stops it; a stopped download posts no end report.
#include "RawHttpConnection.h"

#include "common/CThread.h"
#include "mfc/CString.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <thread>
#include <vector>

namespace tessaly {

struct FileDownloadRequest
{
    HWND window = 0;
    UINT message = 0;
    std::uint64_t expectedSize = 0;
    std::uint64_t packageId = 0;
    std::uint32_t cookie = 0;
    std::uint32_t reserved = 0;
    CString name;
    CString folder;
};

struct FileServerEntry
{
    CString hostText; // the Host line's name; may be empty
    CString address;  // name or dotted address
    std::uint16_t port = 0;
};

// Posted with wParam 0 and lParam this record; the receiver deletes it.
#pragma pack(push, 1)
struct FileDownloadReport
{
    std::uint64_t packageId = 0;
    std::uint8_t state = 0; // 2 progress, else the end result
    std::uint8_t pad1[3] = {};
    std::uint32_t socketError = 0; // only with end result 4
    std::uint8_t value = 0;        // percentage, or in the end report received / expected
    std::uint8_t pad2[7] = {};
};
#pragma pack(pop)
static_assert(sizeof(FileDownloadReport) == 24, "the posted report is 24 bytes");

class CHttpFileDownload : public CThread
{
public:
    enum Result { Done = 1, Progress = 2, WriteFailed = 3, ReceiveFailed = 4, Unsupported = 5, NoBody = 7,
                  BadStatus = 8, BadRequest = 9, Other = 10 };

    CHttpFileDownload();
    ~CHttpFileDownload() override;

    // False for a request without id, size, name or folder, or an empty list. The list is taken
    // in a rotation from a random start.
    bool prepare(const FileDownloadRequest &request, const std::vector<FileServerEntry> &servers, int waitMs);
    CString filePath() const;
    std::uint64_t fileId() const { return m_request.packageId; }
    void run() override;

private:
    int downloadFrom(const FileServerEntry &server);
    bool writeData(const char *bytes, long count);
    void reportProgress();
    void post(std::uint8_t state, std::uint8_t value, std::uint32_t error);
    void closeFile();

    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_reporting{false}; // the progress thread runs while set
    std::atomic<std::uint32_t> m_received{0};
    int m_lastError = 0;
    FileDownloadRequest m_request;
    std::deque<FileServerEntry> m_servers;
    int m_waitMs = 0;
    FILE *m_file = nullptr;
    RawHttpConnection m_connection;
    std::thread m_progress;
};

} // namespace tessaly
