/*
 * Runs the one-page device test as a modal dialog. initView builds a section for each kind that is
 * both used and supported; showing the dialog then starts the test, which fills the lists and
 * starts the input test and the level timer. From there the user's choices go to the controller
 * and on to StreamContext, while signals of the controller and the hub refresh the same widgets.
 * Widgets of absent sections stay null, so the handlers check for them. loadOptions and showVolume
 * cut the change signal while they write, and exec cleans up at the end.
 */
#include "view/device/DeviceTestDialog.h"

#include "ClientContext.h"
#include "adapter/streamcontext/StreamContext.h"
#include "adapter/streamcontext/StreamContextSignal.h"
#include "controller/devicecontroller/DeviceController.h"
#include "logtext/LoggedMessage.h"
#include "utils/sysinfo/SystemInfoManager.h"
#include "utils/uisettings/UISettings.h"
#include "utils/utility/Utility.h"
#include "view/MainWindow.h"
#include "view/device/DeviceSelectWidget.h"
#include "view/device/DeviceTestPieces.h"
#include "setup/VolumeIndication.h"
#include "view/dialog/background/BackgroundDialog.h"
#include "view/headview/DragBase.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QMovie>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QTimerEvent>
#include <QVBoxLayout>

namespace {

constexpr int kShadow = 7;
constexpr int kLevelPeriodMs = 500;

QString text(const char *key)
{
    return UISettings::instance()->getString(QLatin1String(key));
}

// The layout installs itself on the owner, so the owner must not have a layout yet.
QHBoxLayout *flatRow(QWidget *owner)
{
    auto *row = new QHBoxLayout(owner);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    return row;
}

} // namespace

// Prepares the frame, the backdrop and the controller's signals, but no device widgets. The
// signals are connected before initView has run, which is one more reason why their slots check
// the section's widget for null.
DeviceTestDialog::DeviceTestDialog(DeviceController *controller, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), deviceController(controller)
{
    setObjectName(QStringLiteral("deviceTestDialog"));
    resize(400, 200);
    contentLayout = devicetestpieces::innerColumn(this);
    setStyleSheet(readTextFile(QStringLiteral(":/qss/scripts/device_test_dialog.qss")));
    background = new BackgroundDialog(this);
    updateBackgroundGeometry();
    // The shared window drag helper stands in for own mouse handlers; moveEvent takes the backdrop along.
    new DragBase(this);
    connect(controller, &DeviceController::signal_audioMuted, this, &DeviceTestDialog::onAudioMutedChanged);
    connect(controller, &DeviceController::signal_videoMuted, this, &DeviceTestDialog::onVideoMutedChanged);
    connect(controller, &DeviceController::signal_deviceStateChanged, this, &DeviceTestDialog::onDeviceStateChanged);
    connect(controller, &DeviceController::signal_deviceError, this, &DeviceTestDialog::onStreamDeviceError);
    connect(controller, &DeviceController::signal_microphoneEnabled, this, &DeviceTestDialog::onMicrophoneEnabled);
    connect(controller, &DeviceController::signal_cameraEnabled, this, &DeviceTestDialog::onCameraEnabled);
}

