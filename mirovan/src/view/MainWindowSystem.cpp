// MainWindow: window messages, re-entry from a later launch, the signalling page's view, report
// timers, the signalling server address and the disk, clock and display checks.
#include "view/MainWindow.h"

#include "AppGlobals.h"
#include "ClientContext.h"
#include "SingleApplication.h"
#include "adapter/business/BusinessService.h"
#include "adapter/imsession/NotificationCenter.h"
#include "controller/classcontroller/ClassController.h"
#include "logtext/LoggedMessage.h"
#include "model/ClassEntry.h"
#include "model/User.h"
#include "report/AVQualityReporter.h"
#include "report/ReportFunctions.h"
#include "report/reportmanager/ReportManager.h"
#include "utils/standardpath/StandardPath.h"
#include "utils/uisettings/UISettings.h"
#include "utils/utility/Utility.h"
#include "utils/viewutility/ScreenMetrics.h"
#include "utils/viewutility/ViewUtility.h"
#include "view/ClassRoomPage.h"
#include "view/SchedulePage.h"
#include "view/dialog/ConfirmDialog.h"
#include "win32/msg/Messages.h"

#include <QDebug>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QTextCodec>
#include <QThread>
#include <QTimer>
#include <QTimerEvent>
#include <QUrl>
#include <QUrlQuery>

namespace {

constexpr UINT WM_DPICHANGED = 0x02E0;
constexpr int kClockToleranceSeconds = 1200;
constexpr quint64 kDefaultDiskLimitMb = 2048;
constexpr int kSmallestDisplayWidth = 1080;
// Below either limit onMonitorDisplayChange ends the program.
constexpr int kSmallestDisplayHeight = 640;
constexpr int kServerAddressTries = 3;

ClientContext *context()
{
    return ClientContext::instance();
}

// In MB. A negative value means that none is set and the real volume is asked; 0 is a valid
// override and stands for a full disk.
qint64 g_freeSpaceOverride = -1;

// The class item of a launch: a JSON object with an id (a text or a number).
bool namesAClass(const QString &classJson)
{
    // toString gives an empty text for a number, hence the second test. An id of "a1" passes the
    // first and 42 the second; a missing id, an empty text, the number 0 and text that is not JSON
    // all fail.
    const QJsonValue id = QJsonDocument::fromJson(classJson.toUtf8()).object().value(QStringLiteral("id"));
    return !id.toString().isEmpty() || id.toVariant().toLongLong() != 0;
}

// The launch items write JSON with single quotes, which the parser does not accept: {'id':'a1'}
// becomes {"id":"a1"}. An item that is absent gives an empty text.
QString itemValue(const QUrlQuery &query, const QString &key)
{
    QString value = query.queryItemValue(key, QUrl::FullyDecoded);
    value.replace(QLatin1Char('\''), QLatin1Char('"'));
    return value;
}

} // namespace

// ---- Window messages ----

