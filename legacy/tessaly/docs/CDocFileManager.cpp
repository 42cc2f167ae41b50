/*
 * Keeps the list of documents and the work that fetches them, and turns a fetched package into
 * page images on disk. The document list, the HTTP downloads and the transfer tasks each have
 * their own lock, with finished tasks sharing the transfer lock, and no method here holds two of
 * these locks at once. A fetch is started into one of the two work lists, taken out again by
 * finishTransfer or cancelTransfer, and on finish its package is unpacked and the pages are
 * written to the matching document. Documents are found by id, cookie or md5, where zero or empty
 * means not known yet.
 */
#include "CDocFileManager.h"

#include "common/CLogger.h"

#include "win/WinUser.h"

#include <QDir>
#include <QFile>

#include <cstdio>

namespace tessaly {

namespace {

// Zero never matches, so two documents that both lack an id are not taken for the same one. With
// id 0 and cookie 9 passed in, only an entry whose cookie is 9 fits.
bool matchesIdOrCookie(const DocFileInfo &doc, std::uint64_t fileId, std::uint32_t cookie)
{
    return (doc.fileId && doc.fileId == fileId) || (doc.cookie && doc.cookie == cookie);
}

// Builds the number byte by byte, lowest first, so the result does not depend on the byte order of
// the machine: 2C 01 read as two bytes gives 44 + 256 = 300. The buffer holds eight bytes, so
// bytes must not exceed 8. On a short read value keeps what it had.
bool readLE(FILE *file, std::uint64_t &value, int bytes)
{
    unsigned char b[8] = {};
    if (std::fread(b, 1, size_t(bytes), file) != size_t(bytes))
        return false;
    value = 0;
    for (int i = 0; i < bytes; ++i)
        value |= std::uint64_t(b[i]) << (8 * i);
    return true;
}

} // namespace

CDocFileManager &CDocFileManager::instance()
{
    // Made on first use, after the logger, so it goes before the logger at exit: the download and
    // transfer threads it joins then may still write log lines.
    static CDocFileManager manager;
    return manager;
}

CDocFileManager::CDocFileManager() = default;

CDocFileManager::~CDocFileManager()
{
    clearAll();
}

// Merges into the first entry that matches, or appends a new one. What is overwritten depends on
// how the entry was matched, since the key that matched is the one relied on.
void CDocFileManager::addFile(const DocFileInfo &info)
{
    std::lock_guard<std::recursive_mutex> lock(m_documentLock);
    DocFileInfo *taken = nullptr;
    for (DocFileInfo &doc : m_documents) {
        // A match by id only fills gaps: a cookie or md5 already stored stays.
        if (doc.fileId && doc.fileId == info.fileId) {
            if (!doc.cookie && info.cookie)
                doc.cookie = info.cookie;
            if (doc.md5.IsEmpty() && !info.md5.IsEmpty())
                doc.md5 = info.md5;
        } else if (doc.cookie && doc.cookie == info.cookie) {
            // A match by cookie takes the id from info. An entry added with id 0 and cookie 9
            // becomes id 70 when info brings id 70 with cookie 9.
            doc.fileId = info.fileId;
            if (doc.md5.IsEmpty() && !info.md5.IsEmpty())
                doc.md5 = info.md5;
        } else if (!doc.md5.IsEmpty() && doc.md5 == info.md5) {
            // Same content under new keys: both id and cookie are replaced, so later lookups must
            // use the new pair.
            doc.fileId = info.fileId;
            doc.cookie = info.cookie;
        } else {
            continue;
        }
        taken = &doc;
        break;
    }
    // For an existing entry the size is refreshed on every match, while its name and owner stay as
    // first added.
    if (taken)
        taken->size = info.size;
    else
        m_documents.push_back(info);
    CLogger::instance().logf(L"@@:add file, file_name(%s), id=%I64u, cookie=%lu, md5(%s), owner=%lu, existed=%d",
                             info.name.GetString(), (unsigned long long)info.fileId, (unsigned long)info.cookie,
                             info.md5.GetString(), (unsigned long)info.owner, taken ? 1 : 0);
}

// Copies the first match into out, which is left untouched when nothing matches.
bool CDocFileManager::queryFile(std::uint64_t fileId, std::uint32_t cookie, DocFileInfo &out)
{
    std::lock_guard<std::recursive_mutex> lock(m_documentLock);
    CLogger::instance().logf(L"@@:query file info, id=%I64u, cookie=%lu", (unsigned long long)fileId,
                             (unsigned long)cookie);
    const DocFileInfo *found = nullptr;
    for (const DocFileInfo &doc : m_documents) {
        // Each entry is logged, so the loop runs on after a match instead of breaking; the !found
        // test keeps the first one.
        CLogger::instance().logf(L"@@:file_name(%s), id=%I64u, cookie=%lu, md5(%s), owner=%lu", doc.name.GetString(),
                                 (unsigned long long)doc.fileId, (unsigned long)doc.cookie, doc.md5.GetString(),
                                 (unsigned long)doc.owner);
        if (!found && matchesIdOrCookie(doc, fileId, cookie))
            found = &doc;
    }
    if (found)
        out = *found;
    return found != nullptr;
}

bool CDocFileManager::listFiles(std::vector<DocFileBrief> &out)
{
    std::lock_guard<std::recursive_mutex> lock(m_documentLock);
    for (const DocFileInfo &doc : m_documents)
        out.push_back(DocFileBrief{doc.fileId, doc.cookie, doc.name});
    // Entries are appended to what out already holds, so the result is true for a non-empty out
    // even if there are no documents. Pass an empty vector to learn whether any exist.
    return !out.empty();
}

void CDocFileManager::removeFile(const DocFileInfo &info)
{
    std::lock_guard<std::recursive_mutex> lock(m_documentLock);
    for (auto it = m_documents.begin(); it != m_documents.end(); ++it) {
        // Any one of id, cookie or md5 is enough, and only the first match goes. Returning right
        // after erase matters, as the iterator is no longer valid.
        if (matchesIdOrCookie(*it, info.fileId, info.cookie) || (!it->md5.IsEmpty() && it->md5 == info.md5)) {
            m_documents.erase(it);
            return;
        }
    }
}

void CDocFileManager::setFileState(std::uint64_t fileId, std::uint32_t cookie, std::uint8_t state, std::uint16_t extra)
{
    std::lock_guard<std::recursive_mutex> lock(m_documentLock);
    for (DocFileInfo &doc : m_documents) {
        if (matchesIdOrCookie(doc, fileId, cookie)) {
            doc.state = state;
            doc.extra = extra;
            // The entry may have been found by its cookie while its own id was still 0; in state 4
            // it takes the id passed in, so later calls that look by id alone, such as setPages,
            // can find it.
            if (state == 4)
                doc.fileId = fileId;
            return;
        }
    }
}

void CDocFileManager::setCurrentPage(std::uint64_t fileId, std::uint16_t page)
{
    // Id 0 is no id (an upload still waiting for its own): it names no document.
    if (!page || !fileId)
        return;
    std::lock_guard<std::recursive_mutex> lock(m_documentLock);
    for (DocFileInfo &doc : m_documents) {
        if (doc.fileId == fileId) {
            // Pages count from 1, and a page beyond the count is ignored: with 12 pages, 12 is
            // accepted and 13 leaves the current page as it was.
            if (page <= doc.pages.count)
                doc.pages.current = page;
            return;
        }
    }
}

// Stores the unpacked pages and marks the document kUnpacked in one step under the lock. Owner 0
// and an empty md5 mean "leave as is", which is how finishTransfer calls it. An id not in the list
// changes nothing.
void CDocFileManager::setPages(std::uint64_t fileId, std::uint32_t owner, const CString &md5, const DocPages &pages)
{
    if (!fileId)
        return; // no id names no document
    std::lock_guard<std::recursive_mutex> lock(m_documentLock);
    for (DocFileInfo &doc : m_documents) {
        if (doc.fileId == fileId) {
            doc.state = kUnpacked;
            doc.pages = pages;
            if (owner && owner != doc.owner)
                doc.owner = owner;
            if (!md5.IsEmpty() && md5 != doc.md5)
                doc.md5 = md5;
            return;
        }
    }
}

// Answers whether a new fetch should be started: first from the document's own state, then from
// work already running for it. With neither an id nor an md5 there is nothing to compare, so the
// answer is yes.
bool CDocFileManager::needsFetch(std::uint64_t fileId, const CString &md5, bool forDownload)
{
    if (!fileId && md5.IsEmpty())
        return true;
    {
        std::lock_guard<std::recursive_mutex> lock(m_documentLock);
        for (const DocFileInfo &doc : m_documents) {
            if (!((doc.fileId && doc.fileId == fileId) || (!doc.md5.IsEmpty() && doc.md5 == md5)))
                continue;
            // kUnpacked alone is not enough: without a count, a current page and paths there is
            // nothing to show, so the checks go on.
            if (doc.state == kUnpacked && doc.pages.count && doc.pages.current && !doc.pages.paths.empty())
                return false;
            CLogger::instance().logf(
                L"Infor : Is file translated, file_id(%I64u), file_state(%d), owner_id(%u), cookie_id(%u), md5(%s)",
                (unsigned long long)doc.fileId, int(doc.state), doc.owner, doc.cookie, doc.md5.GetString());
            // State 4 stops a fetch only when forDownload is false; states 2 and 7 stop it in both
            // cases.
            if (doc.state == 2 || doc.state == 7 || (doc.state == 4 && !forDownload))
                return false;
            // Only the first matching document is judged. Leaving the loop does not yet mean yes,
            // as the running work is still to be checked.
            break;
        }
    }
    {
        std::lock_guard<std::recursive_mutex> lock(m_downloadLock);
        // Downloads are compared by id alone, the transfer tasks below by id or md5.
        for (const auto &download : m_downloads)
            if (download->fileId() == fileId)
                return false;
    }
    std::lock_guard<std::recursive_mutex> lock(m_transferLock);
    for (const auto &task : m_transfers) {
        if ((task->fileId() && task->fileId() == fileId) || (!task->digest().IsEmpty() && task->digest() == md5))
            return false;
    }
    return true;
}

bool CDocFileManager::isUploading(std::uint64_t fileId, const CString &md5)
{
    std::lock_guard<std::recursive_mutex> lock(m_transferLock);
    for (const auto &task : m_transfers) {
        // The first task that matches decides, so a matching download task gives false without
        // looking further.
        if ((task->fileId() && task->fileId() == fileId) || (!task->digest().IsEmpty() && task->digest() == md5))
            return task->isUpload();
    }
    return false;
}

bool CDocFileManager::startTransfer(const FileTransRequest &request, bool upload)
{
    // Up to three tries, each with a fresh task, so nothing left by a failed start carries over.
    // The lock is taken only once a start has succeeded, so other threads are not held up by it
    // and the list receives started tasks only.
    for (int attempt = 0; attempt < 3; ++attempt) {
        auto task = std::make_unique<CFileTransTask>();
        if (upload ? task->startUpload(request) : task->startDownload(request)) {
            std::lock_guard<std::recursive_mutex> lock(m_transferLock);
            m_transfers.push_back(std::move(task));
            return true;
        }
    }
    return false;
}

bool CDocFileManager::startHttpDownload(const FileDownloadRequest &request, const std::vector<FileServerEntry> &servers,
                                        int waitMs)
{
    auto download = std::make_unique<CHttpFileDownload>();
    // Prepare must succeed before start, and there is one attempt only. On failure the download is
    // destroyed here and never enters the list.
    if (!download->prepare(request, servers, waitMs))
        return false;
    if (!download->start())
        return false;
    std::lock_guard<std::recursive_mutex> lock(m_downloadLock);
    m_downloads.push_back(std::move(download));
    return true;
}

// Removes the task from the list and hands ownership to the caller, or returns null.
std::unique_ptr<CFileTransTask> CDocFileManager::takeTransfer(std::uint64_t fileId, std::uint32_t cookie)
{
    std::lock_guard<std::recursive_mutex> lock(m_transferLock);
    for (auto it = m_transfers.begin(); it != m_transfers.end(); ++it) {
        // The cookie counts only while the task has no id. A task with id 70 and cookie 9 is not
        // found by (0, 9), but one with id 0 and cookie 9 is.
        const bool match = (*it)->fileId() ? (*it)->fileId() == fileId : (cookie && (*it)->cookie() == cookie);
        if (match) {
            std::unique_ptr<CFileTransTask> task = std::move(*it);
            m_transfers.erase(it);
            return task;
        }
    }
    return nullptr;
}

// With a window and a timer id the task is stopped and parked in m_finished, to be destroyed later
// by clearFinished. Without them it is destroyed as the parameter goes out of scope.
void CDocFileManager::keepOrDelete(std::unique_ptr<CFileTransTask> task, HWND window, UINT_PTR timerId, UINT delayMs)
{
    if (!task)
        return;
    if (window && timerId) {
        task->stop();
        {
            std::lock_guard<std::recursive_mutex> lock(m_transferLock);
            m_finished.push_back(std::move(task));
        }
        // Set after the task is parked, so it is already in m_finished when the timer fires.
        SetTimer(window, timerId, delayMs, nullptr);
    }
}

// Takes the finished work for this id out of its list, downloads first, then unpacks what it
// fetched. The cookie serves only to find the document when unpacking fails.
bool CDocFileManager::finishTransfer(std::uint64_t fileId, std::uint32_t cookie, HWND window, UINT_PTR timerId,
                                     UINT delayMs)
{
    if (!fileId)
        return false;
    CString path;
    bool found = false;
    {
        // Declared before the lock, so it is destroyed after the lock is released: ending the
        // download does not block other users of the list.
        std::unique_ptr<CHttpFileDownload> done;
        std::lock_guard<std::recursive_mutex> lock(m_downloadLock);
        for (auto it = m_downloads.begin(); it != m_downloads.end(); ++it) {
            if ((*it)->fileId() == fileId) {
                path = (*it)->filePath();
                done = std::move(*it);
                m_downloads.erase(it);
                found = true;
                break;
            }
        }
    }
    if (!found) {
        std::unique_ptr<CFileTransTask> task = takeTransfer(fileId, 0);
        if (!task)
            return false;
        // The path must be read before the task is moved away on the next line.
        path = task->downloadedPath(fileId);
        keepOrDelete(std::move(task), window, timerId, delayMs);
    }
    // No path means there is nothing to unpack, which counts as success and leaves the document's
    // state alone.
    if (path.IsEmpty())
        return true;
    DocPages pages;
    // A package with zero slides unpacks successfully with count 0 and current 1, so the count is
    // tested here too and such a package ends as kUnpackFailed.
    if (unpackPackage(pages, path, CString()) && pages.count && pages.current) {
        setPages(fileId, 0, CString(), pages);
        return true;
    }
    setFileState(fileId, cookie, kUnpackFailed, 0);
    return false;
}

void CDocFileManager::cancelTransfer(std::uint64_t fileId, std::uint32_t cookie, HWND window, UINT_PTR timerId,
                                     UINT delayMs)
{
    {
        std::unique_ptr<CHttpFileDownload> done;
        std::lock_guard<std::recursive_mutex> lock(m_downloadLock);
        for (auto it = m_downloads.begin(); it != m_downloads.end(); ++it) {
            if ((*it)->fileId() == fileId) {
                done = std::move(*it);
                m_downloads.erase(it);
                // The return releases the lock first and then destroys the download, because of
                // the order in which the two are declared. The document's entry is not changed by
                // a cancel.
                return;
            }
        }
    }
    keepOrDelete(takeTransfer(fileId, cookie), window, timerId, delayMs);
}

int CDocFileManager::clearFinished()
{
    std::lock_guard<std::recursive_mutex> lock(m_transferLock);
    const int count = int(m_finished.size());
    m_finished.clear();
    return count;
}

// Each block lets go of its lock before the next is taken, which keeps the rule that no two are
// held together.
void CDocFileManager::clearAll()
{
    {
        std::lock_guard<std::recursive_mutex> lock(m_downloadLock);
        m_downloads.clear();
    }
    {
        std::lock_guard<std::recursive_mutex> lock(m_transferLock);
        m_transfers.clear();
        m_finished.clear();
    }
    std::lock_guard<std::recursive_mutex> lock(m_documentLock);
    m_documents.clear();
}

// Reads "tql", a 4-byte header length, a 2-byte slide count, a name, then for each slide a 4-byte
// size, a 2-byte index and the image bytes. It is all or nothing: pages is filled only if every
// slide was written, and is otherwise empty. Files already written stay on disk.
bool CDocFileManager::unpackPackage(DocPages &pages, const CString &packagePath, const CString &outputFolder)
{
    pages = DocPages();
    CLogger &log = CLogger::instance();
    const QString path = packagePath.toQString();
    if (!QFile::exists(path)) {
        log.logf(L"Error : Unzip TQL file, but the file is not exsited(%s)!", packagePath.GetString());
        return false;
    }
    FILE *file = std::fopen(QFile::encodeName(path).constData(), "rb");
    if (!file) {
        log.logf(L"Error : Unzip TQL file, open file(%s) failed, err=%d", packagePath.GetString(), errno);
        return false;
    }
    // Closes the package on every return below.
    struct Closer { FILE *f; ~Closer() { std::fclose(f); } } closer{file};
    char magic[3];
    if (std::fread(magic, 1, 3, file) != 3) {
        log.logf(L"Error : Unzip TQL file(%s), read first three fixed bytes failed!", packagePath.GetString());
        return false;
    }
    if (std::memcmp(magic, "tql", 3) != 0) {
        log.logf(L"Error : Unzip TQL file(%s), but this file is not TQL file format", packagePath.GetString());
        return false;
    }
    std::uint64_t headerLength = 0;
    if (!readLE(file, headerLength, 4)) {
        log.logf(L"Error : Unzip TQL file(%s), read header length value failed", packagePath.GetString());
        return false;
    }
    std::uint64_t countValue = 0;
    if (!readLE(file, countValue, 2)) {
        log.logf(L"Error : Unzip TQL file(%s), read slide count failed", packagePath.GetString());
        return false;
    }
    // The count is a signed 16-bit value: FF FF becomes -1 and is refused below, and the largest
    // accepted is 32767.
    const int count = std::int16_t(std::uint16_t(countValue));
    // A header shorter than its own fixed part is no package; a negative slide count is refused
    // here with a log line, where the slide loop would read nothing and fail without one.
    if (headerLength < 6 || count < 0) {
        log.logf(L"Error : Unzip TQL file(%s), but this file is not TQL file format", packagePath.GetString());
        return false;
    }
    if (headerLength > 6) {
        // The name is not used: it is read through in pieces, so its length costs no memory.
        char piece[4096];
        // The header length covers its own four bytes and the two of the count, but not the magic:
        // a length of 20 leaves 14 bytes of name to pass over.
        for (std::uint64_t left = headerLength - 6; left > 0;) {
            const size_t want = size_t(std::min<std::uint64_t>(left, sizeof piece));
            const size_t got = std::fread(piece, 1, want, file);
            left -= got;
            if (got < want) {
                if (std::ferror(file))
                    log.logf(L"Error : Unzip TQL file(%s), read file name failed", packagePath.GetString());
                return false;
            }
        }
    }
    // Without a given folder the images go beside the package: a.tql is unpacked into a.tql_p.
    const QString folder = outputFolder.IsEmpty() ? path + "_p" : outputFolder.toQString();
    QDir().mkpath(folder);
    // End of file is flagged only once a read has run past the end, so a package cut off right
    // after a slide still enters the loop and fails at the size read.
    for (int slide = 1; slide <= count && !std::feof(file); ++slide) {
        std::uint64_t size = 0;
        std::uint64_t index = 0;
        if (!readLE(file, size, 4)) {
            log.logf(L"Error : Unzip TQL file(%s), read slide picture size failed", packagePath.GetString());
            break;
        }
        if (!readLE(file, index, 2)) {
            log.logf(L"Error : Unzip TQL file(%s), read slide picture index failed", packagePath.GetString());
            break;
        }
        CString slidePath;
        // The number in the name comes from the package, not from the loop, while paths keeps the
        // order in which slides are stored.
        slidePath.Format(L"%s/Slide%d.jpg", folder.toStdWString().c_str(), int(index));
        FILE *out = std::fopen(QFile::encodeName(slidePath.toQString()).constData(), "wb");
        if (!out) {
            log.logf(L"Error : Unzip TQL file, open slide file(%s) failed, err=%d", slidePath.GetString(), errno);
            break;
        }
        char buffer[4096];
        std::uint64_t left = size;
        bool failed = false;
        // Copies in pieces: 10000 bytes go as 4096, 4096 and 1808. A size of 0 skips the loop and
        // gives an empty file that still counts as a slide.
        while (left) {
            const size_t n = std::fread(buffer, 1, size_t(std::min<std::uint64_t>(left, sizeof buffer)), file);
            if (!n) {
                if (std::ferror(file))
                    log.write(L"Error : Unzip TQL file, read slide file data failed");
                break;
            }
            if (std::fwrite(buffer, 1, n, out) != n) {
                log.write(L"Error : Unzip TQL file, write slide file data failed");
                failed = true;
                break;
            }
            left -= n;
        }
        std::fclose(out);
        // A non-zero left means the package ended inside this image. The test comes after fclose
        // so the output is closed in either case.
        if (failed || left)
            break;
        ++pages.count;
        pages.paths.push_back(slidePath);
    }
    // Each break above leaves fewer slides than announced, so this one comparison catches them
    // all.
    if (pages.count == count) {
        pages.current = 1;
        return true;
    }
    pages = DocPages();
    return false;
}

} // namespace tessaly
