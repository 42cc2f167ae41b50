#pragma once
// The classic main window, for every role outside publish mode: owns the protocol client, binds
// the controls of "MainWnd.xml" by name, is the target of every posted result, and ends the
// process when it is destroyed. The frame is here; joining, timers and members have a source
// each (CMainWndJoin.cpp, CMainWndTimers.cpp, CMainWndMembers.cpp).
#include "MainWndDispatch.h"
#include "MainWndMembers.h"

#include "common/TimedIdList.h"
#include "protocol/CProtocolMgr.h"

#include "duilib/UICommonControls.h"
#include "duilib/UIControl.h"
#include "duilib/WinImplBase.h"

#include <array>
#include <cstdint>
#include <memory>

namespace tessaly {

class CMainWnd : public DuiLib::WindowImplBase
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
        MemberQueryTimer = 4101,
        NotationQueryTimer = 4102,
        FileQueryTimer = 4103,
        LeftUsersTimer = 4107,
        RejoinTimer = 4111,
        KeepAliveTimer = 4115,
        SignUpTimer = 4117,
    };

    CMainWnd();
    ~CMainWnd() override;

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
    // The chat font the font check boxes change.
    const FontInfo &chatFont() const { return m_chatFont; }
    // The most speakers at once and how a request to speak is answered (0 ask, 1 sound, 2 video).
    int maxSpeakers() const { return m_maxSpeakers; }
    int speakMode() const { return m_speakMode; }
    std::uint32_t speakerVolume() const { return m_speakerVolume; }
    std::uint32_t micVolume() const { return m_micVolume; }
    bool micOn() const { return m_bMicOn; }
    std::uint32_t screenSharerId() const { return m_screenSharerId; }
    int screenShareMode() const { return m_screenShareMode; }

protected:
    DuiLib::CDuiString GetSkinFolder() override { return DuiLib::CDuiString(L"Skin/"); }
    DuiLib::CDuiString GetSkinFile() override { return DuiLib::CDuiString(L"MainWnd.xml"); }
    LPCTSTR GetWindowClassName() const override { return L"__tqv3MainWnd__"; }
    void InitWindow() override;
    DuiLib::CControlUI *CreateControl(LPCTSTR pstrClass) override;
    void Notify(DuiLib::TNotifyUI &msg) override;
    void OnFinalMessage(HWND hWnd) override;
    LRESULT ResponseDefaultKeyEvent(WPARAM wParam) override;
    LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
    LRESULT HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL &bHandled) override;
    LRESULT OnSysCommand(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL &bHandled) override;
    LRESULT OnNcHitTest(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL &bHandled) override;

