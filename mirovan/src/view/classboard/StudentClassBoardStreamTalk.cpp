// The student's side of stream talk: the teacher's authorisation opens the microphone in a
// partial small class and starts the link-up of a large class (invitation prompt, the teacher's
// real-time streams instead of the CDN line, the own stream published, pings answered).
#include "view/classboard/StudentClassBoard.h"

#include "ClientContext.h"
#include "adapter/imsession/NotificationCenter.h"
#include "adapter/imsession/streamsession/StreamSession.h"
#include "adapter/imsession/streamsession/StreamTalkerPingAcker.h"
#include "controller/classcontroller/ClassController.h"
#include "controller/devicecontroller/DeviceController.h"
#include "logtext/LoggedMessage.h"
#include "model/User.h"
#include "report/ReportFunctions.h"
#include "utils/json/Json.h"
#include "utils/uisettings/UISettings.h"
#include "utils/viewutility/ViewUtility.h"
#include "view/MainWindow.h"
#include "view/classboard/BoardContext.h"

#include <QCoreApplication>
#include <QDebug>
#include <QElapsedTimer>
#include <QTimer>

using boardcontext::classMode;
using boardcontext::config;
using boardcontext::context;
using boardcontext::currentUser;

// The controller's flag is written only when it differs, while the notification goes out on each
// call, so listeners hear of a repeated value too.
void StudentClassBoard::onEnableStreamTalk(bool enable)
{
    qDebug() << "StudentClassBoard::onEnableStreamTalk:" << enable;
    if (ClassController *controller = classController(); controller && controller->isStreamTalkEnabled() != enable)
        controller->setStreamTalkEnabled(enable);
    emit NotificationCenter::instance()->signal_enableStreamTalk(enable);
}

void StudentClassBoard::pendingStreamTalkTimeout(QString userId)
{
    qDebug().noquote() << "StudentClassBoard::pendingStreamTalkTimeout:" + loggedMessage(userId);
}

// The ids and flags are captured by value because the caller's arguments are gone when the timer
// fires. Passing this as the timer's context drops the call if the board is deleted within that
// millisecond.
void StudentClassBoard::onUserStreamAuthorizedFromStreamSession(QString userId, StreamType streamType, bool prompt)
{
    // The prompt is modal: it never runs inside the stream session's signal.
    QTimer::singleShot(1, this, [this, userId, streamType, prompt] { userAuthorizedStream(userId, streamType, prompt); });
}

// Unlike the stream session's path this runs directly, which works because prompt is false and so
// no modal dialog can open inside the caller.
void StudentClassBoard::onControlUserStream(QString userId, StreamType streamType)
{
    qDebug().noquote() << "StudentClassBoard::onControlUserStream:" + loggedMessage(userId);
    userAuthorizedStream(userId, streamType, false);
}

