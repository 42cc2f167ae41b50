#pragma once
// The one application object of an updater run: the parsed options, the product settings of
// group "product" in "tovrin.ini", the update description and history, the single-instance
// local servers and the one-thread pool for digests and unzip jobs.
#include <QApplication>
#include <QDir>
#include <QStringList>
#include <QTranslator>

#include <memory>

class QLocalServer;
class QThreadPool;
class UpdateHistory;
class UpdateInfoManager;

// The updater's own "*.so*" and "*.ini" files (sources) and the same relative paths under the
// product's folder (targets), protected while an upgrade runs.
struct ProtectFiles
{
    QStringList sources;
    QStringList targets;
};

// -1 when a is older than b, 1 when newer, 0 when equal or not both four dotted numbers.
int compareVersion(const QString &a, const QString &b);

// The updater's data folder: logs, history, "update.json" and packages.
QDir updaterDataDir();

namespace app {

class MainApplication : public QApplication
{
    Q_OBJECT
public:
    MainApplication(int &argc, char **argv);
    ~MainApplication() override;

    static MainApplication *instance();

    bool initialize();
    void uninitialize();

    QString mode() const { return mode_; }
    QString action() const { return action_; }
    QString guid() const { return guid_; }
    QString masterPid() const { return masterPid_; }
    QString lang() const { return lang_; }
    QString masterHwnd() const { return masterHwnd_; }
    QString notify() const { return notify_; }
    QString innerInstId() const { return innerInstId_; }
    QString startDate() const { return startDate_; }
    QString endDate() const { return endDate_; }
    QString during() const { return during_; }
    QString repetition() const { return repetition_; }
    int daysInterval() const { return daysInterval_; }

    QString productName() const { return productName_; }
    QString productUrl() const { return productUrl_; }
    QString productExe() const { return productExe_; }
    QString productExePath() const { return productExePath_; }
    QString productDir() const { return productDir_; }
    QString productTn() const { return productTn_; }
    QString updateUrl() const { return updateUrl_; }
    QString productVersion();
    QString productLogUploadUrl() const { return productLogUploadUrl_; }
    QString productReportUrl() const { return productReportUrl_; }
    // Empty, not the text as read, when UpgradeDir names no existing folder: a relative text
    // would place the package's files against whatever the working folder is.
    QString upgradeDir() const { return upgradeDirResolved_ ? upgradeDir_ : QString(); }
    QString localServerName() const { return localServerName_; }
    uint checkInterval() const { return checkInterval_; }
    uint checkIntervalAfterUserCancel() const { return checkIntervalAfterUserCancel_; }
    // Seconds without data after which a transfer ends (setting TransferTimeout, 60).
    int transferTimeout() const { return transferTimeout_; }
    bool needProtectFiles() const { return needProtectFiles_; }
    ProtectFiles protectFiles() const;
    UpdateHistory *updateHistory();
    UpdateInfoManager *updateInfoManager();
    QThreadPool *threadPool() const { return threadPool_; }
    bool isMultiInstance() const { return multiInstance_; }
    QString selfName() const;
    QString selfVersion() const;

    void setLocalServerName(const QString &name) { localServerName_ = name; }

    // Test access to the steps of initialize.
    bool parseCommandLine();
    bool parseConfig();

signals:
    void signal_showDialog();
    void signal_activeUpgradeDialog();

private:
    bool initExePath(const QString &productExeSetting);
    bool initUpgradeDir(const QString &upgradeDirSetting);
    // `above` holds the real paths of the folders walked down to this one.
    void initProtectFiles(const QString &folder, const QStringList &above = {});
    bool checkRunningInstance();
    void initLocalServers();
    void closeLocalServers();
    QLocalServer *listen(const QString &name);

    QString mode_, action_, guid_, masterPid_, lang_, masterHwnd_, notify_, innerInstId_;
    QString startDate_, endDate_, during_, repetition_;
    int daysInterval_ = -1;

    QString productName_, productDesc_, productUrl_, productExe_, productExePath_, productDir_, productTn_;
    QString updateUrl_, productVersion_, productReportUrl_, productLogUploadUrl_, upgradeDir_, localServerName_;
    QString proxyHost_;
    int proxyPort_ = 8888;
    bool enableProxy_ = false;
    bool upgradeDirResolved_ = false;
    uint checkInterval_ = 0;
    uint checkIntervalAfterUserCancel_ = 0;
    int transferTimeout_ = 60;
    bool needProtectFiles_ = true;

    std::unique_ptr<UpdateHistory> updateHistory_;
    std::unique_ptr<UpdateInfoManager> updateInfoManager_;
    QLocalServer *checkUpdateServer_ = nullptr;
    QLocalServer *upgradeServer_ = nullptr;
    QLocalServer *silentUpdateServer_ = nullptr;
    bool multiInstance_ = false;
    QThreadPool *threadPool_ = nullptr;
    QTranslator translator_;
};

} // namespace app
