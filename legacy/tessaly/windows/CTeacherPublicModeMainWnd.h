#pragma once
// The teacher's main window in publish mode: joins the room like every main window, enters the
// media room as its anchor, publishes the document area, begins and ends the class and keeps the
// speakers on stage. The frame and dispatch are here; the media room, the class state and the
// members have a source each
// (CTeacherPublicModeMainWndMedia.cpp, ...ClassState.cpp, ...Members.cpp).
#include "MainWndBase.h"
#include "MainWndSpeakers.h"
#include "SpeakerMonitor.h"

namespace tessaly {

class CVideoStreamWnd;

class CTeacherPublicModeMainWnd : public MainWndBase
{
public:
    CTeacherPublicModeMainWnd();
    ~CTeacherPublicModeMainWnd() override;

    bool micOpen() const { return m_bMicOpen; }
    // The camera preview window ("MasterPreviewWnd"), 0 while none.
    HWND previewWindow() const { return m_previewWindow; }
    std::uint32_t sharedSpeakerId() const { return m_nSharedSpeakerId; }
    std::uint8_t sharedSpeakerMode() const { return m_nSharedSpeakerMode; }
    // The users on stage, in tile order.
    const MainWndSpeakers &speakers() const { return m_speakers; }
    // The student monitor's tiles, null without "MonitorWndContainer".
    const SpeakerMonitor *studentMonitor() const override { return m_monitor.get(); }

protected:
    DuiLib::CDuiString GetSkinFile() override { return DuiLib::CDuiString(L"TeacherPublicMainWnd.xml"); }
    LPCTSTR GetWindowClassName() const override { return L"__tqv3TeacherPublicModeMainWnd__"; }
    void InitWindow() override;
    void Notify(DuiLib::TNotifyUI &msg) override;
    LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
    LRESULT HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL &bHandled) override;
    LRESULT OnClose(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL &bHandled) override;

    // The exit routine: leaves the media room, whose exit event closes the window; at once when
    // the window is leaving already (nothing else done) or never entered the room (its quiz,
    // sign-in and own windows ended first).
    void quitClassroom(int reason) override;
    void onFirstJoin(const JoinReply &reply) override;
    void onRejoined() override;
    bool onClick(DuiLib::TNotifyUI &msg) override;
    bool announcesMarquee() const override { return true; }
    // The teacher turns his open request box to the granted page (the reason is at the base).
    bool showsGrantedExtension() const override { return true; }
    bool frameHeldByRecording() const override { return (m_flags & RecordingFlag) && !m_compactStrip.on(); }
    void onMembersChanged(const UserInfo *arrived, const UserInfo *left, const std::vector<UserInfo> *reply) override;
    void onListedUserCame(const PresenceRecord &record, const UserInfo &listed) override;
    void onOwnShareChanged(bool live) override;
    bool takesStageMenus() const override { return true; }
    // The teacher window shows its recording folder tip also without a language table.
    bool recordTipNeedsLanguage() const override { return false; }
    void setMaxSpeakers(int maximum) override { m_speakers.setMaximum(maximum); }
    void setAutoAnswer(int mode) override { m_autoAnswer = std::uint8_t(mode); }
    int autoAnswer() const override { return m_autoAnswer; }
    // The teacher's answer menu sets the mode and nothing else.
    bool answerMenuGoesOnByName() const override { return false; }
    void onShareStarting(const TRTCScreenCaptureSourceInfo &source, bool asSpeaker) override;
    void onShareStopped() override;
    std::uint32_t screenSharer() const override { return m_nSharedSpeakerId; }
    bool hasDocumentWindow() const override { return true; }
    bool hasPresenterWindow() const override { return true; }
    int sharedScreenMode() const override { return m_nSharedSpeakerMode; }
    // The share state applied to the view (2091 and the class end).
    void onLiveScreenShare(bool live) override;
    void applyOwnRoleChange(const RoleChangeRecord &record) override { onChangeRole(record); }
    // The presenter's and the speakers' video windows (CTeacherPublicModeMainWndVideoWindows.cpp).
    HWND ownCameraTarget() override;
    // Before the microphone opens: his own tile while he is on stage.
    void refreshOwnSpeakerWindow() override;
    void showStudentMonitor(bool show) override;
    // 1075: the camera of whoever runs the class (another teacher in state 2, the assistant in 5)
    // plays in the live video window.
    // 2028 lParam 1: the camera went off; the video windows give the document area back.
    void onVideoWndPlace(WPARAM, LPARAM code);
    // 2066 from a tile: that speaker enlarged in the floating video window.
    void onFloatVideo(WPARAM, LPARAM lParam) { showFloatVideo(m_monitor.get(), m_speakers, std::uint32_t(lParam)); }
    // The camera on the air in the main area (publish mode) or beside it; false when beside it
    // lacks its place.
    bool hostCamera(bool inMain);
    bool speakersOnStage() const override { return m_speakers.count() > 0; }
    void appendSystemMessage(const CString &text) override { AppendSystemMessage(text, false); }
    // The teacher's input takes the font, and the window keeps it.
    void chatFontChanged() override;
    // The families of the default character set (1).
    int chatFontCharSet() const override { return 1; }
    // A received text is appended and the window flashed; this window counts none unread.
    bool countsUnreadChat() const override { return false; }

private:
    friend struct CTeacherPublicModeMainWndTable;

