#include "runner/UpgradeMachine.h"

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

// The unzip folder of a package file: its base name beside it.
QString unzipFolderOf(const QString &packagePath)
{
    const QFileInfo info(packagePath);
    return info.absoluteDir().absoluteFilePath(info.baseName());
}

} // namespace

UpgradeMachine::UpgradeMachine(const MachineProfile &profile) : profile(profile) {}

UpgradeMachine::~UpgradeMachine()
{
    upgradePackageUpgrader.reset();
    fullPackageUpgrader.reset();
    thirdpartyPackageUpgrader.reset();
    downloader.reset();
    md5Watcher.reset();
    unzipWatcher.reset();
    dialog.reset();
}

QString UpgradeMachine::line(const QString &text) const
{
    return QString::fromLatin1(profile.runner) + QLatin1Char(' ') + text;
}

void UpgradeMachine::log(const QString &text) const
{
    qInfo() << line(text);
}

void UpgradeMachine::critical(const QString &text) const
{
    qCritical() << line(text);
}

bool UpgradeMachine::takePackages(UpdateInfoManager *info)
{
    upgradePackage = info->upgradePackage();
    fullPackage = info->fullPackage();
    if (!fullPackage) {
        qCritical() << QStringLiteral("updateinfo config doesn't have full package info");
        return false;
    }
    thirdpartyPackage = info->thirdpartyPackage();
    if (thirdpartyPackage) {
        qInfo() << QStringLiteral("updateinfo config have thirdparty package info");
        mainPackageWeight = 30;
    }
    return true;
}

void UpgradeMachine::createDialog()
{
    dialog = std::make_unique<ui::UpgradeDialog>();
    connect(dialog.get(), &ui::UpgradeDialog::cancelUpgrade, this, &UpgradeMachine::onCancel);
    connect(dialog.get(), &ui::UpgradeDialog::openMaster, this, &UpgradeMachine::onOpenMaster);
    connect(dialog.get(), &ui::UpgradeDialog::manualUpgrade, this, &UpgradeMachine::onManualUpgrade);
    connect(dialog.get(), &ui::UpgradeDialog::dialogClosed, this, &UpgradeMachine::onDialogClosed);
}

bool UpgradeMachine::start()
{
    nextState = upgradePackage ? DownloadUpgradePackage : DownloadFullPackage;
    log(QStringLiteral("start, next_state:%1").arg(stateNumber(nextState)));
    const int result = doLoop(Success);
    if (result == Success || result == Pending)
        return true;
    critical(QStringLiteral("start doloop failed, result:%1").arg(code(result)));
    return false;
}

int UpgradeMachine::doLoop(int result)
{
    const int entered = result;
    do {
        const int state = nextState;
        currentState = state;
        nextState = 0;
        log(QStringLiteral("doloop, state:%1, result:%2").arg(stateNumber(state)).arg(code(entered)));
        QPointer<ui::UpgradeDialog> shown(dialog.get());
        testseam::upgradeStateEntered(stateNumber(state), [shown] { if (shown) shown->buttonPressed(); },
                                      [shown] { if (shown) shown->close(); });
        result = runState(state, result);
    } while (result != Pending && nextState != 0);
    if (nextState != 0)
        return result;

    // The window takes the result whether it is visible or not.
    finished = true;
    if (result == Success) {
        application()->updateHistory()->setPreVersion(application()->updateHistory()->preVersion());
        dialog->showUpgradeResult(true);
        // The new version is complete: from here a killed run is finished, not undone.
        UpgradeJournal::live().commit();
        updateUninstallDisplayVersion();
    } else if ((result == UserCancelled || result == UserCancelledError) && userClosedDialog) {
        result = UserClosed;
    } else if (result == UserCancelled || result == UserCancelledError) {
        dialog->showCancelResult(result == UserCancelled);
    } else {
        dialog->showUpgradeResult(false);
    }
    reportResult(result);
    protectAfterUpgrade();
    log(QStringLiteral("doloop complete, result:%1").arg(code(result)));
    application()->updateHistory()->setLastUpgradeStatus(uint(code(result)));
    runEnded(result);
    return result;
}

bool UpgradeMachine::nextFallbackState(int *state) const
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

int UpgradeMachine::fallbackOr(int result)
{
    int state = 0;
    if (nextFallbackState(&state)) {
        nextState = state;
        return Success;
    }
    return result;
}

int UpgradeMachine::tryFullPackage()
{
    log(QStringLiteral("try full package"));
    nextState = DownloadFullPackage;
    return Success;
}

