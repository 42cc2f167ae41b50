#pragma once
// The client's main window as the companion programs see it in tests: a widget titled and
// registered as "LMVWindow" that hands every message above WM_USER and every WM_COPYDATA to
// NotificationCenter::signal_nativeMessage, as the main window does.
#include "adapter/imsession/NotificationCenter.h"

#include "win32/msg/Messages.h"

#include <QWidget>

class NativeHostWindow : public QWidget
{
public:
    NativeHostWindow()
    {
        setWindowTitle(QStringLiteral("LMVWindow"));
        hwnd = win32::registerWindow(this, QStringLiteral("LMVWindow"));
    }
    HWND hwnd = 0;

protected:
    bool nativeEvent(const QByteArray &type, void *message, long *result) override
    {
        MSG *msg = static_cast<MSG *>(message);
        if (type == "windows_generic_MSG" && (msg->message > WM_USER || msg->message == WM_COPYDATA))
            emit NotificationCenter::instance()->signal_nativeMessage(msg);
        return QWidget::nativeEvent(type, message, result);
    }
};
