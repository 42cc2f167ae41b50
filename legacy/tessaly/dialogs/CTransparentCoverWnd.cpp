#include "dialogs/CTransparentCoverWnd.h"

#include "gdi/GdiPlus.h"
#include "win32/msg/WindowLong.h"

namespace tessaly {

using namespace DuiLib;

CTransparentCoverWnd::CTransparentCoverWnd(const QString &picturePath, const QString &text)
    : m_picturePath(picturePath), m_text(text)
{
}

CTransparentCoverWnd::~CTransparentCoverWnd()
{
    shutDownGdiplus();
}

void CTransparentCoverWnd::shutDownGdiplus()
{
    if (m_gdiplusToken)
        Gdiplus::GdiplusShutdown(m_gdiplusToken);
    m_gdiplusToken = 0;
}

HWND CTransparentCoverWnd::createLayered(HWND parent, LPCTSTR name, DWORD style, DWORD exStyle, int x, int y, int width,
                                         int height, HMENU menu)
{
    // Without a window there is nothing to draw for: GDI+ is not started and no style is touched.
    if (!Create(parent, name, style, exStyle, x, y, width, height, menu))
        return 0;
    Gdiplus::GdiplusStartupInput input;
    if (!m_gdiplusToken)
        Gdiplus::GdiplusStartup(&m_gdiplusToken, &input, nullptr);
    const LONG_PTR ex = ::GetWindowLongPtrW(m_hWnd, GWL_EXSTYLE_INDEX);
    ::SetWindowLongPtrW(m_hWnd, GWL_EXSTYLE_INDEX, ex ^ LONG_PTR(win32::WS_EX_LAYERED));
    return m_hWnd;
}

void CTransparentCoverWnd::updateLayered()
{
    if (!m_hWnd)
        return;
    RECT rc;
    ::GetWindowRect(m_hWnd, &rc);
    // An empty window is left empty and clear: stretched to end at 2, 2 it became a visible 2 x 2
    // speck of picture and text wherever that is a real rectangle (a tip left at the origin).
    if (rc.right <= rc.left || rc.bottom <= rc.top)
        return;
    const int width = rc.right - rc.left;
    const int height = rc.bottom - rc.top;
    HDC screen = ::GetDC(m_hWnd);
    HDC memory = ::CreateCompatibleDC(screen);
    HBITMAP bitmap = ::CreateCompatibleBitmap(screen, width, height);
    if (bitmap) {
        ::SelectObject(memory, bitmap);
        {
            Gdiplus::Graphics graphics(memory);
            graphics.Clear(Gdiplus::Color(0, 255, 255, 255));
            drawBackground(&graphics, rc);
            drawContent(&graphics, rc);
        }
        using Update = BOOL (*)(HWND, HDC, const POINT *, const SIZE *, HDC, const POINT *, COLORREF,
                                const BLENDFUNCTION *, DWORD);
        // The layer's User32 belongs to the process and is never unloaded: nothing to release afterwards.
        HMODULE user32 = ::LoadLibraryW(L"User32.DLL");
        auto update = user32 ? reinterpret_cast<Update>(::GetProcAddress(user32, "UpdateLayeredWindow")) : nullptr;
        if (update) {
            const POINT to{rc.left, rc.top};
            const SIZE size{width, height};
            const POINT from{0, 0};
            BLENDFUNCTION blend;
            blend.BlendOp = AC_SRC_OVER;
            blend.SourceConstantAlpha = 255;
            blend.AlphaFormat = AC_SRC_ALPHA;
            update(m_hWnd, screen, &to, &size, memory, &from, 0, &blend, ULW_ALPHA);
        }
    }
    ::DeleteDC(memory); // lets the bitmap go, so that it can be freed
    if (bitmap)
        ::DeleteObject(bitmap);
    ::ReleaseDC(m_hWnd, screen);
}

bool CTransparentCoverWnd::drawBackground(Gdiplus::Graphics *graphics, const RECT &rect)
{
    if (!graphics || m_picturePath.isEmpty() || rect.right <= rect.left || rect.bottom <= rect.top)
        return false;
    const std::wstring path = m_picturePath.toStdWString();
    Gdiplus::Image picture(path.c_str()); // read anew on every draw
    if (picture.GetLastStatus() != Gdiplus::Ok)
        return false;
    using R = Gdiplus::REAL;
    const R W = std::uint16_t(rect.right - rect.left);
    const R H = std::uint16_t(rect.bottom - rect.top);
    const R w = std::uint16_t(picture.GetWidth());
    const R h = std::uint16_t(picture.GetHeight());
    const R l = leftMargin, t = topMargin, r = rightMargin, b = bottomMargin;
    const auto piece = [&](R dx, R dy, R dw, R dh, R sx, R sy, R sw, R sh) {
        graphics->DrawImage(&picture, Gdiplus::RectF(dx, dy, dw, dh), sx, sy, sw, sh, Gdiplus::UnitPixel);
    };
    if (l > 0 && t > 0)
        piece(0, 0, l, t, 0, 0, l, t);
    if (t > 0)
        piece(l, 0, W - r - l, t, l, 0, w - r - l, t);
    if (r > 0 && t > 0)
        piece(W - r, 0, r, t, w - r, 0, r, t);
    if (l > 0)
        piece(0, t, l, H - b - t, 0, t, l, h - b - t);
    if (r > 0)
        piece(W - r, t, r, H - b - t, w - r, t, r, h - b - t);
    if (l > 0 && b > 0)
        piece(0, H - b, l, b, 0, h - b, l, b);
    if (b > 0)
        piece(l, H - b, W - r - l, b, l, h - b, w - r - l, b);
    if (r > 0 && b > 0)
        piece(W - r, H - b, r, b, w - r, h - b, r, b);
    piece(l, t, W - r - l, H - b - t, l, t, w - r - l, h - b - t);
    return true;
}

bool CTransparentCoverWnd::drawContent(Gdiplus::Graphics *graphics, const RECT &rect)
{
    if (!graphics || rect.right <= rect.left || rect.bottom <= rect.top || m_text.isEmpty())
        return false;
    const Gdiplus::Font font(L"Microsoft YaHei", 12, Gdiplus::FontStyleBold, Gdiplus::UnitPixel);
    const Gdiplus::SolidBrush white(Gdiplus::Color(255, 255, 255, 255));
    const std::wstring text = m_text.toStdWString();
    graphics->DrawString(text.c_str(), int(text.size()), &font, Gdiplus::PointF(1, 1), &white);
    return true;
}

LRESULT CTransparentCoverWnd::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    if (uMsg == WM_PAINT)
        updateLayered();
    return CWindowWnd::HandleMessage(uMsg, wParam, lParam);
}

void CTransparentCoverWnd::OnFinalMessage(HWND hWnd)
{
    CWindowWnd::OnFinalMessage(hWnd);
    shutDownGdiplus();
    delete this;
}

} // namespace tessaly