// Builds the page from top to bottom without reading any device lists; that waits until the dialog
// is shown. It connects the hub's signals as well, so a second call would add a second set of
// widgets and connections.
void DeviceTestDialog::initView()
{
    contentLayout->addSpacing(30);
    auto *title = new QLabel(text("deviceTest"), this);
    title->setObjectName(QStringLiteral("deviceTestTitleLabel"));
    contentLayout->addWidget(title, 0, Qt::AlignHCenter);
    contentLayout->addSpacing(20);
    devicesWidget = new QWidget(this);
    devicesWidget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    contentLayout->addWidget(devicesWidget);
    // devicesWidget must exist by now, because initDeviceViews puts its column on it.
    initDeviceViews(deviceController->usedDeviceTypes());
    contentLayout->addSpacing(20);
    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(30, 0, 30, 0);
    buttons->setSpacing(0);
    auto *ok = new QPushButton(text("ok"), this);
    ok->setObjectName(QStringLiteral("okButton"));
    ok->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    ok->setFixedHeight(40);
    connect(ok, &QPushButton::clicked, this, &DeviceTestDialog::onDeviceSelected);
    auto *recheck = new QPushButton(text("recheckDevices"), this);
    recheck->setObjectName(QStringLiteral("recheckButton"));
    recheck->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    recheck->setFixedHeight(40);
    connect(recheck, &QPushButton::clicked, this, &DeviceTestDialog::onRecheckDevices);
    buttons->addWidget(ok);
    buttons->addSpacing(20);
    buttons->addWidget(recheck);
    contentLayout->addLayout(buttons);
    contentLayout->addSpacing(30);
    StreamContextSignal *hub = StreamContextSignal::instance();
    connect(hub, &StreamContextSignal::signal_speakerMuteChanged, this, &DeviceTestDialog::onSpeakerMuteChanged);
    connect(hub, &StreamContextSignal::signal_microphoneMuteChanged, this, &DeviceTestDialog::onMicrophoneMuteChanged);
    connect(hub, &StreamContextSignal::signal_applicationMuteChanged, this, &DeviceTestDialog::onApplicationMuteChanged);
}

void DeviceTestDialog::initDeviceViews(const QStringList &deviceKinds)
{
    if (deviceKinds.isEmpty())
        return;
    auto *column = new QVBoxLayout(devicesWidget);
    column->setContentsMargins(30, 0, 30, 0);
    column->setSpacing(0);
    bool first = true;
    // Decides whether a kind gets a section and puts a gap of 20 before every section but the
    // first. The flag changes only for an accepted kind: if the camera is listed but not
    // supported, the microphone section becomes the first and gets no gap above it.
    auto section = [&](const char *kind) {
        if (!deviceKinds.contains(QLatin1String(kind)) || !StreamContext::supportsDeviceTestItem(QLatin1String(kind)))
            return false;
        if (!first)
            column->addSpacing(20);
        first = false;
        return true;
    };
    if (section("camera")) {
        cameraSelect = new DeviceSelectWidget(this, QStringLiteral("camera"));
        cameraSelect->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        column->addWidget(cameraSelect);
    }
    if (section("microphone")) {
        microphoneSelect = new DeviceSelectWidget(this, QStringLiteral("microphone"));
        column->addWidget(microphoneSelect);
        column->addSpacing(20);
        volumeIndication = devicetestpieces::addLevelRow(column, this);
    }
    if (section("speaker")) {
        speakerSelect = new DeviceSelectWidget(this, QStringLiteral("speaker"));
        column->addWidget(speakerSelect);
        // The listen row is optional within the speaker section. listenIcon and speakerMovie are
        // created together here, so code that finds speakerMovie set may use listenIcon too.
        if (StreamContext::supportsDeviceTestItem(QStringLiteral("speakerListen"))) {
            column->addSpacing(12);
            auto *listenRow = new QWidget(this);
            listenRow->setFixedHeight(38);
            listenRow->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
            QHBoxLayout *rowLine = flatRow(listenRow);
            auto *listen = new QPushButton(listenRow);
            // The button has no text of its own; the caption and the icon are labels laid out
            // inside it. playSpeakerToListen finds the caption by its object name, so the name
            // must stay the same in both places.
            listen->setObjectName(QStringLiteral("listenButton"));
            listen->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
            connect(listen, &QPushButton::clicked, this, &DeviceTestDialog::playSpeakerToListen);
            rowLine->addWidget(listen);
            QHBoxLayout *inside = flatRow(listen);
            auto *listenText = new QLabel(text("clickToListen"), listen);
            listenText->setObjectName(QStringLiteral("listenButtonText"));
            listenText->setFixedHeight(20);
            listenIcon = new QLabel(listen);
            listenIcon->setObjectName(QStringLiteral("listenIcon"));
            listenIcon->setFixedSize(25, 20);
            inside->addSpacing(10);
            inside->addWidget(listenText, 0, Qt::AlignVCenter);
            inside->addStretch();
            inside->addWidget(listenIcon, 0, Qt::AlignVCenter);
            inside->addSpacing(5);
            column->addWidget(listenRow);
            speakerMovie = new QMovie(QStringLiteral(":/gif/images/gif_speaker_playing.gif"), QByteArray(), this);
            listenIcon->setMovie(speakerMovie);
        }
        column->addSpacing(20);
        volumeSlider = devicetestpieces::addVolumeRow(column, this, "speaker");
    }
}

