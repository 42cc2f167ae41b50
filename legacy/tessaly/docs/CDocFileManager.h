#pragma once
// The one process-wide list of the class's documents with their states, and the owner of their
// running package downloads and file server transfers; unpacks "tql" courseware packages into
// one JPEG per slide. Called on the UI thread; each list has its own lock and no operation holds
// two at once.
#include "CFileTransTask.h"

#include "http/CHttpFileDownload.h"
#include "mfc/CString.h"

#include <list>
#include <memory>
#include <mutex>
#include <vector>

namespace tessaly {

struct DocPages
{
    std::uint16_t count = 0;
    std::uint16_t current = 0;
    std::vector<CString> paths;
};

struct DocFileInfo
{
    std::uint64_t fileId = 0;
    std::uint32_t cookie = 0;
    CString name;
    std::uint8_t state = 0;
    std::uint64_t size = 0;
    CString folder;
    DocPages pages;
    CString md5;
    std::uint32_t owner = 0;
    std::uint16_t extra = 0;
};

struct DocFileBrief
{
    std::uint64_t fileId = 0;
    std::uint32_t cookie = 0;
    CString name;
};

class CDocFileManager
{
public:
    enum State : std::uint8_t { kUnpacked = 10, kUnpackFailed = 9, kStartFailed = 8 };

    static CDocFileManager &instance();
    CDocFileManager();
    ~CDocFileManager();

    void addFile(const DocFileInfo &info);
    bool queryFile(std::uint64_t fileId, std::uint32_t cookie, DocFileInfo &out);
    bool listFiles(std::vector<DocFileBrief> &out);
    void removeFile(const DocFileInfo &info);
    void setFileState(std::uint64_t fileId, std::uint32_t cookie, std::uint8_t state, std::uint16_t extra);
    void setCurrentPage(std::uint64_t fileId, std::uint16_t page);
    void setPages(std::uint64_t fileId, std::uint32_t owner, const CString &md5, const DocPages &pages);
    bool needsFetch(std::uint64_t fileId, const CString &md5, bool forDownload);
    bool isUploading(std::uint64_t fileId, const CString &md5);
    bool startTransfer(const FileTransRequest &request, bool upload);
    bool startHttpDownload(const FileDownloadRequest &request, const std::vector<FileServerEntry> &servers, int waitMs);
    bool finishTransfer(std::uint64_t fileId, std::uint32_t cookie, HWND window, UINT_PTR timerId, UINT delayMs);
    void cancelTransfer(std::uint64_t fileId, std::uint32_t cookie, HWND window, UINT_PTR timerId, UINT delayMs);
    int clearFinished();
    void clearAll();

    // Slides into "<folder>/Slide<index>.jpg" (folder empty: the package path and "_p").
    static bool unpackPackage(DocPages &pages, const CString &packagePath, const CString &outputFolder);

private:
    std::unique_ptr<CFileTransTask> takeTransfer(std::uint64_t fileId, std::uint32_t cookie);
    void keepOrDelete(std::unique_ptr<CFileTransTask> task, HWND window, UINT_PTR timerId, UINT delayMs);

    std::recursive_mutex m_transferLock;
    std::recursive_mutex m_documentLock;
    std::recursive_mutex m_downloadLock;
    std::list<std::unique_ptr<CFileTransTask>> m_transfers;
    std::list<std::unique_ptr<CFileTransTask>> m_finished;
    std::list<DocFileInfo> m_documents;
    std::list<std::unique_ptr<CHttpFileDownload>> m_downloads;
};

} // namespace tessaly
