#pragma once
// The classic main window, for every role outside publish mode: owns the protocol client, binds
// the controls of "MainWnd.xml" by name, is the target of every posted result, and ends the
// process when it is destroyed. The frame is here; joining, timers and members have a source
// each (CMainWndJoin.cpp, CMainWndTimers.cpp, CMainWndMembers.cpp).
#include "MainWndDispatch.h"
#include "MainWndMembers.h"

#include "common/TimedIdList.h"
#include "docs/CDocFileManager.h"
#include "http/CHttpCommonDownload.h"
#include "http/CHttpRequestTask.h"
#include "protocol/CProtocolMgr.h"

#include "RecParam.h"

#include "duilib/UICommonControls.h"
#include "duilib/UIControl.h"
#include "duilib/WinImplBase.h"

#include <QDateTime>
#include <QTime>

#include <array>
#include <deque>
#include <cstdint>
#include <memory>

namespace tessaly {

class CGiftWnd;
class CShowGiftWnd;
class CTabWnd;
class ChooseRecorderWnd;
class CCaptureWndTIP;
class CMarqueeWnd;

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
        ChatFlashTimer = 4104,
        TransferParkTimer = 4112,
        RecordClockTimer = 4099,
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
    const FontInfo &chatFont() const { return m_chatFont; }
    std::uint32_t unreadCount() const { return m_unreadCount; }
    const std::vector<GiftInfo> &gifts() const { return m_gifts; }
    std::size_t queuedGifts() const { return m_shownGifts.size(); }
    CTabWnd *tabWindow() const { return m_tabWnd; }
    // "DownloadFiles/" in the user's data folder: packages by file id, slides in "<id>_p".
    static CString downloadFolder();
    // The recording's file: "<folder>/<yyyy>-<MM>-<dd>_<hh>-<mm>-<ss>.wmv" of the start.
    static CString recordingFileName(const CString &folder, const QDateTime &at);
    // The recorder's record for the work area less the frame's border on each side.
    static _RecParam recordingParam(const RECT &workArea, int border, const OptionInfo &options, HWND frame,
                                    const CString &file);
    void *recorder() const { return m_hRecorder; }
    // The recording frame window, 0 while there is none.
    HWND recordFrameWindow() const;
    CMarqueeWnd *marquee() const { return m_marquee; }
    std::uint32_t recordSeconds() const { return m_recordSeconds; }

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

    // Chat (CMainWndChat.cpp).
    void AppendSystemMessage(const CString &text, bool bold);
    void showChatMessage(const UserInfo &sender, const CString &text, const FontInfo &font);
    void showChatHeader(const UserInfo &sender, const QTime &time);
    void showChatBody(const CString &text, const FontInfo &font);
    void trimChatView();
    int onChatMessage(const ChatRecord *record);
    void onChatMessage(WPARAM, LPARAM lParam);
    void sendChatText();
    void sendFlower();
    // The sender of the own texts: the own row of the member list, added when it is missing.
    bool ownSender(UserInfo &sender);
    void enableChatInput(bool on);
    void initChatFont();
    void applyInputFont();
    void openEmotionPicker();
    void onEmotionSelected(WPARAM, LPARAM lParam);
    void onPopupState(WPARAM wParam, LPARAM lParam);
    void onChatScroll(WPARAM code);
    void onChatFontItem(DuiLib::TNotifyUI &msg);
    void clearUnread();
    void flashCaption();
    bool onChatClick(const CString &name);

    // Gifts (CMainWndGifts.cpp).
    bool requestGiftList();
    void downloadGiftImages();
    void onGiftImageDownload(WPARAM wParam, LPARAM lParam);
    void onLoadGifts(WPARAM, LPARAM);
    void openGiftWindow();
    // Whether the teacher may be rewarded; a yes is kept per teacher for the process.
    bool queryTeacherRewardAuth(std::uint32_t teacherId);
    // "GiftCheck" is enabled while a teacher who may be rewarded is listed.
    void updateGiftCheck();
    void onPresentGift(WPARAM, LPARAM lParam);
    void onGift(WPARAM, LPARAM lParam);
    void createGiftLanes();
    void showGift(const GiftRecord &record);
    void showGiftOnLane(const GiftRecord &record);
    void onGiftShown(WPARAM, LPARAM);
    void showGiftLine(const GiftRecord &record, const GiftInfo &gift);
    void onShowNotice(WPARAM wParam, LPARAM);

