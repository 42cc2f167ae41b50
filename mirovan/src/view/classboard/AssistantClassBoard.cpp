// The assistant board: media-service change requests and the remote device check's request.
#include "view/classboard/AssistantClassBoard.h"

#include "adapter/imsession/NotificationCenter.h"
#include "adapter/imsession/streamsession/StreamSession.h"
#include "logtext/LoggedMessage.h"
#include "model/User.h"
#include "model/UserManager.h"
#include "setup/RemoteDeviceCheckSession.h"
#include "utils/json/Json.h"
#include "utils/uisettings/UISettings.h"
#include "utils/viewutility/ViewUtility.h"
#include "view/classboard/BoardContext.h"
#include "view/dialog/ConfirmDialog.h"
#include "controller/classcontroller/AssistantClassController.h"
#include "setup/RemoteDeviceController.h"
#include "view/MainWindow.h"
#include "view/device/StepDeviceTestDialog.h"

#include <QDebug>
#include <QTimer>

#include <memory>
#include <QTimerEvent>

namespace {

void toast(const char *key)
{
    showToast(AutoCloseToast, QLatin1String(key), 3000);
}

QString uiText(const char *key)
{
    return UISettings::instance()->getString(QLatin1String(key));
}

} // namespace

AssistantClassBoard::AssistantClassBoard(QWidget *parent)
    : StudentClassBoard(parent)
{
}

void AssistantClassBoard::setup()
{
    if (assistantSetupDone_)
        return;
    assistantSetupDone_ = true;
    StudentClassBoard::setup();
    // The assistant's line menu asks the teacher's client for another media service; in a large
    // class its lines are the CDN lines the student board plays.
    if (boardcontext::classMode() != 3)
        connect(NotificationCenter::instance(), &NotificationCenter::signal_changeStreamService, this,
                &AssistantClassBoard::onChangeStreamSdk);
    connect(NotificationCenter::instance(), &NotificationCenter::signal_remoteCheckDevices, this,
            &AssistantClassBoard::onRemoteCheckDevices);
    if (RemoteDeviceCheckSession *checks = RemoteDeviceCheckSession::instance()) {
        connect(checks, &RemoteDeviceCheckSession::signal_deviceCheckAccept, this,
                &AssistantClassBoard::onRemoteDeviceCheckAccept);
        connect(checks, &RemoteDeviceCheckSession::signal_deviceCheckRejected, this,
                &AssistantClassBoard::onRemoteDeviceCheckRejected);
    }
}

void AssistantClassBoard::streamContextInitialized()
{
    StudentClassBoard::streamContextInitialized();
    if (StreamSession *session = StreamSession::instance())
        connect(session, &StreamSession::signal_notifyChangeStreamServiceAck, this,
                &AssistantClassBoard::onNotifyChangeStreamServiceAck, Qt::UniqueConnection);
}

void AssistantClassBoard::reset()
{
    StudentClassBoard::reset();
    stopRemoteCheckRequest();
    resetStreamServiceRequest();
}

bool AssistantClassBoard::changeCaptureByStream(QString, StreamPlayMode)
{
    return false;
}

bool AssistantClassBoard::isClassTeacher(const User *user) const
{
    // Anybody may call himself a teacher in his join: the student board took him as the class's
    // teacher or not.
    return user && user->isTeacher() && user->getId() == teacherId();
}

void AssistantClassBoard::noteTeacherStreamService(const QString &info)
{
    Json json(info);
    // A reconnecting client's rejoin carries no service: the one its join announced still holds.
    if (json.getString(QStringLiteral("for")) == QLatin1String("rejoin"))
        return;
    // The user record keeps no stream service: the one the teacher's join announces is kept here.
    teacherStreamService_ = json.getString(QStringLiteral("streamService"));
}

User *AssistantClassBoard::userJoinedAck(QString info)
{
    User *user = StudentClassBoard::userJoinedAck(info);
    // A teacher already in the room announces his service in the answer to the assistant's join.
    if (isClassTeacher(user))
        noteTeacherStreamService(info);
    return user;
}

User *AssistantClassBoard::userJoined(QString info)
{
    User *user = StudentClassBoard::userJoined(info);
    if (isClassTeacher(user)) {
        noteTeacherStreamService(info);
        if (servicePrompt_)
            servicePrompt_->clickCancel();
        resetStreamServiceRequest();
    }
    // A checked student who came back has had his remote test closed and his check ended by the
    // base board's join.
    return user;
}

void AssistantClassBoard::streamAdded(QString info)
{
    if (MainWindow::instance())
        StudentClassBoard::streamAdded(info);
}

