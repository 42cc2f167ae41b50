// The class board's side of the local devices while a class runs: the device test offered on
// entering the media room, the check opened from the action frame, the toasts about removed,
// failing and muted devices, and a remote device check asked for by an assistant.
#include "view/classboard/ClassBoard.h"
#include "view/classboard/BoardContext.h"
#include "ClientContext.h"
#include "adapter/captureadapter/CaptureAdapter.h"
#include "adapter/streamcontext/StreamContext.h"
#include "logtext/LoggedMessage.h"
#include "streamcontextmanager/StreamContextManager.h"
#include "controller/classcontroller/ClassController.h"
#include "controller/devicecontroller/DeviceController.h"
#include "model/User.h"
#include "report/ReportFunctions.h"
#include "report/SensorsReportManager.h"
#include "setup/RemoteDeviceCheckSession.h"
#include "setup/SetupDlg.h"
#include "utils/uisettings/UISettings.h"
#include "view/ClassRoomPage.h"
#include "view/MainWindow.h"
#include "view/common/ToastTipManager.h"
#include "view/common/toasttip/ManualToastAction.h"
#include "view/device/StepDeviceTestDialog.h"
#include "view/devicetest/DeviceTestManager.h"
#include "view/devicetest/DeviceTestView.h"
#include "view/dialog/ConfirmDialog.h"
#include "view/headview/ClassBoardActionFrame.h"
#include "view/headview/DragBase.h"
#include "view/previewframe/VideoHolder.h"

#include <QDebug>

using namespace boardcontext;

namespace {

QString uiText(const char *key)
{
    return UISettings::instance()->getString(QLatin1String(key));
}

} // namespace

// Wires the local device events and the remote check events to the board's slots. The two sources
// are independent, so a board without a class controller still answers remote checks. Plain
// connections are made: a second call on the same board would run each slot twice per signal.
void ClassBoard::connectDeviceSignals()
{
    DeviceController *devices = classController_ ? classController_->getDeviceController() : nullptr;
    if (devices) {
        // Camera and microphone share one slot, while the speaker has its own, since it goes to
        // StreamContext and not to a capture.
        connect(devices, &DeviceController::signal_cameraChanged, this, &ClassBoard::onInputDeviceChanged);
        connect(devices, &DeviceController::signal_microphoneChanged, this, &ClassBoard::onInputDeviceChanged);
        connect(devices, &DeviceController::signal_speakerChanged, this, &ClassBoard::onSpeakerDeviceChanged);
        connect(devices, &DeviceController::signal_deviceStateChanged, this, &ClassBoard::onStreamDeviceStateChanged);
        connect(devices, &DeviceController::signal_streamDeviceStatusUpdated, this,
                &ClassBoard::onStreamDeviceStatusChanged);
        connect(devices, &DeviceController::signal_microphoneMuteChanged, this, &ClassBoard::onMicrophoneMuteChanged);
        connect(devices, &DeviceController::signal_speakerMuteChanged, this, &ClassBoard::onSpeakerMuteChanged);
        connect(devices, &DeviceController::signal_appAudioMuteChanged, this, &ClassBoard::onAppAudioMuteChanged);
        connect(devices, &DeviceController::signal_audioMuted, this, &ClassBoard::onAudioMuted);
        connect(devices, &DeviceController::signal_videoMuted, this, &ClassBoard::onVideoMuted);
    }
    if (RemoteDeviceCheckSession *remote = RemoteDeviceCheckSession::instance()) {
        connect(remote, &RemoteDeviceCheckSession::signal_deviceCheckClosed, this, &ClassBoard::onRemoteDeviceCheckClosed);
        connect(remote, &RemoteDeviceCheckSession::signal_deviceCheckRequest, this,
                &ClassBoard::onRemoteDeviceCheckRequest);
    }
}

