// The documents of the windows with a tab window (classic and teacher): announced and listed files
// of the room, the file servers, the package download over HTTP with the file server's transfer as
// fallback (and on a retry after a failure), packages reused from disk and the deck upload (states,
// transfer notices and the upload itself are MainWndBaseUpload.cpp).
#include "MainWndBase.h"
#include "LiveState.h"

#include "app/CGlobalContext.h"
#include "common/CLogger.h"
#include "common/JsonHelper.h"
#include "common/Utilities.h"
#include "controls/CTabWnd.h"
#include "dialogs/CTQMessageBox.h"
#include "docs/CDocFileManager.h"
#include "http/CHttpRequest.h"
#include "store/CSqliteMgr.h"

#include "duilib/WinImplBase.h"
#include "mfc/FileDialog.h"
#include "win/WinUser.h"

#include <QDir>
#include <QFileInfo>

#include <chrono>
#include <memory>
#include <thread>

namespace tessaly {

namespace {

// A file announced while its own upload runs is asked about again, but not for ever.
constexpr int kMaxUploadWaits = 100;

std::uint64_t fileSizeOf(const FileRecord &record)
{
    return std::uint64_t(record.sizeLow) | (std::uint64_t(record.sizeHigh) << 32);
}

} // namespace

bool MainWndBase::openLocalPackage(std::uint32_t owner, std::uint64_t fileId, const CString &md5)
{
    PPTInfo slides;
    if (!CSqliteMgr::instance()->GetPPTInfo(slides, fileId) || slides.totalPage != slides.pages.size())
        return false;
    for (const CString &picture : slides.pages) {
        if (QFileInfo::exists(picture.toQString()))
            continue;
        // A slide is gone: the package is deleted so that the caller fetches it whole again.
        // Slides are unpacked into "<package>_p" beside the package.
        const QString folder = QFileInfo(picture.toQString()).absolutePath();
        const CString package(folder.endsWith(QLatin1String("_p")) ? folder.left(folder.size() - 2)
                                                                    : QDir(folder).filePath(QString::number(fileId)));
        QFile::remove(package.toQString());
        return false;
    }
    DocPages pages;
    pages.count = slides.totalPage;
    // A stored page of 0 names no slide; a deck with no current page would count as not shown.
    pages.current = slides.curPage ? slides.curPage : 1;
    pages.paths = slides.pages;
    CDocFileManager::instance().setPages(fileId, owner, md5, pages);
    return true;
}

int MainWndBase::requestDocServer()
{
    CLogger &log = CLogger::instance();
    CGlobalContext *context = CGlobalContext::instance();
    m_fileServers.clear();
    CString url;
    url.Format(L"http://%s:%d/ajax/live/getDocServer", context->webHost().GetString(), int(context->webPort()));
    // A fresh request each attempt: a request appends to its body, so a reply cut short would
    // stay in front of the next one.
    std::unique_ptr<CHttpRequest> request;
    bool answered = false;
    for (int attempt = 0; attempt < 3 && !answered; ++attempt) {
        request = std::make_unique<CHttpRequest>();
        answered = request->get(url, CString());
    }
    if (!answered) {
        log.logf(L"Error : Request for HTTP file server Failed. Error = %d, url = %s", request->errorNumber(), url.GetString());
        return -1;
    }
    if (request->statusCode() != 200) {
        log.logf(L"Error : Request for HTTP file server, but the http status = %d, url = %s", request->statusCode(),
                 url.GetString());
        return -2;
    }
    const std::string body = request->responseBody();
    if (body.empty()) {
        log.logf(L"Error : Request for HTTP file server, but the http body is empty. url = %s", url.GetString());
        return -3;
    }
    const std::unique_ptr<Json::Value> reply = JsonHelper::parse(unescapeJsonReply(body));
    if (!reply) {
        // A malformed reply is logged like every other refused one, so a broken server shows in the log.
        log.logf(L"Error : Request for HTTP file server, but the http body is no JSON object. url = %s", url.GetString());
        return -4;
    }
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
        const int number = QString::fromStdWString(port).toInt();
        // A port that is no TCP port (negative or past 65535) takes the default like 0, rather than wrapping.
        entry.port = std::uint16_t(number > 0 && number < 65536 ? number : 80);
        m_fileServers.push_back(entry);
    }
    return 0;
}

bool MainWndBase::startDocDownload(const DocFileInfo &doc, int delayMs)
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

