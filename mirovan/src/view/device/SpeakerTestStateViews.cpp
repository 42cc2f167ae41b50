/*
 * Lets the user judge a speaker by ear while a slider and the system volume are kept in step both
 * ways. Slider moves go to the system, or to the remote controller in remote mode, and a timer
 * brings outside volume changes back to the slider. The test sound starts from the play button
 * where the platform allows that, otherwise together with the page, and it follows a change of
 * speaker while it plays. Writes to the slider made by the code itself must not run the handler
 * for user moves, so connections are made late or taken off around them.
 */
#include "view/device/SpeakerTestStateViews.h"

#include "ClientContext.h"
#include "adapter/streamcontext/StreamContext.h"
#include "controller/devicecontroller/DeviceController.h"
#include "setup/AssistantDeviceCheckController.h"
#include "setup/RemoteDeviceCheckSession.h"
#include "setup/RemoteDeviceController.h"
#include "view/device/DeviceTestPieces.h"
#include "view/device/StepDeviceTestDialog.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QSlider>
#include <QTimer>
#include <QTimerEvent>
#include <QVBoxLayout>

namespace {

constexpr int kVolumePeriodMs = 500;
constexpr int kFrameMs = 200;

AssistantDeviceCheckController *assistant()
{
    // A missing session and a session without an assistant both give null, which the callers read
    // as nobody driving this client.
    RemoteDeviceCheckSession *session = RemoteDeviceCheckSession::instance();
    return session ? session->assistantController() : nullptr;
}

void setRuntimeVolume(int volume)
{
    if (ClientContext *client = ClientContext::instance())
        client->setRuntimeValue(QStringLiteral("systemVolume"), QString::number(volume));
}

} // namespace

SpeakerPlayButton::SpeakerPlayButton(QWidget *parent) : QLabel(parent)
{
    setStyleSheet(QStringLiteral("background-color:#5280FB; border:none; border-radius:8px;"));
    setAlignment(Qt::AlignCenter);
    showPicture(QStringLiteral(":/icon/images/speakerPlayIcon.png"));
    animationTimer = new QTimer(this);
    connect(animationTimer, &QTimer::timeout, this, &SpeakerPlayButton::onTimeout);
}

void SpeakerPlayButton::showPicture(const QString &path)
{
    setPixmap(QPixmap(path));
}

void SpeakerPlayButton::startPlaying()
{
    // Nothing in this class sets playing back to false, so the animation loops until the button is
    // destroyed and a repeated call must not reset the frame.
    if (playing)
        return;
    playing = true;
    levelFrame = 1;
    showPicture(QStringLiteral(":/icon/images/speakerPlayLevelIcon%1.png").arg(levelFrame));
    animationTimer->start(kFrameMs);
}

void SpeakerPlayButton::onTimeout()
{
    // The frames run 1, 2, 3 and back to 1, since 3 % 3 + 1 is 1.
    levelFrame = levelFrame % 3 + 1;
    showPicture(QStringLiteral(":/icon/images/speakerPlayLevelIcon%1.png").arg(levelFrame));
}

void SpeakerPlayButton::mouseReleaseEvent(QMouseEvent *event)
{
    QLabel::mouseReleaseEvent(event);
    // QLabel has no click signal, so the release of the left button is turned into one.
    if (event->button() == Qt::LeftButton)
        emit released();
}

SpeakerTestNormalStateView::SpeakerTestNormalStateView(StepDeviceTestDialog *owner) : DeviceTestNormalStateView(owner)
{
    m_deviceType = 3;
}

SpeakerTestNormalStateView::~SpeakerTestNormalStateView()
{
    if (volumeTimerId >= 0)
        killTimer(volumeTimerId);
    StreamContext::testSpeaker(QString(), QString());
}

void SpeakerTestNormalStateView::setupCoreView()
{
    DeviceTestNormalStateView::setupCoreView();
    titleLabel->setText(text("currentSpeaker"));
    QHBoxLayout *row = addTestRow();
    QString picture;
    // Where the sound cannot be started on demand, playButton stays null, and that null later
    // stands for a sound that plays by itself.
    if (StreamContext::canTestSpeaker()) {
        playButton = new SpeakerPlayButton;
        playButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        playButton->setFixedSize(80, 80);
        row->addWidget(playButton, 0, Qt::AlignVCenter);
    } else {
        picture = QStringLiteral("image: url(':/icon/images/icon_speaker_large_hint')");
    }
    QVBoxLayout *column = addPictureAndColumn(row, picture);
    addQuestion(column, playButton ? "speakerStateQuestion" : "speakerStateQuestion2", QSizePolicy::Fixed);
    volumeSlider = devicetestpieces::addVolumeRow(column, this, "speaker");

    DeviceController *devices = controller();
    const bool remoteMode = owner->isRemoteMode();
    auto *remote = qobject_cast<RemoteDeviceController *>(devices);
    if (remoteMode) {
        volumeSlider->setValue(remote ? remote->speakerVolume() : 0);
        // One command when the handle is released, not one per step.
        volumeSlider->setTracking(false);
    } else {
        volumeSlider->setValue(StreamContext::getSystemVolume());
    }
    // The slider already has its start value here, so setting it is not taken for a user's move.
    // With an assistant the user's handler is left unconnected.
    if (assistant())
        disableDeviceChoice();
    else
        connect(volumeSlider, &QSlider::valueChanged, this, &SpeakerTestNormalStateView::onSpeakerVolumeChanged);
    reloadOptions();
    connect(this, &DeviceTestNormalStateView::signal_optionChanged, this, &SpeakerTestNormalStateView::onSpeakerChanged);
    connect(devices, &DeviceController::signal_deviceStateChanged, this, &SpeakerTestNormalStateView::onDeviceStateChanged);
    // In remote mode the volume and the sound belong to the other user, so there is no local
    // playback and no polling, and volumeTimerId stays -1.
    if (remoteMode)
        return;
    if (playButton) {
        connect(playButton, &SpeakerPlayButton::released, this, &SpeakerTestNormalStateView::onTestSpeaker);
    } else {
        StreamContext::setCurrentSpeaker(devices->currentSpeakerId());
        StreamContext::testSpeaker(devices->currentSpeakerId(), DeviceController::speakerTestAudioFile());
    }
    volumeTimerId = startTimer(kVolumePeriodMs, Qt::CoarseTimer);
}

