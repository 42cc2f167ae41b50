// The document side every window with a tab window shares: the states the tabs show, uploads to
// the file server (a deck or a picture set) and the file server's transfer notices, up and down.
#include "MainWndBase.h"
#include "LiveState.h"
#include "PicturePackage.h"

#include "app/CGlobalContext.h"
#include "common/CLogger.h"
#include "common/MD5.h"
#include "common/Utilities.h"
#include "controls/CTabWnd.h"
#include "docs/CDocFileManager.h"
#include "store/CSqliteMgr.h"

#include "mfc/FileDialog.h"
#include "win/WinUser.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <fstream>

namespace tessaly {

namespace {

// The 2062 record: what the file server's transfer reported, posted from its thread.
struct FileTransferNotice
{
    std::uint8_t upload = 0;
    std::uint64_t fileId = 0;
    std::uint64_t cookie = 0;
    std::uint16_t status = 0;
    std::uint16_t percent = 0;
    std::uint16_t error = 0;
    std::uint16_t speed = 0;
};

CString packagePath(const CString &folder, std::uint64_t fileId)
{
    return CString(QDir(folder.toQString()).filePath(QString::number(fileId)));
}

} // namespace

CString MainWndBase::downloadFolder()
{
    return CString(getAppDataDir().c_str()) + L"DownloadFiles/";
}

CString MainWndBase::packageMd5(const CString &path)
{
    std::ifstream stream(path.toQString().toStdString(), std::ios::binary);
    if (!stream.good())
        return CString();
    MD5 digest(stream);
    return CString(QString::fromStdString(digest.hexDigest()));
}

void MainWndBase::OnFileTransferCallback(std::uint8_t upload, std::uint32_t fileIdLow, std::uint32_t fileIdHigh,
                                         std::uint16_t status, std::uint16_t percent, std::uint16_t error,
                                         std::uint16_t speed, std::uint32_t cookieLow, std::uint32_t cookieHigh,
                                         void *user)
{
    auto *window = static_cast<MainWndBase *>(user);
    if (!window) {
        CLogger::instance().logf(L"Error : tcp file transger callback,,caller is null");
        return;
    }
    auto *notice = new FileTransferNotice;
    notice->upload = upload;
    notice->fileId = std::uint64_t(fileIdLow) | (std::uint64_t(fileIdHigh) << 32);
    notice->cookie = std::uint64_t(cookieLow) | (std::uint64_t(cookieHigh) << 32);
    notice->status = status;
    notice->percent = percent;
    notice->error = error;
    notice->speed = speed;
    CLogger::instance().logf(L"Infor : tcp file transfer callback, upload(%d), fileid(%I64u), cookie(%I64u), flag=%d, progress=%d",
                             int(upload), static_cast<unsigned long long>(notice->fileId),
                             static_cast<unsigned long long>(notice->cookie), int(status), int(percent));
    if (!::PostMessageW(window->GetHWND(), 2062, 0, LPARAM(notice)))
        delete notice;
}

void MainWndBase::setDocState(std::uint64_t fileId, std::uint32_t cookie, std::uint8_t state, int progress)
{
    CDocFileManager::instance().setFileState(fileId, cookie, state, std::uint16_t(progress));
    if (CTabWnd *tabs = tabWindow())
        tabs->setDocStatus(fileId, state, float(progress), cookie);
}

bool MainWndBase::followLiveDocumentPage(std::uint64_t fileId, bool inMainArea)
{
    using namespace livestate;
    std::uint64_t liveId = 0;
    for (int i = 7; i >= 0; --i)
        liveId = liveId << 8 | m_liveState[std::size_t(Document + 2 + i)];
    const std::uint8_t camera = m_liveState[CameraByte];
    if (!isLive(m_liveState[DocumentByte]) || liveId != fileId)
        return false;
    if (inMainArea && ((m_liveState[Flags] & ShareLive) || (isLive(camera) && position(camera) == 1)))
        return false;
    CDocFileManager::instance().setCurrentPage(fileId, pageAt(m_liveState, Document));
    return true;
}

void MainWndBase::showDocPages(std::uint64_t fileId, int progress)
{
    DocFileInfo doc;
    if (!CDocFileManager::instance().queryFile(fileId, 0, doc))
        return;
    if (CTabWnd *tabs = tabWindow()) {
        tabs->setDocStatus(fileId, CDocFileManager::kUnpacked, float(progress), 0);
        tabs->openDocPages(fileId, doc.pages);
    }
}

void MainWndBase::storeDocPages(std::uint64_t fileId)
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

void MainWndBase::postDocError(std::uint64_t fileId)
{
    auto *id = new std::uint64_t(fileId);
    if (!::PostMessageW(m_hWnd, 2033, 1, LPARAM(id)))
        delete id;
}

void MainWndBase::onFileTransfer(WPARAM, LPARAM lParam)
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
    auto endTransfer = [&] { manager.cancelTransfer(notice->fileId, cookie, m_hWnd, TransferParkTimer, 15000); };
    switch (notice->status) {
    case 1:
        if (notice->percent < 100) {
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
            // The server named the file: the room announces it, and closes it, by that id.
            if (CTabWnd *tabs = tabWindow())
                tabs->updateDocTabId(notice->fileId, cookie);
            log.logf(L"Infor : file send finish, file_id:%I64u,Cookie_id:%I64d", id, static_cast<long long>(notice->cookie));
            endTransfer();
            deleteUploadedPackage(cookie);
            return;
        }
        if (manager.finishTransfer(notice->fileId, cookie, m_hWnd, TransferParkTimer, 15000)) {
            followLiveDocumentPage(notice->fileId, true);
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
        endTransfer();
        return;
    case 2:
        if (!notice->upload) {
            log.logf(L"Error : _eFileTransFlag_SndErr notify message, but upload == false, file_id=%I64u, cookie_id=%u, code=%d",
                     id, cookie, int(notice->error));
            return;
        }
        log.logf(L"Error : File Upload Failed, file_id=%I64u, cookie_id=%u, code=%d", id, cookie, int(notice->error));
        endTransfer();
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

void MainWndBase::deleteUploadedPackage(std::uint32_t cookie)
{
    DocFileInfo doc;
    if (!CDocFileManager::instance().queryFile(0, cookie, doc))
        return;
    const QString folder = doc.folder.toQString();
    if (!folder.startsWith(downloadFolder().toQString()) || doc.name.toQString().indexOf(".tql", 1) < 0)
        return;
    // An uploaded picture set lies in the download folder under its own name.
    const QString path = QDir(folder).filePath(doc.name.toQString());
    // A package already gone is a failed delete too; the C call leaves its reason in errno.
    if (std::remove(QFile::encodeName(path).constData()) != 0)
        CLogger::instance().logf(L"Error : delete tql file failed, file id = %I64u, error code = %d",
                                 static_cast<unsigned long long>(doc.fileId), errno);
}

void MainWndBase::startUpload(DocFileInfo doc, const CString &path)
{
    CLogger &log = CLogger::instance();
    CDocFileManager &manager = CDocFileManager::instance();
    doc.state = 2;
    doc.owner = CGlobalContext::instance()->userId();
    FileTransRequest upload;
    upload.fileId = doc.fileId;
    upload.fileSize = doc.size;
    upload.cookie = doc.cookie;
    upload.name = doc.name;
    upload.path = path;
    upload.digest = doc.md5;
    upload.notify = &MainWndBase::OnFileTransferCallback;
    upload.user = this;
    const bool started = manager.startTransfer(upload, true);
    if (!started)
        doc.state = 1;
    if (CTabWnd *tabs = tabWindow())
        tabs->setDocStatus(0, doc.state, 0, doc.cookie);
    manager.addFile(doc);
    if (started)
        log.logf(L"Infor : upload file(%s), md5(%s), cookie(%u)", path.GetString(), doc.md5.GetString(), doc.cookie);
    else
        log.logf(L"Error : start to upload file failed, file(%s), md5(%s), cookie=%I64u", path.GetString(),
                 doc.md5.GetString(), static_cast<unsigned long long>(doc.cookie));
}

void MainWndBase::OnUploadImages()
{
    CLogger &log = CLogger::instance();
    CTabWnd *tabs = tabWindow();
    if (!tabs)
        return;
    // The chooser hands its list back whole: no character buffer limits the choice.
    CFileDialog dialog(TRUE, nullptr, nullptr,
                       OFN_FILEMUSTEXIST | OFN_HIDEREADONLY | OFN_ALLOWMULTISELECT | OFN_DONTADDTORECENT,
                       L"图片文件 (*.jpeg;*.png)|*.jpg;*.jpeg;*.png||");
    if (dialog.DoModal() != IDOK) {
        // Closing it is the chooser's only failure here, and its extended error code is 0 then.
        log.logf(L"Error : upload image, GetOpenFileName failed, error code = %d", 0);
        return;
    }
    QStringList pictures;
    POSITION at = dialog.GetStartPosition();
    while (at)
        pictures << dialog.GetNextPathName(at).toQString();
    const CString md5 = PicturePackage::digest(pictures);
    if (pictures.isEmpty() || md5.IsEmpty()) {
        log.logf(L"Error : calculate image MD5 value failed.");
        return;
    }
    CGlobalContext *context = CGlobalContext::instance();
    const std::uint64_t fileId = makeImageCookie(std::int32_t(context->userId()), md5.toQString().toStdString());
    if (!fileId) {
        log.logf(L"Error : calculate file id value failed.");
        return;
    }
    dockLiveCamera();
    if (!CDocFileManager::instance().needsFetch(0, md5, false)) {
        showMessageBox(languageText(113, L"The file is already choosed!"), languageText(112, L"Information"));
        return;
    }
    const QString folder = downloadFolder().toQString();
    QDir().mkpath(folder);
    const QString name = QStringLiteral("图片集%1.tql").arg(tabs->imageTabCount() + 1);
    const QString path = QDir(folder).filePath(name);
    // A package that could not be written whole is gone already and is not sent.
    if (!PicturePackage::write(pictures, path, name))
        return;
    const int role = context->userRole();
    const std::uint32_t state = context->roomState();
    const bool owner = (isTeacherRole(role) && state != 5) || (role == 5 && state != 2);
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
    doc.md5 = md5;
    doc.folder = downloadFolder();
    startUpload(doc, CString(path));
}

} // namespace tessaly
