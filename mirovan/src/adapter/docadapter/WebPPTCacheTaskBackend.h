#pragma once
// The worker-thread half of one package cache task: the manifest and package transfers, the
// writing of "all.zip" and the unpacking into the page folder. It lives on the task's own
// thread and talks to the task only through queued signals.
#include <QByteArray>
#include <QFile>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <memory>

class QNetworkAccessManager;

// 0 none, 1 the manifest failed, 2 the package failed.
enum eWebPPTCacheError { WebPPTCacheNoError = 0, WebPPTCacheManifestError = 1, WebPPTCachePackageError = 2 };
Q_DECLARE_METATYPE(eWebPPTCacheError)

class WebPPTCacheTaskBackend : public QObject
{
    Q_OBJECT
public:
    WebPPTCacheTaskBackend();
    ~WebPPTCacheTaskBackend() override;

    // Unpacks every entry below the folder; an entry that would land outside it, or any entry
    // that cannot be written, fails the whole unpacking. Any thread.
    static bool unpack(const QString &archivePath, const QString &folder);
    // Transfers that send nothing for this long fail (tests shorten it).
    static void setTransferTimeout(int ms);

signals:
    void signal_ui_manifestDownloadDone(eWebPPTCacheError error, QByteArray manifest);
    void signal_ui_manifestDownloadProgress(int progress);
    void signal_ui_packageDownloadDone(eWebPPTCacheError error);
    void signal_ui_packageDownloadProgress(int progress);
    void signal_ui_unzipPackageDone(eWebPPTCacheError error);

public slots:
    void slot_io_fetchmanifest(QString url);
    void slot_io_downloadpackage(QString packageFullPath, QString localRootPath, QString packageLocalPath,
                                 QString doneFilePath);
    void slot_io_unzipPackage(QString packageLocalPath, QString localRootPath);

private slots:
    void slot_io_p_onFetchManifestDataReceived();
    void slot_io_p_onFetchManifestRequestError(QNetworkReply::NetworkError code);
    void slot_io_p_onFetchManifestFinished();
    void slot_io_p_onDownloadPackageDataReceived();
    void slot_io_p_onDownloadPackageRequestError(QNetworkReply::NetworkError code);
    void slot_io_p_onDownloadPackageFinished();

private:
    QNetworkReply *get(const QString &url);
    void releaseReply();

    std::unique_ptr<QNetworkAccessManager> network_;
    QPointer<QNetworkReply> reply_;
    // Each request reports once: the completion after an error is ignored.
    bool reported_ = false;
    QByteArray manifest_;
    QFile package_;
};
