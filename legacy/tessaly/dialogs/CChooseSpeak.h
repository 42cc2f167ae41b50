#pragma once
// The modal chooser a member sees when invited to speak: video, audio only, screen share or
// decline, told to the owner with 2029.
#include "duilib/WinImplBase.h"

namespace tessaly {

class CChooseSpeak : public DuiLib::WindowImplBase
{
public:
    // The owner ends the invitation: the chooser declines (10) and closes.
    void cancelChoice();

protected:
    LPCTSTR GetWindowClassName() const override { return L"__tqv3ChooseSpeak__"; }
    DuiLib::CDuiString GetSkinFolder() override { return DuiLib::CDuiString(L"Skin\\"); }
    DuiLib::CDuiString GetSkinFile() override { return DuiLib::CDuiString(L"ChooseSpesk.xml"); }
    void InitWindow() override;
    void Notify(DuiLib::TNotifyUI &msg) override;
    LRESULT OnSysCommand(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL &bHandled) override;
    // Filters nothing, so Escape does not close the window.
    LRESULT MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, bool &bHandled) override;

private:
    void choose(WPARAM choice);

    HWND m_owner = 0;
    bool m_answered = false;
};

void enableScreenShareButton(CChooseSpeak *chooser, bool enabled);

} // namespace tessaly
