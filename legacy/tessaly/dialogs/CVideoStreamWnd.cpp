#include "dialogs/CVideoStreamWnd.h"

#include "common/Utilities.h"
#include "dialogs/DialogHelpers.h"

#include "gdi/GdiPlus.h"
#include "win/Monitor.h"

#include <algorithm>

namespace tessaly {

using namespace DuiLib;

void CVideoStreamWnd::setNotify(HWND target, UINT message)
{
    m_target = target;
    m_message = message;
}

void CVideoStreamWnd::setDragBorder(int width)
{
    if (width >= 0)
        m_border = width;
}

void CVideoStreamWnd::setShareText(const QString &text)
{
    m_shareText = text;
    if (m_hWnd)
        ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

void CVideoStreamWnd::notify(WPARAM code, LPARAM value)
{
    if (m_target && m_message)
        ::PostMessageW(m_target, m_message, code, value);
}

void CVideoStreamWnd::paint()
{
    PAINTSTRUCT ps;
    HDC dc = ::BeginPaint(m_hWnd, &ps);
    if (!dc)
        return;
    RECT rc;
    ::GetClientRect(m_hWnd, &rc);
    HBRUSH grey = ::CreateSolidBrush(RGB(128, 128, 128)); // the stock grey brush
    ::FillRect(dc, &rc, grey);
    ::DeleteObject(grey);
    ::SetTextColor(dc, RGB(255, 255, 255));
    ::SetBkMode(dc, TRANSPARENT);
    const int x = (rc.right - rc.left) / 2;
    const int y = (rc.bottom - rc.top) / 2 + 60;
    if (m_shareText.isEmpty()) {
        const std::wstring text = m_loadingText.toStdWString();
        SIZE size{0, 0};
        ::GetTextExtentPoint32W(dc, text.c_str(), int(text.size()), &size);
        // A window too low for the line under its centre (a monitor tile) lifts it: the waiting
        // name has to show there until the video arrives.
        const int textY = std::max(0, std::min(y, int(rc.bottom - rc.top) - int(size.cy)));
        ::TextOutW(dc, x, textY, text.c_str(), int(text.size()));
    } else {
        const std::wstring text = m_shareText.toStdWString();
        SIZE size{0, 0};
        ::GetTextExtentPoint32W(dc, text.c_str(), int(text.size()), &size);
        ::TextOutW(dc, x - size.cx / 2, y, text.c_str(), int(text.size()));
        const std::wstring file = getModuleDir() + L"Skin/ShareScreen.png";
        Gdiplus::Image picture(file.c_str());
        if (picture.GetLastStatus() == Gdiplus::Ok) {
            Gdiplus::Graphics graphics(dc);
            graphics.DrawImage(&picture, Gdiplus::REAL(x - 74), Gdiplus::REAL(y - 122), 149, 122);
        }
    }
    ::EndPaint(m_hWnd, &ps);
}

int CVideoStreamWnd::bandAt(POINT pt, LPCWSTR *cursor) const
{
    RECT rc;
    ::GetClientRect(m_hWnd, &rc);
    if (pt.x == rc.left || pt.y == rc.top || pt.x == rc.right || pt.y == rc.bottom)
        return -1;
    const int b = m_border;
    const bool left = pt.x < rc.left + b;
    const bool right = pt.x > rc.right - b;
    const bool top = pt.y < rc.top + b;
    const bool bottom = pt.y > rc.bottom - b;
    struct Cell
    {
        int edge;
        LPCWSTR cursor;
    };
    Cell cell{0, nullptr};
    if (top)
        cell = left ? Cell{int(WMSZ_TOPLEFT), IDC_SIZENWSE} : right ? Cell{int(WMSZ_TOPRIGHT), IDC_SIZENESW} : Cell{int(WMSZ_TOP), IDC_SIZENS};
    else if (bottom)
        cell = left ? Cell{int(WMSZ_BOTTOMLEFT), IDC_SIZENESW}
                    : right ? Cell{int(WMSZ_BOTTOMRIGHT), IDC_SIZENWSE} : Cell{int(WMSZ_BOTTOM), IDC_SIZENS};
    else if (left)
        cell = Cell{int(WMSZ_LEFT), IDC_SIZEWE};
    else if (right)
        cell = Cell{int(WMSZ_RIGHT), IDC_SIZEWE};
    if (cursor)
        *cursor = cell.cursor;
    return cell.edge;
}

void CVideoStreamWnd::onMouseMove(WPARAM keys, POINT pt)
{
    if (!m_tracking) {
        TRACKMOUSEEVENT track;
        track.dwFlags = TME_LEAVE | TME_HOVER;
        track.hwndTrack = m_hWnd;
        track.dwHoverTime = 400;
        m_tracking = ::TrackMouseEvent(&track) != FALSE;
    }
    if (!m_mouseInside) {
        m_mouseInside = true;
        notify(1, LPARAM(m_hWnd));
        debugTrace(QStringLiteral("1---MOUSE Enter###"));
    }
    if (m_border == 0 && m_dragCaption == 0)
        return;
    LPCWSTR cursor = nullptr;
    const int edge = bandAt(pt, &cursor);
    if (edge < 0)
        return;
    POINT screen = pt;
    ::ClientToScreen(m_hWnd, &screen);
    const LPARAM at = MAKELPARAM(screen.x, screen.y);
    if (edge > 0) {
        ::SetCursor(::LoadCursorW(nullptr, cursor));
        if (keys == MK_LBUTTON)
            ::PostMessageW(m_hWnd, WM_SYSCOMMAND, SC_SIZE | WPARAM(edge), at);
        RECT rc;
        ::GetClientRect(m_hWnd, &rc);
        debugTrace(QString::asprintf("point, x=%d, y=%d, left=%d, top=%d, right=%d, bottom=%d", int(pt.x),
                                     int(pt.y), int(rc.left), int(rc.top), int(rc.right), int(rc.bottom)));
        return;
    }
    const bool inBand = m_dragCaption < 0 || (m_dragCaption > 0 && pt.y < m_dragCaption);
    if (inBand && keys == MK_LBUTTON)
        ::PostMessageW(m_hWnd, WM_SYSCOMMAND, SC_MOVE | WPARAM(HTCAPTION), at);
}

LRESULT CVideoStreamWnd::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    switch (uMsg) {
    case WM_SIZE:
        if (m_interactive)
            return 0;
        ::InvalidateRect(m_hWnd, nullptr, TRUE);
        break;
    case WM_PAINT:
        paint();
        return 0;
    case WM_MOUSEMOVE:
        if (m_interactive)
            onMouseMove(wParam, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        return 0;
    case WM_MOUSEHOVER:
        if (m_interactive)
            m_tracking = false;
        return 0;
    case WM_MOUSELEAVE:
        if (m_interactive) {
            m_tracking = false;
            m_mouseInside = false;
            notify(2, LPARAM(m_hWnd));
            debugTrace(QStringLiteral("2---MOUSE Leave###"));
        }
        return 0;
    case WM_LBUTTONDOWN:
        if (m_border != 0 || m_dragCaption != 0) {
            LPCWSTR cursor = nullptr;
            const int edge = bandAt(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}, &cursor);
            if (edge < 0)
                return 0;
            if (edge > 0) {
                ::SetCursor(::LoadCursorW(nullptr, cursor));
                return 0;
            }
            debugTrace(QStringLiteral("stream l button down"));
        }
        break;
    case WM_SIZING:
        if (const auto *r = reinterpret_cast<const RECT *>(lParam)) {
            auto *record = new VideoSizingRecord{m_hWnd, r->left, r->top, r->right, r->bottom}; // the receiver frees it
            // A record that reaches no receiver (none set, or its window gone) is freed here.
            if (!m_target || !m_message || !::PostMessageW(m_target, m_message, 7, reinterpret_cast<LPARAM>(record)))
                delete record;
        }
        break;
    default:
        break;
    }
    return CWindowWnd::HandleMessage(uMsg, wParam, lParam);
}

void CVideoStreamWnd::OnFinalMessage(HWND hWnd)
{
    CWindowWnd::OnFinalMessage(hWnd);
    delete this;
}

} // namespace tessaly
