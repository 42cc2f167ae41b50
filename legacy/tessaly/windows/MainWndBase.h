#pragma once
// What the four main windows (classic, teacher, assistant, student) have in common: the protocol
// client, the window state bits, class time, the members record and the live state, and the
// operations on them that are the same in every window (joining and reconnection, class time,
// members and search, the sender check, the frame's hit test). Each window derives from it,
// names its skin and adds its own rows and operations; none derives from another window.
#include "CompactStrip.h"
#include "DrawingProgram.h"
#include "MainWndDispatch.h"
#include "MainWndMembers.h"
#include "RewardAuthentication.h"

#include "common/TimedIdList.h"
#include "http/CHttpFileDownload.h"
#include "http/CHttpRequestTask.h"
#include "protocol/CProtocolMgr.h"

#include "RecParam.h"

#include "duilib/UIControl.h"
#include "duilib/WinImplBase.h"

#include <QDateTime>
#include <QString>
#include <QTime>

#include <array>
#include <deque>
#include <cstdint>
#include <memory>
#include <optional>

struct TRTCScreenCaptureSourceInfo;

namespace DuiLib {
class COptionUI;
struct CHARFORMAT2W;
}

namespace tessaly {

class CCaptureWndTIP;
class CChooseSpeak;
class CHttpCommonDownload;
class CGiftWnd;
class CShowGiftWnd;
class ChooseRecorderWnd;
class CExtendTimeWnd;
class CLiveAVWnd;
class CLoginWnd;
class CMarqueeWnd;
class CTabWnd;
class CWinContainerUI;
class CVideoStreamWnd;
class CHttpRequestTask;
class MainWndSpeakers;
class SpeakerMonitor;
struct DocFileInfo;
struct JoinReply;
struct LiveDocRecord;
struct PresenceRecord;
struct RoleChangeRecord;

// Posted to a main window by itself: the notices of the recording folder and of the class time left.
constexpr UINT WM_USER_CLASS_NOTICE = 2035;

class MainWndBase : public DuiLib::WindowImplBase
{
public:
    // Leaves the class as the close box does: Ctrl-C and a log-out's SIGTERM end the client so.
    void quitAsCloseBox() { quitClassroom(1); }

    // Window state bits of m_flags, one set for every main window: 0x0002 is the lost link and
    // 0x0400 the media room, as the join, reconnection and media-room handlers use them.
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
        ChatFlashTimer = 4104, // the caption flashes until the window is in front
        FollowUpTimer = 4105,
        ExtendAgainTimer = 4106,
        LeftUsersTimer = 4107,
        RejoinTimer = 4111,
        TransferParkTimer = 4112, // finished transfers are cleared after a while
        KeepAliveTimer = 4115,
        SignUpTimer = 4117,
    };

    ~MainWndBase() override;

    // The room entry: command line, server choice, the user's store and signature, the link.
    bool StartClient();

    CProtocolMgr &protocol() { return *m_protocol; }
    std::uint16_t flags() const { return m_flags; }
    // The open request for more class time, 0 while none is.
    HWND extendTimeWindow() const;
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
    // Hides this window behind a new login window (one left open is closed); the start does this first.
    void openLoginWindow();

    std::uint32_t speakerVolume() const { return m_speakerVolume; }
    std::uint32_t micVolume() const { return m_micVolume; }
    bool compactMode() const { return m_compactStrip.on(); }
    // The text over the own shared screen ("正在共享" and the source), empty when none.
    const CString &shareViewText() const { return m_shareViewText; }
    const DrawingProgram &drawingProgram() const { return m_drawingProgram; }
    // The screen the compact strip is placed on; the primary screen until one is set.
    void setScreenArea(const RECT &area) { m_compactStrip.setScreenArea(area); }
    // The user whose shared screen the share view plays, 0 when none.
    std::uint32_t shareViewUser() const { return m_shareViewUser; }
    // The document tab window while it exists, else null (windows without one never have it).
    CTabWnd *tabWindow() const;
    // "DownloadFiles/" in the user's data folder: packages by file id, slides in "<id>_p", and
    // the picture sets made for upload.
    static CString downloadFolder();
    // The presenter video window (skins with "PresenterVideoWndContainer") and the share view
    // "Share_VideoStreamWnd" while they exist, else null.
    CLiveAVWnd *presenterWindow() const;
    CVideoStreamWnd *shareVideoWindow() const;
    // The floating video window while it exists, else null, and the user it shows (0 when hidden).
    CLiveAVWnd *floatVideoWindow() const;
    std::uint32_t floatVideoUser() const { return m_floatVideoVisible ? m_floatVideoUser : 0; }
    // The student monitor's tiles of a window that has one; null until it is made, and always in
    // the windows without one.
    virtual const SpeakerMonitor *studentMonitor() const { return nullptr; }
    // The marquee window while it runs, else null.
    CMarqueeWnd *marquee() const;

    // A picture of the main window into the capture folder, its tip pointing there; false when
    // none was written. With `tipNeedsLanguage` the tip is only made, not changed, without a
    // language table.
    bool takeScreenshot(bool tipNeedsLanguage = false);
    const QString &lastScreenshot() const { return m_lastScreenshot; }
    const std::vector<GiftInfo> &gifts() const { return m_gifts; }
    std::size_t queuedGifts() const { return m_shownGifts.size(); }
    // The lanes whose notice is in view.
    int visibleGiftNotices() const;
    // The chat font of the own texts.
    const FontInfo &chatFont() const { return m_chatFont; }
    // Texts that came while the chat was out of view or held away from its end.
    std::uint32_t unreadCount() const { return m_unreadCount; }
    // The chat faces and colours the font controls offer.
    static constexpr const wchar_t *ChatFace = L"Microsoft YaHei";
    static constexpr std::uint32_t ChatColours[5] = {0xFFFF5522, 0xFFFFCC33, 0xFF33BB44, 0xFF0099FF, 0xFF000000};

    // A folder as a tip's link: with one separator at its end, also when it is stored with one.
    static QString folderWithSeparator(const QString &folder);
    // The recording's file: "<folder>/<yyyy>-<MM>-<dd>_<hh>-<mm>-<ss>.wmv" of the start.
    static CString recordingFileName(const CString &folder, const QDateTime &at);
    // The recorder's record for the work area less the frame's border on each side.
    static _RecParam recordingParam(const RECT &workArea, int border, const OptionInfo &options, HWND frame,
                                    const CString &file);
    // The start-class tip and the volume slider, 0 while not shown.
    HWND startClassTip() const;
    HWND volumeSlider() const;
    void *recorder() const { return m_hRecorder; }
    // The recording frame window, 0 while there is none.
    HWND recordFrameWindow() const;

protected:
    // `windowName` names the window in log lines; `flags` is the initial m_flags.
    MainWndBase(const wchar_t *windowName, std::uint16_t flags);