// Ends in one of two ways: a user who need not test gets the devices marked as checked and
// implicit results reported, and other users get the test view. Nothing happens when the test
// manager does not ask for a test.
void ClassBoard::testDevices()
{
    qDebug() << "ClassBoard::testDevices";
    DeviceTestManager *tests = DeviceTestManager::instance();
    if (!tests || !tests->isNeedShow())
        return;
    DeviceController *devices = classController_ ? classController_->getDeviceController() : nullptr;
    const User *user = currentUser();
    const bool largeGroupStudent = user && user->isStudent() && classMode() == 4 && context()
                                   && context()->getSmallClassMode() == QLatin1String("largeGroupClass");
    // The rejoin flag is cleared here, so it excuses this one entry only. The report that follows
    // stands in for the results a real test would have given.
    if (tests->isReJoinCurrent() || (user && user->isAssistant()) || largeGroupStudent) {
        if (devices)
            devices->setDevicesChecked(true);
        tests->setreJoinCurrent(false);
        reportImplicitDeviceTestResults();
        return;
    }
    // The full test needs a picture of the user: a board without an own preview makes and renders
    // one, and a preview that already exists lends its render window to the test.
    if (devices && devices->usesCamera() && config("usingFullDeviceTest") == QLatin1String("true")) {
        if (!selfPreviewHolder_ && actorsPreviewFrame_ && user) {
            selfPreviewHolder_ = actorsPreviewFrame_->addActorPreview(user, cameraCapture_, VideoSourceLocalCamera,
                                                                      StreamTypeVideoAudio);
            if (selfPreviewHolder_)
                selfPreviewHolder_->render();
        } else if (selfPreviewHolder_ && selfPreviewHolder_->previewFrame()) {
            devices->setTestPreviewFrame(selfPreviewHolder_->previewFrame()->renderWindow());
        }
    }
    // The capture is started before the test opens; showDeviceTestDialog may stop it again
    // afterwards.
    if (cameraCapture_ && cameraCapture_->isStopped())
        cameraCapture_->start();
    showDeviceTestDialog(false);
}

// Reports each used device kind as if it had been tested, from what the device controller knows
// already. A working camera with no stored result gives testResult=1, sdkResult=1; a failed one
// with no stored result gives 1 and 2; an empty camera list gives 4 and 4.
void ClassBoard::reportImplicitDeviceTestResults()
{
    qDebug() << "ClassBoard::reportImplicitDeviceTestResults";
    DeviceController *devices = classController_ ? classController_->getDeviceController() : nullptr;
    if (!devices)
        return;
    // One row per device kind, so that camera, microphone and speaker pass through the same rules
    // in a single loop.
    struct Kind
    {
        int type;
        const char *label;
        bool used;
        QString id;
        QString name;
        bool failed;
        bool none;
    };
    const QString camera = devices->currentCameraId();
    const QString microphone = devices->currentMicrophoneId();
    const QString speaker = devices->currentSpeakerId();
    // Rows are filled by position. The id and name are both strings and the last two flags both
    // bool, so a swapped pair would still compile and report wrong values.
    const Kind kinds[] = {
        {1, "-- camera: testResult=", devices->usesCamera(), camera, devices->cameraName(camera),
         devices->isCurrentCameraFailed(), devices->cameraIds().isEmpty()},
        {2, "-- microphone: testResult=", devices->usesMicrophone(), microphone, devices->microphoneName(microphone),
         devices->isCurrentMicrophoneFailed(), devices->microphoneIds().isEmpty()},
        {3, "-- speaker: testResult=", devices->usesSpeaker(), speaker, devices->speakerName(speaker),
         devices->isCurrentSpeakerFailed(), devices->speakerIds().isEmpty()},
    };
    for (const Kind &kind : kinds) {
        if (!kind.used)
            continue;
        int testResult = devices->testResult(kind.id);
        // A stored result of 0 is sent as 1; other values pass through unchanged.
        if (testResult == 0)
            testResult = 1;
        int sdkResult = kind.failed ? 2 : 1;
        // Must come after both results are computed: an empty device list overrides them, even
        // when the failed flag is set.
        if (kind.none)
            testResult = sdkResult = 4;
        qDebug().noquote() << kind.label + QString::number(testResult) + ", sdkResult=" + QString::number(sdkResult);
        reportDeviceState(kind.type, kind.id, kind.name, false, testResult, sdkResult);
    }
}