bool MainWindow::nativeEvent(const QByteArray &eventType, void *message, long *result)
{
    MSG *msg = static_cast<MSG *>(message);
    if (eventType == "windows_generic_MSG" && (msg->message > WM_USER || msg->message == WM_COPYDATA)) {
        qDebug() << "MainWindow::nativeEvent" << msg->message;
        // msg belongs to the caller and is valid only during this call, so listeners have to take
        // what they need from it at once.
        emit NotificationCenter::instance()->signal_nativeMessage(msg);
    }
    // Returning false leaves a message to its normal handling even after it was acted on here.
    // Only an accepted update notice is answered with true.
    switch (msg->message) {
    case win32::WM_POWERBROADCAST:
        qDebug() << "MainWindow::nativeEvent: event=power_broadcast, wparam=" << msg->wParam;
        if (msg->wParam == win32::PBT_APMSUSPEND) {
            emit NotificationCenter::instance()->signal_systemSuspend();
        } else if (msg->wParam == win32::PBT_APMRESUMEAUTOMATIC) {
            if (ClassEntry *entry = context() ? context()->getCurrentClass() : nullptr)
                emit NotificationCenter::instance()->signal_leaveRoom(entry, LeaveFromSessionResume);
        }
        return false;
    case win32::WM_WTSSESSION_CHANGE:
        if (msg->wParam == win32::WTS_SESSION_LOCK) {
            qDebug() << "MainWindow::nativeEvent: event=lock screen";
            emit NotificationCenter::instance()->signal_lockDesktop();
        } else if (msg->wParam == win32::WTS_SESSION_UNLOCK) {
            qDebug() << "MainWindow::nativeEvent: event=unlock screen";
            emit NotificationCenter::instance()->signal_unlockDesktop();
            // Unlocking with a class open leaves it for the same reason as waking from sleep does.
            // Without a class the start page is reloaded, and only if it is on screen.
            if (ClassEntry *entry = context() ? context()->getCurrentClass() : nullptr)
                emit NotificationCenter::instance()->signal_leaveRoom(entry, LeaveFromSessionResume);
            else if (schedulePage_ && schedulePage_->isVisible())
                schedulePage_->reload();
        }
        return false;
    case WM_DPICHANGED: {
        // The low word holds the horizontal DPI: 144, for example, is a scaling of 150 percent.
        const int dpi = int(msg->wParam & 0xFFFF);
        qDebug() << "MainWindow::nativeEvent: event=monitor dpi change: dpi=" << dpi;
        onMonitorDPIChange(dpi);
        return false;
    }
    case WM_ACTIVATEAPP:
        // wParam is 1 when the program becomes the active one and 0 when it loses that place; only
        // the first is passed on.
        if ((msg->wParam & 0xFFFF) == 1)
            emit signal_windowStateChanged(windowState());
        return false;
    case WM_COPYDATA: {
        const auto *data = reinterpret_cast<const COPYDATASTRUCT *>(msg->lParam);
        if (!data || data->dwData != 0)
            return false;
        // Only the updater beside the client may start an upgrade prompt.
        const qint64 sender = win32::senderProcessIdOfMessage();
        if (!isFromUpdater(sender)) {
            qWarning() << "MainWindow::nativeEvent: update notice from process" << sender
                       << "which is not the updater, dropped";
            return false;
        }
        // The sender's memory is readable only while the message is being handled, so the bytes
        // are copied now, by the length given with them.
        const QByteArray bytes(static_cast<const char *>(data->lpData), int(data->cbData));
        updateInfo_ = QString::fromLocal8Bit(bytes);
        qDebug().noquote() << "MainWindow:nativeEvent recived updateInfo " + loggedMessage(updateInfo_);
        // WM_COPYDATA is sent, not posted, so its sender waits for the answer. Opening the dialog
        // here would hold it until the user had decided.
        QTimer::singleShot(0, this, &MainWindow::showUpdateInfoDialog);
        reportKeyTipParams(QStringLiteral("common"), QStringLiteral("88"), QStringLiteral("pc_update"), {}, 1,
                           QStringLiteral("showupdate"));
        *result = 0;
        return true;
    }
    default:
        return false;
    }
}

// Compares the file the sender runs from with the configured updater, both with links resolved.
// canonicalFilePath is empty for a file that does not exist, as when the sender has already ended;
// without the test for that, two empty paths would match.
bool MainWindow::isFromUpdater(qint64 senderPid) const
{
    if (senderPid <= 0 || updaterPath_.isEmpty())
        return false;
    const QString exe = QFileInfo(QStringLiteral("/proc/%1/exe").arg(senderPid)).canonicalFilePath();
    const QString updater = QFileInfo(updaterPath_).canonicalFilePath();
    return !exe.isEmpty() && exe == updater;
}

void MainWindow::timerEvent(QTimerEvent *event)
{
    // The two report timers are told apart by their ids. Other ids go to the base class, whose own
    // timers would otherwise stop working.
    if (event->timerId() == reportResendTimerId_) {
        ReportManager::instance()->resendFailedMsg();
    } else if (event->timerId() == avQualityTimerId_) {
        AVQualityReporter::instance()->reportQuality();
    } else {
        QMainWindow::timerEvent(event);
    }
}

// ---- Re-entry ----

void MainWindow::activeClient(const ClassEntry *)
{
    // A launch of command kind 2 goes on only for an assistant; anyone else, also when no user is
    // set, gets a notice. Other kinds go straight to the re-entry.
    if (SingleApplication::instance()->commandKind() == 2) {
        const User *user = context() ? context()->getCurrentUser() : nullptr;
        if (!user || !user->isAssistant()) {
            popTipDialogWithKey(QStringLiteral("detectUnWatchingProcess"), true, this);
            return;
        }
    }
    reenterClass();
}

