#include "utils/download/DownloadManager.h"

#include <QDebug>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QStringList>
#include <QUrl>

namespace {

constexpr int kMaxRedirects = 10;
constexpr int kDefaultStallTimeoutMs = 60000;

// The last segment of the URL's decoded path, as a plain name: an encoded "/" or "\" cannot
// make it reach outside the working folder, and "." or ".." are no names.
QString fileNameFromUrl(const QUrl &url)
{
    QString name = url.path(QUrl::FullyDecoded);
    const int cut = qMax(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    name = name.mid(cut + 1);
    name.remove(QChar(0));
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        name = QStringLiteral("download");
    if (QFileInfo::exists(name)) {
        int n = 0;
        while (QFileInfo::exists(name + QLatin1Char('.') + QString::number(n)))
            ++n;
        name += QLatin1Char('.') + QString::number(n);
    }
    return name;
}

} // namespace

DownloadManager::DownloadManager(QObject *parent)
    : QObject(parent), manager(new QNetworkAccessManager(this)), stallTimeoutMs(kDefaultStallTimeoutMs)
{
    connect(manager, &QNetworkAccessManager::finished, this, &DownloadManager::downloadFinished);
    connect(manager, &QNetworkAccessManager::sslErrors, this, &DownloadManager::handleSslErrors);
}

void DownloadManager::download(const QString &url, const QString &savePath)
{
    QNetworkReply *reply = doDownload(QUrl(url, QUrl::TolerantMode));
    savePaths.insert(reply, savePath);
}

QNetworkReply *DownloadManager::doDownload(const QUrl &url)
{
    QNetworkRequest request(url);
    // A redirect reply itself is never the file: redirects are followed a few times, never from
    // https to http (the transfer layer refuses any target but http and https).
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(kMaxRedirects);
    request.setTransferTimeout(stallTimeoutMs);
    QNetworkReply *reply = manager->get(request);
    currentDownloads.append(reply);
    return reply;
}

void DownloadManager::downloadFinished(QNetworkReply *reply)
{
    const QUrl url = reply->url();
    QString filename = savePaths.value(reply);
    if (filename.isEmpty())
        filename = fileNameFromUrl(url);
    const QString name = QFileInfo(filename).fileName();

    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError) {
        qDebug() << "DownloadManager:Download failed" << reply->errorString();
        emit finished(name, false);
    } else if (status >= 300 && status < 400) {
        qDebug() << "DownloadManager:Download failed" << "redirect" << status << "not followed";
        emit finished(name, false);
    } else if (saveToDisk(filename, reply)) {
        emit finished(name, true);
    } else {
        qDebug() << "DownloadManager:saveToDisk failed" << filename;
        emit finished(name, false);
    }

    savePaths.remove(reply);
    currentDownloads.removeAll(reply);
    reply->deleteLater();
}

bool DownloadManager::saveToDisk(const QString &filename, QIODevice *data)
{
    // Written aside and put in place whole, so a failed write leaves the former file as it was.
    QSaveFile file(filename);
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly)) {
        qDebug() << "DownloadManager:Could not open" << filename << file.errorString();
        return false;
    }
    const QByteArray body = data->readAll();
    if (file.write(body) != body.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

void DownloadManager::handleSslErrors(QNetworkReply *reply, const QList<QSslError> &errors)
{
    qDebug() << "DownloadManager::handleSslErrors: ";
    QStringList texts;
    for (const QSslError &error : errors)
        texts.append(error.errorString());
    qDebug().noquote() << QStringLiteral("ssl error: ") + texts.join(QStringLiteral(", "));
    reply->abort();
}
