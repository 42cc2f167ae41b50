/*
 * Lets the user pick a microphone, shows its sound level and explains why it can't be heard. A
 * show event connects the signals and then runs initData(), which starts the capture test and the
 * level timer and fills the list from the class's DeviceController. A choice in the list comes
 * back through the base class's queued signal to slot_deviceSelectChanged(), which switches the
 * controller and restarts the test. A device change goes through selectionAfterDeviceChange(),
 * which may run initData() again. Without a current class there is no controller, and these steps
 * do nothing.
 */
#include "setup/MicrophoneTestView.h"

#include "ClientContext.h"
#include "adapter/captureadapter/CaptureAdapter.h"
#include "adapter/imsession/streamsession/StreamSession.h"
#include "adapter/streamcontext/StreamContext.h"
#include "controller/devicecontroller/DeviceController.h"
#include "model/ClassEntry.h"
#include "model/User.h"
#include "setup/VideoHelp.h"
#include "setup/qSetupCombobox.h"
#include "utils/uisettings/UISettings.h"
#include "setup/VolumeIndication.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QTimerEvent>
#include <QVBoxLayout>

namespace {

// Id of the one list entry shown when no microphone is found. It belongs to the list alone: it is
// turned into an empty id before it goes to the controller.
const QString kNoMicrophone = QStringLiteral("microphoneId_none");
constexpr int kLevelPeriodMs = 500;

QString text(const char *key)
{
    return UISettings::instance()->getString(QLatin1String(key), QString());
}

// False as well when there is no client context or no current class, so callers need no null
// checks of their own.
bool inExperienceLesson()
{
    const ClassEntry *entry = ClientContext::instance() ? ClientContext::instance()->getCurrentClass() : nullptr;
    return entry && entry->isExperienceLesson();
}

} // namespace

MicrophoneTestView::MicrophoneTestView(QWidget *parent) : QDeviceTestBase(parent)
{
}

MicrophoneTestView::~MicrophoneTestView()
{
    qDebug() << "MicrophoneTestView::~MicrophoneTestView";
    // Takes back what initData() switched on for this kind of lesson. Hiding the section doesn't
    // do this; sending stays enabled until the section is destroyed.
    if (inExperienceLesson())
        enableSendStreamForAgora(false);
}