// Opens the settings dialog during a class. The click is tracked before the checks, so it counts
// even when no dialog follows because the class is missing or has ended.
void ClassBoard::checkDevices()
{
    qDebug() << "ClassBoard::checkDevices";
    SensorsReportManager::instance()->track(QStringLiteral("PC_Setting_Click"));
    const ClassEntry *clientClass = context() ? context()->getCurrentClass() : nullptr;
    if (!clientClass || !currentClass_ || !currentClass_->isNotEnded())
        return;
    const User *user = currentUser();
    DeviceController *devices = classController_ ? classController_->getDeviceController() : nullptr;
    // An assistant outside voice watch has sound, video and preview switched off before the dialog
    // opens.
    if (user && user->isAssistant() && devices && !devices->isVoiceWatch() && cameraCapture_) {
        cameraCapture_->enableAudio(false);
        cameraCapture_->enableVideo(false);
        cameraCapture_->enablePreview(false);
    }
    // The link-up view is active while the stream-talk flag is set; isLinkUpPublisher only tells
    // who would publish once linked up, which is every such student.
    if (user && user->isStudent() && classMode() == 3 && clientClass->needLianMai() && classController_
        && !classController_->isStreamTalking() && cameraCapture_) {
        // Lets an audience student test the camera without publishing it.
        cameraCapture_->enableSendStream(false);
        // Started only after sending is off, as the reverse order could publish for a moment.
        // showDeviceTestDialog stops the capture again after the dialog unless the student was
        // linked up meanwhile.
        cameraCapture_->start();
    }
    showDeviceTestDialog(true);
}

// Shows one of two tests and then runs a common tail that stops captures started for the test and
// signals the classroom page. The flag is true for the check opened in class and for an accepted
// remote check, false for the test on entry. With true the call blocks until the dialog closes,
// and the board may be gone when it returns.
void ClassBoard::showDeviceTestDialog(bool inClassRoomTest)
{
    if (inClassRoomTest) {
        auto *dialog = new SetupDlg(sliderFrame_);
        // The frameless dialog's drag helper, a child of it; made here since the helper is a view
        // widget the settings folder may not include.
        new DragBase(dialog);
        // Stored before exec, because slots that run in the dialog's nested event loop read it:
        // device toasts are held back and a remote check is accepted without a prompt while it is
        // set.
        deviceSettingsDialog_ = dialog;
        // The dialog goes with the board when its page is deleted while it is open.
        const QPointer<ClassBoard> self = this;
        dialog->exec();
        // With the board gone, neither the dialog pointer nor any member may be touched, so the
        // tail is skipped too.
        if (!self)
            return;
        // Deleted once closed: a dialog kept per opening would pile up under the board, each
        // page still listening to the settings and devices.
        delete dialog;
        deviceSettingsDialog_ = nullptr;
    } else if (DeviceTestView *view = DeviceTestView::instance()) {
        view->showView(QString(), this, DeviceTestView::InClass);
    }
    // User and class are read after the dialog rather than before, since either may have changed
    // while its event loop ran.
    const User *user = currentUser();
    const ClassEntry *clientClass = context() ? context()->getCurrentClass() : nullptr;
    // An audience member's camera ran only for the test; a linked-up one keeps publishing.
    if (user && !user->isTeacher() && classMode() == 3 && clientClass && clientClass->needLianMai()
        && (config("backupMixStream") != QLatin1String("true") || user->isStudent()) && classController_
        && !classController_->isStreamTalking() && cameraCapture_)
        cameraCapture_->stop();
    // Under trtc a running capture is stopped after the entry test in every class mode; the check
    // opened in class leaves it running here.
    if (StreamContextManager::instance()->getStreamService() == QLatin1String("trtc") && cameraCapture_
        && !cameraCapture_->isStopped() && !inClassRoomTest)
        cameraCapture_->stop();
    MainWindow *window = MainWindow::instance();
    // Sent after both kinds of test. Without a classroom page only the log line is left.
    if (window && window->classRoomPage())
        emit window->classRoomPage()->signal_newcomerGuid();
    else
        qCritical() << "ClassBoard::showDeviceTestDialog MainWindow::mainWindow->getClassRoomPage() is null";
}

