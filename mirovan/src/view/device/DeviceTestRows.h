#pragma once
// The rows the device tests share: the microphone level (icon and bar) and the volume slider
// between its two icons, each as a fixed-height row widget added to a layout.
class QBoxLayout;
class QSlider;
class QWidget;
class VolumeIndication;

namespace devicetestrows {

// A 20 px row: "volumeIndicationIcon", 10 px, the bar "volumeIndication" at level 0.
VolumeIndication *addLevelRow(QBoxLayout *layout, QWidget *parent);
// A 26 px row: "<kind>AdjustLeftIcon", 5 px, the slider "volumeSlider" (0 to 100), 5 px,
// "<kind>AdjustRightIcon".
QSlider *addVolumeRow(QBoxLayout *layout, QWidget *parent, const char *kind);

} // namespace devicetestrows