    // The teacher window's names for the state it keeps in the shared base.
    std::uint32_t &m_nMicVolume = m_micVolume;
    std::uint32_t &m_nSpeakerVolume = m_speakerVolume;
    bool &m_bMicOpen = m_bMicOn;
    bool &m_bShareSound = m_bSharingScreen;
    CTabWnd *&m_pTabWnd = m_tabWnd;
    CLiveAVWnd *&m_pLiveAVWnd = m_presenterWnd;
    CVideoStreamWnd *&m_pShareVideoWnd = m_shareVideoWnd;
    CCaptureWndTIP *&m_pCaptureTipWnd = m_captureTip;
    // The slider and the start-class tip delete themselves when they close: their handles are kept.
    HWND &m_pVolumeSliderWnd = m_volumeSliderWindow;
    HWND &m_pStartClassTipWnd = m_startClassTipWindow;

    // The handlers under the teacher window's names, on the routines it shares with the others.
    // 2032: a device chosen in the settings window (CTeacherPublicModeMainWndDevices.cpp).
    void applyDeviceChoice(WPARAM kind, LPARAM value);
    // "SpeakerCheck": the playout on (a volume of 0 becomes 80) or off with its slider.
    void onSpeakerCheck(bool on) { switchSpeaker(on); }
    // 2045: the slider's check box ticks or unticks the own bar's box.
    void onDeviceOptionState(WPARAM kind, LPARAM on) { onVolumeSwitch(kind, on); }
    // 2031: the share ended elsewhere.
    void onScreenShareEnded(WPARAM wParam, LPARAM lParam) { onScreenShareReset(wParam, lParam); }
    // 1094: the shared window is covered or closed.
    void onShareTargetCovered(WPARAM wParam, LPARAM lParam) { onScreenCaptureCovered(wParam, lParam); }
    // 1074: a member's sub stream came or went.
    void onRemoteShareAvailable(WPARAM wParam, LPARAM lParam) { onUserSubStream(wParam, lParam); }
    // The document tab window in the document area, or taken out of it.
    void showDocumentWindow(bool show) { showDocInMain(show); }

    // Frame (CTeacherPublicModeMainWnd.cpp).
    void onMediaFileOptionOff(WPARAM, LPARAM);
    void onRecordRequest(WPARAM, LPARAM lParam);
    void onMemberScreenShare(WPARAM wParam, LPARAM lParam);
    void onLiveCamera(WPARAM, LPARAM lParam);
    void onDuplicateLogin(WPARAM, LPARAM);
    void onSelectChanged(DuiLib::TNotifyUI &msg);
    void onMicStateChanged(DuiLib::TNotifyUI &msg);

    // Devices, camera and preview (CTeacherPublicModeMainWndDevices.cpp).
    void onMicCheck(bool on);
    void onVideoCheck(bool on);
    // "PublicModeVideoCheck": the recorder library's camera preview in its own window.
    void onPreviewCheck(bool on);
    void closePreview();
    void onStartCamera(WPARAM, LPARAM);
    // 2042 from the preview window: left to the kit, but a sizing record it carries is freed.
    bool onPreviewNotice(WPARAM kind, LPARAM lParam);
    void onSpeakerVideo(WPARAM wParam, LPARAM lParam);
    void onSpeakerVideoRemoved(WPARAM, LPARAM lParam);

