// The student board: the teacher's presence, the hands-up button and the teacher's commands.
#include "view/classboard/StudentClassBoard.h"

#include "ClientContext.h"
#include "adapter/imsession/DefaultImSession.h"
#include "adapter/imsession/NotificationCenter.h"
#include "adapter/imsession/streamsession/StreamSession.h"
#include "controller/classcontroller/ClassController.h"
#include "controller/devicecontroller/DeviceController.h"
#include "controller/speakingtimehandler/HandsUpHandler.h"
#include "model/ClassEntry.h"
#include "model/User.h"
#include "model/UserManager.h"
#include "model/UserState.h"
#include "report/ReportFunctions.h"
#include "utils/json/Json.h"
#include "utils/uisettings/UISettings.h"
#include "utils/viewutility/ViewUtility.h"
#include "view/MainWindow.h"
#include "view/classboard/BoardContext.h"
#include "view/classboard/ClassBoardContentLayoutPolicy.h"
#include "view/classreward/ClassRewardPlayer.h"
#include "view/classreward/ClassRewardPlayers.h"
#include "view/common/widgets/AnimationButton.h"

#include <QCoreApplication>
#include <algorithm>
#include <QDebug>
#include <QElapsedTimer>
#include <QLabel>
#include <QTimer>
#include <QTimerEvent>

using boardcontext::classMode;
using boardcontext::config;
using boardcontext::context;
using boardcontext::currentUser;

namespace {

const char kHandsUpAnimation[] = ":/gif/images/handsup_animation.pnga";

QString handsUpText()
{
    return UISettings::instance()->getString(QStringLiteral("handsUpTip"));
}

bool ownHandRaised()
{
    const UserState *state = UserManager::instance()->getCurrentUserState();
    return state && state->isHandUp();
}

} // namespace

StudentClassBoard::StudentClassBoard(QWidget *parent)
    : ClassBoard(parent)
    , upplatform_(std::make_unique<UpplatformListManager>(streamHolders_))
{
    if (DefaultImSession *session = DefaultImSession::instance()) {
        connect(session, &ImSession::signal_workingSpace, this, &StudentClassBoard::updateWorkingspace);
        // The class-wide tools: each command is checked against the sender the server names.
        const auto forward = [this](const char *api) {
            return [this, api](const QString &command, const QString &version, const QString &senderId) {
                onReceivedToolCommand(QLatin1String(api), command, version, senderId);
            };
        };
        connect(session, &ImSession::signal_onRecievedResponderCmd, this, forward("responder"));
        connect(session, &ImSession::signal_onRecievedDiceCmd, this, forward("dice"));
        connect(session, &ImSession::signal_onRecievedOnlineReadCmd, this, forward("onlineRead"));
        connect(session, &ImSession::signal_onRecivedOnlineTestCmd, this, forward("onlineTest"));
        connect(session, &ImSession::signal_onRecievedRedPacketCmd, this, forward("redPacket"));
        connect(session, &ImSession::signal_onRecivedOnlineDocCmd, this, &StudentClassBoard::onRecivedOnlineDocCmd);
    }
    connect(NotificationCenter::instance(), &NotificationCenter::signal_controlUserStream, this,
            &StudentClassBoard::onControlUserStream);
}

void StudentClassBoard::streamContextInitialized()
{
    ClassBoard::streamContextInitialized();
    upplatform_->start();
    if (StreamSession *session = StreamSession::instance()) {
        connect(session, &StreamSession::signal_streamAuthorized, this,
                &StudentClassBoard::onUserStreamAuthorizedFromStreamSession, Qt::UniqueConnection);
        connect(session, &StreamSession::signal_enableTalk, this, &StudentClassBoard::onEnableStreamTalk,
                Qt::UniqueConnection);
    }
}

bool StudentClassBoard::isClassCommandSender(const QString &senderId)
{
    return !senderId.isEmpty() && UserManager::instance()->isTeacherOrAssistant(senderId);
}

void StudentClassBoard::onReceivedToolCommand(const QString &api, const QString &command, const QString &version,
                                              const QString &senderId)
{
    if (!isClassCommandSender(senderId)) {
        qWarning().noquote() << "StudentClassBoard::onReceivedToolCommand: \"" + api + "\" not from the teacher, dropped: sender=" +
                                    senderId;
        return;
    }
    emit signal_toolCommand(api, command, version);
}

