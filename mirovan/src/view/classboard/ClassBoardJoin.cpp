// The class board's join: the signalling room, the class status check, the media room and the
// local publishers.
#include "view/classboard/ClassBoard.h"
#include "adapter/recorderadapter/RecordAdapter.h"
#include "docmanager/DocRecorder.h"
#include "adapter/streamcontext/AudioArrivedUsers.h"

#include "plugins/PluginContext.h"
#include "view/classboard/BoardContext.h"

#include "ClientContext.h"
#include "adapter/business/BusinessService.h"
#include "adapter/captureadapter/CaptureAdapter.h"
#include "adapter/channelmanager/MsgChannelManager.h"
#include "adapter/imsession/DefaultImSession.h"
#include "adapter/imsession/NotificationCenter.h"
#include "adapter/imsession/streamsession/StreamSession.h"
#include "adapter/streamcontext/StreamContext.h"
#include "adapter/streamcontext/StreamContextSignal.h"
#include "controller/classcontroller/ClassController.h"
#include "controller/connectstatehandler/CommandController.h"
#include "controller/devicecontroller/DeviceController.h"
#include "report/ReportConstants.h"
#include "report/ReportFunctions.h"
#include "setup/RemoteDeviceCheckSession.h"
#include "setup/SetupManager.h"
#include "utils/ProcessFlag.h"
#include "controller/joinstatehandler/JoinStateHandler.h"
#include "model/RunTimeState.h"
#include "model/User.h"
#include "view/chatviews/ChatWebView.h"
#include "view/chatviews/ChatwebChannel.h"
#include "view/common/ToastTipManager.h"
#include "view/headview/ClassBoardActionFrame.h"
#include "view/previewcontainer/ActorsPreviewFrame.h"
#include "view/previewframe/VideoHolder.h"
#include "view/virovovuviews/VirovovuFrame.h"
#include "view/virovovuviews/WhiteBoardPanel.h"
#include "virovovu/VirovovuRoom.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QTimer>

using boardcontext::classMode;
using boardcontext::config;
using boardcontext::context;
using boardcontext::currentUser;

namespace {

// The beauty parameters used when "camera_effect.dat" is missing or empty.
const char kDefaultCameraEffect[] = R"({"whiteFaceParam":0.8,"smoothFaceParam":8,"thinFaceParam":0.9})";

} // namespace

void ClassBoard::joinClassRoom(QString roomId)
{
    qDebug().noquote() << "ClassBoard::joinClassRoom:" + roomId;
    if (context() && !context()->getRuntimeValue(QStringLiteral("networkOfflineTime")).isEmpty()) {
        reportNetworkEvent("offline_time:" + context()->getRuntimeValue(QStringLiteral("networkOfflineTime")));
        context()->setRuntimeValue(QStringLiteral("networkOfflineTime"), QString());
    }
    setJoinState(1);
    ClassEntry *entry = context() ? context()->getCurrentClass() : nullptr;
    if (!entry) {
        setJoinState(0);
        return;
    }
    if (entry->getClassUniqueId() != roomId) {
        qDebug() << "-- roomId diffrent";
        reportJoinClassroomResult(5, QStringLiteral("%1,%2").arg(entry->getClassUniqueId(), roomId));
        setJoinState(0);
        return;
    }
    classJoined_ = true;
    secondJoined_ = true;
    connectSystemSignals();
    ToastTipManager::instance()->setReady();
    setCurrentClass(entry);
    const int status = entry->getStatus();
    if (status == 3 || status == 4) {
        if (DefaultImSession *session = DefaultImSession::instance())
            session->startSession();
        classStatusUpdated(entry);
        if (actionFrame_)
            actionFrame_->setReplayAvailable(false);
        emit NotificationCenter::instance()->signal_classStatusUpdated(entry);
    } else {
        checkClassRoomStatus();
    }
    setJoinState(2);
    audioArrivedUsers().clear(); // each class reports every user's first audio again
    if (entry->isExperienceLesson())
        experienceLessonClock_.restart();
    startPerformanceMonitor();
    const User *user = currentUser();
    BusinessService *business = context()->getBusinessService();
    // The roll call service registers the student under the client's institution value, as the join passes it.
    if (user && user->isStudent() && entry->hasInstitution() && entry->getClassType() == 2 && business)
        business->largeClassUserRegist(user->getId(), user->getName(), entry->getClassUniqueId(),
                                       QString::number(context()->getInstitutionId()), user->getToken());
}

