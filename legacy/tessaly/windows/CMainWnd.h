#pragma once
// The classic main window, for every role outside publish mode: binds the controls of
// "MainWnd.xml" by name and routes its own private messages; joining, class time and members are
// the main windows' shared operations (MainWndBase). The stage (CMainWndSpeakers.cpp), the
// shares, camera and screenshots (CMainWndShare.cpp) and the devices (CMainWndDevices.cpp) have a
// source each.
#include "MainWndBase.h"
#include "MainWndDevices.h"
#include "MainWndSpeakers.h"
#include "SpeakerMonitor.h"

#include "media/TRTCCloudCore.h"

#include "docs/CDocFileManager.h"
#include "http/CHttpCommonDownload.h"

#include "RecParam.h"

#include "duilib/UICommonControls.h"

#include <QDateTime>
#include <QTime>

#include <deque>
#include <QString>

namespace tessaly {

class CCaptureWndTIP;
class CLiveAVWnd;
class CShowGiftWnd;
class CTabWnd;

class CMainWnd : public MainWndBase
{
public:
    CMainWnd();
    ~CMainWnd() override;

    // The most speakers at once and how a request to speak is answered (0 ask, 1 sound, 2 video).
    int maxSpeakers() const { return m_maxSpeakers; }
    int speakMode() const { return m_speakMode; }
    bool micOn() const { return m_bMicOn; }
    std::uint32_t screenSharerId() const { return m_screenSharerId; }
    int screenShareMode() const { return m_screenShareMode; }
    const MainWndSpeakers &speakers() const { return m_speakers; }
    // The student monitor's tiles; null in a skin without "MonitorWndContainer".
    const SpeakerMonitor *studentMonitor() const override { return m_monitor.get(); }

protected:
    DuiLib::CDuiString GetSkinFile() override { return DuiLib::CDuiString(L"MainWnd.xml"); }
    LPCTSTR GetWindowClassName() const override { return L"__tqv3MainWnd__"; }
    // The base's, then the share view and the student monitor, both hidden.
    void InitWindow() override;
    LRESULT HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL &bHandled) override;
    LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
    void Notify(DuiLib::TNotifyUI &msg) override;
    void OnFinalMessage(HWND hWnd) override;
    // In the class it runs the own camera, share and recording end with the window.
    LRESULT OnClose(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL &bHandled) override;
    // Stops the own poll and sign-in, then leaves the media room; the window closes on its exit.
    void quitClassroom(int reason) override;
    void applyJoinRoleLayout(const JoinReply &reply) override;
    void onFirstJoin(const JoinReply &reply) override;
    // A teacher back in his running class: his microphone, and in publish mode his live
    // publishing, start again.
    void onRejoined() override;
    bool takesStageMenus() const override { return true; }
    void setMaxSpeakers(int maximum) override { m_maxSpeakers = maximum; }
    void setAutoAnswer(int mode) override { m_speakMode = mode; }
    int autoAnswer() const override { return m_speakMode; }
    void registerMediaEvents() override;
    bool onClick(DuiLib::TNotifyUI &msg) override;
    void onMembersChanged(const UserInfo *arrived, const UserInfo *left, const std::vector<UserInfo> *reply) override;
    void applyOwnRoleChange(const RoleChangeRecord &record) override { applyRoleChange(record); }
    void onListedUserCame(const PresenceRecord &record, const UserInfo &listed) override;
    // The strip of a share is moved by its own caption even while recording.
    bool frameHeldByRecording() const override { return MainWndBase::frameHeldByRecording() && !m_compactStrip.on(); }

private:
    friend struct CMainWndTable;

    void onRoleChanged(WPARAM, LPARAM lParam);
    // 2035: the notices of wParam 2 and 3; others are not handled.
    bool askClassNotice(WPARAM wParam, LPARAM lParam);
    // 2048: the media-file option unselected; 2057: the own camera started.
    void onMediaFileOptionReset(WPARAM, LPARAM);
    void onStartCamera(WPARAM, LPARAM);
    // 2090: a teacher's own share leaves the air (823 with 0) before the same-name logout.
    void onSameNameLogout(WPARAM wParam, LPARAM lParam);
    // "listcountchanged" beyond the tab's caption: kind 0 the quiz's and sign-in's counts, kind 1
    // the hint of those who speak or ask to, while the tabbed discussion page is in view.
    void onClassicListCount(DuiLib::TNotifyUI &msg);
    // "RecordAnswerBtn": the capture tip names the recording folder; false without texts, the
    // tip then made but left hidden.
    bool showRecordFolderTip();

    // Role layout and control state (CMainWndLayout.cpp).
    void applyRoleLayout(int role);
    bool onSelectChanged(DuiLib::TNotifyUI &msg);
    void renameAttendanceTab(int textId);

    // Permission and option menus (CMainWndMenus.cpp).

