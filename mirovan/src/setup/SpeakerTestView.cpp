#include "setup/SpeakerTestView.h"

#include "ClientContext.h"
#include "adapter/streamcontext/StreamContext.h"
#include "adapter/streamcontext/StreamContextSignal.h"
#include "controller/devicecontroller/DeviceController.h"
#include "setup/VideoHelp.h"
#include "setup/qSetupCombobox.h"
#include "utils/uisettings/UISettings.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QTimerEvent>
#include <QVBoxLayout>

namespace {

const QString kNoSpeaker = QStringLiteral("speakerId_none");
constexpr int kVolumePeriodMs = 500;
constexpr int kPlayFrameMs = 200;
int playFrame = 0; // shared by every speaker section of the process

QString text(const char *key)
{
    return UISettings::instance()->getString(QLatin1String(key), QString());
}

} // namespace

SpeakerTestView::SpeakerTestView(QWidget *parent) : QDeviceTestBase(parent)
{
}

SpeakerTestView::~SpeakerTestView()
{
    qDebug() << "SpeakerTestView::~SpeakerTestView";
}

void SpeakerTestView::initView()
{
    setObjectName(QStringLiteral("speakerTestView"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *title = new QFrame(this);
    auto *titleRow = new QHBoxLayout(title);
    titleRow->setContentsMargins(0, 0, 0, 0);
    titleRow->setSpacing(0);
    auto *titleLabel = new QLabel(text("setup_speaker_title"), title);
    titleLabel->setObjectName(QStringLiteral("setup_speaker_title"));
    auto *help = new VideoHelp(title);
    help->setObjectName(QStringLiteral("audiohelp"));
    help->setFixedSize(14, 14);
    help->setTipInfo(QStringLiteral("speaker"), text("setup_speakerExceptionEffectHint"), true, true);
    spacerLabel = new QLabel(title);
    spacerLabel->setFixedWidth(16);
    hearHintLabel = new QLabel(text("setup_speaker_title_error"), title);
    hearHintLabel->setObjectName(QStringLiteral("speakertitleerror"));
    titleRow->addWidget(titleLabel);
    titleRow->addSpacing(6);
    titleRow->addWidget(help);
    titleRow->addWidget(spacerLabel);
    titleRow->addWidget(hearHintLabel);
    titleRow->addStretch();
    auto *deviceRow = new QFrame(this);
    deviceRow->setObjectName(QStringLiteral("devicelistWidget"));
    auto *deviceLine = new QHBoxLayout(deviceRow);
    deviceLine->setContentsMargins(0, 0, 0, 0);
    deviceLine->setSpacing(0);
    m_deviceList = new qSetupCombobox(deviceRow);
    initDeviceCombobox();
    deviceLine->addWidget(m_deviceList);
    deviceLine->addStretch();
    m_volumeFrame = new QFrame(this);
    auto *volumeLine = new QHBoxLayout(m_volumeFrame);
    volumeLine->setContentsMargins(0, 0, 0, 0);
    volumeLine->setSpacing(0);
    auto *volumeTitle = new QLabel(text("setup_speaker_state"), m_volumeFrame);
    volumeTitle->setObjectName(QStringLiteral("volumeTitle"));
    m_slider = new QSlider(Qt::Horizontal, m_volumeFrame);
    m_slider->setObjectName(QStringLiteral("SetupPlayerSlider"));
    m_slider->setFixedWidth(147);
    m_slider->setRange(0, 100);
    m_play = new QPushButton(text("setup_speakerplay_start"), m_volumeFrame);
    m_play->setObjectName(QStringLiteral("speakerPlaybtn"));
    m_play->setProperty("setup", QStringLiteral("0"));
    connect(m_play, &QPushButton::released, this, &SpeakerTestView::slot_speakerClick);
    volumeLine->addWidget(volumeTitle);
    volumeLine->addSpacing(10);
    volumeLine->addWidget(m_slider);
    volumeLine->addSpacing(20);
    volumeLine->addWidget(m_play);
    volumeLine->addStretch();
    column->addWidget(title);
    column->addSpacing(22);
    column->addWidget(deviceRow);
    column->addSpacing(22);
    column->addWidget(m_volumeFrame);
    StreamContextSignal *hub = StreamContextSignal::instance();
    connect(hub, &StreamContextSignal::signal_speakerMuteChanged, this, &SpeakerTestView::onSpeakerMuteChanged);
    connect(hub, &StreamContextSignal::signal_applicationMuteChanged, this,
            &SpeakerTestView::onApplicationMuteChanged);
}

void SpeakerTestView::initData()
{
    // A reload while the test sound plays keeps it playing: the button still offers to stop it and
    // a changed speaker takes it over (restartDeviceTest). A show reloads after the hide stopped it.
    m_slider->setValue(StreamContext::getSystemVolume());
    if (volumeTimerId > 0)
        killTimer(volumeTimerId);
    volumeTimerId = startTimer(kVolumePeriodMs, Qt::CoarseTimer);
    connect(m_slider, &QSlider::valueChanged, this, &SpeakerTestView::slot_speakerVolumeChanged, Qt::UniqueConnection);
    DeviceController *local = devices();
    QStringList ids = local ? local->speakerIds() : QStringList();
    QStringList names = local ? local->speakerNames(ids) : QStringList();
    if (ids.isEmpty()) {
        ids = QStringList{kNoSpeaker};
        names = QStringList{text("setup_speakerNoFindHint")};
        m_play->hide();
        m_volumeFrame->hide();
    } else {
        // A speaker plugged in after an empty list brings the volume row back.
        m_volumeFrame->show();
        m_play->show();
    }
    {
        const QSignalBlocker blocker(m_deviceList);
        setDeviceList(ids, names);
        setCurrentDeviceId(local ? local->currentSpeakerId() : QString());
    }
    if (!playing)
        hearHintLabel->hide();
    if (StreamContext::canTestSpeaker())
        spacerLabel->hide();
    else
        m_play->hide();
}

void SpeakerTestView::slot_speakerClick()
{
    if (playing)
        stopSpeakerTest();
    else
        startSpeakerTest();
}

void SpeakerTestView::startSpeakerTest()
{
    playing = true;
    hearHintLabel->show();
    m_play->setText(text("setup_speakerplay_stop"));
    if (playTimerId == 0)
        playTimerId = startTimer(kPlayFrameMs, Qt::CoarseTimer);
    DeviceController *local = devices();
    const QString speaker = local ? local->currentSpeakerId() : QString();
    StreamContext::setCurrentSpeaker(speaker);
    StreamContext::testSpeaker(speaker, DeviceController::speakerTestAudioFile());
}

void SpeakerTestView::stopSpeakerTest()
{
    hearHintLabel->hide();
    m_play->setText(text("setup_speakerplay_start"));
    if (playTimerId > 0)
        killTimer(playTimerId);
    playTimerId = 0;
    playing = false;
    setPlayButtonFrame(0);
    StreamContext::stopDeviceTest();
}

void SpeakerTestView::setPlayButtonFrame(int frame)
{
    m_play->setProperty("setup", QString::number(frame));
    setStyleSheet(styleSheet());
}

void SpeakerTestView::restartDeviceTest()
{
    if (!playing)
        return;
    DeviceController *local = devices();
    StreamContext::testSpeaker(local ? local->currentSpeakerId() : QString(), DeviceController::speakerTestAudioFile());
}

void SpeakerTestView::slot_speakerVolumeChanged(int volume)
{
    StreamContext::setSystemVolume(volume);
    ClientContext::instance()->setRuntimeValue(QStringLiteral("systemVolume"), QString::number(volume));
}

void SpeakerTestView::slot_deviceSelectChanged(QString id)
{
    DeviceController *local = devices();
    if (!local || id == local->currentSpeakerId())
        return;
    local->setCurrentSpeaker(id == kNoSpeaker ? QString() : id);
    local->unmuteCurrentSpeaker();
    if (!local->isStreamRoomEntered() && playing) {
        StreamContext::setCurrentSpeaker(local->currentSpeakerId());
        StreamContext::testSpeaker(local->currentSpeakerId(), DeviceController::speakerTestAudioFile());
    }
}

void SpeakerTestView::onDeviceStateChanged(StreamDeviceType deviceType, QString, StreamDeviceWorkingState state)
{
    QString chosen;
    DeviceController *local = devices();
    if (!selectionAfterDeviceChange(StreamDeviceTypeSpeaker, deviceType, state, kNoSpeaker, chosen) || !local || chosen == local->currentSpeakerId())
        return;
    local->setCurrentSpeaker(chosen);
    local->unmuteCurrentSpeaker();
    restartDeviceTest();
}

void SpeakerTestView::onSpeakerMuteChanged(bool muted)
{
    if (muted)
        StreamContext::setSpeakerMute(false);
}

void SpeakerTestView::onApplicationMuteChanged(bool muted)
{
    if (muted)
        StreamContext::setApplicationMute(false);
}

void SpeakerTestView::showEvent(QShowEvent *event)
{
    QDeviceTestBase::showEvent(event);
    initData();
}

void SpeakerTestView::hideEvent(QHideEvent *event)
{
    stopSpeakerTest();
    if (volumeTimerId > 0)
        killTimer(volumeTimerId);
    volumeTimerId = 0;
    QDeviceTestBase::hideEvent(event);
}

void SpeakerTestView::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == playTimerId) {
        playFrame = playFrame >= 3 ? 1 : playFrame + 1;
        setPlayButtonFrame(playFrame);
        return;
    }
    if (event->timerId() != volumeTimerId) {
        QDeviceTestBase::timerEvent(event);
        return;
    }
    // Following the system volume is the context's polling capability, not its volume control.
    if (!StreamContext::supportsSystemVolumePolling()) {
        killTimer(volumeTimerId);
        volumeTimerId = 0;
        return;
    }
    const int volume = StreamContext::getSystemVolume();
    if (volume != m_slider->value()) {
        const QSignalBlocker blocker(m_slider);
        m_slider->setValue(volume);
    }
}
