#pragma once
// Fetches one large file over HTTP or HTTPS on a worker thread of its own, streaming the body
// straight into the local file. It downloads once; the result comes as one signal_downloaded or
// one signal_downloadError (1 transfer failed, 2 local file unusable, 3 not a web address),
// delivered on the downloader's thread.
#include <QObject>
#include <QString>

class BigFileDownloadThread;

class BigFileDownloader : public QObject
{
    Q_OBJECT
public:
    BigFileDownloader(const QString &url, const QString &localFilePath, QObject *parent = nullptr);
    ~BigFileDownloader() override;

    // Checks the address and path, then starts the worker; does nothing once started.
    void start();
    // A transfer that receives nothing for this long fails; 0 waits for ever. Set before start().
    void setStallTimeout(int ms) { stallTimeoutMs = ms; }

signals:
    void signal_download();
    void signal_downloaded(const QString &localFilePath);
    void signal_downloadError(int error, const QString &errorString);

private:
    QString url;
    QString localFilePath;
    // Child; holds the runner and deletes it when it ends. Left to end on its own if it hangs.
    BigFileDownloadThread *thread = nullptr;
    int stallTimeoutMs;
};