// Runs twice for a launch that arrives during a class. The first pass marks the re-entry and asks
// for the leave; leaveClassRoom calls again once the class is gone, and only that pass reads the
// launch arguments and joins.
void MainWindow::reenterClass()
{
    if (isOnLeave_) {
        qDebug() << "MainWindow::reenterClass: last classroom is on leave";
        return;
    }
    if (isOnJoin_) {
        qDebug() << "MainWindow::reenterClass: last classroom is on join";
        return;
    }
    ClientContext *ctx = context();
    if (!ctx)
        return;
    if (!isReenterPending_ && ctx->getCurrentClass() && classRoomPage_) {
        qDebug().noquote() << "MainWindow::reenterClass: leave last class, id=" +
                                  loggedMessage(ctx->getCurrentClass()->getClassUniqueId());
        closeModalDialog();
        // Both marks go up before the signal is sent, since the leave may run within the emit and
        // leaveClassRoom reads the pending mark to find its way back here.
        isReenterPending_ = true;
        isOnLeave_ = true;
        emit NotificationCenter::instance()->signal_leaveRoom(ctx->getCurrentClass(), LeaveFromJoinFailed);
        return;
    }
    // The old class is left by now: a re-entry that stops below must not turn a later leave into
    // another re-entry.
    isReenterPending_ = false;
    qDebug() << "MainWindow::reenterClass: threaid-" << QThread::currentThreadId();
    // A launch without a second argument gives an empty address, which has no scheme and is turned
    // away below.
    const QUrl url(SingleApplication::instance()->receivedArguments().value(1));
    const QString scheme = url.scheme();
    // QUrl returns the scheme in lower case, so the comparison with applicationName must ignore
    // case.
    if (scheme.compare(QLatin1String("nbcr"), Qt::CaseInsensitive) != 0 &&
        scheme.compare(applicationName, Qt::CaseInsensitive) != 0) {
        qDebug() << "--parseCommandLineFromWeb nbcr fail";
        return;
    }
    // Kept because the query may replace it just below, while the end of this method asks whether
    // there was one before this launch.
    const QString earlierUsign = ctx->getUsign();
    if (!url.hasQuery())
        return;
    const QUrlQuery query(url);
    if (query.hasQueryItem(QStringLiteral("usign"))) {
        qDebug() << "--usign:";
        ctx->setUsign(itemValue(query, QStringLiteral("usign")), true);
    }
    // "app" is read pretty-decoded, as the launch parser reads it, so both launches give one id.
    const QString receivedApp = query.queryItemValue(QStringLiteral("app"));
    // A value of just two single quotes counts as empty and leaves the app id as it was.
    if (query.hasQueryItem(QStringLiteral("app")) && receivedApp != QLatin1String("''")) {
        const QString app = QString(receivedApp).replace(QLatin1Char('\''), QLatin1Char('"'));
        qDebug().noquote() << "--app:" + loggedMessage(app);
        ctx->setAppId(app);
    }
    User *user = ctx->getCurrentUser();
    if (query.hasQueryItem(QStringLiteral("user"))) {
        qDebug() << "--userStr:";
        const QJsonObject userObject =
            QJsonDocument::fromJson(itemValue(query, QStringLiteral("user")).toUtf8()).object();
        const QString token = userObject.value(QStringLiteral("token")).toString();
        qDebug() << "--userStr,token:";
        // A user item is accepted only for a current user who is an assistant, and only its token
        // is used. In all other cases the launch ends here, before its class is read.
        if (!user || !user->isAssistant() || token.isEmpty()) {
            qCritical() << "failed to current user is null,userStr";
            return;
        }
        user->setToken(token);
    }
    // A launch without a class joins nothing, but the usign, app id and token it brought stay
    // stored.
    if (!query.hasQueryItem(QStringLiteral("class")))
        return;
    const QString classJson = itemValue(query, QStringLiteral("class"));
    qDebug().noquote() << "--class:" + loggedMessage(classJson);
    isOnJoin_ = true;
    // A class item without an id gives no class to join: it would only be refused by the service.
    const bool named = namesAClass(classJson);
    if (named)
        ctx->setCurrentClass(classJson);
    ClassEntry *entry = named ? ctx->getCurrentClass() : nullptr;
    if (!entry) {
        isOnJoin_ = false;
        qDebug() << "--failed to set current class";
        return;
    }
    // An assistant joins with the entry as the launch gave it; for others the ids are rearranged
    // first.
    if (user && user->isAssistant()) {
        joinClassRoom(entry, false);
        return;
    }
    // The order counts: the unique id is copied to the room id before the entry's own id is
    // emptied.
    entry->setRoomId(entry->getClassUniqueId());
    entry->setId(QString());
    // Decided by the usign from before this launch. One that came only with this launch does not
    // count: the class is then set but not joined.
    if (!earlierUsign.isEmpty()) {
        joinClassRoom(entry, false);
        return;
    }
    // No join follows, and only a join's end would clear the mark: later launches would be dropped.
    isOnJoin_ = false;
}

