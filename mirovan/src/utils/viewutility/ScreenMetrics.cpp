/*
 * Gives a widget's full screen rectangle through ScreenLayout but its work area straight from Qt,
 * so the two are overridden separately.
 */
#include "utils/viewutility/ScreenMetrics.h"

#include "utils/viewutility/ScreenLayout.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace {
QRect g_available;
} // namespace

namespace ScreenMetrics {

QRect screenGeometry(const QWidget *widget)
{
    const ScreenLayout layout = ScreenLayout::current();
    return widget ? layout.screenOf(widget) : layout.primary();
}

QRect availableGeometry(const QWidget *widget)
{
    // A default QRect is invalid, so Qt is asked until a test sets a rectangle with positive width
    // and height.
    if (g_available.isValid())
        return g_available;
    QScreen *screen = widget ? widget->screen() : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

void setAvailableOverride(const QRect &available)
{
    g_available = available;
}

} // namespace ScreenMetrics
