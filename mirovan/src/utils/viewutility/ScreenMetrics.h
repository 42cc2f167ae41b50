#pragma once
// The geometry of the screen that shows a widget: its full and its available (work) area. Unit
// tests set the size of that screen here, since the offscreen platform only has 800 x 600.
#include <QRect>

class QWidget;

namespace ScreenMetrics {

// The screen of the widget (the primary screen for null or an unplaced widget).
QRect screenGeometry(const QWidget *widget);
QRect availableGeometry(const QWidget *widget);

// From now on every screen reads as these rectangles; an invalid full rectangle ends that.
void setOverride(const QRect &full, const QRect &available);

} // namespace ScreenMetrics
