// MainWindow: the update prompt from the updater's notice or the start page's update data, and
// the upgrade start.
#include "view/MainWindow.h"

#include "ClientContext.h"
#include "logtext/LoggedMessage.h"
#include "report/ReportFunctions.h"
#include "report/SensorsReportManager.h"
#include "updatenotice/UpdateNotice.h"
#include "utils/uisettings/UISettings.h"
#include "utils/windows/winhelper.h"
#include "view/devicetest/DeviceTestView.h"
#include "view/dialog/CheckUpdateDialog.h"
#include "view/dialog/ConfirmDialog.h"
#include "win32/msg/Messages.h"
#include "win32/process/Process.h"
#include "win32/sysinfo/SystemInfo.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QDesktopServices>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QUrl>

namespace {

// The programs that hold files the upgrade replaces, ended in this order before the client exits.
const char *const kCompanionPrograms[] = {"vantor.exe", "kestrun.exe", "LMVOBS.exe", "trtcwriter.exe",
                                          "zegowriter.exe"};

bool g_webPromptShown = false;

void reportUpdate(const char *code, const char *message)
{
    reportKeyTipParams(QStringLiteral("common"), QString::fromLatin1(code), QStringLiteral("pc_update"), {}, 1,
                       QString::fromLatin1(message));
}

// An address the system browser may open: http or https with a host.
bool isWebAddress(const QString &text)
{
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !url.host().isEmpty();
}

void openDownloadAddress()
{
    // The address comes from the page: a file or another scheme would be opened or run by the system.
    if (!isWebAddress(updateDownloadUrl)) {
        qWarning().noquote() << "MainWindow: download_url is not a web address, not opened:"
                             << loggedMessage(updateDownloadUrl);
        return;
    }
    QDesktopServices::openUrl(QUrl(updateDownloadUrl));
}

} // namespace

// Starts the program detached by its absolute path. On Windows this is a shell start with the
// "runas" verb from major version 6 on, "open" before; there is no elevation on this system,
// which is logged.
bool StartUpWithPrivilege(const QString &exePath, const QString &arguments)
{
    qDebug().noquote() << "MainWindow::startUpgrade, exe_path=" + exePath + ",cmdline=" + arguments;
    win32::OsVersionInfo version;
    const bool elevating = win32::GetVersionExW(&version) && version.majorVersion > 5;
    qDebug().noquote() << QStringLiteral("MainWindow::startUpgrade: verb %1, started without elevation")
                              .arg(elevating ? QStringLiteral("runas") : QStringLiteral("open"));
    if (!QFileInfo(exePath).isAbsolute()) {
        qWarning() << "MainWindow::startUpgrade: not an absolute path";
        return false;
    }
    qint64 pid = 0;
    return win32::startDetached(exePath, QProcess::splitCommand(arguments), QString(), &pid) && pid > 0;
}

void MainWindow::showUpdateInfoDialog()
{
    DeviceTestView *deviceTest = DeviceTestView::existing();
    if (deviceTest && deviceTest->hasPageUrl()) {
        // One-shot: a lasting connection would prompt again at every later close of the view.
        auto *once = new QObject(this);
        connect(deviceTest, &DeviceTestView::signal_close, once, [this, once] {
            once->deleteLater();
            showUpdateInfoDialog();
        });
        deviceTest->CloseWindow();
        qDebug() << "MainWindow:showUpdateInfoDialog  DeviceTestView CloseWindow";
        return;
    }
    qDebug() << "MainWindow:showUpdateInfoDialog";
    const QJsonObject notice = QJsonDocument::fromJson(updateInfo_.toUtf8()).object();
    for (const char *key : {"needUpdate", "isForceUpdate", "updateInfoContent", "targetVersion", "isManual"}) {
        if (!notice.contains(QLatin1String(key))) {
            qDebug() << "MainWindow:showUpdateInfoDialog: the notice lacks" << key;
            return;
        }
    }
    needUpdate_ = notice.value(QStringLiteral("needUpdate")).toBool(false);
    isForceUpdate_ = notice.value(QStringLiteral("isForceUpdate")).toBool(false);
    updateInfoContent_ = notice.value(QStringLiteral("updateInfoContent")).toString();
    targetVersion_ = notice.value(QStringLiteral("targetVersion")).toString();
    updateMode_ = notice.value(QStringLiteral("isManual")).toBool() ? QStringLiteral("manual") : QStringLiteral("auto");
    closeUpdateDlg();

    checkUpdateDialog_ = new CheckUpdateDialog(needUpdate_, !isForceUpdate_, this);
    if (needUpdate_)
        checkUpdateDialog_->setUpdateInfoContent(updateInfoContent_);
    connect(checkUpdateDialog_, &CheckUpdateDialog::acceptUpdate, this, &MainWindow::onAcceptUpdate);
    connect(checkUpdateDialog_, &CheckUpdateDialog::rejectUpdate, this, &MainWindow::onRejectUpdate);
    connect(checkUpdateDialog_, &CheckUpdateDialog::noUpdate, this, &MainWindow::onNoUpdate);
    SensorsReportManager::instance()->trackWithProperties(
        QStringLiteral("PC_Upload"),
        {{QStringLiteral("update"), isForceUpdate_ ? QStringLiteral("update_force") : QStringLiteral("update_confirm")}});
    QPointer<CheckUpdateDialog> dialog = checkUpdateDialog_;
    dialog->exec();
    if (dialog && dialog == checkUpdateDialog_)
        closeUpdateDlg();
}

