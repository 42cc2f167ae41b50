/*
 * Turns a main window into a narrow topmost strip and back. enter records the window's rectangle,
 * hides the frame's parts and places the strip from screenArea; widen then changes only the width
 * and the left edge, and leave returns to the kept rectangle. m_bCompact ties them together: widen
 * and leave do nothing until enter has set it.
 */
#include "CompactStrip.h"

#include "duilib/UIControl.h"
#include "duilib/UIManager.h"

#include "win/Window.h"
#include "win/WinUser.h"
#include "win32/msg/WindowState.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>

namespace tessaly {

namespace {

// The frame's parts the strip hides, and its own caption bar.
constexpr const wchar_t *FrameParts[] = {L"VerLayoutLeftPart", L"CaptionAllBar", L"BottomFrame"};
constexpr const wchar_t *StripCaption = L"CaptionShareScreenBar";

void showFrameParts(DuiLib::CPaintManagerUI &manager, bool show)
{
    for (const wchar_t *name : FrameParts)
        if (DuiLib::CControlUI *c = manager.FindControl(name))
            c->SetVisible(show);
    // The strip's own caption shows exactly when the frame's parts are hidden.
    if (DuiLib::CControlUI *bar = manager.FindControl(StripCaption))
        bar->SetVisible(!show);
}

void setMaximiseBox(HWND window, bool on)
{
    const LONG_PTR style = GetWindowLongPtrW(window, GWL_STYLE);
    SetWindowLongPtrW(window, GWL_STYLE, on ? style | LONG_PTR(WS_MAXIMIZEBOX) : style & ~LONG_PTR(WS_MAXIMIZEBOX));
}

} // namespace

RECT CompactStrip::screenArea() const
{
    // An area without width counts as not set.
    if (m_screenArea.right > m_screenArea.left)
        return m_screenArea;
    RECT area{0, 0, 1920, 1080};
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect g = screen->geometry();
        // QRect's right and bottom are the last pixels inside, while a RECT ends one past them:
        // 1919 becomes 1920.
        area = {g.left(), g.top(), g.right() + 1, g.bottom() + 1};
    }
    return area;
}

void CompactStrip::enter(HWND window, DuiLib::CPaintManagerUI &manager, bool wide, bool move)
{
    // A second entry must not measure again: it would keep the strip's own rectangle, and leave
    // would return to that.
    if (!m_bCompact) {
        if (::IsZoomed(window)) {
            // Through the frame's own command handling, which swaps its size buttons back.
            ::SendMessageW(window, WM_SYSCOMMAND, SC_RESTORE, 0);
            // The restored frame arrives with the window system's answer.
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        }
        ::GetWindowRect(window, &m_rcBeforeCompact);
    }
    m_bCompact = true;
    m_bCompactWithMonitor = wide;
    const RECT screen = screenArea();
    const int width = wide ? WideWidth : Width;
    // On a 1920 by 1080 screen the narrow strip lands at x 1660, y 180.
    const int x = screen.right - width;
    const int y = screen.top + ((screen.bottom - screen.top) - Height) / 2;
    showFrameParts(manager, false);
    setMaximiseBox(window, false);
    SetWindowPos(window, HWND_TOPMOST, x, y, width, Height, move ? 0 : SWP_NOMOVE);
}

void CompactStrip::leave(HWND window, DuiLib::CPaintManagerUI &manager)
{
    if (!m_bCompact)
        return;
    m_bCompact = false;
    m_bCompactWithMonitor = false;
    showFrameParts(manager, true);
    setMaximiseBox(window, true);
    SetWindowPos(window, HWND_NOTOPMOST, m_rcBeforeCompact.left, m_rcBeforeCompact.top, m_rcBeforeCompact.right - m_rcBeforeCompact.left,
                 m_rcBeforeCompact.bottom - m_rcBeforeCompact.top, 0);
}

void CompactStrip::widen(HWND window, bool wide)
{
    if (!m_bCompact || m_bCompactWithMonitor == wide)
        return;
    m_bCompactWithMonitor = wide;
    RECT now{};
    ::GetWindowRect(window, &now);
    // Widening moves the left edge 166 pixels left, say from 1660 to 1494, so the right edge stays
    // at 1920.
    const int shift = wide ? -(WideWidth - Width) : WideWidth - Width;
    SetWindowPos(window, HWND_TOPMOST, now.left + shift, now.top, wide ? WideWidth : Width, Height, 0);
}

} // namespace tessaly