// Turns one device event into toasts and two flags, cameraChanged and microphoneChanged. The
// common tail then passes changed inputs on and restarts the camera where the engine needs it. The
// speaker is outside the flags and is applied at once through onSpeakerDeviceChanged.
void ClassBoard::onStreamDeviceStateChanged(StreamDeviceType type, QString deviceId, StreamDeviceWorkingState state)
{
    qDebug().noquote() << "ClassBoard::onStreamDeviceStateChanged: type=" + QString::number(type)
                              + ", deviceId=" + deviceId + ", state=" + QString::number(state);
    DeviceController *devices = classController_ ? classController_->getDeviceController() : nullptr;
    // Events that arrive before the stream room is entered are dropped.
    if (!devices || !devices->isStreamRoomEntered())
        return;
    // While the settings dialog is open no device toast is opened here, but open ones may still be
    // closed.
    const bool noDialog = !deviceSettingsDialog_;
    bool cameraChanged = false;
    bool microphoneChanged = false;
    // The speaker the engine uses now, read up front because onSpeakerDeviceChanged overwrites it
    // with the controller's choice.
    const QString speakerNow = StreamContext::getCurrentSpeaker();
    // A list refresh names no single device, so type and deviceId are ignored and each kind is
    // compared with what is in use. If the capture holds "cam1" and the controller now has no
    // camera, the removed toast opens; if the controller moved to "cam2", the toast closes. Both
    // count as a camera change.
    if (state == StreamDeviceWorkingState(5)) {
        if (cameraCapture_ && cameraCapture_->videoDeviceId() != devices->currentCameraId())
            cameraChanged = true;
        if (cameraChanged)
            setToastShown(QStringLiteral("cameraRemoved"), devices->currentCameraId().isEmpty() && noDialog);
        const QString microphone = devices->currentMicrophoneId();
        // The screen capture may be the one carrying the microphone. If it already uses the chosen
        // one, a different id in the camera capture is no change.
        if (cameraCapture_ && cameraCapture_->audioDeviceId() != microphone
            && (!screenCapture_ || screenCapture_->audioDeviceId() != microphone))
            microphoneChanged = true;
        if (microphoneChanged)
            setToastShown(QStringLiteral("microphoneRemoved"), microphone.isEmpty() && noDialog);
        // An engine without a speaker leaves the toast alone, since nothing was in use that could
        // be lost, but the chosen speaker is still applied.
        if (devices->currentSpeakerId() != speakerNow) {
            if (!speakerNow.isEmpty())
                setToastShown(QStringLiteral("speakerRemoved"), devices->speakerIds().isEmpty() && noDialog);
            onSpeakerDeviceChanged();
        }
    } else if (type == StreamDeviceTypeCamera) {
        // This state counts only for the camera the controller has chosen; an event for another
        // camera changes neither capture nor toast.
        if (state == StreamDeviceWorkingState(1) && cameraCapture_ && deviceId == devices->currentCameraId()) {
            cameraChanged = true;
            setToastShown(QStringLiteral("cameraRemoved"), false);
        } else if (state == StreamDeviceWorkingState(2)) {
            // Compared with the camera the capture holds, not the controller's choice, which may
            // already name a replacement. The toast opens only when no camera is left, so losing
            // one of two shows nothing.
            cameraChanged = cameraCapture_ && cameraCapture_->videoDeviceId() == deviceId;
            if (devices->cameraIds().isEmpty() && noDialog)
                setToastShown(QStringLiteral("cameraRemoved"), true);
        } else if ((state == StreamDeviceWorkingState(3) || state == StreamDeviceWorkingState(4)) && noDialog) {
            setToastShown(QStringLiteral("cameraException"), true);
        }
    } else if (type == StreamDeviceTypeMicrophone) {
        if (state == StreamDeviceWorkingState(1) && (cameraCapture_ || screenCapture_)
            && deviceId == devices->currentMicrophoneId()) {
            microphoneChanged = true;
            setToastShown(QStringLiteral("microphoneRemoved"), false);
        } else if (state == StreamDeviceWorkingState(2)) {
            // The camera capture's microphone decides; the screen capture is asked only when there
            // is no camera capture.
            if (cameraCapture_)
                microphoneChanged = cameraCapture_->audioDeviceId() == deviceId;
            else if (screenCapture_)
                microphoneChanged = screenCapture_->audioDeviceId() == deviceId;
            if (devices->microphoneIds().isEmpty() && noDialog)
                setToastShown(QStringLiteral("microphoneRemoved"), true);
        } else if ((state == StreamDeviceWorkingState(3) || state == StreamDeviceWorkingState(4)) && noDialog) {
            setToastShown(QStringLiteral("microphoneException"), true);
        }
    } else if (type == StreamDeviceTypeSpeaker) {
        // The speaker is applied only when the engine's differs from the controller's choice,
        // which avoids a needless switch and unmute.
        if (state == StreamDeviceWorkingState(1) || state == StreamDeviceWorkingState(2)) {
            if (devices->currentSpeakerId() != speakerNow)
                onSpeakerDeviceChanged();
            // Closes the toast whichever speaker the event names, unlike the camera and microphone
            // branches, which require the chosen device.
            if (state == StreamDeviceWorkingState(1))
                setToastShown(QStringLiteral("speakerRemoved"), false);
            else if (devices->speakerIds().isEmpty() && noDialog)
                setToastShown(QStringLiteral("speakerRemoved"), true);
        } else if ((state == StreamDeviceWorkingState(3) || state == StreamDeviceWorkingState(4)) && noDialog) {
            setToastShown(QStringLiteral("speakerException"), true);
        }
    }
    // One call covers a camera and a microphone that changed together. The unmute follows only a
    // microphone change, so switching cameras never lifts a mute the user set.
    if (cameraChanged || microphoneChanged) {
        onInputDeviceChanged();
        if (microphoneChanged)
            devices->unmuteCurrentMicrophone();
    }
    // A camera switch needs a restart unless the engine follows the switch itself (only "km");
    // a list refresh needs one where the capture does not survive it ("agora", "trtc").
    const bool restart = (cameraChanged && !StreamContext::restoresCaptureOnCameraRemoved())
                         || (state == StreamDeviceWorkingState(5) && !StreamContext::restoresCaptureOnDeviceChange());
    // Runs after onInputDeviceChanged, so the restart comes once the new device was passed on. A
    // camera the user turned off stays off. A list refresh can lead here with cameraChanged still
    // false.
    if (cameraCapture_ && restart && devices->isCameraOn()) {
        cameraCapture_->enablePreview(false);
        cameraCapture_->enableVideo(false);
        cameraCapture_->enablePreview(true);
        cameraCapture_->enableVideo(true);
    }
}

