/*
 * Runs the speaker, microphone and camera test in one modal dialog. deviceType (1 camera, 2
 * microphone, 3 speaker) and state (0 testing, 1 exception, 2 ok, 3 muted, 4 finished) decide the
 * page and the footer buttons. A transition saves the old state in prevState, sets the new one,
 * then calls updateStateView and updateActionButtons. Outside a classroom the kinds are walked in
 * turn up to a summary; in a classroom the tabs choose freely. In remote mode the controller
 * stands for another user's devices, while on the checked side the assistant's signals drive the
 * dialog. initialize has to run before exec.
 */
#include "view/device/StepDeviceTestDialog.h"

#include "ClientContext.h"
#include "adapter/streamcontext/StreamContext.h"
#include "adapter/streamcontext/StreamContextSignal.h"
#include "controller/devicecontroller/DeviceController.h"
#include "model/User.h"
#include "model/UserManager.h"
#include "report/ReportFunctions.h"
#include "setup/AssistantDeviceCheckController.h"
#include "setup/RemoteDeviceCheckSession.h"
#include "setup/RemoteDeviceController.h"
#include "utils/sysinfo/SystemInfoManager.h"
#include "utils/uisettings/UISettings.h"
#include "utils/utility/Utility.h"
#include "view/MainWindow.h"
#include "view/device/CameraTestStateViews.h"
#include "view/device/DeviceStateView.h"
#include "view/device/DeviceTestPieces.h"
#include "view/device/MicrophoneTestStateViews.h"
#include "view/device/SpeakerTestStateViews.h"
#include "view/dialog/background/BackgroundDialog.h"
#include "view/headview/DragBase.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QtMath>

namespace {

constexpr int kShadow = 7;
constexpr int kNameLimit = 20;

QString text(const char *key)
{
    return UISettings::instance()->getString(QLatin1String(key));
}

RemoteDeviceCheckSession *session()
{
    return RemoteDeviceCheckSession::instance();
}

AssistantDeviceCheckController *assistant()
{
    return session() ? session()->assistantController() : nullptr;
}

// As summarizeDeviceTest sets them, 2 is a failed device, 3 a device that changed since its test
// and 4 a missing one; these ask for another round. 1 is a pass and 0 no verdict.
bool needsRetest(int result)
{
    return result != 0 && result != 1;
}

} // namespace