// ---- Signalling server address ----

void MainWindow::getChannelServerAddress()
{
    ClientContext *ctx = context();
    const ClassEntry *entry = ctx ? ctx->getCurrentClass() : nullptr;
    if (!entry) {
        qDebug() << "MainWindow::getChannelServerAddress error:ClassEntry empty";
        return;
    }
    BusinessService *service = ctx->getBusinessService();
    // Up to three tries, one straight after the other. Without a service the loop does not run and
    // the failure is logged.
    for (int attempt = 0; service && attempt < kServerAddressTries; ++attempt) {
        QString address;
        QString time;
        if (!service->getImServerAddr(entry->getInstitutionId(), entry->getClassType(), entry->getId(), address, time))
            continue;
        // Makes the address end in a separator: host/im becomes host/im/, while one that ends in a
        // slash or backslash stays as it is. An empty address is left empty and not turned into a
        // lone slash.
        if (!address.isEmpty() && !address.endsWith(QLatin1Char('/')) && !address.endsWith(QLatin1Char('\\')))
            address += QLatin1Char('/');
        qDebug().noquote() << "MainWindow:getChannelServerAddress:" + loggedMessage(address);
        // An address already in the configuration wins; the one received is then only logged.
        if (ctx->getConfigValue(QStringLiteral("imserverUrl")).isEmpty())
            ctx->setConfigValue(QStringLiteral("imserverUrl"), address);
        return;
    }
    qCritical() << "MainWindow:getChannelServerAddress failed";
}

// ---- Checks ----

void MainWindow::setFreeSpaceOverride(qint64 mb)
{
    g_freeSpaceOverride = mb;
}

// Warns when a recording on this machine may run out of room and leaves the class if the user
// prefers that. The warning is modal, so events go on and the class may be left before this
// returns.
void MainWindow::checkDiskSpace()
{
    ClientContext *ctx = context();
    const ClassEntry *entry = ctx ? ctx->getCurrentClass() : nullptr;
    if (!entry || entry->getStatus() == 3 || entry->getStatus() == 4)
        return;
    const ClassController *controller = ctx->getClassController();
    // Room on this disk matters only if the recording is made here: not with recording off, in
    // record mode 4, or when the server records.
    if (!controller || !controller->isRecordEnabled() || controller->getRecordMode() == 4 ||
        controller->isServerRecordEnabled())
        return;
    // The recording goes to the writable data folder: its volume is the one that must have room.
    const quint64 freeMb =
        g_freeSpaceOverride >= 0 ? quint64(g_freeSpaceOverride) : getDiskFreeSpace(getDataLocationPath());
    qDebug() << "MainWindow::checkDiskSpace: disk free space:" << freeMb << "MB";
    bool ok = false;
    // In MB. Text that is not a number and a limit of 0 both give the default of 2048, with which
    // 2048 MB free pass and 2047 bring the warning.
    quint64 limit = ctx->getConfigValue(QStringLiteral("diskFreeSpaceWarningLimit")).toULongLong(&ok, 10);
    if (!ok || limit == 0)
        limit = kDefaultDiskLimitMb;
    if (freeMb >= limit)
        return;
    qDebug() << "MainWindow::checkDiskSpace: disk free space not enough";
    reportCommonTip(QStringLiteral("MainWindow"), QStringLiteral("disk space not enough"));
    UISettings *ui = UISettings::instance();
    auto *dialog = new ConfirmDialog(this, ConfirmDialog::InquiryKind, true);
    dialog->setText(ui->getString(QStringLiteral("diskSpaceNotEnoughToRecord")));
    dialog->setOkButtonText(ui->getString(QStringLiteral("continueInClassRoom")));
    dialog->setCancelButtonText(ui->getString(QStringLiteral("exitClassRoom")));
    // A leave that starts while the warning is open (a refresh, a media switch) closes it on its
    // way: that is not the user's answer, and a second leave would turn its rejoin into going back
    // to the start page. The whole leave may be over, and the board reset, once the warning returns.
    bool leaveStarted = false;
    // Ties the connection to this call: it is destroyed on return, before leaveStarted, so the
    // lambda cannot write to a variable that is gone.
    QObject leaveWatch;
    connect(NotificationCenter::instance(), &NotificationCenter::signal_aboutToleaveRoom, &leaveWatch,
            [&leaveStarted] { leaveStarted = true; });
    dialog->execWaiting();
    const bool confirmed = dialog->isOk();
    dialog->deleteLater();
    if (confirmed)
        return;
    if (leaveStarted) {
        qDebug() << "MainWindow::checkDiskSpace: the class is already being left";
        return;
    }
    ctx->setJoinState(0);
    if (classRoomPage_)
        classRoomPage_->leave(ctx->getCurrentClass(), LeaveFromNormal);
}