void ClassBoard::setJoinState(int state)
{
    if (context())
        context()->setJoinState(state);
}

void ClassBoard::checkClassRoomStatus()
{
    qDebug() << "ClassBoard::checkClassRoomStatus";
    ClassEntry *entry = context() ? context()->getCurrentClass() : nullptr;
    if (!entry || !entry->isNotEnded() || !currentUser())
        return;
    if (classController_)
        classController_->onEnterRoom();
    NotificationCenter *hub = NotificationCenter::instance();
    if (entry->isExperienceLesson() || (entry->isCommandLesson() && !entry->hasInstitution())) {
        const User *user = currentUser();
        if (entry->isExperienceLesson() && user && user->isTeacher())
            entry->setElapsedSeconds(0);
        classStatusUpdated(entry);
        emit hub->signal_classStatusUpdated(entry);
        if (entry->isExperienceLesson())
            showClassEndTips();
        return;
    }
    if (entry->hasInstitution()) {
        // The light-weight context's status check answers through the notification.
        qDebug() << "ClassBoard::checkClassRoomStatus:LiteWeightClassEntry";
        connect(hub, &NotificationCenter::signal_classStatusUpdated, this, &ClassBoard::classStatusUpdated,
                Qt::UniqueConnection);
        if (PluginContext *plugin = context()->getPluginContext())
            plugin->checkRoomStatus(entry);
        return;
    }
    qDebug() << "ClassBoard::checkClassRoomStatus:not liteWeightClassEntry:classStatusUpdated";
    classStatusUpdated(entry);
    emit hub->signal_classStatusUpdated(entry);
    showClassEndTips();
}

void ClassBoard::connectRecordSignals()
{
    JoinStateHandler::instance()->startShowWaitingTip();
    if (classController_ && classController_->isVirovovuEnabled()) {
        initContentMode();
        if (classController_->needJoinVirovovu()) {
            JoinStateHandler::instance()->startVirovovuJoin();
            enterVirovovuRoom();
            if (currentClass_ && currentClass_->getStatus() != 2)
                virovovuRoom_->setSyncPaused(true);
        }
    }
    unmaskContentFrame();
    // Queued: the teacher's answer may run a modal dialog, which must not spin inside the adapter.
    connect(RecordAdapter::signalObject(), &RecordAdapterSignal::signal_recordException, this,
            &ClassBoard::onDesktopRecordFailed, Qt::ConnectionType(Qt::QueuedConnection | Qt::UniqueConnection));
    connect(DocRecorder::instance(), &DocRecorder::signal_recordError, this, &ClassBoard::onDocAreaRecordFailed,
            Qt::UniqueConnection);
    refreshStudentRankList();
    emit signal_unfinishedClassJoin(currentClass_);
}

void ClassBoard::enterVirovovuRoom()
{
    const User *user = currentUser();
    if (!currentClass_ || !user)
        return;
    if (!virovovuRoom_->initialize()) {
        // The board goes on without drawing: the notice stays until it is closed.
        ToastTipManager::instance()->makeToast(StayToast, QStringLiteral("virovovuInitializeFailed"), 5000, nullptr);
        JoinStateHandler::instance()->virovovuJoinFinished(false);
        return;
    }
    VirovovuRoom *room = virovovuRoom_.data();
    connect(room, &VirovovuRoom::EnterRoomResult, this, &ClassBoard::slot_onVirovovuEnterRoom, Qt::UniqueConnection);
    if (virovovuRoomKind_ == 2) {
        // A member follows the whiteboard connection; the owner draws regardless.
        connect(room, &VirovovuRoom::signal_pullStaticStrokesBegin, this, &ClassBoard::onPullStaticStrokesBegin,
                Qt::UniqueConnection);
        connect(room, &VirovovuRoom::signal_pullStaticStrokesEnd, this, &ClassBoard::onPullStaticStrokesEnd,
                Qt::UniqueConnection);
        connect(room, &VirovovuRoom::signal_virovovuDisconnect, this, &ClassBoard::onVirovovuDisconnect,
                Qt::UniqueConnection);
        connect(room, &VirovovuRoom::signal_virovovuReconnect, this, &ClassBoard::onVirovovuReconnect,
                Qt::UniqueConnection);
    }
    virovovuRoom_->EnterRoom(virovovuRoomKind_, currentClass_->getClassUniqueId(), user->getId(),
                             virovovuLayoutMode_);
    // The panel shows the current document's area once the room has entered.
    if (auto *panel = qobject_cast<WhiteBoardPanel *>(whiteboardPanel_.data()))
        panel->setVirovovuRoom(virovovuRoom_);
    // Drawing and the owner's tool bar wait for the entry result: a room that failed to enter takes no strokes.
}

