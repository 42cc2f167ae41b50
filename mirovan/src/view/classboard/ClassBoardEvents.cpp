// The class board's run-time events: the network, system sleep, refreshes and the whiteboard
// connection.
#include "view/classboard/ClassBoard.h"

#include "docmanager/DocRecorder.h"
#include "view/classboard/BoardContext.h"

#include "ClientContext.h"
#include "adapter/business/BusinessService.h"
#include "view/replayer/Replayer.h"
#include "adapter/imsession/NotificationCenter.h"
#include "adapter/streamcontext/StreamContextSignal.h"
#include "model/User.h"
#include "model/UserManager.h"
#include "model/UserState.h"
#include "report/ReportFunctions.h"
#include "utils/viewutility/ViewUtility.h"
#include "utils/uisettings/UISettings.h"
#include "view/MainWindow.h"
#include "view/common/ToastTipManager.h"
#include "view/virovovuviews/VirovovuFrame.h"
#include "view/virovovuviews/WhiteBoardPanel.h"
#include "virovovu/VirovovuRoom.h"

#include <QDateTime>
#include <QDebug>
#include <QTimer>

using boardcontext::classMode;
using boardcontext::config;
using boardcontext::context;
using boardcontext::currentUser;

namespace {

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
    connect(hub, &NotificationCenter::signal_displayChanged, this, &ClassBoard::onDisplayChanged);
    connect(StreamContextSignal::instance(), &StreamContextSignal::signal_streamQualityChanged, this,
            &ClassBoard::streamQualityChanged, Qt::UniqueConnection);
    if (BusinessService *business = context() ? context()->getBusinessService() : nullptr) {
        connect(business, &BusinessService::signal_changeStreamServiceSuccessed, this,
                &ClassBoard::onChangeStreamSdkAPISuccessed);
        connect(business, &BusinessService::signal_changeStreamServiceFailed, this,
                &ClassBoard::onChangeStreamSdkAPIFailed);
        connect(business, &BusinessService::signal_getServerReplayVideoStatusSuccess, this,
                &ClassBoard::replayVideoSuccessFromServerVideo);
        connect(business, &BusinessService::signal_getServerReplayVideoStatusFailed, this,
                &ClassBoard::replayVideoFailedFromServerVideo);
        connect(business, &BusinessService::signal_replayVideoExpired, this, &ClassBoard::onReplayVideoExpired);
    }
}

void ClassBoard::disconnectSystemSignals()
{
    NotificationCenter *hub = NotificationCenter::instance();
    disconnect(hub, &NotificationCenter::signal_systemSuspend, this, &ClassBoard::onSystemSuspend);
    disconnect(hub, &NotificationCenter::signal_systemResumed, this, &ClassBoard::onSystemResumed);
    disconnect(hub, &NotificationCenter::signal_networkStateChanged, this, &ClassBoard::onNetworkStateChanged);
    disconnect(hub, &NotificationCenter::signal_displayChanged, this, &ClassBoard::onDisplayChanged);
    disconnect(StreamContextSignal::instance(), &StreamContextSignal::signal_streamQualityChanged, this,
               &ClassBoard::streamQualityChanged);
    if (BusinessService *business = context() ? context()->getBusinessService() : nullptr) {
        disconnect(business, &BusinessService::signal_changeStreamServiceSuccessed, this,
                   &ClassBoard::onChangeStreamSdkAPISuccessed);
        disconnect(business, &BusinessService::signal_changeStreamServiceFailed, this,
                   &ClassBoard::onChangeStreamSdkAPIFailed);
        disconnect(business, &BusinessService::signal_getServerReplayVideoStatusSuccess, this,
                   &ClassBoard::replayVideoSuccessFromServerVideo);
        disconnect(business, &BusinessService::signal_getServerReplayVideoStatusFailed, this,
                   &ClassBoard::replayVideoFailedFromServerVideo);
        disconnect(business, &BusinessService::signal_replayVideoExpired, this, &ClassBoard::onReplayVideoExpired);
    }
    systemSignalsConnected_ = false;
}

void ClassBoard::refreshClassroom()
{
    qDebug() << "ClassBoard::refreshClassroom";
    // Nothing to refresh before a join or after a leave. No rejoin follows to lift the mask shown
    // for this refresh, so it goes here.
    if (!context() || context()->getJoinState() == 0 || !currentClass_) {
        if (MainWindow *window = MainWindow::instance())
            window->maskScreen(false, QString());
        return;
    }
    exitClassRoom(LeaveFromRefresh);
}

void ClassBoard::onSystemSuspend()
{
    qDebug() << "ClassBoard::onSystemSuspend";
    reportKeyTip(QStringLiteral("common"), QStringLiteral("34"), QStringLiteral("system-suspend"));
}