// Registers the dialog as the main window's modal dialog for as long as the event loop of
// QDialog::exec runs, then undoes that and ends the tests. The refusal happens before anything is
// registered, so it needs no cleanup.
int DeviceTestDialog::exec()
{
    MainWindow *main = MainWindow::instance();
    if (!main || !main->hasNoModalDialog())
        return 0;
    main->setModalDialog(this);
    // Deleted with its parent while open, the dialog takes its level timer with it; the tests it
    // started still stop and the devices still count as checked.
    const QPointer<DeviceTestDialog> self = this;
    // A local copy, because the member cannot be read any more once the dialog itself has been
    // deleted.
    const QPointer<DeviceController> controller = deviceController;
    const int result = QDialog::exec();
    // The id goes back to -1 so that the next showing starts a new timer.
    if (self && timerId >= 0) {
        killTimer(timerId);
        timerId = -1;
    }
    // The main window is asked for again, since it may have gone while the event loop ran.
    if (MainWindow *still = MainWindow::instance()) {
        still->setModalDialog(nullptr);
        StreamContext::stopDeviceTest();
        if (controller)
            controller->setDevicesChecked(true);
    }
    return result;
}

// Keeps the backdrop 7 pixels larger than the dialog on each side and shows it once the dialog is
// visible. A dialog of 400 by 200 at 100, 100 on the screen gets a backdrop of 414 by 214 at 93,
// 93.
void DeviceTestDialog::updateBackgroundGeometry()
{
    if (!background)
        return;
    background->resize(width() + 2 * kShadow, height() + 2 * kShadow);
    background->move(mapToGlobal(QPoint(-kShadow, -kShadow)));
    // A frame without its dialog would be a stray shadow.
    if (!isVisible() || background->isVisible())
        return;
    background->show();
    // The backdrop is opaque inside its shadow: the dialog goes back above the window just shown.
    raise();
}

void DeviceTestDialog::moveEvent(QMoveEvent *event)
{
    QDialog::moveEvent(event);
    updateBackgroundGeometry();
}

void DeviceTestDialog::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    updateBackgroundGeometry();
}

void DeviceTestDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (QWidget *parent = parentWidget()) {
        const QPoint origin = parent->mapToGlobal(QPoint(0, 0));
        // Centres the dialog over the parent in screen coordinates: for a parent 1000 wide at x 50
        // and a dialog 400 wide, x becomes 50 + 300 = 350.
        move(origin.x() + (parent->width() - width()) / 2, origin.y() + (parent->height() - height()) / 2);
    }
    // Needed besides the call in moveEvent: without a parent, or when the position is already
    // right, no move follows that would bring up the backdrop.
    updateBackgroundGeometry();
    // The test starts from the event loop, after the show event has returned, so refreshing the
    // devices does not hold up the showing. With the dialog as context, the call is dropped if the
    // dialog is destroyed first.
    QTimer::singleShot(1, this, [this] { startDeviceTest(); });
}

void DeviceTestDialog::hideEvent(QHideEvent *event)
{
    QDialog::hideEvent(event);
    if (background)
        background->hide();
}