void StudentClassBoard::initContentMode()
{
    ClassBoard::initContentMode();
    setWhiteboardRoomKind(2);
}

QFrame *StudentClassBoard::createContentFrame()
{
    QFrame *content = ClassBoard::createContentFrame();
    const int mode = classMode();
    const bool groupClass =
        mode == 2 || (mode == 4 && context() && context()->getSmallClassMode() != QLatin1String("largeGroupClass"));
    const User *user = currentUser();
    if (groupClass && user && user->isStudent()) {
        handsUpButton_ = new AnimationButton(content);
        handsUpButton_->setObjectName(QStringLiteral("HandsUpButton"));
        handsUpButton_->setFixedSize(60, 60);
        handsUpButton_->hide();
        connect(handsUpButton_.data(), &QPushButton::pressed, this, &StudentClassBoard::handsUpBtnPress);
        connect(handsUpButton_.data(), &QPushButton::released, this, &StudentClassBoard::handsUpBtnRelease);
        handsUpTip_ = new QLabel(handsUpText(), content);
        handsUpTip_->setFixedSize(90, 32);
        handsUpTip_->setAlignment(Qt::AlignCenter);
        handsUpTip_->setStyleSheet(QStringLiteral(
            "QLabel{background-color:rgba(0,0,0,153);color:#ffffff;font-size:14px;border-radius:6px;}"));
        handsUpTip_->hide();
    }
    return content;
}

void StudentClassBoard::resizeEvent(QResizeEvent *event)
{
    ClassBoard::resizeEvent(event);
    placeHandsUpButton();
}

void StudentClassBoard::placeHandsUpButton()
{
    if (!handsUpButton_)
        return;
    // A tool column docked at the right edge takes the mouse over its whole height: the button
    // goes left of it.
    int right = width();
    if (const QWidget *dock = floatExploreFrame(); dock && dock->isVisible() && dock->geometry().right() >= width() - 1)
        right = dock->x();
    handsUpButton_->move(right - handsUpButton_->width() - 10, height() - handsUpButton_->height() - 10);
    if (handsUpTip_)
        handsUpTip_->move(handsUpButton_->x() - handsUpTip_->width() - 8,
                          handsUpButton_->y() + (handsUpButton_->height() - handsUpTip_->height()) / 2);
}

void StudentClassBoard::updateHandsUpButton()
{
    if (!handsUpButton_)
        return;
    const bool shown = currentClass() && currentClass()->getStatus() == 2 && !teacherId_.isEmpty();
    handsUpButton_->setVisible(shown);
    if (shown) {
        placeHandsUpButton();
        handsUpButton_->raise();
    }
}

void StudentClassBoard::updateWorkingspace(int width, int height)
{
    if (width == workingspaceWidth && height == workingspaceHeight)
        return;
    workingspaceWidth = width;
    workingspaceHeight = height;
    if (ClassBoardContentLayoutPolicy *policy = contentLayoutPolicy())
        policy->updateWorkingspace(width, height);
    ajustClassBoradContentSizeAndPos();
}

void StudentClassBoard::handsUpBtnPress()
{
    if (!handsUpHandler_) {
        handsUpHandler_ = new HandsUpHandler(0, this);
        connect(handsUpHandler_, &HandsUpHandler::signal_handsUp, this, &StudentClassBoard::onHandsUpUpdated);
        handsUpReleaseTimer_ = new QTimer(this);
        handsUpReleaseTimer_->setInterval(kHandsUpReleaseTickMs);
        connect(handsUpReleaseTimer_, &QTimer::timeout, this, &StudentClassBoard::onHandsUpReleaseTimeout);
    }
    if (handsUpTip_)
        handsUpTip_->setText(handsUpText());
    handsUpCountdown_ = 0;
    handsUpReleaseTimer_->stop();
    handsUpHandler_->press();
    if (ownHandRaised()) {
        if (handsUpButton_)
            handsUpButton_->playPnga(QLatin1String(kHandsUpAnimation));
        if (handsUpTip_) {
            handsUpTip_->show();
            handsUpTip_->raise();
        }
    }
}

