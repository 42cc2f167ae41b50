#include "runner/UpgradeRunner.h"

#include "app/MainApplication.h"
#include "app/TestSeam.h"
#include "common/FileDigest.h"
#include "common/PackageUnzip.h"
#include "common/UpdateHistory.h"
#include "common/UpdateInfoManager.h"
#include "data_report/DataReporter.h"
#include "runner/UpgradeJournal.h"
#include "ui/UpgradeDialog.h"
#include "win32/process/Process.h"

#include <QDebug>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QThreadPool>
#include <QtConcurrent>

namespace runner {

namespace {

app::MainApplication *application()
{
    return app::MainApplication::instance();
}

void log(const QString &line)
{
    qInfo() << line;
}

void critical(const QString &line)
{
    qCritical() << line;
}

// The unzip folder of a package file: its base name beside it.
QString unzipFolderOf(const QString &packagePath)
{
    const QFileInfo info(packagePath);
    return info.absoluteDir().absoluteFilePath(info.baseName());
}

} // namespace

UpgradeRunner::UpgradeRunner()
{
    if (application())
        connect(application(), &app::MainApplication::signal_activeUpgradeDialog, this, &UpgradeRunner::onActiveDialog);
}

UpgradeRunner::~UpgradeRunner()
{
    upgradePackageUpgrader.reset();
    fullPackageUpgrader.reset();
    thirdpartyPackageUpgrader.reset();
    downloader.reset();
    md5Watcher.reset();
    unzipWatcher.reset();
    dialog.reset();
}

bool UpgradeRunner::initialize()
{
    log(QStringLiteral("upgrade runner initialize"));
    // The run quits by itself once its end steps are done; closing the window never cuts it short.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    UpdateInfoManager *info = application()->updateInfoManager();
    const QString path = updaterDataDir().absoluteFilePath(QStringLiteral("update.json"));
    threadPool = application()->threadPool();
    bool ok = info->parse(path);
    if (!ok) {
        critical(QStringLiteral("parse updateinfo config error"));
    } else {
        upgradePackage = info->upgradePackage();
        fullPackage = info->fullPackage();
        if (!fullPackage) {
            critical(QStringLiteral("updateinfo config doesn't have full package info"));
            ok = false;
        }
    }
    if (ok) {
        thirdpartyPackage = info->thirdpartyPackage();
        if (thirdpartyPackage) {
            log(QStringLiteral("updateinfo config have thirdparty package info"));
            mainPackageWeight = 30;
        }
        return true;
    }
    data_report::DataReporter::instance()->reportKeyEvent(1, InnerInitError, QStringLiteral("inner init error"));
    return false;
}

int UpgradeRunner::run()
{
    log(QStringLiteral("upgrade runner run"));
    UpdateHistory *history = application()->updateHistory();
    history->setLastUpgradeTime(QDateTime::currentDateTime());
    history->setCancelled(false);
    showUpgradeProgress();
    protectBeforeUpgrade();
    int held = -1;
    if (start()) {
        held = QApplication::exec();
    } else {
        critical(QStringLiteral("upgrade runner start failed"));
    }
    postUpgrade();
    return held;
}

void UpgradeRunner::showUpgradeProgress()
{
    log(QStringLiteral("upgrade runner showUpgradeProgress"));
    dialog = std::make_unique<ui::UpgradeDialog>();
    connect(dialog.get(), &ui::UpgradeDialog::cancelUpgrade, this, &UpgradeRunner::onCancel);
    connect(dialog.get(), &ui::UpgradeDialog::openMaster, this, &UpgradeRunner::onOpenMaster);
    connect(dialog.get(), &ui::UpgradeDialog::manualUpgrade, this, &UpgradeRunner::onManualUpgrade);
    connect(dialog.get(), &ui::UpgradeDialog::dialogClosed, this, &UpgradeRunner::onDialogClosed);
    // Closed after its result: the run is over.
    connect(dialog.get(), &QDialog::finished, this, [] { QCoreApplication::quit(); });
    dialog->show();
    dialog->activateWindow();
    dialog->raise();
}

bool UpgradeRunner::start()
{
    nextState = upgradePackage ? DownloadUpgradePackage : DownloadFullPackage;
    log(QStringLiteral("upgrade runner start, next_state:%1").arg(nextState));
    const int result = doLoop(Success);
    if (result == Success || result == Pending)
        return true;
    critical(QStringLiteral("upgrade runner start doloop failed, result:%1").arg(result));
    return false;
}

int UpgradeRunner::doLoop(int result)
{
    const int entered = result;
    do {
        const int state = nextState;
        currentState = state;
        nextState = 0;
        log(QStringLiteral("upgrade runner doloop, state:%1, result:%2").arg(state).arg(entered));
        QPointer<ui::UpgradeDialog> shown(dialog.get());
        testseam::upgradeStateEntered(state, [shown] { if (shown) shown->buttonPressed(); },
                                      [shown] { if (shown) shown->close(); });
        result = runState(state, result);
    } while (result != Pending && nextState != 0);
    if (nextState != 0)
        return result;

    finished = true;
    if (result == Success) {
        dialog->showUpgradeResult(true);
        // The new version is complete: from here a killed run is finished, not undone.
        UpgradeJournal::live().commit();
        updateUninstallDisplayVersion();
        application()->updateHistory()->setPreVersion(application()->updateHistory()->preVersion());
    } else if ((result == UserCancelled || result == UserCancelledError) && userClosedDialog) {
        result = UserClosed;
        QCoreApplication::quit();
    } else if (result == UserCancelled || result == UserCancelledError) {
        dialog->showCancelResult(result == UserCancelled);
    } else {
        dialog->showUpgradeResult(false);
    }
    reportResult(result);
    protectAfterUpgrade();
    log(QStringLiteral("upgrade runner doloop complete, result:%1").arg(result));
    application()->updateHistory()->setLastUpgradeStatus(uint(result));
    if (result != UserClosed) {
        QPointer<ui::UpgradeDialog> shown(dialog.get());
        testseam::upgradeResultShown([shown] { if (shown) shown->buttonPressed(); },
                                     [shown] { if (shown) shown->close(); });
    }
    return result;
}

bool UpgradeRunner::nextFallbackState(int *state) const
{
    if (upgradePackageApplied) {
        *state = FallbackUpgradePackage;
        return true;
    }
    if (fullPackageApplied) {
        *state = FallbackFullPackage;
        return true;
    }
    return false;
}

int UpgradeRunner::fallbackOr(int result)
{
    int state = 0;
    if (nextFallbackState(&state)) {
        nextState = state;
        return Success;
    }
    return result;
}

int UpgradeRunner::tryFullPackage()
{
    log(QStringLiteral("upgrade runner try full package"));
    nextState = DownloadFullPackage;
    return Success;
}

bool UpgradeRunner::downloadPackage(PackageInfo *package, const QString &kind, QString *path)
{
    const QUrl url(package->downloadUrl);
    const QString name = url.fileName(QUrl::FullyDecoded);
    // The downloaded file's name is one plain segment, kept apart per package kind.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") || name.contains(QLatin1Char('\\'))) {
        critical(QStringLiteral("upgrade runner package download name invalid, url:%1").arg(package->downloadUrl));
        return false;
    }
    *path = updaterDataDir().absoluteFilePath(kind + QLatin1Char('_') + name);
    return startRequest(url, *path);
}