void ClassBoard::onSystemResumed()
{
    if (MainWindow *window = MainWindow::instance())
        window->maskScreen(true, UISettings::instance()->getString(QStringLiteral("refreshingClassroomHint")));
    QTimer::singleShot(0, this, [] { emit NotificationCenter::instance()->signal_refreshClassroom(); });
    qDebug() << "ClassBoard::onSystemResumed";
    reportKeyTip(QStringLiteral("common"), QStringLiteral("35"), QStringLiteral("system-resume"));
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
            reportNetworkEvent(QStringLiteral("offline_time=%1;online_time=%2")
                                   .arg(context()->getRuntimeValue(QStringLiteral("networkOfflineTime")), nowText()));
            context()->setRuntimeValue(QStringLiteral("networkOfflineTime"), QString());
        }
    }
}

bool ClassBoard::outOfClassWithNewWhiteboard() const
{
    return context() && context()->isNewVirovovu() && currentClass_ && currentClass_->getStatus() != 2;
}

void ClassBoard::lockWhiteboard(bool locked)
{
    qDebug() << "ClassBoard::lockWhiteboard:" << locked;
    if (virovovuFrame_)
        virovovuFrame_->enable(!locked);
    if (!locked)
        return;
    if (auto *panel = qobject_cast<WhiteBoardPanel *>(whiteboardPanel_.data()))
        panel->setDrawAuthorized(false);
}

void ClassBoard::onPullStaticStrokesBegin()
{
    if (outOfClassWithNewWhiteboard() || pullingStrokes_)
        return;
    // Strokes drawn over a board that is still being filled would land out of order.
    lockWhiteboard(true);
    pullingStrokes_ = true;
}

void ClassBoard::onPullStaticStrokesEnd()
{
    if ((currentClass_ && currentClass_->getStatus() != 2) || !pullingStrokes_)
        return;
    pullingStrokes_ = false;
    lockWhiteboard(false);
    const UserState *state = UserManager::instance() ? UserManager::instance()->getCurrentUserState() : nullptr;
    // The courseware's holder draws through the courseware, not the board.
    if (state && state->isCoursewareAuthorized())
        return;
    if (auto *panel = qobject_cast<WhiteBoardPanel *>(whiteboardPanel_.data())) {
        panel->setDrawAuthorized(state && state->isAuthorized());
        panel->setDrawBlocked(false);
    }
}

void ClassBoard::onVirovovuDisconnect()
{
    if (outOfClassWithNewWhiteboard() || virovovuToastId_ > 0)
        return;
    // Strokes drawn now would never reach the server.
    lockWhiteboard(true);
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
    lockWhiteboard(false);
    const UserState *state = UserManager::instance() ? UserManager::instance()->getCurrentUserState() : nullptr;
    if (auto *panel = qobject_cast<WhiteBoardPanel *>(whiteboardPanel_.data()))
        panel->setDrawAuthorized(state && state->isAuthorized());
    ToastTipManager::instance()->makeToast(AutoCloseToast, QStringLiteral("virovovuReconnect"), 3000, nullptr);
}

void ClassBoard::onDisplayChanged(int width, int height)
{
    DocRecorder::stopIfRecording();
    if (!currentClass_ || (context() && context()->getJoinState() == 3))
        return;
    MainWindow *window = MainWindow::instance();
    if (width < 1280 || height < 640 || (window && window->isMinimized())) {
        exitClassRoom(LeaveFromDisplayTooSmall);
        return;
    }
    if (window) {
        window->closeModalDialog();
        popTipDialogWithKey(QStringLiteral("displayChangeToRejoin"), true, this);
        window->centerNormalRect();
    }
    exitClassRoom(LeaveFromDisplayChanged);
}

void ClassBoard::onStreamFatalError()
{
    if (streamFatalErrorShown_)
        return;
    qCritical() << "ClassBoard::onStreamFatalError: stream fatal error to exit classroom";
    streamFatalErrorShown_ = true;
    const User *user = context() ? context()->getCurrentUser() : nullptr;
    const bool canChange = user && user->isTeacher() && context()->getStreamSdkOptions().size() > 1;
    ToastTipManager::instance()->makeToast(
        StayToast, canChange ? QStringLiteral("streamFatalErrorToChangeStream") : QStringLiteral("streamFatalError"),
        5000, nullptr);
}

void ClassBoard::onCaptureVolumeIndication(int volume)
{
    // Only the "no value" mark is dropped; a repeated level still reaches the seat.
    if (volume == lastVolume_)
        return;
    if (selfPreviewHolder_)
        emit selfPreviewHolder_->signal_volumeChanged(StreamVolumeLevel(volume));
    else if (cameraCapture_ && coreVideoHolder_->videoSource() == cameraCapture_)
        emit coreVideoHolder_->signal_volumeChanged(StreamVolumeLevel(volume));
}

void ClassBoard::windowStateChanged(Qt::WindowStates states)
{
    if (!(states & Qt::WindowMaximized))
        return;
    // A replay postponed before its view existed resumes too, or it would never play.
    if (replayPostponed_ && (!replayer_ || replayer_->isHidden())) {
        qDebug() << "recover from minimize,continue replay";
        doReplay(replayUrls_);
        replayPostponed_ = false;
    }
    if (states == Qt::WindowMaximized)
        restoreChildWindow();
}
