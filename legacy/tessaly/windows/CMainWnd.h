#pragma once
// The classic main window, for every role outside publish mode: binds the controls of
// "MainWnd.xml" by name and routes its own private messages; joining, class time and members are
// the main windows' shared operations (MainWndBase).
#include "MainWndBase.h"

#include "duilib/UICommonControls.h"

namespace tessaly {

class CMainWnd : public MainWndBase
{
public:
    CMainWnd();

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
    DuiLib::CDuiString GetSkinFile() override { return DuiLib::CDuiString(L"MainWnd.xml"); }
    LPCTSTR GetWindowClassName() const override { return L"__tqv3MainWnd__"; }
    LRESULT HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL &bHandled) override;
    LRESULT OnSysCommand(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL &bHandled) override;
    LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
    void Notify(DuiLib::TNotifyUI &msg) override;
    void OnFinalMessage(HWND hWnd) override;
    // Stops the own poll and sign-in, then leaves the media room; the window closes on its exit.
    void quitClassroom(int reason) override;
    void onFirstJoin(const JoinReply &reply) override;
    void registerMediaEvents() override;

private:
    friend struct CMainWndTable;

    void onRoleChanged(WPARAM, LPARAM lParam);

    // Role layout and control state (CMainWndLayout.cpp).
    void applyRoleLayout(int role);
    bool onSelectChanged(DuiLib::TNotifyUI &msg);
    void fillOptionCombo(bool managerItems, bool beautyItem);
    void renameAttendanceTab(int textId);
    void showMemberPage(int mode);
    void applyInputFont();
    void showControl(const wchar_t *name, bool show);
    bool onSidePanelOption(const CString &name);

    // Version hand-over (CMainWndUpdate.cpp).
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

    // Media room and live state (CMainWndLive.cpp).
    // The engine's events; false for other messages. The texts they carry are freed.
    bool onEngineMessage(UINT id, WPARAM wParam, LPARAM lParam);
    void onEnterRoomEvent(int result);
    void onJoinAVRoom(int result);
    void enterMediaRoom();
    void leaveMediaRoom();
    void onExitRoomEvent();
    int openMic();
    void closeMic();
    void onMicCheck(DuiLib::COptionUI *box);
    void onSpeakerCheck(DuiLib::COptionUI *box);
    void onLiveWB(WPARAM, LPARAM lParam);
    void onLiveCamera(WPARAM, LPARAM lParam);
    void onScreenShareNotice(WPARAM wParam, LPARAM lParam);
    void onLivingStateChanged(WPARAM, LPARAM lParam);
    void applyLiveWB(std::uint16_t page, std::uint8_t state);
    void applyLiveCamera(std::uint16_t record);
    void applyLiveScreenShare(bool live);
    void setLiveStatusLabel(bool show, int textId);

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