void MainWindow::closeUpdateDlg()
{
    if (!checkUpdateDialog_)
        return;
    CheckUpdateDialog *dialog = checkUpdateDialog_;
    checkUpdateDialog_ = nullptr;
    // Ends its modal loop when it is running; the dialog is answered by now.
    if (dialog->isVisible())
        dialog->done(0);
    dialog->deleteLater();
}

void MainWindow::onAcceptUpdate(bool need_cancel_button)
{
    qDebug() << "MainWindow:onAcceptUpdate";
    reportUpdate("85", need_cancel_button ? "confirm" : "force");
    SensorsReportManager::instance()->track(QStringLiteral("PC_Upload_Enter_Click"));
    closeUpdateDlg();
    // Exiting without a running updater would leave the user with neither client nor upgrade.
    if (!startUpgrade())
        return;
    qDebug() << "MainWindow:onAcceptUpdate: ending the companions";
    for (const char *program : kCompanionPrograms)
        winhelper::KillProcess(QString::fromLatin1(program));
    exitApp();
}

void MainWindow::onRejectUpdate()
{
    qDebug() << "MainWindow:onRejectUpdate";
    closeUpdateDlg();
    reportUpdate("85", "cancel");
    SensorsReportManager::instance()->track(QStringLiteral("PC_Upload_Cancel_Click"));
}

void MainWindow::onNoUpdate()
{
    qDebug() << "MainWindow::onNoUpdate";
    closeUpdateDlg();
    SensorsReportManager::instance()->track(QStringLiteral("PC_Upload_Jumpover_Click"));
}

bool MainWindow::startUpgrade()
{
    qDebug() << "MainWindow:startUpgrade";
    // The updater refuses a line without the device id or the window: nothing starts then.
    const QStringList arguments = updaterArguments(updateMode_, QStringLiteral("upgrade"));
    if (arguments.isEmpty() || !StartUpWithPrivilege(updaterPath_, arguments.join(QLatin1Char(' ')))) {
        // The client and its companions go on: nothing would replace their files.
        qCritical().noquote() << "MainWindow:startUpgrade: the updater did not start:" + updaterPath_;
        return false;
    }
    return true;
}

void MainWindow::OnSetUpdateInfo(QString info)
{
    qDebug().noquote() << "MainWindow::OnSetUpdateInfo" << loggedMessage(info);
    ClientContext *ctx = ClientContext::instance();
    if (ctx && !ctx->isEnteredClassRoom())
        slot_showUpdateNewArch();
}

void MainWindow::onSetUpdateInfoForMac(QString info)
{
    const QString update = QJsonDocument::fromJson(info.toUtf8()).object().value(QStringLiteral("update")).toString();
    ClientContext *ctx = ClientContext::instance();
    const bool entered = ctx && ctx->isEnteredClassRoom();
    qDebug().noquote() << "update:" + loggedMessage(update) << ",is enterroom:" << entered;
    if (!entered && update != QLatin1String("0")) {
        qDebug() << "call updateNimbara";
        updateNimbara();
    }
}

void MainWindow::slot_showUpdateNewArch()
{
    if (g_webPromptShown) {
        qDebug() << "MainWindow::slot_showUpdateNewArch" << g_webPromptShown;
        return;
    }
    checkMSInst();
    UISettings *ui = UISettings::instance();
    if (updateState == QLatin1String("2")) {
        g_webPromptShown = true;
        auto *dialog = new ConfirmDialog(this, ConfirmDialog::TipKind, true);
        dialog->setText(updateTipText);
        dialog->setOkButtonText(ui->getString(QStringLiteral("ok")));
        dialog->execWaiting();
        const bool confirmed = dialog->isOk();
        dialog->deleteLater();
        if (confirmed) {
            if (updateIsDownload)
                openDownloadAddress();
            exitApp();
        }
        return;
    }
    if (updateState == QLatin1String("1")) {
        g_webPromptShown = true;
        if (!shouldShowUpdateDlg())
            return;
        auto *dialog = new ConfirmDialog(this, ConfirmDialog::InquiryKind, true);
        dialog->setText(updateTipText);
        dialog->setOkButtonText(ui->getString(QStringLiteral("ok")));
        dialog->setCancelButtonText(ui->getString(QStringLiteral("cancel")));
        dialog->execWaiting();
        if (dialog->isOk() && updateIsDownload)
            openDownloadAddress();
        dialog->deleteLater();
        return;
    }
    updateNimbara();
}

bool MainWindow::shouldShowUpdateDlg()
{
    ClientContext *ctx = ClientContext::instance();
    if (!ctx)
        return false;
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    const QString stored = ctx->getRuntimeValue(QStringLiteral("last_update_notify_time"));
    if (stored.isEmpty()) {
        ctx->setRuntimeValue(QStringLiteral("last_update_notify_time"), QString::number(now));
        return true;
    }
    const qint64 last = stored.toLongLong();
    qDebug() << "MainWindow::shouldShowUpdateDlg  last_notfy:" << last;
    if (now > last + 86400) {
        ctx->setRuntimeValue(QStringLiteral("last_update_notify_time"), QString::number(now));
        return true;
    }
    return false;
}