    // Recording (CTeacherPublicModeMainWndRecording.cpp). The class begun: the start-class tip goes, and "RecordCheck" is ticked when the options ask
    // for a recording at class begin.
    void onClassBegun() override;
    // Speakers on stage give the recording the speaker sound; the last one gone takes it off
    // unless a share brings its own.
    void recordStageSound();

    // Chat, screenshots and local settings (CTeacherPublicModeMainWndChat.cpp).
    // The record box, the volume boxes' hover, the emoticon box and the font controls; false for
    // other notifications.
    bool onFeatureNotify(DuiLib::TNotifyUI &msg);
    bool onFeatureClick(const CString &name);
    void reportLoginStatistics();
    void onChatFontChanged(DuiLib::TNotifyUI &msg);

    // The own share (CTeacherPublicModeMainWndShare.cpp).
    void onScreenShareCheck(bool on);
    // The compact share layout entered or left; `withMonitor` leaves room for the student monitor.
    // An unchanged layout does nothing; a compact strip that only gains or loses the monitor's
    // room moves its left edge where it stands.
    void setShareLayout(bool compact, bool withMonitor, bool move);
    void setCompactMode(bool on, bool wide, bool move) override { setShareLayout(on, wide, move); }
    bool onShareClick(const CString &name);
    // A speaker's own share (role 133): the picker, then the share; cancelled, the floor goes back.
    void startScreenShare();

    // Media room and live state (CTeacherPublicModeMainWndMedia.cpp).
    void onTrtcEnterRoom(int result);
    void onEnterRoomResult(int result);
    void onTrtcExitRoom();
    // The entry's live state of a teacher or the assistant: outside the class he runs
    // (`running`) his camera and share are off the air; a share still marked live is announced
    // off and a camera at position 1 takes the document area.
    void takeLiveStateBack(std::uint32_t state, bool running);
    // Publishing the document area as the main stream; false only stops the screen capture.
    void publishDocumentArea(bool on);
    bool publishing() const;

    // Class state, stage and roles (CTeacherPublicModeMainWndClassState.cpp).
    void onRoomStateChanged(WPARAM, LPARAM lParam);
    // "ClassStateCheck": the base's class begin and end, with what the teacher's view adds.
    void onClassStateBox(bool begin);
    // "AssistantStateCheck": the assistant's class begins or ends; his microphone ends with it.
    void onAssistantStateBox(bool begin);
    // The class ended by its box: camera and share go off through their boxes' own handlers, as
    // the teacher's own untick takes them off.
    void takeMediaOffAtClassEnd() override;
    void onRoleChangedMessage(WPARAM, LPARAM lParam);
    // A member's shared screen leaves the share view (the documents come back where they belong).
    void endMemberShareView();
    void onChangeRole(const RoleChangeRecord &record);
    void addSpeaker(const UserInfo &user);
    void removeSpeaker(std::uint32_t userId);
    void updateMaxSpeakerCombo();
    // A sharing speaker's speech ended: his share view goes, or his own capture when he is the user.
    void endSpeakerShare(const UserInfo &user, bool self);
    // The own user made the teacher, or the teacher role handed over (back to a plain role).
    void ownPromotion(const UserInfo &user);
    void ownDemotion(const UserInfo &user);
    // The class box, the floor box and the document window's tools that go with the own role.
    void applyOwnRoleControls(int role);
    // The record box and its place: a teacher's while his class runs, nobody else's.
    void updateRecordControls(int role);
    // The ppt tool bar over a live document, unless a share or a camera holds the area.
    void showLiveDocumentTools();

    std::unique_ptr<SpeakerMonitor> m_monitor; // made by InitWindow; its window goes with this one
    std::uint32_t m_nSharedSpeakerId = 0;
    std::uint8_t m_nSharedSpeakerMode = 0;
    void *m_hPreview = nullptr; // the recorder library's preview handle
    HWND m_previewWindow = 0;
    CVideoStreamWnd *m_pPreviewWnd = nullptr; // valid while m_previewWindow is a window
    std::uint8_t m_autoAnswer = 0; // 0 off; 1 and 2 answer a granted floor with sound or video
    bool m_autoAllowSpeak = false;
    MainWndSpeakers m_speakers;
};

} // namespace tessaly