void ClassBoard::slot_onVirovovuEnterRoom(int result)
{
    qDebug() << "ClassBoard::slot_onVirovovuEnterRoom:" << result;
    if (result != 0)
        return;
    // A tool bar may have been locked by a lost connection or a stroke pull before the room took
    // it in; the entered room gives it back, the owner's as well as a member's.
    if (virovovuFrame_)
        virovovuFrame_->enable(true);
    virovovuRoom_->enableDraw(virovovuRoom_->isTeacher());
    // The current document's page lies over the document area for everybody from now on.
    if (auto *panel = qobject_cast<WhiteBoardPanel *>(whiteboardPanel_.data()))
        panel->showWhiteBoard();
    // The owner draws at once: his tool bar comes with the room.
    if (virovovuRoomKind_ == 1 && virovovuFrame_) {
        virovovuFrame_->show();
        resizeVirovovuFrame();
    }
}

void ClassBoard::ready()
{
    if (ready_)
        return;
    ClassEntry *entry = context() ? context()->getCurrentClass() : nullptr;
    if (!entry) {
        // Stops here: going on would report a join that has no class as entered; a later call may try again.
        qCritical() << "ClassBoard-ready-currentclass-is-null";
        return;
    }
    ready_ = true;
    reportJoinClassroomResult(0, QStringLiteral("entersuccess"));
    if (!entry->isExperienceLesson())
        MsgChannelManager::instance()->enterRoom();
    if (classController_ && classController_->getCommandController())
        classController_->getCommandController()->setEnabled(true);
    if (entry->isExperienceLesson()) {
        // An experience lesson enters no message channel, so nobody else answers the chat's login.
        if (ChatWebView *chat = context()->chatWebView()) {
            if (QSharedPointer<ChatwebChannel> channel = chat->channel())
                channel->chatloginResponse(1);
        }
        JoinStateHandler *join = JoinStateHandler::instance();
        join->channelJoinFinished(true);
        join->avJoinFinished(true);
        join->virovovuJoinFinished(true);
        if (RunTimeState *state = context()->getRunTimeState())
            state->setInRoom(true);
    }
    if (entry->isNotEnded())
        QTimer::singleShot(1, this, &ClassBoard::joinStreamRoom);
}

void ClassBoard::joinStreamRoom()
{
    if (!currentClass_)
        return;
    const User *user = currentUser();
    if (user && user->isTeacher() && isVerboseLogEnabled())
        ToastTipManager::instance()->makeToast(
            AutoCloseToast, QStringLiteral("Use SDK ") + (context() ? context()->getStreamService() : QString()), 5000,
            nullptr);
    if (!StreamContext::isInitialized()) {
        if (!waitsForStreamContext_) {
            waitsForStreamContext_ = true;
            connect(StreamContextSignal::instance(), &StreamContextSignal::signal_initializeSuccessed, this,
                    &ClassBoard::joinStreamRoom, Qt::UniqueConnection);
        }
        return;
    }
    if (waitsForStreamContext_) {
        waitsForStreamContext_ = false;
        disconnect(StreamContextSignal::instance(), &StreamContextSignal::signal_initializeSuccessed, this,
                   &ClassBoard::joinStreamRoom);
    }
    qDebug() << "ClassBoard::joinStreamRoom";
    if (StreamContext::supportsVolumeIndication())
        StreamContext::enableAudioVolumeIndication(true);
    StreamSession *session = StreamSession::instance();
    if (StreamContext::testDevicesOnJoin()) {
        testDevices();
        DeviceController *devices = classController_ ? classController_->getDeviceController() : nullptr;
        if (devices && !devices->isDevicesRefreshed())
            devices->refreshDevices();
        if (pendingLeaveReason_ != LeaveFromNone || !currentClass_ || currentClass_->getStatus() == 3)
            return;
        onInputDeviceChanged();
        if (!currentClass_->isExperienceLesson()) {
            if (session)
                session->setReceiveEnabled(true);
            if (DefaultImSession *im = DefaultImSession::instance())
                im->startSession();
            if (devices)
                devices->setClassRoomEntered(true);
        }
        followTeacherSettings();
    }
    JoinStateHandler::instance()->startAvJoin();
    if (session)
        session->enterStreamRoom(currentClass_->getClassUniqueId());
}

