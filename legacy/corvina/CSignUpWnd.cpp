#include "CSignUpWnd.h"

#include "CCorvinaLoginWnd.h"
#include "CLauncherConfig.h"
#include "CourseRequests.h"
#include "LauncherUtils.h"
#include "WindowMessages.h"

#include "common/CLogger.h"
#include "duilib/UIContainer.h"
#include "mfc/WinFormat.h"
#include "win/WinUser.h"

namespace corvina {

using namespace DuiLib;
using tessaly::CLogger;

CSignUpWnd::CSignUpWnd(std::uint32_t courseId) : m_closeCode(2)
{
    m_record.id = courseId;
}

CSignUpWnd::CSignUpWnd(const LiveCourseRecord &record) : m_closeCode(2), m_record(record) {}

CSignUpWnd::CSignUpWnd(const std::wstring &message) : m_closeCode(1), m_message(message) {}

void CSignUpWnd::OnFinalMessage(HWND hWnd)
{
    WindowImplBase::OnFinalMessage(hWnd);
    delete this;
}

CControlUI *CSignUpWnd::CreateControl(LPCTSTR pstrClass)
{
    return createLauncherControl(pstrClass);
}

std::wstring CSignUpWnd::startTimeText(const std::wstring &format, const std::wstring &startTime)
{
    if (format.size() > 255 || !formatTakesOnly(format, L"dui", 5)) {
        CLogger::instance().logf(L"Error : sign up window, UI text 100 is no time format");
        return std::wstring();
    }
    auto number = [&](size_t at, size_t count) {
        return int(std::wcstol(startTime.substr(std::min(at, startTime.size()), count).c_str(), nullptr, 10));
    };
    const int minute = startTime.size() >= 2 ? number(startTime.size() - 2, 2) : 0;
    return mfc::formatWindows(format.c_str(), number(0, 4), number(4, 2), number(6, 2), number(8, 2), minute);
}

std::wstring CSignUpWnd::priceText(const std::wstring &format, double price)
{
    if (format.empty() || format.size() > 255 || !formatTakesOnly(format, L"fgeFGE", 1)) {
        if (!format.empty())
            CLogger::instance().logf(L"Error : sign up window, UI text 103 is no price format");
        return std::wstring();
    }
    return mfc::formatWindows(format.c_str(), price);
}

void CSignUpWnd::selectPage(int page)
{
    if (auto *tab = static_cast<CTabLayoutUI *>(m_PaintManager.FindControl(L"WndTab")
                                                    ? m_PaintManager.FindControl(L"WndTab")->GetInterface(L"TabLayout")
                                                    : nullptr))
        tab->SelectItem(page);
}

void CSignUpWnd::showClassTime(const wchar_t *timeLabel, const wchar_t *nameLabel, bool untitledToo)
{
    CLauncherConfig *config = CLauncherConfig::instance();
    if (!m_record.startTime.empty() && config->hasTexts()) {
        if (CControlUI *label = m_PaintManager.FindControl(timeLabel))
            label->SetText(startTimeText(config->text(100), m_record.startTime).c_str());
    }
    if (!m_record.title.empty() || untitledToo) {
        if (CControlUI *label = m_PaintManager.FindControl(nameLabel)) {
            label->SetText((config->text(102) + m_record.title).c_str());
            label->SetToolTip(m_record.title.c_str());
        }
    }
}

void CSignUpWnd::InitWindow()
{
    m_owner = ::GetParent(m_hWnd);
    const std::uint8_t state = m_record.state;
    CControlUI *ok = m_PaintManager.FindControl(L"OkBtn");
    CControlUI *enter = m_PaintManager.FindControl(L"EnterClassBtn");
    if (state & (kStateLater | kStateSoon)) {
        selectPage(1);
    } else if (state & kStateEnterable) {
        selectPage(1);
        if (ok)
            ok->SetVisible(false);
        if (enter)
            enter->SetVisible(true);
    } else if (state & kStateBuy) {
        selectPage(3);
    }
    const bool buy = state & kStateBuy;
    showClassTime(buy ? L"ClassTimeLabel1" : L"ClassTimeLabel", buy ? L"ClassNameLabel1" : L"ClassNameLabel");
    if (buy && m_record.coursePrice != 0) {
        if (CControlUI *price = m_PaintManager.FindControl(L"ClassPriceLabel"))
            price->SetText(priceText(CLauncherConfig::instance()->text(103), m_record.coursePrice).c_str());
    }
    if (!m_message.empty()) {
        selectPage(2);
        if (CControlUI *label = m_PaintManager.FindControl(L"ErrMsg"))
            label->SetText(m_message.c_str());
    }
}

void CSignUpWnd::Notify(TNotifyUI &msg)
{
    if (msg.sType == L"click") {
        if (!handleClick(msg))
            WindowImplBase::OnClick(msg);
    } else if (msg.sType == L"return") {
        // Enter in the password field reaches this window as its key message too
        // (MessageHandler), which signs up once for the key press.
    } else {
        WindowImplBase::Notify(msg);
    }
}

LRESULT CSignUpWnd::MessageHandler(UINT uMsg, WPARAM wParam, LPARAM, bool &)
{
    if (uMsg == WM_KEYDOWN && wParam == VK_RETURN) {
        CControlUI *tab = m_PaintManager.FindControl(L"WndTab");
        auto *layout = tab ? static_cast<CTabLayoutUI *>(tab->GetInterface(L"TabLayout")) : nullptr;
        // A focused sign-up button takes Enter as its own click, which signs up: once per key.
        CControlUI *button = m_PaintManager.FindControl(L"SignupBtn");
        if (layout && layout->GetCurSel() == 0 && !(button && m_PaintManager.GetFocus() == button))
            signUp();
    }
    // Nothing is filtered: the kit's default would close the window on Escape with a result
    // that is none of the window's own.
    return 0;
}

bool CSignUpWnd::handleClick(TNotifyUI &msg)
{
    const CDuiString name = msg.pSender ? msg.pSender->GetName() : CDuiString();
    if (name == L"SignupBtn") {
        signUp();
        return true;
    }
    if (name == L"closebtn" || name == L"OkBtn") {
        Close(UINT(m_closeCode));
        return true;
    }
    if (name == L"EnterClassBtn") {
        if (::IsWindow(m_owner)) {
            auto *copy = new LiveCourseRecord(m_record);
            if (!::PostMessageW(m_owner, UM_ENTER_CLASS, 0, LPARAM(copy)))
                delete copy;
        }
        Close(UINT(m_closeCode));
        return true;
    }
    if (name == L"BuyClassBtn") {
        if (::IsWindow(m_owner))
            ::PostMessageW(m_owner, UM_BUY_COURSE, WPARAM(m_record.id), 0);
        Close(1);
        return true;
    }
    return false;
}

void CSignUpWnd::signUp()
{
    CControlUI *tip = m_PaintManager.FindControl(L"ErroTipLabel");
    if (tip) {
        tip->SetText(L"");
        tip->SetToolTip(L"");
    }
    CControlUI *edit = m_PaintManager.FindControl(L"ClassSignupPswEdit");
    const std::wstring password = edit ? edit->GetText().str() : std::wstring();
    std::wstring message;
    LiveCourseList records;
    const int code = signUpWithPassword(m_record.id, message, records, password);
    if (records.size() == 1) {
        m_record = records[0];
        CLogger::instance().logf(L"RequestForSignup  array  sizeCount is  %d", 1);
    } else if (records.size() > 1) {
        m_record = records[1];
    }
    if (code != 0) {
        if (!message.empty() && tip) {
            tip->SetText(message.c_str());
            tip->SetToolTip(message.c_str());
        } else if (code == -11 && tip) {
            tip->SetText(CLauncherConfig::instance()->text(101).c_str());
        } else if (message.empty() && code != -11) {
            CLogger::instance().logf(L"Error : sign up window do sign up, code(%d)", code);
        }
        return;
    }
    selectPage(1);
    if (m_record.state & kStateEnterable) {
        if (CControlUI *ok = m_PaintManager.FindControl(L"OkBtn"))
            ok->SetVisible(false);
        if (CControlUI *enter = m_PaintManager.FindControl(L"EnterClassBtn"))
            enter->SetVisible(true);
    }
    if (CLauncherConfig::instance()->hasTexts() && m_PaintManager.FindControl(L"ClassTimeLabel"))
        showClassTime(L"ClassTimeLabel", L"ClassNameLabel", true);
    if (::IsWindow(m_owner)) {
        auto *copy = new LiveCourseList(records);
        if (!::PostMessageW(m_owner, UM_ADD_MY_COURSES, 0, LPARAM(copy)))
            delete copy;
    }
    m_closeCode = 1;
}

void CProtocolWnd::OnFinalMessage(HWND hWnd)
{
    WindowImplBase::OnFinalMessage(hWnd);
    delete this;
}

LRESULT CProtocolWnd::MessageHandler(UINT, WPARAM, LPARAM, bool &)
{
    return 0;
}

void CProtocolWnd::Notify(TNotifyUI &msg)
{
    if (msg.sType == L"click") {
        const CDuiString name = msg.pSender ? msg.pSender->GetName() : CDuiString();
        if (name == L"agreedBtn")
            Close(6);
        else if (name == L"disagreeBtn")
            Close(7);
        else if (name == L"closebtn")
            Close(2);
        else
            WindowImplBase::OnClick(msg);
        return;
    }
    WindowImplBase::Notify(msg);
}

} // namespace corvina
