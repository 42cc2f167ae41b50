#pragma once
// The upgrade's state machine, shared by the upgrade and the silent runner: it stands the updater
// in for the product and its own files, and drives one upgrade through numbered states: download
// a package, check its MD5, unzip it, apply it with an upgrader, and on failure undo and fall
// back from the upgrade package to the full one; a thirdparty package follows the main one. The
// result is shown, reported, logged and kept in the history. The runners differ only by their
// profile (how states and results are numbered outside, their log words, their report event)
// and by what happens once a run has ended. Everything here runs on the main thread; the digest
// and unzip jobs on the application's one-thread pool.
#include "downloader/Downloader.h"
#include "runner/MainRunner.h"
#include "runner/Upgrader.h"

#include <QFutureWatcher>

#include <memory>

struct PackageInfo;
class UpdateInfoManager;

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

// How a runner shows the machine to the outside. Inside, states and results are those above.
struct MachineProfile
{
    int stateOffset;     // added to every state number in logs and test hooks
    int resultOffset;    // added to every result but Success in logs, reports and the history
    const char *runner;  // first words of the machine's log lines, e.g. "upgrade runner"
    const char *word;    // first word of the protection's log lines, e.g. "upgrade"
    const char *before;  // the protection's opening line
    const char *after;   // the putting back's opening line
    int reportEvent;     // key event of the result report
};

// The delegate bases are named in full: a cast by class name matches the text written here.
class UpgradeMachine : public MainRunner, public downloader::Downloader::Delegate, public runner::Upgrader::Delegate
{
    Q_OBJECT
public:
    explicit UpgradeMachine(const MachineProfile &profile);
    ~UpgradeMachine() override;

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

protected:
    // A result as the outside sees it.
    int code(int result) const { return result == Success ? 0 : result + profile.resultOffset; }
    int stateNumber(int state) const { return state == 0 ? 0 : state + profile.stateOffset; }
    QString line(const QString &text) const;

    // Takes the packages of a parsed description; false without a full package.
    bool takePackages(UpdateInfoManager *info);
    // Creates the window and connects its buttons to the machine.
    void createDialog();
    // Chooses the first state and makes the first pass; false when the run ended at once.
    bool start();
    int doLoop(int result);
    // Called once the run has ended and its result is recorded.
    virtual void runEnded(int result) = 0;

    bool protectBeforeUpgrade();
    bool protectAfterUpgrade();
    void postUpgrade();

    const MachineProfile &profile;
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

private:
    int runState(int state, int result);
    void cancel();
    bool startRequest(const QUrl &url, const QString &path);
    bool startUpgrade(std::unique_ptr<Upgrader> &upgrader, const QString &folder, PackageInfo *package);
    int tryFullPackage();
    bool nextFallbackState(int *state) const;
    int fallbackOr(int result);
    // Starts the download of one package kind into its own file; false when it cannot start.
    bool downloadPackage(PackageInfo *package, const QString &kind, QString *path);
    void updateUninstallDisplayVersion();
    void reportResult(int result);
    // A protection line: the profile's word, then the text.
    QString said(const QString &text) const;
    void log(const QString &text) const;
    void critical(const QString &text) const;
};

} // namespace runner