private:
    friend struct CMainWndTable;

    // Frame (CMainWnd.cpp).
    bool onClick(DuiLib::TNotifyUI &msg);
    void onQuit(WPARAM, LPARAM);
    void onMemberRight(WPARAM, LPARAM lParam);
    void onRoomState(WPARAM, LPARAM lParam);
    void onRoleChanged(WPARAM, LPARAM lParam);
    void onHttpTaskDone(WPARAM wParam, LPARAM);
    void onSetTextBan(WPARAM wParam, LPARAM lParam);
    // Bans (or allows) a member's chat; his rows are marked only when the server was told.
    void setTextBan(std::uint32_t userId, bool ban);
    // The quit routine: leaves at once (the media room is not entered in this window yet).
    void quitClassroom(int reason);
    DuiLib::CControlUI *control(const wchar_t *name) const;
    // The login window's information line; logged until the login window lands.
    void showLoginInformation(const CString &text, bool countdown);
    // A modal box with one OK button (logged too).
    void showMessageBox(const CString &text, const CString &caption, const CString &warning = CString());
    void appendSystemMessage(const CString &text);
    CString languageText(int id, const wchar_t *fallback) const;

    // Joining (CMainWndJoin.cpp).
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

    // Class time (CMainWndTimers.cpp).
    bool onTimer(UINT_PTR id);
    void onClassCountdown(WPARAM, LPARAM lParam);
    void onExtendTime(WPARAM, LPARAM lParam);
    void countdownTick();
    void showCountdown(std::uint32_t seconds, const wchar_t *colour);
    void classOver(bool showTip, bool tellClass);
    bool classRunsForOwnRole() const;
    void startTimer(UINT_PTR id, UINT ms);
    void stopTimer(UINT_PTR id);

    // Members (CMainWndMembers.cpp).
    void onMemberList(WPARAM wParam, LPARAM lParam);
    void onPresence(WPARAM wParam, LPARAM lParam);
    // The member controls follow the lists; the tab's count follows the shown rows.
    void rebuildMemberList();
    void signUpTick();
    void onListCountChanged(DuiLib::TNotifyUI &msg);
    void showMemberCount(const wchar_t *tabName, int rows);
    void startSearch();
    void endSearch();

    // Role layout and control state (CMainWndLayout.cpp).
    void applyRoleLayout(int role);
    bool onSelectChanged(DuiLib::TNotifyUI &msg);
    void fillOptionCombo(bool managerItems, bool beautyItem);
    void renameAttendanceTab(int textId);
    void showMemberPage(int mode);
    void applyInputFont();
    void showControl(const wchar_t *name, bool show);
    bool onSidePanelOption(const CString &name);

    // Live server and updater start (CMainWndUpdate.cpp).
    void onVersionResult(WPARAM wParam, LPARAM lParam);

    // Polls and sign-in (CMainWndPolls.cpp).
    void onStartPollCheck(DuiLib::COptionUI *box);
    void onStartSigninCheck(DuiLib::COptionUI *box);
    void onPollButton(WPARAM, LPARAM lParam);
    void onSigninButton(WPARAM, LPARAM lParam);
    void onPollStart(WPARAM, LPARAM lParam);
    void onPollAnswer(WPARAM wParam, LPARAM lParam);
    void onPollResult(WPARAM wParam, LPARAM lParam);
    void onPollStop(WPARAM wParam, LPARAM);
    void onSigninStart(WPARAM, LPARAM lParam);
    void onSigninReply(WPARAM wParam, LPARAM lParam);
    void onSigninStop(WPARAM, LPARAM);
    void onSigninCancel(WPARAM, LPARAM);
    void setStartButton(const wchar_t *name, bool checked, bool enabled);
    void restoreIfMinimised();

    // Permission and option menus (CMainWndMenus.cpp).
    bool onComboItemSelected(DuiLib::TNotifyUI &msg);
    void sendRoomState();
    void enableChatInput(bool enable);

    // Live media state (CMainWndLive.cpp).
    // The engine's events; false for other messages. The texts they carry are freed.
    bool onEngineMessage(UINT id, WPARAM wParam, LPARAM lParam);
    void onEnterRoomEvent(int result);
    void onJoinAVRoom(int result);
    int openMic();
    void closeMic();
    void onMicCheck(DuiLib::COptionUI *box);
    void onSpeakerCheck(DuiLib::COptionUI *box);
    int checkAudioDevices();
    void onLiveWB(WPARAM, LPARAM lParam);
    void onLiveCamera(WPARAM, LPARAM lParam);
    void onScreenShareNotice(WPARAM wParam, LPARAM lParam);
    void onLivingStateChanged(WPARAM, LPARAM lParam);
    void onExitRoomEvent();
    void leaveMediaRoom();
    void enterMediaRoom();
    void registerMediaEvents();
    void applyLiveWB(std::uint16_t page, std::uint8_t state);
    void applyLiveCamera(std::uint16_t record);
    void applyLiveScreenShare(bool live);
    void setLiveStatusLabel(bool show, int textId);
    bool documentLiveInMain() const;
    bool whiteboardLiveInMain() const;

    std::unique_ptr<CProtocolMgr> m_protocol;
    std::uint16_t m_flags = 0x2100;
    std::uint32_t m_classTime = 0;
    bool m_leaving = false;
    CString m_userSig;
    std::uint64_t m_sigStamp = 0;
    MainWndMembers m_members;
    std::array<std::uint8_t, 17> m_liveState{};
    std::vector<UserInfo> m_searchResults;
    TimedIdList m_leftUsers;
    FontInfo m_chatFont;
    int m_maxSpeakers = 5;
    int m_speakMode = 0;
    std::uint32_t m_speakerVolume = 0;
    std::uint32_t m_micVolume = 0;
    bool m_bMicOn = false;
    std::uint32_t m_screenSharerId = 0;
    int m_screenShareMode = 0;
    bool m_mediaEvents = false; // registered for the engine's events
};

} // namespace tessaly