bool UpgradeMachine::downloadPackage(PackageInfo *package, const QString &kind, QString *path)
{
    const QUrl url(package->downloadUrl);
    const QString name = url.fileName(QUrl::FullyDecoded);
    // The downloaded file's name is one plain segment, kept apart per package kind.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") || name.contains(QLatin1Char('\\'))) {
        critical(QStringLiteral("package download name invalid, url:%1").arg(package->downloadUrl));
        return false;
    }
    *path = updaterDataDir().absoluteFilePath(kind + QLatin1Char('_') + name);
    return startRequest(url, *path);
}

int UpgradeMachine::runState(int state, int r)
{
    switch (state) {
    case DownloadUpgradePackage:
        log(QStringLiteral("download upgrade pakcage"));
        if (application()->productVersion() != upgradePackage->versionRequired) {
            critical(QStringLiteral("upgrade package version not match"));
            return tryFullPackage();
        }
        if (downloadPackage(upgradePackage, QStringLiteral("upgrade"), &upgradePackagePath)) {
            nextState = DownloadUpgradePackageComplete;
            return Pending;
        }
        critical(QStringLiteral("downloadupgrade package start request failed"));
        return tryFullPackage();
    case DownloadUpgradePackageComplete:
        log(QStringLiteral("downloadupgrade package complete, result:%1").arg(code(r)));
        if (cancelRequested)
            return UserCancelled;
        if (r != Success)
            return tryFullPackage();
        checkPath = upgradePackagePath;
        currentPackage = upgradePackage;
        nextState = CheckPackageValidity;
        return Success;
    case DownloadFullPackage:
        log(QStringLiteral("download full pakcage"));
        if (compareVersion(application()->productVersion(), application()->updateInfoManager()->version()) >= 0) {
            critical(QStringLiteral("download full package version not match"));
            return InnerInitError;
        }
        if (downloadPackage(fullPackage, QStringLiteral("full"), &fullPackagePath)) {
            nextState = DownloadFullPackageComplete;
            return Pending;
        }
        critical(QStringLiteral("download full package start request failed"));
        return InnerInitError;
    case DownloadFullPackageComplete:
        log(QStringLiteral("download full package complete, result:%1").arg(code(r)));
        if (cancelRequested)
            return UserCancelled;
        if (r != Success)
            return r;
        checkPath = fullPackagePath;
        currentPackage = fullPackage;
        nextState = CheckPackageValidity;
        return Success;
    case DownloadThirdpartyPackage:
        log(QStringLiteral("download thirdparty pakcage"));
        if (compareVersion(application()->productVersion(), thirdpartyPackage->versionRequired) < 0) {
            critical(QStringLiteral("download thirdparty package version not match"));
            return fallbackOr(InnerInitError);
        }
        if (downloadPackage(thirdpartyPackage, QStringLiteral("thirdparty"), &thirdpartyPackagePath)) {
            nextState = DownloadThirdpartyPackageComplete;
            return Pending;
        }
        critical(QStringLiteral("download thirdparty package start request failed"));
        return fallbackOr(InnerInitError);
    case DownloadThirdpartyPackageComplete:
        log(QStringLiteral("download thirdparty package complete, result:%1").arg(code(r)));
        if (cancelRequested || r != Success)
            return fallbackOr(UserCancelled);
        checkPath = thirdpartyPackagePath;
        currentPackage = thirdpartyPackage;
        nextState = CheckPackageValidity;
        return Success;
    case CheckPackageValidity: {
        log(QStringLiteral("check package validity, path:%1").arg(checkPath));
        md5Watcher = std::make_unique<QFutureWatcher<QString>>();
        connect(md5Watcher.get(), &QFutureWatcherBase::finished, this, &UpgradeMachine::onGetPackageMD5Complete);
        const QString path = checkPath;
        md5Watcher->setFuture(QtConcurrent::run(threadPool, [path] { return fileMd5(path); }));
        nextState = CheckPackageValidityComplete;
        return Pending;
    }
    case CheckPackageValidityComplete:
        log(QStringLiteral("check package validity complete, path:%1, result:%2").arg(checkPath, QString::number(code(r))));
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
        log(QStringLiteral("unzip package, path:%1").arg(unzipPath));
        unzipDir = unzipFolderOf(unzipPath);
        // A folder left by an earlier run holds nothing of this package.
        QDir(unzipDir).removeRecursively();
        unzipWatcher = std::make_unique<QFutureWatcher<bool>>();
        connect(unzipWatcher.get(), &QFutureWatcherBase::finished, this, &UpgradeMachine::onUnzipComplete);
        const QString zip = unzipPath;
        const QString folder = unzipDir;
        unzipWatcher->setFuture(QtConcurrent::run(threadPool, [zip, folder] { return unzipFile(zip, folder); }));
        nextState = UnzipPackageComplete;
        return Pending;
    }
    case UnzipPackageComplete:
        log(QStringLiteral("unzip package complete, result:%1").arg(code(r)));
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
        log(QStringLiteral("upgrade upgrade package"));
        upgradingUpgradePackage = true;
        upgradePackageUpgrader = std::make_unique<Upgrader>();
        if (startUpgrade(upgradePackageUpgrader, unzipDir, upgradePackage)) {
            nextState = UpgradeUpgradePackageComplete;
            return Pending;
        }
        critical(QStringLiteral("upgrade package start upgrade failed"));
        return tryFullPackage();
    case UpgradeUpgradePackageComplete:
        log(QStringLiteral("upgrade upgrade package complete, result:%1").arg(code(r)));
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
        log(QStringLiteral("upgrade full package"));
        upgradingUpgradePackage = false;
        fullPackageUpgrader = std::make_unique<Upgrader>();
        if (startUpgrade(fullPackageUpgrader, unzipDir, fullPackage)) {
            nextState = UpgradeFullPackageComplete;
            return Pending;
        }
        critical(QStringLiteral("full package start upgrade failed"));
        return InnerInitError;
    case UpgradeFullPackageComplete:
        log(QStringLiteral("upgrade full package complete, result:%1").arg(code(r)));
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
        log(QStringLiteral("upgrade thirdparty package"));
        thirdpartyPackageUpgrader = std::make_unique<Upgrader>();
        if (startUpgrade(thirdpartyPackageUpgrader, unzipDir, thirdpartyPackage)) {
            nextState = UpgradeThirdpartyPackageComplete;
            return Pending;
        }
        critical(QStringLiteral("thirdparty package start upgrade failed"));
        return fallbackOr(InnerInitError);
    case UpgradeThirdpartyPackageComplete:
        log(QStringLiteral("upgrade thirdparty package complete, result:%1").arg(code(r)));
        if (cancelRequested || r != Success) {
            nextState = FallbackThirdpartyPackage;
            return Success;
        }
        return Success;
    case FallbackUpgradePackage:
        log(QStringLiteral("fallback upgrade package"));
        if (!upgradePackageUpgrader) {
            critical(QStringLiteral("fallback upgrade package init error"));
            return InnerInitError;
        }
        upgradePackageApplied = false;
        upgradePackageUpgrader->undoCommands();
        nextState = FallbackUpgradePackageComplete;
        return Pending;
    case FallbackUpgradePackageComplete:
        log(QStringLiteral("fallback upgrade package complete, result:%1").arg(code(r)));
        if (cancelRequested)
            return r != Success ? UserCancelledError : UserCancelled;
        if (upgradingUpgradePackage)
            return tryFullPackage();
        return r != Success ? FallbackFailed : UpgradeOperationFailed;
    case FallbackFullPackage:
        log(QStringLiteral("fallback full package"));
        if (!fullPackageUpgrader) {
            critical(QStringLiteral("fallback fullpackage init error"));
            return InnerInitError;
        }
        fullPackageApplied = false;
        fullPackageUpgrader->undoCommands();
        nextState = FallbackFullPackageComplete;
        return Pending;
    case FallbackFullPackageComplete:
        log(QStringLiteral("fallback full package complete, result:%1").arg(code(r)));
        if (cancelRequested)
            return r != Success ? UserCancelledError : UserCancelled;
        return r != Success ? FallbackFailed : UpgradeOperationFailed;
    case FallbackThirdpartyPackage:
        log(QStringLiteral("fallback thirdparty package"));
        if (!thirdpartyPackageUpgrader) {
            critical(QStringLiteral("fallback thirdparty package init error"));
            return InnerInitError;
        }
        thirdpartyPackageUpgrader->undoCommands();
        nextState = FallbackThirdpartyPackageComplete;
        return Pending;
    case FallbackThirdpartyPackageComplete:
        log(QStringLiteral("fallback thirdparty package complete, result:%1").arg(code(r)));
        if (r != Success)
            return cancelRequested ? UserCancelledError : FallbackFailed;
        return fallbackOr(UpgradeOperationFailed);
    default:
        return InnerInitError;
    }
}