int UpgradeRunner::runState(int state, int r)
{
    switch (state) {
    case DownloadUpgradePackage:
        log(QStringLiteral("upgrade runner download upgrade pakcage"));
        if (application()->productVersion() != upgradePackage->versionRequired) {
            critical(QStringLiteral("upgrade runner upgrade package version not match"));
            return tryFullPackage();
        }
        if (downloadPackage(upgradePackage, QStringLiteral("upgrade"), &upgradePackagePath)) {
            nextState = DownloadUpgradePackageComplete;
            return Pending;
        }
        critical(QStringLiteral("upgrade runner downloadupgrade package start request failed"));
        return tryFullPackage();
    case DownloadUpgradePackageComplete:
        log(QStringLiteral("upgrade runner downloadupgrade package complete, result:%1").arg(r));
        if (cancelRequested)
            return UserCancelled;
        if (r != Success)
            return tryFullPackage();
        checkPath = upgradePackagePath;
        currentPackage = upgradePackage;
        nextState = CheckPackageValidity;
        return Success;
    case DownloadFullPackage:
        log(QStringLiteral("upgrade runner download full pakcage"));
        if (compareVersion(application()->productVersion(), application()->updateInfoManager()->version()) >= 0) {
            critical(QStringLiteral("upgrade runner download full package version not match"));
            return InnerInitError;
        }
        if (downloadPackage(fullPackage, QStringLiteral("full"), &fullPackagePath)) {
            nextState = DownloadFullPackageComplete;
            return Pending;
        }
        critical(QStringLiteral("upgrade runner download full package start request failed"));
        return InnerInitError;
    case DownloadFullPackageComplete:
        log(QStringLiteral("upgrade runner download full package complete, result:%1").arg(r));
        if (cancelRequested)
            return UserCancelled;
        if (r != Success)
            return r;
        checkPath = fullPackagePath;
        currentPackage = fullPackage;
        nextState = CheckPackageValidity;
        return Success;
    case DownloadThirdpartyPackage:
        log(QStringLiteral("upgrade runner download thirdparty pakcage"));
        if (compareVersion(application()->productVersion(), thirdpartyPackage->versionRequired) < 0) {
            critical(QStringLiteral("upgrade runner download thirdparty package version not match"));
            return fallbackOr(InnerInitError);
        }
        if (downloadPackage(thirdpartyPackage, QStringLiteral("thirdparty"), &thirdpartyPackagePath)) {
            nextState = DownloadThirdpartyPackageComplete;
            return Pending;
        }
        critical(QStringLiteral("upgrade runner download thirdparty package start request failed"));
        return fallbackOr(InnerInitError);
    case DownloadThirdpartyPackageComplete:
        log(QStringLiteral("upgrade runner download thirdparty package complete, result:%1").arg(r));
        if (cancelRequested || r != Success)
            return fallbackOr(UserCancelled);
        checkPath = thirdpartyPackagePath;
        currentPackage = thirdpartyPackage;
        nextState = CheckPackageValidity;
        return Success;
    case CheckPackageValidity: {
        log(QStringLiteral("upgrade runner check package validity, path:%1").arg(checkPath));
        md5Watcher = std::make_unique<QFutureWatcher<QString>>();
        connect(md5Watcher.get(), &QFutureWatcherBase::finished, this, &UpgradeRunner::onGetPackageMD5Complete);
        const QString path = checkPath;
        md5Watcher->setFuture(QtConcurrent::run(threadPool, [path] { return fileMd5(path); }));
        nextState = CheckPackageValidityComplete;
        return Pending;
    }
    case CheckPackageValidityComplete:
        log(QStringLiteral("upgrade runner check package validity complete, path:%1, result:%2").arg(checkPath).arg(r));
        if (cancelRequested)
            return fallbackOr(UserCancelled);
        if (r == Success) {
            unzipPath = checkPath;
            nextState = UnzipPackage;
            return Success;
        }
        if (currentPackage == upgradePackage)
            return tryFullPackage();
        return fallbackOr(r);
    case UnzipPackage: {
        log(QStringLiteral("upgrade runner unzip package, path:%1").arg(unzipPath));
        unzipDir = unzipFolderOf(unzipPath);
        // A folder left by an earlier run holds nothing of this package.
        QDir(unzipDir).removeRecursively();
        unzipWatcher = std::make_unique<QFutureWatcher<bool>>();
        connect(unzipWatcher.get(), &QFutureWatcherBase::finished, this, &UpgradeRunner::onUnzipComplete);
        const QString zip = unzipPath;
        const QString folder = unzipDir;
        unzipWatcher->setFuture(QtConcurrent::run(threadPool, [zip, folder] { return unzipFile(zip, folder); }));
        nextState = UnzipPackageComplete;
        return Pending;
    }
    case UnzipPackageComplete:
        log(QStringLiteral("upgrade runner unzip package complete, result:%1").arg(r));
        if (cancelRequested)
            return fallbackOr(UserCancelled);
        if (r != Success)
            return currentPackage == upgradePackage ? tryFullPackage() : fallbackOr(r);
        // Told by the package being handled, so two kinds with one file name cannot be mixed up.
        nextState = currentPackage == upgradePackage ? UpgradeUpgradePackage
                    : currentPackage == fullPackage  ? UpgradeFullPackage
                                                     : UpgradeThirdpartyPackage;
        return Success;
    case UpgradeUpgradePackage:
        log(QStringLiteral("upgrade runner upgrade upgrade package"));
        upgradingUpgradePackage = true;
        upgradePackageUpgrader = std::make_unique<Upgrader>();
        if (startUpgrade(upgradePackageUpgrader, unzipDir, upgradePackage)) {
            nextState = UpgradeUpgradePackageComplete;
            return Pending;
        }
        critical(QStringLiteral("upgrade runner upgrade package start upgrade failed"));
        return tryFullPackage();
    case UpgradeUpgradePackageComplete:
        log(QStringLiteral("upgrade runner upgrade upgrade package complete, result:%1").arg(r));
        if (cancelRequested || r != Success) {
            nextState = FallbackUpgradePackage;
            return Success;
        }
        upgradingUpgradePackage = false;
        if (thirdpartyPackage) {
            upgradePackageApplied = true;
            nextState = DownloadThirdpartyPackage;
        }
        return Success;
    case UpgradeFullPackage:
        log(QStringLiteral("upgrade runner upgrade full package"));
        upgradingUpgradePackage = false;
        fullPackageUpgrader = std::make_unique<Upgrader>();
        if (startUpgrade(fullPackageUpgrader, unzipDir, fullPackage)) {
            nextState = UpgradeFullPackageComplete;
            return Pending;
        }
        critical(QStringLiteral("upgrade runner full package start upgrade failed"));
        return InnerInitError;
    case UpgradeFullPackageComplete:
        log(QStringLiteral("upgrade runner upgrade full package complete, result:%1").arg(r));
        if (cancelRequested || r != Success) {
            nextState = FallbackFullPackage;
            return Success;
        }
        if (thirdpartyPackage) {
            fullPackageApplied = true;
            nextState = DownloadThirdpartyPackage;
        }
        return Success;
    case UpgradeThirdpartyPackage:
        log(QStringLiteral("upgrade runner upgrade thirdparty package"));
        thirdpartyPackageUpgrader = std::make_unique<Upgrader>();
        if (startUpgrade(thirdpartyPackageUpgrader, unzipDir, thirdpartyPackage)) {
            nextState = UpgradeThirdpartyPackageComplete;
            return Pending;
        }
        critical(QStringLiteral("upgrade runner thirdparty package start upgrade failed"));
        return fallbackOr(InnerInitError);
    case UpgradeThirdpartyPackageComplete:
        log(QStringLiteral("upgrade runner upgrade thirdparty package complete, result:%1").arg(r));
        if (cancelRequested || r != Success) {
            nextState = FallbackThirdpartyPackage;
            return Success;
        }
        return Success;
    case FallbackUpgradePackage:
        log(QStringLiteral("upgrade runner fallback upgrade package"));
        if (!upgradePackageUpgrader) {
            critical(QStringLiteral("upgrade runner fallback upgrade package init error"));
            return InnerInitError;
        }
        upgradePackageApplied = false;
        upgradePackageUpgrader->undoCommands();
        nextState = FallbackUpgradePackageComplete;
        return Pending;
    case FallbackUpgradePackageComplete:
        log(QStringLiteral("upgrade runner fallback upgrade package complete, result:%1").arg(r));
        if (cancelRequested)
            return r != Success ? UserCancelledError : UserCancelled;
        if (upgradingUpgradePackage)
            return tryFullPackage();
        return r != Success ? FallbackFailed : UpgradeOperationFailed;
    case FallbackFullPackage:
        log(QStringLiteral("upgrade runner fallback full package"));
        if (!fullPackageUpgrader) {
            critical(QStringLiteral("upgrade runner fallback fullpackage init error"));
            return InnerInitError;
        }
        fullPackageApplied = false;
        fullPackageUpgrader->undoCommands();
        nextState = FallbackFullPackageComplete;
        return Pending;
    case FallbackFullPackageComplete:
        log(QStringLiteral("upgrade runner fallback full package complete, result:%1").arg(r));
        if (cancelRequested)
            return r != Success ? UserCancelledError : UserCancelled;
        return r != Success ? FallbackFailed : UpgradeOperationFailed;
    case FallbackThirdpartyPackage:
        log(QStringLiteral("upgrade runner fallback thirdparty package"));
        if (!thirdpartyPackageUpgrader) {
            critical(QStringLiteral("upgrade runner fallback thirdparty package init error"));
            return InnerInitError;
        }
        thirdpartyPackageUpgrader->undoCommands();
        nextState = FallbackThirdpartyPackageComplete;
        return Pending;
    case FallbackThirdpartyPackageComplete:
        log(QStringLiteral("upgrade runner fallback thirdparty package complete, result:%1").arg(r));
        if (r != Success)
            return cancelRequested ? UserCancelledError : FallbackFailed;
        return fallbackOr(UpgradeOperationFailed);
    default:
        return InnerInitError;
    }
}