void AssistantClassBoard::postStreamAdded(PlayerEntry *entry)
{
    // The teacher's camera in his seat means he no longer shares the screen there.
    if (entry && boardcontext::classMode() != 3 && entry->playMode == 2 && entry->user && entry->user->isTeacher() &&
        actorsPreviewFrame())
        actorsPreviewFrame()->hideTeacherShareScreen();
    StudentClassBoard::postStreamAdded(entry);
    if (entry && boardcontext::classMode() != 3 && entry->playMode == 1 && (entry->streamType & StreamTypeImage) &&
        classController())
        classController()->setScreenSharing(true);
}

void AssistantClassBoard::postStreamRemoved(PlayerEntry *entry)
{
    const bool screen = entry && (entry->streamType & StreamTypeImage);
    StudentClassBoard::postStreamRemoved(entry);
    if (screen && boardcontext::classMode() != 3 && classController())
        classController()->setScreenSharing(false);
}

void AssistantClassBoard::postStreamChanged(PlayerEntry *entry)
{
    if (!entry)
        return;
    // The base board's change, which also hands a share moved onto the primary view its player:
    // setting the core video's stream types alone would leave that view without the share.
    StudentClassBoard::postStreamChanged(entry);
    // A share moved onto the primary view runs as one added there, until its stream goes.
    if (boardcontext::classMode() != 3 && entry->playMode == 1 && (entry->streamType & StreamTypeImage) &&
        classController())
        classController()->setScreenSharing(true);
}

QString AssistantClassBoard::userLeft(QString info)
{
    const QString id = Json(info).getString(QStringLiteral("actorId"));
    if (!id.isEmpty() && id == teacherId()) {
        teacherStreamService_.clear();
        if (servicePrompt_)
            servicePrompt_->clickCancel();
        resetStreamServiceRequest();
    }
    return StudentClassBoard::userLeft(info);
}

void AssistantClassBoard::requestChangeStreamSdk(const QString &serviceName, bool)
{
    if (teacherId().isEmpty()) {
        toast("cannotChangeStreamSdkBeforeTeacherJoin");
        return;
    }
    ConfirmDialog *prompt = ConfirmDialog::create(nullptr, ConfirmDialog::InquiryKind, true);
    servicePrompt_ = prompt;
    prompt->setText(uiText("notifyChangeStreamSdkPrompt"));
    const QPointer<AssistantClassBoard> self = this;
    const bool confirmed = prompt->execWaiting() && prompt->isOk();
    delete prompt;
    // The board went with its page while the assistant was asked: the class is left.
    if (!self || !confirmed)
        return;
    // The teacher may have left while the assistant was asked, or the member table went with the
    // signalling session while his id stayed.
    if (!UserManager::instance()->getUserById(teacherId())) {
        toast("cannotChangeStreamSdkBeforeTeacherJoin");
        return;
    }
    if (teacherStreamService_.isEmpty()) {
        toast("teacherClientCannotSupportChangeStreamSdkByAssistant");
        return;
    }
    if (requestedStreamService() == serviceName) {
        toast("sendChangeStreamService");
        return;
    }
    setRequestedStreamService(serviceName);
    if (StreamSession *session = StreamSession::instance())
        session->notifyChangeStreamService(serviceName, teacherId());
    toast("sendChangeStreamService");
    if (serviceTimerId_ != 0)
        killTimer(serviceTimerId_);
    serviceTimerId_ = startTimer(kServiceRequestMs, Qt::CoarseTimer);
}

QString AssistantClassBoard::requestedStreamService() const
{
    const auto *controller = qobject_cast<const AssistantClassController *>(classController());
    return controller ? controller->getRequestedStreamService() : QString();
}

void AssistantClassBoard::setRequestedStreamService(const QString &service)
{
    if (auto *controller = qobject_cast<AssistantClassController *>(classController()))
        controller->setRequestedStreamService(service);
}

void AssistantClassBoard::resetStreamServiceRequest()
{
    if (serviceTimerId_ != 0) {
        killTimer(serviceTimerId_);
        serviceTimerId_ = 0;
    }
    setRequestedStreamService(QString());
}

void AssistantClassBoard::onNotifyChangeStreamServiceAck(QString serviceName, QString fromActorId)
{
    qDebug().noquote() << "AssistantClassBoard::onNotifyChangeStreamServiceAck:" + loggedMessage(serviceName) +
                              ", from=" + loggedMessage(fromActorId);
    const QString requested = requestedStreamService();
    // With no request pending, an acknowledgement without a service name is not ours either.
    if (!requested.isEmpty() && requested == serviceName && fromActorId == teacherId())
        toast("teacherIsChangingStreamService");
}

QString AssistantClassBoard::remoteCheckButtonText() const
{
    return QStringLiteral("%1(%2s)").arg(uiText("cancel")).arg(requestCountdown_);
}

