#pragma once
// A transparent one-line window that lets a text drift across a band of its host's client area
// (a moving watermark with the member's name), reappearing after each pass at a place chosen
// from the clock.
#include "duilib/WinImplBase.h"

#include <QString>

namespace DuiLib {
class CLabelUI;
}

namespace tessaly {

class CMarqueeWnd : public DuiLib::WindowImplBase
{
public:
    static constexpr UINT WM_KEEP_TOP = 2063;

    // False when the window could not be made; the object is then gone.
    bool create(HWND host, const wchar_t *windowName);
    void setMargins(int left, int top, int right, int bottom);
    void start(const QString &text, int placementTimer, int placementPeriod, int scrollTimer, int scrollPeriod,
               int direction);
    void reposition();
    void relayout();

    POINT position() const { return m_position; }
    RECT padding() const { return m_padding; }
    SIZE textSize() const { return SIZE{m_textWidth, m_textHeight}; }

protected:
    LPCTSTR GetWindowClassName() const override { return L"__tqv3MarqueeWnd__"; }
    DuiLib::CDuiString GetSkinFolder() override { return DuiLib::CDuiString(L"skin\\"); }
    DuiLib::CDuiString GetSkinFile() override { return DuiLib::CDuiString(L"MarqueeWnd.xml"); }
    LRESULT HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL &bHandled) override;
    void InitWindow() override;
    void OnFinalMessage(HWND hWnd) override;
    // Filters nothing: the kit's Escape would close the watermark once a placement activated it.
    LRESULT MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, bool &bHandled) override;

private:
    RECT band() const;
    LONG &movingEdge();
    void place();
    void scroll();
    void apply();
    SIZE windowSize(const RECT &band) const;

    HWND m_host = 0;
    int m_placementTimer = 0;
    int m_placementPeriod = 0;
    int m_scrollTimer = 0;
    int m_scrollPeriod = 0;
    int m_direction = 0;
    int m_textWidth = 0;
    int m_textHeight = 0;
    DuiLib::CLabelUI *m_label = nullptr;
    RECT m_padding{};
    RECT m_margins{};
    POINT m_position{};
};

} // namespace tessaly
