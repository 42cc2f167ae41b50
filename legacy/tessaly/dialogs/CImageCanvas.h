#pragma once
// The share picker's thumbnail: 32-bit BGRA pixels (the fourth byte ignored) drawn stretched into
// the control's whole rectangle.
#include "duilib/UIControl.h"

#include <QByteArray>

#include <cstdint>

namespace tessaly {

class CImageCanvas : public DuiLib::CControlUI
{
public:
    LPCTSTR GetClass() const override { return L"ImageCanvasUI"; }
    LPVOID GetInterface(LPCTSTR name) override;
    void setImage(std::uint32_t width, std::uint32_t height, const char *pixels, std::uint32_t length);
    void DoPaint(HDC hDC, const RECT &rcPaint) override;

private:
    std::uint32_t m_width = 0;
    std::uint32_t m_height = 0;
    QByteArray m_pixels;
};

} // namespace tessaly