    // Media room and live state (CMainWndLive.cpp).
    // The engine's events; false for other messages. The texts they carry are freed.
    bool onEngineMessage(UINT id, WPARAM wParam, LPARAM lParam);
    void onEnterRoomEvent(int result);
    void onJoinAVRoom(int result);
    // A share the room still marks live leaves the main area to the camera placed there.
    void cameraTakesMainArea();
    void enterMediaRoom();
    void leaveMediaRoom();
    void onExitRoomEvent();
    // The class ends: the media room is left and the class told that the own camera, share and
    // media file are off the air.
    void onClassEnding(bool tellClass) override;
    // The count-down's end also ends the room's share, or the own speaker share, and the last
    // teacher or assistant takes his media room out of the room state.
    void onCountdownEnd() override;
    void onMicCheck(DuiLib::COptionUI *box);
    void onSpeakerCheck(DuiLib::COptionUI *box);
    void onLiveWB(WPARAM, LPARAM lParam);
    void onLiveCamera(WPARAM, LPARAM lParam);
    void onScreenShareNotice(WPARAM wParam, LPARAM lParam);
    // The student's status label after a camera record.
    void onLiveCameraApplied(std::uint8_t before, std::uint8_t now) override;
    void onLiveScreenShare(bool live) override;
    void setLiveStatusLabel(bool show, int textId) { setClassStateLabel(show ? textId : 0); }
    // Each function bar has its label: the managers' for roles 3, 5 and 128, else the students'.
    DuiLib::CControlUI *classStateLabel() const override;

    // Chat (the base's, MainWndBaseChat.cpp). The chat's, gifts', recording's and marquee's
    // notifications; false for others.
    bool onFeatureNotify(DuiLib::TNotifyUI &msg);


    // Record controls (CMainWndRecording.cpp).
    bool speakersOnStage() const override { return !m_speakers.empty(); }
    void updateRecordUi(int role, std::uint32_t roomState);
    void onRecordState(WPARAM, LPARAM lParam);
    // 2094 in this window: the room state applied to the class controls, then the recording controls.
    void onClassicRoomState(WPARAM wParam, LPARAM lParam);

    // Speakers (CMainWndSpeakers.cpp).
    void applyRoleChange(const RoleChangeRecord &record);
    void onFloatVideo(WPARAM, LPARAM lParam);
    void onSpeakerVideoSwitch(WPARAM wParam, LPARAM lParam);
    bool onSpeakerClick(const CString &name);
    void onMicStateChanged(DuiLib::TNotifyUI &msg);
    // 806 of a member: his share view and his place on the stage end with him.
    void speakerLeft(const UserInfo &user);
    // After a member list (a join or rejoin): the sharer as the reply names him, the speakers as
    // the list shows them.
    void rebuildStage(const std::vector<UserInfo> &reply);
    void startSpeech(const UserInfo &user, bool linked);
    void endSpeech(const UserInfo &user, int oldRole);
    void ownPromotion(const UserInfo &user);
    void ownDemotion(const UserInfo &user);
    // A running recording loses the stage's sound once the class's stage is empty and no own
    // share brings sound of its own.
    void recordStageSoundAfterSpeech();
    void addSpeaker(const UserInfo &user);
    void removeSpeaker(std::uint32_t userId);
    void updateSpeaker(const UserInfo &user);
    void ensureStudentMonitor(bool show);
    void showStudentMonitor(bool show) override;
    void refreshOwnSpeakerWindow() override;
    bool announcesMarquee() const override { return true; }
    void clearStudentMonitor() override;
    void updateMaxSpeakerCombo();
    void sendRole(UserInfo user, int role);
    void selectQuietly(const wchar_t *name, bool selected);

    // Screen shares (CMainWndShare.cpp).
    void onStudentScreenShare(bool live);
    void onScreenShareCheck(bool checked);
    void startSpeakerScreenShare(bool on);
    void onVideoCheck(bool checked);
    bool onShareClick(const CString &name);
    void onShareStarting(const TRTCScreenCaptureSourceInfo &source, bool asSpeaker) override;
    void onShareStopped() override;
    // The gift window, when there is one, comes back after the own share.
    void reshowAfterShare() override;
    // The own room share on the air makes the own user the sharer (mode 1); off, nobody.
    void onOwnShareChanged(bool live) override;
    std::uint32_t screenSharer() const override { return m_screenSharerId; }
    bool hasDocumentWindow() const override { return true; }
    bool hasPresenterWindow() const override { return true; }
    int sharedScreenMode() const override { return m_screenShareMode; }

    // Devices and volumes (CMainWndDevices.cpp).
    void onFloatVideoClosed(WPARAM, LPARAM lParam);

    // The presenter's and the speakers' video windows (CMainWndVideoWindows.cpp).
    // 2028 (lParam 1 close, 3 dock, 4 embed): where the presenter's video goes.
    void onVideoWndPlace(WPARAM, LPARAM code);
    // The camera in the main area ends a speaker's share shown there.
    void mainAreaTakeover() override;
    // 1075: the presenter's camera plays in the presenter window.
    // The presenter window's video menu: a manager's while his camera is on the air, never a student's.
    void showPresenterOptions(bool manager);
    HWND ownCameraTarget() override;


    int m_maxSpeakers = 5;
    int m_speakMode = 0;
    bool m_bAutoAcceptSpeak = false; // "AutoAiiowSpeakCheck": an application is granted at once
    std::uint32_t m_screenSharerId = 0;
    int m_screenShareMode = 0;
    bool m_mediaEvents = false; // registered for the engine's events
    MainWndSpeakers m_speakers; // its lock() is the speaker lock
    std::unique_ptr<SpeakerMonitor> m_monitor;
};

} // namespace tessaly
