#pragma once
// One fill of the H5 courseware package cache, run on the main thread as a state machine:
// manifest, package "all.zip", its MD5 check, unpacking, the "done" marker, then the manager
// hears the end. Each step starts from the event loop, never nested; the transfers and the
// unpacking run in a backend on the task's own worker thread.
#include "adapter/docadapter/WebPPTCacheTaskBackend.h"

#include <QObject>
#include <QString>
#include <QThread>
#include <memory>

class WebPPTCacheTask : public QObject
{
    Q_OBJECT
public:
    WebPPTCacheTask(int cacheTaskID, const QString &baseUrl, const QString &localRootPath);
    ~WebPPTCacheTask() override;

    void start();
    int cacheTaskID() const { return cacheTaskID_; }
    QString localRootPath() const { return localRootPath_; }
    eWebPPTCacheError error() const { return error_; }
    int status() const { return status_; }

signals:
    void signal_NextStatus();
    void signal_io_fetchmanifest(QString url);
    void signal_io_downloadpackage(QString packageFullPath, QString localRootPath, QString packageLocalPath,
                                   QString doneFilePath);
    void signal_io_unzipPackage(QString packageLocalPath, QString localRootPath);

public slots:
    void slot_ui_onFetchManifestProgress(int) {}
    void slot_ui_onDownloadPackageProgress(int) {}
    void slot_ui_onFetchManifestFinished(eWebPPTCacheError error, QByteArray manifestData);
    void slot_ui_onDownloadPackageFinished(eWebPPTCacheError error);
    void slot_ui_onUnzipPackageDone(eWebPPTCacheError error);
    void slot_onNextStatus();

private:
    void goTo(int status);
    void fail(eWebPPTCacheError error);
    // The package must stay on the manifest's http(s) host.
    bool packageOnBaseHost() const;
    QString doneFilePath() const { return localRootPath_ + QStringLiteral("/done"); }

    int cacheTaskID_;
    QString baseUrl_;
    QString localRootPath_;
    QString packageFullPath_;
    QString packageMd5_;
    QString packageLocalPath_;
    int status_ = 0;
    eWebPPTCacheError error_ = WebPPTCacheNoError;
    int progress_ = 0;
    QThread worker_;
    std::unique_ptr<WebPPTCacheTaskBackend> backend_;
};
