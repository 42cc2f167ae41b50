#include "utils/viewutility/ScreenMetrics.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace {
QRect g_full;
QRect g_available;

QScreen *screenOf(const QWidget *widget)
{
    QScreen *screen = widget ? widget->screen() : nullptr;
    return screen ? screen : QGuiApplication::primaryScreen();
}
} // namespace

namespace ScreenMetrics {

QRect screenGeometry(const QWidget *widget)
{
    if (g_full.isValid())
        return g_full;
    QScreen *screen = screenOf(widget);
    return screen ? screen->geometry() : QRect();
}

QRect availableGeometry(const QWidget *widget)
{
    if (g_full.isValid())
        return g_available;
    QScreen *screen = screenOf(widget);
    return screen ? screen->availableGeometry() : QRect();
}

void setOverride(const QRect &full, const QRect &available)
{
    g_full = full;
    g_available = available.isValid() ? available : full;
}

} // namespace ScreenMetrics
