#pragma once
// The classic main window, for every role outside publish mode: binds the controls of
// "MainWnd.xml" by name and routes its own private messages; joining, class time and members are
// the main windows' shared operations (MainWndBase). The stage (CMainWndSpeakers.cpp), the
// shares, camera and screenshots (CMainWndShare.cpp) and the devices (CMainWndDevices.cpp) have a
// source each.
#include "CompactStrip.h"
#include "DrawingProgram.h"
#include "MainWndBase.h"
#include "MainWndDevices.h"
#include "MainWndSpeakers.h"
#include "SpeakerMonitorStandIn.h"

#include "media/TRTCCloudCore.h"

#include "duilib/UICommonControls.h"

#include <QString>

namespace tessaly {

class CCaptureWndTIP;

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
    const MainWndSpeakers &speakers() const { return m_speakers; }
    // The student monitor's tiles; null until the monitor is first needed.
    const SpeakerMonitorStandIn *studentMonitor() const { return m_monitor.get(); }
    // The user the floating video window shows, 0 when it is hidden.
    std::uint32_t floatVideoUser() const { return m_floatVideoVisible ? m_floatVideoUser : 0; }
    // The user whose shared screen the share view plays, 0 when none.
    std::uint32_t shareViewUser() const { return m_shareViewUser; }
    bool compactMode() const { return m_compactStrip.on(); }
    // The text over the own shared screen ("正在共享" and the source), empty when none.
    const CString &shareViewText() const { return m_shareViewText; }
    const DrawingProgram &drawingProgram() const { return m_drawingProgram; }
    // The screen the compact strip is placed on; the primary screen until one is set.
    void setScreenArea(const RECT &area) { m_compactStrip.setScreenArea(area); }
    // A picture of the main window into the capture folder; false when none was written.
    bool takeScreenshot();
    const QString &lastScreenshot() const { return m_lastScreenshot; }

protected:
    DuiLib::CDuiString GetSkinFile() override { return DuiLib::CDuiString(L"MainWnd.xml"); }
    LPCTSTR GetWindowClassName() const override { return L"__tqv3MainWnd__"; }
    LRESULT HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL &bHandled) override;
    LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
    void Notify(DuiLib::TNotifyUI &msg) override;
    void OnFinalMessage(HWND hWnd) override;
    // Stops the own poll and sign-in, then leaves the media room; the window closes on its exit.
    void quitClassroom(int reason) override;
    void onFirstJoin(const JoinReply &reply) override;
    void setMaxSpeakers(int maximum) override { m_maxSpeakers = maximum; }
    void setAutoAnswer(int mode) override { m_speakMode = mode; }
    void registerMediaEvents() override;
    bool onClick(DuiLib::TNotifyUI &msg) override;
    // The strip of a share is moved by its own caption even while recording.
    bool frameHeldByRecording() const override { return MainWndBase::frameHeldByRecording() && !m_compactStrip.on(); }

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
    void onPollStart(WPARAM, LPARAM lParam);
    void onPollAnswer(WPARAM wParam, LPARAM lParam);
    void onPollResult(WPARAM wParam, LPARAM lParam);
    void onPollStop(WPARAM wParam, LPARAM);
    void onSigninStart(WPARAM, LPARAM lParam);
    void onSigninReply(WPARAM wParam, LPARAM lParam);
    void onSigninStop(WPARAM, LPARAM);
    void onSigninCancel(WPARAM, LPARAM);
    void restoreIfMinimised();

    // Permission and option menus (CMainWndMenus.cpp).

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

    // Speakers (CMainWndSpeakers.cpp).
    void applyRoleChange(const RoleChangeRecord &record);
    void onSpeakChoice(WPARAM wParam, LPARAM lParam);
    void onFloatVideo(WPARAM, LPARAM lParam);
    void onSpeakerVideoSwitch(WPARAM wParam, LPARAM lParam);
    bool onSpeakerClick(const CString &name);
    void onMicStateChanged(DuiLib::TNotifyUI &msg);
    void ownFloorGranted();
    void startSpeech(const UserInfo &user, bool linked);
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
    bool onShareClick(const CString &name);
    bool publishMode() const;
    // 2030 (kind, value): the live state's change told to the room; logged as well.
    void informLiveChanged(int kind, int value, bool wait);

    // Devices and volumes (CMainWndDevices.cpp).
    void onSettingChanged(WPARAM wParam, LPARAM lParam);
    void onVolumeChanged(WPARAM wParam, LPARAM lParam);
    void onVolumeSwitch(WPARAM wParam, LPARAM lParam);
    void onFloatVideoClosed(WPARAM, LPARAM lParam);
    void onScreenShareReset(WPARAM wParam, LPARAM);
    void onNetworkQuality(WPARAM wParam, LPARAM lParam);
    // The capture tip ("CapTipWnd", made on first need) with the text, a link (a folder it opens)
    // and its background colour; logged as well.
    void showCaptureTip(const CString &text, const QString &link, DWORD colour);
    // The tip of a camera/share switch, while the window is visible and not minimised.
    void showSwitchTip(int textId, const wchar_t *fallback);


    FontInfo m_chatFont;
    int m_maxSpeakers = 5;
    int m_speakMode = 0;
    std::uint32_t m_speakerVolume = 0;
    std::uint32_t m_micVolume = 0;
    bool m_bMicOn = false;
    std::uint32_t m_screenSharerId = 0;
    int m_screenShareMode = 0;
    bool m_mediaEvents = false; // registered for the engine's events
    MainWndSpeakers m_speakers;
    std::unique_ptr<SpeakerMonitorStandIn> m_monitor;
    std::uint32_t m_floatVideoUser = 0;
    bool m_floatVideoVisible = false;
    std::uint32_t m_shareViewUser = 0;
    CString m_shareViewText;
    bool m_sharingScreen = false; // the own share runs with its sound
    DrawingProgram m_drawingProgram;
    CompactStrip m_compactStrip;
    QString m_lastScreenshot;
    CCaptureWndTIP *m_captureTip = nullptr; // valid while m_captureTipWindow is a window
    HWND m_captureTipWindow = 0;
    DWORD m_qualityWarnedAt = 0;
};

} // namespace tessaly
