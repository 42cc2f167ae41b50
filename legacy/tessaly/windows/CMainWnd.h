#pragma once
// The classic main window, for every role outside publish mode: owns the protocol client, binds
// the controls of "MainWnd.xml" by name, is the target of every posted result, and ends the
// process when it is destroyed. The frame is here; joining, timers and members have a source
// each (CMainWndJoin.cpp, CMainWndTimers.cpp, CMainWndMembers.cpp).
#include "MainWndDispatch.h"
#include "MainWndMembers.h"
#include "MainWndSpeakers.h"
#include "SpeakerMonitorStandIn.h"
#include "DrawingProgram.h"

#include "common/TimedIdList.h"
#include "media/TRTCCloudCore.h"
#include "protocol/CProtocolMgr.h"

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
    const MainWndSpeakers &speakers() const { return m_speakers; }
    // The student monitor's tiles; null until the monitor is first needed.
    const SpeakerMonitorStandIn *studentMonitor() const { return m_monitor.get(); }
    // The user the floating video window shows, 0 when it is hidden.
    std::uint32_t floatVideoUser() const { return m_floatVideoVisible ? m_floatVideoUser : 0; }
    std::uint32_t screenSharerId() const { return m_screenSharerId; }
    // The user whose shared screen the share view plays, 0 when none.
    std::uint32_t shareViewUser() const { return m_shareViewUser; }
    bool compactMode() const { return m_compact; }
    // The text over the own shared screen ("正在共享" and the source), empty when none.
    const CString &shareViewText() const { return m_shareViewText; }
    const DrawingProgram &drawingProgram() const { return m_drawingProgram; }
    // The screen the compact strip is placed on; the primary screen until one is set.
    void setScreenArea(const RECT &area) { m_screenArea = area; }
    // A picture of the main window into the capture folder; false when none was written.
    bool takeScreenshot();
    const QString &lastScreenshot() const { return m_lastScreenshot; }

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

    // Speakers (CMainWndSpeakers.cpp).
    void applyRoleChange(const RoleChangeRecord &record);
    void onSpeakChoice(WPARAM wParam, LPARAM lParam);
    void onFloatVideo(WPARAM, LPARAM lParam);
    void onSpeakerVideoSwitch(WPARAM wParam, LPARAM lParam);
    bool onSpeakerClick(const CString &name);
    void onMicStateChanged(DuiLib::TNotifyUI &msg);
    void ownFloorGranted();
    void startSpeech(const UserInfo &user, int oldRole, bool linked);
    void endSpeech(const UserInfo &user, int oldRole);
    void ownPromotion(const UserInfo &user);
    void ownDemotion();
    void addSpeaker(const UserInfo &user);
    void removeSpeaker(std::uint32_t userId);
    void updateSpeaker(const UserInfo &user);
    void ensureStudentMonitor(bool show);
    void showStudentMonitor(bool show);
    void hideFloatVideo();
    void updateMaxSpeakerCombo();
    void setOwnMic(bool on);
    // 0, or 1 without a camera ("VideoCheck" then unticked with its tooltip).
    int startCamera();
    bool hasCamera() const;
    void showNotice(int id);
    void sendRole(UserInfo user, int role);
    void selectQuietly(const wchar_t *name, bool selected);

    // Screen shares (CMainWndShare.cpp).
    void onStudentScreenShare(bool live);
    void onUserSubStream(WPARAM wParam, LPARAM lParam);
    bool mayShowSubStream(std::uint32_t userId) const;
    void showShareView(std::uint32_t userId);
    void hideShareView();
    void onScreenShareCheck(bool checked);
    // The picker over the window; false when closed without a choice.
    bool pickShareSource(bool asSpeaker);
    void startOwnShare(const TRTCScreenCaptureSourceInfo &source, bool withSound, bool asSpeaker);
    void startSpeakerScreenShare(bool on);
    void onScreenCaptureCovered(WPARAM, LPARAM);
    void stopOwnShare();
    void onVideoCheck(bool checked);
    void endDrawingProgram();
    void setCompactMode(bool on, bool wide, bool move);
    RECT screenArea() const;
    bool onShareClick(const CString &name);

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
    MainWndSpeakers m_speakers;
    std::unique_ptr<SpeakerMonitorStandIn> m_monitor;
    std::uint32_t m_floatVideoUser = 0;
    bool m_floatVideoVisible = false;
    std::uint32_t m_screenSharerId = 0;
    int m_screenShareMode = 0; // 1 the teacher's own share, 2 a speaker's
    std::uint32_t m_shareViewUser = 0;
    CString m_shareViewText;
    bool m_sharingScreen = false; // the own share runs with its sound
    DrawingProgram m_drawingProgram;
    bool m_compact = false;
    bool m_compactWide = false;
    RECT m_restoreRect{};
    RECT m_screenArea{};
    QString m_lastScreenshot;
};

} // namespace tessaly
