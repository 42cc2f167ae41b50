#include "modules/screenshare/ScreenshareVirovovu.h"

#include <QCloseEvent>
#include <QDebug>
#include <QWindow>

ScreenshareVirovovu::ScreenshareVirovovu(QWidget *parent)
    : QFrame(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    qInfo() << "ScreenshareVirovovu::ScreenshareVirovovu";
    setAttribute(Qt::WA_TranslucentBackground);
}

void ScreenshareVirovovu::setVirovovuMode(bool virovovu)
{
    // The native window's flag, not the widget's: changing the widget's flags re-creates and
    // hides the window, and its id is on the capture's excluded list.
    winId();
    if (QWindow *window = windowHandle())
        window->setFlag(Qt::WindowTransparentForInput, !virovovu);
}

bool ScreenshareVirovovu::isMouseThrough() const
{
    const QWindow *window = windowHandle();
    return window && window->flags().testFlag(Qt::WindowTransparentForInput);
}

void ScreenshareVirovovu::closeEvent(QCloseEvent *event)
{
    qInfo() << "ScreenshareVirovovu::closeEvent";
    event->ignore();
}
