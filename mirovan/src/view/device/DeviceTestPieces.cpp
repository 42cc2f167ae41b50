/*
 * Builds the small widgets that device test pages place in their layouts, and gathers one device
 * kind's choices from a DeviceController. The row builders create a row widget, install a
 * horizontal layout on it, add it to the caller's layout and return the one control the caller
 * goes on to drive. Nothing is kept between calls: the widgets belong to their Qt parents, and the
 * option lists are returned by value.
 */
#include "view/device/DeviceTestPieces.h"

#include "adapter/streamcontext/StreamContext.h"
#include "controller/devicecontroller/DeviceController.h"
#include "utils/uisettings/UISettings.h"
#include "setup/VolumeIndication.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>

namespace devicetestpieces {

namespace {

QHBoxLayout *rowOf(QWidget *row, int height)
{
    row->setFixedHeight(height);
    row->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(0);
    return line;
}

QLabel *icon(const QString &name, int side, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    label->setFixedSize(side, side);
    return label;
}

} // namespace

// The index is the type less one, so type 2 picks "microphoneId_none"; a type outside 1 to 3 gives
// a null string.
QString placeholderId(int type)
{
    static const char *const ids[] = {"cameraId_none", "microphoneId_none", "speakerId_none"};
    return type >= 1 && type <= 3 ? QLatin1String(ids[type - 1]) : QString();
}

// A null controller or a type outside 1 to 3 gives three empty members, without even the
// placeholder entry. The names are requested for the ids just read, so that the two lists can be
// paired by index.
DeviceOptions deviceOptions(DeviceController *devices, int type)
{
    DeviceOptions options;
    if (!devices || type < 1 || type > 3)
        return options;
    if (type == 1) {
        options.ids = devices->cameraIds();
        options.names = devices->cameraNames(options.ids);
        options.current = devices->currentCameraId();
    } else if (type == 2) {
        options.ids = devices->microphoneIds();
        options.names = devices->microphoneNames(options.ids);
        options.current = devices->currentMicrophoneId();
    } else {
        options.ids = devices->speakerIds();
        options.names = devices->speakerNames(options.ids);
        options.current = devices->currentSpeakerId();
    }
    // Only the lists are replaced here; current stays as the controller gave it and need not match
    // the placeholder id.
    if (options.ids.isEmpty()) {
        static const char *const texts[] = {"novideodevice", "noaudiodevice", "nospeaker"};
        options.ids = QStringList{placeholderId(type)};
        options.names = QStringList{UISettings::instance()->getString(QLatin1String(texts[type - 1]))};
    }
    return options;
}

QVBoxLayout *innerColumn(QWidget *dialog)
{
    auto *outer = new QVBoxLayout(dialog);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *inner = new QWidget(dialog);
    inner->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    outer->addWidget(inner);
    auto *column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    return column;
}

VolumeIndication *addLevelRow(QBoxLayout *layout, QWidget *parent)
{
    auto *row = new QWidget(parent);
    QHBoxLayout *line = rowOf(row, 20);
    auto *bar = new VolumeIndication(row);
    bar->setObjectName(QStringLiteral("volumeIndication"));
    bar->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    bar->setFixedHeight(20);
    bar->setLevel(0);
    line->addWidget(icon(QStringLiteral("volumeIndicationIcon"), 14, row), 0, Qt::AlignVCenter);
    line->addSpacing(10);
    line->addWidget(bar);
    layout->addWidget(row);
    return bar;
}

// The kind goes in front of both icon names: "microphone" gives "microphoneAdjustLeftIcon". No
// signal is connected and no value is set, so the slider starts at 0 and the caller has to wire it
// up.
QSlider *addVolumeRow(QBoxLayout *layout, QWidget *parent, const char *kind)
{
    auto *row = new QWidget(parent);
    QHBoxLayout *line = rowOf(row, 26);
    auto *slider = new QSlider(Qt::Horizontal, row);
    slider->setObjectName(QStringLiteral("volumeSlider"));
    slider->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    slider->setFixedHeight(20);
    slider->setRange(0, 100);
    line->addWidget(icon(QLatin1String(kind) + QStringLiteral("AdjustLeftIcon"), 26, row), 0, Qt::AlignVCenter);
    line->addSpacing(5);
    line->addWidget(slider, 0, Qt::AlignVCenter);
    line->addSpacing(5);
    line->addWidget(icon(QLatin1String(kind) + QStringLiteral("AdjustRightIcon"), 26, row), 0, Qt::AlignVCenter);
    layout->addWidget(row);
    return slider;
}

// Both flags must be true, so a call reporting that the mute has gone off ends here and changes
// nothing.
void liftSystemMute(SystemMute which, bool muted, bool active)
{
    if (!muted || !active)
        return;
    switch (which) {
    case SystemMute::Microphone:
        StreamContext::setMicrophoneMute(false);
        break;
    case SystemMute::Speaker:
        StreamContext::setSpeakerMute(false);
        break;
    case SystemMute::Application:
        StreamContext::setApplicationMute(false);
        break;
    }
}

} // namespace devicetestpieces