// An unused kind yields an empty id, so the input test is never given a device of a kind the
// controller does not use.
QString DeviceTestDialog::usedMicrophone() const
{
    return deviceController->usesMicrophone() ? deviceController->currentMicrophoneId() : QString();
}

QString DeviceTestDialog::usedCamera() const
{
    return deviceController->usesCamera() ? deviceController->currentCameraId() : QString();
}

// One call covers both inputs, so a change of one device has to pass the other one again. The
// preview becomes null when the controller's widget is not a QFrame.
void DeviceTestDialog::testInputs(const QString &microphoneId, const QString &cameraId)
{
    StreamContext::testInputDevices(microphoneId, cameraId, qobject_cast<QFrame *>(deviceController->testPreviewFrame()));
}

// Refreshing comes first because the lists and current ids shown next are read from the
// controller. The views are filled even when the stream context is not initialized; only the input
// test is left out then.
void DeviceTestDialog::startDeviceTest()
{
    if (!deviceController->isDevicesRefreshed())
        deviceController->refreshDevices();
    updateDeviceViews();
    if (StreamContext::isInitialized())
        testInputs(usedMicrophone(), usedCamera());
    deviceController->restoreAudioDevices();
    // Shown again, the running timer stays: a second one would take its id and never be killed.
    if (timerId < 0)
        timerId = startTimer(kLevelPeriodMs, Qt::CoarseTimer);
}

// Refills one chooser from the controller and selects the current device. The slot is passed in so
// that exactly this connection is cut and made again. That leaves one connection after any number
// of reloads; without the disconnect, a single choice would call the slot once per reload.
void DeviceTestDialog::loadOptions(DeviceSelectWidget *choice, int type, void (DeviceTestDialog::*chosen)(QString))
{
    // Filling the list is never a choice of the user's.
    disconnect(choice, &DeviceSelectWidget::signal_optionChanged, this, chosen);
    const devicetestpieces::DeviceOptions options = devicetestpieces::deviceOptions(deviceController, type);
    choice->setOptions(options.ids, options.names);
    choice->setCurrentOption(options.current);
    connect(choice, &DeviceSelectWidget::signal_optionChanged, this, chosen);
}

void DeviceTestDialog::loadCameraOptions()
{
    loadOptions(cameraSelect, 1, &DeviceTestDialog::onCameraChanged);
}

void DeviceTestDialog::loadMicrophoneOptions()
{
    loadOptions(microphoneSelect, 2, &DeviceTestDialog::onMicrophoneChanged);
}

void DeviceTestDialog::loadSpeakerOptions()
{
    loadOptions(speakerSelect, 3, &DeviceTestDialog::onSpeakerChanged);
}

// This is also where the slider is first connected: until the first call from updateDeviceViews,
// moving it writes no volume.
void DeviceTestDialog::showVolume(int volume)
{
    disconnect(volumeSlider, &QSlider::valueChanged, this, &DeviceTestDialog::onSpeakerVolumeChanged);
    volumeSlider->setValue(volume);
    connect(volumeSlider, &QSlider::valueChanged, this, &DeviceTestDialog::onSpeakerVolumeChanged);
}

// Brings every section that exists in line with the controller. The speaker has no muted or
// enabled state here, so its warning is simply cleared and its slider set to the system volume.
void DeviceTestDialog::updateDeviceViews()
{
    if (cameraSelect) {
        loadCameraOptions();
        cameraSelect->setDeviceState(deviceController->isVideoMuted(QString()), deviceController->isCameraEnabled());
        if (deviceController->cameraStatus() == 4)
            cameraSelect->showError(text("cameraOpenFail"));
    }
    if (microphoneSelect) {
        loadMicrophoneOptions();
        microphoneSelect->setDeviceState(deviceController->isAudioMuted(QString()),
                                         deviceController->isMicrophoneEnabled());
    }
    if (speakerSelect) {
        loadSpeakerOptions();
        speakerSelect->showError(QString());
        if (volumeSlider)
            showVolume(StreamContext::getSystemVolume());
    }
}

