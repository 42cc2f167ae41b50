#pragma once
// A window without a widget (a message-only window) for programs that have none: a handle, a
// class name, a title and a window procedure that handles its messages on the object's thread.
#include "win32/Win32Types.h"

#include <QObject>
#include <QString>

#include <functional>

namespace win32 {

class MessageWindow : public QObject
{
    Q_OBJECT
public:
    // Returns true when it handled the message; *result is then the reply value (0 otherwise).
    using WindowProc = std::function<bool(MSG *msg, LRESULT *result)>;

    MessageWindow(const QString &className, const QString &windowName, WindowProc windowProc,
                  QObject *parent = nullptr);
    ~MessageWindow() override;

    HWND hwnd() const { return m_hwnd; }
    void setWindowName(const QString &windowName);

    // Takes the handle away at once: IsWindow turns false, queued and later messages are dropped,
    // timers stop. The object itself may go later (deleteLater from inside its own procedure).
    void destroyWindow();

private:
    HWND m_hwnd = 0;
};

} // namespace win32