void ClassBoard::enteredStreamRoom(QString roomId)
{
    if (!currentClass_)
        return;
    qDebug().noquote() << "ClassBoard::enteredStreamRoom:" + roomId;
    JoinStateHandler *join = JoinStateHandler::instance();
    if (roomId.isEmpty()) {
        qDebug() << "ClassBoard::enteredStreamRoom: failed to enter stream room";
        join->stopAVCheckTimer();
        const User *user = currentUser();
        const QStringList services = context() ? context()->getStreamSdkOptions() : QStringList();
        if (user && user->isTeacher() && services.size() > 1) {
            join->avJoinFinished(true);
            ToastTipManager::instance()->makeToast(StayToast, QStringLiteral("avInitErrorToChangeStream"), 5000,
                                                   nullptr);
        } else {
            join->avJoinFinished(false);
        }
        return;
    }
    if (DeviceController *devices = classController_ ? classController_->getDeviceController() : nullptr)
        devices->setStreamRoomEntered(true);
    join->avJoinFinished(true);
    if (!firstMediaRoomEntry_) {
        qDebug().noquote() << "ClassBoard::enteredStreamRoom: reenter stream room:" + roomId;
        return;
    }
    const User *user = currentUser();
    if (user)
        emit NotificationCenter::instance()->signal_enterClassRoomReq(currentClass_->getId(), user->getId());
    firstMediaRoomEntry_ = false;
    const QSize fixed = cameraCaptureSize();
    StreamContext::setFixedCaptureResolution(fixed.width(), fixed.height());

    const bool publishes = classController_ && classController_->needPublishLocalStream();
    if (publishes && cameraCapture_) {
        publishCameraStream();
        captureStarted_ = true;
    }
    if (screenCapture_ && StreamContext::isScreenCaptureSupported()) {
        publishScreenStream();
        captureStarted_ = true;
    }
    StreamSession *session = StreamSession::instance();
    DefaultImSession *im = DefaultImSession::instance();
    if (publishes) {
        DeviceController *devices = classController_->getDeviceController();
        if (!StreamContext::testDevicesOnJoin()) {
            // The remembered ids are only checked against the lists by a refresh.
            if (devices && !devices->isDevicesRefreshed())
                devices->refreshDevices();
            if (cameraCapture_)
                cameraCapture_->setDeviceId(chosenCameraId(), chosenMicrophoneId());
        }
        const bool fullDeviceTest = config("usingFullDeviceTest") == QLatin1String("true");
        // No publishing controller is audience-only: the audience (a large class's students not
        // linked up, an assistant outside one to one) publishes nothing and never gets here.
        if (fullDeviceTest && user && !user->isAssistant())
            showSelfPreviewVideo();
        if (!StreamContext::testDevicesOnJoin()) {
            if (cameraCapture_ && cameraCapture_->isStopped())
                setupSeatCameraCapture();
            if (pendingLeaveReason_ != LeaveFromNone || !currentClass_)
                return;
            testDevices();
            if (pendingLeaveReason_ != LeaveFromNone || !currentClass_ || currentClass_->getStatus() == 3)
                return;
            if (!currentClass_->isExperienceLesson()) {
                if (session)
                    session->setReceiveEnabled(true);
                if (im)
                    im->startSession();
            }
            if (devices)
                devices->setClassRoomEntered(true);
            followTeacherSettings();
        }
        if (classMode() == 4 && user && user->isStudent() && devices) {
            if (config("smallClassMode") == QLatin1String("partial"))
                devices->enableMicrophone(false);
            else if (config("smallClassMode") == QLatin1String("super"))
                devices->muteAudio(true, QString(), true, false);
        }
        const bool audioOn = devices && devices->isMicrophoneOn() &&
                             (config("streamSessionEnabledAfterJoinClass") == QLatin1String("true") ||
                              currentClass_->getStatus() == 2);
        if (cameraCapture_)
            cameraCapture_->enableAudio(audioOn);
        if (screenCapture_) {
            screenCapture_->enableAudio(audioOn);
            screenCapture_->setEncodedResolution(screenCaptureSize());
            if (classMode() == 3 && config("backupMixStream") == QLatin1String("true"))
                screenCapture_->setDeviceId(QString(), chosenMicrophoneId());
            setScreenCaptureParameters();
        }
        if (user && !user->isAssistant() && !fullDeviceTest)
            showSelfPreviewVideo();
        // An assistant whose voice watch is on is heard, so his stream is announced as well.
        if ((!user || !user->isAssistant() || (devices && devices->isVoiceWatch())) &&
            !currentClass_->isExperienceLesson())
            publishLocalStream(2);
    } else {
        if (session)
            session->setReceiveEnabled(true);
        if (im)
            im->startSession();
    }
    if (DeviceController *devices = classController_ ? classController_->getDeviceController() : nullptr) {
        StreamContext::setCurrentSpeaker(devices->currentSpeakerId());
        StreamContext::setSpeakerMute(false);
        StreamContext::setApplicationMute(false);
    }
    if (actionFrame_)
        actionFrame_->applyVolume();
    if (RemoteDeviceCheckSession *remote = RemoteDeviceCheckSession::instance())
        remote->start();
    reportMediaDeviceInfo();
    activateWindow();
}

