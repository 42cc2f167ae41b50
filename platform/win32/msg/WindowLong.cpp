#include "win32/msg/WindowLong.h"

#include "win32/msg/Messages.h"

#include <QVariant>
#include <QWidget>

namespace win32 {

namespace {
const char kStyleProperty[] = "qor_exstyle";
} // namespace

LONG GetWindowLongW(HWND hwnd, int index)
{
    QWidget *widget = index == GWL_EXSTYLE ? widgetOf(hwnd) : nullptr;
    return widget ? widget->property(kStyleProperty).toInt() : 0;
}

LONG SetWindowLongW(HWND hwnd, int index, LONG value)
{
    QWidget *widget = index == GWL_EXSTYLE ? widgetOf(hwnd) : nullptr;
    if (!widget)
        return 0;
    const LONG previous = widget->property(kStyleProperty).toInt();
    widget->setProperty(kStyleProperty, value);
    const bool transparent = (value & WS_EX_TRANSPARENT) != 0;
    Qt::WindowFlags flags = widget->windowFlags();
    flags.setFlag(Qt::WindowTransparentForInput, transparent);
    // Only bits that change touch the window's flags: flags the program set itself stay.
    const LONG changed = previous ^ value;
    if (widget->isWindow() && (changed & WS_EX_TOPMOST))
        flags.setFlag(Qt::WindowStaysOnTopHint, (value & WS_EX_TOPMOST) != 0);
    if (widget->isWindow() && (changed & WS_EX_TOOLWINDOW)) {
        // A tool window has no task-bar entry; Qt::Tool includes Qt::Window.
        if ((value & WS_EX_TOOLWINDOW) && (flags & Qt::WindowType_Mask) == Qt::Window)
            flags = (flags & ~Qt::WindowType_Mask) | Qt::Tool;
        else if (!(value & WS_EX_TOOLWINDOW) && (flags & Qt::WindowType_Mask) == Qt::Tool)
            flags = (flags & ~Qt::WindowType_Mask) | Qt::Window;
    }
    if (widget->testAttribute(Qt::WA_TransparentForMouseEvents) != transparent || flags != widget->windowFlags()) {
        const bool visible = widget->isVisible();
        // The attribute first: Qt derives the window's input flag from it when it makes the window.
        widget->setAttribute(Qt::WA_TransparentForMouseEvents, transparent);
        widget->setWindowFlags(flags);
        // A changed window flag hides the window; it comes back as it was.
        if (visible)
            widget->show();
    }
    return previous;
}

} // namespace win32