// Having no camera at all takes precedence over the status. With at least one camera, status 4
// shows the open failure and any other status clears the warning.
void DeviceTestDialog::updateCameraError()
{
    if (!cameraSelect)
        return;
    if (deviceController->cameraCount() > 0)
        cameraSelect->showError(deviceController->cameraStatus() == 4 ? text("cameraOpenFail") : QString());
    else
        cameraSelect->showError(text("cameraRemoved"));
}

void DeviceTestDialog::updateMicrophoneError()
{
    if (microphoneSelect)
        microphoneSelect->showError(deviceController->microphoneCount() == 0 ? text("microphoneRemoved") : QString());
}

void DeviceTestDialog::updateSpeakerError()
{
    if (speakerSelect)
        speakerSelect->showError(deviceController->speakerCount() == 0 ? text("speakerRemoved") : QString());
}

// Toggles the test sound. The listening flag decides the direction and also tells the speaker
// handlers whether a change of device has to restart the sound.
void DeviceTestDialog::playSpeakerToListen()
{
    qDebug() << "DeviceTestDialog::playSpeakerToListent";
    if (!deviceController->usesSpeaker())
        return;
    auto *label = findChild<QLabel *>(QStringLiteral("listenButtonText"));
    if (listening) {
        // Empty arguments take the place of a speaker and a file when the sound is to end.
        StreamContext::testSpeaker(QString(), QString());
        listening = false;
        if (label)
            label->setText(text("clickToListen"));
        // The movie is taken off the label before the still icon is set by style sheet; starting
        // does the reverse and clears the style sheet first. This way only one of the two is in
        // use at a time.
        if (speakerMovie && speakerMovie->state() == QMovie::Running) {
            speakerMovie->stop();
            listenIcon->setMovie(nullptr);
            listenIcon->setStyleSheet(QStringLiteral("image: url(':/icon/images/icon_listen');"));
        }
        return;
    }
    // Both mutes are lifted before playing, as the test sound could otherwise stay inaudible on a
    // working speaker.
    deviceController->unmuteCurrentSpeaker();
    deviceController->unmuteAppAudio();
    StreamContext::testSpeaker(deviceController->currentSpeakerId(), DeviceController::speakerTestAudioFile());
    listening = true;
    if (label)
        label->setText(text("clickToStopListen"));
    if (speakerMovie && speakerMovie->state() != QMovie::Running) {
        listenIcon->setStyleSheet(QStringLiteral("image:url('');"));
        listenIcon->setMovie(speakerMovie);
        speakerMovie->start();
    }
    // Through the slider's connection: a volume that differs is written and kept as "systemVolume".
    if (volumeSlider)
        volumeSlider->setValue(StreamContext::getSystemVolume());
}

void DeviceTestDialog::timerEvent(QTimerEvent *event)
{
    // Timers of the base class arrive here too and must be passed on.
    if (event->timerId() != timerId) {
        QDialog::timerEvent(event);
        return;
    }
    // With the microphone off, the bar is set to zero instead of keeping its last level.
    if (volumeIndication)
        volumeIndication->setLevel(deviceController->isMicrophoneOn() ? StreamContext::getCaptureSoundLevel() : 0);
    // Following the system volume is the context's polling capability, not its volume control.
    if (volumeSlider && StreamContext::supportsSystemVolumePolling()) {
        const int volume = StreamContext::getSystemVolume();
        // Goes through showVolume so that a change made outside is only displayed: if the slider
        // is at 40 and the system reports 55, the slider moves to 55 and nothing is written back.
        if (volume != volumeSlider->value())
            showVolume(volume);
    }
}

