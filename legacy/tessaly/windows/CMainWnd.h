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

#include <QString>

namespace tessaly {

class CMainWnd : public MainWndBase
{
public:
    CMainWnd();

    const MainWndSpeakers &speakers() const { return m_speakers; }
    // The student monitor's tiles; null until the monitor is first needed.
    const SpeakerMonitorStandIn *studentMonitor() const { return m_monitor.get(); }
    // The user the floating video window shows, 0 when it is hidden.
    std::uint32_t floatVideoUser() const { return m_floatVideoVisible ? m_floatVideoUser : 0; }
    std::uint32_t screenSharerId() const { return m_screenSharerId; }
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
    std::uint32_t speakerVolume() const { return m_devices.speakerVolume(); }
    std::uint32_t micVolume() const { return m_devices.micVolume(); }

protected:
    DuiLib::CDuiString GetSkinFile() override { return DuiLib::CDuiString(L"MainWnd.xml"); }
    LPCTSTR GetWindowClassName() const override { return L"__tqv3MainWnd__"; }
    LRESULT HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL &bHandled) override;
    LRESULT OnSysCommand(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL &bHandled) override;
    void Notify(DuiLib::TNotifyUI &msg) override;
    bool onClick(DuiLib::TNotifyUI &msg) override;
    // The strip of a share is moved by its own caption even while recording.
    bool frameHeldByRecording() const override { return MainWndBase::frameHeldByRecording() && !m_compactStrip.on(); }

private:
    friend struct CMainWndTable;

    void onRoleChanged(WPARAM, LPARAM lParam);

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

    // Devices and volumes (CMainWndDevices.cpp).
    void onSettingChanged(WPARAM wParam, LPARAM lParam);
    void onVolumeChanged(WPARAM wParam, LPARAM lParam);
    void onVolumeSwitch(WPARAM wParam, LPARAM lParam);
    void onFloatVideoClosed(WPARAM, LPARAM lParam);
    void onScreenShareReset(WPARAM wParam, LPARAM);
    void onNetworkQuality(WPARAM wParam, LPARAM lParam);
    // The capture tip's text (logged until the tip window is in this window).
    void showCaptureTip(int textId, const wchar_t *fallback);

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
    CompactStrip m_compactStrip;
    QString m_lastScreenshot;
    MainWndDevices m_devices;
    DWORD m_qualityWarnedAt = 0;
};

} // namespace tessaly
