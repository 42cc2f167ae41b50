#pragma once
// What the device tests share: the microphone level row (icon and bar), the volume slider row
// between its two icons, and the lifting of a system mute while a test is up.
#include <QStringList>

class DeviceController;
class QBoxLayout;
class QVBoxLayout;
class QSlider;
class QWidget;
class VolumeIndication;

namespace devicetestpieces {

// A kind's (1 camera, 2 microphone, 3 speaker) entries for a device choice: the ids and names,
// or the one placeholder entry ("cameraId_none" with "novideodevice", "microphoneId_none" with
// "noaudiodevice", "speakerId_none" with "nospeaker") when there is none; and the current id.
struct DeviceOptions
{
    QStringList ids;
    QStringList names;
    QString current;
};
DeviceOptions deviceOptions(DeviceController *devices, int type);
// The placeholder id of the kind.
QString placeholderId(int type);

// The dialog's column without margins holding one widget that expands both ways; answers that
// widget's own column, also without margins.
QVBoxLayout *innerColumn(QWidget *dialog);
// A 20 px row: "volumeIndicationIcon", 10 px, the bar "volumeIndication" at level 0.
VolumeIndication *addLevelRow(QBoxLayout *layout, QWidget *parent);
// A 26 px row: "<kind>AdjustLeftIcon", 5 px, the slider "volumeSlider" (0 to 100), 5 px,
// "<kind>AdjustRightIcon".
QSlider *addVolumeRow(QBoxLayout *layout, QWidget *parent, const char *kind);

enum class SystemMute { Microphone, Speaker, Application };
// Takes a system mute off again when it was put on (muted) while the test is active.
void liftSystemMute(SystemMute which, bool muted, bool active);

} // namespace devicetestpieces
