/*
 * Moves one line of text across the host by changing a label's padding, while the window itself
 * stays still during a pass. start() measures the text and sets the placement timer; its tick runs
 * place(), which picks a spot, shows the window and hands over to the scroll timer. Each scroll()
 * tick shifts the text by a pixel until it has left the window, then hands back to the placement
 * timer. band(), movingEdge() and windowSize() turn the direction into geometry for these steps.
 * The position is kept in the host's client coordinates, so reposition() and relayout() can follow
 * the host in the middle of a pass.
 */
#include "dialogs/CMarqueeWnd.h"

#include "common/CLogger.h"
#include "dialogs/DialogHelpers.h"

#include "duilib/UICommonControls.h"
#include "duilib/UIRender.h"
#include "win32/LastError.h"
#include "win32/msg/WindowState.h"

#include <algorithm>

namespace tessaly {

using namespace DuiLib;

bool CMarqueeWnd::create(HWND host, const wchar_t *windowName)
{
    // Set before the window is made, because InitWindow runs during creation and falls back to the
    // parent window when there is no host yet.
    m_host = host;
    // A failure may come after the window existed, whose end already deleted this object; so a
    // failed creation deletes it in every case.
    return CreateOrDelete(this, host, windowName, 0x86000000, 0) != 0;
}

void CMarqueeWnd::InitWindow()
{
    CControlUI *c = m_PaintManager.FindControl(L"marquee");
    // Stays null when the skin has no such control or one of another class, so each use of the
    // label checks it first.
    m_label = c ? static_cast<CLabelUI *>(c->GetInterface(L"Label")) : nullptr;
    ::SetWindowLongPtrW(m_hWnd, GWL_EXSTYLE_INDEX, ::GetWindowLongPtrW(m_hWnd, GWL_EXSTYLE_INDEX) | 0x00080000);
    // Works only on a window that already has the layered style, hence the style change just
    // before. Colour key 0 makes black pixels transparent. A failure is logged and the marquee
    // goes on.
    if (!::SetLayeredWindowAttributes(m_hWnd, 0, 0, LWA_COLORKEY))
        CLogger::instance().logf(L"Error : marquee window, set layered window attributes failed, code=%d",
                                 int(win32::GetLastError()));
    if (!m_host)
        m_host = ::GetParent(m_hWnd);
}

// Only stores the margins, with negative ones taken as 0. They count at the next band() call, so a
// pass under way needs relayout() to follow them.
void CMarqueeWnd::setMargins(int left, int top, int right, int bottom)
{
    m_margins = RECT{std::max(left, 0), std::max(top, 0), std::max(right, 0), std::max(bottom, 0)};
}

// The two timer ids must differ and not be 0: HandleCustomMessage ignores id 0, and with equal ids
// place() would kill the scroll timer it has just set. Direction 1 or 2 runs along the width, 3 or
// 4 along the height.
void CMarqueeWnd::start(const QString &text, int placementTimer, int placementPeriod, int scrollTimer, int scrollPeriod,
                        int direction)
{
    if (!m_hWnd && !m_label)
        return;
    // The old timers are killed under their old ids before these are overwritten; afterwards
    // nothing here could stop them.
    if (m_placementTimer)
        ::KillTimer(m_hWnd, UINT_PTR(m_placementTimer));
    if (m_scrollTimer)
        ::KillTimer(m_hWnd, UINT_PTR(m_scrollTimer));
    m_placementTimer = placementTimer;
    m_placementPeriod = placementPeriod;
    m_scrollTimer = scrollTimer;
    m_scrollPeriod = scrollPeriod;
    m_direction = direction;
    // The stopped pass leaves the window where it was: hidden, so that the new text first shows at
    // its placement instead of standing at the old pass's offset.
    if (m_hWnd && ::IsWindowVisible(m_hWnd))
        ShowWindow(false, false);
    if (m_label)
        m_label->SetTextStyle(direction == 1 ? 6u : direction == 3 ? 12u : 4u);
    // Measured in the window's default font, so the band and the window keep the text's size
    // even under a skin without the label.
    if (!text.isEmpty()) {
        // With DT_CALCRECT nothing is drawn and rc receives the extent. Four pixels are added each
        // way, so 120 by 16 becomes 124 by 20. Empty text skips this block, which keeps the former
        // text and size while the timers still start.
        const std::wstring w = text.toStdWString();
        RECT rc{0, 0, 9999, 9999};
        CRenderEngine::DrawText(nullptr, &m_PaintManager, rc, w.c_str(), 0, -1, 0x2034 | DT_CALCRECT);
        m_textWidth = rc.right - rc.left + 4;
        m_textHeight = rc.bottom - rc.top + 4;
        if (m_label)
            m_label->SetText(w.c_str());
    }
    ::SetTimer(m_hWnd, UINT_PTR(m_placementTimer), UINT(m_placementPeriod), nullptr);
}

// The area in which the window's top left corner may lie. The text height comes off the bottom so
// that a line placed lowest still fits: a client area of 800 by 600 with margins 10, 20, 30, 40
// and text height 20 gives 10, 20, 770, 540. A small host can make it empty or negative, which the
// callers check for.
RECT CMarqueeWnd::band() const
{
    RECT client{};
    ::GetClientRect(m_host, &client);
    return RECT{client.left + m_margins.left, client.top + m_margins.top, client.right - m_margins.right,
                client.bottom - m_margins.bottom - m_textHeight};
}

// Returns a reference into m_padding, so writing to it changes the padding that is next given to
// the label. The default case also serves an unset direction, so the reference is always valid.
LONG &CMarqueeWnd::movingEdge()
{
    switch (m_direction) {
    case 1:
        return m_padding.right;
    case 3:
        return m_padding.bottom;
    case 4:
        return m_padding.top;
    default:
        return m_padding.left;
    }
}

// A horizontal pass needs the band's whole width and one line's height, a vertical one the text's
// width and the band's whole height. Any other direction gives an empty window.
SIZE CMarqueeWnd::windowSize(const RECT &b) const
{
    if (m_direction == 1 || m_direction == 2)
        return SIZE{b.right - b.left, m_textHeight};
    if (m_direction == 3 || m_direction == 4)
        return SIZE{m_textWidth, b.bottom - b.top};
    return SIZE{0, 0};
}

void CMarqueeWnd::apply()
{
    if (m_label)
        m_label->SetTextPadding(m_padding);
    const SIZE size = windowSize(band());
    POINT at = m_position;
    // Always in screen coordinates: `create` makes the marquee a pop-up, never a child window.
    ::ClientToScreen(m_host, &at);
    win32::MoveWindow(m_hWnd, at.x, at.y, size.cx, size.cy, FALSE);
}

void CMarqueeWnd::place()
{
    if (!m_host) {
        ::KillTimer(m_hWnd, UINT_PTR(m_placementTimer));
        return;
    }
    const RECT b = band();
    const DWORD tick = ::GetTickCount();
    // Clears all four sides, or the edge of a former direction would still push the text aside.
    m_padding = RECT{};
    const int width = b.right - b.left;
    const int height = b.bottom - b.top;
    if (m_direction == 1 || m_direction == 2) {
        // The tick count picks the line: with height 300 and tick 1000 the offset is 100. The
        // check for a positive height also prevents a division by zero.
        m_position = POINT{b.left, b.top + (height > 0 ? int(tick % DWORD(height)) : 0)};
        // A padding as wide as the window puts the text just outside it, so it drifts in from the
        // edge.
        movingEdge() = width;
    } else if (m_direction == 3 || m_direction == 4) {
        m_position = POINT{b.left + (width > 0 ? int(tick % DWORD(width)) : 0), b.top};
        movingEdge() = height;
    }
    // Size and place are set before the window is shown, so it does not appear at its old spot
    // first.
    apply();
    ::SetTimer(m_hWnd, UINT_PTR(m_scrollTimer), UINT(m_scrollPeriod), nullptr);
    ShowWindow(true, true);
    ::KillTimer(m_hWnd, UINT_PTR(m_placementTimer));
}

void CMarqueeWnd::scroll()
{
    if (!m_host)
        return;
    LONG &edge = movingEdge();
    --edge;
    if (m_label)
        m_label->SetTextPadding(m_padding);
    // The pass ends once the text has gone out completely. With a band 800 wide and a text width
    // of 124 the edge runs from 800 down to -124, which is 924 ticks.
    const int end = (m_direction == 1 || m_direction == 2) ? -m_textWidth : -m_textHeight;
    if (edge <= end) {
        ::KillTimer(m_hWnd, UINT_PTR(m_scrollTimer));
        ::SetTimer(m_hWnd, UINT_PTR(m_placementTimer), UINT(m_placementPeriod), nullptr);
    }
}

// For a host that moved without changing size: the window follows with its size and the text's
// progress unchanged. After a change of size, relayout() is the one to call.
void CMarqueeWnd::reposition()
{
    if (!m_host)
        return;
    RECT now{};
    ::GetWindowRect(m_hWnd, &now);
    POINT at = m_position;
    ::ClientToScreen(m_host, &at);
    win32::MoveWindow(m_hWnd, at.x, at.y, now.right - now.left, now.bottom - now.top, FALSE);
}

void CMarqueeWnd::relayout()
{
    if (!m_host)
        return;
    const RECT b = band();
    const DWORD tick = ::GetTickCount();
    const int width = b.right - b.left;
    const int height = b.bottom - b.top;
    // The +1 counts an empty band as one pixel wide, so a window already at its left or top edge
    // is not placed anew each time.
    const bool outside = m_position.x < b.left || m_position.y < b.top || m_position.x >= std::max(b.right, b.left + 1) ||
                         m_position.y >= std::max(b.bottom, b.top + 1);
    if (outside) {
        if (m_direction == 1 || m_direction == 2)
            m_position = POINT{b.left, b.top + (height > 0 ? int(tick % DWORD(height)) : 0)};
        else if (m_direction == 3 || m_direction == 4)
            m_position = POINT{b.left + (width > 0 ? int(tick % DWORD(width)) : 0), b.top};
    }
    LONG &edge = movingEdge();
    // When the band shrinks from 800 to 500, an edge at 700 is pulled back to 500, or the text
    // would stay out of sight for 200 ticks. An edge at 300 keeps its progress.
    edge = std::min<LONG>(edge, (m_direction == 1 || m_direction == 2) ? width : height);
    apply();
}

LRESULT CMarqueeWnd::HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL &bHandled)
{
    if (uMsg == WM_TIMER && m_placementTimer && wParam == WPARAM(m_placementTimer)) {
        place();
        return 0;
    }
    if (uMsg == WM_TIMER && m_scrollTimer && wParam == WPARAM(m_scrollTimer)) {
        scroll();
        return 0;
    }
    if (uMsg == WM_KEEP_TOP) {
        const BOOL done = ::SetWindowPos(m_hWnd, HWND_TOP, 0, 0, 0, 0, 0x613);
        debugTrace(QString::asprintf("@@@ WM_KEEP_TOP, set_pos_ret=%d\r\n", int(done)));
        bHandled = TRUE;
        return 0;
    }
    if (uMsg == WM_ACTIVATEAPP) {
        debugTrace(QString::asprintf("@@@ WM_ACTIVATEAPP, active=%d, thread=0x%x\r\n", int(wParam),
                                    unsigned(lParam)));
    } else if (uMsg == WM_WINDOWPOSCHANGING && lParam) {
        // Another window of the host laid over the marquee: come back on top once the move is done.
        const auto *pos = reinterpret_cast<const WINDOWPOS *>(lParam);
        const auto after = unsigned(pos->hwndInsertAfter);
        debugTrace(QString::asprintf("@@@ [ before ] WM_WINDOWPOSCHANGING, hwndInsertAfter=0x%x, flag=%d\r\n", after,
                                    int(pos->flags)));
        // These values are markers and not real window handles, so they are sorted out before
        // GetParent is asked about the handle.
        const bool marker = pos->hwndInsertAfter == HWND_TOP || pos->hwndInsertAfter == HWND_BOTTOM
                            || pos->hwndInsertAfter == HWND_TOPMOST || pos->hwndInsertAfter == HWND_NOTOPMOST;
        if (!(pos->flags & SWP_NOZORDER) && !marker && m_host && ::GetParent(pos->hwndInsertAfter) == m_host) {
            debugTrace(QString::asprintf("@@@ WM_WINDOWPOSCHANGING, hwndInsertAfter=0x%x\r\n", after));
            PostMessage(WM_KEEP_TOP);
        }
    }
    return WindowImplBase::HandleCustomMessage(uMsg, wParam, lParam, bHandled);
}

void CMarqueeWnd::OnFinalMessage(HWND hWnd)
{
    WindowImplBase::OnFinalMessage(hWnd);
    delete this;
}

LRESULT CMarqueeWnd::MessageHandler(UINT, WPARAM, LPARAM, bool &)
{
    return 0;
}

} // namespace tessaly
