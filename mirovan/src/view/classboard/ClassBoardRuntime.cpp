// The class board's reactions to a change of the media service, the performance monitor's
// warnings, the assistant's voice watch, and the helpers the role boards call while a class runs.
#include "view/classboard/ClassBoard.h"
#include "view/classboard/BoardContext.h"
#include "ClientContext.h"
#include "adapter/business/BusinessService.h"
#include "adapter/captureadapter/CaptureAdapter.h"
#include "adapter/imsession/DefaultImSession.h"
#include "adapter/imsession/streamsession/StreamSession.h"
#include "controller/classcontroller/ClassController.h"
#include "controller/devicecontroller/DeviceController.h"
#include "controller/joinstatehandler/JoinStateHandler.h"
#include "logtext/LoggedMessage.h"
#include "model/User.h"
#include "modules/performance/PerformanceCenter.h"
#include "report/ReportFunctions.h"
#include "streamcontextmanager/StreamContextManager.h"
#include "utils/uisettings/UISettings.h"
#include "view/MainWindow.h"
#include "view/common/CommonBubbleTips.h"
#include "view/common/ShadowMask.h"
#include "view/common/ToastTipManager.h"
#include "view/headview/ClassBoardHeaderBar.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QTimer>

using namespace boardcontext;

namespace {

// The client's join state while the board leaves the class.
constexpr int kLeaving = 3;

bool isLeaving()
{
    return context() && context()->getJoinState() == kLeaving;
}

} // namespace

void ClassBoard::changeStreamSdk(QString service)
{
    qDebug().noquote() << "ClassBoard::changeStreamSdk:" + loggedMessage(service);
    exitClassRoom(eLeaveFrom(9));
}

void ClassBoard::onChangeStreamSdk(const QString &from, const QString &to)
{
    qDebug().noquote() << "ClassBoard::onChangeStreamSdk:" + loggedMessage(from) + " to " + loggedMessage(to);
    doChangeStreamSdk(from, to, false);
}

void ClassBoard::doChangeStreamSdk(const QString &, const QString &to, bool asked)
{
    if (to.isEmpty() || to == StreamContextManager::instance()->getStreamService()) {
        qDebug() << "-- stream service not changed";
        return;
    }
    if (isLeaving()) {
        qDebug() << "-- is leaving classroom, cannot change sdk";
        return;
    }
    if (!currentClass_ || !classController_)
        return;
    if (asked && classController_->isChangingStreamService()) {
        qDebug() << "ClassBoard::doChangeStreamSdk:is changing now,ignore";
        return;
    }
    if (asked)
        classController_->setChangingStreamService(true);
    requestChangeStreamSdk(to, asked);
}

void ClassBoard::onChangeStreamSdkAPISuccessed(const QString &service)
{
    qDebug().noquote() << "ClassBoard::onChangeStreamSdkAPISuccessed:" + service;
    if (classController_)
        classController_->setChangingStreamService(false);
    const QString current = StreamContextManager::instance()->getStreamService();
    if (service.isEmpty() || service == current) {
        if (MainWindow *window = MainWindow::instance())
            window->maskScreen(false, QString());
        qDebug() << "-- stream service not changed";
        return;
    }
    if (isLeaving())
        return;
    reportLineSwitch(current, service);
    changeStreamSdk(service);
}

void ClassBoard::onChangeStreamSdkAPIFailed(int code, const QString &message)
{
    qDebug().noquote() << "ClassBoard::onChangeStreamSdkAPIFailed: code=" + QString::number(code) + ",msg=" +
                              loggedMessage(message);
    if (MainWindow *window = MainWindow::instance())
        window->maskScreen(false, QString());
    if (classController_)
        classController_->setChangingStreamService(false);
    if (isLeaving())
        return;
    autoToast(code != 0 ? "streamServiceAPICallFailed" : "streamServiceNotAssigned", 3000);
    qCritical().noquote() << "change-stream-sdk-failed:" + QString::number(code) + "," + loggedMessage(message);
}

