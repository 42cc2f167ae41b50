/*
 * Keeps the mouse-through state in the native window style alone: one method writes the bit and
 * the other reads it back, so no separate flag can disagree with it.
 */
#include "modules/screenshare/ScreenshareVirovovu.h"

#include "win32/msg/Messages.h"
#include "win32/msg/WindowLong.h"

#include <QCloseEvent>
#include <QDebug>

ScreenshareVirovovu::ScreenshareVirovovu(QWidget *parent)
    : QFrame(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    qInfo() << "ScreenshareVirovovu::ScreenshareVirovovu";
    setAttribute(Qt::WA_TranslucentBackground);
}

void ScreenshareVirovovu::setVirovovuMode(bool virovovu)
{
    const HWND hwnd = win32::hwndOf(this);
    // Read first, so that only the one bit changes and the other extended styles survive.
    const win32::LONG style = win32::GetWindowLongW(hwnd, win32::GWL_EXSTYLE);
    win32::SetWindowLongW(hwnd, win32::GWL_EXSTYLE,
                          virovovu ? style & ~win32::WS_EX_TRANSPARENT : style | win32::WS_EX_TRANSPARENT);
}

bool ScreenshareVirovovu::isMouseThrough() const
{
    return (win32::GetWindowLongW(win32::hwndOf(const_cast<ScreenshareVirovovu *>(this)), win32::GWL_EXSTYLE)
            & win32::WS_EX_TRANSPARENT) != 0;
}

void ScreenshareVirovovu::closeEvent(QCloseEvent *event)
{
    qInfo() << "ScreenshareVirovovu::closeEvent";
    // Qt keeps a window open when its close event is ignored.
    event->ignore();
}
