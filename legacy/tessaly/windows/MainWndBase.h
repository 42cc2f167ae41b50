#pragma once
// What the four main windows (classic, teacher, assistant, student) have in common: the protocol
// client, the window state bits, class time, the members record and the live state, and the
// operations on them that are the same in every window (joining and reconnection, class time,
// members and search, the sender check, the frame's hit test). Each window derives from it,
// names its skin and adds its own rows and operations; none derives from another window.
#include "MainWndDispatch.h"
#include "MainWndMembers.h"

#include "common/TimedIdList.h"
#include "protocol/CProtocolMgr.h"

#include "duilib/UIControl.h"
#include "duilib/WinImplBase.h"

#include <array>
#include <cstdint>
#include <memory>

namespace tessaly {

class CLoginWnd;

struct JoinReply;

class MainWndBase : public DuiLib::WindowImplBase
{
public:
    // Window state bits of m_flags.
    enum Flag : std::uint16_t {
        ClassOverFlag = 0x0001,
        OfflineFlag = 0x0002,
        RecordingFlag = 0x0004,
        JoinedFlag = 0x0008,
        MembersAnswered = 0x0010,
        NotationsAnswered = 0x0020,
        FilesAnswered = 0x0040,
        ManagerRole = 0x0080,
        TabbedPanel = 0x0100,
        MediaResultSeen = 0x0200,
        InMediaRoom = 0x0400,
        DiscussionInView = 0x2000,
        OutputHeld = 0x4000,
    };
    enum Timer : UINT_PTR {
        RelinkTimer = 4097,
        CountdownTimer = 4098,
        RecordClockTimer = 4099,
        MemberQueryTimer = 4101,
        NotationQueryTimer = 4102,
        FileQueryTimer = 4103,
        FollowUpTimer = 4105,
        ExtendAgainTimer = 4106,
        LeftUsersTimer = 4107,
        RejoinTimer = 4111,
        KeepAliveTimer = 4115,
        SignUpTimer = 4117,
    };

    ~MainWndBase() override;

    // The room entry: command line, server choice, the user's store and signature, the link.
    bool StartClient();

    CProtocolMgr &protocol() { return *m_protocol; }
    std::uint16_t flags() const { return m_flags; }
    std::uint32_t classTime() const { return m_classTime; }
    bool leaving() const { return m_leaving; }
    const MainWndMembers &members() const { return m_members; }
    const std::array<std::uint8_t, 17> &liveState() const { return m_liveState; }
    // The rows the search page shows.
    const std::vector<UserInfo> &searchResults() const { return m_searchResults; }
    const CString &userSig() const { return m_userSig; }
    // Users who left within the last minute.
    const TimedIdList &leftUsers() const { return m_leftUsers; }
    // The login window while it is open, else null.
    CLoginWnd *loginWindow() const;
    // Hides this window behind a new login window (one left open is closed); the start's first step.
    void openLoginWindow();

protected:
    // `windowName` names the window in log lines; `flags` is the initial m_flags.
    MainWndBase(const wchar_t *windowName, std::uint16_t flags);

    DuiLib::CDuiString GetSkinFolder() override { return DuiLib::CDuiString(L"Skin/"); }
    void InitWindow() override;
    DuiLib::CControlUI *CreateControl(LPCTSTR pstrClass) override;
    void Notify(DuiLib::TNotifyUI &msg) override;
    void OnFinalMessage(HWND hWnd) override;
    LRESULT ResponseDefaultKeyEvent(WPARAM wParam) override;
    LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
    LRESULT OnNcHitTest(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL &bHandled) override;

    // Routes a private message through the window's own rows, then the rows every main window
    // shares; the record is freed whatever happens.
    template <typename Window, std::size_t N>
    bool dispatch(Window &window, const DispatchEntry<Window> (&rows)[N], UINT id, WPARAM wParam, LPARAM lParam)
    {
        return dispatchPrivateMessage(window, rows, commonRows(), m_windowName, id, wParam, lParam);
    }
    static const DispatchTable<MainWndBase> &commonRows();

