// The student board: the teacher's presence, the hands-up button and the teacher's commands.
#include "view/classboard/StudentClassBoard.h"

#include "ClientContext.h"
#include "adapter/imsession/DefaultImSession.h"
#include "controller/speakingtimehandler/HandsUpHandler.h"
#include "model/ClassEntry.h"
#include "model/User.h"
#include "model/UserManager.h"
#include "model/UserState.h"
#include "report/ReportFunctions.h"
#include "utils/json/Json.h"
#include "utils/uisettings/UISettings.h"
#include "view/classboard/BoardContext.h"
#include "view/classboard/ClassBoardContentLayoutPolicy.h"
#include "view/common/widgets/AnimationButton.h"

#include <QDebug>
#include <QLabel>
#include <QTimer>

using boardcontext::classMode;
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
    handsUpButton_->move(width() - handsUpButton_->width() - 10, height() - handsUpButton_->height() - 10);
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

void StudentClassBoard::reset()
{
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
    teacherId_.clear();
    ClassBoard::reset();
}

void StudentClassBoard::onEnableStreamTalk(bool enable)
{
    qDebug() << "StudentClassBoard::onEnableStreamTalk:" << enable;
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
