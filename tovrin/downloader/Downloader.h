#pragma once
// The updater's downloads: the check request that fetches "update.json" (kind 0) and the package
// downloads (kind 1). Each downloader serves one transfer and reports to its runner through a
// weakly held delegate, on the main thread. Addresses are https, or http on this machine only;
// redirects are followed when they stay so, at most 10; a transfer that stalls longer than the
// setting TransferTimeout ends as failed.
#include <QFile>
#include <QNetworkAccessManager>
#include <QObject>
#include <QUrl>

#include <memory>

class QNetworkReply;

namespace downloader {

class Downloader : public QObject
{
    Q_OBJECT
public:
    class Delegate
    {
    public:
        virtual void onDownloadProgress(qint64 received, qint64 total) { Q_UNUSED(received) Q_UNUSED(total) }
        virtual void onDownloadComplete(bool ok) = 0;
        virtual void onDownloadCancelled() {}

    protected:
        ~Delegate() = default;
    };

    virtual bool initialize(std::weak_ptr<Delegate> delegate, const QUrl &url, const QString &filePath) = 0;
    virtual bool run() = 0;
    virtual bool cancel() = 0;
    virtual int error() = 0;

protected:
    bool openFile(const QString &path, const QString &failureLine);
    // Sends the request with the transfer time-out and the redirect check.
    QNetworkReply *send(const QUrl &url, const QByteArray *postBody);

    std::weak_ptr<Delegate> delegate;
    QUrl url;
    QString filePath;
    QNetworkAccessManager manager;
    QNetworkReply *reply = nullptr;
    std::unique_ptr<QFile> file;
};

// 0 update-info downloader, 1 package downloader, otherwise null.
std::unique_ptr<Downloader> createDownloader(int kind);

// https anywhere, http only to this machine: the description names the packages and their digests,
// so a plain transfer would let anyone on the way swap the code the updater installs.
bool isSafeTransferUrl(const QUrl &url);

} // namespace downloader
