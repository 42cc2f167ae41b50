#include "CCorvinaLoginWnd.h"

#include "CLauncherConfig.h"
#include "CTQHintEditUI.h"
#include "LauncherUtils.h"
#include "WebRequest.h"
#include "WindowMessages.h"

#include "common/CLogger.h"
#include "common/JsonHelper.h"
#include "common/TextHelpers.h"
#include "duilib/UIContainer.h"
#include "win/WinUser.h"
#include "win32/shell/Shell.h"

namespace corvina {

using namespace DuiLib;
using tessaly::CLogger;

namespace {

constexpr UINT SC_CLOSE = 0xF060;
constexpr UINT SC_MAXIMIZE = 0xF030;
constexpr UINT WM_NCLBUTTONDBLCLK = 0x00A3;

template <typename T>
T *as(CControlUI *control, const wchar_t *name)
{
    return control ? static_cast<T *>(control->GetInterface(name)) : nullptr;
}

} // namespace

CControlUI *createLauncherControl(LPCTSTR pstrClass)
{
    if (QString::fromWCharArray(pstrClass).compare("TQHintEdit", Qt::CaseInsensitive) == 0)
        return new CTQHintEditUI;
    return nullptr;
}

CControlUI *CCorvinaLoginWnd::CreateControl(LPCTSTR pstrClass)
{
    return createLauncherControl(pstrClass);
}

void CCorvinaLoginWnd::OnFinalMessage(HWND hWnd)
{
    WindowImplBase::OnFinalMessage(hWnd);
    delete this;
}

void CCorvinaLoginWnd::InitWindow()
{
    m_accountEmptyHint = m_PaintManager.FindControl(L"FloatAccountEmptyLabel");
    m_passwordEmptyHint = m_PaintManager.FindControl(L"FloatPswEmptyLabel");
    m_nameEdit = as<CEditUI>(m_PaintManager.FindControl(L"UserNameEdit"), L"Edit");
    m_passwordEdit = as<CEditUI>(m_PaintManager.FindControl(L"PswEdit"), L"Edit");
    m_rememberCheck = as<CCheckBoxUI>(m_PaintManager.FindControl(L"PswCheckBox"), L"CheckBox");
    m_nameCombo = as<CComboUI>(m_PaintManager.FindControl(L"UserNameCmb"), L"Combo");
    ::SetWindowLongPtrW(m_hWnd, GWL_STYLE, ::GetWindowLongPtrW(m_hWnd, GWL_STYLE) & ~LONG_PTR(WS_THICKFRAME | WS_MAXIMIZEBOX));
    if (!CLocalStore::instance()->listUsers(m_users) || !m_nameCombo)
        return;
    for (const UserRecord &user : m_users) {
        auto *item = new CListLabelElementUI;
        item->SetText(user.accountName.c_str());
        m_nameCombo->Add(item);
    }
    m_nameCombo->SelectItem(m_nameCombo->GetCount() - 1);
}

const UserRecord *CCorvinaLoginWnd::remembered(const std::wstring &name) const
{
    for (const UserRecord &user : m_users) {
        if (user.accountName == name)
            return &user;
    }
    return nullptr;
}

bool CCorvinaLoginWnd::isRememberedDigest(const std::wstring &name, const std::wstring &field) const
{
    const UserRecord *user = remembered(name);
    return user && user->rememberPassword == 1 && user->passwordDigest == field;
}

void CCorvinaLoginWnd::Notify(TNotifyUI &msg)
{
    const CDuiString &type = msg.sType;
    const CDuiString sender = msg.pSender ? msg.pSender->GetName() : CDuiString();
    if (type == L"click") {
        if (!handleClick(msg))
            WindowImplBase::OnClick(msg);
    } else if (type == L"itemselect" && sender == L"UserNameCmb") {
        // The text comes through the looked-up combo: a skin may give its name to another control.
        if (!m_nameEdit || !m_passwordEdit || !m_rememberCheck || !m_nameCombo)
            return;
        m_nameEdit->SetText(m_nameCombo->GetText());
        m_passwordEdit->SetText(L"");
        m_rememberCheck->SetCheck(false);
        if (const UserRecord *user = remembered(m_nameCombo->GetText().str())) {
            m_passwordEdit->SetText(user->passwordDigest.c_str());
            m_rememberCheck->SetCheck(user->rememberPassword != 0);
        }
    } else if (type == L"textchanged") {
        if (sender == L"UserNameEdit") {
            if (m_nameCombo)
                m_nameCombo->SelectItem(-1, false, false);
            if (m_passwordEdit)
                m_passwordEdit->SetText(L"");
        }
        if (m_accountEmptyHint && m_passwordEmptyHint) {
            m_accountEmptyHint->SetVisible(false);
            m_passwordEmptyHint->SetVisible(false);
        }
    } else if (type == L"killfocus" && sender == L"UserNameEdit" && m_nameEdit) {
        if (const UserRecord *user = remembered(m_nameEdit->GetText().str())) {
            if (m_passwordEdit)
                m_passwordEdit->SetText(user->passwordDigest.c_str());
            if (m_rememberCheck)
                m_rememberCheck->SetCheck(user->rememberPassword != 0);
        }
    } else if (type == L"return") {
        // Enter in a field reaches this window as its key message too (MessageHandler), which
        // logs in: a second login for the same key press would start the session twice.
    } else {
        WindowImplBase::Notify(msg);
    }
}

void CCorvinaLoginWnd::selectPage(const wchar_t *tab, int page)
{
    if (auto *layout = as<CTabLayoutUI>(m_PaintManager.FindControl(tab), L"TabLayout"))
        layout->SelectItem(page);
}

bool CCorvinaLoginWnd::handleClick(TNotifyUI &msg)
{
    const CDuiString name = msg.pSender ? msg.pSender->GetName() : CDuiString();
    if (name == L"closebtn" || name == L"ReLoginNoBtn") {
        if (::IsWindow(m_owner))
            ::PostMessageW(m_owner, WM_CLOSE, 0, 0);
        Close(1);
        return true;
    }
    if (name == L"LoginBtn") {
        login();
        return true;
    }
    if (name == L"FPswBtn") {
        const QString url = "https://" + QString::fromStdWString(CLauncherConfig::instance()->webSite)
                            + "/accountRedirect.do?action=resetPwd";
        const std::intptr_t result = win32::ShellExecuteW(m_hWnd, "open", url, QString(), QString(), 1);
        if (result <= 32)
            CLogger::instance().logf(L"Error : Open Reset password page failed! Error = %d", int(result));
        return true;
    }
    if (name == L"FailedOkBtn" || name == L"KickOutOkBtn" || name == L"ReLoginYesBtn") {
        selectPage(L"LoginTab", 0);
        return true;
    }
    return false;
}

void CCorvinaLoginWnd::showError(const std::wstring &text)
{
    auto *login = as<CTabLayoutUI>(m_PaintManager.FindControl(L"LoginTab"), L"TabLayout");
    auto *error = as<CTabLayoutUI>(m_PaintManager.FindControl(L"ErrorTab"), L"TabLayout");
    CControlUI *label = m_PaintManager.FindControl(L"ErrorLable");
    if (!login || !error || !label)
        return;
    login->SelectItem(1);
    error->SelectItem(1);
    label->SetText(text.c_str());
    label->SetToolTip(text.c_str());
}

bool CCorvinaLoginWnd::login()
{
    if (!m_nameEdit || !m_passwordEdit)
        return false;
    QString typed = m_nameEdit->GetText().toQString().trimmed();
    typed.remove(QChar(' '));
    const std::wstring name = typed.toStdWString();
    if (name != m_nameEdit->GetText().str())
        m_nameEdit->SetText(name.c_str());
    const bool hints = m_accountEmptyHint && m_passwordEmptyHint;
    if (name.empty()) {
        if (hints)
            m_accountEmptyHint->SetVisible(true);
        return false;
    }
    const std::wstring field = m_passwordEdit->GetText().str();
    if (field.empty()) {
        if (hints)
            m_passwordEmptyHint->SetVisible(true);
        return false;
    }
    const std::wstring digest = isRememberedDigest(name, field)
                                    ? field
                                    : QString::fromStdString(md5HexUpper(tessaly::wideToAnsi(field))).toStdWString();
    CLauncherConfig *config = CLauncherConfig::instance();
    CString url;
    // Both values go percent-encoded: an "&" or "=" typed in the name would add a key of its own.
    url.Format(L"http://%s:%d/login.do?j_username=%s&j_password=%s&src=android", config->loginServer.c_str(),
               int(config->loginPort), queryValue(name).GetString(), queryValue(digest).GetString());
    const CString logged = withoutQueryValue(url, L"j_password");
    const WebReply reply = requestJson(url);
    switch (reply.step) {
    case ReplyStep::Transport:
        CLogger::instance().logf(L"Error : url = %s; err message = %s", logged.GetString(), reply.errorText.GetString());
        showError(L"0");
        return false;
    case ReplyStep::Status: {
        const std::wstring text = mfc::formatWindows(L"Http Status Code = %d", reply.status);
        showError(text);
        CLogger::instance().logf(L"Error : Login Failed. %s, url=%s", text.c_str(), logged.GetString());
        return false;
    }
    case ReplyStep::EmptyBody:
        showError(L"数据错误");
        CLogger::instance().logf(L"Error : Login Failed. no http body response. url=%s", logged.GetString());
        return false;
    case ReplyStep::NoObject: {
        showError(L"数据错误");
        const std::string cut = extractJsonText(reply.body);
        if (cut.empty())
            CLogger::instance().logf(L"Error : Login Failed. no http body response. url=%s", logged.GetString());
        else
            CLogger::instance().logf(L"Error : Login Failed. no Json Value gottened. HTTP body(%s)(%s)url=%s",
                                     tessaly::utf8ToWide(reply.body.c_str()).c_str(),
                                     tessaly::utf8ToWide(cut.c_str()).c_str(), logged.GetString());
        return false;
    }
    case ReplyStep::Ok:
        break;
    }
    bool success = false;
    if (!readBool(*reply.json, "success", success)) {
        showError(L"数据错误");
        CLogger::instance().logf(L"Error : Login Failed. no Json item 'sucess'. url=%s", logged.GetString());
        return false;
    }
    if (!success) {
        auto *loginTab = as<CTabLayoutUI>(m_PaintManager.FindControl(L"LoginTab"), L"TabLayout");
        auto *errorTab = as<CTabLayoutUI>(m_PaintManager.FindControl(L"ErrorTab"), L"TabLayout");
        if (loginTab && errorTab) {
            loginTab->SelectItem(1);
            errorTab->SelectItem(0);
        }
        return false;
    }
    std::wstring account;
    if (!readText(*reply.json, "username", account))
        CLogger::instance().logf(L"Error : Login sucess. no Json item 'username'. url=%s", logged.GetString());
    std::wstring screenName;
    if (readText(*reply.json, "screenName", screenName))
        config->screenName = screenName;
    else
        CLogger::instance().logf(L"Error : Login sucess. no Json item 'screenName'. url=%s", logged.GetString());
    long long id = 0;
    if (tessaly::JsonHelper::getInt64(*reply.json, L"id", id))
        config->userId = std::uint32_t(id);
    else
        CLogger::instance().logf(L"Error : Login sucess. no Json item 'id'. url=%s", logged.GetString());
    const bool remember = m_rememberCheck && m_rememberCheck->GetCheck();
    CLocalStore::instance()->saveUser(UserRecord{name, remember ? 1 : 0, remember ? digest : std::wstring()});
    config->accountName = account.empty() ? name : account;
    config->passwordDigest = digest;
    config->cookie = reply.cookies.str();
    CLogger::instance().logf(L"Infor : login done, session cookies stored");
    if (::IsWindow(m_owner))
        ::PostMessageW(m_owner, UM_LOGIN_DONE, 0, 0);
    ::PostMessageW(m_hWnd, WM_CLOSE, 0, 0);
    return true;
}

LRESULT CCorvinaLoginWnd::OnSysCommand(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL &bHandled)
{
    if ((wParam & 0xFFF0) == SC_CLOSE) {
        bHandled = TRUE;
        Close(1);
        if (::IsWindow(m_owner))
            ::PostMessageW(m_owner, WM_CLOSE, 0, 0);
        return 0;
    }
    if ((wParam & 0xFFF0) == SC_MAXIMIZE) {
        bHandled = TRUE;
        return 0;
    }
    return WindowImplBase::OnSysCommand(uMsg, wParam, lParam, bHandled);
}

LRESULT CCorvinaLoginWnd::MessageHandler(UINT uMsg, WPARAM wParam, LPARAM, bool &bHandled)
{
    // No maximising by a double click on the caption. (A hit test answered "nowhere" here would
    // make the window deaf to the pointer on this system, so hit tests go on.)
    if (uMsg == WM_NCLBUTTONDBLCLK) {
        bHandled = true;
        return 0;
    }
    if (uMsg == WM_KEYDOWN && wParam == VK_RETURN)
        login();
    // Everything goes on unfiltered, the kit's default keys included: its Escape would close this
    // window alone and leave the hidden launcher running with no window.
    return 0;
}

} // namespace corvina
