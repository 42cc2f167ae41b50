#pragma once
// One upload or download between the client and the classroom's file server: builds the file
// record from the windows' request, picks the download folder and runs the sender or receiver.
#include "CxTCPFileRcver.h"
#include "CxTCPFileSender.h"

#include "mfc/CString.h"

#include <memory>

namespace tessaly {

struct FileTransRequest
{
    std::uint64_t fileSize = 0;
    std::uint64_t fileId = 0;
    std::uint64_t cookie = 0;
    CString name;
    CString path;   // the local file to upload
    CString folder; // the download folder
    CString digest; // at most 32 characters
    FileTransNotify notify = nullptr;
    void *user = nullptr;
    FileTransLog log = nullptr;
    bool flag = false; // an upload of kind 9 instead of 6
};

class CFileTransTask
{
public:
    CFileTransTask();
    ~CFileTransTask();

    bool startUpload(const FileTransRequest &request);
    bool startDownload(const FileTransRequest &request);
    void stop();

    std::uint64_t fileId() const { return m_fileId; }
    std::uint64_t cookie() const { return m_cookie; }
    const CString &digest() const { return m_digest; }
    bool isUpload() const { return m_mode == 1; }
    // Empty for another file's id.
    CString downloadedPath(std::uint64_t fileId) const;

private:
    CString chooseFolder(const CString &requested);

    std::unique_ptr<CxTCPFileSender> m_sender;
    std::unique_ptr<CxTCPFileRcver> m_receiver;
    std::uint64_t m_fileId = 0;
    std::uint64_t m_cookie = 0;
    CString m_digest;
    CString m_defaultFolder;
    CString m_downloadedPath;
    int m_mode = 0;
};

} // namespace tessaly
