#include "dialogs/CImageCanvas.h"

#include "gdi/GdiPlus.h"

namespace tessaly {

LPVOID CImageCanvas::GetInterface(LPCTSTR name)
{
    if (name && DuiLib::CDuiString(name) == L"ImageCanvas")
        return this;
    return CControlUI::GetInterface(name);
}

void CImageCanvas::setImage(std::uint32_t width, std::uint32_t height, const char *pixels, std::uint32_t length)
{
    m_width = width;
    m_height = height;
    m_pixels = pixels ? QByteArray(pixels, int(length)) : QByteArray();
    // The fourth byte means nothing in the SDK's thumbnails: made opaque here so that no drawing
    // path reads it as alpha.
    for (int i = 3; i < m_pixels.size(); i += 4)
        m_pixels[i] = char(0xFF);
    Invalidate();
}

void CImageCanvas::DoPaint(HDC hDC, const RECT &rcPaint)
{
    // A canvas without a whole picture paints as a plain control.
    const qint64 need = qint64(m_width) * qint64(m_height) * 4;
    if (m_pixels.isEmpty() || need == 0 || m_pixels.size() < need) {
        CControlUI::DoPaint(hDC, rcPaint);
        return;
    }
    Gdiplus::Bitmap bitmap(INT(m_width), INT(m_height), INT(m_width * 4), Gdiplus::PixelFormat32bppRGB,
                           reinterpret_cast<BYTE *>(m_pixels.data()));
    Gdiplus::Graphics graphics(hDC);
    graphics.DrawImage(&bitmap, Gdiplus::REAL(m_rcItem.left), Gdiplus::REAL(m_rcItem.top),
                       Gdiplus::REAL(m_rcItem.right - m_rcItem.left), Gdiplus::REAL(m_rcItem.bottom - m_rcItem.top));
}

} // namespace tessaly