    // Window hooks. The quit routine: the base leaves at once.
    virtual void quitClassroom(int reason);
    // After the first successful join: stores the room and names the class and the user.
    virtual void onFirstJoin(const JoinReply &reply);
    // After a successful rejoin.
    virtual void onRejoined() {}
    // The start's registration for media events (the engine's or the live player's).
    virtual void registerMediaEvents() {}
    // A click that the window itself takes; the base takes the search buttons and the close button.
    virtual bool onClick(DuiLib::TNotifyUI &msg);
    // The recording bit holds the frame unless the window says otherwise (the compact layout).
    virtual bool frameHeldByRecording() const { return (m_flags & RecordingFlag) != 0; }

    void onQuit(WPARAM, LPARAM);
    void onMemberRight(WPARAM, LPARAM lParam);
    void onRoomState(WPARAM, LPARAM lParam);
    void onHttpTaskDone(WPARAM wParam, LPARAM);
    void onSetTextBan(WPARAM wParam, LPARAM lParam);
    // Bans (or allows) a member's chat; his rows are marked only when the server was told.
    void setTextBan(std::uint32_t userId, bool ban);
    DuiLib::CControlUI *control(const wchar_t *name) const;
    // False when no login window is open.
    bool closeLoginWindow();
    // The login window's information line (also logged); false when no login window is open.
    bool showLoginInformation(const CString &text, bool countdown);
    // A modal box with one OK button (logged too).
    void showMessageBox(const CString &text, const CString &caption, const CString &warning = CString());
    void appendSystemMessage(const CString &text);
    CString languageText(int id, const wchar_t *fallback) const;
    // The maxbtn/restorebtn pair after a system command changed the maximised state.
    void swapMaximiseButtons(bool wasZoomed);
    const wchar_t *windowName() const { return m_windowName; }

    // Joining (MainWndBaseJoin.cpp).
    void onLinkResult(WPARAM wParam, LPARAM lParam);
    void onJoinRoomResult(WPARAM wParam, LPARAM lParam);
    void onDisconnected(WPARAM, LPARAM);
    void onKickedOff(WPARAM, LPARAM);
    void onSameNameLogin(WPARAM, LPARAM);
    void onSignatureResult(WPARAM wParam, LPARAM lParam);
    void chooseServer(CString &host, std::uint16_t &port) const;
    void startProtocol();
    void relink();
    void rejoin();
    void storeRoomState(std::uint8_t state, std::uint16_t actFlags);

    // Class time (MainWndBaseTimers.cpp).
    virtual bool onTimer(UINT_PTR id);
    void onClassCountdown(WPARAM, LPARAM lParam);
    void onExtendTime(WPARAM, LPARAM lParam);
    void countdownTick();
    void showCountdown(std::uint32_t seconds, const wchar_t *colour);
    void classOver(bool showTip, bool tellClass);
    bool classRunsForOwnRole() const;
    void startTimer(UINT_PTR id, UINT ms);
    void stopTimer(UINT_PTR id);

    // Members (MainWndBaseMembers.cpp).
    void onMemberList(WPARAM wParam, LPARAM lParam);
    void onPresence(WPARAM wParam, LPARAM lParam);
    // After the lists changed by a member list reply or a presence (the teacher's gift check).
    virtual void onMembersChanged(const UserInfo *arrived, const UserInfo *left)
    {
        (void)arrived;
        (void)left;
    }
    // The member controls follow the lists; the tab's count follows the shown rows.
    void rebuildMemberList();
    void signUpTick();
    void onListCountChanged(DuiLib::TNotifyUI &msg);
    void showMemberCount(const wchar_t *tabName, int rows);
    void startSearch();
    void endSearch();

    std::unique_ptr<CProtocolMgr> m_protocol;
    std::uint16_t m_flags;
    std::uint32_t m_classTime = 0;
    bool m_leaving = false;
    CString m_userSig;
    std::uint64_t m_sigStamp = 0;
    MainWndMembers m_members;
    std::array<std::uint8_t, 17> m_liveState{};
    std::vector<UserInfo> m_searchResults;
    TimedIdList m_leftUsers;

private:
    friend struct MainWndBaseTable;

    const wchar_t *m_windowName;
    // The login window deletes itself when it closes; its handle tells whether it still exists.
    CLoginWnd *m_loginWnd = nullptr;
    HWND m_loginHwnd = 0;
};

} // namespace tessaly
