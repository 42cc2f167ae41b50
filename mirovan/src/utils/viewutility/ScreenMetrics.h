#pragma once
// The screen that shows a widget: its full geometry (from ScreenLayout, which tests can replace)
// and its available (work) area. Tests set the work area here, since the offscreen platform
// has only 800 x 600.
#include <QRect>

class QWidget;

namespace ScreenMetrics {

// The screen of the widget (the primary screen for null).
QRect screenGeometry(const QWidget *widget);
QRect availableGeometry(const QWidget *widget);

// From now on every work area reads as this rectangle; an invalid one ends that.
void setAvailableOverride(const QRect &available);

} // namespace ScreenMetrics