bool UpgradeMachine::startRequest(const QUrl &url, const QString &path)
{
    log(QStringLiteral("start request, url:%1, path%2").arg(url.toString(), path));
    // The next download usually starts from the previous one's finish: that downloader and its
    // reply are still on the stack, so the event loop deletes it once its call has returned.
    if (downloader)
        downloader.release()->deleteLater();
    downloader = downloader::createDownloader(1);
    const std::shared_ptr<downloader::Downloader::Delegate> self =
        std::static_pointer_cast<UpgradeMachine>(shared_from_this());
    if (!downloader->initialize(self, url, path)) {
        critical(QStringLiteral("init downloader error"));
        return false;
    }
    if (!downloader->run()) {
        critical(QStringLiteral("run downloader error"));
        return false;
    }
    return true;
}

bool UpgradeMachine::startUpgrade(std::unique_ptr<Upgrader> &upgrader, const QString &folder, PackageInfo *package)
{
    log(QStringLiteral("start upgrade, package dir:%1").arg(folder));
    const std::shared_ptr<Upgrader::Delegate> self = std::static_pointer_cast<UpgradeMachine>(shared_from_this());
    if (!upgrader->initialize(self, folder, package)) {
        critical(QStringLiteral("init upgrader error"));
        return false;
    }
    if (!upgrader->doCommands()) {
        critical(QStringLiteral("run upgrader error"));
        return false;
    }
    return true;
}