// Closes the exception toasts that onStreamDeviceStateChanged opens, once the user's own stream
// reports a normal status. Other users' streams and other statuses are ignored.
void ClassBoard::onStreamDeviceStatusChanged(QString userId, StreamType type, StreamDeviceStatus status)
{
    const User *user = currentUser();
    if (!user || user->getId() != userId || status != StreamDeviceStatusNormal)
        return;
    if (type == StreamTypeVideo)
        setToastShown(QStringLiteral("cameraException"), false);
    else if (type == StreamTypeAudio)
        setToastShown(QStringLiteral("microphoneException"), false);
}

// Opens or closes a toast with an unmute button. The action is found by its key, so repeated mute
// signals reuse one button. The slot arrives as a SLOT() string that Qt resolves by name at run
// time: renaming the slot in DeviceController still compiles but breaks the button.
void ClassBoard::setMuteToastShown(const QString &actionKey, const QString &textKey, bool shown, const char *unmuteSlot)
{
    ToastTipManager *toasts = ToastTipManager::instance();
    if (!shown) {
        toasts->closeToastByKey(actionKey);
        return;
    }
    ManualToastAction *action = toasts->findToast(actionKey);
    if (!action) {
        action = toasts->manualToastAction(actionKey, uiText("unmuteDevice"));
        // Connected only when the action is new; connecting a found one again would call the
        // unmute slot twice per click.
        if (DeviceController *devices = classController_ ? classController_->getDeviceController() : nullptr)
            connect(action, SIGNAL(signal_doAction(ManualToastAction *)), devices, unmuteSlot);
    }
    toasts->makeToast(ManualToast, textKey, 0, action);
}

