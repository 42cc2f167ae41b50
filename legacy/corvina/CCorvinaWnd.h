#pragma once
// The launcher's class-list main window: after login the user's, the recommended and the
// searched courses, the push client and the periodic session checks; the hub of the launcher's
// window messages; entering a class hands it to the legacy or the main client.
#include "CKeepAliveSrv.h"
#include "LiveCourseRecord.h"

#include "duilib/WinImplBase.h"
#include "http/CHttpRequestTask.h"

#include <cstdint>
#include <memory>

namespace corvina {

class CCorvinaLoginWnd;
class CTQLiveClassItemUI;
class CTQLiveClassListUI;

class CCorvinaWnd : public DuiLib::WindowImplBase
{
public:
    CCorvinaWnd();
    ~CCorvinaWnd() override;

    bool showLoginWindow(int mode);
    bool refreshList(int index);
    bool resetView();
    void showTip(const std::wstring &text);
    bool signUpCourse(DuiLib::CControlUI *row);
    bool enterClass(DuiLib::CControlUI *row);
    bool enterClassFromSignUp(LiveCourseRecord record);

    // Push notices (the window's part of the push conversation).
    bool handlePushMessage(const std::uint8_t *packet, int length);
    void queryServerTime();
    int fetchPushServer(std::wstring &address, std::uint16_t &port);
    bool addNotifiedCourse(std::uint32_t courseId, const std::wstring &serverTime);
    bool onClassTimeExtended(std::uint32_t courseId, std::uint32_t classTimeId, std::uint32_t duration);
    bool onCourseDeleted(std::uint32_t courseId);
    bool addAlert(const std::wstring &title, int kind);

    // Purchases, search, rewards and the session.
    void showFullCover(bool show);
    bool openBuyCourseWindow(DuiLib::CControlUI *row);
    void buyCourse(std::uint32_t courseId);
    bool searchCourse();
    bool getTeacherRewardAuthentication(std::uint32_t accountId);
    bool setTeacherRewardAuthentication(std::uint32_t classTimeId, std::uint32_t accountId);
    void checkSession();
    void keepSession();
    void sendPageView(int type);

    CKeepAliveSrv &pushClient() { return m_pushClient; }
    CCorvinaLoginWnd *loginWindow() const { return m_loginWindow; }
    int currentList() const { return m_currentList; }
    bool pushOnline() const { return m_pushOnline != 0; }
    int unreadAlerts() const { return m_unreadAlerts; }
    tessaly::CHttpRequestTask *requestTask() const { return m_requestTask.get(); }
    CTQLiveClassListUI *list(const wchar_t *name);

    // For tests: shorter push waits.
    static void setPushTiming(const CKeepAliveSrv::Timing &timing);

    void InitWindow() override;
    void Notify(DuiLib::TNotifyUI &msg) override;

protected:
    DuiLib::CDuiString GetSkinFolder() override { return DuiLib::CDuiString(L"SkinClass/"); }
    DuiLib::CDuiString GetSkinFile() override { return DuiLib::CDuiString(L"CorvinaWnd.xml"); }
    LPCTSTR GetWindowClassName() const override { return L"__CorvinaWnd__"; }
    void OnFinalMessage(HWND hWnd) override;
    LRESULT OnNcHitTest(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL &bHandled) override;
    LRESULT HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL &bHandled) override;
    LRESULT MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, bool &bHandled) override;
    DuiLib::CControlUI *CreateControl(LPCTSTR pstrClass) override;

private:
    bool handleClick(DuiLib::TNotifyUI &msg);
    bool handleOption(DuiLib::TNotifyUI &msg);
    bool handleTab(DuiLib::TNotifyUI &msg);
    void onLoginDone();
    void activateInstance();
    void fetchClassTimes(CTQLiveClassItemUI *row);
    void showListTip(int textId);
    // Removes the alert pop-up's lines, shows its no-alert label again and counts none unread.
    void clearAlertLines(DuiLib::CControlUI *alerts, DuiLib::CControlUI *none);
    void queueBackgroundRequest(const CString &url);
    // The sign-up window's forms, run modally under the cover; its modal result.
    int runSignUpWindow(class CSignUpWnd *window, const wchar_t *title);
    // Entering: the shared steps of both entries.
    bool enter(LiveCourseRecord &record, bool fromSignUp);
    bool startLegacyClient(LiveCourseRecord &record, bool fromSignUp);
    bool openMainClient(LiveCourseRecord &record, bool fromSignUp);
    void showErrorNotice(const std::wstring &text);
    DuiLib::CControlUI *find(const wchar_t *name) { return m_PaintManager.FindControl(name); }

    CCorvinaLoginWnd *m_loginWindow = nullptr; // deletes itself
    std::uint8_t m_currentList = 0;
    std::uint8_t m_viewState = 0;
    bool m_searching = false; // a course search runs (its page selection searches again)
    CKeepAliveSrv m_pushClient;
    std::uint16_t m_unreadAlerts = 0;
    std::uint8_t m_pushOnline = 1;
    std::unique_ptr<tessaly::CHttpRequestTask> m_requestTask;
};

} // namespace corvina