    // Documents (CMainWndDocuments.cpp).
    // The file server transfer's notice, on its thread: posts 2062 to the window in `user`.
    static void OnFileTransferCallback(std::uint8_t upload, std::uint32_t fileIdLow, std::uint32_t fileIdHigh,
                                       std::uint16_t status, std::uint16_t percent, std::uint16_t error,
                                       std::uint16_t speed, std::uint32_t cookieLow, std::uint32_t cookieHigh,
                                       void *user);
    CTabWnd *docTabWindow();
    void setDocState(std::uint64_t fileId, std::uint32_t cookie, std::uint8_t state, int progress);
    void showDocPages(std::uint64_t fileId, int progress);
    void storeDocPages(std::uint64_t fileId);
    bool openLocalPackage(std::uint32_t owner, std::uint64_t fileId, const CString &md5);
    int requestDocServer();
    bool startDocDownload(const DocFileInfo &doc, int delayMs);
    bool startDocTransfer(const DocFileInfo &doc);
    DocFileInfo addAnnouncedFile(const FileRecord &record);
    void postDocError(std::uint64_t fileId);
    void onFileInfo(WPARAM wParam, LPARAM lParam);
    void onFileList(WPARAM, LPARAM lParam);
    void onHttpDownloadResult(WPARAM, LPARAM lParam);
    void onFileTransfer(WPARAM, LPARAM lParam);
    void deleteUploadedPackage(std::uint32_t cookie);
    void onShowErrorBox(WPARAM wParam, LPARAM lParam);
    // "UploadFileBtn": a PowerPoint file chosen, checked and sent to the file server.
    void OnUploadFile();
    // "UploadImageBtn": the chosen pictures packed into one package and uploaded like a document.
    void OnUploadImages();

    // Recording (CMainWndRecording.cpp).
    bool onRecordCheck(DuiLib::COptionUI *box);
    bool startRecording(DuiLib::COptionUI *box);
    bool stopRecording(DuiLib::COptionUI *box);
    void closeRecordFrame();
    void destroyRecorder();
    void setRecorderMicAudio(bool on);
    void recordClockTick();
    void updateRecordUi(int role, std::uint32_t roomState);
    void onRecordState(WPARAM, LPARAM lParam);

    // Marquee and reports (CMainWndStatistics.cpp).
    bool showMarquee(bool on);
    void reportAppLogin();
    void reportPageView(int page);
    void queueStatistics(const CString &url);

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
    std::uint32_t m_lastSendTick = 0;
    std::uint32_t m_lastFlowerTick = 0;
    std::uint32_t m_unreadCount = 0;
    std::vector<GiftInfo> m_gifts;
    std::vector<CString> m_giftPictures; // URLs to download; only grows
    std::deque<GiftRecord> m_shownGifts; // the first three are on the lanes
    std::unique_ptr<CHttpCommonDownload> m_giftDownloader;
    // Child windows that delete themselves when they are destroyed with this one.
    CShowGiftWnd *m_giftLanes[3] = {};
    CGiftWnd *m_giftWnd = nullptr;
    CTabWnd *m_tabWnd = nullptr; // a child window that deletes itself
    std::vector<FileServerEntry> m_fileServers;
    std::uint32_t m_uploadCookie = 0; // the local number of each upload
    void *m_hRecorder = nullptr;
    std::uint32_t m_recordSeconds = 0;
    ChooseRecorderWnd *m_recordFrame = nullptr; // deletes itself when closed
    CCaptureWndTIP *m_captureTip = nullptr;     // a child popup that deletes itself
    bool m_sharingScreen = false;               // the own screen share (not in this window yet)
    bool m_micOn = false;                       // the own microphone (not in this window yet)
    CMarqueeWnd *m_marquee = nullptr;           // a child popup that deletes itself
    std::unique_ptr<CHttpRequestTask> m_statisticsTask;
};

} // namespace tessaly