// Shows the mute toast only while the class status is 1 or 2. In any other status the toast is
// closed, even when the microphone has just been muted.
void ClassBoard::onMicrophoneMuteChanged(bool muted)
{
    // Logged on the first call and whenever the value turns.
    static int calls = 0;
    // Function statics outlive the board, so a later board logs its first call only if the value
    // differs from the last one logged.
    static bool lastLogged = false;
    if (calls++ == 0 || lastLogged != muted) {
        qDebug() << "ClassBoard::onMicrophoneMuteChanged:" << muted;
        lastLogged = muted;
    }
    const int status = getCurrentClassStatus();
    if (status != 1 && status != 2) {
        ToastTipManager::instance()->closeToastByKey(QStringLiteral("micDeviceMuteAction"));
        return;
    }
    setMuteToastShown(QStringLiteral("micDeviceMuteAction"), QStringLiteral("microphoneIsMuted"), muted,
                      SLOT(unmuteCurrentMicrophone()));
}

// Unlike the microphone's, this toast does not depend on the class status.
void ClassBoard::onSpeakerMuteChanged(bool muted)
{
    qDebug() << "ClassBoard::onSpeakerMuteChanged:" << muted;
    setMuteToastShown(QStringLiteral("speakerDeviceMuteAction"), QStringLiteral("speakerIsMuted"), muted,
                      SLOT(unmuteCurrentSpeaker()));
}

// Has a key of its own, so this toast opens and closes independently of the speaker's.
void ClassBoard::onAppAudioMuteChanged(bool muted)
{
    qDebug() << "ClassBoard::onAppAudioMuteChanged:" << muted;
    setMuteToastShown(QStringLiteral("appAudioMuteAction"), QStringLiteral("appAudioIsMuted"), muted,
                      SLOT(unmuteAppAudio()));
}

// Hands the controller's chosen speaker to the engine, an empty id included, and then unmutes it.
// It only ever closes the removed toast; opening it is left to onStreamDeviceStateChanged, which
// also calls this directly.
void ClassBoard::onSpeakerDeviceChanged()
{
    DeviceController *devices = classController_ ? classController_->getDeviceController() : nullptr;
    if (!devices)
        return;
    const QString speaker = devices->currentSpeakerId();
    qDebug().noquote() << "ClassBoard::onSpeakerDeviceChanged: speakerId=" + speaker;
    StreamContext::setCurrentSpeaker(speaker);
    devices->unmuteCurrentSpeaker();
    if (!speaker.isEmpty())
        setToastShown(QStringLiteral("speakerRemoved"), false);
}

