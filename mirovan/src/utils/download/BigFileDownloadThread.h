#pragma once
// The worker of a BigFileDownloader: the thread runs its event loop and, when the loop has ended,
// releases and deletes its runner, so the runner is never deleted while its thread runs.
// The runner owns the transfer (access manager, reply, local file), all on that thread.
#include <QPointer>
#include <QThread>
#include <QUrl>

class QFile;
class QNetworkAccessManager;
class QNetworkReply;

class BigFileDownloadThreadRunner : public QObject
{
    Q_OBJECT
public:
    BigFileDownloadThreadRunner(const QString &url, const QString &localFilePath, int stallTimeoutMs);

    // After the thread's event loop has ended.
    void release();

signals:
    void downloaded(const QString &localFilePath);
    void downloadError(int error, const QString &errorString);

public slots:
    void downloadFile();
    void startRequest(const QUrl &url);
    void onReadReady();
    void onReadFinished();

private:
    void fail(int error, const QString &errorString);

    QString sourceUrl;
    QString localFilePath;
    int stallTimeoutMs;
    QUrl url; // the address now requested
    QNetworkAccessManager *manager = nullptr;
    QPointer<QNetworkReply> reply; // child of manager
    QFile *file = nullptr;
    int redirects = 0;
    bool writeFailed = false;
};

class BigFileDownloadThread : public QThread
{
    Q_OBJECT
public:
    BigFileDownloadThread(BigFileDownloadThreadRunner *runner, QObject *parent);

protected:
    void run() override;

private:
    BigFileDownloadThreadRunner *runner; // owned; deleted at the end of run()
};
