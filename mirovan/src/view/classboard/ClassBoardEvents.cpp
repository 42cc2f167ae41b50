// The class board's run-time events: the network, system sleep, refreshes and the whiteboard
// connection.
#include "view/classboard/ClassBoard.h"

#include "ClientContext.h"
#include "adapter/imsession/NotificationCenter.h"
#include "utils/uisettings/UISettings.h"
#include "view/MainWindow.h"
#include "view/common/ToastTipManager.h"
#include "virovovu/VirovovuRoom.h"

#include <QDateTime>
#include <QDebug>
#include <QTimer>

namespace {

ClientContext *context()
{
    return ClientContext::instance();
}

QString nowText()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

} // namespace

void ClassBoard::connectSystemSignals()
{
    if (systemSignalsConnected_)
        return;
    systemSignalsConnected_ = true;
    NotificationCenter *hub = NotificationCenter::instance();
    connect(hub, &NotificationCenter::signal_systemSuspend, this, &ClassBoard::onSystemSuspend);
    connect(hub, &NotificationCenter::signal_systemResumed, this, &ClassBoard::onSystemResumed);
    connect(hub, &NotificationCenter::signal_networkStateChanged, this, &ClassBoard::onNetworkStateChanged);
}

void ClassBoard::disconnectSystemSignals()
{
    NotificationCenter *hub = NotificationCenter::instance();
    disconnect(hub, &NotificationCenter::signal_systemSuspend, this, &ClassBoard::onSystemSuspend);
    disconnect(hub, &NotificationCenter::signal_systemResumed, this, &ClassBoard::onSystemResumed);
    disconnect(hub, &NotificationCenter::signal_networkStateChanged, this, &ClassBoard::onNetworkStateChanged);
    systemSignalsConnected_ = false;
}

void ClassBoard::refreshClassroom()
{
    qDebug() << "ClassBoard::refreshClassroom";
    // Nothing to refresh before a join or after a leave.
    if (!context() || context()->getJoinState() == 0 || !currentClass_)
        return;
    exitClassRoom(LeaveFromRefresh);
}

void ClassBoard::onSystemSuspend()
{
    qDebug() << "ClassBoard::onSystemSuspend: common 34 system-suspend";
}

void ClassBoard::onSystemResumed()
{
    if (MainWindow *window = MainWindow::instance())
        window->maskScreen(true, UISettings::instance()->getString(QStringLiteral("refreshingClassroomHint")));
    QTimer::singleShot(0, this, [] { emit NotificationCenter::instance()->signal_refreshClassroom(); });
    qDebug() << "ClassBoard::onSystemResumed: common 35 system-resume";
}

void ClassBoard::onNetworkStateChanged(bool connected)
{
    qDebug() << "FUN:" << "ClassBoard::onNetworkStateChanged" << " LINE:" << __LINE__ << " connected:" << connected;
    if (!connected && networkOfflineToastId_ == -1) {
        networkOfflineToastId_ =
            ToastTipManager::instance()->makeToast(StayToast, QStringLiteral("networkOffline"), 5000, nullptr);
        if (context())
            context()->setRuntimeValue(QStringLiteral("networkOfflineTime"), nowText());
        return;
    }
    if (connected && networkOfflineToastId_ >= 0) {
        ToastTipManager::instance()->closeTip(networkOfflineToastId_);
        networkOfflineToastId_ = -1;
        if (context()) {
            qDebug().noquote() << QStringLiteral("ClassBoard::onNetworkStateChanged: common 40 offline_time=%1;online_time=%2")
                                      .arg(context()->getRuntimeValue(QStringLiteral("networkOfflineTime")), nowText());
            context()->setRuntimeValue(QStringLiteral("networkOfflineTime"), QString());
        }
    }
}

bool ClassBoard::outOfClassWithNewWhiteboard() const
{
    return context() && context()->isNewVirovovu() && currentClass_ && currentClass_->getStatus() != 2;
}

void ClassBoard::onPullStaticStrokesBegin()
{
    if (outOfClassWithNewWhiteboard() || pullingStrokes_)
        return;
    pullingStrokes_ = true;
}

void ClassBoard::onPullStaticStrokesEnd()
{
    if ((currentClass_ && currentClass_->getStatus() != 2) || !pullingStrokes_)
        return;
    pullingStrokes_ = false;
}

void ClassBoard::onVirovovuDisconnect()
{
    if (outOfClassWithNewWhiteboard() || virovovuToastId_ > 0)
        return;
    virovovuToastId_ =
        ToastTipManager::instance()->makeToast(StayToast, QStringLiteral("virovovuDisconnect"), 5000, nullptr);
}

void ClassBoard::onVirovovuReconnect()
{
    if (outOfClassWithNewWhiteboard())
        return;
    if (virovovuToastId_ > 0)
        ToastTipManager::instance()->closeTip(virovovuToastId_);
    virovovuToastId_ = 0;
    ToastTipManager::instance()->makeToast(AutoCloseToast, QStringLiteral("virovovuReconnect"), 3000, nullptr);
}
