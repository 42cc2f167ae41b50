#pragma once
// The sign-up window's four pages: a course password, a confirmed sign-up, a refusal's text and
// (as the buy window) a course's price. It reports to the main window by posted messages and its
// modal result, and deletes itself when it closes.
#include "LiveCourseRecord.h"

#include "duilib/WinImplBase.h"

namespace corvina {

class CSignUpWnd : public DuiLib::WindowImplBase
{
public:
    explicit CSignUpWnd(std::uint32_t courseId);
    explicit CSignUpWnd(const LiveCourseRecord &record);
    explicit CSignUpWnd(const std::wstring &message);

    void InitWindow() override;
    void Notify(DuiLib::TNotifyUI &msg) override;
    bool handleClick(DuiLib::TNotifyUI &msg);
    void signUp();
    const LiveCourseRecord &record() const { return m_record; }

    // UI text 100 with the start time's five numbers; empty (and logged) for a text that asks
    // for anything but integers. UI text 103 with the price likewise.
    static std::wstring startTimeText(const std::wstring &format, const std::wstring &startTime);
    static std::wstring priceText(const std::wstring &format, double price);

protected:
    LPCTSTR GetWindowClassName() const override { return L"__CorvinaSignupWnd__"; }
    void OnFinalMessage(HWND hWnd) override;
    DuiLib::CDuiString GetSkinFolder() override { return DuiLib::CDuiString(L"SkinClass/"); }
    DuiLib::CDuiString GetSkinFile() override { return DuiLib::CDuiString(L"CorvinaSignupWnd.xml"); }
    LRESULT MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, bool &bHandled) override;
    DuiLib::CControlUI *CreateControl(LPCTSTR pstrClass) override;

private:
    // A sign-up's confirmation names the class time even without a title; the opening view
    // leaves an untitled record's label as the skin has it.
    void showClassTime(const wchar_t *timeLabel, const wchar_t *nameLabel, bool untitledToo = false);
    void selectPage(int page);

    int m_closeCode;
    HWND m_owner = 0;
    LiveCourseRecord m_record;
    std::wstring m_message;
};

// The reward agreement before a teacher's class: 6 agreed, 7 declined, 2 closed.
class CProtocolWnd : public DuiLib::WindowImplBase
{
public:
    void Notify(DuiLib::TNotifyUI &msg) override;

protected:
    LPCTSTR GetWindowClassName() const override { return L"__tqv3MessageBox__"; }
    void OnFinalMessage(HWND hWnd) override;
    DuiLib::CDuiString GetSkinFolder() override { return DuiLib::CDuiString(L"Skin/"); }
    DuiLib::CDuiString GetSkinFile() override { return DuiLib::CDuiString(L"ProtocolWnd.xml"); }
    // Filters nothing, so Escape does not answer for the teacher.
    LRESULT MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, bool &bHandled) override;
};

} // namespace corvina