bool UpgradeRunner::startRequest(const QUrl &url, const QString &path)
{
    log(QStringLiteral("upgrade runner start request, url:%1, path%2").arg(url.toString(), path));
    downloader = downloader::createDownloader(1);
    const std::shared_ptr<downloader::Downloader::Delegate> self =
        std::static_pointer_cast<UpgradeRunner>(shared_from_this());
    if (!downloader->initialize(self, url, path)) {
        critical(QStringLiteral("upgrade runner init downloader error"));
        return false;
    }
    if (!downloader->run()) {
        critical(QStringLiteral("upgrade runner run downloader error"));
        return false;
    }
    return true;
}

bool UpgradeRunner::startUpgrade(std::unique_ptr<Upgrader> &upgrader, const QString &folder, PackageInfo *package)
{
    log(QStringLiteral("upgrade runner start upgrade, package dir:%1").arg(folder));
    const std::shared_ptr<Upgrader::Delegate> self = std::static_pointer_cast<UpgradeRunner>(shared_from_this());
    if (!upgrader->initialize(self, folder, package)) {
        critical(QStringLiteral("upgrade runner init upgrader error"));
        return false;
    }
    if (!upgrader->doCommands()) {
        critical(QStringLiteral("upgrade runner run upgrader error"));
        return false;
    }
    return true;
}

