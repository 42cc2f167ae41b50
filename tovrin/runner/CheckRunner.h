#pragma once
// The check: asks the update service for the description, compares versions, decides with the
// history whether the running client is told now, and sends it the update notice (WM_COPYDATA,
// data kind 0). It never upgrades and shows no window.
#include "downloader/Downloader.h"
#include "runner/MainRunner.h"

#include <QDateTime>

namespace runner {

class CheckRunner : public MainRunner, public downloader::Downloader::Delegate
{
    Q_OBJECT
public:
    bool initialize() override;
    int run() override;
    void onDownloadComplete(bool ok) override;

private:
    bool startDownload();
    bool parseUpdateInfo();
    bool shouldNotifyToUser() const;
    // The notice as sent: compact JSON with its six keys.
    QByteArray noticeText() const;
    void notifyToMaster();
    // The notice goes only to a window of the process named by "masterpid" that runs the product.
    bool masterWindowIsProduct() const;

    bool isManual = false;
    bool historyExists = false;
    bool userCancelled = false;
    bool isForceUpdate = false;
    bool needUpdate = false;
    uint checkIntervalAfterUserCancel = 0;
    uint checkInterval = 0;
    QDateTime lastNotifyTime = QDateTime::fromSecsSinceEpoch(0);
    QString downloadPath;
    QString installedVersion;
    QString targetVersion;
    QString updateInfoContent;
    QString notify;
    std::unique_ptr<downloader::Downloader> downloader;
};

} // namespace runner
