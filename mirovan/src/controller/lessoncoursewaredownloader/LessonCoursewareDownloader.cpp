/*
 * Fetches a list of media URLs one at a time. A reply from the business service fills the list,
 * and downloadCourseware moves the index on until the list is used up, then returns everything to
 * idle. A file is loaded under a partial name and renamed with the prefix s_ when complete.
 * Success, error and skip all lead back to downloadCourseware, so a file that fails does not hold
 * up the ones after it. An index of -1 means that no list is being worked through.
 */
#include "controller/lessoncoursewaredownloader/LessonCoursewareDownloader.h"

#include "ClientContext.h"
#include "adapter/business/BusinessService.h"
#include "adapter/mediaplayer/KmOverlayMediaPlayer.h"
#include "model/ClassEntry.h"
#include "model/User.h"
#include "utils/download/BigFileDownloader.h"
#include "utils/utility/Utility.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>

namespace {
// Applies to each reply, not to the run: a second reply during a run can add five more.
constexpr int kMostFilesOfOneReply = 5;
constexpr int kPartialStaleMs = 30000;
} // namespace

LessonCoursewareDownloader *LessonCoursewareDownloader::instance()
{
    // Never deleted: a static object would end after the application, taking down a download
    // whose thread and queued results need the application's event loop.
    static LessonCoursewareDownloader *downloader = new LessonCoursewareDownloader();
    return downloader;
}

QString LessonCoursewareDownloader::currentUrl() const
{
    return m_index >= 0 && m_index < m_urls.size() ? m_urls.at(m_index) : QString();
}

void LessonCoursewareDownloader::start()
{
    if (m_running)
        return;
    qInfo() << "LessonCoursewareDownloader::start";
    // Set with the request, before any URL is known. A failed reply leaves it set, so stop has to
    // come before another start.
    m_running = true;
    getLessonCourseware();
}

void LessonCoursewareDownloader::getLessonCourseware()
{
    qInfo() << "LessonCoursewareDownloader::getLessonCourseware";
    ClientContext *context = ClientContext::instance();
    BusinessService *service = context ? context->getBusinessService() : nullptr;
    ClassEntry *entry = context ? context->getCurrentClass() : nullptr;
    User *user = context ? context->getCurrentUser() : nullptr;
    // The user is not required; without one the request goes out with an empty token.
    if (!service || !entry) {
        qWarning() << "LessonCoursewareDownloader::getLessonCourseware: no class";
        return;
    }
    // The service of the current context (a new sign-in makes a new one).
    connect(service, &BusinessService::signal_getLessonCoursewareSuccess, this,
            &LessonCoursewareDownloader::onGetLessonCoursewareSuccess, Qt::UniqueConnection);
    // Unique, because each run connects again: a second connection to the same service would
    // handle every reply twice.
    connect(service, &BusinessService::signal_getLessonCoursewareFailed, this,
            &LessonCoursewareDownloader::onGetLessonCoursewareFailed, Qt::UniqueConnection);
    service->getLessonCourseware(entry->getClassUniqueId(), user ? user->getToken() : QString());
}

void LessonCoursewareDownloader::onGetLessonCoursewareFailed(const QString &errorMsg)
{
    qWarning().noquote() << "LessonCoursewareDownloader::onGetLessonCoursewareFailed: " + errorMsg;
}

void LessonCoursewareDownloader::onGetLessonCoursewareSuccess(const QStringList &urlList)
{
    qInfo() << "LessonCoursewareDownloader::onGetLessonCoursewareSuccess: " << urlList;
    int taken = 0;
    for (const QString &url : urlList) {
        // Counts accepted media files only, so other files in the reply do not use up the five
        // places.
        if (taken == kMostFilesOfOneReply)
            break;
        if (!url.endsWith(QLatin1String(".mp3"), Qt::CaseInsensitive) &&
            !url.endsWith(QLatin1String(".mp4"), Qt::CaseInsensitive))
            continue;
        m_urls << url;
        ++taken;
    }
    // During a download the new URLs are just appended and reached in turn. An idle list is
    // started even if nothing was accepted: the index goes from -1 to 0, which is not below the
    // size 0, and the run ends at once.
    if (m_index == -1)
        downloadLessonCoursewares();
}

void LessonCoursewareDownloader::downloadLessonCoursewares()
{
    qInfo() << "LessonCoursewareDownloader::downloadLessonCourseware: " << m_urls;
    downloadCourseware();
}