void StudentClassBoard::handsUpBtnRelease()
{
    if (!handsUpReleaseTimer_)
        return;
    handsUpReleaseTimer_->start();
    handsUpCountdown_ = kHandsUpReleaseTicks;
    if (handsUpTip_)
        handsUpTip_->setText(handsUpText() + QStringLiteral(" (%1)").arg(handsUpCountdown_));
}

void StudentClassBoard::onHandsUpReleaseTimeout()
{
    --handsUpCountdown_;
    if (handsUpCountdown_ > 0) {
        if (handsUpTip_)
            handsUpTip_->setText(handsUpText() + QStringLiteral(" (%1)").arg(handsUpCountdown_));
        return;
    }
    if (handsUpHandler_)
        handsUpHandler_->release();
    if (ownHandRaised())
        return;
    if (handsUpButton_)
        handsUpButton_->stopPnga();
    if (handsUpTip_) {
        handsUpTip_->hide();
        handsUpTip_->setText(handsUpText());
    }
    if (handsUpReleaseTimer_)
        handsUpReleaseTimer_->stop();
}

void StudentClassBoard::onHandsUpUpdated(bool raised)
{
    qDebug() << "StudentClassBoard::onHandsUpUpdated:" << raised;
    if (!handsUpButton_ || !handsUpButton_->isVisible())
        return;
    if (raised) {
        reportUserOpt(QStringLiteral("common"), QStringLiteral("55"), QStringLiteral("student_handup"), {},
                      QStringLiteral("handup"));
    } else {
        handsUpBtnRelease();
        reportUserOpt(QStringLiteral("common"), QStringLiteral("63"), QStringLiteral("cancel_hand_up"), {},
                      QStringLiteral("cancel_hand_up"));
    }
}

void StudentClassBoard::noteTeacher(const QString &info, bool present)
{
    Json json(info);
    if (json.getString(QStringLiteral("actorType")) != QLatin1String("teacher"))
        return;
    const QString id = json.getString(QStringLiteral("actorId"));
    if (present) {
        // Anybody may call himself a teacher in his join: only the class's teacher counts.
        const QString classTeacher = currentClass() ? currentClass()->getTeacherId() : QString();
        if (!classTeacher.isEmpty() && id != classTeacher) {
            qWarning().noquote() << "StudentClassBoard::userJoined: " + id + " is not the class's teacher " +
                                        classTeacher + ", not taken as the teacher";
            return;
        }
        teacherId_ = id;
    } else if (id == teacherId_) {
        teacherId_.clear();
    }
    updateHandsUpButton();
}

User *StudentClassBoard::userJoined(QString info)
{
    User *user = ClassBoard::userJoined(info);
    noteTeacher(info, true);
    return user;
}

User *StudentClassBoard::userJoinedAck(QString info)
{
    User *user = ClassBoard::userJoinedAck(info);
    noteTeacher(info, true);
    return user;
}

QString StudentClassBoard::userLeft(QString info)
{
    const QString userId = Json(info).getString(QStringLiteral("actorId"));
    qDebug().noquote() << "StudentClassBoard::userLeft:" + userId;
    removeUserStreams(userId);
    noteTeacher(info, false);
    return userId;
}

void StudentClassBoard::classStatusUpdated(const ClassEntry *classEntry)
{
    ClassBoard::classStatusUpdated(classEntry);
    updateHandsUpButton();
}

void StudentClassBoard::onNetworkStateChanged(bool connected)
{
    ClassBoard::onNetworkStateChanged(connected);
    // Back online: the class hears the raised hand again.
    if (connected && handsUpHandler_ && ownHandRaised())
        handsUpHandler_->setHandsUp(true);
}

void StudentClassBoard::exitClassRoom(eLeaveFrom leaveMode)
{
    // A student who leaves puts his hand down while the class can still hear it.
    if (ownHandRaised()) {
        if (handsUpHandler_)
            handsUpHandler_->setHandsUp(false);
        else if (UserState *state = UserManager::instance()->getCurrentUserState())
            state->setHandUp(false);
    }
    ClassBoard::exitClassRoom(leaveMode);
}

void StudentClassBoard::classEnd(const ClassEntry *classEntry)
{
    if (classEntry && classEntry == currentClass())
        clearDocuments();
    ClassBoard::classEnd(classEntry);
}

