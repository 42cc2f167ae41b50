// The classic window's documents: announced and listed files of the room, the file servers, the
// package download over HTTP with the file server's transfer as fallback, packages reused from
// disk, uploads, and the states the document tabs show.
#include "CMainWnd.h"
#include "PicturePackage.h"

#include "app/CGlobalContext.h"
#include "common/CLogger.h"
#include "common/JsonHelper.h"
#include "common/MD5.h"
#include "common/Utilities.h"
#include "controls/CTabWnd.h"
#include "docs/CDocFileManager.h"
#include "http/CHttpRequest.h"
#include "store/CSqliteMgr.h"

#include "duilib/WinImplBase.h"
#include "mfc/FileDialog.h"
#include "win/WinUser.h"

#include <QDir>
#include <QFileInfo>

#include <chrono>
#include <fstream>
#include <thread>

namespace tessaly {

namespace {

// A file announced while its own upload runs is asked about again, but not for ever.
constexpr int kMaxUploadWaits = 100;

// The 2062 record: what the file server's transfer reported, posted from its thread.
struct FileTransferNotice
{
    // Nonzero while sending, 0 while receiving; onFileTransfer picks the tab state and the ending
    // of the transfer by it.
    std::uint8_t upload = 0;
    std::uint64_t fileId = 0;
    // Names an upload in the manager and the tabs; onFileTransfer takes only its low 32 bits,
    // which is the width of the cookies made for uploads here.
    std::uint64_t cookie = 0;
    // 1 is progress, 2 a failed send, 3 a failed receive; onFileTransfer logs other values and
    // ends the transfer.
    std::uint16_t status = 0;
    // Read with status 1: below 100 is progress, exactly 100 is the end, and more than 100 is
    // logged and dropped.
    std::uint16_t percent = 0;
    std::uint16_t error = 0;
    std::uint16_t speed = 0;
};

// The high half is widened before the shift, as a 32-bit value cannot be shifted by 32. With
// sizeHigh 1 and sizeLow 5 the size is 4294967301.
std::uint64_t fileSizeOf(const FileRecord &record)
{
    return std::uint64_t(record.sizeLow) | (std::uint64_t(record.sizeHigh) << 32);
}

// Hashes the file's bytes as they lie on disk; binary mode keeps Windows from translating line
// ends, which would change the digest. A file that cannot be opened gives an empty string, so
// callers must not take an empty result for a digest.
CString packageMd5(const CString &path)
{
    std::ifstream stream(path.toQString().toStdString(), std::ios::binary);
    if (!stream.good())
        return CString();
    MD5 digest(stream);
    return CString(QString::fromStdString(digest.hexDigest()));
}

// A package is stored under its decimal id with no extension: id 1234 gives "1234" in the folder.
// The announced name never enters the path, so neither equal names nor characters unfit for a file
// name matter.
CString packagePath(const CString &folder, std::uint64_t fileId)
{
    return CString(QDir(folder.toQString()).filePath(QString::number(fileId)));
}

} // namespace

// Only builds the path, with its trailing slash; addAnnouncedFile and OnUploadImages create the
// folder before they use it. deleteUploadedPackage compares against this same text to tell whether
// a document belongs to the folder.
CString CMainWnd::downloadFolder()
{
    return CString(getAppDataDir().c_str()) + L"DownloadFiles/";
}

// Static, because the transfer takes a plain function; the window comes back through the user
// pointer. It touches neither documents nor tabs: it copies the values into a notice and posts it,
// so that onFileTransfer does the work on the window's thread.
void CMainWnd::OnFileTransferCallback(std::uint8_t upload, std::uint32_t fileIdLow, std::uint32_t fileIdHigh,
                                      std::uint16_t status, std::uint16_t percent, std::uint16_t error,
                                      std::uint16_t speed, std::uint32_t cookieLow, std::uint32_t cookieHigh, void *user)
{
    auto *window = static_cast<CMainWnd *>(user);
    if (!window) {
        CLogger::instance().logf(L"Error : tcp file transger callback,,caller is null");
        return;
    }
    auto *notice = new FileTransferNotice;
    notice->upload = upload;
    // The id arrives in two halves: low 7 and high 1 make 4294967303. The cookie is joined in the
    // same way.
    notice->fileId = std::uint64_t(fileIdLow) | (std::uint64_t(fileIdHigh) << 32);
    notice->cookie = std::uint64_t(cookieLow) | (std::uint64_t(cookieHigh) << 32);
    notice->status = status;
    notice->percent = percent;
    notice->error = error;
    notice->speed = speed;
    CLogger::instance().logf(L"Infor : tcp file transfer callback, upload(%d), fileid(%I64u), cookie(%I64u), flag=%d, progress=%d",
                             int(upload), static_cast<unsigned long long>(notice->fileId),
                             static_cast<unsigned long long>(notice->cookie), int(status), int(percent));
    // A successful post hands the notice to onFileTransfer, which frees it; only a failed post
    // leaves it to be freed here. After the post it must not be touched, as the window may already
    // have deleted it.
    if (!::PostMessageW(window->GetHWND(), 2062, 0, LPARAM(notice)))
        delete notice;
}

CTabWnd *CMainWnd::docTabWindow()
{
    // Made with the window when the skin has the document area.
    return tabWindow();
}

// Keeps the manager's record and the tab in step, so a state change should go through here rather
// than to one of them. Downloads over HTTP pass cookie 0 and are found by file id. Without a tab
// window only the manager is updated.
void CMainWnd::setDocState(std::uint64_t fileId, std::uint32_t cookie, std::uint8_t state, int progress)
{
    CDocFileManager::instance().setFileState(fileId, cookie, state, std::uint16_t(progress));
    if (CTabWnd *tabs = docTabWindow())
        tabs->setDocStatus(fileId, state, float(progress), cookie);
}

// Shows the pages the manager already holds, so it comes after openLocalPackage or a successful
// finishTransfer. An id the manager does not know changes nothing.
void CMainWnd::showDocPages(std::uint64_t fileId, int progress)
{
    DocFileInfo doc;
    if (!CDocFileManager::instance().queryFile(fileId, 0, doc))
        return;
    if (CTabWnd *tabs = docTabWindow()) {
        tabs->setDocStatus(fileId, CDocFileManager::kUnpacked, float(progress), 0);
        tabs->openDocPages(fileId, doc.pages);
    }
}

// Writes what openLocalPackage reads in a later run: the slide paths, and the MD5 of the package
// on disk, which decides whether it may be unpacked again. The digest is computed from the file
// itself, not taken from the announcement. Call it only after the package has been unpacked, or
// there are no pages to store.
void CMainWnd::storeDocPages(std::uint64_t fileId)
{
    DocFileInfo doc;
    if (!CDocFileManager::instance().queryFile(fileId, 0, doc))
        return;
    PPTInfo slides;
    slides.totalPage = doc.pages.count;
    slides.curPage = doc.pages.current;
    slides.pages = doc.pages.paths;
    const std::uint32_t roomId = CGlobalContext::instance()->roomId();
    IDBMgr *store = CSqliteMgr::instance();
    store->SavePPTInfo(slides, fileId, roomId, CString());
    store->SaveTqlInfo(fileId, packageMd5(packagePath(doc.folder, fileId)), roomId);
}

// Tries to serve a document without a download. True means the manager has been given the pages
// and showDocPages can follow; false means the caller must fetch the package. The file has to be
// in the manager first, which is why both callers run addAnnouncedFile before it.
bool CMainWnd::openLocalPackage(std::uint32_t owner, std::uint64_t fileId, const CString &md5)
{
    PPTInfo slides;
    // A stored list whose count differs from its paths, say 12 pages with 11 paths, is not used;
    // the package on disk is then left as it is.
    if (!CSqliteMgr::instance()->GetPPTInfo(slides, fileId) || slides.totalPage != slides.pages.size())
        return false;
    for (const CString &picture : slides.pages) {
        if (QFileInfo::exists(picture.toQString()))
            continue;
        // A slide is gone: the package is unpacked again when it is the one stored for the
        // file, else deleted so that the caller fetches it.
        // Slides are unpacked into "<package>_p" beside the package.
        const QString folder = QFileInfo(picture.toQString()).absolutePath();
        // The package's path is derived from the slide's folder: a slide in "DownloadFiles/1234_p"
        // loses the two characters "_p" and leads to "DownloadFiles/1234". In a folder without
        // that ending the package is looked for by its id inside the folder.
        const CString package(folder.endsWith(QLatin1String("_p")) ? folder.left(folder.size() - 2)
                                                                    : QDir(folder).filePath(QString::number(fileId)));
        CString stored;
        // Existence is tested first so that no missing file is hashed. The digests are hex text,
        // so case is ignored. An unreadable package has an empty digest and cannot match, since
        // the stored one must not be empty.
        if (QFileInfo::exists(package.toQString()) && CSqliteMgr::instance()->GetTqlMd5(stored, fileId)
            && !stored.IsEmpty() && stored.CompareNoCase(packageMd5(package)) == 0) {
            DocPages pages;
            // An unpacking that yields no pages counts as failed and falls through to the deletion
            // below.
            if (CDocFileManager::unpackPackage(pages, package, CString()) && pages.count) {
                CDocFileManager::instance().setPages(fileId, owner, md5, pages);
                return true;
            }
        }
        QFile::remove(package.toQString());
        return false;
    }
    DocPages pages;
    pages.count = slides.totalPage;
    // A stored current page of 0 becomes 1, so the document opens at its first page; other values
    // are kept.
    pages.current = slides.curPage ? slides.curPage : 1;
    pages.paths = slides.pages;
    CDocFileManager::instance().setPages(fileId, owner, md5, pages);
    return true;
}

// Refills m_fileServers and blocks until the web host has answered or three tries have failed. It
// returns 0 once the list has been read, -1 without an answer, -2 for a status other than 200, -3
// for an empty body and -4 for JSON of another shape. The callers here ignore the code and go by
// the list, which may be empty even after 0 when no entry was usable.
int CMainWnd::requestDocServer()
{
    CLogger &log = CLogger::instance();
    CGlobalContext *context = CGlobalContext::instance();
    // Cleared before the request, so a failure leaves the list empty and the next startDocDownload
    // asks again.
    m_fileServers.clear();
    CString url;
    url.Format(L"http://%s:%d/ajax/live/getDocServer", context->webHost().GetString(), int(context->webPort()));
    CHttpRequest request;
    bool answered = false;
    // Only a missing answer is tried again; status and body are looked at after the loop, so an
    // answer that fails those checks is not requested a second time.
    for (int attempt = 0; attempt < 3 && !answered; ++attempt)
        answered = request.get(url, CString());
    if (!answered) {
        log.logf(L"Error : Request for HTTP file server Failed. Error = %d, url = %s", request.errorNumber(), url.GetString());
        return -1;
    }
    if (request.statusCode() != 200) {
        log.logf(L"Error : Request for HTTP file server, but the http status = %d, url = %s", request.statusCode(),
                 url.GetString());
        return -2;
    }
    const std::string body = request.responseBody();
    if (body.empty()) {
        log.logf(L"Error : Request for HTTP file server, but the http body is empty. url = %s", url.GetString());
        return -3;
    }
    const std::unique_ptr<Json::Value> reply = JsonHelper::parse(unescapeJsonReply(body));
    if (!reply)
        return -4;
    bool success = false;
    if (!JsonHelper::getBool(*reply, L"success", success)) {
        log.logf(L"Error : Request for HTTP file server, response failed. url = %s", url.GetString());
        return -4;
    }
    JsonArray address;
    if (!JsonHelper::getValue(*reply, L"address", address) || !address.value.isObject()) {
        log.logf(L"Error : Request for HTTP file server, get subnode \"address\" failed. url = %s", url.GetString());
        return -4;
    }
    JsonArray list;
    if (!JsonHelper::getValue(address.value, L"list", list) || !list.value.isArray()) {
        log.logf(L"Error : Request for HTTP file server, get list failed. url = %s", url.GetString());
        return -4;
    }
    const int count = JsonHelper::arraySize(list);
    // An entry that lacks its port, ip or domain is logged and skipped; the others still count.
    for (int i = 0; i < count; ++i) {
        JsonArray item;
        if (!JsonHelper::arrayAt(list, i, item) || !item.value.isObject()) {
            log.logf(L"Error : Request for HTTP file server, get list item(%d) failed. url = %s", i, url.GetString());
            continue;
        }
        std::wstring port, ip, domain;
        if (!JsonHelper::getString(item.value, L"port", port)) {
            log.logf(L"Error : Request for HTTP file server, get list item(%d) \"port\" value failed. url = %s", i,
                     url.GetString());
            continue;
        }
        if (!JsonHelper::getString(item.value, L"ip", ip)) {
            log.logf(L"Error : Request for HTTP file server, get list item(%d) \"ip\" value failed. url = %s", i,
                     url.GetString());
            continue;
        }
        if (!JsonHelper::getString(item.value, L"domain", domain)) {
            log.logf(L"Error : Request for HTTP file server, get list item(%d) \"domain\" value failed. url = %s", i,
                     url.GetString());
            continue;
        }
        FileServerEntry entry;
        entry.hostText = CString(domain.c_str());
        entry.address = CString(ip.c_str());
        // The port comes as text, and toInt gives 0 for text that is no number. "8080" is kept,
        // while "abc", "0" and "70000" all become 80; the range check precedes the cast, which
        // would otherwise wrap 70000 to 4464.
        const int number = QString::fromStdWString(port).toInt();
        entry.port = std::uint16_t(number > 0 && number < 65536 ? number : 80);
        m_fileServers.push_back(entry);
    }
    return 0;
}

// Prefers HTTP and falls back to the file server's transfer when HTTP does not start. True only
// says that one of them has started; the outcome arrives later by message. On false nothing is
// running, and the callers report it with postDocError.
bool CMainWnd::startDocDownload(const DocFileInfo &doc, int delayMs)
{
    CDocFileManager &manager = CDocFileManager::instance();
    if (m_fileServers.empty())
        requestDocServer();
    FileDownloadRequest http;
    http.window = m_hWnd;
    http.message = 2026;
    http.expectedSize = doc.size;
    http.packageId = doc.fileId;
    http.name = doc.name;
    http.folder = doc.folder;
    if (manager.startHttpDownload(http, m_fileServers, delayMs))
        return true;
    return startDocTransfer(doc);
}

// Also the second attempt after an HTTP download that failed midway. The false passed to
// startTransfer asks for a download; uploads pass true. The callback gets this window as a raw
// pointer, so the window must outlive every report of the transfer.
bool CMainWnd::startDocTransfer(const DocFileInfo &doc)
{
    FileTransRequest tcp;
    tcp.folder = doc.folder;
    tcp.fileSize = doc.size;
    tcp.fileId = doc.fileId;
    tcp.name = doc.name;
    tcp.digest = doc.md5;
    tcp.notify = &CMainWnd::OnFileTransferCallback;
    tcp.user = this;
    return CDocFileManager::instance().startTransfer(tcp, false);
}

// Records the file before anything is fetched, because openLocalPackage, showDocPages and the
// result handlers all find it in the manager by its id. The folder is created here, so a download
// can write into it at once.
DocFileInfo CMainWnd::addAnnouncedFile(const FileRecord &record)
{
    DocFileInfo doc;
    doc.fileId = record.fileId;
    doc.name = record.name;
    doc.size = fileSizeOf(record);
    doc.owner = record.ownerId;
    doc.md5 = record.md5;
    doc.folder = downloadFolder();
    QDir().mkpath(doc.folder.toQString());
    CDocFileManager::instance().addFile(doc);
    return doc;
}

// The id travels as a heap copy because an LPARAM has only 32 bits in a 32-bit build. The copy
// belongs to the handler of 2033 once the post succeeds and is freed here only when it fails.
void CMainWnd::postDocError(std::uint64_t fileId)
{
    auto *id = new std::uint64_t(fileId);
    if (!::PostMessageW(m_hWnd, 2033, 1, LPARAM(id)))
        delete id;
}

// A negative result is a failed conversion, a positive one is ignored, and 0 means that the file
// can be fetched. A file still needed is taken from disk or downloaded; one whose own upload is
// still running is announced again by a new post. The record stays the dispatcher's and must not
// be freed or kept here.
void CMainWnd::onFileInfo(WPARAM wParam, LPARAM lParam)
{
    const auto *record = reinterpret_cast<const FileRecord *>(lParam);
    if (!record)
        return;
    CLogger &log = CLogger::instance();
    CDocFileManager &manager = CDocFileManager::instance();
    const unsigned long long id = record->fileId;
    // The file's name is only shown and logged; its files are named by its id, and id 0 names none.
    if (!record->fileId) {
        log.logf(L"Error : file record without id dropped, file(%s)", record->name.GetString());
        return;
    }
    if (record->result < 0) {
        // Result -1, which the log calls an encrypted file, gives state 6; other negative results
        // give 5.
        const std::uint8_t state = record->result == -1 ? 6 : 5;
        if (record->result == -1)
            log.logf(L"Error : file converted failed, file is encryped file, file(%s), id=%I64u, error code = %d",
                     record->name.GetString(), id, record->result);
        else
            log.logf(L"Error : file converted failed, file(%s), id=%I64u, error code = %d", record->name.GetString(), id,
                     record->result);
        setDocState(record->fileId, 0, state, 0);
        return;
    }
    if (record->result > 0)
        return;
    DWORD delay = 0;
    // The user's own files already got their tab when the upload was chosen, so only those of
    // others get one here, and only those are delayed.
    if (record->ownerId != CGlobalContext::instance()->userId()) {
        if (CTabWnd *tabs = docTabWindow())
            tabs->addPptTab(record->fileId, 0, record->name.toQString());
        // One second, plus one for each full 4 MiB: 10 MiB shifted right by 22 is 2, so the wait
        // is 3000 ms, and a file below 4 MiB waits 1000 ms.
        delay = DWORD(((fileSizeOf(*record) >> 22) + 1) * 1000);
        log.logf(L"Infor : Http download file [%s], file_id[%I64u], cookie_id[%u], delay time : %lu ms",
                 record->name.GetString(), id, record->ownerId, static_cast<unsigned long>(delay));
    }
    if (manager.needsFetch(record->fileId, record->md5, true)) {
        const DocFileInfo doc = addAnnouncedFile(*record);
        if (openLocalPackage(record->ownerId, record->fileId, record->md5)) {
            showDocPages(record->fileId, 100);
        } else if (!startDocDownload(doc, int(delay))) {
            postDocError(record->fileId);
            log.logf(L"Error : file available, start download file failed, file(%s), file id = %I64u",
                     record->name.GetString(), id);
        }
        return;
    }
    if (!manager.isUploading(record->fileId, record->md5))
        return;
    // wParam counts the rounds, each repost passing one more. With 10 ms of sleep per round, a
    // count from 0 to the limit of 100 lasts at least a second.
    const int tries = int(wParam);
    if (tries >= kMaxUploadWaits) {
        log.logf(L"Error : file still uploading after %d announcements, dropped. dwFileID(%I64u), MD5(%s)", tries, id,
                 record->md5.GetString());
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The dispatch frees this record; the next round gets a copy.
    auto *again = new FileRecord(*record);
    // Posting again instead of looping here lets the window handle its other messages in between,
    // among them the 2062 notices by which the running upload reports its end.
    if (!::PostMessageW(m_hWnd, WM_USER_FILE_INFO, WPARAM(tries + 1), LPARAM(again)))
        delete again;
    log.logf(L"Warning : when file availabe to download, the file still in uploading status. dwFileID(%I64u), MD5(%s), "
             L"owner_id(%u), try times(%d)",
             id, record->md5.GetString(), record->ownerId, tries);
}

void CMainWnd::onFileList(WPARAM, LPARAM lParam)
{
    // Set before the list is looked at, so that a null or empty list also counts as an answer.
    m_flags |= FilesAnswered;
    const auto *list = reinterpret_cast<const std::vector<FileRecord> *>(lParam);
    if (!list)
        return;
    CDocFileManager &manager = CDocFileManager::instance();
    // The servers are asked for once ahead of the loop rather than at the first file; while the
    // list stays empty, startDocDownload asks again for each file.
    if (!list->empty() && m_fileServers.empty())
        requestDocServer();
    for (const FileRecord &record : *list) {
        // Records without an id and files the manager no longer needs are passed over without a
        // tab. Unlike an announcement, a listed file gets its tab whoever owns it, and its
        // download starts without delay.
        if (!record.fileId || !manager.needsFetch(record.fileId, record.md5, true))
            continue;
        if (CTabWnd *tabs = docTabWindow())
            tabs->addPptTab(record.fileId, 0, record.name.toQString());
        const DocFileInfo doc = addAnnouncedFile(record);
        if (openLocalPackage(record.ownerId, record.fileId, record.md5)) {
            showDocPages(record.fileId, 100);
        } else if (!startDocDownload(doc, 0)) {
            postDocError(record.fileId);
            CLogger::instance().logf(L"Error : query file, start download file failed, file : %s, file id = %I64u",
                                     record.name.GetString(), static_cast<unsigned long long>(record.fileId));
        }
    }
}

// Takes over the report and frees it on every path. State 1 is a finished download, 2 is progress,
// and the rest are failures, after which the file server's transfer is tried.
void CMainWnd::onHttpDownloadResult(WPARAM, LPARAM lParam)
{
    std::unique_ptr<FileDownloadReport> report(reinterpret_cast<FileDownloadReport *>(lParam));
    if (!report)
        return;
    CLogger &log = CLogger::instance();
    CDocFileManager &manager = CDocFileManager::instance();
    const unsigned long long id = report->packageId;
    if (report->state == 1) {
        // finishTransfer also unpacks, so false means that the package arrived but gave no usable
        // pages. Showing and storing read the pages back from the manager and are therefore done
        // only after true.
        if (manager.finishTransfer(report->packageId, 0, 0, 0, 0)) {
            DocFileInfo doc;
            if (manager.queryFile(report->packageId, 0, doc))
                log.logf(L"Infor : main download file, id=%I64u, total_page=%d, cur_page=%d", id, int(doc.pages.count),
                         int(doc.pages.current));
            showDocPages(report->packageId, report->value);
            storeDocPages(report->packageId);
        } else {
            log.logf(L"Error: When File HTTP Download, Unzip File failed, ID=%I64u", id);
            setDocState(report->packageId, 0, CDocFileManager::kUnpackFailed, report->value);
        }
        return;
    }
    if (report->state == 2) {
        // State 7 is a running download, the same as onFileTransfer sets, so the tab looks alike
        // for both ways of fetching.
        setDocState(report->packageId, 0, 7, report->value);
        return;
    }
    // The HTTP attempt is ended before the fallback starts under the same file id.
    manager.cancelTransfer(report->packageId, 0, 0, 0, 0);
    log.logf(L"Error : HTTP File Download Failed, file : %I64u, ret = %d, code=%d", id, int(report->state),
             int(report->socketError));
    DocFileInfo doc;
    // The fallback needs the name, size, folder and digest the manager recorded. Without that
    // record nothing can be started, so the tab is marked as failed and the error posted.
    if (manager.queryFile(report->packageId, 0, doc)) {
        if (!startDocTransfer(doc)) {
            postDocError(report->packageId);
            log.logf(L"Error : #1, Start Download File Failed, file : %s, file id = %d", doc.name.GetString(),
                     int(report->packageId));
        }
        return;
    }
    setDocState(report->packageId, 0, CDocFileManager::kStartFailed, report->value);
    postDocError(report->packageId);
}

// Takes over the notice posted by OnFileTransferCallback. There is no further fallback behind this
// transfer: a failed download ends here with an error for the user's window.
void CMainWnd::onFileTransfer(WPARAM, LPARAM lParam)
{
    std::unique_ptr<FileTransferNotice> notice(reinterpret_cast<FileTransferNotice *>(lParam));
    CLogger &log = CLogger::instance();
    if (!notice) {
        log.logf(L"Error : handle tcp file tansfer message, the notify is null");
        return;
    }
    CDocFileManager &manager = CDocFileManager::instance();
    const unsigned long long id = notice->fileId;
    const auto cookie = std::uint32_t(notice->cookie);
    // Shared by the paths on which a transfer is over. Progress, and notices whose direction does
    // not fit their status, must not call it, since the transfer may still be running.
    auto endTransfer = [&] { manager.cancelTransfer(notice->fileId, cookie, m_hWnd, TransferParkTimer, 15000); };
    switch (notice->status) {
    case 1:
        if (notice->percent < 100) {
            // State 2 is a running upload, 7 a running download.
            setDocState(notice->fileId, cookie, notice->upload ? 2 : 7, notice->percent);
            return;
        }
        if (notice->percent > 100) {
            log.logf(L"Error : file transfer, ID=%I64u, coolie=%lu, progress=%d", id, static_cast<unsigned long>(cookie),
                     int(notice->percent));
            return;
        }
        if (notice->upload) {
            setDocState(notice->fileId, cookie, 4, 100);
            log.logf(L"Infor : file send finish, file_id:%I64u,Cookie_id:%I64d", id, static_cast<long long>(notice->cookie));
            endTransfer();
            // The package is deleted only after the transfer that reads it has been ended. It is
            // found by its cookie, so the manager's record must still exist at this point.
            deleteUploadedPackage(cookie);
            return;
        }
        if (manager.finishTransfer(notice->fileId, cookie, m_hWnd, TransferParkTimer, 15000)) {
            DocFileInfo doc;
            if (manager.queryFile(notice->fileId, 0, doc))
                log.logf(L"Infor : file recieve finish, id=%I64u, total_page=%d, cur_page=%d", id, int(doc.pages.count),
                         int(doc.pages.current));
            showDocPages(notice->fileId, notice->percent);
            storeDocPages(notice->fileId);
        } else {
            setDocState(notice->fileId, cookie, CDocFileManager::kUnpackFailed, notice->percent);
            log.logf(L"Error: When File Download, Unzip File failed, ID=%I64u, coolie=%lu", id,
                     static_cast<unsigned long>(cookie));
        }
        // Reached after a good and a failed unpacking alike, as the transfer itself is over in
        // both cases.
        endTransfer();
        return;
    case 2:
        // Status 2 belongs to uploads and 3 to downloads. A notice with the wrong direction is
        // logged and leaves transfer and tab untouched.
        if (!notice->upload) {
            log.logf(L"Error : _eFileTransFlag_SndErr notify message, but upload == false, file_id=%I64u, cookie_id=%u, code=%d",
                     id, cookie, int(notice->error));
            return;
        }
        log.logf(L"Error : File Upload Failed, file_id=%I64u, cookie_id=%u, code=%d", id, cookie, int(notice->error));
        endTransfer();
        // A failed upload shows as state 3 and posts no 2033; a failed download below does both.
        setDocState(notice->fileId, cookie, 3, notice->percent);
        return;
    case 3:
        if (notice->upload) {
            log.logf(L"Error : _eFileTransFlag_RcvErr notify message, but upload == true, file_id=%I64u, cookie_id=%u, code=%d",
                     id, cookie, int(notice->error));
            return;
        }
        log.logf(L"Error : File Download Failed, file_id=%I64u, cookie_id=%u, code=%d", id, cookie, int(notice->error));
        endTransfer();
        setDocState(notice->fileId, cookie, CDocFileManager::kStartFailed, notice->percent);
        postDocError(notice->fileId);
        return;
    default:
        endTransfer();
        log.logf(L"Error : TCP file transfer notify callback unknown  messag (%d), the file id = %d", int(notice->status),
                 int(notice->fileId));
        return;
    }
}

// Removes the picture set OnUploadImages wrote, once it has been sent. The path is rebuilt from
// the download folder and the name, so a presentation the user picked elsewhere is left alone. The
// search for ".tql" starts at index 1, so something must precede it: in "图片集1.tql" it is found at
// 4.
void CMainWnd::deleteUploadedPackage(std::uint32_t cookie)
{
    DocFileInfo doc;
    if (!CDocFileManager::instance().queryFile(0, cookie, doc))
        return;
    const QString folder = doc.folder.toQString();
    if (!folder.startsWith(downloadFolder().toQString()) || doc.name.toQString().indexOf(".tql", 1) < 0)
        return;
    // An uploaded picture set lies in the download folder under its own name.
    const QString path = QDir(folder).filePath(doc.name.toQString());
    // A file already gone is no error; only a removal that fails is logged.
    if (QFileInfo(path).isFile() && !QFile::remove(path))
        CLogger::instance().logf(L"Error : delete tql file failed, file id = %I64u, error code = %d",
                                 static_cast<unsigned long long>(doc.fileId), errno);
}

// The chosen presentation has no file id yet, so manager, tab and transfer know it by its cookie.
// Its MD5 is taken before a tab is made, so an unreadable file or one already chosen leaves no
// trace in the window.
void CMainWnd::OnUploadFile()
{
    CLogger &log = CLogger::instance();
    CTabWnd *tabs = docTabWindow();
    if (!tabs)
        return;
    CFileDialog dialog(TRUE, nullptr, nullptr, OFN_FILEMUSTEXIST | OFN_HIDEREADONLY,
                       L"幻灯片 (*.ppt;*pptx)|*.ppt;*.pptx||");
    if (dialog.DoModal() != IDOK)
        return;
    const CString path = dialog.GetPathName();
    const QString name = QFileInfo(path.toQString()).fileName();
    // The limit is 64 bytes of UTF-8 with the terminating zero, not 64 characters. Nineteen
    // Chinese characters of three bytes and ".ppt" make 61 + 1 and pass; twenty make 64 + 1 and
    // are refused.
    if (name.toUtf8().size() + 1 > 64) {
        showMessageBox(languageText(78, L"The file name is too long!"), languageText(112, L"Information"));
        return;
    }
    const CString md5 = packageMd5(path);
    if (md5.IsEmpty()) {
        log.logf(L"Error : calculate MD5 value of file (%s) failed.", path.GetString());
        return;
    }
    CDocFileManager &manager = CDocFileManager::instance();
    // With id 0 the file is known by its MD5 alone, so the same content under another name is
    // refused too.
    if (!manager.needsFetch(0, md5, false)) {
        showMessageBox(languageText(113, L"The file is already choosed!"), languageText(112, L"Information"));
        return;
    }
    const std::uint32_t cookie = ++m_uploadCookie;
    tabs->addPptTab(0, cookie, name);
    const QFileInfo file(path.toQString());
    if (!file.isFile()) {
        log.logf(L"Error : upLoad the PPT file. Getting File Size Failed, [%s]", path.GetString());
        return;
    }
    DocFileInfo doc;
    doc.cookie = cookie;
    doc.name = CString(name);
    doc.size = std::uint64_t(file.size());
    doc.state = 2;
    doc.md5 = md5;
    doc.owner = CGlobalContext::instance()->userId();
    // Not the place of the chosen file, which only upload.path names.
    doc.folder = downloadFolder();
    FileTransRequest upload;
    upload.fileSize = doc.size;
    upload.cookie = cookie;
    upload.name = doc.name;
    upload.path = path;
    upload.digest = md5;
    upload.notify = &CMainWnd::OnFileTransferCallback;
    upload.user = this;
    // Reports of the transfer are posted, not handled at once, so addFile has recorded the
    // document before onFileTransfer sees the first of them. A refused start is recorded as well,
    // with state 1 in both the tab and the manager.
    if (manager.startTransfer(upload, true)) {
        tabs->setDocStatus(0, 2, 0, cookie);
        manager.addFile(doc);
        log.logf(L"Infor : upload file(%s), md5(%s), cookie(%u)", path.GetString(), md5.GetString(), cookie);
    } else {
        doc.state = 1;
        tabs->setDocStatus(0, 1, 0, cookie);
        manager.addFile(doc);
        log.logf(L"Error : start to upload file failed, file(%s), md5(%s), cookie=%I64u", path.GetString(),
                 md5.GetString(), static_cast<unsigned long long>(cookie));
    }
}

// Packs the chosen pictures into one ".tql" file in the download folder and uploads that. The
// pictures are hashed and checked for a repeat before the package is written, so a refused choice
// leaves no file behind.
void CMainWnd::OnUploadImages()
{
    CLogger &log = CLogger::instance();
    CTabWnd *tabs = docTabWindow();
    if (!tabs)
        return;
    CFileDialog dialog(TRUE, nullptr, nullptr, OFN_FILEMUSTEXIST | OFN_HIDEREADONLY | OFN_ALLOWMULTISELECT,
                       L"图片文件 (*.jpeg;*.png)|*.jpg;*.jpeg;*.png||");
    if (dialog.DoModal() != IDOK) {
        log.logf(L"Error : upload image, GetOpenFileName failed, error code = %d", 0);
        return;
    }
    QStringList pictures;
    POSITION at = dialog.GetStartPosition();
    // GetNextPathName moves the position on and sets it to null after the last picture, which ends
    // the loop.
    while (at)
        pictures << dialog.GetNextPathName(at).toQString();
    // Computed from the pictures, not from the package, as the repeat check and the file id need
    // it before the package exists. The upload carries the same value as its digest.
    const CString md5 = PicturePackage::digest(pictures);
    if (pictures.isEmpty() || md5.IsEmpty()) {
        log.logf(L"Error : calculate image MD5 value failed.");
        return;
    }
    CGlobalContext *context = CGlobalContext::instance();
    // Unlike a presentation, a picture set gets its file id here, from the own user id and the
    // digest; 0 means that none could be made.
    const std::uint64_t fileId = makeImageCookie(std::int32_t(context->userId()), md5.toQString().toStdString());
    if (!fileId) {
        log.logf(L"Error : calculate file id value failed.");
        return;
    }
    CDocFileManager &manager = CDocFileManager::instance();
    if (!manager.needsFetch(0, md5, false)) {
        showMessageBox(languageText(113, L"The file is already choosed!"), languageText(112, L"Information"));
        return;
    }
    const QString folder = downloadFolder().toQString();
    QDir().mkpath(folder);
    // Numbered after the picture tabs now open: with two of them the new set is "图片集3.tql".
    // deleteUploadedPackage relies on the ending and on the file lying under this name.
    const QString name = QStringLiteral("图片集%1.tql").arg(tabs->imageTabCount() + 1);
    const QString path = QDir(folder).filePath(name);
    if (!PicturePackage::write(pictures, path, name))
        return;
    const int role = context->userRole();
    const std::uint32_t state = context->roomState();
    // True for a teacher role unless the room state is 5, and for role 5 unless it is 2; so role 5
    // in state 5 still gives true.
    const bool owner = (MainWndMembers::isTeacherRole(role) && state != 5) || (role == 5 && state != 2);
    // The cookie is the one the tab window returns, not the next m_uploadCookie, so the tab has to
    // be made before the upload can be described.
    const std::uint32_t cookie = std::uint32_t(tabs->addDocTab(QStringLiteral("image"), owner, name, QString(), owner));
    const QFileInfo file(path);
    if (!file.isFile()) {
        log.logf(L"Error : upLoad the image file. Getting File Size Failed, [%s]", path.toStdWString().c_str());
        return;
    }
    DocFileInfo doc;
    doc.fileId = fileId;
    doc.cookie = cookie;
    doc.name = CString(name);
    doc.size = std::uint64_t(file.size());
    doc.state = 2;
    doc.md5 = md5;
    doc.owner = context->userId();
    doc.folder = downloadFolder();
    FileTransRequest upload;
    upload.fileId = fileId;
    upload.fileSize = doc.size;
    upload.cookie = cookie;
    upload.name = doc.name;
    upload.path = CString(path);
    upload.digest = md5;
    upload.notify = &CMainWnd::OnFileTransferCallback;
    upload.user = this;
    if (manager.startTransfer(upload, true)) {
        tabs->setDocStatus(0, 2, 0, cookie);
        manager.addFile(doc);
        log.logf(L"Infor : upload file(%s), md5(%s), cookie(%u)", path.toStdWString().c_str(), md5.GetString(), cookie);
    } else {
        doc.state = 1;
        tabs->setDocStatus(0, 1, 0, cookie);
        manager.addFile(doc);
        log.logf(L"Error : start to upload file failed, file(%s), md5(%s), cookie=%I64u", path.toStdWString().c_str(),
                 md5.GetString(), static_cast<unsigned long long>(cookie));
    }
}

} // namespace tessaly
