#pragma once
// A borderless per-pixel-alpha overlay over the live video: a background picture stretched by
// four fixed margins (nine pieces) and one line of white text, drawn off screen and applied with
// UpdateLayeredWindow so that the video shows through everywhere else. Every redraw builds the
// surface anew and reads the picture again.
#include "duilib/WinImplBase.h"

#include <QString>

#include <cstdint>

namespace Gdiplus {
class Graphics;
}

namespace tessaly {

class CTransparentCoverWnd : public DuiLib::CWindowWnd
{
public:
    CTransparentCoverWnd(const QString &picturePath, const QString &text);
    ~CTransparentCoverWnd() override;

    // Creates the window, starts GDI+ for it and makes it layered (callers pass exStyle 0).
    HWND createLayered(HWND parent, LPCTSTR name, DWORD style, DWORD exStyle, int x, int y, int width, int height,
                       HMENU menu = nullptr);
    // Draws the overlay and applies it to the window.
    void updateLayered();

    // The fixed borders of the stretch, set by the creator.
    std::uint16_t leftMargin = 0;
    std::uint16_t topMargin = 0;
    std::uint16_t rightMargin = 0;
    std::uint16_t bottomMargin = 0;

    const QString &text() const { return m_text; }
    // Takes effect at the next redraw.
    void setText(const QString &text) { m_text = text; }

protected:
    LPCTSTR GetWindowClassName() const override { return L"__tq3TransparentCoverWnd__"; }
    LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
    void OnFinalMessage(HWND hWnd) override;
    // width and height are the window's; false when nothing was drawn.
    virtual bool drawBackground(Gdiplus::Graphics *graphics, const RECT &rect);
    virtual bool drawContent(Gdiplus::Graphics *graphics, const RECT &rect);

private:
    void shutDownGdiplus();

    ULONG_PTR m_gdiplusToken = 0;
    QString m_picturePath;
    QString m_text;
};

} // namespace tessaly