void StudentClassBoard::reset()
{
    clearDocuments();
    if (handsUpHandler_) {
        if (ownHandRaised())
            handsUpHandler_->setHandsUp(false);
        handsUpHandler_->reset();
    }
    if (handsUpReleaseTimer_)
        handsUpReleaseTimer_->stop();
    if (handsUpButton_) {
        handsUpButton_->stopPnga();
        handsUpButton_->hide();
    }
    if (handsUpTip_)
        handsUpTip_->hide();
    closeStreamTalkPrompt();
    upplatform_->stop();
    streamHolders_.clear();
    authorizedStreamType_ = StreamTypeNone;
    teacherId_.clear();
    ClassBoard::reset();
}

void StudentClassBoard::postStreamAdded(PlayerEntry *entry)
{
    ClassBoard::postStreamAdded(entry);
    if (!entry || entry->playMode == 0)
        return;
    streamHolders_.append({entry->user, entry->streamUrl, entry->streamType, VideoSourceRemotePlayer});
    // A seat of a student the teacher has on stage takes the place the teacher gives it.
    const QString userId = entry->user ? entry->user->getId() : QString();
    if (entry->playMode == 2 && classMode() != 3 && !teacherId_.isEmpty() && !userId.isEmpty() &&
        upplatform_->isUpPlatform(userId)) {
        if (StreamSession *session = StreamSession::instance())
            session->requestStreamGeometry(userId, entry->streamType, entry->streamUrl, teacherId_);
    }
}

void StudentClassBoard::postStreamRemoved(PlayerEntry *entry)
{
    if (entry) {
        const QString url = entry->streamUrl;
        streamHolders_.erase(std::remove_if(streamHolders_.begin(), streamHolders_.end(),
                                            [&url](const UpplatformStreamHolder &holder) { return holder.streamUrl == url; }),
                             streamHolders_.end());
    }
    ClassBoard::postStreamRemoved(entry);
}

void StudentClassBoard::onEnableStreamTalk(bool enable)
{
    qDebug() << "StudentClassBoard::onEnableStreamTalk:" << enable;
    if (ClassController *controller = classController(); controller && controller->isStreamTalkEnabled() != enable)
        controller->setStreamTalkEnabled(enable);
    emit NotificationCenter::instance()->signal_enableStreamTalk(enable);
}

void StudentClassBoard::onUserStreamAuthorizedFromStreamSession(QString userId, StreamType streamType, bool prompt)
{
    // The prompt is modal: it never runs inside the stream session's signal.
    QTimer::singleShot(1, this, [this, userId, streamType, prompt] { userAuthorizedStream(userId, streamType, prompt); });
}

void StudentClassBoard::onControlUserStream(QString userId, StreamType streamType)
{
    qDebug().noquote() << "StudentClassBoard::onControlUserStream:" + userId;
    userAuthorizedStream(userId, streamType, false);
}

void StudentClassBoard::userAuthorizedStream(QString userId, StreamType streamType, bool prompt)
{
    qDebug().noquote() << "StudentClassBoard::userAuthorizedStream:userId=" + userId +
                              ",streamType=" + QString::number(streamType) + ",prompt=" + QString::number(prompt);
    const User *user = currentUser();
    if (!user || user->getId() != userId)
        return;
    const int mode = classMode();
    if (mode == 4 && config("smallClassMode") == QLatin1String("partial"))
        authorizeOwnStreamInPartialClass(userId, streamType);
    else if (mode == 3 && context() && context()->getCurrentClass())
        userAuthorizedStreamForLargeClass(userId, streamType, prompt);
}

void StudentClassBoard::authorizeOwnStreamInPartialClass(const QString &userId, StreamType streamType)
{
    DeviceController *devices = classController() ? classController()->getDeviceController() : nullptr;
    if (devices) {
        devices->enableMicrophone(streamType != StreamTypeNone);
        if (cameraCapture())
            cameraCapture()->enableAudio(devices->isMicrophoneOn());
    }
    if (PreviewVideoHolder *own = selfPreviewHolder())
        own->onStreamAuthorizationAccept(userId, streamType);
    if (streamType != StreamTypeNone)
        showToast(AutoCloseToast, QStringLiteral("selfStreamAuthorizeToast"), 3000);
    authorizedStreamType_ = streamType;
}

