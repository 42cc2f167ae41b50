// The class board's class life: status, start, end, the members coming and going, and the leave.
#include "view/classboard/ClassBoard.h"

#include "logtext/LoggedMessage.h"
#include "view/classboard/BoardContext.h"

#include "ClientContext.h"
#include "adapter/business/BusinessService.h"
#include "view/gather/GatherManager.h"
#include "view/replayer/Replayer.h"
#include "adapter/captureadapter/CaptureAdapter.h"
#include "adapter/imsession/ChannelWithBypassAgent.h"
#include "adapter/imsession/DefaultImSession.h"
#include "adapter/imsession/NotificationCenter.h"
#include "adapter/imsession/streamsession/StreamSession.h"
#include "adapter/streamcontext/StreamContext.h"
#include "controller/classcontroller/ClassController.h"
#include "controller/connectstatehandler/CommandController.h"
#include "controller/joinstatehandler/JoinStateHandler.h"
#include "controller/devicecontroller/DeviceController.h"
#include "model/SmallClassGroupManager.h"
#include "model/User.h"
#include "report/ReportFunctions.h"
#include "report/SensorsReportManager.h"
#include "setup/AssistantDeviceCheckController.h"
#include "setup/RemoteDeviceCheckSession.h"
#include "setup/RemoteDeviceController.h"
#include "view/previewframe/FloatPreviewAutoAdjustMgr.h"
#include "model/UserManager.h"
#include "utils/json/Json.h"
#include "view/MainWindow.h"
#include "view/chatviews/ChatWebView.h"
#include "view/common/ToastTipManager.h"
#include "view/headview/ClassBoardActionFrame.h"
#include "view/headview/ClassBoardHeaderBar.h"
#include "view/previewcontainer/ActorsPreviewFrame.h"
#include "view/previewframe/VideoHolder.h"
#include "view/virovovuviews/VirovovuFrame.h"
#include "view/classreward/ClassRewardPlayer.h"
#include "view/classreward/ClassRewardPlayers.h"
#include "view/webtools/ClassWebTools.h"
#include "virovovu/VirovovuRoom.h"
#include "utils/utility/Utility.h"

#include <QDebug>
#include <QTimer>

using boardcontext::classMode;
using boardcontext::config;
using boardcontext::context;
using boardcontext::currentUser;

void ClassBoard::setCurrentClass(const ClassEntry *classEntry)
{
    if (currentClass_ == classEntry) {
        qDebug() << "ClassBoard::setCurrentClass:this->currentClass == classEntry";
        return;
    }
    if (auto *bar = qobject_cast<ClassBoardHeaderBar *>(headerBar_.data()))
        bar->setCurrentClass(classEntry);
    currentClass_ = classEntry;
    if (classEntry)
        showClassEndTips();
    else
        qDebug() << "ClassBoard::setCurrentClass:this->currentClass == NULL";
}

void ClassBoard::classStatusUpdated(const ClassEntry *classEntry)
{
    if (!currentClass_ || classEntry != currentClass_)
        return;
    qDebug() << "ClassBoard::classStatusUpdated";
    const int status = currentClass_->getStatus();
    if (auto *bar = qobject_cast<ClassBoardHeaderBar *>(headerBar_.data()))
        bar->classStatusUpdated(classEntry);
    if (actionFrame_)
        actionFrame_->classStatusUpdated(classEntry);
    if (classJoined_) {
        classJoined_ = false;
        emit signal_ready();
        switch (status) {
        case 1:
        case 2:
            connectRecordSignals();
            break;
        case 3:
            if (actorsPreviewFrame_)
                actorsPreviewFrame_->reset();
            maskContentFrame(QStringLiteral("classOver"), false);
            prepareReplay();
            break;
        case 4:
            if (actorsPreviewFrame_)
                actorsPreviewFrame_->reset();
            maskContentFrame(QStringLiteral("classexpirehint"), false);
            break;
        default:
            break;
        }
        ready();
        if (hasNoClass())
            return;
    }
    if (status == 2 && classController_ && classController_->isVirovovuEnabled()) {
        virovovuRoom_->setSyncPaused(false);
        // Every later status update of a running class comes here too; a room already entered stays.
        if (!classController_->needJoinVirovovu() && !virovovuRoom_->hasRoom()) {
            JoinStateHandler::instance()->startVirovovuJoin();
            enterVirovovuRoom();
        }
    }
}