void ClassBoard::onStreamServiceSync(const QString &actorId, const QString &streamService)
{
    qDebug().noquote() << "ClassBoard::onStreamServiceSync: actorId=" + loggedMessage(actorId) + ", streamService=" +
                              loggedMessage(streamService);
    const int status = currentClass_ ? currentClass_->getStatus() : 0;
    if (isLeaving() || classMode() == 3 || (status != 1 && status != 2) || streamService.isEmpty()
        || (context() && streamService == context()->getStreamService()))
        return;
    qDebug().noquote() << "-- change stream service to:" + loggedMessage(streamService);
    // Nothing more of this class is handled: the board is about to leave and rejoin.
    if (DefaultImSession *session = DefaultImSession::instance())
        session->stopReceiving();
    QTimer::singleShot(1, this, [this, actorId, streamService] { onStreamServiceChanged(actorId, streamService); });
}

void ClassBoard::onStreamServiceChanged(const QString &actorId, const QString &streamService)
{
    qDebug().noquote() << "ClassBoard::onStreamServiceChanged: actorId=" + loggedMessage(actorId) +
                              ", streamService:" + loggedMessage(streamService);
    if (isLeaving())
        return;
    if (MainWindow *window = MainWindow::instance()) {
        window->closeModalDialog();
        window->maskScreen(true, UISettings::instance()->getString(QStringLiteral("chaningStreamServiceHint")));
    }
    changeStreamSdk(streamService);
}

void ClassBoard::startPerformanceMonitor()
{
    // A second join before the reset must not connect the warnings twice (two toasts a warning).
    if (performanceMonitored_)
        return;
    performanceMonitored_ = true;
    PerformanceCenter *monitor = PerformanceCenter::instance();
    connect(monitor, &PerformanceCenter::signal_cpuHigh, this, &ClassBoard::cpuHighHint);
    connect(monitor, &PerformanceCenter::signal_memoryHigh, this, &ClassBoard::memoryHighHint);
    connect(monitor, &PerformanceCenter::signal_networkQuality, this, &ClassBoard::networkQualityHint);
    for (const char *name : {"cpu", "memory", "network"})
        monitor->startMonitor(QLatin1String(name));
}

void ClassBoard::endPerformanceMonitor()
{
    if (!performanceMonitored_)
        return;
    performanceMonitored_ = false;
    PerformanceCenter *monitor = PerformanceCenter::instance();
    disconnect(monitor, &PerformanceCenter::signal_cpuHigh, this, &ClassBoard::cpuHighHint);
    disconnect(monitor, &PerformanceCenter::signal_memoryHigh, this, &ClassBoard::memoryHighHint);
    disconnect(monitor, &PerformanceCenter::signal_networkQuality, this, &ClassBoard::networkQualityHint);
    for (const char *name : {"cpu", "memory", "network"})
        monitor->stopMonitor(QLatin1String(name));
}

void ClassBoard::cpuHighHint(int)
{
    autoToast("cpuHighHint", 5000);
}

void ClassBoard::memoryHighHint(int size)
{
    // The toast's own default and floor for this setting, not the watch's 3584 and 500: the board
    // picks the wording, the watch only decides when to warn.
    int level = 2560;
    const QString setting = config("memoryWarningLevel2");
    if (!setting.isEmpty())
        level = qMax(1500, setting.toInt());
    autoToast(size < level ? "memoryHightHint1" : "memoryHightHint2", 5000);
}

void ClassBoard::networkQualityHint(NetworkQuality quality)
{
    if (quality == NetworkQuality(3)) {
        if (currentUser() && networkQualityToastId_ == -1)
            showNetworkQualityHint();
        return;
    }
    if (networkQualityToastId_ >= 0) {
        ToastTipManager::instance()->closeTip(networkQualityToastId_);
        networkQualityToastId_ = -1;
    }
}