// Accepts at once when the user is already in the settings dialog, rejects when another modal
// dialog is open, and otherwise asks the user. The ids are taken by value because they are used
// after the prompt's nested event loop, when the sender's strings may be gone.
void ClassBoard::onRemoteDeviceCheckRequest(QString userId, QString userType)
{
    qDebug().noquote() << "ClassBoard::onRemoteDeviceCheckRequest: userId=" + loggedMessage(userId) + ",userType=" +
                              loggedMessage(userType);
    RemoteDeviceCheckSession *remote = RemoteDeviceCheckSession::instance();
    if (!remote)
        return;
    if (deviceSettingsDialog_) {
        qDebug() << "--accept, the user is tesing device";
        remote->acceptCheck(userId, userType);
        // The step test the user runs hands its controls to the assistant.
        auto *stepTest = qobject_cast<StepDeviceTestDialog *>(deviceSettingsDialog_.data());
        // A repeated request finds the test already under an assistant's control, so the toast and
        // the hand-over happen once.
        if (stepTest && !stepTest->isControlledByAssistant()) {
            autoToast("deviceCheckByRemoteAssistant");
            stepTest->attachRemoteAssistant();
        }
        return;
    }
    // One prompt at a time: a request that arrives while it is open is not answered here.
    if (remoteCheckPrompt_)
        return;
    MainWindow *window = MainWindow::instance();
    // Rejected rather than stacked on top of another modal dialog.
    if (window && !window->hasNoModalDialog()) {
        remote->rejectCheck(userId);
        return;
    }
    auto *prompt = new ConfirmDialog(this, ConfirmDialog::InquiryKind, true);
    // Stored before exec, so that onRemoteDeviceCheckClosed can close the prompt and a further
    // request can see it.
    remoteCheckPrompt_ = prompt;
    prompt->setText(uiText("remoteCheckDeviceRequestPrompt"));
    prompt->setOkButtonText(uiText("agree"));
    prompt->setCancelButtonText(uiText("reject"));
    // The prompt goes with the board when its page is deleted while it is open: no answer then.
    const QPointer<ClassBoard> self = this;
    prompt->exec();
    if (!self)
        return;
    // The answer must be read before the prompt is deleted.
    const bool accepted = prompt->isOk();
    delete prompt;
    remoteCheckPrompt_ = nullptr;
    qDebug() << "--accept" << accepted;
    if (accepted) {
        // The acceptance goes out first, because showDeviceTestDialog blocks until the user closes
        // the dialog and the assistant would wait that long. The board may be gone after that
        // call, so no member may be used behind it.
        remote->acceptCheck(userId, userType);
        showDeviceTestDialog(true);
    } else {
        remote->rejectCheck(userId);
    }
}

// With the prompt still open the request was withdrawn, so the prompt is closed; otherwise the
// user is told that the check has ended.
void ClassBoard::onRemoteDeviceCheckClosed(QString userId)
{
    qDebug().noquote() << "ClassBoard::onRemoteDeviceCheckClosed:" + loggedMessage(userId);
    if (remoteCheckPrompt_) {
        // The property is unset, hence false, at first and is set before close, so a second signal
        // neither closes nor toasts again. The pointer is cleared by onRemoteDeviceCheckRequest
        // once exec returns.
        if (!remoteCheckPrompt_->property("closed").toBool()) {
            remoteCheckPrompt_->setProperty("closed", true);
            remoteCheckPrompt_->close();
            autoToast("remoteCheckDeviceRequestStop");
        }
        return;
    }
    RemoteDeviceCheckSession *remote = RemoteDeviceCheckSession::instance();
    // The text depends on whether the session still has a remote controller at this moment.
    if (remote && remote->remoteController())
        autoToast("remoteUserCloseCheckDevice");
    else
        autoToast("remoteCheckDeviceClosed");
}
