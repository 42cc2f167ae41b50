#pragma once
// Drives kit windows in tests, offscreen: lays a window out, clicks and types on named controls
// by window message, grabs the composed window, records notifications, and answers the next modal
// window. Timers, hover and GetTickCount follow win32::ManualTickClock when a test installs one.
#include "duilib/WinImplBase.h"

#include <QImage>
#include <QList>
#include <QString>

#include <functional>

namespace duitest {

// The window laid out now (as its first paint would), with the queued notifications delivered.
void layout(DuiLib::CWindowWnd &window);
void layout(HWND hwnd);

// The control's centre in client coordinates; (-1, -1) when the name is unknown.
POINT centreOf(DuiLib::CPaintManagerUI &manager, const QString &name);

// Mouse messages to the named control: false when it is unknown.
bool click(HWND hwnd, DuiLib::CPaintManagerUI &manager, const QString &name);
bool doubleClick(HWND hwnd, DuiLib::CPaintManagerUI &manager, const QString &name);
void clickAt(HWND hwnd, POINT pt);
void hoverAt(HWND hwnd, POINT pt);
// WM_KEYDOWN (and WM_CHAR for a printable key) to the focused window.
void key(HWND hwnd, UINT vk, wchar_t ch = 0);

// The window as it paints now.
QImage grab(HWND hwnd);

// Handles the posted messages and timers that are due.
void settle();

// Records every notification of one manager.
class NotificationRecorder : public DuiLib::INotifyUI
{
public:
    explicit NotificationRecorder(DuiLib::CPaintManagerUI &manager);
    ~NotificationRecorder() override;
    void Notify(DuiLib::TNotifyUI &msg) override;

    struct Entry
    {
        QString type;
        QString sender;
        WPARAM wParam;
        LPARAM lParam;
    };
    QList<Entry> entries;
    // "type:sender" of each, in order.
    QStringList summary() const;

private:
    DuiLib::CPaintManagerUI &m_manager;
};

// Runs `answer` with the next window shown modally, once its loop runs (then forgets it).
void answerNextModal(std::function<void(DuiLib::CWindowWnd *)> answer);

} // namespace duitest