// Must run once before the section is shown or initData() is called: the list, the level bar and
// the error label are null until then, and the later methods use the bar and the label without a
// check.
void MicrophoneTestView::initView()
{
    setObjectName(QStringLiteral("microphoneTestView"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *title = new QWidget(this);
    auto *titleRow = new QHBoxLayout(title);
    titleRow->setContentsMargins(0, 0, 0, 0);
    titleRow->setSpacing(0);
    auto *titleLabel = new QLabel(text("setup_microphone_title"), title);
    titleLabel->setObjectName(QStringLiteral("microphonetestview_title"));
    auto *help = new VideoHelp(title);
    help->setObjectName(QStringLiteral("audiohelp"));
    help->setFixedSize(14, 14);
    help->setTipInfo(QStringLiteral("mic"), text("setup_micExceptionEffectHint"), true, true);
    errorLabel = new QLabel(title);
    errorLabel->setObjectName(QStringLiteral("titleerrorlabel"));
    errorLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    titleRow->addWidget(titleLabel);
    titleRow->addSpacing(6);
    titleRow->addWidget(help);
    titleRow->addWidget(errorLabel);
    titleRow->addStretch();
    m_deviceList = new qSetupCombobox(this);
    // Needs m_deviceList to be set already; with a null list it returns without sizing or
    // connecting anything.
    initDeviceCombobox();
    auto *levelRow = new QWidget(this);
    auto *levelLine = new QHBoxLayout(levelRow);
    levelLine->setContentsMargins(0, 0, 0, 0);
    levelLine->setSpacing(0);
    auto *state = new QLabel(text("setup_microphone_state"), levelRow);
    state->setObjectName(QStringLiteral("microphone_state"));
    m_level = new VolumeIndication(levelRow);
    m_level->setObjectName(QStringLiteral("volumeIndication"));
    m_level->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_level->setFixedHeight(14);
    m_level->setLevel(0);
    m_level->setFixedWidth(248);
    m_level->setColors(QColor(61, 192, 147, 255), QColor(42, 45, 59, 255));
    m_level->setStyle(1);
    levelLine->addWidget(state);
    levelLine->addSpacing(10);
    levelLine->addWidget(m_level);
    levelLine->addStretch();
    column->addWidget(title);
    column->addSpacing(22);
    column->addWidget(m_deviceList);
    column->addSpacing(22);
    column->addWidget(levelRow);
}

// Runs on each show, from reloadSections() and again when devices come or go, so it must cope with
// a section that is already filled and running.
void MicrophoneTestView::initData()
{
    DeviceController *local = devices();
    if (!local)
        return;
    StreamContext::testInputDevices(local->currentMicrophoneId(), QString(), nullptr);
    // A repeated call would otherwise leave the earlier timer running with its id forgotten, and
    // nothing could stop it any more.
    if (levelTimerId > 0)
        killTimer(levelTimerId);
    levelTimerId = startTimer(kLevelPeriodMs, Qt::CoarseTimer);
    QStringList ids = local->microphoneIds();
    QStringList names = local->microphoneNames(ids);
    // The list is never left empty: with no ids it gets one entry that tells the user no
    // microphone was found.
    if (ids.isEmpty()) {
        ids = QStringList{kNoMicrophone};
        names = QStringList{text("setup_micNoFindHint")};
    }
    {
        // Silences the combo box while it is refilled. Otherwise the index changes could pass for
        // a choice by the user, and slot_deviceSelectChanged() would switch and unmute the
        // microphone.
        const QSignalBlocker blocker(m_deviceList);
        setDeviceList(ids, names);
        setCurrentDeviceId(local->currentMicrophoneId());
    }
    if (inExperienceLesson())
        enableSendStreamForAgora(true);
    updateErrorUI(StreamDeviceStatus(local->microphoneStatus(QString())));
}

// Starts the capture test again on the controller's current microphone, so callers set the new one
// first.
void MicrophoneTestView::restartDeviceTest()
{
    if (DeviceController *local = devices())
        StreamContext::testInputDevices(local->currentMicrophoneId(), QString(), nullptr);
}

void MicrophoneTestView::connecSignalsSlot()
{
    // The base version first calls the virtual disConnectSignalsSlot(), which lands in this
    // class's override and drops the old mute connection too. Repeated shows therefore don't pile
    // up connections.
    QDeviceTestBase::connecSignalsSlot();
    if (DeviceController *local = devices())
        m_muteConnection = connect(local, &DeviceController::signal_audioMuted, this,
                                   &MicrophoneTestView::slot_microphoneMuteChanged, Qt::QueuedConnection);
    qDebug() << "MicrophoneTestView::connecSignalsSlot" << bool(m_muteConnection);
}

void MicrophoneTestView::disConnectSignalsSlot()
{
    QDeviceTestBase::disConnectSignalsSlot();
    qDebug() << "MicrophoneTestView::disConnectSignalsSlot" << disconnect(m_muteConnection);
}

// Moves the controller to whatever the list selects after a reload. If the list went from "a" to
// "b" while the controller still names "a", then "b" is set, unmuted and tested; if the controller
// already names "b", nothing more happens.
void MicrophoneTestView::onDeviceStateChanged(StreamDeviceType deviceType, QString, StreamDeviceWorkingState state)
{
    QString chosen;
    DeviceController *local = devices();
    // The selection call comes first because it also reloads the list, which must happen even when
    // the microphone itself needs no change.
    if (!selectionAfterDeviceChange(StreamDeviceTypeMicrophone, deviceType, state, kNoMicrophone, chosen) || !local || chosen == local->currentMicrophoneId())
        return;
    local->setCurrentMicrophone(chosen);
    local->unmuteCurrentMicrophone();
    // The test begun by initData() during the reload used the controller's former microphone, so
    // it is started again for the new one.
    restartDeviceTest();
}

// Overload that takes the id directly. The combo box is connected to the base version without
// arguments, which goes through signal_deviceChanged instead.
void MicrophoneTestView::onDevicelistChanged(QString id)
{
    slot_deviceSelectChanged(id);
}

void MicrophoneTestView::slot_deviceSelectChanged(QString id)
{
    DeviceController *local = devices();
    // Choosing the current microphone again changes nothing; in particular it doesn't unmute it.
    if (!local || id == local->currentMicrophoneId())
        return;
    local->setCurrentMicrophone(id == kNoMicrophone ? QString() : id);
    local->unmuteCurrentMicrophone();
    restartDeviceTest();
}

// Normal hides the line, muted gets a text that differs for teachers and others, and any other
// status is shown as the unauthorized text. With no current user the student text is used.
void MicrophoneTestView::updateErrorUI(StreamDeviceStatus status)
{
    if (status == StreamDeviceStatusNormal) {
        errorLabel->hide();
        return;
    }
    if (status == StreamDeviceStatusMuted) {
        const User *user = ClientContext::instance() ? ClientContext::instance()->getCurrentUser() : nullptr;
        errorLabel->setText(text(user && user->isTeacher() ? "mic_is_muted" : "mic_is_muted_student"));
    } else {
        qDebug() << "MicrophoneTestView::updateErrorUI" << int(status);
        errorLabel->setText(text("mic_unauthorized"));
    }
    errorLabel->show();
}

QString MicrophoneTestView::errorText() const
{
    // isHidden() tells whether the label itself was hidden. isVisible() would also be false while
    // the page around it is off screen, and an existing error would read as none.
    return errorLabel->isHidden() ? QString() : errorLabel->text();
}

// Ignores the flag and reads the status afresh: the signal is queued, so the flag may be out of
// date, and the status also covers errors other than muting.
void MicrophoneTestView::slot_microphoneMuteChanged(bool)
{
    qDebug() << "MicrophoneTestView::slot_microphoneMuteChanged";
    if (DeviceController *local = devices())
        updateErrorUI(StreamDeviceStatus(local->microphoneStatus(QString())));
}

void MicrophoneTestView::onMicrophoneMuteChanged(bool muted)
{
    if (muted)
        StreamContext::setMicrophoneMute(false);
}

void MicrophoneTestView::enableSendStreamForAgora(bool enable)
{
    CaptureAdapter *adapter = StreamContext::createCameraCaptureAdapter();
    // Acts for this one adapter class, matched by its exact name; a subclass with its own
    // meta-object would not match. With another adapter, or none, the call has no effect.
    if (!adapter || QLatin1String(adapter->metaObject()->className()) != QLatin1String("AgoraCameraCaptureAdapter"))
        return;
    if (StreamSession *session = StreamSession::instance())
        emit session->signal_enableSendStream(enable);
}

// Connects before filling, so a device change reported from here on is queued and handled after
// the list is complete.
void MicrophoneTestView::showEvent(QShowEvent *event)
{
    QDeviceTestBase::showEvent(event);
    initData();
}

void MicrophoneTestView::hideEvent(QHideEvent *event)
{
    if (levelTimerId > 0)
        killTimer(levelTimerId);
    // Qt may give a freed timer id to another timer, so the old one must not be kept for a later
    // killTimer().
    levelTimerId = 0;
    // Its connections stay until the next show, which remakes them.
    QWidget::hideEvent(event);
}

void MicrophoneTestView::timerEvent(QTimerEvent *event)
{
    // Other timers of this widget belong to the base classes and are passed on.
    if (event->timerId() != levelTimerId) {
        QDeviceTestBase::timerEvent(event);
        return;
    }
    DeviceController *local = devices();
    // With the microphone off or no controller the bar falls to 0 and the capture level is not
    // read.
    m_level->setLevel(local && local->isMicrophoneOn() ? StreamContext::getCaptureSoundLevel() : 0);
}