bool MainWndBase::startDocTransfer(const DocFileInfo &doc)
{
    FileTransRequest tcp;
    tcp.folder = doc.folder;
    tcp.fileSize = doc.size;
    tcp.fileId = doc.fileId;
    tcp.name = doc.name;
    tcp.digest = doc.md5;
    tcp.notify = &MainWndBase::OnFileTransferCallback;
    tcp.user = this;
    return CDocFileManager::instance().startTransfer(tcp, false);
}

DocFileInfo MainWndBase::addAnnouncedFile(const FileRecord &record)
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

void MainWndBase::onFileInfo(WPARAM wParam, LPARAM lParam)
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
    if (record->ownerId != CGlobalContext::instance()->userId()) {
        if (CTabWnd *tabs = tabWindow())
            tabs->addPptTab(record->fileId, 0, record->name.toQString());
        delay = DWORD(((fileSizeOf(*record) >> 22) + 1) * 1000);
        log.logf(L"Infor : Http download file [%s], file_id[%I64u], cookie_id[%u], delay time : %lu ms",
                 record->name.GetString(), id, record->ownerId, static_cast<unsigned long>(delay));
    }
    if (manager.needsFetch(record->fileId, record->md5, true)) {
        const DocFileInfo doc = addAnnouncedFile(*record);
        if (openLocalPackage(record->ownerId, record->fileId, record->md5)) {
            followLiveDocumentPage(record->fileId, true);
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
    const int tries = int(wParam);
    if (tries >= kMaxUploadWaits) {
        log.logf(L"Error : file still uploading after %d announcements, dropped. dwFileID(%I64u), MD5(%s)", tries, id,
                 record->md5.GetString());
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The dispatch frees this record; the next round gets a copy.
    auto *again = new FileRecord(*record);
    if (!::PostMessageW(m_hWnd, WM_USER_FILE_INFO, WPARAM(tries + 1), LPARAM(again)))
        delete again;
    log.logf(L"Warning : when file availabe to download, the file still in uploading status. dwFileID(%I64u), MD5(%s), "
             L"owner_id(%u), try times(%d)",
             id, record->md5.GetString(), record->ownerId, tries);
}

void MainWndBase::onFileList(WPARAM, LPARAM lParam)
{
    const auto *list = reinterpret_cast<const std::vector<FileRecord> *>(lParam);
    if (!list)
        return;
    m_flags |= FilesAnswered;
    CDocFileManager &manager = CDocFileManager::instance();
    if (!list->empty() && m_fileServers.empty())
        requestDocServer();
    for (const FileRecord &record : *list) {
        if (!record.fileId || !manager.needsFetch(record.fileId, record.md5, true))
            continue;
        const DocFileInfo doc = addAnnouncedFile(record);
        if (openLocalPackage(record.ownerId, record.fileId, record.md5)) {
            // The live page applies wherever the document is shown (the list's end sets it
            // anyway); set before the slides open, they open at it.
            followLiveDocumentPage(record.fileId, false);
            showDocPages(record.fileId, 100);
        } else if (!startDocDownload(doc, 0)) {
            postDocError(record.fileId);
            CLogger::instance().logf(L"Error : query file, start download file failed, file : %s, file id = %I64u",
                                     record.name.GetString(), static_cast<unsigned long long>(record.fileId));
        }
    }
    // The room's live document opens at the room's page, and its tab is the selected one.
    using namespace livestate;
    std::uint64_t liveId = 0;
    if (isLive(m_liveState[DocumentByte])) {
        for (int i = 7; i >= 0; --i)
            liveId = liveId << 8 | m_liveState[std::size_t(Document + 2 + i)];
        manager.setCurrentPage(liveId, pageAt(m_liveState, Document));
    }
    if (CTabWnd *tabs = tabWindow())
        tabs->reloadDocTabs(liveId);
}

void MainWndBase::onHttpDownloadResult(WPARAM, LPARAM lParam)
{
    std::unique_ptr<FileDownloadReport> report(reinterpret_cast<FileDownloadReport *>(lParam));
    if (!report)
        return;
    CLogger &log = CLogger::instance();
    CDocFileManager &manager = CDocFileManager::instance();
    const unsigned long long id = report->packageId;
    if (report->state == 1) {
        if (manager.finishTransfer(report->packageId, 0, 0, 0, 0)) {
            if (followLiveDocumentPage(report->packageId, true))
                log.logf(L"Infor : main download file, id=%I64u,file_pos=%d, camera_pos=%d", id,
                         livestate::position(m_liveState[livestate::DocumentByte]),
                         livestate::position(m_liveState[livestate::CameraByte]));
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
        setDocState(report->packageId, 0, 7, report->value);
        return;
    }
    manager.cancelTransfer(report->packageId, 0, 0, 0, 0);
    log.logf(L"Error : HTTP File Download Failed, file : %I64u, ret = %d, code=%d", id, int(report->state),
             int(report->socketError));
    DocFileInfo doc;
    if (manager.queryFile(report->packageId, 0, doc)) {
        if (!startDocTransfer(doc)) {
            // Left at the progress's 7 the document would count as still downloading, and the
            // error box's retry would find nothing to fetch.
            setDocState(report->packageId, 0, CDocFileManager::kStartFailed, report->value);
            postDocError(report->packageId);
            log.logf(L"Error : #1, Start Download File Failed, file : %s, file id = %d", doc.name.GetString(),
                     int(report->packageId));
        }
        return;
    }
    setDocState(report->packageId, 0, CDocFileManager::kStartFailed, report->value);
    postDocError(report->packageId);
}

void MainWndBase::OnUploadFile()
{
    CLogger &log = CLogger::instance();
    CTabWnd *tabs = tabWindow();
    if (!tabs)
        return;
    // The chooser is resizable and hands the path back whole: no character buffer limits it.
    CFileDialog dialog(TRUE, nullptr, nullptr, OFN_FILEMUSTEXIST | OFN_HIDEREADONLY,
                       L"幻灯片 (*.ppt;*pptx)|*.ppt;*.pptx||");
    dialog.m_ofn.hwndOwner = m_hWnd;
    if (dialog.DoModal() != IDOK)
        return;
    const CString path = dialog.GetPathName();
    const QString name = QFileInfo(path.toQString()).fileName();
    if (name.toUtf8().size() + 1 > 64) {
        showMessageBox(languageText(78, L"The file name is too long!"), languageText(112, L"Information"));
        return;
    }
    // The slides get the main area: a camera live there docks beside them.
    dockLiveCamera();
    const CString md5 = packageMd5(path);
    if (md5.IsEmpty()) {
        log.logf(L"Error : calculate MD5 value of file (%s) failed.", path.GetString());
        return;
    }
    CDocFileManager &manager = CDocFileManager::instance();
    if (!manager.needsFetch(0, md5, false)) {
        showMessageBox(languageText(113, L"The file is already choosed!"), languageText(112, L"Information"));
        return;
    }
    // The tab's number is the upload's cookie: each deck gets a tab of its own, also while an
    // earlier one still waits for the id the file server gives it.
    const auto cookie = std::uint32_t(tabs->addDocTab(QStringLiteral("ppt"), false, name, QString(), CTabWnd::isControllingRole()));
    const QFileInfo file(path.toQString());
    if (!file.isFile()) {
        log.logf(L"Error : upLoad the PPT file. Getting File Size Failed, [%s]", path.GetString());
        return;
    }
    DocFileInfo doc;
    doc.cookie = cookie;
    doc.name = CString(name);
    doc.size = std::uint64_t(file.size());
    doc.md5 = md5;
    doc.folder = downloadFolder();
    startUpload(doc, path);
}

void MainWndBase::onFailureWithRetry(WPARAM kind, LPARAM lParam)
{
    if (kind != 1) {
        onFailureReport(kind, lParam);
        return;
    }
    const std::unique_ptr<std::uint64_t> fileId(reinterpret_cast<std::uint64_t *>(lParam));
    CDocFileManager &documents = CDocFileManager::instance();
    DocFileInfo doc;
    if (!fileId || !documents.queryFile(*fileId, 0, doc))
        return;
    const CString text = downloadFailureText(doc);
    const CString caption = languageText(110, L"Error");
    CLogger::instance().logf(L"Infor : message box %s: %s", caption.GetString(), text.GetString());
    if (showTQMessageBox(m_hWnd, text.toQString(), caption.toQString(), 5) == IDCANCEL)
        return;
    // Nothing to do while the document is fetched or shown already.
    if (!documents.needsFetch(doc.fileId, CString(), true))
        return;
    if (startDocTransfer(doc))
        return;
    CLogger::instance().logf(L"Error : try to download file again failed, file(%s), file id = %I64u",
                             doc.name.GetString(), static_cast<unsigned long long>(doc.fileId));
    postDocError(doc.fileId);
}

} // namespace tessaly
