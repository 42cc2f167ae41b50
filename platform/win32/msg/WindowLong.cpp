#include "win32/msg/WindowLong.h"

#include "win32/msg/WindowTable.h"

#include <QVariant>
#include <QWidget>

namespace win32 {

namespace {
const char kStyleProperty[] = "qor_exstyle";

QWidget *widgetOf(HWND hwnd)
{
    QWidget *widget = nullptr;
    msgdetail::WindowTable::instance().withTarget(hwnd, [&widget](msgdetail::WindowTarget *target) {
        widget = qobject_cast<QWidget *>(target->parent());
    });
    return widget;
}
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
    if (widget->testAttribute(Qt::WA_TransparentForMouseEvents) != transparent
        || widget->windowFlags().testFlag(Qt::WindowTransparentForInput) != transparent) {
        const bool visible = widget->isVisible();
        // The attribute first: Qt derives the window's input flag from it when it makes the window.
        widget->setAttribute(Qt::WA_TransparentForMouseEvents, transparent);
        widget->setWindowFlag(Qt::WindowTransparentForInput, transparent);
        // A changed window flag hides the window; it comes back as it was.
        if (visible)
            widget->show();
    }
    return previous;
}

} // namespace win32