// Common entry for a grant, a change and a withdrawal (StreamTypeNone) of the student's own
// stream; the ping timeout ends here as well. Ids of other users are dropped first. Mode 4 counts
// only with the partial setting, mode 3 only with a current class; in any other case nothing
// changes and authorizedStreamType_ keeps its value.
void StudentClassBoard::userAuthorizedStream(QString userId, StreamType streamType, bool prompt)
{
    qDebug().noquote() << "StudentClassBoard::userAuthorizedStream:userId=" + loggedMessage(userId) +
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

// No link-up happens here: the camera stream stays as it is and just the microphone follows the
// grant. Any type but StreamTypeNone opens it, so a video grant and an audio grant act alike on
// the device.
void StudentClassBoard::authorizeOwnStreamInPartialClass(const QString &userId, StreamType streamType)
{
    DeviceController *devices = classController() ? classController()->getDeviceController() : nullptr;
    if (devices) {
        // The device is switched first and then asked for its real state, so the capture gets no
        // audio when the microphone did not come on, whatever was granted.
        devices->enableMicrophone(streamType != StreamTypeNone);
        if (cameraCapture())
            cameraCapture()->enableAudio(devices->isMicrophoneOn());
    }
    if (PreviewVideoHolder *own = selfPreviewHolder())
        own->onStreamAuthorizationAccept(userId, streamType);
    // A withdrawal is applied silently; the toast belongs to grants.
    if (streamType != StreamTypeNone)
        showToast(AutoCloseToast, QStringLiteral("selfStreamAuthorizeToast"), 3000);
    authorizedStreamType_ = streamType;
}

// Moves the student between the CDN line and the link-up. The checks run from cheap to costly:
// capture ready, prompt still open, type really changed, stream record present, student's consent,
// working microphone. Nothing is switched before all of them have passed, so an early return
// leaves the running streams and authorizedStreamType_ untouched.
void StudentClassBoard::userAuthorizedStreamForLargeClass(const QString &userId, StreamType streamType, bool prompt)
{
    CaptureAdapter *capture = cameraCapture();
    if (!capture || !isCaptureStarted()) {
        qDebug() << "-- no capturer or cannot capture";
        return;
    }
    if (streamType == StreamTypeNone && streamTalkPrompt_) {
        // The teacher withdrew the invitation while the student is asked.
        streamTalkPrompt_->setProperty("cancelled", true);
        closeStreamTalkPrompt();
        return;
    }
    // A repeated grant ends here, and so does a withdrawal when no link-up is running, which keeps
    // stopLianMai from tearing down the CDN line's view.
    if (streamType == authorizedStreamType_)
        return;
    // The record is needed in both directions: its teacher and screen addresses for the link-up,
    // its streamUrl for the way back.
    if (largeClassStreamRecord_.isEmpty()) {
        qDebug() << "-- no lianmai stream message";
        return;
    }
    StreamSession *session = StreamSession::instance();
    if (streamType != StreamTypeNone && prompt) {
        QElapsedTimer clock;
        clock.start();
        // The prompt runs a nested event loop in which this board can be deleted. The guarded
        // pointer turns null then, and no member may be touched after that.
        const QPointer<StudentClassBoard> self = this;
        const int result = waitStreamTalkPrompt();
        // The board went with its page while the student was asked: the class is left.
        if (!self)
            return;
        // The duration runs from before the prompt opens until it has returned. A prompt that was
        // not shown is reported as "unknown" in btn_name, but still under stu_answer_refuse, since
        // that key only separates agreement from everything else.
        const ReportParams params{{QStringLiteral("duration"), QStringLiteral("%1").arg(clock.elapsed())},
                                  {QStringLiteral("btn_name"), result == PromptAgreed    ? QStringLiteral("agree")
                                                               : result == PromptRefused  ? QStringLiteral("refuse")
                                                               : result == PromptTimedOut ? QStringLiteral("auto_refuse")
                                                                                          : QStringLiteral("unknown")}};
        reportAvEventTip(QStringLiteral("1013"), QStringLiteral("stu_answer"), params, QString(),
                         result == PromptAgreed ? QStringLiteral("stu_answer_agree") : QStringLiteral("stu_answer_refuse"));
        if (result != PromptAgreed)
            return;
    }
    DeviceController *devices = classController() ? classController()->getDeviceController() : nullptr;
    // Tested after the consent, so the device's state is the one at the time of linking up, not at
    // the time of the invitation. A withdrawal skips the test: a broken microphone must not keep
    // the student in the link-up.
    if (streamType != StreamTypeNone && (!devices || devices->microphoneStatus() != StreamDeviceStatusNormal)) {
        if (session)
            session->rejectTalk(QStringLiteral("notSupport"));
        boardcontext::autoToast("rejectTalkDueToMicException");
        return;
    }
    Json record(largeClassStreamRecord_);
    const QString roomId = record.getString(QStringLiteral("roomId"));
    const QString actorId = record.getString(QStringLiteral("actorId"));
    const QString actorName = record.getString(QStringLiteral("actorName"));
    const QString actorType = record.getString(QStringLiteral("actorType"));
    const QString streamUrl = record.getString(QStringLiteral("streamUrl"));
    const StreamType recordType = StreamType(record.getInt(QStringLiteral("streamType")));
    const int playMode = record.getInt(QStringLiteral("playMode"));
    const QString service = record.getString(QStringLiteral("streamService"));
    const QString teacherStream = record.getString(QStringLiteral("teacherStreamUrl"));
    const QString screenStream = record.getString(QStringLiteral("screenStreamUrl"));
    ClassController *controller = classController();
    // The real-time streams and the own stream go first, then the CDN stream is added again with
    // the values from the record, and the main stream name returns to its address.
    if (streamType == StreamTypeNone) {
        // Back to the CDN line.
        stopLianMai(screenStream, teacherStream);
        doAddStream(roomId, actorId, actorName, actorType, streamUrl, recordType, playMode, service);
        emit NotificationCenter::instance()->signal_streamTalkStateChanged(false);
        setMaskKey(QStringLiteral("largeClassStreamAdded"));
        if (controller)
            controller->setMainStreamName(streamUrl);
    } else {
        // The CDN stream leaves before the real-time ones are added, so the same teacher is not
        // played twice.
        doRemoveStream(streamUrl);
        changeToLianMaiLargeClassView();
        if (controller)
            controller->setStreamTalking(true);
        // Either address may be empty. With both present the teacher's stream is added with play
        // mode 2, the screen with 1, and the main stream name ends on the screen because that
        // block runs last. With the teacher's alone it gets play mode 1 and stays the main stream.
        if (!teacherStream.isEmpty()) {
            doAddStream(roomId, actorId, actorName, actorType, teacherStream, StreamTypeVideoAudio,
                        screenStream.isEmpty() ? 1 : 2, service);
            if (controller)
                controller->setMainStreamName(teacherStream);
        }
        if (!screenStream.isEmpty()) {
            doAddStream(roomId, actorId, actorName, actorType, screenStream, StreamTypeImage, 1, service);
            if (controller)
                controller->setMainStreamName(screenStream);
        }
        // Tested as a bit, so a combined type such as video with audio counts as video.
        const bool audioOnly = !(streamType & StreamTypeVideo);
        capture->enablePreview(!audioOnly);
        capture->enableVideo(!audioOnly);
        capture->enableAudio(true);
        capture->enableSendStream(true);
        // The base board has no link-up window: the own camera takes a seat of the container.
        if (audioOnly) {
            // Reached with a seat when a running link-up changes from video to audio only. The
            // pointer is cleared even if the frame is gone, so a later video grant asks for a new
            // seat.
            if (linkUpSeat_ && actorsPreviewFrame())
                actorsPreviewFrame()->removeActorPreviewByHolder(linkUpSeat_);
            linkUpSeat_ = nullptr;
            capture->start();
        } else {
            // An existing seat is kept, so a change between types that both carry video does not
            // put the student's camera in the container twice.
            if (!linkUpSeat_ && actorsPreviewFrame()) {
                linkUpSeat_ = actorsPreviewFrame()->addActorPreview(currentUser(), capture, VideoSourceLocalCamera,
                                                                    StreamTypeVideoAudio);
                if (linkUpSeat_)
                    linkUpSeat_->render();
            }
            if (capture->isStopped())
                capture->start();
            adjustCameraCaptureResolution();
        }
        const QString ownStream = controller ? controller->getCameraStreamId() : QString();
        // The stream is announced as StreamTypeVideoAudio in both cases; the play mode, 3 for
        // audio only and 2 otherwise, is what tells them apart.
        const int ownPlayMode = audioOnly ? 3 : 2;
        if (session) {
            // authorizedStreamType_ still holds the previous type here. From StreamTypeNone to
            // video the stream is added and the acker started; from video to audio it is only
            // changed and the running acker goes on. Storing the new type earlier would make every
            // first grant look like a change.
            if (authorizedStreamType_ == StreamTypeNone) {
                qDebug() << "-- add stream";
                session->addStream(ownStream, StreamTypeVideoAudio, ownPlayMode);
                if (!audioOnly && devices)
                    session->updateStreamDeviceStatus(ownStream, StreamTypeVideo,
                                                      StreamDeviceStatus(devices->cameraStatus()));
                if (devices)
                    session->updateStreamDeviceStatus(ownStream, StreamTypeAudio,
                                                      StreamDeviceStatus(devices->microphoneStatus()));
                startStreamTalkerPingAcker(userId);
            } else {
                qDebug() << "-- change stream";
                session->changeStream(ownStream, StreamTypeVideoAudio, ownPlayMode);
            }
        }
        emit NotificationCenter::instance()->signal_streamTalkStateChanged(true);
        setMaskKey(QStringLiteral("waitingForLianMai"));
        boardcontext::autoToast("studentOnLianMai", 5000);
    }
    authorizedStreamType_ = streamType;
    unmaskContentFrame();
}

// Undoes what the link-up set up and can be called with parts of it absent. An empty address means
// that stream was not added, so it is skipped. authorizedStreamType_ is left to the caller, which
// sets it once the CDN stream is back.
void StudentClassBoard::stopLianMai(const QString &screenStreamUrl, const QString &teacherStreamUrl)
{
    qDebug() << "StudentClassBoard::stopLianMai";
    ClassController *controller = classController();
    if (controller)
        controller->setStreamTalking(false);
    stopStreamTalkerPingAcker();
    if (StreamSession *session = StreamSession::instance(); session && controller)
        session->removeStream(controller->getCameraStreamId());
    if (CaptureAdapter *capture = cameraCapture()) {
        capture->stop();
        capture->enableSendStream(false);
    }
    if (!teacherStreamUrl.isEmpty())
        doRemoveStream(teacherStreamUrl);
    if (!screenStreamUrl.isEmpty())
        doRemoveStream(screenStreamUrl);
    if (linkUpSeat_ && actorsPreviewFrame())
        actorsPreviewFrame()->removeActorPreviewByHolder(linkUpSeat_);
    changeToNormalLargeClassView();
    linkUpSeat_ = nullptr;
    if (handsUpButton_)
        handsUpButton_->setEnabled(true);
}

// Stopping first keeps at most one acker alive. The board becomes its parent, so it cannot outlive
// the board, and the timeout is connected before start so that none is missed.
void StudentClassBoard::startStreamTalkerPingAcker(const QString &userId)
{
    stopStreamTalkerPingAcker();
    pingAcker_ = new StreamTalkerPingAcker(userId);
    pingAcker_->setParent(this);
    connect(pingAcker_, &StreamTalkerCountdown::signal_pingTimeout, this, &StudentClassBoard::onStreamTalkerPingTimeout);
    pingAcker_->start();
}

// Deletes at once, so it must not run inside a signal of the acker itself. Deleting a null pointer
// does nothing in C++, and with the pointer reset a second call is harmless.
void StudentClassBoard::stopStreamTalkerPingAcker()
{
    delete pingAcker_;
    pingAcker_ = nullptr;
}

// Ends the link-up along the same path as a withdrawal by the teacher, so the CDN line comes back.
// The toast depends on isLinkedUp(), the report is sent in either case.
void StudentClassBoard::onStreamTalkerPingTimeout(QString userId)
{
    qDebug().noquote() << "StudentClassBoard::onStreamTalkerPingTimeout:" + loggedMessage(userId);
    if (isLinkedUp())
        boardcontext::autoToast("lianMaiPingTeacherTimeout");
    reportAvEventTip(QStringLiteral("1012"), QStringLiteral("end_lianmaiStu"),
                     {{QStringLiteral("guestid"), userId}, {QStringLiteral("reason"), QStringLiteral("3")}}, QString(),
                     QStringLiteral("timeout_end_lianmaiStu:%1").arg(userId));
    // Leave the acker's own signal before it is deleted.
    QTimer::singleShot(0, this, [this, userId] { userAuthorizedStream(userId, StreamTypeNone, false); });
}

// Falls back to 10 seconds when the setting is missing, not a number, zero or negative: "15" gives
// 15, while "abc", "0" and "-5" give 10. The prompt therefore starts with at least one second.
int StudentClassBoard::streamTalkPromptSeconds()
{
    bool ok = false;
    const int seconds = config("lianMaiPromptTime").toInt(&ok);
    return ok && seconds > 0 ? seconds : 10;
}

// Appends the remaining seconds to the reject label, for example "(10s)" when promptCountdown_ is
// 10.
QString StudentClassBoard::promptCancelText() const
{
    return QStringLiteral("%1(%2s)")
        .arg(UISettings::instance()->getString(QStringLiteral("reject")))
        .arg(promptCountdown_);
}

// Blocks in a nested event loop until the prompt is closed and tells the teacher's side why a talk
// was refused. The agreement itself sends nothing here; the caller goes on to link up.
// PromptNotShown covers a prompt already open, another modal dialog, and a board deleted
// meanwhile.
int StudentClassBoard::waitStreamTalkPrompt()
{
    StreamSession *session = StreamSession::instance();
    // A second invitation sends no rejection, because the first prompt is still waiting for its
    // answer.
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
    // Set before the button text is built, which reads it, and any earlier timer is stopped so
    // that a single one-second timer belongs to this prompt.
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
    // The prompt goes with the board when its page is deleted while it is open: no answer then.
    const QPointer<StudentClassBoard> self = this;
    // Timer events and the teacher's withdrawal are still handled while this call blocks; both can
    // end it through closeStreamTalkPrompt.
    prompt->exec();
    if (!self)
        return PromptNotShown;
    int result = prompt->isOk() ? PromptAgreed : PromptRefused;
    // Read before the dialog is deleted, since the mark lives on the dialog as a property.
    const bool cancelled = prompt->property("cancelled").toBool();
    delete prompt;
    qDebug() << "StudentClassBoard::waitStreamTalkPrompt: ret = " << result;
    // A cancelled prompt returns PromptRefused but sends no rejection. Otherwise the countdown
    // decides: refused with 4 seconds left is "manual", refused with 0 left is "timeout" and
    // changes the result to PromptTimedOut.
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

// Stops the countdown and closes an open prompt as if cancel had been clicked, which lets exec in
// waitStreamTalkPrompt return. As the countdown is 0 by then, the refusal reads as a timeout
// unless the prompt carries the "cancelled" property. It also cleans up the timer after an
// answered prompt.
void StudentClassBoard::closeStreamTalkPrompt()
{
    if (promptTimerId_ != 0) {
        killTimer(promptTimerId_);
        promptTimerId_ = 0;
    }
    promptCountdown_ = 0;
    if (streamTalkPrompt_)
        streamTalkPrompt_->clickCancel();
}
