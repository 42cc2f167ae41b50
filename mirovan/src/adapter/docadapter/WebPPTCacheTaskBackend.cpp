/*
 * Does the transfers and the unpacking for a cache task, in slots that run on the task's worker
 * thread. One request is in flight at a time, held by reply_ and network_; its bytes gather in
 * manifest_ or go to the file package_. The first of the error and finished handlers to run sets
 * reported_, sends the one done signal and releases the reply, and the other then does nothing.
 * Unpacking uses no network and answers with its own done signal.
 */
#include "adapter/docadapter/WebPPTCacheTaskBackend.h"

#include "logtext/LoggedMessage.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <atomic>
#include <quazip.h>
#include <quazipfile.h>

namespace {

// Atomic because setTransferTimeout may be called on one thread while a worker reads the value in
// get. A change applies from the next request on.
std::atomic<int> g_transferTimeoutMs{30000};

} // namespace

WebPPTCacheTaskBackend::WebPPTCacheTaskBackend() = default;

WebPPTCacheTaskBackend::~WebPPTCacheTaskBackend()
{
    if (reply_)
        reply_->abort();
}

void WebPPTCacheTaskBackend::setTransferTimeout(int ms)
{
    g_transferTimeoutMs = ms;
}

QNetworkReply *WebPPTCacheTaskBackend::get(const QString &url)
{
    releaseReply();
    // Made here and not in the constructor, because a network manager has to be used on the thread
    // it lives on and this code runs on the worker.
    network_ = std::make_unique<QNetworkAccessManager>();
    QNetworkRequest request{QUrl(url)};
    // A stalled server would otherwise hold the task, and with it its page's key, for good.
    request.setTransferTimeout(g_transferTimeoutMs);
    reported_ = false;
    reply_ = network_->get(request);
    return reply_;
}

// The handlers call this while the reply is still delivering its signal, so deleting it at once
// would destroy the sender in mid-call. Disconnecting first keeps its later signals away from the
// next request.
void WebPPTCacheTaskBackend::releaseReply()
{
    if (reply_) {
        reply_->disconnect(this);
        reply_->deleteLater();
    }
    reply_.clear();
    // The manager goes with its reply, after it: deferred as well.
    if (network_)
        network_.release()->deleteLater();
}

void WebPPTCacheTaskBackend::slot_io_fetchmanifest(QString url)
{
    manifest_.clear();
    QNetworkReply *reply = get(url);
    connect(reply, &QIODevice::readyRead, this, &WebPPTCacheTaskBackend::slot_io_p_onFetchManifestDataReceived);
    connect(reply, &QNetworkReply::errorOccurred, this, &WebPPTCacheTaskBackend::slot_io_p_onFetchManifestRequestError);
    connect(reply, &QNetworkReply::finished, this, &WebPPTCacheTaskBackend::slot_io_p_onFetchManifestFinished);
}

void WebPPTCacheTaskBackend::slot_io_p_onFetchManifestDataReceived()
{
    if (reply_)
        manifest_ += reply_->readAll();
}

void WebPPTCacheTaskBackend::slot_io_p_onFetchManifestRequestError(QNetworkReply::NetworkError code)
{
    // Qt emits finished after errorOccurred, so without this flag a failed request could be
    // reported a second time, as a success.
    if (reported_)
        return;
    reported_ = true;
    qWarning().noquote() << "WebPPTCacheTaskBackend: manifest request failed:" << code;
    emit signal_ui_manifestDownloadDone(WebPPTCacheManifestError, manifest_);
    releaseReply();
}

void WebPPTCacheTaskBackend::slot_io_p_onFetchManifestFinished()
{
    if (reported_)
        return;
    reported_ = true;
    // Picks up bytes that no readyRead has delivered yet, so the manifest is complete before it is
    // handed over.
    if (reply_)
        manifest_ += reply_->readAll();
    emit signal_ui_manifestDownloadDone(WebPPTCacheNoError, manifest_);
    releaseReply();
}

