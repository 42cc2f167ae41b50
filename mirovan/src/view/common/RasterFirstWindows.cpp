/*
 * Keeps one process-wide phase record. begin forces raster widgets and stores a callback; end
 * lifts that, lists the raster windows existing then and runs the callback; hostGlContent later
 * looks up a widget's window in that list.
 */
#include "view/common/RasterFirstWindows.h"

#include <QCoreApplication>
#include <QDebug>
#include <QGuiApplication>
#include <QPointer>
#include <QVector>
#include <QWidget>
#include <QWindow>

#include <utility>

namespace {

struct Phase
{
    bool active = false;
    std::function<void()> beforeGl;
    // The raster windows made in the phase, which cannot show GL content themselves.
    QVector<QPointer<QWindow>> rasterWindows;
};

Phase &phase()
{
    static Phase p;
    return p;
}

} // namespace

void RasterFirstWindows::begin(std::function<void()> beforeGl)
{
    Phase &p = phase();
    p.active = true;
    p.beforeGl = std::move(beforeGl);
    QCoreApplication::setAttribute(Qt::AA_ForceRasterWidgets);
}

void RasterFirstWindows::end()
{
    Phase &p = phase();
    if (!p.active)
        return;
    p.active = false;
    QCoreApplication::setAttribute(Qt::AA_ForceRasterWidgets, false);
    for (QWindow *window : QGuiApplication::allWindows()) {
        // Held as guarded pointers: a destroyed window's entry turns null and cannot match a new
        // window at the same address.
        if (window->surfaceType() == QSurface::RasterSurface)
            p.rasterWindows.append(window);
    }
    qDebug() << "RasterFirstWindows: GL may start; raster windows:" << p.rasterWindows.size();
    // The stored callback is emptied before it runs, so what it captured is released after the
    // call.
    if (p.beforeGl)
        std::exchange(p.beforeGl, nullptr)();
}

bool RasterFirstWindows::hostGlContent(QWidget *widget)
{
    QWindow *handle = widget->window()->windowHandle();
    if (!handle || !phase().rasterWindows.contains(handle) || widget->testAttribute(Qt::WA_NativeWindow))
        return false;
    widget->setAttribute(Qt::WA_NativeWindow);
    return true;
}
