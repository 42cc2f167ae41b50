#include "utils/download/BigFileDownloadThread.h"

#include <QDebug>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace {

constexpr int kMaxRedirects = 10;

bool isWebScheme(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

} // namespace

BigFileDownloadThreadRunner::BigFileDownloadThreadRunner(const QString &url, const QString &localFilePath,
                                                         int stallTimeoutMs)
    : sourceUrl(url), localFilePath(localFilePath), stallTimeoutMs(stallTimeoutMs)
{
}

void BigFileDownloadThreadRunner::downloadFile()
{
    url = QUrl(sourceUrl, QUrl::TolerantMode);
    if (QFile::exists(localFilePath))
        QFile::remove(localFilePath);
    if (!file)
        file = new QFile(localFilePath);
    if (!file->open(QIODevice::WriteOnly)) {
        delete file;
        file = nullptr;
        emit downloadError(2, QStringLiteral("failed to open local file"));
        return;
    }
    startRequest(url);
}

void BigFileDownloadThreadRunner::startRequest(const QUrl &url)
{
    if (!manager)
        manager = new QNetworkAccessManager;
    QNetworkRequest request(url);
    // Redirects are followed here, one request at a time.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setTransferTimeout(stallTimeoutMs);
    reply = manager->get(request);
    if (reply) {
        // Progress is not watched: no caller shows it.
        connect(reply, &QNetworkReply::readyRead, this, &BigFileDownloadThreadRunner::onReadReady);
        connect(reply, &QNetworkReply::finished, this, &BigFileDownloadThreadRunner::onReadFinished);
    }
}

void BigFileDownloadThreadRunner::onReadReady()
{
    if (!reply || !file)
        return;
    const QByteArray bytes = reply->readAll();
    if (file->write(bytes) != bytes.size()) {
        writeFailed = true;
        reply->abort();
    }
}

void BigFileDownloadThreadRunner::onReadFinished()
{
    if (!reply || sender() != reply)
        return;
    if (file) {
        file->flush();
        file->close();
    }
    const QUrl target = reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
    // A body that did not reach the disk whole is no download, whatever the transfer said.
    if (writeFailed) {
        fail(2, QStringLiteral("failed to write local file"));
    } else if (reply->error() != QNetworkReply::NoError) {
        fail(1, reply->errorString());
    } else if (target.isValid()) {
        const QUrl next = url.resolved(target);
        // Bounded, and only to web addresses: a redirect must not make it read a local file.
        if (++redirects > kMaxRedirects) {
            fail(1, QStringLiteral("too many redirects"));
        } else if (!isWebScheme(next)) {
            fail(1, QStringLiteral("redirect to a scheme other than http or https"));
        } else if (!file || !file->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            fail(2, QStringLiteral("failed to open local file"));
        } else {
            reply->deleteLater();
            reply = nullptr;
            url = next;
            startRequest(url);
            return;
        }
    } else if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() / 100 == 3) {
        // A redirect status is never the file, with or without a target to follow.
        fail(1, QStringLiteral("redirect without a target"));
    } else {
        reply->deleteLater();
        reply = nullptr;
        delete file;
        file = nullptr;
        emit downloaded(localFilePath);
    }
}

// Reports once and leaves no local file behind.
void BigFileDownloadThreadRunner::fail(int error, const QString &errorString)
{
    if (reply) {
        reply->deleteLater();
        reply = nullptr;
    }
    delete file;
    file = nullptr;
    QFile::remove(localFilePath);
    emit downloadError(error, errorString);
}

void BigFileDownloadThreadRunner::release()
{
    qDebug() << "BigFileDownloadThreadRunner::release";
    delete reply;
    delete manager; // its replies with it
    manager = nullptr;
    if (file) {
        file->flush();
        file->close();
        delete file;
        file = nullptr;
    }
}

BigFileDownloadThread::BigFileDownloadThread(BigFileDownloadThreadRunner *runner, QObject *parent)
    : QThread(parent), runner(runner)
{
}

void BigFileDownloadThread::run()
{
    exec();
    runner->release();
    delete runner;
    runner = nullptr;
}
