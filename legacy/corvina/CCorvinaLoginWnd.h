#pragma once
// The launcher's login window: remembered accounts, the password or its remembered digest, the
// login request, and the session it leaves in the configuration. Deletes itself when it closes.
#include "CLocalStore.h"

#include "duilib/UICombo.h"
#include "duilib/UICommonControls.h"
#include "duilib/UIEdit.h"
#include "duilib/WinImplBase.h"

#include <vector>

namespace corvina {

class CCorvinaLoginWnd : public DuiLib::WindowImplBase
{
public:
    explicit CCorvinaLoginWnd(HWND owner) : m_owner(owner) {}

    void InitWindow() override;
    void Notify(DuiLib::TNotifyUI &msg) override;
    bool handleClick(DuiLib::TNotifyUI &msg);
    bool login();
    void showError(const std::wstring &text);
    bool isRememberedDigest(const std::wstring &name, const std::wstring &field) const;

protected:
    LPCTSTR GetWindowClassName() const override { return L"__CorvinaLoginWnd__"; }
    void OnFinalMessage(HWND hWnd) override;
    DuiLib::CDuiString GetSkinFolder() override { return DuiLib::CDuiString(L"SkinClass/"); }
    DuiLib::CDuiString GetSkinFile() override { return DuiLib::CDuiString(L"CorvinaLoginWnd.xml"); }
    LRESULT OnSysCommand(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL &bHandled) override;
    LRESULT MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, bool &bHandled) override;
    DuiLib::CControlUI *CreateControl(LPCTSTR pstrClass) override;

private:
    const UserRecord *remembered(const std::wstring &name) const;
    void selectPage(const wchar_t *tab, int page);

    HWND m_owner;
    std::vector<UserRecord> m_users;
    DuiLib::CControlUI *m_accountEmptyHint = nullptr;
    DuiLib::CControlUI *m_passwordEmptyHint = nullptr;
    DuiLib::CEditUI *m_nameEdit = nullptr;
    DuiLib::CEditUI *m_passwordEdit = nullptr;
    DuiLib::CCheckBoxUI *m_rememberCheck = nullptr;
    DuiLib::CComboUI *m_nameCombo = nullptr;
};

// The builder callback the launcher's small windows share: a hint edit for "TQHintEdit".
DuiLib::CControlUI *createLauncherControl(LPCTSTR pstrClass);

} // namespace corvina
