#pragma once
// Fetches small files over HTTP and HTTPS on the owner's thread: the whole body is kept in memory
// and written to the local path once the transfer has finished. Each request ends in one
// finished() signal carrying the local file's name without its folder.
#include <QHash>
#include <QList>
#include <QObject>
#include <QSslError>
#include <QString>

class QIODevice;
class QNetworkAccessManager;
class QNetworkReply;
class QUrl;

class DownloadManager : public QObject
{
    Q_OBJECT
public:
    explicit DownloadManager(QObject *parent = nullptr);

    // An empty savePath saves under the URL's file name in the working folder.
    void download(const QString &url, const QString &savePath);
    QNetworkReply *doDownload(const QUrl &url);
    bool saveToDisk(const QString &filename, QIODevice *data);
    // A transfer that receives nothing for this long fails; 0 waits for ever.
    void setStallTimeout(int ms) { stallTimeoutMs = ms; }

signals:
    void finished(const QString &filename, bool success);

public slots:
    void downloadFinished(QNetworkReply *reply);
    void handleSslErrors(QNetworkReply *reply, const QList<QSslError> &errors);

private:
    QNetworkAccessManager *manager; // child
    QList<QNetworkReply *> currentDownloads;
    // Keyed by reply, so two requests for the same URL keep their own paths.
    QHash<QNetworkReply *, QString> savePaths;
    int stallTimeoutMs;
};