void ClassBoard::classStarted(const ClassEntry *classEntry)
{
    qDebug() << "ClassBoard::classStarted";
    if (!currentClass_ || classEntry != currentClass_) {
        qDebug() << "ClassBoard::classStarted:classEntry != this->currentClass";
        return;
    }
    auto *entry = const_cast<ClassEntry *>(classEntry);
    if (entry->isExperienceLesson()) {
        entry->setStatus(2);
        if (ChatWebView *chat = context() ? context()->chatWebView() : nullptr)
            chat->experienceLessonStatusChanged(entry);
    }
    if (classController_ && classController_->isVirovovuEnabled()) {
        if (!entry->isExperienceLesson())
            virovovuRoom_->setSyncPaused(false);
        // A room the status update already entered is not entered twice.
        if (!classController_->needJoinVirovovu() && !virovovuRoom_->hasRoom())
            enterVirovovuRoom();
    }
    showClassEndTips();
    if (auto *bar = qobject_cast<ClassBoardHeaderBar *>(headerBar_.data()))
        bar->classStarted(classEntry);
    if (actionFrame_)
        actionFrame_->classStarted(classEntry);
    DeviceController *devices = classController_ ? classController_->getDeviceController() : nullptr;
    if (classMode() == 3 && screenCapture_ && devices)
        screenCapture_->setDeviceId(QString(), devices->currentMicrophoneId());
    if (context() && context()->getConfigValue(QStringLiteral("streamSessionEnabledAfterJoinClass")) !=
                         QLatin1String("true")) {
        // A microphone the user switched off stays off when the class starts.
        const bool microphoneOn = devices && devices->isMicrophoneOn();
        if (cameraCapture_)
            cameraCapture_->enableAudio(microphoneOn);
        if (screenCapture_)
            screenCapture_->enableAudio(microphoneOn);
    }
    afterClassStarted();
}

void ClassBoard::classEnd(const ClassEntry *classEntry)
{
    if (!currentClass_ || classEntry != currentClass_) {
        qDebug() << "ClassBoard::classEnd:classEntry != this->currentClass";
        return;
    }
    qDebug() << "ClassBoard::classEnd";
    if (mainStreamEnabled_)
        resetMainPlayerStatus(true);
    if (RemoteDeviceCheckSession *remote = RemoteDeviceCheckSession::instance())
        remote->stop();
    classEndedInRoom_ = true;
    reportExperienceLessonDuration();
    ToastTipManager::instance()->clearTips();
    if (auto *bar = qobject_cast<ClassBoardHeaderBar *>(headerBar_.data()))
        bar->classEnd(classEntry);
    if (actionFrame_) {
        actionFrame_->classEnd(classEntry);
        actionFrame_->setReplayAvailable(false);
    }
    stopCaptures();
    captureStarted_ = false;
    if (StreamSession *session = StreamSession::instance()) {
        connect(session, &StreamSession::signal_leftStreamRoom, this, &ClassBoard::onEndStreamSession,
                Qt::UniqueConnection);
        session->setReceiveEnabled(false);
        session->leaveStreamRoom(currentClass_->getClassUniqueId());
    }
    while (!players_.isEmpty())
        doRemoveStream(players_.first()->streamUrl);
    if (actorsPreviewFrame_)
        actorsPreviewFrame_->reset();
    // The own seat went with the container's reset.
    selfPreviewHolder_ = nullptr;
    if (whiteboardPanel_)
        whiteboardPanel_->hide();
    // Its tools would work on the page just hidden.
    if (virovovuFrame_)
        virovovuFrame_->hide();
    // A dice roll left on screen belongs to the class that ended.
    if (webTools_)
        webTools_->reset();
    // Emptied as by a reset, not only its view: the own camera stopped above would stay its source.
    coreVideoHolder_->reset();
    clearCoreVideoFrame();
    flipContentToVideo();
    // Hidden after the flip, which shows the core video again when the slides were in front.
    coreVideoFrame()->hide();
    coreVideoFrame()->setPrimaryBarVisible(false);
    coreVideoFrame()->setOverlayVisible(false);
    maskContentFrame(QStringLiteral("classOver"), false);
    if (classEndTips_)
        classEndTips_->stopClasstimer();
    closeClassToolDialogs();
    if (context() && context()->getConfigValue(QStringLiteral("isEvaluate")) == QLatin1String("true"))
        QTimer::singleShot(1, this, &ClassBoard::popAssessmentDialog);
    else
        prepareReplay();
}

