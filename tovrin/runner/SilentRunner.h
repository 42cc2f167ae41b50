#pragma once
// The unattended update that the scheduled task starts: one check, and when the description
// allows a silent update, the installed version is older and the product is not running, the
// upgrade machine's run in a hidden window. The window shows once another updater connects
// (the user started the product, whose file is the updater's copy during the run). The run
// never starts the product and quits at every end.
#include "runner/UpgradeMachine.h"

namespace runner {

// Its runner and delegate bases come through the machine it shares with the upgrade runner, in
// that runner's order: casts by class name find each base all the same.
class SilentRunner : public UpgradeMachine
{
    Q_OBJECT
public:
    SilentRunner();
    ~SilentRunner() override;

    bool initialize() override;
    int run() override;

    void onDownloadComplete(bool ok) override;

    // Removes the "*.log" files of the data folder last changed more than two days ago.
    static void cleanUpOldLogs();

public slots:
    void onShowDialog();

private:
    bool startDownload();
    int DownloadUpdateInfoComplete(int result);
    bool parseUpdateInfo();
    bool needSilentUpdate();
    bool isProductRunning();
    void initDialogConnection();
    void runEnded(int result) override;

    bool needUpdate = false;
    bool silentStrategy = false;
    QString targetVersion;
    QString installedVersion;
    QString downloadPath;
    bool upgradeStarted = false;
    bool dialogShown = false;
};

} // namespace runner