void ClassBoard::followTeacherSettings()
{
    const User *user = currentUser();
    const DefaultImSession *im = DefaultImSession::instance();
    if (user && user->isStudent() && im && im->isSessionStarted())
        SetupManager::instance()->requestTeacherSetting();
}

void ClassBoard::streamContextInitialized()
{
    // A context made again replaces its publishers: the running ones are stopped and forgotten.
    for (QPointer<CaptureAdapter> *capture : {&cameraCapture_, &screenCapture_}) {
        if (!*capture)
            continue;
        qDebug() << "ClassBoard::streamContextInitialized: releasing a running publisher";
        disconnect(capture->data(), nullptr, this, nullptr);
        (*capture)->stop();
        (*capture)->reset();
        *capture = nullptr;
    }
    const bool publishes = classController_ && classController_->needPublishLocalStream();
    if (publishes) {
        cameraCapture_ = StreamContext::createCameraCaptureAdapter();
        if (cameraCapture_) {
            cameraCapture_->enablePreview(true);
            auto *camera = dynamic_cast<ICameraCapture *>(cameraCapture_.data());
            if (camera && config("enableCameraEffect") != QLatin1String("false")) {
                QFile file(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("camera_effect.dat")));
                QString text;
                if (file.open(QIODevice::ReadOnly))
                    text = QString::fromUtf8(file.readAll()).trimmed();
                if (text.isEmpty())
                    text = QString::fromLatin1(kDefaultCameraEffect);
                qDebug().noquote() << "setBeautifulEffectParams " + text;
                camera->setBeautifulEffectParams(text);
            }
            connect(cameraCapture_.data(), &CaptureAdapter::exception, this, &ClassBoard::exceptToCapture);
        }
    }
    const User *user = currentUser();
    // The screen publisher carries a large class's document area, which only its teacher sends.
    const bool sharesScreen = classController_ && user && user->isTeacher() && classMode() == 3;
    if (sharesScreen && StreamContext::isScreenCaptureSupported()) {
        screenCapture_ = StreamContext::createScreenCaptureAdapter();
        if (screenCapture_) {
            screenCapture_->enablePreview(false);
            connect(screenCapture_.data(), &CaptureAdapter::exception, this, &ClassBoard::exceptToCapture);
        }
    }
    setCameraCaptureParameters(false);
    connectStreamSession();
    if (PluginContext *plugin = context() ? context()->getPluginContext() : nullptr)
        plugin->attachStreamSession(StreamSession::instance());
    if (actionFrame_)
        actionFrame_->applyVolume();
    reportKeyEventWithLevel(ReportEvent::avInitRet, KeyTipCode::media1000, ReportEvent::avInitRet, 0, QString());
}

void ClassBoard::connectStreamSession()
{
    StreamSession *session = StreamSession::instance();
    if (!session)
        return;
    // Unique connections: a context made again hands the same session to the board again.
    const auto unique = Qt::UniqueConnection;
    connect(session, &StreamSession::signal_enteredStreamRoom, this, &ClassBoard::enteredStreamRoom, unique);
    connect(session, &StreamSession::signal_streamAdded, this, &ClassBoard::streamAdded, unique);
    connect(session, &StreamSession::signal_streamResumed, this, &ClassBoard::streamResumed, unique);
    connect(session, &StreamSession::signal_streamRemoved, this, &ClassBoard::streamRemoved, unique);
    connect(session, &StreamSession::signal_streamChanged, this, &ClassBoard::streamChanged, unique);
    // The talk switch message is followed by the student's board alone: the teacher's board takes
    // its switch from the member list and would resend it for every copy of its own message.
    connect(session, &StreamSession::signal_streamFatalError, this, &ClassBoard::onStreamFatalError, unique);
    // A geometry request is answered by the teacher board only, which connects it to its own slot.
    if (StreamContext::supportsVolumeIndication()) {
        for (CaptureAdapter *capture : {cameraCapture_.data(), screenCapture_.data()})
            if (capture)
                connect(capture, &CaptureAdapter::signal_volumeIndicationChanged, this,
                        &ClassBoard::onCaptureVolumeIndication, unique);
    }
    streamSessionConnected_ = true;
}

