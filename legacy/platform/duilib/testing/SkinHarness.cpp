/*
 * Drives a kit window through its handle: mouse and key messages are sent synchronously, so their
 * handlers have run when a helper returns, while posted work waits for settle(). Named controls
 * are found through the paint manager and turned into client points, which needs a layout first.
 * After a button press the handle is checked again, since a handler may have destroyed the window.
 */
#include "duilib/testing/SkinHarness.h"

#include "duilib/UIControl.h"

#include <QCoreApplication>
#include <QWidget>

namespace duitest {

void layout(HWND hwnd)
{
    if (QWidget *host = legacy::hostWidget(hwnd)) {
        if (!host->isVisible())
            host->show();
        // repaint() paints at once instead of queueing, so settle() then delivers what that paint
        // has posted.
        host->repaint();
    }
    settle();
}

void layout(DuiLib::CWindowWnd &window)
{
    layout(window.GetHWND());
}

POINT centreOf(DuiLib::CPaintManagerUI &manager, const QString &name)
{
    const std::wstring w = name.toStdWString();
    DuiLib::CControlUI *c = manager.FindControl(w.c_str());
    if (!c)
        return POINT{-1, -1};
    const RECT &r = c->GetPos();
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

void clickAt(HWND hwnd, POINT pt)
{
    const LPARAM at = MAKELPARAM(pt.x, pt.y);
    ::SendMessageW(hwnd, WM_MOUSEMOVE, 0, at);
    ::SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, at);
    if (::IsWindow(hwnd))
        ::SendMessageW(hwnd, WM_LBUTTONUP, 0, at);
}

void hoverAt(HWND hwnd, POINT pt)
{
    ::SendMessageW(hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(pt.x, pt.y));
}

bool click(HWND hwnd, DuiLib::CPaintManagerUI &manager, const QString &name)
{
    // A control not laid out yet has no place: a click at its empty rectangle would land at the
    // window's corner and be lost.
    const std::wstring w = name.toStdWString();
    const DuiLib::CControlUI *c = manager.FindControl(w.c_str());
    if (!c || ::IsRectEmpty(&c->GetPos()))
        return false;
    const POINT pt = centreOf(manager, name);
    clickAt(hwnd, pt);
    return true;
}

bool doubleClick(HWND hwnd, DuiLib::CPaintManagerUI &manager, const QString &name)
{
    const POINT pt = centreOf(manager, name);
    if (pt.x < 0)
        return false;
    clickAt(hwnd, pt);
    if (::IsWindow(hwnd))
        ::SendMessageW(hwnd, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(pt.x, pt.y));
    if (::IsWindow(hwnd))
        ::SendMessageW(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(pt.x, pt.y));
    return true;
}

void key(HWND hwnd, UINT vk, wchar_t ch)
{
    ::SendMessageW(hwnd, WM_KEYDOWN, vk, 1);
    if (ch && ::IsWindow(hwnd))
        ::SendMessageW(hwnd, WM_CHAR, WPARAM(ch), 1);
    if (::IsWindow(hwnd))
        ::SendMessageW(hwnd, WM_KEYUP, vk, LPARAM(0xC0000001));
}

QImage grab(HWND hwnd)
{
    QWidget *host = legacy::hostWidget(hwnd);
    return host ? host->grab().toImage().convertToFormat(QImage::Format_ARGB32) : QImage();
}

void settle()
{
    // Handling one event may post another, hence several rounds. processEvents() leaves deferred
    // deletes pending, so these are flushed last.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

NotificationRecorder::NotificationRecorder(DuiLib::CPaintManagerUI &manager)
    : m_manager(manager)
{
    // The recorder is registered by address and its destructor uses the manager again, so the
    // manager must outlive it.
    m_manager.AddNotifier(this);
}

NotificationRecorder::~NotificationRecorder()
{
    m_manager.RemoveNotifier(this);
}

void NotificationRecorder::Notify(DuiLib::TNotifyUI &msg)
{
    entries.append(Entry{msg.sType.toQString(), msg.pSender ? msg.pSender->GetName().toQString() : QString(), msg.wParam,
                         msg.lParam});
}

QStringList NotificationRecorder::summary() const
{
    QStringList out;
    for (const Entry &e : entries) {
        // Position changes remain in entries and are dropped only from this list, where layout
        // would bury the rest.
        if (e.type != QLatin1String("poschanged"))
            out.append(e.type + QLatin1Char(':') + e.sender);
    }
    return out;
}

void answerNextModal(std::function<void(DuiLib::CWindowWnd *)> answer)
{
    auto shared = std::make_shared<std::function<void(DuiLib::CWindowWnd *)>>(std::move(answer));
    DuiLib::CWindowWnd::SetModalHook([shared](DuiLib::CWindowWnd *window) {
        const auto keep = shared; // the hook that holds it goes now
        // Cleared before the answer runs, so a modal window opened by the answer does not run it
        // again, and the answer may install a new hook.
        DuiLib::CWindowWnd::SetModalHook(nullptr);
        (*keep)(window);
    });
}

} // namespace duitest