void ClassBoard::classToLeave(const ClassEntry *classEntry, eLeaveFrom mode)
{
    qDebug() << "ClassBoard::classToLeave:" << int(mode);
    if (hasNoClass() || classEntry != currentClass_)
        return;
    exitClassRoom(mode);
}

void ClassBoard::exitClassRoom(eLeaveFrom leaveMode)
{
    qDebug() << "ClassBoard::exitClassRoom:" << int(leaveMode);
    emit NotificationCenter::instance()->signal_aboutToleaveRoom(currentClass_, eLeaveFrom(pendingLeaveReason_));
    preExitReset();
    if (pendingLeaveReason_ != LeaveFromNone) {
        qDebug() << "-- is exiting classroom";
        return;
    }
    if (mainStreamEnabled_) {
        if (mainStreamTimerId_)
            killTimer(mainStreamTimerId_);
        mainStreamTimerId_ = 0;
        resetMainPlayerStatus(true);
        if (mainPlayer_)
            mainPlayer_->deleteLater();
        mainPlayer_ = nullptr;
    }
    // The roll-call window is the tools' guarded pointer: no board reference is left to forget.
    if (!MainWindow::instance())
        return;
    FloatPreviewAutoAdjustMgr::instance()->setModeFlag(false);
    setEnabled(false);
    if (classController_ && classController_->getCommandController())
        classController_->getCommandController()->setEnabled(false);
    MainWindow::instance()->closeModalDialog();
    pendingLeaveReason_ = leaveMode;
    // The client context holds the one join state that the controller, the page and the window read.
    if (context())
        context()->setJoinState(3);
    if (classController_)
        classController_->onLeaveRoom();
    reportExperienceLessonDuration();
    reportLeaveClassroom(QStringLiteral("leave-%1").arg(int(leaveMode)));
    if (!currentClass_) {
        postExitClassRoom();
        emit signal_leave(nullptr, eLeaveFrom(pendingLeaveReason_));
        return;
    }
    if (currentClass_->isNotEnded() && leaveMode != eLeaveFrom(3)) {
        prevExitClassRoom();
        postExitClassRoom();
        leaveAwaitsMediaRoom_ = true;
        StreamSession *session = StreamSession::instance();
        if (session) {
            connect(session, &StreamSession::signal_leftStreamRoom, this, &ClassBoard::onEndStreamSession,
                    Qt::UniqueConnection);
            session->setReceiveEnabled(false);
        }
        if (session && session->isInStreamRoom())
            session->leaveStreamRoom(currentClass_->getClassUniqueId());
        else
            onEndStreamSession();
        return;
    }
    // A later replay of the class resumes where this one stopped.
    if (currentClass_->getStatus() == 3 && replayer_)
        replayer_->savePlayPosition();
    postExitClassRoom();
    emit signal_leave(currentClass_, eLeaveFrom(pendingLeaveReason_));
}

void ClassBoard::preExitReset()
{
    qDebug() << "ClassBoard::preExitReset";
    secondJoined_ = false;
    SmallClassGroupManager::instance()->clear();
    if (gatherManager_)
        gatherManager_->leave();
    unregisterFeatureImSessions();
    // The tools take their red-packet and roll-call sessions out and close their windows, dice included.
    if (webTools_)
        webTools_->leave();
    // The players are the main window's: an animation of the class being left would go on over the next page.
    if (rewardPlayers_)
        rewardPlayers_->disableAll();
    ChannelWithBypassAgent::instance()->detach();
}

void ClassBoard::prevExitClassRoom()
{
    if (!currentClass_ || !currentClass_->isNotEnded())
        return;
    if (RemoteDeviceCheckSession *remote = RemoteDeviceCheckSession::instance())
        remote->stop();
    stopCaptures();
}

void ClassBoard::postExitClassRoom()
{
    // The context's join state is the class controller's too; the dice went with the tools in preExitReset.
    if (context())
        context()->setJoinState(0);
    if (classEndTips_)
        classEndTips_->stopClasstimer();
    coreVideoFrame_->hideSeat();
    // Nothing else leaves the whiteboard room; a later join enters it anew.
    virovovuRoom_->LeaveRoom();
}