void ClassBoard::setCameraCaptureParameters(bool main)
{
    qDebug() << "ClassBoard::setCameraCaptureParameters:" << main;
    if (!classController_)
        return;
    int bitrate = main ? classController_->getCaptureBitrate() : classController_->getSeatCaptureBitrate();
    const int fps = main ? classController_->getCaptureFps() : classController_->getSeatFps();
    if (main && classMode() == 3 && config("backupMixStream") == QLatin1String("true") && bitrate > 500000)
        bitrate = 500000;
    if (cameraCapture_)
        cameraCapture_->setEncodedParameters(bitrate, fps);
    qDebug() << "--camera capture bitrate:" << bitrate;
    qDebug() << "--camera capture fps:" << fps;
}

void ClassBoard::setScreenCaptureParameters()
{
    qDebug() << "ClassBoard::setScreenCaptureParameters:";
    if (!classController_)
        return;
    // The controller reads both settings with their camera fallbacks, default and bounds.
    const int bitrate = classController_->getScreenShareBitrate();
    const int fps = classController_->getScreenCaptureFps();
    if (screenCapture_)
        screenCapture_->setEncodedParameters(bitrate, fps);
    qDebug() << "--screen capture bitrate:" << bitrate;
    qDebug() << "--screen capture fps:" << fps;
}

void ClassBoard::showSelfPreviewVideo()
{
    qDebug() << "ClassBoard::showSelfPreviewVideo";
    if (!selfPreviewHolder_ && actorsPreviewFrame_) {
        PreviewVideoHolder *holder = actorsPreviewFrame_->addActorPreview(currentUser(), cameraCapture_,
                                                                          VideoSourceLocalCamera, StreamTypeVideoAudio);
        if (!holder) {
            setToastShown(QStringLiteral("noFreeSeat"), true);
            return;
        }
        selfPreviewHolder_ = holder;
        holder->render();
    }
    adjustCapture();
}

void ClassBoard::publishLocalStream(StreamPlayMode playMode)
{
    StreamSession *session = StreamSession::instance();
    if (!session || !classController_)
        return;
    const QString name = classController_->getCameraStreamId();
    if (classMode() == 3) {
        // The students watch the mixed stream from a CDN line; the camera stream is what a
        // student linked up to the teacher plays.
        session->addLargeClassStream(classController_->getStreamId7(), QString(), name,
                                     classController_->getH5MixStreamId());
        classController_->setLargeClassStreamId(name);
    } else {
        session->addStream(name, StreamTypeVideoAudio, playMode);
    }
    DeviceController *devices = classController_->getDeviceController();
    const int camera = devices ? devices->cameraStatus() : int(StreamDeviceStatusNormal);
    const int microphone = devices ? devices->microphoneStatus() : int(StreamDeviceStatusNormal);
    session->updateStreamDeviceStatus(name, StreamTypeVideo, StreamDeviceStatus(camera));
    session->updateStreamDeviceStatus(name, StreamTypeAudio, StreamDeviceStatus(microphone));
}

void ClassBoard::setupSeatCameraCapture()
{
    if (!cameraCapture_)
        return;
    setCameraCaptureParameters(false);
    const bool km = context() && context()->getStreamService() == QLatin1String("km");
    const QSize size = km ? QSize(320, 240) : QSize(320, 180);
    DeviceController *devices = classController_ ? classController_->getDeviceController() : nullptr;
    if (devices && !devices->usesCamera()) {
        cameraCapture_->enablePreview(false);
        cameraCapture_->enableVideo(false);
    }
    cameraCapture_->setEncodedResolution(size);
    const User *user = currentUser();
    if (classMode() == 3 && user && !user->isTeacher())
        cameraCapture_->enableSendStream(false);
    else if (user && !user->isAssistant())
        cameraCapture_->start();
}