// Reached when the user moves the slider and when playSpeakerToListen sets it to a different
// value.
void DeviceTestDialog::onSpeakerVolumeChanged(int volume)
{
    StreamContext::setSystemVolume(volume);
    if (ClientContext *client = ClientContext::instance())
        client->setRuntimeValue(QStringLiteral("systemVolume"), QString::number(volume));
}

// Picking the current camera again returns early, so it does not restart the input test.
void DeviceTestDialog::onCameraChanged(QString cameraId)
{
    if (cameraId == deviceController->currentCameraId())
        return;
    deviceController->setCurrentCamera(cameraId);
    // The status is read after the switch; a warning left by the previous camera is cleared unless
    // the status is 4.
    if (cameraSelect)
        cameraSelect->showError(deviceController->cameraStatus() == 4 ? text("cameraOpenFail") : QString());
    testInputs(usedMicrophone(), cameraId);
}

void DeviceTestDialog::onMicrophoneChanged(QString micId)
{
    if (micId == deviceController->currentMicrophoneId())
        return;
    deviceController->setCurrentMicrophone(micId);
    // A newly chosen microphone is unmuted before the test restarts, so that a mute does not keep
    // its level from showing.
    deviceController->unmuteCurrentMicrophone();
    testInputs(micId, usedCamera());
}

void DeviceTestDialog::onSpeakerChanged(QString speakerId)
{
    if (speakerId == deviceController->currentSpeakerId())
        return;
    deviceController->setCurrentSpeaker(speakerId);
    deviceController->unmuteCurrentSpeaker();
    // The sound moves to the new speaker only if it is playing already and no stream room has been
    // entered; choosing a speaker never starts it.
    if (!deviceController->isStreamRoomEntered() && listening)
        StreamContext::testSpeaker(speakerId, DeviceController::speakerTestAudioFile());
}

// Types 1 to 3 concern a single kind, and type 0 counts only with state 5, which reloads
// everything. States 1 and 2 refill the list of the kind; other states only refresh its warning.
// The device id is ignored, because the controller is asked for the current one.
void DeviceTestDialog::onDeviceStateChanged(StreamDeviceType type, QString, StreamDeviceWorkingState state)
{
    const bool listChanged = state == StreamDeviceWorkingState(1) || state == StreamDeviceWorkingState(2);
    switch (int(type)) {
    case 1:
        if (cameraSelect) {
            // Must be read before the reload, which selects the controller's current device. If
            // the box showed A and the controller has moved to B, the comparison below sees the
            // difference and restarts the test on B; with an unchanged device the running test is
            // left alone.
            const QString before = cameraSelect->currentOption();
            if (listChanged)
                loadCameraOptions();
            updateCameraError();
            if (deviceController->currentCameraId() != before)
                testInputs(usedMicrophone(), deviceController->currentCameraId());
        }
        break;
    case 2:
        if (microphoneSelect) {
            const QString before = microphoneSelect->currentOption();
            if (listChanged)
                loadMicrophoneOptions();
            updateMicrophoneError();
            if (deviceController->currentMicrophoneId() != before)
                testInputs(deviceController->currentMicrophoneId(), usedCamera());
        }
        break;
    case 3:
        if (speakerSelect) {
            const QString before = speakerSelect->currentOption();
            if (listChanged)
                loadSpeakerOptions();
            updateSpeakerError();
            // Unlike the inputs, the speaker is tested only on request, so a new device restarts
            // the sound only while listening.
            if (deviceController->currentSpeakerId() != before && listening)
                StreamContext::testSpeaker(deviceController->currentSpeakerId(), DeviceController::speakerTestAudioFile());
        }
        break;
    case 0:
        if (int(state) != 5)
            break;
        if (cameraSelect) {
            loadCameraOptions();
            updateCameraError();
        }
        if (microphoneSelect) {
            loadMicrophoneOptions();
            updateMicrophoneError();
        }
        if (speakerSelect) {
            loadSpeakerOptions();
            updateSpeakerError();
        }
        // Here the tests restart without comparing ids.
        if (deviceController->usesMicrophone() || deviceController->usesCamera())
            testInputs(usedMicrophone(), usedCamera());
        if (deviceController->usesSpeaker() && listening)
            StreamContext::testSpeaker(deviceController->currentSpeakerId(), DeviceController::speakerTestAudioFile());
        break;
    default:
        break;
    }
}

