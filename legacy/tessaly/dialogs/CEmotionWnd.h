#pragma once
// The chat input's emoticon picker, built in code without a skin: a 13-column grid of the
// context's emoticons (not the flower); the chosen picture's path goes to the owner (2036), and
// the popup closes on a choice or when it loses the focus (2024 with 3).
#include "duilib/UIManager.h"
#include "duilib/WinImplBase.h"

namespace tessaly {

class CTQEmotionUI;

class CEmotionWnd : public DuiLib::CWindowWnd, public DuiLib::INotifyUI
{
public:
    CEmotionWnd() = default;
    CTQEmotionUI *grid() const { return m_grid; }
    DuiLib::CPaintManagerUI &paintManager() { return m_PaintManager; }

protected:
    LPCTSTR GetWindowClassName() const override { return L"__tqv3EmotionWnd__"; }
    UINT GetClassStyle() const override { return CS_DBLCLKS; }
    LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
    void OnFinalMessage(HWND hWnd) override;
    void Notify(DuiLib::TNotifyUI &msg) override;

private:
    void build();

    DuiLib::CPaintManagerUI m_PaintManager;
    CTQEmotionUI *m_grid = nullptr; // owned by the paint manager's tree
    HWND m_owner = 0;
};

} // namespace tessaly
