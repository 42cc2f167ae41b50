#include "setup/AudioTestView.h"

#include "ClientContext.h"
#include "adapter/streamcontext/StreamContext.h"
#include "controller/classcontroller/ClassController.h"
#include "controller/devicecontroller/DeviceController.h"
#include "setup/qSetupCombobox.h"
#include "utils/stylesheetreader/StyleSheetReader.h"
#include "utils/uisettings/UISettings.h"
#include "view/device/VolumeIndication.h"

#include <QDebug>
#include <QLabel>
#include <QSignalBlocker>
#include <QTimerEvent>
#include <QVBoxLayout>

namespace {

constexpr int kLevelPeriodMs = 500;

DeviceController *devices()
{
    return DeviceController::ofCurrentClass();
}

void fill(qSetupCombobox *list, const QStringList &ids, const QStringList &names, const QString &current)
{
    const QSignalBlocker blocker(list);
    list->clear();
    for (int i = 0; i < qMin(ids.size(), names.size()); ++i)
        list->addItem(names.at(i), ids.at(i));
    list->setCurrentData(current);
}

} // namespace

AudioTestView::AudioTestView(QWidget *parent) : QFrame(parent)
{
    qDebug() << "AudioTestView::AudioTestView";
    setObjectName(QStringLiteral("audiotestview"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(40, 30, 40, 30);
    layout->setSpacing(0);
    const auto title = [this](const char *key) {
        auto *label = new QLabel(UISettings::instance()->getString(QLatin1String(key), QString()), this);
        label->setObjectName(QStringLiteral("videotestview_title"));
        return label;
    };
    m_microphones = new qSetupCombobox(this);
    m_microphones->setObjectName(QStringLiteral("devicelistCombox"));
    m_microphones->setFixedSize(307, 40);
    m_level = new VolumeIndication(this);
    m_level->setFixedSize(307, 12);
    m_speakers = new qSetupCombobox(this);
    m_speakers->setObjectName(QStringLiteral("devicelistCombox"));
    m_speakers->setFixedSize(307, 40);
    layout->addWidget(title("microphone"));
    layout->addSpacing(5);
    layout->addWidget(m_microphones);
    layout->addSpacing(10);
    layout->addWidget(m_level);
    layout->addSpacing(53);
    layout->addWidget(title("speaker"));
    layout->addSpacing(5);
    layout->addWidget(m_speakers);
    layout->addStretch();
    connect(m_microphones, &qSetupCombobox::signal_currentIndexChanged, this, [this] {
        if (DeviceController *local = devices())
            local->setCurrentMicrophone(m_microphones->currentData());
        StreamContext::testInputDevices(m_microphones->currentData(), QString(), nullptr);
    });
    connect(m_speakers, &qSetupCombobox::signal_currentIndexChanged, this, [this] {
        if (DeviceController *local = devices())
            local->setCurrentSpeaker(m_speakers->currentData());
    });
}

void AudioTestView::initData()
{
    DeviceController *local = devices();
    if (!local)
        return;
    fill(m_microphones, local->microphoneIds(), local->microphoneNames(local->microphoneIds()),
         local->currentMicrophoneId());
    fill(m_speakers, local->speakerIds(), local->speakerNames(local->speakerIds()), local->currentSpeakerId());
}

void AudioTestView::showEvent(QShowEvent *event)
{
    QFrame::showEvent(event);
    const QString style = StyleSheetReader::instance()->readFile(QStringLiteral(":/qss/scripts/setupdlg_combox.qss"));
    m_microphones->setStyleSheet(style);
    m_speakers->setStyleSheet(style);
    initData();
    if (DeviceController *local = devices())
        StreamContext::testInputDevices(local->currentMicrophoneId(), QString(), nullptr);
    if (m_levelTimer == 0)
        m_levelTimer = startTimer(kLevelPeriodMs, Qt::CoarseTimer);
}

void AudioTestView::hideEvent(QHideEvent *event)
{
    QFrame::hideEvent(event);
    if (m_levelTimer > 0)
        killTimer(m_levelTimer);
    m_levelTimer = 0;
    m_level->setLevel(0);
}

void AudioTestView::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_levelTimer) {
        QFrame::timerEvent(event);
        return;
    }
    DeviceController *local = devices();
    m_level->setLevel(local && local->isMicrophoneOn() ? StreamContext::getCaptureSoundLevel() : 0);
}
