/*
 * Runs an unattended update: it fetches the description and goes on only when that allows a silent
 * update, the offered version is newer and the product is not running. The check phase is handled
 * here; once upgradeStarted is set, download results go to the inherited UpgradeMachine.
 * Everything after the request runs inside the event loop entered by run(), and each refusal in
 * the check phase quits that loop. protectBeforeUpgrade() is paired with postUpgrade(), which
 * run() calls after the loop has ended.
 */
#include "runner/SilentRunner.h"

#include "app/MainApplication.h"
#include "common/UpdateHistory.h"
#include "common/UpdateInfoManager.h"
#include "common/WinHelpers.h"
#include "data_report/DataReporter.h"
#include "ui/UpgradeDialog.h"

#include <QDebug>
#include <QDir>
#include <QFile>

namespace runner {

namespace {

// The check phase is state 1; the machine's states follow one higher, its results six higher.
const MachineProfile kSilentProfile = {1, 6, "silent runner", "silent", "before silent upgrade.",
                                       "after silent upgrade.", 2};
constexpr int kCheckComplete = 1;
// The result given to the check phase for a failed download; DownloadUpdateInfoComplete() treats
// every value other than 0 as failure.
constexpr int kSilentNetworkError = 10;

app::MainApplication *application()
{
    return app::MainApplication::instance();
}

void report(int event, int code, const char *text)
{
    data_report::DataReporter::instance()->reportKeyEvent(event, code, QString::fromLatin1(text));
}

} // namespace

SilentRunner::SilentRunner() : UpgradeMachine(kSilentProfile) {}

SilentRunner::~SilentRunner()
{
    // The reverse of the order of making: the downloader, made first for the check, goes last.
    upgradePackageUpgrader.reset();
    // Resetting by hand fixes the order regardless of how the members are declared. Pointers that
    // were never filled are empty, and resetting them does nothing.
    fullPackageUpgrader.reset();
    thirdpartyPackageUpgrader.reset();
    md5Watcher.reset();
    unzipWatcher.reset();
    dialog.reset();
    downloader.reset();
}

bool SilentRunner::initialize()
{
    qInfo() << QStringLiteral("silentrunner initialize");
    // Closing the shown window never ends the run: only the end of the run quits, after the
    // product's files are back in place.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    threadPool = application()->threadPool();
    installedVersion = application()->productVersion();
    cleanUpOldLogs();
    return true;
}

void SilentRunner::cleanUpOldLogs()
{
    const QFileInfoList logs =
        updaterDataDir().entryInfoList({QStringLiteral("*.log")}, QDir::Files, QDir::Time);
    const QDateTime cutOff = QDateTime::currentDateTime().addDays(-2);
    if (!logs.isEmpty()) {
        // Oldest first, up to the first one that is new enough.
        const bool newestFirst = logs.first().lastModified() > logs.last().lastModified();
        // Walks from the oldest log whichever way the list is sorted. With logs aged 1 hour, 1 day
        // and 5 days listed newest first, n = 0 takes index 2 and removes it, and n = 1 takes
        // index 1, which is new enough and ends the loop. A file that cannot be removed is logged
        // and passed over.
        for (int n = 0; n < logs.size(); ++n) {
            const QFileInfo &log = logs.at(newestFirst ? logs.size() - 1 - n : n);
            if (log.lastModified() >= cutOff)
                break;
            if (!QFile::remove(log.absoluteFilePath()))
                qInfo() << QStringLiteral("log file remove failed. path: %1").arg(log.absoluteFilePath());
        }
    }
    qInfo() << QStringLiteral("Clean up the log two days ago.");
}

int SilentRunner::run()
{
    qInfo() << QStringLiteral("silentrunner run");
    int held = -1;
    if (startDownload())
        held = QApplication::exec();
    else
        qCritical() << QStringLiteral("silentrunner startdownload failed");
    // The flag is set during the event loop, once the decision to upgrade has been made. A run
    // that stopped in the check phase has protected nothing and skips this step.
    if (upgradeStarted)
        postUpgrade();
    return held;
}

bool SilentRunner::startDownload()
{
    // Set before the request goes out, because onDownloadComplete() takes the state to enter from
    // here.
    nextState = kCheckComplete;
    downloader = downloader::createDownloader(0);
    const QUrl url(application()->updateUrl(), QUrl::TolerantMode);
    downloadPath = updaterDataDir().absoluteFilePath(QStringLiteral("update.json"));
    qInfo() << QStringLiteral("silentrunner start download updateinfo, url:%1, download_path:%2")
                   .arg(url.toString(), downloadPath);
    const std::shared_ptr<downloader::Downloader::Delegate> self =
        std::static_pointer_cast<SilentRunner>(shared_from_this());
    if (!downloader->initialize(self, url, downloadPath)) {
        qCritical() << QStringLiteral("silentrunner initialize downloader failed");
        report(0, 1, "packagedownloader init error");
        return false;
    }
    if (!downloader->run()) {
        qCritical() << QStringLiteral("silentrunner run downloader failed");
        report(0, 2, "packagedownloader run error");
        return false;
    }
    return true;
}

void SilentRunner::onDownloadComplete(bool ok)
{
    // One callback serves two phases: the first answer is the update description, and those after
    // the flag is set belong to packages handled by the machine.
    if (upgradeStarted) {
        UpgradeMachine::onDownloadComplete(ok);
        return;
    }
    // The check request's answer: state 1, which ends the check phase by itself.
    qInfo() << line(QStringLiteral("on download complete, result:%1").arg(ok ? 1 : 0));
    const int result = ok ? 0 : kSilentNetworkError;
    // The pending state is consumed before the handler runs, so whatever start() schedules later
    // is not overwritten here.
    currentState = nextState;
    nextState = 0;
    qInfo() << line(QStringLiteral("doloop, state:%1, result:%2").arg(currentState).arg(result));
    DownloadUpdateInfoComplete(result);
}

int SilentRunner::DownloadUpdateInfoComplete(int result)
{
    if (result != 0) {
        qCritical() << QStringLiteral("silentrunner download failed, error:%1").arg(downloader ? downloader->error() : 0);
        report(0, 4, "updateinfo download error");
        QCoreApplication::quit();
        return 0;
    }
    // parseUpdateInfo() also takes over the packages, so a description that reads well but offers
    // no usable package ends here too.
    if (!parseUpdateInfo()) {
        qCritical() << QStringLiteral("silentrunner parse config failed");
        report(0, 3, "updateinfo parse error");
        QCoreApplication::quit();
        return 0;
    }
    needUpdate = needSilentUpdate();
    qInfo() << QStringLiteral("silentrunner updateinfo download complete, result:%1, needupdate:%2")
                   .arg(result)
                   .arg(needUpdate ? 1 : 0);
    if (!needUpdate) {
        qDebug() << QStringLiteral("No update.");
        QCoreApplication::quit();
        return 1;
    }
    // A running product puts the upgrade off: nothing is changed and the user is not told, only
    // the report is sent.
    if (isProductRunning()) {
        qInfo() << QStringLiteral("silentrunner should not notify user.");
        report(0, 5, "no need notify to master");
        QCoreApplication::quit();
        return 1;
    }
    qInfo() << QStringLiteral("silentrunner now begin to upgrade.");
    // Must be set before start(), so that the downloads it begins are answered by the machine and
    // not taken for another check. It also makes run() call postUpgrade().
    upgradeStarted = true;
    // The check request's downloader is still on the stack that called here; it goes once that
    // call has returned.
    downloader.release()->deleteLater();
    // The dialog exists before the machine starts but stays hidden until the application signals
    // that it should be shown.
    initDialogConnection();
    protectBeforeUpgrade();
    if (!start())
        qCritical() << line(QStringLiteral("start failed"));
    return 1;
}

bool SilentRunner::parseUpdateInfo()
{
    UpdateInfoManager *info = application()->updateInfoManager();
    bool ok = info->parse(downloadPath);
    if (!ok) {
        qCritical() << QStringLiteral("updateinfo manager parse updateinfo failed");
    } else {
        silentStrategy = info->isSilent();
        targetVersion = info->version();
        UpdateHistory *history = application()->updateHistory();
        history->setDestVersion(targetVersion);
        history->setPreVersion(installedVersion);
        if (targetVersion.split(QLatin1Char('.')).size() != 4) {
            qCritical() << QStringLiteral("silentrunner parsed target version invalid");
            ok = false;
        }
    }
    // takePackages() is tried only for a description with a valid version. A failed parse, a bad
    // version and refused packages all go on to the report below and return false.
    if (ok && takePackages(info))
        return true;
    // A bare empty string is the service's way of offering nothing: no fault to report.
    if (info->content() != QLatin1String("\"\""))
        report(2, code(InnerInitError), "inner init error");
    return false;
}

bool SilentRunner::needSilentUpdate()
{
    // The description itself must allow a silent update; without that even a newer version is left
    // alone.
    if (!silentStrategy) {
        qDebug() << QStringLiteral("silentrunner not silent strategy.");
        return false;
    }
    return compareVersion(installedVersion, targetVersion) < 0;
}

bool SilentRunner::isProductRunning()
{
    const QString name = application()->productName();
    qInfo() << QStringLiteral("Check %1 runing ?").arg(name);
    // Installations are per user: only this user's processes can hold the product's files.
    if (findProcessIdByName(application()->productExe()) == 0) {
        qInfo() << QStringLiteral("%1 is not running.").arg(name);
        return false;
    }
    qInfo() << QStringLiteral("%1 is running.").arg(name);
    return true;
}

void SilentRunner::initDialogConnection()
{
    qInfo() << line(QStringLiteral("init dialog connection."));
    createDialog();
    connect(application(), &app::MainApplication::signal_showDialog, this, &SilentRunner::onShowDialog);
}

void SilentRunner::onShowDialog()
{
    // Only the first request shows the window; later signals are ignored. A request that comes
    // while there is no dialog leaves the flag unset, so a later one can still succeed.
    if (dialogShown || !dialog)
        return;
    dialogShown = true;
    // Without a display the shown window is seen by nobody: the log is the trace that it was asked for.
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        qInfo() << line(QStringLiteral("show dialog: no display, the window is drawn off screen"));
    dialog->show();
    dialog->activateWindow();
    dialog->raise();
}

void SilentRunner::runEnded(int)
{
    // The result is not used here. Quitting lets exec() return in run(), which then carries out
    // postUpgrade().
    QCoreApplication::quit();
}

} // namespace runner