void UpgradeMachine::onDownloadProgress(qint64 received, qint64 total)
{
    if (total <= 0 || !dialog)
        return;
    const double ratio = double(received) / double(total);
    // A report still queued when the outcome state has been entered belongs to the same package.
    const int value = currentState == DownloadThirdpartyPackage || currentState == DownloadThirdpartyPackageComplete
                          ? int(mainPackageWeight + ratio * 60 * 0.70)
                          : int(ratio * 60 * mainPackageWeight / 100);
    dialog->setProgress(value);
}

void UpgradeMachine::onDownloadComplete(bool ok)
{
    log(QStringLiteral("on download complete, result:%1").arg(ok ? 1 : 0));
    doLoop(ok ? Success : NetworkError);
}

void UpgradeMachine::onDownloadCancelled()
{
    log(QStringLiteral("on download cancelled"));
    doLoop(UserCancelled);
}

void UpgradeMachine::onCommandsProgress(int progressValue, int commandCount)
{
    if (commandCount <= 0 || !dialog)
        return;
    const double ratio = double(progressValue) / double(commandCount);
    // As for downloads: a late report after the thirdparty outcome state still counts as its own.
    const int value = currentState == UpgradeThirdpartyPackage || currentState == UpgradeThirdpartyPackageComplete
                          ? int(mainPackageWeight + (ratio * 40 + 60) * 0.70)
                          : int((ratio * 40 + 60) * mainPackageWeight / 100);
    dialog->setProgress(value);
}

void UpgradeMachine::onCommandsFinished(bool ok)
{
    log(QStringLiteral("on ungrade complete, result:%1").arg(ok ? 1 : 0));
    doLoop(ok ? Success : UpgradeOperationFailed);
}

void UpgradeMachine::onUndoCommandsFinished(bool ok)
{
    log(QStringLiteral("on ungrade fallback, result:%1").arg(ok ? 1 : 0));
    doLoop(ok ? Success : FallbackFailed);
}

void UpgradeMachine::onUnzipComplete()
{
    log(QStringLiteral("on unzip complete"));
    doLoop(unzipWatcher && unzipWatcher->result() ? Success : UnzipError);
}

void UpgradeMachine::onGetPackageMD5Complete()
{
    const QString digest = md5Watcher ? md5Watcher->result() : QString();
    // An unreadable package gives an empty digest: a failure, never a match of a missing "md5".
    doLoop(currentPackage && !digest.isEmpty() && currentPackage->md5 == digest ? Success : CheckPackageValidityError);
}

void UpgradeMachine::cancel()
{
    cancelRequested = true;
    log(QStringLiteral("cancel, current_state:%1, next_state:%2").arg(stateNumber(currentState)).arg(stateNumber(nextState)));
    if ((currentState == DownloadUpgradePackage || currentState == DownloadFullPackage
         || currentState == DownloadThirdpartyPackage)
        && downloader)
        downloader->cancel();
}

void UpgradeMachine::onCancel()
{
    log(QStringLiteral("on cancel"));
    application()->updateHistory()->setCancelled(true);
    // An ended run has nothing left to stop; a late stop request must not re-enter its machine.
    if (!finished)
        cancel();
}

void UpgradeMachine::onDialogClosed()
{
    log(QStringLiteral("on dialog closed"));
    if (userClosedDialog)
        return;
    userClosedDialog = true;
    if (!finished) // as for Cancel: an ended run is not stopped again
        cancel();
}

void UpgradeMachine::onOpenMaster()
{
    log(QStringLiteral("on open master"));
    win32::startDetached(application()->productExePath());
    QCoreApplication::quit();
}

void UpgradeMachine::onManualUpgrade()
{
    log(QStringLiteral("on manual upgrade"));
    QString address = application()->updateInfoManager()->productUrl();
    if (address.isEmpty())
        address = application()->productUrl();
    // Only a web page is opened, never a file or another program.
    const QUrl url(address);
    if (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"))
        QDesktopServices::openUrl(url);
    else
        critical(QStringLiteral("product url is not a web address:%1").arg(address));
    QCoreApplication::quit();
}

} // namespace runner