void AssistantClassBoard::onRemoteCheckDevices(QString userId)
{
    qDebug().noquote() << "AssistantClassBoard::onRemoteCheckDevices:" + loggedMessage(userId);
    RemoteDeviceCheckSession *checks = RemoteDeviceCheckSession::instance();
    if (!checks || !checks->checkDevices(userId)) {
        qDebug() << "--failed to request";
        toast("failedToRequestRemoteCheckDevices");
        return;
    }
    stopRemoteCheckRequest();
    requestCountdown_ = RemoteDeviceCheckSession::requestTimeoutSeconds();
    requestTimerId_ = startTimer(kRemoteCheckTickMs, Qt::CoarseTimer);
    ConfirmDialog *dialog = ConfirmDialog::create(this, ConfirmDialog::TipKind, true);
    requestDialog_ = dialog;
    dialog->setText(uiText("requestRemoteCheckDevicePrompt"));
    dialog->setOkButtonText(remoteCheckButtonText());
    // The dialog goes with the board when its page is deleted while it is open.
    const QPointer<AssistantClassBoard> self = this;
    dialog->execWaiting();
    if (self)
        delete dialog;
    // Not accepted (cancelled, timed out or the board gone): the student hears that the check is off.
    if (!checks->remoteController())
        checks->finishCheck(false);
    if (self)
        stopRemoteCheckRequest();
}

void AssistantClassBoard::stopRemoteCheckRequest()
{
    if (requestTimerId_ != 0) {
        killTimer(requestTimerId_);
        requestTimerId_ = 0;
    }
    if (requestDialog_)
        requestDialog_->clickCancel();
    requestCountdown_ = 0;
}

void AssistantClassBoard::onRemoteDeviceCheckAccept(QString userId)
{
    qDebug().noquote() << "AssistantClassBoard::onRemoteDeviceCheckAccept:" + loggedMessage(userId);
    stopRemoteCheckRequest();
    // The test runs modally: never inside the session's signal, and after any other modal dialog.
    QTimer::singleShot(0, this, [this] {
        MainWindow *window = MainWindow::instance();
        if (window && !window->hasNoModalDialog()) {
            auto once = std::make_shared<QMetaObject::Connection>();
            *once = connect(window->modalDialogSignal(), &ModalDialogSignal::signal_modalClosed, this, [this, once] {
                disconnect(*once);
                showRemoteDeviceTest();
            });
            return;
        }
        showRemoteDeviceTest();
    });
}

void AssistantClassBoard::showRemoteDeviceTest()
{
    RemoteDeviceCheckSession *checks = RemoteDeviceCheckSession::instance();
    RemoteDeviceController *remote = checks ? checks->remoteController() : nullptr;
    // The board keeps one device dialog: an open one is not replaced and lost.
    if (!remote || deviceSettingsDialog())
        return;
    qDebug().noquote() << "AssistantClassBoard::showRemoteDeviceTest:" + loggedMessage(remote->remoteUserId());
    // The camera page shows the checked student's picture from the stream the board plays of him.
    for (const PlayerEntry *entry : players()) {
        if (entry && entry->user && entry->user->getId() == remote->remoteUserId() && entry->player) {
            remote->setStreamPlayer(entry->player);
            break;
        }
    }
    // Over the slide when it shows, else over the core video.
    QWidget *anchor = sliderFrame()->isVisible() ? static_cast<QWidget *>(sliderFrame()) : coreVideoFrame();
    auto *test = new StepDeviceTestDialog(remote, true, anchor);
    setDeviceSettingsDialog(test);
    test->initialize();
    // The test has no parent and outlives a board deleted with its page while it is open.
    const QPointer<AssistantClassBoard> self = this;
    test->exec();
    delete test;
    if (self)
        setDeviceSettingsDialog(nullptr);
}

void AssistantClassBoard::onRemoteDeviceCheckRejected(QString userId)
{
    qDebug().noquote() << "AssistantClassBoard::onRemoteDeviceCheckRejected:" + loggedMessage(userId);
    if (RemoteDeviceCheckSession *checks = RemoteDeviceCheckSession::instance())
        checks->finishCheck(true);
    stopRemoteCheckRequest();
    toast("remoteUserRejectDeviceCheck");
}

void AssistantClassBoard::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == serviceTimerId_ && serviceTimerId_ != 0) {
        resetStreamServiceRequest();
        return;
    }
    if (event->timerId() == requestTimerId_ && requestTimerId_ != 0) {
        --requestCountdown_;
        if (requestCountdown_ < 1) {
            // Closing the dialog lets onRemoteCheckDevices finish the unanswered check.
            stopRemoteCheckRequest();
        } else if (requestDialog_) {
            requestDialog_->setOkButtonText(remoteCheckButtonText());
        }
        return;
    }
    StudentClassBoard::timerEvent(event);
}