void UpgradeRunner::onDownloadProgress(qint64 received, qint64 total)
{
    if (total <= 0 || !dialog)
        return;
    const double ratio = double(received) / double(total);
    const int value = currentState == DownloadThirdpartyPackage || currentState == DownloadThirdpartyPackageComplete
                          ? int(mainPackageWeight + ratio * 60 * 0.70)
                          : int(ratio * 60 * mainPackageWeight / 100);
    dialog->setProgress(value);
}

void UpgradeRunner::onDownloadComplete(bool ok)
{
    log(QStringLiteral("upgrade runner on download complete, result:%1").arg(ok ? 1 : 0));
    doLoop(ok ? Success : NetworkError);
}

void UpgradeRunner::onDownloadCancelled()
{
    log(QStringLiteral("upgrade runner on download cancelled"));
    doLoop(UserCancelled);
}

void UpgradeRunner::onCommandsProgress(int progressValue, int commandCount)
{
    if (commandCount <= 0 || !dialog)
        return;
    const double ratio = double(progressValue) / double(commandCount);
    const int value = currentState == UpgradeThirdpartyPackage || currentState == UpgradeThirdpartyPackageComplete
                          ? int(mainPackageWeight + (ratio * 40 + 60) * 0.70)
                          : int((ratio * 40 + 60) * mainPackageWeight / 100);
    dialog->setProgress(value);
}

