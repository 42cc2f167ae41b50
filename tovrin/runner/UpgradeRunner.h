#pragma once
// The upgrade: shows the window, stands the updater in for the product and its own files, and
// drives one upgrade through numbered states: download a package, check its MD5, unzip it, apply
// it with an upgrader, and on failure undo and fall back from the upgrade package to the full
// one; a thirdparty package follows the main one. The result is shown, reported, logged and kept
// in the history. Everything here runs on the main thread; the digest and unzip jobs on the
// application's one-thread pool.
#include "downloader/Downloader.h"
#include "runner/MainRunner.h"
#include "runner/Upgrader.h"

#include <QFutureWatcher>

#include <memory>

struct PackageInfo;

namespace ui {
class UpgradeDialog;
}

namespace runner {

enum UpgradeState {
    DownloadUpgradePackage = 1,
    DownloadUpgradePackageComplete,
    DownloadFullPackage,
    DownloadFullPackageComplete,
    DownloadThirdpartyPackage,
    DownloadThirdpartyPackageComplete,
    CheckPackageValidity,
    CheckPackageValidityComplete,
    UnzipPackage,
    UnzipPackageComplete,
    UpgradeUpgradePackage,
    UpgradeUpgradePackageComplete,
    UpgradeFullPackage,
    UpgradeFullPackageComplete,
    UpgradeThirdpartyPackage,
    UpgradeThirdpartyPackageComplete,
    FallbackUpgradePackage,
    FallbackUpgradePackageComplete,
    FallbackFullPackage,
    FallbackFullPackageComplete,
    FallbackThirdpartyPackage,
    FallbackThirdpartyPackageComplete,
};

enum UpgradeResult {
    Success = 0,
    Pending = 1,
    InnerInitError = 2,
    UserCancelled = 3,
    NetworkError = 4,
    CheckPackageValidityError = 5,
    UnzipError = 6,
    UpgradeOperationFailed = 7,
    UserCancelledError = 8,
    FallbackFailed = 9,
    UserClosed = 11,
};

class UpgradeRunner : public MainRunner, public downloader::Downloader::Delegate, public Upgrader::Delegate
{
    Q_OBJECT
public:
    UpgradeRunner();
    ~UpgradeRunner() override;

    bool initialize() override;
    int run() override;

    void onDownloadProgress(qint64 received, qint64 total) override;
    void onDownloadComplete(bool ok) override;
    void onDownloadCancelled() override;
    void onCommandsProgress(int progressValue, int commandCount) override;
    void onCommandsFinished(bool ok) override;
    void onUndoCommandsFinished(bool ok) override;

    ui::UpgradeDialog *upgradeDialog() const { return dialog.get(); }

public slots:
    void onUnzipComplete();
    void onGetPackageMD5Complete();
    void onCancel();
    void onOpenMaster();
    void onManualUpgrade();
    void onDialogClosed();
    void onActiveDialog();

private:
    bool start();
    int doLoop(int result);
    int runState(int state, int result);
    void cancel();
    void showUpgradeProgress();
    bool startRequest(const QUrl &url, const QString &path);
    bool startUpgrade(std::unique_ptr<Upgrader> &upgrader, const QString &folder, PackageInfo *package);
    int tryFullPackage();
    bool nextFallbackState(int *state) const;
    int fallbackOr(int result);
    // Starts the download of one package kind into its own file; false when it cannot start.
    bool downloadPackage(PackageInfo *package, const QString &kind, QString *path);

    // Around the state machine.
    bool protectBeforeUpgrade();
    bool protectAfterUpgrade();
    void postUpgrade();
    void updateUninstallDisplayVersion();
    void reportResult(int result);

    QString protectExePath;
    QString protectedExePath;
    std::unique_ptr<ui::UpgradeDialog> dialog;
    std::unique_ptr<QFutureWatcher<bool>> unzipWatcher;
    std::unique_ptr<QFutureWatcher<QString>> md5Watcher;
    std::unique_ptr<downloader::Downloader> downloader;
    std::unique_ptr<Upgrader> upgradePackageUpgrader;
    std::unique_ptr<Upgrader> fullPackageUpgrader;
    std::unique_ptr<Upgrader> thirdpartyPackageUpgrader;
    QThreadPool *threadPool = nullptr;
    PackageInfo *upgradePackage = nullptr;
    PackageInfo *fullPackage = nullptr;
    PackageInfo *thirdpartyPackage = nullptr;
    PackageInfo *currentPackage = nullptr;
    QString upgradePackagePath;
    QString fullPackagePath;
    QString thirdpartyPackagePath;
    QString checkPath;
    QString unzipPath;
    QString unzipDir;
    bool upgradePackageApplied = false;
    bool fullPackageApplied = false;
    bool upgradingUpgradePackage = false;
    bool cancelRequested = false;
    bool userClosedDialog = false;
    bool finished = false;
    int nextState = 0;
    int currentState = 0;
    int mainPackageWeight = 100;
};

} // namespace runner