void StudentClassBoard::userAuthorizedStreamForLargeClass(const QString &, StreamType streamType, bool)
{
    if (!cameraCapture()) {
        qDebug() << "-- no capturer or cannot capture";
        return;
    }
    if (streamType == StreamTypeNone && streamTalkPrompt_) {
        // The teacher withdrew the invitation while the student is asked.
        streamTalkPrompt_->setProperty("cancelled", true);
        closeStreamTalkPrompt();
        return;
    }
    if (streamType == authorizedStreamType_)
        return;
    // The teacher's CDN stream record and the link-up layout come with the large-class playback.
    qDebug() << "-- no lianmai stream message";
}

int StudentClassBoard::streamTalkPromptSeconds()
{
    bool ok = false;
    const int seconds = config("lianMaiPromptTime").toInt(&ok);
    return ok && seconds > 0 ? seconds : 10;
}

QString StudentClassBoard::promptCancelText() const
{
    return QStringLiteral("%1(%2s)")
        .arg(UISettings::instance()->getString(QStringLiteral("reject")))
        .arg(promptCountdown_);
}

int StudentClassBoard::waitStreamTalkPrompt()
{
    StreamSession *session = StreamSession::instance();
    if (streamTalkPrompt_) {
        qDebug() << "StudentClassBoard::waitStreamTalkPrompt: waiting to previous stream talk prompt ";
        return PromptNotShown;
    }
    if (MainWindow *window = MainWindow::instance(); window && !window->hasNoModalDialog()) {
        qDebug() << "--in modal dialog";
        if (session)
            session->rejectTalk(QStringLiteral("busy"));
        return PromptNotShown;
    }
    promptCountdown_ = streamTalkPromptSeconds();
    if (promptTimerId_ != 0)
        killTimer(promptTimerId_);
    promptTimerId_ = startTimer(1000);
    ConfirmDialog *prompt = ConfirmDialog::create(this, ConfirmDialog::InquiryKind, true);
    streamTalkPrompt_ = prompt;
    prompt->setText(UISettings::instance()->getString(QStringLiteral("streamTalkInvitePrompt")));
    prompt->setOkButtonText(UISettings::instance()->getString(QStringLiteral("agree")));
    prompt->setCancelButtonText(promptCancelText());
    if (DeviceController *devices = classController() ? classController()->getDeviceController() : nullptr)
        devices->playNormalAudio(QCoreApplication::applicationDirPath() + QStringLiteral("/require_connect_tip.wav"));
    prompt->exec();
    int result = prompt->isOk() ? PromptAgreed : PromptRefused;
    const bool cancelled = prompt->property("cancelled").toBool();
    delete prompt;
    qDebug() << "StudentClassBoard::waitStreamTalkPrompt: ret = " << result;
    if (!cancelled && result == PromptRefused) {
        if (promptCountdown_ < 1) {
            result = PromptTimedOut;
            qDebug() << "--reason: timeout";
            if (session)
                session->rejectTalk(QStringLiteral("timeout"));
        } else {
            qDebug() << "--reason: manual";
            if (session)
                session->rejectTalk(QStringLiteral("manual"));
        }
    }
    closeStreamTalkPrompt();
    return result;
}

void StudentClassBoard::closeStreamTalkPrompt()
{
    if (promptTimerId_ != 0) {
        killTimer(promptTimerId_);
        promptTimerId_ = 0;
    }
    if (streamTalkPrompt_)
        streamTalkPrompt_->clickCancel();
}

void StudentClassBoard::timerEvent(QTimerEvent *event)
{
    ClassBoard::timerEvent(event);
    if (event->timerId() != promptTimerId_ || promptTimerId_ == 0)
        return;
    --promptCountdown_;
    if (promptCountdown_ < 1) {
        if (streamTalkPrompt_)
            streamTalkPrompt_->clickCancel();
        killTimer(promptTimerId_);
        promptTimerId_ = 0;
    } else if (streamTalkPrompt_) {
        streamTalkPrompt_->setCancelButtonText(promptCancelText());
    }
}

void StudentClassBoard::pendingStreamTalkTimeout(QString userId)
{
    qDebug().noquote() << "StudentClassBoard::pendingStreamTalkTimeout:" + userId;
}

void StudentClassBoard::onCoreVideoCleared()
{
    if (!currentClass() || currentClass()->getStatus() != 3)
        maskContentFrame(QStringLiteral("welcomeToClassRoom"), true);
}