void SpeakerTestNormalStateView::disableDeviceChoice()
{
    DeviceTestNormalStateView::disableDeviceChoice();
    if (!volumeSlider)
        return;
    volumeSlider->setEnabled(false);
    // onVolumeChangedByRemote sets the system volume itself and then moves the slider; a handler
    // still connected would set it a second time.
    disconnect(volumeSlider, &QSlider::valueChanged, this, &SpeakerTestNormalStateView::onSpeakerVolumeChanged);
    // The dialog locks a page again after setupCoreView has done so, and the unique connection
    // keeps one volume signal from being handled twice.
    if (AssistantDeviceCheckController *driver = assistant())
        connect(driver, &AssistantDeviceCheckController::signal_speakerVolumeChanged, this,
                &SpeakerTestNormalStateView::onVolumeChangedByRemote, Qt::UniqueConnection);
}

bool SpeakerTestNormalStateView::offerOtherDevice()
{
    const bool offered = DeviceTestNormalStateView::offerOtherDevice();
    if (offered)
        showDeviceChangePopup(QStringLiteral("speaker"));
    return offered;
}

void SpeakerTestNormalStateView::followSound(const QString &speakerId)
{
    if (owner->isRemoteMode())
        return;
    // With a button the sound moves only after it has been pressed; before that, a change of
    // speaker starts nothing.
    if (!playButton || playButton->isPlaying())
        StreamContext::testSpeaker(speakerId, DeviceController::speakerTestAudioFile());
}

void SpeakerTestNormalStateView::onSpeakerChanged(QString speakerId)
{
    DeviceController *devices = controller();
    if (!devices)
        return;
    // Choosing the current speaker again must not restart the sound.
    if (speakerId == devices->currentSpeakerId())
        return;
    devices->setCurrentSpeaker(speakerId);
    devices->unmuteCurrentSpeaker();
    followSound(speakerId);
}

void SpeakerTestNormalStateView::onSpeakerVolumeChanged(int volume)
{
    if (owner->isRemoteMode()) {
        if (auto *remote = qobject_cast<RemoteDeviceController *>(controller()))
            remote->changeSpeakerVolume(volume);
        return;
    }
    StreamContext::setSystemVolume(volume);
    setRuntimeVolume(volume);
}

void SpeakerTestNormalStateView::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != volumeTimerId) {
        DeviceTestNormalStateView::timerEvent(event);
        return;
    }
    if (owner->isRemoteMode() || !StreamContext::supportsSystemVolumePolling())
        return;
    const int volume = StreamContext::getSystemVolume();
    if (volume == volumeSlider->value())
        return;
    // With the slider at 30 and the system at 45, setValue(45) would otherwise send 45 back to the
    // system. wasConnected keeps a slider locked for an assistant from getting its handler back.
    const bool wasConnected = disconnect(volumeSlider, &QSlider::valueChanged, this,
                                         &SpeakerTestNormalStateView::onSpeakerVolumeChanged);
    volumeSlider->setValue(volume);
    if (wasConnected)
        connect(volumeSlider, &QSlider::valueChanged, this, &SpeakerTestNormalStateView::onSpeakerVolumeChanged);
}

void SpeakerTestNormalStateView::onDeviceStateChanged(StreamDeviceType type, QString, StreamDeviceWorkingState state)
{
    // Type 0 with state 5 concerns all device kinds, the speaker among them; the dialog reads it
    // the same way.
    if (!(int(type) == 3 || (int(type) == 0 && int(state) == 5)))
        return;
    QString current;
    if (!followDeviceChange(state, &current))
        return;
    followSound(current);
    // This stays the last step: on an empty id the dialog's handler can replace the page, which
    // deletes this object.
    emit signal_optionChanged(current);
}

void SpeakerTestNormalStateView::onVolumeChangedByRemote(QString speakerId, int volume)
{
    // A volume meant for a speaker that is no longer current is dropped, so a late message does
    // not change another device.
    if (!controller() || speakerId != controller()->currentSpeakerId())
        return;
    StreamContext::setSystemVolume(volume);
    setRuntimeVolume(volume);
    volumeSlider->setValue(volume);
}

void SpeakerTestNormalStateView::onTestSpeaker()
{
    // The sound is started at most once per page; later changes of speaker are carried by
    // followSound.
    if (playButton->isPlaying() || !controller())
        return;
    const QString speaker = controller()->currentSpeakerId();
    StreamContext::setCurrentSpeaker(speaker);
    StreamContext::testSpeaker(speaker, DeviceController::speakerTestAudioFile());
    playButton->startPlaying();
}

void SpeakerTestExceptionStateView::setupCoreView()
{
    DeviceTestExceptionStateView::setupCoreView();
    setupKind(3, "image:url(':/icon/images/icon_speaker_exception_large_hint');",
              "speakerExceptionNegativeEffectHint", "speakerNotFoundNegativeEffectHint", QStringLiteral("speaker"));
}
