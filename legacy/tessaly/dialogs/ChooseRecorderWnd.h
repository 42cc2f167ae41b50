#pragma once
// The recording frame: a borderless, always-on-top window whose inside is transparent and whose
// skin border outlines the recorded region; its border width is the recorder's capture inset.
#include "duilib/WinImplBase.h"

namespace tessaly {

class ChooseRecorderWnd : public DuiLib::WindowImplBase
{
public:
    int borderWidth() const { return m_borderWidth; }

protected:
    LPCTSTR GetWindowClassName() const override { return L"__TessalyChooseRecorderWnd__"; }
    DuiLib::CDuiString GetSkinFolder() override { return DuiLib::CDuiString(L"skin\\"); }
    DuiLib::CDuiString GetSkinFile() override { return DuiLib::CDuiString(L"ChooseRecorderWnd.xml"); }
    void InitWindow() override;
    void OnFinalMessage(HWND hWnd) override;
    // Filters nothing, so Escape does not close the window.
    LRESULT MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, bool &bHandled) override;

private:
    int m_borderWidth = 0;
};

} // namespace tessaly
