/*
 * Runs the live microphone test page and fills in the microphone's exception page. The level bar
 * is fed in one of two ways: locally a timer polls StreamContext, while in remote mode the remote
 * controller's signal delivers the level. A choice in the combo box reaches onMicrophoneChanged,
 * which switches the controller and then restarts the local test on the new id. Device events
 * refill the list first and go on only if the selection changed. The destructor ends what setup
 * began.
 */
#include "view/device/MicrophoneTestStateViews.h"

#include "ClientContext.h"
#include "adapter/captureadapter/CaptureAdapter.h"
#include "adapter/imsession/streamsession/StreamSession.h"
#include "adapter/streamcontext/StreamContext.h"
#include "controller/devicecontroller/DeviceController.h"
#include "model/ClassEntry.h"
#include "setup/RemoteDeviceCheckSession.h"
#include "setup/RemoteDeviceController.h"
#include "view/device/DeviceTestPieces.h"
#include "view/device/StepDeviceTestDialog.h"
#include "setup/VolumeIndication.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimerEvent>
#include <QVBoxLayout>

namespace {

// The level bar is refreshed twice a second.
constexpr int kLevelPeriodMs = 500;

bool checkedByAssistant()
{
    RemoteDeviceCheckSession *session = RemoteDeviceCheckSession::instance();
    return session && session->assistantController();
}

bool inExperienceLesson()
{
    const ClassEntry *entry = ClientContext::instance() ? ClientContext::instance()->getCurrentClass() : nullptr;
    return entry && entry->isExperienceLesson();
}

} // namespace

MicrophoneTestNormalStateView::MicrophoneTestNormalStateView(StepDeviceTestDialog *owner)
    : DeviceTestNormalStateView(owner)
{
    // reloadOptions and followDeviceChange read this, so it has to be set before setupCoreView
    // runs.
    m_deviceType = 2;
}

// timerId is negative unless a local test started the timer. The testInputDevices call is made in
// remote mode too, although setup starts no local test there.
MicrophoneTestNormalStateView::~MicrophoneTestNormalStateView()
{
    if (timerId >= 0)
        killTimer(timerId);
    if (inExperienceLesson())
        enableSendStreamForAgora(false);
    StreamContext::testInputDevices(QString(), QString(), nullptr);
}

void MicrophoneTestNormalStateView::setupCoreView()
{
    DeviceTestNormalStateView::setupCoreView();
    titleLabel->setText(text("currentMicrophone"));
    QVBoxLayout *column =
        addPictureAndColumn(addTestRow(), QStringLiteral("image: url(':/icon/images/icon_microphone_large_hint')"));
    addQuestion(column, "microphoneStateQuestion", QSizePolicy::Preferred);
    volumeIndication = devicetestpieces::addLevelRow(column, this);
    // Filled before signal_optionChanged is connected, so the initial selection does not count as
    // a change of microphone.
    reloadOptions();
    connect(this, &DeviceTestNormalStateView::signal_optionChanged, this,
            &MicrophoneTestNormalStateView::onMicrophoneChanged);
    DeviceController *devices = controller();
    connect(devices, &DeviceController::signal_deviceStateChanged, this,
            &MicrophoneTestNormalStateView::onDeviceStateChanged);
    if (owner->isRemoteMode()) {
        // If the controller is of another type, nothing is connected and the bar stays at 0.
        if (auto *remote = qobject_cast<RemoteDeviceController *>(devices))
            connect(remote, &RemoteDeviceController::signal_remoteVolumeChanged, this,
                    &MicrophoneTestNormalStateView::onRemoteMicVolumeChanged);
    } else {
        StreamContext::testInputDevices(devices->currentMicrophoneId(), QString(), nullptr);
        qDebug().noquote() << "micsound:setcurrent mic id:" + devices->currentMicrophoneId()
                                  + ",and start update volume timer";
        timerId = startTimer(kLevelPeriodMs, Qt::CoarseTimer);
    }
    if (checkedByAssistant())
        disableDeviceChoice();
    if (inExperienceLesson())
        enableSendStreamForAgora(true);
}

// Compares the exact class name, so a subclass of that adapter with its own meta-object would not
// match. With another adapter or no session, nothing is sent.
void MicrophoneTestNormalStateView::enableSendStreamForAgora(bool enable)
{
    CaptureAdapter *capture = StreamContext::createCameraCaptureAdapter();
    if (capture && QLatin1String(capture->metaObject()->className()) == QLatin1String("AgoraCameraCaptureAdapter")) {
        if (StreamSession *session = StreamSession::instance())
            emit session->signal_enableSendStream(enable);
    }
}

bool MicrophoneTestNormalStateView::offerOtherDevice()
{
    const bool offered = DeviceTestNormalStateView::offerOtherDevice();
    if (offered)
        showDeviceChangePopup(QStringLiteral("microphone"));
    return offered;
}

// Other timers of this object are passed on to the base class.
void MicrophoneTestNormalStateView::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != timerId) {
        DeviceTestNormalStateView::timerEvent(event);
        return;
    }
    if (owner->isRemoteMode())
        return;
    DeviceController *devices = controller();
    if (!devices)
        return;
    // With the microphone off the bar drops to 0 instead of holding its last level.
    volumeIndication->setLevel(devices->isMicrophoneOn() ? StreamContext::getCaptureSoundLevel() : 0);
}

// An id the controller already uses is ignored, which also ends the echo when onDeviceStateChanged
// emits the signal this slot listens to. The microphone is set before unmuting, because
// unmuteCurrentMicrophone acts on the current one.
void MicrophoneTestNormalStateView::onMicrophoneChanged(QString micId)
{
    qDebug().noquote() << "micsound:MicrophoneTestNormalStateView::onMicrophoneChanged:" + micId;
    DeviceController *devices = controller();
    if (!devices)
        return;
    if (micId == devices->currentMicrophoneId())
        return;
    devices->setCurrentMicrophone(micId);
    devices->unmuteCurrentMicrophone();
    if (!owner->isRemoteMode())
        StreamContext::testInputDevices(micId, QString(), nullptr);
}

void MicrophoneTestNormalStateView::onDeviceStateChanged(StreamDeviceType type, QString deviceId,
                                                         StreamDeviceWorkingState state)
{
    qDebug().noquote() << "micsound:MicrophoneTestNormalStateView::onDeviceStateChanged:deviceType:"
                              + QString::number(type) + ",deviceId:" + deviceId + ",state:" + QString::number(state);
    if (!(int(type) == 2 || (int(type) == 0 && int(state) == 5)))
        return;
    QString current;
    if (!followDeviceChange(state, &current))
        return;
    // The local test is restarted here because onMicrophoneChanged returns early when the
    // controller has already moved to this id.
    if (!owner->isRemoteMode())
        StreamContext::testInputDevices(current, QString(), nullptr);
    emit signal_optionChanged(current);
}

void MicrophoneTestNormalStateView::onRemoteMicVolumeChanged(int level)
{
    if (volumeIndication)
        volumeIndication->setLevel(level);
}

void MicrophoneTestExceptionStateView::setupCoreView()
{
    // The base builds the labels and list that setupKind writes to, so it comes first.
    DeviceTestExceptionStateView::setupCoreView();
    setupKind(2, "image:url(':/icon/images/icon_mic_exception_large_hint');", "micExceptionNegativeEffectHint",
              "micNotFoundNegativeEffectHint", QStringLiteral("mic"));
}