void MainWindow::oncheckLocalTime(QDateTime servertime)
{
    // Positive when the server is ahead. 1200 seconds, twenty minutes, are accepted in either
    // direction and 1201 bring the notice; the server's time is passed on in both cases.
    const qint64 offset = QDateTime::currentDateTime().secsTo(servertime);
    if (offset > kClockToleranceSeconds || offset < -kClockToleranceSeconds)
        popTipDialogWithKey(QStringLiteral("localtimewrong"), true, this);
    if (ClientContext *ctx = context())
        ctx->updateServerTime(servertime);
}

void MainWindow::desktopWorkAreaResized(int index)
{
    qDebug() << "MainWindow::desktopWorkAreaResized screenIndex" << index;
    // The start page's screen is the measure while that page exists and this window is not full
    // screen; otherwise it is this window's own.
    const QWidget *reference = this;
    if (isFullScreen_ || !schedulePage_) {
        qDebug() << "MainWindow::showMaximized:on MainWindow screen";
    } else {
        qDebug() << "MainWindow::showMaximized:on schedulePage screen";
        reference = schedulePage_;
    }
    const QRect available = ScreenMetrics::availableGeometry(reference);
    qDebug() << "MainWindow::showMaximized noremalRect=" << normalRect_ << "screenRect=" << available
             << "curRect=" << geometry() << ",screen number:" << index;
    if (available != geometry())
        onMonitorDisplayChange(available.width(), available.height(), available.topLeft());
}

void MainWindow::onMonitorDisplayChange(int width, int height, QPoint pos)
{
    qDebug() << "MainWindow::onMonitorDisplayChange:" << width << height << pos;
    if (width == displayWidth_ && height == displayHeight_ && pos == displayPos_)
        return;
    // Looks at the size stored last, not the new one. Once a size too small has been stored, later
    // changes are ignored, even back to a larger one. The tests against 0 let a report through
    // while no size is stored.
    if (displayWidth_ > 0 && displayHeight_ > 0 &&
        (displayWidth_ < kSmallestDisplayWidth || displayHeight_ < kSmallestDisplayHeight))
        return; // the exit is already under way
    displayWidth_ = width;
    displayHeight_ = height;
    displayPos_ = pos;
    // Both sides must reach their limit: 1080 by 640 goes on with a signal, 1920 by 600 leads to
    // the exit.
    if (width >= kSmallestDisplayWidth && height >= kSmallestDisplayHeight) {
        emit NotificationCenter::instance()->signal_displayChanged(width, height);
        return;
    }
    ClientContext *ctx = context();
    const User *user = ctx ? ctx->getCurrentUser() : nullptr;
    // A user in a class who is not an assistant has it left first, with the reason given;
    // otherwise only the exit below follows.
    if (isInClassRoom_ && !(user && user->isAssistant()))
        emit NotificationCenter::instance()->signal_leaveRoom(ctx->getCurrentClass(), LeaveFromDisplayTooSmall);
    qDebug() << "MainWindow::onMonitorDisplayChange:exitApp";
    // The short wait lets the leave begin before the notice, which is modal, and exitApp follow.
    QTimer::singleShot(50, this, &MainWindow::slot_onDisplayResolutionNotMatchExit);
}

void MainWindow::slot_onDisplayResolutionNotMatchExit()
{
    popTipDialogWithKey(QStringLiteral("displayResolutionNotMatch"), true, this);
    exitApp();
}

void MainWindow::onMonitorDPIChange(int dpi)
{
    emit NotificationCenter::instance()->signal_dpiChanged(dpi);
}

void MainWindow::slot_reportAbnormalLog(QString log)
{
    reportCommonTip(QStringLiteral("abnormal"), log);
}