StepDeviceTestDialog::StepDeviceTestDialog(DeviceController *controller, bool inClassroom, QWidget *anchor)
    : QDialog(nullptr), controller(controller), inClassroom(inClassroom), anchor(anchor)
{
    setObjectName(QStringLiteral("deviceTestDialog"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    const bool english = ClientContext::instance() && ClientContext::instance()->getLanguage() == QLatin1String("en");
    setFixedSize(english ? 620 : 580, 530);
    mainLayout = devicetestpieces::innerColumn(this);
    setStyleSheet(readTextFile(QStringLiteral(":/qss/scripts/step_device_test_dialog.qss")));
    background = new BackgroundDialog(this);
    updateBackground(true);
    // Dragged with the left button anywhere on it through the shared drag helper rather than own
    // mouse handlers; the move takes the background along.
    new DragBase(this);
    // Read once, here: the remote controller has to be in the session before the dialog is built,
    // or the dialog runs as a local test.
    remoteMode = session() && session()->remoteController();

    connect(controller, &DeviceController::signal_audioMuted, this, &StepDeviceTestDialog::onAudioMutedChanged);
    connect(controller, &DeviceController::signal_videoMuted, this, &StepDeviceTestDialog::onVideoMutedChanged);
    connect(controller, &DeviceController::signal_microphoneEnabled, this, &StepDeviceTestDialog::onMicrophoneEnabled);
    connect(controller, &DeviceController::signal_deviceStateChanged, this, &StepDeviceTestDialog::onDeviceStateChanged);
    if (remoteMode) {
        RemoteDeviceController *remote = session()->remoteController();
        connect(remote, &RemoteDeviceController::signal_deviceRefresed, this,
                &StepDeviceTestDialog::onRemoteDevicesRefreshed);
        connect(remote, &RemoteDeviceController::signal_testResult, this,
                &StepDeviceTestDialog::onRemoteDeviceTestResult);
        connect(remote, &RemoteDeviceController::signal_remoteRetest, this, &StepDeviceTestDialog::onRemoteRetestDevice);
    }
    // The close signal is wanted on both sides of a remote check, so this does not depend on
    // remoteMode.
    if (session())
        connect(session(), &RemoteDeviceCheckSession::signal_deviceCheckClosed, this,
                &StepDeviceTestDialog::onRemoteDevicesCheckClosed);
    // The walk starts without verdicts from an earlier test. In a classroom they are kept, because
    // startTest shows them on the tabs.
    if (!inClassroom)
        controller->clearTestResults();
}

StepDeviceTestDialog::~StepDeviceTestDialog()
{
    // The page's own clean-up (preview, level timer, test sound) runs before the dialog goes.
    delete stateView;
    stateView = nullptr;
}

void StepDeviceTestDialog::initialize()
{
    createTitleBar();
    createHeaderView();
    createCoreView();
    createFooterView();
    StreamContextSignal *hub = StreamContextSignal::instance();
    connect(hub, &StreamContextSignal::signal_speakerMuteChanged, this, &StepDeviceTestDialog::onSpeakerMuteChanged);
    connect(hub, &StreamContextSignal::signal_microphoneMuteChanged, this,
            &StepDeviceTestDialog::onMicrophoneMuteChanged);
    connect(hub, &StreamContextSignal::signal_applicationMuteChanged, this,
            &StepDeviceTestDialog::onApplicationMuteChanged);
    // Comes last, as it locks the tabs and shows the label that the steps above create.
    attachRemoteAssistant();
}

// Gives null for an unknown type and also for a kind that has no tab because it is not in use, so
// callers have to test the result.
DeviceStateView *StepDeviceTestDialog::tab(int type) const
{
    switch (type) {
    case 1:
        return cameraTab;
    case 2:
        return microphoneTab;
    case 3:
        return speakerTab;
    default:
        return nullptr;
    }
}

QString &StepDeviceTestDialog::idOf(int type)
{
    // Callers assign through the returned reference. An unknown type gets noId, emptied on each
    // call so that a value written to it does not turn up in the next one.
    noId.clear();
    switch (type) {
    case 1:
        return cameraId;
    case 2:
        return microphoneId;
    case 3:
        return speakerId;
    default:
        return noId;
    }
}

void StepDeviceTestDialog::createTitleBar()
{
    auto *bar = new QFrame(this);
    bar->setFixedHeight(30);
    bar->setStyleSheet(QStringLiteral("background:transparent;"));
    auto *row = new QHBoxLayout(bar);
    // The label (width - 28) between its spacing and the close button fills the width exactly.
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    remoteLabel = new QLabel(text("deviceTestControlledByRemoteAssistant"), bar);
    if (remoteMode) {
        const User *user = UserManager::instance()->getUserById(session()->remoteController()->remoteUserId());
        QString name = user ? user->getName() : QString();
        // A name of 25 characters becomes its first 20 and three dots. A user who cannot be found
        // gives an empty name.
        if (name.size() > kNameLimit)
            name = name.left(kNameLimit) + QStringLiteral("...");
        remoteLabel->setText(text("remoteDeviceTest").arg(name));
    }
    remoteLabel->setObjectName(QStringLiteral("remoteLabel"));
    remoteLabel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    remoteLabel->setFixedSize(width() - 28, 14);
    remoteLabel->setAlignment(Qt::AlignCenter);
    remoteLabel->setStyleSheet(QStringLiteral("color: red;"));
    remoteLabel->setVisible(remoteMode);
    closeButton = new QPushButton(bar);
    closeButton->setObjectName(QStringLiteral("closeButton"));
    closeButton->setFocusPolicy(Qt::NoFocus);
    closeButton->setFixedSize(14, 14);
    connect(closeButton, &QPushButton::clicked, this, &StepDeviceTestDialog::close);
    // Hidden during the walk, where Escape is swallowed too; onDeviceNeedRetest shows it once the
    // tabs are free to choose.
    closeButton->setVisible(inClassroom);
    row->addSpacing(14);
    row->addWidget(remoteLabel, 0, Qt::AlignCenter);
    row->addWidget(closeButton, 0, Qt::AlignRight);
    mainLayout->addWidget(bar);
}

void StepDeviceTestDialog::createHeaderView()
{
    auto *header = new QWidget(this);
    header->setFixedHeight(125);
    header->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    header->setStyleSheet(QStringLiteral("background:transparent;"));
    auto *column = new QVBoxLayout(header);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *title = new QLabel(text("deviceTest"), header);
    title->setObjectName(QStringLiteral("deviceTestTitleLabel"));
    column->addWidget(title, 0, Qt::AlignHCenter);
    column->addSpacing(15);
    auto *tabs = new QHBoxLayout;
    tabs->setContentsMargins(0, 0, 0, 0);
    tabs->setSpacing(0);
    column->addLayout(tabs);
    createDeviceTabs(tabs);
    auto *separator = new QLabel(header);
    separator->setFixedHeight(1);
    separator->setStyleSheet(QStringLiteral("background: #d1d7e0"));
    column->addWidget(separator);
    mainLayout->addWidget(header);
}

void StepDeviceTestDialog::createDeviceTabs(QHBoxLayout *row)
{
    const QStringList kinds = controller->usedDeviceTypes();
    row->addStretch(1);
    auto makeTab = [this, row](int type, void (StepDeviceTestDialog::*slot)(), Qt::Alignment alignment) {
        // Parented at once so its owner is plain; the row's layout would make the dialog its parent anyway.
        auto *tab = new DeviceStateView(type, this);
        // During the walk the tabs only show progress. onDeviceNeedRetest enables and connects
        // them when the walk turns into a free choice.
        tab->setEnabled(inClassroom);
        row->addWidget(tab, 0, alignment);
        if (inClassroom)
            connect(tab, &QPushButton::clicked, this, slot);
        return tab;
    };
    if (kinds.contains(QLatin1String("speaker")))
        speakerTab = makeTab(3, &StepDeviceTestDialog::onSpeakerSelected, Qt::AlignVCenter);
    if (kinds.contains(QLatin1String("microphone"))) {
        if (kinds.contains(QLatin1String("speaker")))
            speakerMicrophoneDash = createDashLine(row);
        microphoneTab = makeTab(2, &StepDeviceTestDialog::onMicrophoneSelected, Qt::AlignVCenter);
    }
    if (kinds.contains(QLatin1String("camera"))) {
        // With only speaker and camera in use, this dash links those two in spite of its name.
        if (kinds.size() > 1)
            microphoneCameraDash = createDashLine(row);
        cameraTab = makeTab(1, &StepDeviceTestDialog::onCameraSelected, Qt::Alignment());
    }
    row->addStretch(1);
}

QLabel *StepDeviceTestDialog::createDashLine(QHBoxLayout *row)
{
    auto *dash = new QLabel(this);
    dash->setFixedSize(54, 4);
    // In a classroom the label has no picture but still takes its 54 pixels, so the tabs keep
    // their distance.
    if (!inClassroom)
        dash->setStyleSheet(QStringLiteral("image: url(':/icon/images/icon_device_link_dash_line');"));
    auto *column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addSpacing(25);
    column->addWidget(dash);
    column->addStretch(1);
    row->addSpacing(15);
    row->addLayout(column);
    row->addSpacing(15);
    return dash;
}

void StepDeviceTestDialog::createCoreView()
{
    coreView = new QFrame(this);
    coreView->setObjectName(QStringLiteral("coreView"));
    coreView->setFixedHeight(305);
    coreView->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    coreView->setStyleSheet(QStringLiteral("#coreView {background:transparent;}"));
    auto *layout = new QVBoxLayout(coreView);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    mainLayout->addWidget(coreView);
    mainLayout->addStretch(1);
}

void StepDeviceTestDialog::createFooterView()
{
    footerView = new QFrame(this);
    footerView->setObjectName(QStringLiteral("footerView"));
    auto *layout = new QHBoxLayout(footerView);
    layout->setContentsMargins(60, 0, 60, 0);
    layout->setSpacing(0);
    footerView->setFixedHeight(40);
    footerView->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    footerView->setStyleSheet(QStringLiteral("#footerView {background:transparent;}"));
    mainLayout->addWidget(footerView);
    mainLayout->addSpacing(30);
}

void StepDeviceTestDialog::attachRemoteAssistant()
{
    AssistantDeviceCheckController *driver = assistant();
    if (!driver)
        return;
    // Unique connections let this method run again for the same assistant without doubling the
    // handlers.
    connect(driver, &AssistantDeviceCheckController::signal_cameraChanged, this,
            &StepDeviceTestDialog::onCameraChangedByRemoteAsisstant, Qt::UniqueConnection);
    connect(driver, &AssistantDeviceCheckController::signal_microphoneChanged, this,
            &StepDeviceTestDialog::onMicrophoneChangedByRemoteAsisstant, Qt::UniqueConnection);
    connect(driver, &AssistantDeviceCheckController::signal_speakerChanged, this,
            &StepDeviceTestDialog::onSpeakerChangedByRemoteAsisstant, Qt::UniqueConnection);
    connect(driver, &AssistantDeviceCheckController::signal_checkTypeChanged, this,
            &StepDeviceTestDialog::onRemoteCheckTypeChanged, Qt::UniqueConnection);
    connect(driver, &AssistantDeviceCheckController::signal_retestDevice, this,
            &StepDeviceTestDialog::onRemoteRetestDevice, Qt::UniqueConnection);
    // When this runs from initialize there is no page yet; controlledByAssistant then makes
    // updateStateView lock the pages built later.
    if (stateView)
        stateView->disableDeviceChoice();
    for (DeviceStateView *one : {speakerTab, microphoneTab, cameraTab}) {
        if (one)
            one->setEnabled(false);
    }
    if (remoteLabel)
        remoteLabel->show();
    controlledByAssistant = true;
}

int StepDeviceTestDialog::exec()
{
    MainWindow *main = MainWindow::instance();
    // Another modal dialog, or no main window, means the test is not shown at all and 0 comes
    // back.
    if (!main || !main->hasNoModalDialog())
        return 0;
    main->setModalDialog(this);
    const int result = QDialog::exec();
    // The main window is fetched again because it may have gone while the nested event loop ran.
    main = MainWindow::instance();
    if (!main)
        return result;
    main->setModalDialog(nullptr);
    if (!remoteMode) {
        StreamContext::stopDeviceTest();
        // Leaving an unfinished walk does not count as checked. A walk that went on into a retest
        // round does, since onDeviceNeedRetest sets inClassroom.
        if (controller)
            controller->setDevicesChecked(inClassroom || finished);
    }
    if (session())
        session()->closeCheck();
    return result;
}

// QWidget::close is not virtual, so a call through a base class pointer would skip this version
// and with it the saving of the data and device names.
void StepDeviceTestDialog::close()
{
    // A disabled dialog takes no further clicks while the data is saved.
    setEnabled(false);
    if (!remoteMode) {
        if (ClientContext *client = ClientContext::instance())
            client->saveLocalData();
        // In remote mode the controller's names are another user's devices and must not be stored
        // as this machine's.
        saveDeviceNames();
    }
    QDialog::close();
}

void StepDeviceTestDialog::saveDeviceNames()
{
    if (!controller)
        return;
    SystemInfoManager *info = SystemInfoManager::instance();
    info->setCameraName(controller->cameraName(controller->currentCameraId()));
    info->setMicrophoneName(controller->microphoneName(controller->currentMicrophoneId()));
    info->setSpeakerName(controller->speakerName(controller->currentSpeakerId()));
}

void StepDeviceTestDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    moveToCenter();
    // The test starts from the event loop after showEvent has returned. With this as the context,
    // the call is dropped if the dialog is destroyed first.
    QTimer::singleShot(1, this, [this] { startTest(); });
}

void StepDeviceTestDialog::startTest()
{
    if (!controller)
        return;
    if (!controller->isDevicesRefreshed())
        controller->refreshDevices();
    controller->restoreAudioDevices();
    // The ids are read after the refresh and the restore, in case either changes the current
    // devices.
    cameraId = controller->currentCameraId();
    microphoneId = controller->currentMicrophoneId();
    speakerId = controller->currentSpeakerId();
    if (inClassroom)
        updateTabResults();
    testDevice(firstDeviceType());
}

// The walk goes speaker, microphone, camera, leaving out kinds not in use. 0 means that no kind is
// in use or the controller is gone.
int StepDeviceTestDialog::firstDeviceType() const
{
    const QStringList kinds = controller ? controller->usedDeviceTypes() : QStringList();
    if (kinds.contains(QLatin1String("speaker")))
        return 3;
    if (kinds.contains(QLatin1String("microphone")))
        return 2;
    if (kinds.contains(QLatin1String("camera")))
        return 1;
    return 0;
}

int StepDeviceTestDialog::nextDeviceType() const
{
    const QStringList kinds = controller ? controller->usedDeviceTypes() : QStringList();
    if (deviceType == 3 && kinds.contains(QLatin1String("microphone")))
        return 2;
    if ((deviceType == 3 || deviceType == 2) && kinds.contains(QLatin1String("camera")))
        return 1;
    // Returning the current kind means that the walk is over. With only speaker and camera in use,
    // 3 leads to 1, and 1 then gives 1 again.
    return deviceType;
}

void StepDeviceTestDialog::testDevice(int type)
{
    qDebug().noquote() << "StepDeviceTestDialog::testDevice: deviceType=" + QString::number(type);
    // A kind already on screen is left alone. To run the same kind afresh, a caller first sets
    // deviceType to 0, as onDeviceStateChanged does.
    if (type == deviceType)
        return;
    prevDeviceType = deviceType;
    deviceType = type;
    prevState = state;
    state = 0;
    // Can turn the 0 just set into 1 or 3, so it has to run before the page and the buttons are
    // chosen.
    checkCurrentDeviceState();
    updateStateView();
    updateActionButtons();
    updateTabSelection();
    if (remoteMode && session() && session()->remoteController())
        session()->remoteController()->changeCheckType(deviceType);
}

// A camera or microphone that is switched off counts as muted as well. The speaker has no muted
// page, so type 3 gives false.
bool StepDeviceTestDialog::isKindMuted(int type) const
{
    if (!controller)
        return false;
    if (type == 1)
        return controller->isVideoMuted(QString()) || !controller->isCameraEnabled();
    if (type == 2)
        return controller->isAudioMuted(QString()) || !controller->isMicrophoneEnabled();
    return false;
}

bool StepDeviceTestDialog::isCurrentFailing(int type) const
{
    if (!controller)
        return false;
    if (type == 1)
        return controller->isCurrentCameraFailed();
    if (type == 2)
        return controller->isCurrentMicrophoneFailed();
    return type == 3 && controller->isCurrentSpeakerFailed();
}

// testResult is the verdict of the test and sdkResult the controller's own view. The pair 1, 2 is
// a device the user finds fine but the controller holds as failed; 4, 4 means there is no device.
void StepDeviceTestDialog::report(int type, const QString &id, int testResult, int sdkResult)
{
    QString name;
    if (controller && !id.isEmpty())
        name = type == 1 ? controller->cameraName(id)
                         : (type == 2 ? controller->microphoneName(id) : controller->speakerName(id));
    reportDeviceState(type, id, name, inClassroom, testResult, sdkResult);
}

// Moves state to 3 for a muted kind or to 1 for a missing device and otherwise leaves it alone, so
// callers set it to 0 beforehand.
void StepDeviceTestDialog::checkCurrentDeviceState()
{
    if (!controller || deviceType < 1 || deviceType > 3)
        return;
    idOf(deviceType) = DeviceTestStateView::currentDeviceId(controller, deviceType);
    // The mute is looked at before the count, so a muted kind shows the muted page even when it
    // has no device.
    if (isKindMuted(deviceType)) {
        state = 3;
        setTabResult(deviceType, 2);
        return;
    }
    if (DeviceTestStateView::deviceCount(controller, deviceType) > 0)
        return;
    state = 1;
    setTabResult(deviceType, 2);
    if (!remoteMode)
        report(deviceType, QString(), 4, 4);
}

void StepDeviceTestDialog::setTabResult(int type, int result)
{
    if (DeviceStateView *one = tab(type))
        one->setTestState(result);
}

void StepDeviceTestDialog::updateStateView()
{
    // The pages read the controller; once it is gone (a finished remote check) nothing changes.
    if (!controller)
        return;
    // The old page goes before the new one is built, so its clean-up cannot stop what the new page
    // starts. The delete is immediate: a page whose signal leads here must not touch its own
    // members afterwards.
    if (stateView) {
        coreView->layout()->removeWidget(stateView);
        delete stateView;
        stateView = nullptr;
    }
    DeviceTestNormalStateView *normal = nullptr;
    void (StepDeviceTestDialog::*changed)(QString) = nullptr;
    switch (state) {
    case 0:
        if (deviceType == 1) {
            normal = new CameraTestNormalStateView(this);
            changed = &StepDeviceTestDialog::onCameraChanged;
        } else if (deviceType == 2) {
            normal = new MicrophoneTestNormalStateView(this);
            changed = &StepDeviceTestDialog::onMicrophoneChanged;
        } else if (deviceType == 3) {
            normal = new SpeakerTestNormalStateView(this);
            changed = &StepDeviceTestDialog::onSpeakerChanged;
        }
        stateView = normal;
        break;
    case 1:
        if (deviceType == 1)
            stateView = new CameraTestExceptionStateView(this);
        else if (deviceType == 2)
            stateView = new MicrophoneTestExceptionStateView(this);
        else if (deviceType == 3)
            stateView = new SpeakerTestExceptionStateView(this);
        break;
    case 2:
        stateView = new DeviceTestSimpleOkStateView(this);
        break;
    case 3:
        stateView = new DeviceTestMutedStateView(this);
        break;
    case 4:
        stateView = new DeviceTestFinishedStateView(this);
        break;
    default:
        break;
    }
    // With deviceType 0 the states 0 and 1 build nothing, and the core view stays empty.
    if (!stateView)
        return;
    // Connected before the page is set up, so that an id signalled while the page fills its list
    // already reaches the dialog.
    if (normal)
        connect(normal, &DeviceTestNormalStateView::signal_optionChanged, this, changed);
    stateView->setupCoreView();
    // The lock belongs to the single page, so it has to be repeated for each new one while an
    // assistant drives.
    if (controlledByAssistant)
        stateView->disableDeviceChoice();
    coreView->layout()->addWidget(stateView);
}

QPushButton *StepDeviceTestDialog::createActionButton(const char *name, const char *textKey)
{
    auto *button = new QPushButton(text(textKey), actionButtonFrame);
    button->setFocusPolicy(Qt::NoFocus);
    button->setObjectName(QLatin1String(name));
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    button->setFixedSize(210, 40);
    return button;
}

void StepDeviceTestDialog::updateActionButtons()
{
    // The buttons depend on the state, not on the kind: going from speaker to microphone in state
    // 0 keeps them, going from 0 to 1 rebuilds them. This works only if the caller saved prevState
    // before changing state.
    if (state != prevState && actionButtonFrame) {
        footerView->layout()->removeWidget(actionButtonFrame);
        delete actionButtonFrame;
        actionButtonFrame = nullptr;
    }
    // The ok page has no buttons, and neither has a finished page in a classroom; the footer then
    // stays empty.
    if (actionButtonFrame || state == 2 || (state == 4 && inClassroom))
        return;
    actionButtonFrame = new QFrame(footerView);
    actionButtonFrame->setObjectName(QStringLiteral("actionButtonGroupFrame"));
    actionButtonFrame->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    actionButtonFrame->setStyleSheet(QStringLiteral("#actionButtonGroupFrame { background: transparent;}"));
    auto *row = new QHBoxLayout(actionButtonFrame);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    footerView->layout()->addWidget(actionButtonFrame);
    switch (state) {
    case 0:
        addNormalStateButtons(row);
        break;
    case 1:
        addExceptionStateButtons(row);
        break;
    case 3:
        addMutedStateButtons(row);
        break;
    case 4:
        addFinishedStateButtons(row);
        break;
    default:
        break;
    }
}

void StepDeviceTestDialog::addNormalStateButtons(QHBoxLayout *row)
{
    // In remote mode the verdict comes from the checked user through onRemoteDeviceTestResult, so
    // there is nothing to press here.
    if (remoteMode)
        return;
    QPushButton *ok = createActionButton("normalActionButton", "deviceIsOk");
    connect(ok, &QPushButton::clicked, this, &StepDeviceTestDialog::onDeviceTestOk);
    QPushButton *failed = createActionButton("normalActionButton", "deviceIsException");
    connect(failed, &QPushButton::clicked, this, &StepDeviceTestDialog::onDeviceTestException);
    row->addWidget(ok);
    row->addStretch(1);
    row->addWidget(failed);
}

void StepDeviceTestDialog::addExceptionStateButtons(QHBoxLayout *row)
{
    QPushButton *retest = createActionButton(inClassroom ? "primaryActionButton" : "normalActionButton", "recheckDevices");
    connect(retest, &QPushButton::clicked, this, &StepDeviceTestDialog::onRetestDevice);
    // In a classroom the tabs lead to the other kinds, so a button for the next device is left
    // out.
    if (inClassroom) {
        row->addWidget(retest, 0, Qt::AlignCenter);
        return;
    }
    QPushButton *next = createActionButton("primaryActionButton", "checkNextDevice");
    connect(next, &QPushButton::clicked, this, &StepDeviceTestDialog::onTestNextDevice);
    row->addWidget(retest);
    row->addStretch(1);
    row->addWidget(next);
}

void StepDeviceTestDialog::addMutedStateButtons(QHBoxLayout *row)
{
    if (inClassroom)
        return;
    QPushButton *next = createActionButton("primaryActionButton", "checkNextDevice");
    connect(next, &QPushButton::clicked, this, &StepDeviceTestDialog::onTestNextDevice);
    row->addWidget(next, 0, Qt::AlignCenter);
}

void StepDeviceTestDialog::addFinishedStateButtons(QHBoxLayout *row)
{
    // One kind is enough: with results 1, 1 and 4 the user is asked whether to test again, and the
    // plain closing button is not offered.
    if (needsRetest(cameraResult) || needsRetest(microphoneResult) || needsRetest(speakerResult)) {
        QPushButton *again = createActionButton("normalActionButton", "deviceNeedRetest");
        connect(again, &QPushButton::clicked, this, &StepDeviceTestDialog::onDeviceNeedRetest);
        QPushButton *done = createActionButton("normalActionButton", "deviceNotNeedRetest");
        connect(done, &QPushButton::clicked, this, &StepDeviceTestDialog::onDeviceNotNeedRetest);
        row->addWidget(again);
        row->addStretch(1);
        row->addWidget(done);
        return;
    }
    QPushButton *done = createActionButton("primaryActionButton", "deviceChecked");
    connect(done, &QPushButton::clicked, this, &StepDeviceTestDialog::onDeviceTestFinished);
    row->addWidget(done, 0, Qt::AlignCenter);
}

void StepDeviceTestDialog::updateTabSelection()
{
    // Equal values mean that the selection has not moved. A repeated call for the same step only
    // marks the same tabs again.
    if (deviceType == prevDeviceType)
        return;
    if (DeviceStateView *previous = tab(prevDeviceType))
        previous->setSelected(false);
    if (DeviceStateView *current = tab(deviceType))
        current->setSelected(true);
    if (inClassroom)
        return;
    const QString lit = QStringLiteral("image: url(':/icon/images/icon_device_link_dash_line_hover');");
    // The dash after the current kind is lit and stays lit as the walk moves on, so the lit links
    // show the way covered; onDeviceNeedRetest clears them.
    if (deviceType == 2 && microphoneCameraDash)
        microphoneCameraDash->setStyleSheet(lit);
    else if (deviceType == 3 && speakerMicrophoneDash)
        speakerMicrophoneDash->setStyleSheet(lit);
}

void StepDeviceTestDialog::updateTabResult(DeviceStateView *tab, const QString &deviceId)
{
    if (!tab || !controller)
        return;
    // An empty id means no device and shows as failed. Of the stored results only 1 and 2 are
    // shown; a 3, for a device that changed since its test, shows as 0. Here tab is the parameter,
    // which hides the method of that name.
    int result = 2;
    if (!deviceId.isEmpty()) {
        const int stored = controller->testResult(deviceId);
        result = stored == 1 || stored == 2 ? stored : 0;
    }
    tab->setTestState(result);
}

void StepDeviceTestDialog::updateTabResults()
{
    if (!controller)
        return;
    // A muted kind shows as failed whatever is stored. The stored result is left alone, so it can
    // come back on the tab after unmuting.
    if (isKindMuted(1))
        setTabResult(1, 2);
    else
        updateTabResult(cameraTab, controller->currentCameraId());
    if (isKindMuted(2))
        setTabResult(2, 2);
    else
        updateTabResult(microphoneTab, controller->currentMicrophoneId());
    updateTabResult(speakerTab, controller->currentSpeakerId());
}

void StepDeviceTestDialog::onDeviceTestOk()
{
    qDebug().noquote() << "StepDeviceTestDialog::onDeviceTestOk: deviceType=" + QString::number(deviceType);
    const QString id = idOf(deviceType);
    qDebug().noquote() << "--deviceId=" + id;
    setTabResult(deviceType, 1);
    // Without a device there is no id to keep a result under.
    if (controller && !id.isEmpty())
        controller->setTestResult(id, 1);
    // A device that the user passes while the controller holds it as failed is reported as 1 with
    // 2, which keeps the disagreement visible.
    if (!remoteMode)
        report(deviceType, id, 1, isCurrentFailing(deviceType) ? 2 : 1);
    // The walk skips the ok page and goes straight on; only a round with free tabs stops to show
    // it.
    if (!inClassroom) {
        onTestNextDevice();
        return;
    }
    prevState = state;
    state = 2;
    updateStateView();
    updateActionButtons();
    updateTabSelection();
    if (AssistantDeviceCheckController *driver = assistant())
        driver->reportTestResult(deviceType, 1);
}

void StepDeviceTestDialog::onDeviceTestException()
{
    qDebug().noquote() << "StepDeviceTestDialog::onDeviceTestException: deviceType=" + QString::number(deviceType);
    // A copy, so the verdict stays with the tested device even if a later step rewrites the stored
    // id.
    const QString id = idOf(deviceType);
    // The start values stand for a device the user rejects while the controller sees no failure. A
    // failure seen by both gives 2 and 2, a missing device 4 and 4.
    int testResult = 2;
    int sdkResult = 1;
    if (id.isEmpty())
        testResult = sdkResult = 4;
    else if (isCurrentFailing(deviceType))
        sdkResult = 2;
    if (!remoteMode)
        report(deviceType, id, testResult, sdkResult);
    if (AssistantDeviceCheckController *driver = assistant()) {
        driver->reportTestResult(deviceType, testResult);
    } else if (!remoteMode) {
        // If the page offers another device, the test stays open: the rejection has been reported,
        // but the tab, the stored result and the state are not touched. Neither side of a remote
        // check gets this offer.
        auto *normal = qobject_cast<DeviceTestNormalStateView *>(stateView);
        if (normal && normal->offerOtherDevice())
            return;
    }
    qDebug().noquote() << "--deviceId=" + id;
    setTabResult(deviceType, 2);
    // Without a device there is no id to keep a result under.
    if (controller && !id.isEmpty())
        controller->setTestResult(id, 2);
    prevState = state;
    state = 1;
    updateStateView();
    updateActionButtons();
}

void StepDeviceTestDialog::onTestNextDevice()
{
    const int next = nextDeviceType();
    qDebug().noquote() << "StepDeviceTestDialog::onTestNextDevice: deviceType=" + QString::number(deviceType)
                              + ",nextDeviceType=" + QString::number(next);
    if (next != deviceType) {
        testDevice(next);
        return;
    }
    prevState = state;
    state = 4;
    // The results have to be in place before updateActionButtons, which picks the finished buttons
    // from them, and before the tabs are marked below.
    summarizeDeviceTest();
    updateStateView();
    updateActionButtons();
    const QList<QPair<DeviceStateView *, int>> tabs = {
        {cameraTab, cameraResult}, {microphoneTab, microphoneResult}, {speakerTab, speakerResult}};
    for (const auto &one : tabs) {
        if (!one.first)
            continue;
        one.first->setHighlighted(true);
        // Results 2, 3 and 4 look alike on the tabs; only a pass keeps its own mark.
        if (one.second != 1)
            one.first->setTestState(2);
    }
}

void StepDeviceTestDialog::summarizeDeviceTest()
{
    if (!controller)
        return;
    const QStringList kinds = controller->usedDeviceTypes();
    // The pointers let one loop fill three separate result fields, in the order of the walk.
    const struct
    {
        int type;
        const char *kind;
        int *result;
    } order[] = {{3, "speaker", &speakerResult}, {2, "microphone", &microphoneResult}, {1, "camera", &cameraResult}};
    for (const auto &one : order) {
        if (!kinds.contains(QLatin1String(one.kind)))
            continue;
        QString &id = idOf(one.type);
        if (DeviceTestStateView::deviceCount(controller, one.type) > 0) {
            const DeviceStateView *kindTab = tab(one.type);
            // If microphone A was tested and B is current by now, the verdict does not fit B and
            // the result is 3. Otherwise the tab's state is the verdict, and whatever is not a
            // pass counts as 2.
            if (id != DeviceTestStateView::currentDeviceId(controller, one.type))
                *one.result = 3;
            else
                *one.result = kindTab && kindTab->testState() == 1 ? 1 : 2;
        } else {
            // An id still held here means the device disappeared after its test. The id is cleared
            // next, so the loss is reported once; a kind that lacked a device from the start was
            // reported by checkCurrentDeviceState.
            if (!id.isEmpty() && !remoteMode)
                report(one.type, QString(), 4, 4);
            id.clear();
            *one.result = 4;
        }
        if (!id.isEmpty())
            controller->setTestResult(id, *one.result);
    }
    qDebug().noquote() << "StepDeviceTestDialog::summarizeDeviceTest: cameraId=" + cameraId + ",result="
                              + QString::number(cameraResult) + "; micId=" + microphoneId + ", result="
                              + QString::number(microphoneResult) + "; speakerId=" + speakerId + ", result="
                              + QString::number(speakerResult);
}

void StepDeviceTestDialog::onDeviceNeedRetest()
{
    qDebug() << "StepDeviceTestDialog::onDeviceNeedRetest";
    // From here on the dialog behaves as in a classroom: free tabs, an ok page after a pass, and
    // the devices count as checked when it closes.
    inClassroom = true;
    // Without the zero, testDevice below would return at once for the kind tested last, for
    // example a camera at the end of the walk.
    deviceType = prevDeviceType = 0;
    if (!controller)
        return;
    controller->refreshDevices();
    cameraId = controller->currentCameraId();
    microphoneId = controller->currentMicrophoneId();
    speakerId = controller->currentSpeakerId();
    closeButton->show();
    const QList<QPair<DeviceStateView *, void (StepDeviceTestDialog::*)()>> tabs = {
        {speakerTab, &StepDeviceTestDialog::onSpeakerSelected},
        {microphoneTab, &StepDeviceTestDialog::onMicrophoneSelected},
        {cameraTab, &StepDeviceTestDialog::onCameraSelected}};
    for (const auto &one : tabs) {
        if (!one.first)
            continue;
        one.first->setHighlighted(false);
        one.first->setEnabled(true);
        // The tabs were left unconnected when they were built for the walk; the unique flag keeps
        // a repeated call from connecting one twice.
        connect(one.first, &QPushButton::clicked, this, one.second, Qt::UniqueConnection);
    }
    for (QLabel *dash : {speakerMicrophoneDash, microphoneCameraDash}) {
        if (dash)
            dash->setStyleSheet(QStringLiteral("image:url('');"));
    }
    // Only the first kind in need is opened, in the order of the walk; the user reaches the others
    // through the tabs.
    if (needsRetest(speakerResult))
        testDevice(3);
    else if (needsRetest(microphoneResult))
        testDevice(2);
    else if (needsRetest(cameraResult))
        testDevice(1);
}

void StepDeviceTestDialog::onDeviceNotNeedRetest()
{
    qDebug() << "StepDeviceTestDialog::onDeviceNotNeedRetest";
    onDeviceTestFinished();
}

void StepDeviceTestDialog::onDeviceTestFinished()
{
    qDebug().noquote() << "StepDeviceTestDialog::onDeviceTestFinished: deviceType=" + QString::number(deviceType);
    // Set before closing, because exec reads it as soon as the event loop ends.
    finished = true;
    close();
}

// Wipes the verdict of the current kind, in the controller and on the tab, so the retest starts
// blank. For the camera the stream layer is asked for a retest as well.
void StepDeviceTestDialog::changeRetestedKind()
{
    const QString &id = idOf(deviceType);
    // Without a device there is no id to keep a result under.
    if (controller && !id.isEmpty())
        controller->setTestResult(id, 0);
    setTabResult(deviceType, 0);
    if (deviceType == 1)
        StreamContext::requestDeviceRetest();
}

void StepDeviceTestDialog::onRetestDevice()
{
    qDebug().noquote() << "StepDeviceTestDialog::onRetestDevice: deviceType=" + QString::number(deviceType);
    prevState = state;
    state = 0;
    // The list is refreshed before the check below, so a device plugged in since then is counted.
    if (controller)
        controller->refreshDevices();
    changeRetestedKind();
    auto *remote = qobject_cast<RemoteDeviceController *>(controller.data());
    // In remote mode the retest is handed to the other side, and the normal page comes up without
    // a local check.
    if (remoteMode) {
        if (remote)
            remote->retestDevice(deviceType);
    } else {
        // If there is still no device, state goes from 0 back to 1. It then equals prevState, and
        // the footer keeps its buttons.
        checkCurrentDeviceState();
        if (AssistantDeviceCheckController *driver = assistant())
            driver->reportRetest(deviceType);
    }
    updateStateView();
    updateActionButtons();
}

void StepDeviceTestDialog::onSpeakerSelected()
{
    qDebug() << "StepDeviceTestDialog::onSpeakerSelected";
    testDevice(3);
}

void StepDeviceTestDialog::onMicrophoneSelected()
{
    qDebug() << "StepDeviceTestDialog::onMicrophoneSelected";
    testDevice(2);
}

void StepDeviceTestDialog::onCameraSelected()
{
    qDebug() << "StepDeviceTestDialog::onCameraSelected";
    testDevice(1);
}

void StepDeviceTestDialog::onCameraChanged(QString id)
{
    qDebug().noquote() << "StepDeviceTestDialog::onCameraChanged: cameraId=" + id + ",prevCameraId=" + cameraId;
    cameraId = id;
    // An empty id is how a page says that no camera is left.
    if (id.isEmpty())
        onDeviceNotFound(1);
}

void StepDeviceTestDialog::onMicrophoneChanged(QString id)
{
    qDebug().noquote() << "StepDeviceTestDialog::onMicrophoneChanged: micId=" + id + ",prevMicId=" + microphoneId;
    microphoneId = id;
    if (id.isEmpty())
        onDeviceNotFound(2);
}

void StepDeviceTestDialog::onSpeakerChanged(QString id)
{
    qDebug().noquote() << "StepDeviceTestDialog::onSpeakerChanged: speakerId=" + id + ",prevSpeakerId=" + speakerId;
    speakerId = id;
    if (id.isEmpty())
        onDeviceNotFound(3);
}

void StepDeviceTestDialog::onDeviceNotFound(int type)
{
    qDebug().noquote() << "StepDeviceTestDialog::onDeviceNotFound: deviceType=" + QString::number(type);
    // Only the test page and the ok page can lose their device; the exception, muted and finished
    // pages stay. onDeviceTestException then finds an empty id and reports a missing device.
    if (type == deviceType && (state == 0 || state == 2))
        onDeviceTestException();
}

void StepDeviceTestDialog::onAudioMutedChanged(bool muted)
{
    // Two switches can block the microphone: an unmute while it is disabled still leaves it
    // blocked.
    const bool blocked = muted || !controller || !controller->isMicrophoneEnabled();
    onDeviceMuteChanged(2, blocked);
    if (blocked)
        setTabResult(2, 2);
    else
        updateTabResult(microphoneTab, microphoneId);
}

// Feeds the other switch into the mute handler, so that a microphone being disabled is treated
// like one being muted.
void StepDeviceTestDialog::onMicrophoneEnabled(bool enabled)
{
    onAudioMutedChanged((controller && controller->isAudioMuted(QString())) || !enabled);
}

void StepDeviceTestDialog::onVideoMutedChanged(bool muted)
{
    onDeviceMuteChanged(1, muted);
    if (muted)
        setTabResult(1, 2);
    else
        updateTabResult(cameraTab, cameraId);
}

void StepDeviceTestDialog::onDeviceMuteChanged(int type, bool muted)
{
    qDebug().noquote() << "StepDeviceTestDialog::onDeviceMuteChanged: deviceType=" + QString::number(type)
                              + ",muted=" + QString::number(muted ? 1 : 0);
    if (type != deviceType)
        return;
    // Only a real change rebuilds the page. A second mute in state 3, or an unmute in any other
    // state, ends in the return below.
    if (muted && state != 3) {
        prevState = state;
        state = 3;
    } else if (!muted && state == 3) {
        prevState = 3;
        state = 0;
        // The device may have gone while it was muted, so the page that follows can also be the
        // exception page.
        checkCurrentDeviceState();
    } else {
        return;
    }
    updateStateView();
    updateActionButtons();
}

void StepDeviceTestDialog::unmuteCurrentDeviceToTest()
{
    qDebug().noquote() << "StepDeviceTestDialog::unmuteCurrentDeviceToTest: currentDeviceType="
                              + QString::number(deviceType);
    if (!controller)
        return;
    if (deviceType == 2) {
        controller->muteAudio(false, QString(), true, false);
        updateTabResult(microphoneTab, microphoneId);
    } else if (deviceType == 1) {
        controller->muteVideo(false, QString(), true);
        updateTabResult(cameraTab, cameraId);
    }
    // The check reads the mute state anew: if the unmute has not taken hold, the muted page comes
    // back instead of a test page.
    prevState = state;
    state = 0;
    checkCurrentDeviceState();
    updateStateView();
    updateActionButtons();
}

bool StepDeviceTestDialog::liftsSystemMutes() const
{
    // The local devices are under test only while the dialog is up, and never in remote mode,
    // where the devices tested are another user's.
    return isVisible() && !remoteMode;
}

void StepDeviceTestDialog::onMicrophoneMuteChanged(bool muted)
{
    qDebug().noquote() << "StepDeviceTestDialog::onMicrophoneMuteChanged:muted:" + QString::number(muted);
    devicetestpieces::liftSystemMute(devicetestpieces::SystemMute::Microphone, muted, liftsSystemMutes());
}

void StepDeviceTestDialog::onSpeakerMuteChanged(bool muted)
{
    devicetestpieces::liftSystemMute(devicetestpieces::SystemMute::Speaker, muted, liftsSystemMutes());
}

void StepDeviceTestDialog::onApplicationMuteChanged(bool muted)
{
    devicetestpieces::liftSystemMute(devicetestpieces::SystemMute::Application, muted, liftsSystemMutes());
}

void StepDeviceTestDialog::onDeviceStateChanged(StreamDeviceType type, QString deviceId,
                                                StreamDeviceWorkingState workingState)
{
    qDebug().noquote() << "StepDeviceTestDialog::onDeviceStateChanged: deviceType=" + QString::number(type)
                              + ",deviceId=" + deviceId + ",state=" + QString::number(workingState);
    if (!controller)
        return;
    const int kind = int(type);
    if (kind >= 1 && kind <= 3) {
        idOf(kind) = DeviceTestStateView::currentDeviceId(controller, kind);
        updateTabResult(tab(kind), idOf(kind));
    } else if (kind == 0 && int(workingState) == 5) {
        // This event names no single kind, so the ids and tabs of all three are read again.
        for (int one = 1; one <= 3; ++one) {
            idOf(one) = DeviceTestStateView::currentDeviceId(controller, one);
            updateTabResult(tab(one), idOf(one));
        }
    }
    // The ok page holds only while the current device has a pass. If microphone A passed and B,
    // without a result, becomes current, the test page returns; the 0 keeps testDevice from seeing
    // the same kind and returning.
    if (state == 2 && deviceType >= 1 && deviceType <= 3 && controller->testResult(idOf(deviceType)) != 1) {
        const int again = deviceType;
        deviceType = 0;
        testDevice(again);
    }
}

void StepDeviceTestDialog::onDeviceAdded(int type, const QString &deviceId)
{
    qDebug().noquote() << "StepDeviceTestDialog::onDeviceAdded: type=" + QString::number(type) + ", deviceId=" + deviceId;
    if (type != deviceType || !controller)
        return;
    prevState = state;
    state = 0;
    // The id comes from the controller, not from the argument: the added device need not be the
    // current one.
    idOf(type) = DeviceTestStateView::currentDeviceId(controller, type);
    updateTabResult(tab(type), idOf(type));
    updateStateView();
    updateActionButtons();
}

// Applies a choice made by the assistant. The test page of that kind selects the id, or reloads
// its list when the id is empty. On the exception page of that kind a choice hints that a device
// is there now, so a retest starts. Other pages ignore it.
void StepDeviceTestDialog::selectOnPage(int type, const QString &deviceId)
{
    auto *normal = qobject_cast<DeviceTestNormalStateView *>(stateView);
    if (normal && normal->deviceType() == type) {
        if (deviceId.isEmpty())
            normal->reloadOptions();
        else
            normal->setCurrentOption(deviceId);
        return;
    }
    auto *exception = qobject_cast<DeviceTestExceptionStateView *>(stateView);
    if (exception && deviceType == type)
        onRetestDevice();
}

void StepDeviceTestDialog::onCameraChangedByRemoteAsisstant(QString id)
{
    selectOnPage(1, id);
}

void StepDeviceTestDialog::onMicrophoneChangedByRemoteAsisstant(QString id)
{
    selectOnPage(2, id);
}

void StepDeviceTestDialog::onSpeakerChangedByRemoteAsisstant(QString id)
{
    selectOnPage(3, id);
}

void StepDeviceTestDialog::onRemoteDevicesRefreshed()
{
    qDebug() << "StepDeviceTestDialog::onRemoteDevicesRefreshed";
    // The page may have been built before the other user's device list came in, so its options are
    // filled again.
    if (auto *normal = qobject_cast<DeviceTestNormalStateView *>(stateView))
        normal->reloadOptions();
    updateTabResults();
}

void StepDeviceTestDialog::onRemoteDeviceTestResult(StreamDeviceType type, QString deviceId, int result)
{
    qDebug().noquote() << "StepDeviceTestDialog::onRemoteDeviceTestResult: type=" + QString::number(type)
                              + ", id=" + deviceId + ", result=" + QString::number(result);
    // A verdict counts only for the kind and device on screen; a late one for an earlier device is
    // dropped.
    if (int(type) != deviceType || deviceId != idOf(deviceType))
        return;
    qDebug() << "-- need update ui";
    if (result == 1)
        onDeviceTestOk();
    else if (result == 2)
        onDeviceTestException();
}

void StepDeviceTestDialog::onRemoteRetestDevice(StreamDeviceType type)
{
    qDebug().noquote() << "StepDeviceTestDialog::onRemoteRetestDevice:" + QString::number(type);
    if (int(type) != deviceType)
        return;
    prevState = state;
    state = 0;
    // Nothing is sent to the other side here, unlike in onRetestDevice; otherwise the two sides
    // could keep setting off each other's retest.
    changeRetestedKind();
    if (!remoteMode)
        checkCurrentDeviceState();
    updateStateView();
    updateActionButtons();
}

void StepDeviceTestDialog::onRemoteDevicesCheckClosed(QString actorId)
{
    qDebug().noquote() << "StepDeviceTestDialog::onRemoteDevicesCheckClosed: actorId=" + actorId;
    // Disconnected first, because exec calls closeCheck after the dialog ends, and a further close
    // signal must not lead back here.
    if (session())
        disconnect(session(), &RemoteDeviceCheckSession::signal_deviceCheckClosed, this,
                   &StepDeviceTestDialog::onRemoteDevicesCheckClosed);
    close();
}

void StepDeviceTestDialog::onRemoteCheckTypeChanged(StreamDeviceType type)
{
    qDebug().noquote() << "StepDeviceTestDialog::onRemoteCheckTypeChanged:" + QString::number(type);
    testDevice(int(type));
    // A request from the assistant opens the test page in place of the exception page, whether
    // testDevice has just found no device or returned early because the kind was already shown.
    if (state != 1)
        return;
    prevState = 1;
    state = 0;
    updateStateView();
    updateActionButtons();
}

bool StepDeviceTestDialog::event(QEvent *event)
{
    // Swapping pages or buttons changes the layout and posts this event, so the dialog takes the
    // focus back at such moments.
    if (event->type() == QEvent::LayoutRequest)
        activateWindow();
    return QDialog::event(event);
}

void StepDeviceTestDialog::keyPressEvent(QKeyEvent *event)
{
    // QDialog would reject on Escape, which ends the dialog without the saving done in close.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void StepDeviceTestDialog::moveEvent(QMoveEvent *event)
{
    QDialog::moveEvent(event);
    updateBackground(true);
}

void StepDeviceTestDialog::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    moveToCenter();
}

void StepDeviceTestDialog::hideEvent(QHideEvent *event)
{
    QDialog::hideEvent(event);
    // The background is placed in screen coordinates as a window of its own, so it has to be
    // hidden along with the dialog.
    if (background)
        background->hide();
}

void StepDeviceTestDialog::moveToCenter()
{
    // The constructor passes no parent, so without an anchor there is normally nothing to centre
    // on and the dialog stays where it is.
    QWidget *reference = anchor ? anchor : parentWidget();
    if (!reference)
        return;
    // For a 1000 by 700 reference and a 580 by 530 dialog the offsets are 210 and 85. A reference
    // 579 wide gives -0.5, which rounds down to -1.
    const QPoint origin = reference->mapToGlobal(QPoint(0, 0));
    // Halves round down, also when the reference is the smaller one (plain division rounds to zero).
    move(origin.x() + qFloor((reference->width() - width()) / 2.0),
         origin.y() + qFloor((reference->height() - height()) / 2.0));
    updateBackground(true);
}

void StepDeviceTestDialog::updateBackground(bool deferred)
{
    if (!background)
        return;
    // The deferred pass reads the geometry after the current move or show event is done, and is
    // dropped if the dialog is destroyed before.
    if (deferred) {
        QTimer::singleShot(0, this, [this] { updateBackground(false); });
        return;
    }
    // A frame without its dialog would be a stray shadow.
    if (!isVisible())
        return;
    // The frame sticks out by 7 pixels on each side: a 580 by 530 dialog gets a 594 by 544
    // background.
    background->move(mapToGlobal(QPoint(-kShadow, -kShadow)));
    background->resize(width() + 2 * kShadow, height() + 2 * kShadow);
    // A background already on screen only needed its new geometry; raising the dialog matters just
    // after the first show.
    if (background->isVisible())
        return;
    background->show();
    // The backdrop is opaque inside its shadow: the dialog goes back above the window just shown.
    raise();
}
