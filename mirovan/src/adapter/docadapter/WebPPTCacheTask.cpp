/*
 * Brings one package from its manifest to an unpacked folder, driven by the number in status_.
 * goTo stores the next number and emits signal_NextStatus, whose queued connection runs
 * slot_onNextStatus later. States 1, 2 and 4 hand work to the backend by signal and wait for its
 * answer in a slot_ui_ method; states 0, 3 and 5 move on by themselves. Failures pass through fail
 * to state 6, which reports to the manager. Call start once per task, since state 0 makes the
 * connections anew on each run.
 */
#include "adapter/docadapter/WebPPTCacheTask.h"

#include "adapter/docadapter/WebPPTCacheManager.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

WebPPTCacheTask::WebPPTCacheTask(int cacheTaskID, const QString &baseUrl, const QString &localRootPath)
    : cacheTaskID_(cacheTaskID), baseUrl_(baseUrl), localRootPath_(localRootPath)
{
}

// release() ends the unique_ptr's ownership, so the backend is not also deleted here on the
// calling thread.
WebPPTCacheTask::~WebPPTCacheTask()
{
    // The backend is deleted on its own thread as the thread ends.
    if (backend_)
        QMetaObject::invokeMethod(backend_.release(), "deleteLater", Qt::QueuedConnection);
    // A QThread must not be destroyed while it runs, so wait blocks the caller until the backend
    // slot in progress, perhaps a long unpacking, has returned.
    worker_.quit();
    worker_.wait();
}

void WebPPTCacheTask::start()
{
    status_ = 0;
    // Called directly because signal_NextStatus has no receiver until state 0 connects it.
    slot_onNextStatus();
}

// The slot reads status_ only when the event loop gets to it, so a step may call goTo just once:
// after two calls in a row the later state would run twice and the earlier one not at all.
void WebPPTCacheTask::goTo(int status)
{
    status_ = status;
    emit signal_NextStatus();
}

void WebPPTCacheTask::fail(eWebPPTCacheError error)
{
    // State 6 reads error_ to decide whether the folder is removed and what the manager is told.
    error_ = error;
    goTo(6);
}

bool WebPPTCacheTask::packageOnBaseHost() const
{
    const QUrl base(baseUrl_);
    const QUrl package(packageFullPath_);
    const QString scheme = package.scheme().toLower();
    return package.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
           && scheme == base.scheme().toLower() && package.host() == base.host() && package.port() == base.port()
           && package.userInfo().isEmpty();
}