void LessonCoursewareDownloader::downloadCourseware()
{
    ++m_index;
    if (m_index < m_urls.size()) {
        downloadFile();
        return;
    }
    releaseDownloader();
    m_urls.clear();
    m_index = -1;
    m_running = false;
}

void LessonCoursewareDownloader::releaseDownloader()
{
    if (!m_downloader)
        return;
    // Cut first, so that nothing the old download emits from here on can advance the list.
    disconnect(m_downloader, nullptr, this, nullptr);
    // Later: a player that took the download over may still have its result queued.
    m_downloader->deleteLater();
    // The QPointer would clear itself only at the actual deletion, which comes later.
    m_downloader = nullptr;
}

void LessonCoursewareDownloader::downloadFile()
{
    const QString folder = KmOverlayMediaPlayer::mediaFolder();
    const QString url = m_urls.at(m_index);
    // The hash covers the whole URL, so files of the same name from different addresses do not
    // collide.
    const QString name = md5Hex(url), suffix = QFileInfo(url).suffix();
    const QString partial = QStringLiteral("%1/%2.%3").arg(folder, name, suffix);
    const QString finished = QStringLiteral("%1/s_%2.%3").arg(folder, name, suffix);
    qInfo().noquote() << "LessonCoursewareDownloader::downloadFile: URL = " + url + ", LocalFilePath = " + partial +
                             ", SuccessLocalFilePath = " + finished;
    releaseDownloader();
    m_downloader = new BigFileDownloader(url, partial, this);
    // Queued, since the signal can be emitted from within this method. A direct call would move to
    // the next file and release this downloader in the middle of its own signal.
    connect(m_downloader, &BigFileDownloader::signal_downloaded, this, &LessonCoursewareDownloader::onFileDownloaded,
            Qt::QueuedConnection);
    connect(m_downloader, &BigFileDownloader::signal_downloadError, this,
            &LessonCoursewareDownloader::onFileDownloadError, Qt::QueuedConnection);
    if (QFileInfo::exists(finished)) {
        qInfo() << "LessonCoursewareDownloader::downloadFile: already downloaded";
        // Takes the normal success path although nothing was loaded; the rename there then fails
        // harmlessly.
        emit m_downloader->signal_downloaded(partial);
        return;
    }
    if (QFileInfo::exists(partial)) {
        // A partial file written to lately is someone else's download; an older one is removed.
        QLockFile lock(partial);
        // The partial file itself serves as the lock file, so its modification time decides: over
        // 30 seconds old it is stale, and tryLock replaces it.
        lock.setStaleLockTime(kPartialStaleMs);
        if (!lock.tryLock(0)) {
            // Skipped, not reported as done: the file is still being written.
            qInfo() << "LessonCoursewareDownloader::downloadFile: already downloading";
            releaseDownloader();
            // Queued, so a series of skipped files does not nest one call inside the other.
            QMetaObject::invokeMethod(this, &LessonCoursewareDownloader::downloadCourseware, Qt::QueuedConnection);
            return;
        }
        // Unlocking deletes the lock file, here the old partial, so the download starts without
        // leftover bytes.
        lock.unlock();
    }
    m_downloader->start();
}

void LessonCoursewareDownloader::onFileDownloaded(const QString &localFilePath)
{
    const QFileInfo info(localFilePath);
    const QString finished = info.absolutePath() + QStringLiteral("/s_") + info.fileName();
    // QFile::rename does not overwrite: for a file that was already finished it returns false and
    // leaves that file as it is.
    QFile::rename(localFilePath, finished);
    qInfo().noquote() << "LessonCoursewareDownloader::onFileDownloaded: localFilePath = " + localFilePath +
                             ", successLocalFilePath = " + finished;
    downloadCourseware();
}

void LessonCoursewareDownloader::onFileDownloadError(int error, const QString &errorString)
{
    qInfo().noquote() << QStringLiteral("LessonCoursewareDownloader::onFileDownloadError: code = %1, msg = %2")
                             .arg(error)
                             .arg(errorString);
    // The failed file is not tried again in this pass; the index simply moves on.
    downloadCourseware();
}

void LessonCoursewareDownloader::stop(bool clearAll)
{
    qInfo() << "LessonCoursewareDownloader::stop: " << clearAll;
    if (clearAll) {
        releaseDownloader();
        m_urls.clear();
        m_index = -1;
    } else if (!m_urls.isEmpty() && m_index >= 0 && m_index < m_urls.size() - 1) {
        // Keeps the list up to the current file. With five URLs and index 2, three remain; when
        // that file ends, the index becomes 3 and the list is done.
        m_urls = m_urls.mid(0, m_index + 1);
    }
    m_running = false;
}