// The signal carries only the muted half of the state, so the enabled half is read from the
// controller. The three slots after this one work the same way, each asking for the half it was
// not given.
void DeviceTestDialog::onVideoMutedChanged(bool muted)
{
    if (cameraSelect)
        cameraSelect->setDeviceState(muted, deviceController->isCameraEnabled());
}

void DeviceTestDialog::onAudioMutedChanged(bool muted)
{
    if (microphoneSelect)
        microphoneSelect->setDeviceState(muted, deviceController->isMicrophoneEnabled());
}

void DeviceTestDialog::onCameraEnabled(bool enabled)
{
    if (cameraSelect)
        cameraSelect->setDeviceState(deviceController->isVideoMuted(QString()), enabled);
}

void DeviceTestDialog::onMicrophoneEnabled(bool enabled)
{
    if (microphoneSelect)
        microphoneSelect->setDeviceState(deviceController->isAudioMuted(QString()), enabled);
}

// Mutes are lifted only while the dialog is shown: one kept after its close must not keep
// undoing the user's own mutes.
void DeviceTestDialog::onMicrophoneMuteChanged(bool muted)
{
    devicetestpieces::liftSystemMute(devicetestpieces::SystemMute::Microphone, muted, isVisible());
}

void DeviceTestDialog::onSpeakerMuteChanged(bool muted)
{
    devicetestpieces::liftSystemMute(devicetestpieces::SystemMute::Speaker, muted, isVisible());
}

void DeviceTestDialog::onApplicationMuteChanged(bool muted)
{
    devicetestpieces::liftSystemMute(devicetestpieces::SystemMute::Application, muted, isVisible());
}

// Every error is logged, but only codes 1 and 2 change the page, and both show at the camera.
// Without a camera section or a current camera the warning stays as it is.
void DeviceTestDialog::onStreamDeviceError(int errorCode, QString errorString)
{
    qDebug().noquote() << "DeviceTestDialog::onStreamDeviceError: errorCode=" + QString::number(errorCode)
                              + ", errorString=" + loggedMessage(errorString);
    if (!cameraSelect || deviceController->currentCameraId().isEmpty())
        return;
    if (errorCode == 1)
        cameraSelect->showError(text("avSdkRenderFail"));
    else if (errorCode == 2)
        cameraSelect->showError(text("cameraOpenFail"));
}

// The choices reached the controller when they were made, so confirming only saves the local data
// and copies the names of the current devices to the system information.
void DeviceTestDialog::onDeviceSelected()
{
    // Keeps a second click from running this again while the data is being saved.
    setEnabled(false);
    if (ClientContext *client = ClientContext::instance())
        client->saveLocalData();
    SystemInfoManager *info = SystemInfoManager::instance();
    info->setCameraName(deviceController->cameraName(deviceController->currentCameraId()));
    info->setMicrophoneName(deviceController->microphoneName(deviceController->currentMicrophoneId()));
    info->setSpeakerName(deviceController->speakerName(deviceController->currentSpeakerId()));
    // Closing a QDialog rejects it, so exec returns 0 here too; the result does not tell a
    // confirmed test from one that was refused.
    close();
}

// The page is disabled so that no choice can be made while the device lists are changing. The
// views are updated after the re-check because they read its outcome from the controller.
void DeviceTestDialog::onRecheckDevices()
{
    qDebug() << "DeviceTestDialog::onRecheckDevices";
    setEnabled(false);
    deviceController->recheckDevices();
    updateDeviceViews();
    setEnabled(true);
}