    DuiLib::CDuiString GetSkinFolder() override { return DuiLib::CDuiString(L"Skin\\"); }
    void InitWindow() override;
    DuiLib::CControlUI *CreateControl(LPCTSTR pstrClass) override;
    void Notify(DuiLib::TNotifyUI &msg) override;
    void OnFinalMessage(HWND hWnd) override;
    // Every message passes on: the kit's Return and Escape handling never runs in a main window,
    // and the keys still reach the focused control.
    LRESULT MessageHandler(UINT uMsg, WPARAM wParam, LPARAM lParam, bool &bHandled) override;
    LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
    LRESULT OnNcHitTest(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL &bHandled) override;
    // The shared rows alone; a window with rows of its own routes through dispatch(window, rows).
    LRESULT HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL &bHandled) override;
    // SC_CLOSE runs the quit routine; a change of the maximised state swaps maxbtn and restorebtn.
    LRESULT OnSysCommand(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL &bHandled) override;

    // Routes a private message through the window's own rows, then the rows every main window
    // shares; the record is freed whatever happens.
    template <typename Window, std::size_t N>
    bool dispatch(Window &window, const DispatchEntry<Window> (&rows)[N], UINT id, WPARAM wParam, LPARAM lParam)
    {
        return dispatchPrivateMessage(window, DispatchTable<Window>{rows, N}, commonRows(), m_windowName, id, wParam,
                                      lParam);
    }
    // A window without rows of its own.
    bool dispatch(UINT id, WPARAM wParam, LPARAM lParam)
    {
        return dispatchPrivateMessage(*this, DispatchTable<MainWndBase>{nullptr, 0}, commonRows(), m_windowName, id,
                                      wParam, lParam);
    }
    static const DispatchTable<MainWndBase> &commonRows();

    // Window hooks. The quit routine: the base leaves at once.
    virtual void quitClassroom(int reason);
    // The first successful join's role controls, built before its chat permission is applied.
    virtual void applyJoinRoleLayout(const JoinReply &reply) { (void)reply; }
    // After the first successful join: stores the room, loads the chat font and names the class
    // and the user.
    virtual void onFirstJoin(const JoinReply &reply);
    // Whether a change of the maximised state that leaves the window minimised keeps the buttons.
    virtual bool swapsOnlyWhenShown() const { return true; }
    // After a system command changed the maximised state (the video layout follows).
    virtual void onMaximiseChanged() { showScreenShare(); }
    // After a successful rejoin.
    virtual void onRejoined() {}
    // The keep-alive's period after a join: longer for the student-like roles, as the room join
    // says; the teacher's publish window keeps 30000 ms, not the 45000 ms its frame names.
    // By the role from the join reply, in the teacher's publish-mode window too: its join is
    // described so, where its timer list gives 45000 ms for any publish-mode class.
    virtual UINT keepAlivePeriod(int role) const { return isStudentRole(role) ? 45000 : 30000; }
    // Whether a join takes the room's live state from the reply; the viewers keep their own.
    virtual bool takesJoinLiveState() const { return true; }
    // Whether the start reads the command line (the viewers' was read by the application object).
    virtual bool parsesCommandLine() const { return true; }
    // Whether a manager's rejoin tells the room again that his media room is open (811, bit 0x0004).
    virtual bool resendsMediaRoomOnRejoin() const { return true; }
    // Whether the count-down tells the room when ten minutes are left (831).
    virtual bool tellsTenMinutesLeft() const { return true; }
    // Whether the sign-up list fills the quiz's and sign-in's member lists.
    virtual bool fillsPollMembersFromSignUps() const { return true; }
    // Whether the notation and file lists are asked again every 15 s until answered (timers
    // 4102, 4103); the viewers answer neither, so they ask once a join.
    virtual bool repeatsContentQueries() const { return true; }
    // Whether a join starts the sign-up list's tick: a teacher's window fetches the list.
    virtual bool startsSignUpTick(int role) const { return isTeacherRole(role); }
    // After every join: a teacher's chat and member tooltips say whether the class runs (text 83).
    virtual void applyJoinTooltips(int role);
    // Going offline as a student-like user: the window's role handling takes him back to role 1
    // (a speaker falls back to a plain student); windows without one ignore it.
    virtual void applyOwnRoleChange(const RoleChangeRecord &record) { (void)record; }
    // The start's registration for media events (the engine's or the live player's).
    virtual void registerMediaEvents() {}
    // A click that the window itself takes; the base takes the search buttons and the close button.
    virtual bool onClick(DuiLib::TNotifyUI &msg);
    // The class has ended for this window and its protocol client is stopped; the base unticks
    // "RecordCheck", whose handler ends the recording.
    virtual void onClassOver();
    // The class ends for this window, before its video windows close and its protocol client
    // stops: a window in the media room leaves it, telling the class (`tellClass`) what of its
    // own goes off the air.
    virtual void onClassEnding(bool tellClass) { (void)tellClass; }
    // The count-down reached zero: the class ends with its tip; a window adds what ends with it.
    virtual void onCountdownEnd() { classOver(true, true); }
    // The recording bit holds the frame unless the window says otherwise (the compact layout).
    virtual bool frameHeldByRecording() const { return (m_flags & RecordingFlag) != 0; }

    // A user may change his own role (asking to speak); anybody else's only the managers.
    bool acceptRoleChange(const RoleChangeRecord &record) const;
    // 2064 and 2070 (lParam 0 off and enabled, 1 on and enabled, 2 off and disabled) set the poll
    // and sign-in start buttons as the user's click would: a box switched off ends the own quiz
    // or sign-in set-up that posted it.
    void onPollButton(WPARAM, LPARAM lParam);
    void onSigninButton(WPARAM, LPARAM lParam);
    // Quiet unless told: the box's own handler would post a stop of the own set-up, and that stop
    // enables the box again, undoing the disabled state a room's quiz or sign-in message leaves.
    void setStartButton(const wchar_t *name, bool checked, bool enabled, bool notify = false);
    void onQuit(WPARAM, LPARAM);

    // Polls and sign-ins (MainWndBasePolls.cpp): the start buttons and the windows opened for the
    // room's messages; the running poll and sign-in are the global context's.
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

    // 2027 (1, page): the one settings window, opened on that page; another wParam is the kit's.
    bool onOpenSettings(WPARAM wParam, LPARAM lParam);
    // 2074: the updater takes over and the window closes (MainWndBaseUpdate.cpp).
    void onVersionResult(WPARAM wParam, LPARAM lParam);

    void onMemberRight(WPARAM, LPARAM lParam);
    // Whether a right given to another member marks his rows here (the student window keeps only its own).
    virtual bool marksOthersRights() const { return true; }
    // Whether the window searches its members ("SearchEdit", its buttons and "SearchList").
    virtual bool searchesMembers() const { return true; }
    void onRoomState(WPARAM, LPARAM lParam);
    void onHttpTaskDone(WPARAM wParam, LPARAM);
    // A web request whose answer nobody reads (the extension report), on the window's task.
    void queueWebRequest(const CString &url, const CString &cookie = CString());
    // 2043 (lParam: the member's user id): asks, then kicks him or removes him from the course.
    void onKickOutRequest(WPARAM, LPARAM lParam);
    // Kicks the member and removes him from the course through the web service.
    void removeStudent(std::uint32_t userId);
    void onSetTextBan(WPARAM wParam, LPARAM lParam);
    // "speak" of the member menu (lParam its row): the row asks to give him the floor (131).
    void giveFloorFromMenu(LPARAM row);
    // "changepresenter": the member becomes the presenter; a teacher in the chair hands it over.
    void changePresenter(std::unique_ptr<UserInfo> member);
    // Bans (or allows) a member's chat; his rows are marked only when the server was told.
    void setTextBan(std::uint32_t userId, bool ban);
    // Marks a member's chat ban (flag 0x80) on his rows and on his member record.
    void markChatBan(std::uint32_t userId, bool ban);
    DuiLib::CControlUI *control(const wchar_t *name) const;
    // False when no login window is open.
    bool closeLoginWindow();
    // The login window's information line (also logged); false when no login window is open.
    bool showLoginInformation(const CString &text, bool countdown);
    // A modal box with one OK button (logged too).
    void showMessageBox(const CString &text, const CString &caption, const CString &warning = CString());
    // A system notice in the chat output, logged too; the plain one may be worded by a window.
    virtual void appendSystemMessage(const CString &text) { appendSystemLine(text, false); }
    void appendSystemLine(const CString &text, bool bold);
    CString languageText(int id, const wchar_t *fallback) const;
    // A failure text with its code: the language text through `leadFormat` ("%s" then "%d"), or
    // `fallbackFormat` ("%d") without it.
    CString codedText(int id, const wchar_t *leadFormat, const wchar_t *fallbackFormat, int code) const;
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
    // Chooses the classroom server, then (at the start) opens the own user's store, reads the
    // stored signature and starts the protocol client; a relink keeps the open store.
    void startProtocol(bool openStore);
    void relink();
    void rejoin();
    void storeRoomState(std::uint8_t state, std::uint16_t actFlags);
    // The first join: the options the settings window stored (rates kept in range) into the
    // global context, and a manager's stored pen into the document window.
    void loadStoredOptions();

    // Class time (MainWndBaseTimers.cpp).
    virtual bool onTimer(UINT_PTR id);
    void onClassCountdown(WPARAM, LPARAM lParam);
    // 2089 in the classic and teacher windows: the count-down, then the pinned roles' notice of
    // the minutes left (2035 wParam 3).
    void onPinnedCountdown(WPARAM wParam, LPARAM lParam);
    // 2035: wParam 2 asks to open the recording folder, 3 puts the minutes left in the chat.
    void onClassNotice(WPARAM wParam, LPARAM);

    void onExtendTime(WPARAM, LPARAM lParam);
    // "ExtendTimeCheck" is held for 300 s after a granted extension (timer 4106).
    void holdExtendButton();
    // Whether a granted extension holds the button: the viewers' box asks for no time.
    virtual bool holdsExtendButton() const { return true; }
    // A granted extension: the teacher's window turns its open request box to the granted page, as
    // he reads the answer where he asked; the classic window keeps closing the box as it always has.
    virtual bool showsGrantedExtension() const { return false; }
    void releaseExtendButton();
    void countdownTick();
    void showCountdown(std::uint32_t seconds, const wchar_t *colour);
    void classOver(bool showTip, bool tellClass);
    // A teacher in room state 2 or the assistant in 5: the class runs for the own role, whose
    // share and camera are on the air.
    bool classRunsForOwnRole() const;
    void startTimer(UINT_PTR id, UINT ms);
    void stopTimer(UINT_PTR id);

    // Permission and option menus (MainWndBaseMenus.cpp): true when the choice was taken.
    bool onComboItemSelected(DuiLib::TNotifyUI &msg);
    // The windows with a stage of their own (classic, teacher) also take the speaking permission,
    // the speaker maximum and answer mode, and the recording, sign-in and beauty pages; elsewhere
    // those items are not taken, whatever the skin holds.
    virtual bool takesStageMenus() const { return false; }
    // The room record to the server, for a teacher or assistant.
    void sendRoomState();
    // Whether the chat menu's allow and forbid go to the room; the student's window keeps them
    // to itself whatever the own role.
    virtual bool sendsChatPermission() const { return true; }
    // The chat input, its send and flower buttons on or off ("NoChatLabel" in place of the input
    // while off); never on while the room forbids chat.
    void enableChatInput(bool on);
    // "MaxSpeakerNumCombo" and "AutoAnswerCombo" (0 off, 1 sound, 2 video) chose.
    virtual void setMaxSpeakers(int maximum) { (void)maximum; }
    virtual void setAutoAnswer(int mode) { (void)mode; }
    // Whether the answer menu's chosen element then goes on by name as any menu's does.
    virtual bool answerMenuGoesOnByName() const { return true; }
    virtual int autoAnswer() const { return 0; }

    // Notices and failure reports (MainWndBaseNotices.cpp).
    void onNotice(WPARAM number, LPARAM);
    // Whether 2037 knows the notice number.
    static bool isNotice(WPARAM number);
    // A notice (2037), failure (2033) or toggle (2024) of a kind the classic and teacher windows
    // do not know: left to the kit. Without a language table every notice is taken, to be logged.
    static bool isUnknownKind(UINT id, WPARAM kind);
    void onFailureReport(WPARAM kind, LPARAM lParam);
    // The box text of a document whose download failed (text 124 and its name).
    CString downloadFailureText(const DocFileInfo &info) const;
    // 2024: false for a popup it does not know.
    bool onToggleRequest(WPARAM which, LPARAM lParam);
    void onPopupClosed(WPARAM which, LPARAM);

    // Live state and documents (MainWndBaseLiveState.cpp).
    void onLiveChanged(WPARAM kind, LPARAM lParam);
    void onLiveDocument(WPARAM, LPARAM lParam);
    // The window closes in the class it runs: its camera and share go off the air, told to the
    // class, and the recording clock stops; false (nothing done) outside such a class.
    bool takeOwnMediaOffAir();
    // 2099: the room's whole live state; its content, share and camera shown as it says.
    void onLivingStateChanged(WPARAM, LPARAM lParam);
    // The live document's page in the state, the log and the tab window (also called internally).
    void liveDocument(const LiveDocRecord &record);
    void applyStoredLiveDocument();
    void onDocumentChanged(WPARAM wParam, LPARAM lParam);
    // The own share went on (true) or off the air: the teacher window follows its shared speaker.
    virtual void onOwnShareChanged(bool live) { (void)live; }
    // The room state is 2 or 5: what the own user puts on the air is announced.
    bool roomPublishes() const;
    void applyLiveDocument(const std::uint8_t state[11]);
    void applyLiveWhiteboard(const std::uint8_t state[3]);
    // The live whiteboard, else the live document, is sent again unless a share or a camera in
    // the document area covers it.
    void reannounceContent();
    // The main area shows a live screen share first, then the camera live at position 1, and the
    // live document or whiteboard only when neither holds it: true when that content has it.
    bool liveContentHasMainArea() const;
    // The tab window into the main area when the live content has it and no share mode is set; a
    // student's window hosts none until then.
    void showLiveContentInMain();
    void removeDocumentFiles(const DocFileInfo &info);

    // The document tab window (MainWndBaseDocWindow.cpp). Windows that show documents say so; the
    // start makes their tab window, hidden, in the document area.
    virtual bool hasDocumentWindow() const { return false; }
    void createDocumentWindow();
    // "DocTabWndContainer": the main live container that hosts the tab window, a video or a share.
    CWinContainerUI *documentArea() const;
    // The tab window hosted in the document area and shown, or the area emptied and it hidden.
    void showDocInMain(bool show);
    // Teachers and the assistant get every tool and the documents in view; the others the
    // student side, with the documents out of view until the class shows them.
    void applyDocWindowRole(int role);
    // The capture tip beside the document area: further in while the tab window shows tool bars.
    virtual void placeCaptureTip();
    // Publish mode: the tab window's client area (from 30, 25) as the main stream; false stops it.
    void captureDocWindow(bool on);
    // 2110 from the tab window on every resize.
    void onDocWindowResized(WPARAM, LPARAM);
    // Left and right arrows also turn the pages of a visible tab window.
    void routeKeyToDocWindow(UINT message, WPARAM key, LPARAM lParam);
    // The live document's page, and the live whiteboard's tab (made when missing), in the tab window.
    void showLiveDocument(std::uint64_t fileId, std::uint16_t page);
    void showLiveWhiteboard(std::uint16_t page);
    // 2082 in the windows with a tab window: the live whiteboard stored, logged and shown.
    void onLiveWhiteboard(WPARAM, LPARAM lParam);
    // The whiteboard part stored and logged, its page shown in the tab window.
    void liveWhiteboard(std::uint16_t page, std::uint8_t state);
    // The share mode of the window (0 none, 1 the teacher's share, 2 a speaker's).
    virtual int sharedScreenMode() const { return 0; }
    void onNotationList(WPARAM, LPARAM lParam);
    void onNotation(WPARAM, LPARAM lParam);
    void onNotationCommand(WPARAM wParam, LPARAM lParam);
    void onWhiteboardClosed(WPARAM, LPARAM lParam);
    // "NewWbBtn": a new whiteboard tab, selected (nothing without a tab window).
    void newWhiteboard();
    // Whether a notation reaches the tab window: not a student, or the class runs.
    bool notationsShown() const;

    // Document states, uploads and the file server's transfer notices (MainWndBaseUpload.cpp).
    // The hex MD5 of a file's bytes, empty when it cannot be read.
    static CString packageMd5(const CString &path);
    // The file server transfer's notice, on its thread: posts 2062 to the window in `user`.
    static void OnFileTransferCallback(std::uint8_t upload, std::uint32_t fileIdLow, std::uint32_t fileIdHigh,
                                       std::uint16_t status, std::uint16_t percent, std::uint16_t error,
                                       std::uint16_t speed, std::uint32_t cookieLow, std::uint32_t cookieHigh,
                                       void *user);
    void setDocState(std::uint64_t fileId, std::uint32_t cookie, std::uint8_t state, int progress);
    void showDocPages(std::uint64_t fileId, int progress);
    void storeDocPages(std::uint64_t fileId);
    // The room's live document (with `inMainArea`, only while nothing else holds the main area)
    // opens at the room's page; true when `fileId` is that document.
    bool followLiveDocumentPage(std::uint64_t fileId, bool inMainArea);
    // 2033 (1): the download of the file failed.
    void postDocError(std::uint64_t fileId);
    // 2062: upload and download progress, their end and their failures.
    void onFileTransfer(WPARAM, LPARAM lParam);
    void deleteUploadedPackage(std::uint32_t cookie);
    // `doc` (cookie, name, size, MD5, folder; a file id when it has one) goes to the file server
    // from `path`; the tab with the cookie shows whether it started.
    void startUpload(DocFileInfo doc, const CString &path);
    // "UploadImageBtn": the chosen pictures packed into one package and uploaded like a document.
    void OnUploadImages();

    // The room's documents (MainWndBaseDocuments.cpp), in the windows with a tab window: a file
    // announced (825, 830) or listed (826) is shown from disk when its package is there, else
    // fetched over HTTP from the file servers, the file server's transfer when that fails.
    bool openLocalPackage(std::uint32_t owner, std::uint64_t fileId, const CString &md5);
    int requestDocServer();
    bool startDocDownload(const DocFileInfo &doc, int delayMs);
    bool startDocTransfer(const DocFileInfo &doc);
    DocFileInfo addAnnouncedFile(const FileRecord &record);
    // 2033: a failed download offers a retry over the file server; other kinds as onFailureReport.
    void onFailureWithRetry(WPARAM kind, LPARAM lParam);
    void onFileInfo(WPARAM wParam, LPARAM lParam);
    void onFileList(WPARAM, LPARAM lParam);
    // 2026: the package's HTTP download ended.
    void onHttpDownloadResult(WPARAM, LPARAM lParam);
    // "UploadFileBtn": a PowerPoint file chosen, checked and sent to the file server.
    void OnUploadFile();

    // Members (MainWndBaseMembers.cpp).
    void onMemberList(WPARAM wParam, LPARAM lParam);
    void onPresence(WPARAM wParam, LPARAM lParam);
    // A listed user who is gone, as his 806 has it.
    void memberLeft(UserInfo left);
    // After the lists changed by a member list reply (`reply` its records, no user) or a
    // presence (the user who came or left, no reply): the teacher's gift check.
    virtual void onMembersChanged(const UserInfo *arrived, const UserInfo *left, const std::vector<UserInfo> *reply)
    {
        (void)arrived;
        (void)left;
        (void)reply;
    }
    // 805 for a user listed as present (`listed`): the base replaces his entry; the windows with a
    // stage take a role that differs from the listed one as a role change and leave him otherwise.
    virtual void onListedUserCame(const PresenceRecord &record, const UserInfo &listed);
    // After a member list: the last record of role 133 in the reply (the present list keeps its
    // older records), `mode` 2 for him (0 and the mode kept without one), 1 while the room's own
    // share is live.
    std::uint32_t listedSharer(const std::vector<UserInfo> &reply, int &mode) const;
    // The class state text after a member list (both null) or a presence: 406 while no teacher
    // is listed (for a window not of a teacher) or one left, 0 when one came, -1 to leave it.
    int absentTeacherText(const UserInfo *arrived, const UserInfo *left) const;
    // The member controls follow the lists; the tab's count follows the shown rows.
    void rebuildMemberList();
    void signUpTick();
    void onListCountChanged(DuiLib::TNotifyUI &msg);
    void showMemberCount(const wchar_t *tabName, int rows);
    // The member counts the running sign-in shows, from the member list's row count.
    void storeSigninCounts(int rows);
    // The search page follows a click of "SearchBtn"; the return key only swaps the lists and tabs.
    void startSearch(bool fromButton);
    void endSearch();

    // Shares, camera switch tips and the network warning, alike in the classic and teacher
    // windows (MainWndBaseMedia.cpp).
    bool publishMode() const;
    // 2030 (kind, value): the live state's change told to the room; logged as well.
    void informLiveChanged(int kind, int value, bool wait);
    // The picker over the window; false when closed without a choice. A choice starts the share.
    bool pickShareSource(bool asSpeaker);
    // The own share of the chosen source: capture on the sub stream (the main stream in publish
    // mode), the share text, the drawing program over a screen, the compact strip.
    void startOwnShare(const TRTCScreenCaptureSourceInfo &source, bool withSound, bool asSpeaker);
    // Ends the own share; a speaker who shared (role 133) goes back to role 1.
    void stopOwnShare();
    // The capture, its sound, the drawing program and the strip of the own share end.
    void endShareCapture();
    // What a window adds to the start of its own share (before the capture) and to its end.
    virtual void onShareStarting(const TRTCScreenCaptureSourceInfo &source, bool asSpeaker)
    {
        (void)source;
        (void)asSpeaker;
    }
    virtual void onShareStopped() {}
    // What comes back over the window once the own share has ended: the start-class tip.
    virtual void reshowAfterShare();
    // The student monitor beside the stage (hidden while sharing); windows without one ignore it.
    virtual void showStudentMonitor(bool show) { (void)show; }
    // The class ended: every tile leaves the monitor, which hides; windows without one ignore it.
    virtual void clearStudentMonitor() {}
    // The member whose share the window shows (0 none): he may fill the share view.
    virtual std::uint32_t screenSharer() const { return 0; }
    virtual void setCompactMode(bool on, bool wide, bool move);
    // 1074: a sub stream of the shown sharer or of whoever runs the class fills the share view.
    void onUserSubStream(WPARAM wParam, LPARAM lParam);
    bool mayShowSubStream(std::uint32_t userId) const;
    void showShareView(std::uint32_t userId);
    void hideShareView();
    // 2031 wParam 1: the share ended elsewhere; the box is unticked, which stops the own share.
    void onScreenShareReset(WPARAM wParam, LPARAM);
    void onScreenCaptureCovered(WPARAM, LPARAM);
    void onNetworkQuality(WPARAM wParam, LPARAM lParam);
    // The capture tip ("CapTipWnd", made on first need) with the text, a link (a folder it opens)
    // and its background colour; logged as well.
    void showCaptureTip(const CString &text, const QString &link, DWORD colour);
    // The capture tip made and placed, hidden, unless it exists; false when it cannot be made.
    bool ensureCaptureTip();
    // The tip of a camera/share switch, while the window is visible and not minimised.
    void showSwitchTip(int textId, const wchar_t *fallback);
    void destroyCaptureTip();
    // Devices (MainWndBaseMedia.cpp). 1 without a microphone; else it is opened (a volume of 0
    // becomes 80).
    int openMic();
    // The own speaker window shows him again (his microphone opens); windows without a stage ignore it.
    virtual void refreshOwnSpeakerWindow() {}
    void closeMic();
    // The host-speak toggle: ticked opens the microphone (notice 17 when there is none), unticked closes it.
    void onHostSpeakCheck(bool checked);
    // The playout on (a volume of 0 becomes 80) or muted.
    void switchSpeaker(bool on);
    bool hasCamera() const;
    // 0, or 1 without a camera ("VideoCheck" then unticked with its tooltip); in publish mode the
    // screen capture gives way to the camera.
    int startCamera();
    // A speaker's big stream with the speakers' render parameters.
    void startSpeakerVideo(std::uint32_t userId, HWND target = 0);
    // 2032 choices, 2044 levels, 2045 switches.
    void onSettingChanged(WPARAM wParam, LPARAM lParam);
    void onVolumeChanged(WPARAM wParam, LPARAM lParam);
    void onVolumeSwitch(WPARAM wParam, LPARAM lParam);

    // The chat output (MainWndBaseChat.cpp), written as the classic and teacher windows show it.
    // A notice line; nothing while the options hide notices.
    void AppendSystemMessage(const CString &text, bool bold);
    // A sender line and the text; nothing while the options hide the chat's content.
    void showChatMessage(const UserInfo &sender, const CString &text, const FontInfo &font);
    void showChatHeader(const UserInfo &sender, const QTime &time);
    // Only codes the emoticon map knows become pictures; everything else is plain text.
    void showChatBody(const CString &text, const FontInfo &font);
    // The output is emptied when it holds as many characters as its limit.
    void trimChatView();
    // 2077: a text of the room shown (its sender made present), counted unread while the chat is
    // out of view, and the caption flashed; -1 for a missing record, the kind for other kinds.
    void onChatMessage(WPARAM, LPARAM lParam);
    int receiveChatMessage(const ChatRecord *record);
    // Whether the window counts unread texts on its discussion tab.
    virtual bool countsUnreadChat() const { return true; }
    void flashCaption();
    // "InputEdit"'s text to the room, within the length and pace limits.
    void sendChatText();
    // An own text already shown, to the room; a failed send is told in the output.
    void sendOwnChat(const UserInfo &sender, const CString &text);
    // "[/flower]" to the room, at most every 3000 ms for the student-like roles.
    void sendFlower();
    // The chat's notifications: the gift lanes at "windowinit" (not taken), Enter in "InputEdit",
    // the output's "scrollchanged", the "FaceCheck" picker; false for others.
    bool onChatNotify(DuiLib::TNotifyUI &msg);
    // "SendTextBtn", "FlowerBtn" and "JumpToLastMsgBtn"; false for other names.
    bool onChatButton(const CString &name);
    // "scrollchanged" of "OutputEdit": moved away from the end holds the view (new lines do not
    // scroll it, "JumpToLastMsgBtn" shows); back at the end releases it and the unread count.
    void onChatScroll(WPARAM code);
    // "JumpToLastMsgBtn" floats over the bottom right of the chat output, its size kept.
    void placeJumpButton();
    // The sender of the own texts: the own row of the member list, added when it is missing.
    bool ownSender(UserInfo &sender);
    // The stored chat font into the font controls; an unknown colour becomes black.
    void initChatFont();
    // The character set whose font families "FontType" offers; -1 every set.
    virtual int chatFontCharSet() const { return -1; }
    // A font combo chose a face, size or colour.
    void onChatFontItem(DuiLib::TNotifyUI &msg);
    // The marquee (MainWndBaseMarquee.cpp): "MarqueeCheck" switches the room's marquee bit and the
    // own name's drift over the document area; false when a switch could not be told.
    bool showMarquee(bool on);
    // The classic and teacher windows tell the room of a teacher's or the assistant's switch and
    // run the marquee for student roles only; the viewers run it for everyone and tell nobody.
    virtual bool announcesMarquee() const { return false; }
    // The marquee's band is the document area, as margins to the client area's edges.
    void setMarqueeMargins();
    // The chat font changed (a font control, or an unknown colour replaced by black): the input
    // takes it.
    virtual void chatFontChanged() { applyInputFont(); }
    // The emoticon picker over "FaceCheck", at the window's right edge.
    void openEmotionPicker();
    // An open picker keeps that place when the window moves.
    void placeEmotionPicker();
    // 2036: "FaceCheck" unticked with its notification and the chosen emoticon put into the
    // input; the picture's name is freed.
    void onEmotionSelected(WPARAM, LPARAM lParam);

    // Gifts (MainWndBaseGifts.cpp). The catalogue from the web service, stored; the pictures of
    // changed gifts are queued for download.
    bool requestGiftList();
    // One run at a time, one picture after another (2056 each).
    void downloadGiftImages();
    void onGiftImageDownload(WPARAM wParam, LPARAM lParam);
    // 2055: the catalogue, then its pictures.
    void onLoadGifts(WPARAM, LPARAM);
    // The per-user folder of the gift pictures.
    static CString giftFolder();
    // The gift's small picture for the chat line: its URL's last part as one safe name in the
    // per-user "Gift/", else the program folder's default.
    static CString giftLinePicture(const GiftInfo &gift);
    // 2104: a gift presented in the room.
    void onGift(WPARAM, LPARAM lParam);
    // The lanes show their notices only while the discussion page is in view.
    void allowGiftNotices(bool allowed);
    // The three notice lanes over the chat output, made once.
    void createGiftLanes();
    // The lanes keep to the chat output's top left wherever the layout puts it.
    void placeGiftLanes();
    // Queues the gift; it shows on the first free lane, else waits for one.
    void showGift(const GiftRecord &record);
    void showGiftOnLane(const GiftRecord &record);
    // 2058: the front gift's lane is free again.
    void onGiftShown(WPARAM, LPARAM);
    void showGiftLine(const GiftRecord &record, const GiftInfo &gift);
    // "GiftCheck" checked: the gift window over it, the catalogue fetched first when empty.
    void openGiftWindow();
    // An open gift window at the client area's right edge, just above "GiftCheck", its size kept.
    void placeGiftWindow();
    // "GiftCheck" after a member list (both null) or a presence: enabled while a teacher who may
    // be rewarded is listed or arrives, disabled when a teacher leaves.
    void updateGiftCheck(const UserInfo *arrived, const UserInfo *left);
    // 2052: the gift window's request presented through the web service, then sent and shown.
    void onPresentGift(WPARAM, LPARAM lParam);

    // Class begin and end of the classic and teacher windows (MainWndBaseClassState.cpp): the
    // room state stored and sent, with the live state on begin; the end demotes the speakers.
    void onClassStateCheck(bool begin);
    void onAssistantStateCheck(bool begin);
    void endClass();
    // The class begun: the start-class tip goes; windows add what else begins with it.
    virtual void onClassBegun() { closeStartClassTip(); }
    // The class ended by its box: camera and share go off the air, and the room hears of it.
    virtual void takeMediaOffAtClassEnd() { stopCameraAndShare(true); }
    void demoteActiveSpeakers();
    void enableTeachingButtons(bool documents, bool camera, bool share);
    // The class state label: the language text `textId`, or empty for 0.
    void setClassStateLabel(int textId);
    // "ClassStateLb" where the own role reads it; a window with one in each function bar says which.
    virtual DuiLib::CControlUI *classStateLabel() const { return control(L"ClassStateLb"); }
    void setManagerTooltips(bool classRuns);
    CString liveStateLine() const;
    // The teacher's stream onto the live network under the stream id the viewers play.
    void startPublishing();
    // Camera and share off the air; the view follows through the two below.
    void stopCameraAndShare(bool announce);
    // The camera record (kind, byte) as the window's view shows it: stored, logged and the
    // presenter's video placed; then the window's own follow-up with the camera byte before and
    // after.
    void applyLiveCamera(std::uint16_t record);
    virtual void onLiveCameraApplied(std::uint8_t before, std::uint8_t now) { (void)before; (void)now; }
    // The share's state as the window's view shows it (where its video windows lie); nothing in
    // a window whose view has none.
    virtual void onLiveScreenShare(bool live) { (void)live; }
    // The view of a share going on or off the air: the share view or the documents in the main
    // area, the compact strip left, the teaching buttons of a presenter. A `member`'s share plays
    // his sub stream in the share view (refreshing would start a presenter's own capture).
    void showLiveScreenShare(bool live, std::uint32_t member = 0);
    // The own sound and camera muted together, as the room state asks.
    void muteLocalVideo(bool mute);
    // The room state and activity word applied to the class controls for the own role
    // (MainWndBaseRoomState.cpp): at the media room's entry (`initial`) the controls are set from
    // them; later a new state changes what it changes, and the activity bits that changed follow.
    void changeRoomState(std::uint32_t state, std::uint32_t actFlags, bool initial);
    // "ApplySpeakCheck" shown or hidden with the room state, for an own role that is neither
    // teacher nor assistant: at the media room's entry (`initial`) or on a change of the state.
    void showApplySpeak(std::uint32_t state, bool initial);
    // "SpeakOptionCombo", "ChatOptionCombo" and "MarqueeCheck" show the room's activity bits that changed.
    void showActivityFlags(std::uint16_t flags, std::uint16_t changed);
    // The tab strip and the live video option combo follow who runs the class.
    void setTeachingViewEnabled(bool enabled);
    // Back from the other's class: the teaching controls, the tab strip, the tool bar and the combo.
    void restoreTeachingControls();
    // Hides "ClassStateCheck"; shows "AssistantStateCheck" for an assistant, else "AssistantSpeakCheck".
    void setAssistantControls(bool assistant);
    // "ApplySpeakCheck": ask for the floor (role 130) with the devices to speak, or give it back.
    void onApplySpeakCheck(bool selected);
    // The own floor (MainWndBaseFloor.cpp). Granted (131): "ApplySpeakCheck" ticked quietly,
    // answered by the automatic answer or the speak chooser, run modally.
    void ownFloorGranted();
    // An open speak chooser is told to close.
    void closeSpeakChooser();
    // The speak chooser while it runs modally, else null.
    CChooseSpeak *m_speakChooser = nullptr;
    // Off the stage with plain `role`: box unticked quietly, preview and microphone off.
    void leaveOwnStage(int role);
    // On stage with `role`: the anchor role, the student bar's microphone, the camera for 132.
    void enterOwnStage(int role);
    // Ticks the student bar's "MicCheck" (its notification opens the microphone), else opens it.
    void setOwnMic(bool on);
    // Posts the fixed notice (2037) with the window's log line.
    void showNotice(int id);
    // A plain own role leaves no request open: chooser closed, box unticked quietly.
    void closeOwnFloorRequest();
    // -1 without microphone, -2 without speaker, else the number of cameras.
    int checkDevices() const;
    bool optionSelected(const wchar_t *name) const;
    void selectOption(const wchar_t *name, bool selected, bool notify = true);

    // Layout pieces of every window (MainWndBaseLayout.cpp).
    void showControl(const wchar_t *name, bool show);
    // "OptionCombo": the managers' settings pages, or the others' (with the beauty page or not).
    void fillOptionCombo(bool managerItems, bool beautyItem);
    // The side panel's page: 0 members, 1 discussion, 2 search.
    void showMemberPage(int mode);
    // A member tab's hint mark and tooltip (text 48 and the count) for those who speak or ask
    // to; none for 0.
    void setSpeakHint(DuiLib::CControlUI *tab, int speaking);
    // "InputEdit" takes the chat font.
    void applyInputFont();
    // The character format of a chat font, for the output's lines and the input alike.
    static DuiLib::CHARFORMAT2W fontFormat(const FontInfo &font);
    // "DisucssOp", "AttendanceOp" and "SearchOp" of the side panel; false for other names.
    bool onSidePanelOption(const CString &name);
    // "FontCheck" and the bold, underline and italic boxes; false for other names.
    bool onChatFontCheck(const CString &name, bool checked);
    // "ChangeLayout": both side-panel pages at once while ticked, one at a time otherwise.
    void onChangeLayout(bool sideBySide);
    // "DisucssOp" names the number of the others online.
    void showOnlineCount(DuiLib::CControlUI *discuss);
    // The discussion page is in view: the unread count and its hint are over (MainWndBaseChat.cpp).
    void clearUnread();
    // The statistics host hears of the page shown (1 discussion, 2 members), on the window's
    // request task.
    void reportPageView(int page);

    // Pop-ups (MainWndBasePopups.cpp). Timer 4105: the tip that reminds a teacher to begin the
    // class, outside class and outside room type 1, above "ClassStateCheck".
    void showStartClassTip();
    // Only where "ClassStateCheck" lies beyond 500 on both axes.
    void placeStartClassTip();
    void closeStartClassTip();
    // "ExtendTimeCheck": ticked opens the request for more class time just above the box, unticked
    // closes it; false when the request could not be opened.
    bool onExtendTimeCheck(bool checked);
    // "poschanged": the pop-ups placed at a control follow it (extension request, start-class tip;
    // the capture tip, class-end cover and marquee with the document area, whose tip picture stays
    // in its middle; the gift lanes and the jump button with the chat output; the monitor tiles'
    // overlays with the monitor).
    void onControlPos(DuiLib::CControlUI *moved);
    // The class-end cover over the client area from the document area's top down.
    void placeClassEndCover();
    // Whether the document area shows the students' tip picture: outside the managing roles.
    virtual bool showsStudentTip() const;
    void placeExtendTimeWindow();
    void closeExtendTimeWindow();
    // An owned pop-up at the client area's right edge with its bottom a pixel above `box`, its
    // size kept (the gift window, the emoticon picker).
    void placeAboveBoxAtRightEdge(HWND popup, const DuiLib::CControlUI &box);
    // The volume slider of the own function bar's speaker (1) or microphone (2) box.
    void showVolumeSlider(int kind);
    // The box the slider of `kind` drops from: the speaker (1) or microphone (2) box of the own
    // role's function bar; null when there is none.
    virtual DuiLib::CControlUI *volumeSliderAnchor(int kind);
    void closeVolumeSlider();
    bool pointerOverVolumeSlider() const;
    // The pointer entering a ticked "SpeakerCheck" or "MicCheck" opens a new slider (false for an
    // unticked one), leaving closes it unless it went onto the slider. Without `micBox` only the
    // speaker box has a slider.
    bool onVolumeBoxHover(DuiLib::TNotifyUI &msg, bool micBox = true);

    // Local recording (MainWndBaseRecording.cpp): "RecordCheck" ticked starts, unticked stops.
    bool onRecordCheck(DuiLib::COptionUI *box);
    bool startRecording(DuiLib::COptionUI *box);
    bool stopRecording(DuiLib::COptionUI *box);
    void closeRecordFrame();
    // Ends a running recording (the class or the window ends) and its clock.
    void destroyRecorder();
    // The recording's microphone sound, for the own roles 3, 5 and 128 while it runs.
    void setRecorderMicAudio(bool on);
    // The recording's speaker sound, while it runs.
    void setRecorderSpeakerAudio(bool on);
    void recordClockTick();
    // Speakers are on stage (the recording then takes the speaker sound).
    virtual bool speakersOnStage() const { return false; }
    // The recording takes the speaker sound for the class itself, share or no share.
    bool stageWantsSpeakerSound() const;
    // The window records the speaker sound whatever the stage and never the microphone (the
    // assistant's publish window).
    virtual bool recordsSpeakerSoundAlways() const { return false; }
    // The folder tip after a recording is shown only with a language table to word it.
    virtual bool recordTipNeedsLanguage() const { return true; }
    // Video windows (MainWndBaseVideoWindows.cpp). InitWindow makes the presenter video window of
    // a window that has one, hosted hidden in "PresenterVideoWndContainer"; the share view is made
    // by the classic window's InitWindow, by the others when a share is first shown.
    void createVideoWindows();
    virtual bool hasPresenterWindow() const { return false; }
    // The share view, made when missing with its waiting text; null when it cannot be made.
    CVideoStreamWnd *ensureShareVideoWindow();
    // The presenter's large video window (the engine's render target), 0 without one.
    HWND presenterVideoTarget() const;
    // A remote camera (1075, the user id's text in wParam): the one running the class, a teacher
    // while the room state is 2 or the assistant while it is 5, plays in the presenter window.
    void onPresenterVideo(WPARAM wParam, LPARAM lParam);
    // A window hosted in (or taken out of) a window container by name; false without it.
    bool hostWindow(const wchar_t *container, HWND window);
    bool emptyContainer(const wchar_t *container);
    // The share view hosted in the document area and shown; false without either.
    bool hostShareView();
    // After a maximise, a restore or a covered target: the shown share plays in the share view
    // again at its new size.
    void showScreenShare();
    // The class ended: the share view closes; the presenter window lets the own user go and hides.
    void closeVideoWindowsAtClassEnd();
    // The share view and the floating video window close (each only while it exists).
    void closeShareVideoWindow();
    void closeFloatVideoWindow();
    // WM_MOVE: the hosted video windows follow their containers; the start-class and capture tips,
    // the extension request, the gift window, the emoticon picker, the marquee and the monitor
    // tiles' overlays follow the window.
    void onWindowMoved(WPARAM wParam, LPARAM lParam);
    // 2068 (wParam, lParam) to every tile of a shown student monitor: the tiles' overlays are
    // windows of their own and follow the tiles by hand.
    void replaceMonitorOverlays(WPARAM wParam, LPARAM lParam);
    // The presenter video follows a new camera record (`before` the stored camera byte).
    void placePresenterVideo(std::uint8_t before, std::uint8_t now);
    // The presenter window off the air: kept beside the documents while it shows a speaker.
    void presenterVideoOff();
    // Shown in "PresenterVideoWndContainer" (beside the documents) or "DocTabWndContainer".
    void presenterVideoIn(const wchar_t *place);
    // The camera takes the main area from the documents (and from a share shown there).
    virtual void mainAreaTakeover() { showDocInMain(false); }
    // Before new documents take the main area: a camera live there is docked beside them, as the
    // video window's own dock item does it.
    void dockLiveCamera();
    // The student monitor in "MonitorWndContainer" (null without it), its shown state applied
    // (every speaker's view but `keepPlaying`'s ends when it hides), and a speaker's tile target
    // (0 for a user off the stage).
    std::unique_ptr<SpeakerMonitor> makeStudentMonitor();
    void applyMonitorShown(SpeakerMonitor *monitor, const MainWndSpeakers &speakers, bool show,
                           std::uint32_t keepPlaying);
    HWND speakerTileTarget(const SpeakerMonitor *monitor, const MainWndSpeakers &speakers, std::uint32_t userId) const;
    // 2065 from a tile: closed, the user's video stops; opened, it plays in his tile while he is on
    // stage. The tile's record follows either way.
    void speakerTileVideo(SpeakerMonitor *monitor, const MainWndSpeakers &speakers, bool open, std::uint32_t userId);
    // The own tile's target with its live window bound to the own user, 0 while off the stage.
    HWND bindOwnSpeakerTile(SpeakerMonitor *monitor, const MainWndSpeakers &speakers);
    // 2029 (wParam the choice, lParam the user): a speak choice of a live video window's menu or
    // the speak chooser becomes the user's new role; video without a camera falls back to role 1.
    void onSpeakChoice(WPARAM wParam, LPARAM lParam);
    // The floating video window ("FloatVideoWnd": no parent, topmost, 500 x 373, centred), made on
    // first need; a speaker on stage enlarged there (2066), the one shown before stopped with his
    // tile told so; hidden with the view shown in it stopped; closed by its button (2067).
    CLiveAVWnd *ensureFloatVideoWindow();
    void showFloatVideo(SpeakerMonitor *monitor, const MainWndSpeakers &speakers, std::uint32_t userId);
    void hideFloatVideo();
    void floatVideoClosed(SpeakerMonitor *monitor, const MainWndSpeakers &speakers, std::uint32_t userId);
    // Where the own camera preview goes; the presenter's video area unless a window says otherwise.
    virtual HWND ownCameraTarget() { return presenterVideoTarget(); }

    std::unique_ptr<CProtocolMgr> m_protocol;
    std::uint16_t m_flags;
    std::uint32_t m_classTime = 0;
    bool m_leaving = false;
    CString m_userSig;
    std::uint64_t m_sigStamp = 0;
    MainWndMembers m_members;
    // Set by a reconnection: the next member list is the whole room, not news to merge.
    bool m_membersAfterRejoin = false;
    std::array<std::uint8_t, 17> m_liveState{};
    std::vector<UserInfo> m_searchResults;
    TimedIdList m_leftUsers;
    std::unique_ptr<CHttpRequestTask> m_requestTask;
    std::uint32_t m_speakerVolume = 0;
    std::uint32_t m_micVolume = 0;
    bool m_bMicOn = false;
    std::uint32_t m_shareViewUser = 0;
    CString m_shareViewText;
    bool m_bSharingScreen = false; // the own share runs with its sound
    DrawingProgram m_drawingProgram;
    CompactStrip m_compactStrip;
    CCaptureWndTIP *m_captureTip = nullptr; // valid while m_captureTipWindow is a window
    HWND m_captureTipWindow = 0;
    DWORD m_qualityWarnedAt = 0;
    std::vector<FileServerEntry> m_fileServers;
    std::vector<GiftInfo> m_gifts;
    std::vector<CString> m_giftPictures; // URLs to download; only grows
    std::unique_ptr<CHttpCommonDownload> m_giftDownloader;
    std::deque<GiftRecord> m_shownGifts; // the first three are on the lanes
    // Child windows that delete themselves when they are destroyed with this one.
    CShowGiftWnd *m_giftLanes[3] = {};
    CGiftWnd *m_giftWnd = nullptr;
    QString m_lastScreenshot;
    FontInfo m_chatFont;
    // Empty until the first send rather than tick 0: a clock that reads under 3000 ms (just
    // started or just wrapped) must not hold back the first text or flower.
    std::optional<std::uint32_t> m_lastSendTick;
    std::optional<std::uint32_t> m_lastFlowerTick;
    std::uint32_t m_unreadCount = 0;
    HWND m_startClassTipWindow = 0; // the tip deletes itself when it closes
    HWND m_extendTimeWindow = 0; // deletes itself when it closes
    CExtendTimeWnd *m_extendTimeWnd = nullptr; // valid while m_extendTimeWindow is a window
    HWND m_emotionPickerWindow = 0; // the picker likewise
    HWND m_volumeSliderWindow = 0;  // the slider likewise
    ChooseRecorderWnd *m_recordFrame = nullptr; // no parent; deletes itself when closed
    void *m_hRecorder = nullptr;
    std::uint32_t m_recordSeconds = 0;
    // A child window that deletes itself when it is destroyed with this one.
    CTabWnd *m_tabWnd = nullptr;
    // Child windows that delete themselves with their windows; each pointer is valid while its
    // handle is a window.
    CLiveAVWnd *m_presenterWnd = nullptr;
    HWND m_presenterHwnd = 0;
    CVideoStreamWnd *m_shareVideoWnd = nullptr;
    HWND m_shareVideoHwnd = 0;
    CMarqueeWnd *m_marquee = nullptr; // valid while m_marqueeHwnd is a window
    HWND m_marqueeHwnd = 0;
    CLiveAVWnd *m_floatVideoWnd = nullptr; // no parent: destroyed in OnFinalMessage
    HWND m_floatVideoHwnd = 0;
    std::uint32_t m_floatVideoUser = 0;
    bool m_floatVideoVisible = false;

private:
    friend struct MainWndBaseTable;

    const wchar_t *m_windowName;
    // The login window deletes itself when it closes; its handle tells whether it still exists.
    CLoginWnd *m_loginWnd = nullptr;
    HWND m_loginHwnd = 0;
};

} // namespace tessaly
