#pragma once
// A volume slider that drops out of the speaker (kind 1) or microphone (kind 2) button: moves
// (2044) and its check box (2045) are told to the owner; it hides when the mouse leaves it.
#include "duilib/WinImplBase.h"

namespace tessaly {

class CSliderWnd : public DuiLib::WindowImplBase
{
public:
    CSliderWnd(HWND owner, int volume, int kind, int activity)
        : m_owner(owner), m_volume(volume), m_kind(kind), m_activity(activity)
    {
    }
    int volume() const { return m_volume; }

protected:
    LPCTSTR GetWindowClassName() const override { return L"__tqv3SLIDREWnd__"; }
    DuiLib::CDuiString GetSkinFolder() override { return DuiLib::CDuiString(L"skin\\"); }
    DuiLib::CDuiString GetSkinFile() override { return DuiLib::CDuiString(L"SliderWnd.xml"); }
    DuiLib::CControlUI *CreateControl(LPCTSTR pstrClass) override;
    LRESULT HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL &bHandled) override;
    void InitWindow() override;
    void Notify(DuiLib::TNotifyUI &msg) override;
    void OnFinalMessage(HWND hWnd) override;
    // Filters nothing, so Escape does not close the window.
    LRESULT MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, bool &bHandled) override;

private:
    HWND m_owner;
    int m_volume;
    int m_kind;
    int m_activity;
};

} // namespace tessaly