void ClassBoard::showNetworkQualityHint()
{
    const ClassEntry *clientClass = context() ? context()->getCurrentClass() : nullptr;
    if (clientClass && clientClass->isExperienceLesson())
        return;
    const User *user = currentUser();
    if (user && user->isTeacher() && context() && context()->isNewScreenShare() && remoteScreenShareShown_)
        return;
    auto *bar = qobject_cast<ClassBoardHeaderBar *>(headerBar_.data());
    QWidget *button = bar ? bar->networkStatusButton() : nullptr;
    MainWindow *window = MainWindow::instance();
    if (!button || !window)
        return;
    const QPoint buttonAt = button->mapToGlobal(QPoint());
    const QPoint windowAt = window->mapToGlobal(QPoint());
    const QPoint point(buttonAt.x() - windowAt.x() + 3 - button->width(),
                       buttonAt.y() - windowAt.y() + button->height() - 1);
    // The style value 3000 has no end-at-point bit: the bubble starts at the point.
    CommonBubbleTips::showBubble(UISettings::instance()->getString(QStringLiteral("networkQualityHint")), point, 3000,
                                 3000);
}

void ClassBoard::voiceWatch(bool bEnabled)
{
    voiceWatchWithControl(bEnabled, true);
}

void ClassBoard::voiceWatchWithControl(bool bEnabled, bool withControl)
{
    qDebug() << "ClassBoard::voiceWatch,bEnabled" << bEnabled;
    // The device controller's flag is the one the join and the device checks read; the board keeps no copy.
    DeviceController *devices = classController_ ? classController_->getDeviceController() : nullptr;
    if (devices)
        devices->setVoiceWatch(bEnabled);
    if (cameraCapture_) {
        cameraCapture_->enableAudio(bEnabled);
        cameraCapture_->enableVideo(false);
        cameraCapture_->enablePreview(false);
    }
    if (bEnabled) {
        if (cameraCapture_ && cameraCapture_->isStopped())
            cameraCapture_->start();
        if (withControl)
            publishLocalStream(3);
    } else {
        if (cameraCapture_ && !cameraCapture_->isStopped())
            cameraCapture_->stop();
        if (withControl && classController_)
            if (StreamSession *session = StreamSession::instance())
                session->removeStream(classController_->getCameraStreamId());
    }
}

void ClassBoard::onDesktopRecordFailed(int code, QString message)
{
    qDebug().noquote() << "ClassBoard::onDesktopRecordFailed:code=" + QString::number(code) + ",message=" + loggedMessage(message);
}

void ClassBoard::onDocAreaRecordFailed(int code, QString)
{
    qDebug().noquote() << "ClassBoard::onDocAreaRecordFailed:code=" + QString::number(code);
}

void ClassBoard::onAvLogInTimeout(eJoinStateResult result)
{
    if (int(result) != 1)
        return;
    qDebug() << "ClassBoard::onAvLogInTimeout:" << int(result);
    JoinStateHandler::instance()->stopAVCheckTimer();
}

void ClassBoard::showShadowMask(bool show)
{
    if (!shadowMask_)
        return;
    if (show) {
        fitShadowMask();
        shadowMask_->showFor(2000);
    } else {
        shadowMask_->hideMask();
    }
}

void ClassBoard::fitShadowMask()
{
    if (!shadowMask_)
        return;
    QWidget *target = sliderFrame_ && sliderFrame_->isVisible() ? sliderFrame_ : coreVideoFrame_;
    if (!target)
        return;
    shadowMask_->setGeometry(QRect(target->mapToGlobal(QPoint()), target->size()));
    shadowMask_->raise();
}

void ClassBoard::setSeatStripMargins(int left, int top, int right, int bottom)
{
    if (seatStripLayout_)
        seatStripLayout_->setContentsMargins(left, top, right, bottom);
}

QFrame *ClassBoard::visibleContentFrame() const
{
    if (sliderFrame_ && sliderFrame_->isVisible())
        return sliderFrame_;
    if (coreVideoFrame_ && coreVideoFrame_->isVisible())
        return coreVideoFrame_;
    return nullptr;
}