void UpgradeRunner::onCommandsFinished(bool ok)
{
    log(QStringLiteral("upgrade runner on ungrade complete, result:%1").arg(ok ? 1 : 0));
    doLoop(ok ? Success : UpgradeOperationFailed);
}

void UpgradeRunner::onUndoCommandsFinished(bool ok)
{
    log(QStringLiteral("upgrade runner on ungrade fallback, result:%1").arg(ok ? 1 : 0));
    doLoop(ok ? Success : FallbackFailed);
}

void UpgradeRunner::onUnzipComplete()
{
    log(QStringLiteral("upgrade runner on unzip complete"));
    doLoop(unzipWatcher && unzipWatcher->result() ? Success : UnzipError);
}

void UpgradeRunner::onGetPackageMD5Complete()
{
    const QString digest = md5Watcher ? md5Watcher->result() : QString();
    doLoop(currentPackage && !digest.isEmpty() && currentPackage->md5 == digest ? Success : CheckPackageValidityError);
}

void UpgradeRunner::cancel()
{
    cancelRequested = true;
    log(QStringLiteral("upgrade runner cancel, current_state:%1, next_state:%2").arg(currentState).arg(nextState));
    if ((currentState == DownloadUpgradePackage || currentState == DownloadFullPackage
         || currentState == DownloadThirdpartyPackage)
        && downloader)
        downloader->cancel();
}

void UpgradeRunner::onCancel()
{
    log(QStringLiteral("upgrade runner on cancel"));
    application()->updateHistory()->setCancelled(true);
    if (!finished)
        cancel();
}

void UpgradeRunner::onDialogClosed()
{
    log(QStringLiteral("upgrade runner on dialog closed"));
    if (userClosedDialog)
        return;
    userClosedDialog = true;
    if (!finished)
        cancel();
}

void UpgradeRunner::onOpenMaster()
{
    log(QStringLiteral("upgrade runner on open master"));
    win32::startDetached(application()->productExePath());
    QCoreApplication::quit();
}

void UpgradeRunner::onManualUpgrade()
{
    log(QStringLiteral("upgrade runner on manual upgrade"));
    QString address = application()->updateInfoManager()->productUrl();
    if (address.isEmpty())
        address = application()->productUrl();
    // Only a web page is opened, never a file or another program.
    const QUrl url(address);
    if (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"))
        QDesktopServices::openUrl(url);
    else
        critical(QStringLiteral("upgrade runner product url is not a web address:%1").arg(address));
    QCoreApplication::quit();
}

void UpgradeRunner::onActiveDialog()
{
    if (!dialog)
        return;
    dialog->show();
    dialog->activateWindow();
    dialog->raise();
}

} // namespace runner