void WebPPTCacheTask::slot_onNextStatus()
{
    switch (status_) {
    case 0: {
        connect(this, &WebPPTCacheTask::signal_NextStatus, this, &WebPPTCacheTask::slot_onNextStatus,
                Qt::QueuedConnection);
        // The backend's signals carry this enum across threads, and a queued call can copy only
        // argument types registered under the name used in the signature.
        qRegisterMetaType<eWebPPTCacheError>("eWebPPTCacheError");
        worker_.start(QThread::LowPriority);
        backend_ = std::make_unique<WebPPTCacheTaskBackend>();
        // From here on the backend belongs to the worker thread: the automatic connections below
        // run its slots there and bring its signals back queued to the task's thread.
        backend_->moveToThread(&worker_);
        WebPPTCacheTaskBackend *backend = backend_.get();
        connect(this, &WebPPTCacheTask::signal_io_fetchmanifest, backend, &WebPPTCacheTaskBackend::slot_io_fetchmanifest);
        connect(this, &WebPPTCacheTask::signal_io_downloadpackage, backend,
                &WebPPTCacheTaskBackend::slot_io_downloadpackage);
        connect(this, &WebPPTCacheTask::signal_io_unzipPackage, backend, &WebPPTCacheTaskBackend::slot_io_unzipPackage);
        connect(backend, &WebPPTCacheTaskBackend::signal_ui_manifestDownloadProgress, this,
                &WebPPTCacheTask::slot_ui_onFetchManifestProgress);
        connect(backend, &WebPPTCacheTaskBackend::signal_ui_manifestDownloadDone, this,
                &WebPPTCacheTask::slot_ui_onFetchManifestFinished);
        connect(backend, &WebPPTCacheTaskBackend::signal_ui_packageDownloadProgress, this,
                &WebPPTCacheTask::slot_ui_onDownloadPackageProgress);
        connect(backend, &WebPPTCacheTaskBackend::signal_ui_packageDownloadDone, this,
                &WebPPTCacheTask::slot_ui_onDownloadPackageFinished);
        connect(backend, &WebPPTCacheTaskBackend::signal_ui_unzipPackageDone, this,
                &WebPPTCacheTask::slot_ui_onUnzipPackageDone);
        goTo(1);
        break;
    }
    case 1:
        emit signal_io_fetchmanifest(baseUrl_ + QStringLiteral("/manifest"));
        break;
    case 2:
        packageLocalPath_ = localRootPath_ + QStringLiteral("/all.zip");
        emit signal_io_downloadpackage(packageFullPath_, localRootPath_, packageLocalPath_, doneFilePath());
        break;
    case 3: {
        QFile file(packageLocalPath_);
        QCryptographicHash md5(QCryptographicHash::Md5);
        // addData reads the whole archive on the task's own thread and returns false when it
        // cannot reach the end. toHex gives lower-case digits, so the comparison ignores case to
        // accept a manifest with upper-case ones.
        const bool read = file.open(QIODevice::ReadOnly) && md5.addData(&file);
        if (read && QString::fromLatin1(md5.result().toHex()).compare(packageMd5_, Qt::CaseInsensitive) == 0) {
            goTo(4);
        } else {
            qWarning().noquote() << "WebPPTCacheTask: package does not match its MD5:" << cacheTaskID_;
            // State 6 is only queued here, so the file has gone out of scope and is closed before
            // the folder is removed.
            fail(WebPPTCachePackageError);
        }
        break;
    }
    case 4:
        emit signal_io_unzipPackage(packageLocalPath_, localRootPath_);
        break;
    case 5: {
        QFile done(doneFilePath());
        // A marker that cannot be written does not fail the task; the manager's index looks for
        // "doc.html", not for this file.
        if (done.open(QIODevice::WriteOnly | QIODevice::Truncate))
            done.write(QByteArray::number(QDateTime::currentSecsSinceEpoch()));
        goTo(6);
        break;
    }
    // A manifest error comes before this task has written anything, so the folder is then left as
    // it was.
    case 6:
        // A failed package leaves no folder behind that a later start could take for a copy.
        if (error_ == WebPPTCachePackageError)
            QDir(localRootPath_).removeRecursively();
        WebPPTCacheManager::instance()->onCacheTaskDone(cacheTaskID_, error_);
        break;
    default:
        break;
    }
}

void WebPPTCacheTask::slot_ui_onFetchManifestFinished(eWebPPTCacheError error, QByteArray manifestData)
{
    if (error == WebPPTCacheNoError) {
        packageFullPath_.clear();
        packageMd5_.clear();
        QJsonParseError parse;
        const QJsonDocument manifest = QJsonDocument::fromJson(manifestData, &parse);
        if (parse.error == QJsonParseError::NoError && manifest.isObject()) {
            const QString package = manifest.object().value(QStringLiteral("package")).toString();
            packageMd5_ = manifest.object().value(QStringLiteral("package_md5")).toString();
            if (!package.isEmpty())
                packageFullPath_ = QStringLiteral("%1/%2").arg(baseUrl_, package);
        }
        if (!packageFullPath_.isEmpty() && !packageMd5_.isEmpty()) {
            if (packageOnBaseHost()) {
                goTo(2);
                return;
            }
            qWarning().noquote() << "WebPPTCacheTask: package outside the manifest's host:" << cacheTaskID_;
        } else {
            qWarning().noquote() << "WebPPTCacheTask: unusable manifest:" << cacheTaskID_;
        }
    }
    // A failed request, an unusable manifest and a package on another host all end here; the good
    // case has already returned.
    fail(WebPPTCacheManifestError);
}

void WebPPTCacheTask::slot_ui_onDownloadPackageFinished(eWebPPTCacheError error)
{
    // A finished download is not yet trusted: state 3 still compares the file with the manifest's
    // MD5.
    if (error == WebPPTCacheNoError)
        goTo(3);
    else
        fail(WebPPTCachePackageError);
}

void WebPPTCacheTask::slot_ui_onUnzipPackageDone(eWebPPTCacheError error)
{
    // A package without its entry page is no copy to open.
    if (error == WebPPTCacheNoError && QFileInfo(localRootPath_ + QStringLiteral("/doc.html")).isFile()) {
        goTo(5);
    } else {
        qWarning().noquote() << "WebPPTCacheTask: unpacking failed or no doc.html:" << cacheTaskID_;
        fail(WebPPTCachePackageError);
    }
}
