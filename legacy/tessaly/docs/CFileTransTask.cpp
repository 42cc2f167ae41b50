/*
 * Each start method creates its sender or receiver, fills a fixed-size FileTransInfo from the
 * request and hands over the callback with both 64-bit ids split into 32-bit halves. File id,
 * cookie, digest and mode are stored only once the start has succeeded, so they stay at their
 * defaults in a new task whose start failed. The mode (0 idle, 1 upload, 2 download) then decides
 * which side stop reaches.
 */
#include "CFileTransTask.h"

#include "app/CGlobalContext.h"
#include "common/CLogger.h"
#include "common/TextHelpers.h"
#include "common/Utilities.h"

#include <QDir>
#include <QFileInfo>

namespace tessaly {

namespace {

// Clears the whole field first and copies at most capacity - 1 bytes, so the result always ends in
// a zero byte; 40 bytes into a field of 33 leave the first 32. The capacity must be at least 1,
// since 0 would wrap around in the subtraction.
void copyText(char *out, size_t capacity, const std::string &text)
{
    std::memset(out, 0, capacity);
    std::memcpy(out, text.data(), std::min(text.size(), capacity - 1));
}

} // namespace

CFileTransTask::CFileTransTask() = default;

CFileTransTask::~CFileTransTask()
{
    stop();
}

bool CFileTransTask::startUpload(const FileTransRequest &request)
{
    m_sender = std::make_unique<CxTCPFileSender>();
    CGlobalContext *context = CGlobalContext::instance();
    const ServerEntry &server = context->fileServer();
    // The log callback is needed before connectServer, as setNotify passes it only after the
    // connection stands.
    m_sender->setLog(request.log, request.user);
    if (m_sender->connectServer(server.address, server.port) < 0) {
        CLogger::instance().logf(L"fileTransfer: Err, SetStun err , errcode = %d", -1);
        return false;
    }
    FileTransInfo info;
    info.fileId = request.fileId;
    // A long name is cut before a character that would not fit whole, never inside one.
    copyText(info.name, sizeof info.name, cutAtCharacter(wideToAnsi(request.name.str()), 63));
    info.fileSize = request.fileSize;
    info.direction = 3;
    info.kind = request.flag ? 9 : 6;
    copyText(info.digest, sizeof info.digest, wideToAnsi(request.digest.str()));
    info.userId = context->userId();
    info.roomId = context->roomId();
    info.cookie = request.cookie;
    m_sender->setNotify(request.log, request.notify, std::uint32_t(request.fileId), std::uint32_t(request.fileId >> 32),
                        std::uint32_t(request.cookie), std::uint32_t(request.cookie >> 32), request.user, true);
    const int result = m_sender->startSend(request.path.str(), info);
    CLogger::instance().logf(L"Infor : start send return(%d), file(%s)", result, request.name.GetString());
    if (result < 0) {
        CLogger::instance().logf(L"fileTransfer: Err, start send err , errcode = %d", result);
        return false;
    }
    m_fileId = request.fileId;
    m_cookie = request.cookie;
    m_digest = request.digest;
    m_mode = 1;
    return true;
}

// Returns the requested folder when it is an existing directory, else a "Downloads" folder under
// the application data directory. The result is empty when that one cannot be made, and startRecv
// then refuses with -2.
CString CFileTransTask::chooseFolder(const CString &requested)
{
    QString folder = requested.toQString();
    // Trailing separators are dropped for the check only: "/tmp/a//" is tested as "/tmp/a" and
    // returned as it was given.
    while (folder.endsWith('/') || folder.endsWith('\\'))
        folder.chop(1);
    if (!folder.isEmpty() && QFileInfo(folder).isDir())
        return requested;
    // Once made, the default folder is reused; after a failure it is still empty, so the next call
    // tries again.
    if (m_defaultFolder.IsEmpty()) {
        const QString path = QString::fromStdWString(getAppDataDir()) + "Downloads/";
        if (QDir().mkpath(path))
            m_defaultFolder = CString(path);
        else
            CLogger::instance().logf(L"FileTransfer: Err, CreateDefaultPath err, %d", errno);
    }
    return m_defaultFolder;
}

bool CFileTransTask::startDownload(const FileTransRequest &request)
{
    const CString folder = chooseFolder(request.folder);
    const ServerEntry &server = CGlobalContext::instance()->fileServer();
    m_receiver = std::make_unique<CxTCPFileRcver>();
    m_receiver->setPeer(server.address, server.port, folder.toQString());
    FileTransInfo info;
    info.kind = 7;
    info.fileId = request.fileId;
    copyText(info.name, sizeof info.name, cutAtCharacter(wideToAnsi(request.name.str()), 63));
    info.fileSize = request.fileSize;
    info.cookie = request.cookie;
    m_receiver->setNotify(request.log, request.notify, std::uint32_t(request.fileId),
                          std::uint32_t(request.fileId >> 32), std::uint32_t(request.cookie),
                          std::uint32_t(request.cookie >> 32), request.user, false);
    const int result = m_receiver->startRecv(info);
    if (result < 0) {
        CLogger::instance().logf(L"fileTransfer: Err, start recv err, errcode = %d", result);
        return false;
    }
    m_fileId = request.fileId;
    m_cookie = request.cookie;
    m_digest = request.digest;
    // Must build the same name as the receiver's finalPath: file 42 in "/d" gives "/d/42". The
    // path is known from the start, but the file appears there only when the receiver renames its
    // "42_tf".
    m_downloadedPath = CString(QDir(folder.toQString()).filePath(QString::number(request.fileId)));
    m_mode = 2;
    return true;
}

void CFileTransTask::stop()
{
    if (m_mode == 1 && m_sender)
        m_sender->stop();
    if (m_mode == 2 && m_receiver)
        m_receiver->stop();
    // A second stop, such as the destructor's, finds mode 0 and does nothing. isUpload is false
    // from here on, while the ids and the path remain.
    m_mode = 0;
}

CString CFileTransTask::downloadedPath(std::uint64_t fileId) const
{
    return fileId == m_fileId ? m_downloadedPath : CString();
}

} // namespace tessaly