void ClassBoard::onEndStreamSession()
{
    if (StreamSession *session = StreamSession::instance())
        disconnect(session, &StreamSession::signal_leftStreamRoom, this, &ClassBoard::onEndStreamSession);
    // The class-room mark of the join goes with the media-room one: nothing else clears it.
    if (classController_ && classController_->getDeviceController()) {
        classController_->getDeviceController()->setClassRoomEntered(false);
        classController_->getDeviceController()->setStreamRoomEntered(false);
    }
    // Only the leave that waits for the room is announced here: the class end's room leave may
    // answer after a leave of the ended class was already announced.
    if (pendingLeaveReason_ != LeaveFromNone && leaveAwaitsMediaRoom_) {
        leaveAwaitsMediaRoom_ = false;
        emit signal_leave(currentClass_, eLeaveFrom(pendingLeaveReason_));
    }
}

void ClassBoard::stopCaptures()
{
    if (!StreamContext::isInitialized())
        return;
    for (CaptureAdapter *capture : {cameraCapture_.data(), screenCapture_.data()}) {
        if (!capture)
            continue;
        capture->stop();
        capture->reset();
    }
    if (StreamContext::supportsVolumeIndication())
        StreamContext::enableAudioVolumeIndication(false);
}

void ClassBoard::help()
{
    qDebug() << "ClassBoard::help";
    SensorsReportManager::instance()->track(QStringLiteral("PC_Help_Click"));
    if (context() && context()->getCurrentClass())
        popCallHelpDialog();
}

void ClassBoard::reportExperienceLessonDuration()
{
    // A clock the join never started has no duration to give.
    if (!currentClass_ || !currentClass_->isExperienceLesson() || !experienceLessonClock_.isValid())
        return;
    reportExtraParamTip(QStringLiteral("common"), QStringLiteral("key_tip"), QStringLiteral("44"),
                        QStringLiteral("leave_exproom"),
                        {{QStringLiteral("duration"), QString::number(experienceLessonClock_.elapsed() / 1000)}},
                        QStringLiteral("experience_lesson_duration"), 0, QString());
}

// ---- members ----

namespace {

// The member a join message of that type names, added or updated with its client type; null
// without an id, since a text naming nobody would add a member with an empty id. The message's
// getters take what they read: the caller has read the type.
User *addMember(Json &json, const QString &type)
{
    const QString id = json.getString(QStringLiteral("actorId"));
    const QString name = json.getString(QStringLiteral("actorName"));
    UserManager *users = UserManager::instance();
    if (id.isEmpty() || !users)
        return nullptr;
    User *user = users->addOrUpdateUser(id, name, type, QString(), QString());
    if (user)
        user->setClientType(json.getString(QStringLiteral("clientType")));
    return user;
}

} // namespace

User *ClassBoard::userJoined(QString info)
{
    qDebug().noquote() << "ClassBoard::userJoined:" + loggedMessage(info);
    Json json(info);
    User *user = addMember(json, json.getString(QStringLiteral("actorType")));
    if (!user)
        return nullptr;
    user->setVersion(json.getInt(QStringLiteral("version")));
    endDeviceCheckWith(user->getId());
    return user;
}

void ClassBoard::endDeviceCheckWith(const QString &userId)
{
    RemoteDeviceCheckSession *checks = RemoteDeviceCheckSession::instance();
    if (!deviceSettingsDialog_ || !checks)
        return;
    // A member who joins again has lost the check he ran or answered: whichever side this client
    // is on, its dialog of that check closes and the member is told the check is over.
    const RemoteDeviceController *checked = checks->remoteController();
    const AssistantDeviceCheckController *checker = checks->assistantController();
    if ((checked && checked->remoteUserId() == userId) || (checker && checker->actorId() == userId)) {
        deviceSettingsDialog_->close();
        checks->closeCheck();
    }
}

User *ClassBoard::userJoinedAck(QString info)
{
    qDebug().noquote() << "ClassBoard::userJoinedAck:" + loggedMessage(info);
    Json json(info);
    const QString type = json.getString(QStringLiteral("actorType"));
    if (type == QLatin1String("teacher") && context())
        context()->setTeacherOnlineState(true, QString());
    return addMember(json, type);
}

QString ClassBoard::userLeft(QString)
{
    return QString();
}

void ClassBoard::removeUserStreams(const QString &userId)
{
    QStringList urls;
    for (const PlayerEntry *entry : qAsConst(players_))
        if (entry->user && entry->user->getId() == userId)
            urls << entry->streamUrl;
    for (const QString &url : qAsConst(urls))
        doRemoveStream(url);
}
