/*
 * Fetches one package into a local file and tells a weakly held delegate about progress and the
 * end. initialize() must succeed before run(), which opens the file, sends the request and
 * returns; the rest happens in slots driven by the Qt event loop. httpFinished() is where a
 * transfer ends, whether by success, error or abort, and it settles errorCode, the file and the
 * delegate call in that order.
 */
#include "downloader/PackageDownloader.h"

#include "app/MainApplication.h"

#include <QDebug>
#include <QNetworkReply>
#include <QThreadPool>

namespace downloader {

bool PackageDownloader::initialize(std::weak_ptr<Delegate> d, const QUrl &u, const QString &path)
{
    delegate = std::move(d);
    filePath = path;
    url = u;
    qInfo() << QStringLiteral("package downloader initialize: url:%1, dest:%2").arg(url.toString(), path);
    if (!url.isValid() || path.isEmpty()) {
        qCritical() << QStringLiteral("package downloader initialize failed");
        return false;
    }
    if (!isSafeTransferUrl(url)) {
        qCritical() << QStringLiteral("package downloader url is not https:%1").arg(url.toString());
        qCritical() << QStringLiteral("package downloader initialize failed");
        return false;
    }
    const app::MainApplication *application = app::MainApplication::instance();
    threadPool = application ? application->threadPool() : nullptr;
    // Exactly one thread is required: a missing application, a null pool or a maximum of 2 all
    // refuse the download.
    if (!threadPool || threadPool->maxThreadCount() != 1) {
        qCritical() << QStringLiteral("package downloader io thread error");
        return false;
    }
    return true;
}

bool PackageDownloader::run()
{
    qInfo() << QStringLiteral("package downloader run");
    if (!openFile(filePath, QStringLiteral("package downloader open file failed"))) {
        qCritical() << QStringLiteral("package downloader open file failed, path:%1").arg(filePath);
        return false;
    }
    qInfo() << QStringLiteral("package downloader startrequest");
    reply = send(url, nullptr);
    connect(reply, &QNetworkReply::readyRead, this, &PackageDownloader::httpReadyRead);
    connect(reply, &QNetworkReply::downloadProgress, this, &PackageDownloader::httpDownloadProgress);
    connect(reply, &QNetworkReply::finished, this, &PackageDownloader::httpFinished);
    return true;
}

void PackageDownloader::httpReadyRead()
{
    if (reply && file)
        file->write(reply->readAll());
}

void PackageDownloader::httpDownloadProgress(qint64 received, qint64 total)
{
    if (const auto d = delegate.lock())
        d->onDownloadProgress(received, total);
}

void PackageDownloader::httpFinished()
{
    if (!reply)
        return;
    // Closing flushes buffered bytes, so the size compared below is the full one. With 1000 bytes
    // announced and 900 written, errorCode becomes UnknownContentError, the file is removed and
    // the delegate gets false; without a length header the comparison is skipped.
    file->close();
    errorCode = int(reply->error());
    // A body shorter than its announced length is no complete package.
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    if (errorCode == 0 && length.isValid() && file->size() != length.toLongLong())
        errorCode = int(QNetworkReply::UnknownContentError);
    reply->deleteLater();
    reply = nullptr;
    qInfo() << QStringLiteral("package downloader finished, errorcode:%1").arg(errorCode);
    const bool ok = errorCode == 0;
    if (!ok)
        QFile::remove(filePath);
    if (const auto d = delegate.lock()) {
        if (cancelled)
            d->onDownloadCancelled();
        else
            d->onDownloadComplete(ok);
    }
}

bool PackageDownloader::cancel()
{
    qInfo() << QStringLiteral("package downloader cancel");
    if (cancelled)
        return true;
    cancelled = true;
    // The flag is set before abort(), which emits finished at once: httpFinished() runs inside
    // this call and must already see it to pick onDownloadCancelled().
    if (reply)
        reply->abort();
    return true;
}

int PackageDownloader::error()
{
    // During a transfer the live reply answers; afterwards the kept code does, which may be the
    // one set for a short body.
    return reply ? int(reply->error()) : errorCode;
}

} // namespace downloader