void WebPPTCacheTaskBackend::slot_io_downloadpackage(QString packageFullPath, QString localRootPath,
                                                     QString packageLocalPath, QString doneFilePath)
{
    // The archive and the marker of an earlier fill go first, so an old "done" does not stand
    // beside a new, perhaps broken, package.
    QFile::remove(packageLocalPath);
    QFile::remove(doneFilePath);
    QDir().mkpath(localRootPath);
    package_.setFileName(packageLocalPath);
    // The download goes on even if the file cannot be opened: the bytes are read and dropped, and
    // the task's MD5 check then decides.
    if (!package_.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qWarning().noquote() << "WebPPTCacheTaskBackend: cannot write" << packageLocalPath;
    QNetworkReply *reply = get(packageFullPath);
    connect(reply, &QIODevice::readyRead, this, &WebPPTCacheTaskBackend::slot_io_p_onDownloadPackageDataReceived);
    connect(reply, &QNetworkReply::errorOccurred, this, &WebPPTCacheTaskBackend::slot_io_p_onDownloadPackageRequestError);
    connect(reply, &QNetworkReply::finished, this, &WebPPTCacheTaskBackend::slot_io_p_onDownloadPackageFinished);
}

void WebPPTCacheTaskBackend::slot_io_p_onDownloadPackageDataReceived()
{
    if (!reply_)
        return;
    const QByteArray bytes = reply_->readAll();
    if (package_.isOpen())
        package_.write(bytes);
}

void WebPPTCacheTaskBackend::slot_io_p_onDownloadPackageRequestError(QNetworkReply::NetworkError code)
{
    if (reported_)
        return;
    reported_ = true;
    qWarning().noquote() << "WebPPTCacheTaskBackend: package request failed:" << code;
    const QString path = package_.fileName();
    // Closed before the removal, since Windows does not delete a file that is still open.
    package_.close();
    QFile::remove(path);
    emit signal_ui_packageDownloadDone(WebPPTCachePackageError);
    releaseReply();
}

void WebPPTCacheTaskBackend::slot_io_p_onDownloadPackageFinished()
{
    if (reported_)
        return;
    reported_ = true;
    // Writes the bytes still waiting in the reply. The close after it flushes them to disk before
    // the signal, because the task reads the file for its MD5 as soon as it hears of the end.
    slot_io_p_onDownloadPackageDataReceived();
    package_.close();
    emit signal_ui_packageDownloadDone(WebPPTCacheNoError);
    releaseReply();
}

// Stops at the first entry that fails and returns false; files already written stay in the folder,
// and the task removes it whole.
bool WebPPTCacheTaskBackend::unpack(const QString &archivePath, const QString &folder)
{
    QuaZip zip(archivePath);
    if (!zip.open(QuaZip::mdUnzip)) {
        qWarning().noquote() << "WebPPTCacheTaskBackend: not a zip archive:" << archivePath;
        return false;
    }
    const QDir root(folder);
    // The closing "/" keeps sibling folders out: with the root "/c/k/", the entry "../k2/x"
    // becomes "/c/k2/x" and is refused, though it does begin with "/c/k". The test adds a "/" to
    // the target as well, so an entry such as "./" that names the root itself still passes.
    const QString rootPath = QDir::cleanPath(root.absolutePath()) + QLatin1Char('/');
    bool ok = true;
    for (bool more = zip.goToFirstFile(); more && ok; more = zip.goToNextFile()) {
        const QString name = zip.getCurrentFileName();
        const QString target = QDir::cleanPath(root.absoluteFilePath(name));
        if (name.isEmpty() || QDir::isAbsolutePath(name) || !(target + QLatin1Char('/')).startsWith(rootPath)) {
            qWarning().noquote() << "WebPPTCacheTaskBackend: entry outside the page folder:" << loggedMessage(name);
            // A package that reaches outside its folder is refused whole rather than trusted in part.
            ok = false;
            break;
        }
        if (name.endsWith(QLatin1Char('/'))) {
            // After continue the loop moves to the next entry and then tests ok, so a folder that
            // cannot be made ends the loop.
            ok = QDir().mkpath(target);
            continue;
        }
        QuaZipFile entry(&zip);
        QFile out(target);
        // The parent folder is made for each file because an archive need not list its folders as
        // entries. The first step that fails skips the rest.
        ok = QDir().mkpath(QFileInfo(target).absolutePath()) && entry.open(QIODevice::ReadOnly)
             && out.open(QIODevice::WriteOnly | QIODevice::Truncate);
        // Copies at most 65536 bytes at a time, so a large entry is not held in memory whole. An
        // empty chunk before the end means the read failed; it must clear ok, or the loop would
        // never finish.
        while (ok && !entry.atEnd()) {
            const QByteArray chunk = entry.read(64 * 1024);
            ok = !chunk.isEmpty() && out.write(chunk) == chunk.size();
        }
        entry.close();
        // Read only after close, because the zip library compares the entry's checksum when the
        // entry is closed.
        ok = ok && entry.getZipError() == UNZ_OK;
    }
    zip.close();
    return ok && zip.getZipError() == UNZ_OK;
}

// Runs in one go on the worker thread, so the task's thread stays free while a large package is
// unpacked.
void WebPPTCacheTaskBackend::slot_io_unzipPackage(QString packageLocalPath, QString localRootPath)
{
    const bool ok = unpack(packageLocalPath, localRootPath);
    // A failed unpacking is told: a half-unpacked folder must not be recorded as a copy.
    emit signal_ui_unzipPackageDone(ok ? WebPPTCacheNoError : WebPPTCachePackageError);
}
