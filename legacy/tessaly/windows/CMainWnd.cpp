#include "CMainWnd.h"
#include "MainWndControls.h"

#include "app/CGlobalContext.h"
#include "common/CLogger.h"
#include "controls/CTQRoomListUI.h"
#include "dialogs/CTQMessageBox.h"

#include "duilib/UICommonControls.h"
#include "duilib/UIRichEdit.h"

#include "win/MessageLoop.h"
#include "win32/msg/WindowState.h"

namespace tessaly {

// The classic window's private messages. Rows marked Pending belong to features this window
// does not have yet; their records are freed all the same.
struct CMainWndTable
{
    static constexpr DispatchEntry<CMainWnd> rows[] = {
        {1097, Handling::Swallow, nullptr, Record::None},
        {2024, Handling::Handle, &CMainWnd::onPopupState, Record::None},
        {2026, Handling::Handle, &CMainWnd::onHttpDownloadResult, Record::None},
        {2033, Handling::Handle, &CMainWnd::onShowErrorBox, Record::None},
        {2036, Handling::Handle, &CMainWnd::onEmotionSelected, Record::None},
        {2037, Handling::Handle, &CMainWnd::onShowNotice, Record::None},
        {2040, Handling::Handle, &CMainWnd::onHttpTaskDone, Record::None},
        {2047, Handling::Handle, &CMainWnd::onQuit, Record::None},
        {2052, Handling::Handle, &CMainWnd::onPresentGift, Record::None},
        {2055, Handling::Handle, &CMainWnd::onLoadGifts, Record::None},
        {2056, Handling::Handle, &CMainWnd::onGiftImageDownload, Record::None},
        {2058, Handling::Handle, &CMainWnd::onGiftShown, Record::None},
        {2060, Handling::Handle, &CMainWnd::onRecordState, Record::None},
        {2061, Handling::Handle, &CMainWnd::onSetTextBan, Record::None},
        {2062, Handling::Handle, &CMainWnd::onFileTransfer, Record::None},
        {WM_USER_LINK_RESULT, Handling::Handle, &CMainWnd::onLinkResult, Record::Protocol},
        {WM_USER_JOINROOM_RESULT, Handling::Handle, &CMainWnd::onJoinRoomResult, Record::Protocol},
        {WM_USER_VERSION_RESULT, Handling::Pending, nullptr, Record::Protocol},
        {WM_USER_MEMBER_LIST, Handling::Handle, &CMainWnd::onMemberList, Record::Protocol},
        {WM_USER_PRESENCE, Handling::Handle, &CMainWnd::onPresence, Record::Protocol},
        {WM_USER_CHAT_MESSAGE, Handling::Handle, &CMainWnd::onChatMessage, Record::Protocol},
        {WM_USER_DISCONNECTED, Handling::Handle, &CMainWnd::onDisconnected, Record::Protocol},
        {WM_USER_NOTATION_LIST, Handling::Pending, nullptr, Record::Protocol},
        {WM_USER_LIVE_DOC, Handling::Pending, nullptr, Record::Protocol},
        {WM_USER_DOC_REMOVE, Handling::Pending, nullptr, Record::Protocol},
        {WM_USER_LIVE_WB, Handling::Pending, nullptr, Record::Protocol},
        {WM_USER_LIVE_CAMERA, Handling::Pending, nullptr, Record::Protocol},
        {WM_USER_NOTATION, Handling::Pending, nullptr, Record::Protocol},
        {WM_USER_FORWARD, Handling::Pending, nullptr, Record::Protocol},
        {WM_USER_KICKED_OFF, Handling::Handle, &CMainWnd::onKickedOff, Record::Protocol},
        {WM_USER_FILE_INFO, Handling::Handle, &CMainWnd::onFileInfo, Record::Protocol},
        {WM_USER_FILE_LIST, Handling::Handle, &CMainWnd::onFileList, Record::Protocol},
        {WM_USER_CLASS_COUNTDOWN, Handling::Handle, &CMainWnd::onClassCountdown, Record::Protocol},
        {WM_USER_SAME_NAME_LOGIN, Handling::Handle, &CMainWnd::onSameNameLogin, Record::Protocol},
        {WM_USER_SCREEN_SHARE, Handling::Pending, nullptr, Record::Protocol},
        {WM_USER_ROLE_CHANGED, Handling::Handle, &CMainWnd::onRoleChanged, Record::Protocol},
        {WM_USER_ROOM_STATE, Handling::Handle, &CMainWnd::onRoomState, Record::Protocol},
        {WM_USER_MEMBER_RIGHT, Handling::Handle, &CMainWnd::onMemberRight, Record::Protocol},
        {WM_USER_LIVING_STATE, Handling::Pending, nullptr, Record::Protocol},
        {WM_USER_EXTEND_TIME, Handling::Handle, &CMainWnd::onExtendTime, Record::Protocol},
        {WM_USER_QUERYTLS_RESULT, Handling::Handle, &CMainWnd::onSignatureResult, Record::Protocol},
        {WM_USER_GIFT, Handling::Handle, &CMainWnd::onGift, Record::Protocol},
        {WM_USER_DOC_SELECT, Handling::Pending, nullptr, Record::Protocol},
        {WM_USER_POLL_START, Handling::Pending, nullptr, Record::Protocol},
        {WM_USER_POLL_ANSWER, Handling::Pending, nullptr, Record::Protocol},
        {WM_USER_POLL_RESULT, Handling::Pending, nullptr, Record::Protocol},
        {WM_USER_POLL_STOP, Handling::Pending, nullptr, Record::Protocol},
        {WM_USER_SIGNIN_START, Handling::Pending, nullptr, Record::Protocol},
        {WM_USER_SIGNIN_REPLY, Handling::Pending, nullptr, Record::Protocol},
        {WM_USER_SIGNIN_STOP, Handling::Pending, nullptr, Record::Protocol},
        {WM_USER_SIGNIN_CANCEL, Handling::Pending, nullptr, Record::Protocol},
    };
};

CMainWnd::CMainWnd() : m_protocol(std::make_unique<CProtocolMgr>()) {}

CMainWnd::~CMainWnd()
{
    destroyRecorder();
    m_protocol->stop();
}

void CMainWnd::InitWindow()
{
    if (auto *input = dynamic_cast<DuiLib::CRichEditUI *>(control(L"InputEdit")))
        input->SetLimitText(300);
    if (auto *output = dynamic_cast<DuiLib::CRichEditUI *>(control(L"OutputEdit"))) {
        output->SetReadOnly(true);
        output->SetAutoURLDetect(true);
    }
}

DuiLib::CControlUI *CMainWnd::CreateControl(LPCTSTR pstrClass)
{
    return createMainWndControl(pstrClass);
}

DuiLib::CControlUI *CMainWnd::control(const wchar_t *name) const
{
    return const_cast<DuiLib::CPaintManagerUI &>(m_PaintManager).FindControl(name);
}

CString CMainWnd::languageText(int id, const wchar_t *fallback) const
{
    const CString text = CGlobalContext::instance()->languageTable().text(id);
    return text.IsEmpty() ? CString(fallback) : text;
}

void CMainWnd::showLoginInformation(const CString &text, bool countdown)
{
    if (text.IsEmpty())
        return;
    CLogger::instance().logf(L"Infor : login window: %s%s", text.GetString(), countdown ? L" (count-down)" : L"");
}

void CMainWnd::showMessageBox(const CString &text, const CString &caption, const CString &warning)
{
    CLogger::instance().logf(L"Infor : message box %s: %s", caption.GetString(), text.GetString());
    showTQMessageBox(m_hWnd, text.toQString(), caption.toQString(), 0, warning.toQString());
}

void CMainWnd::appendSystemMessage(const CString &text)
{
    if (text.IsEmpty())
        return;
    AppendSystemMessage(text, false);
    CLogger::instance().logf(L"Infor : system line: %s", text.GetString());
}

void CMainWnd::quitClassroom(int reason)
{
    CLogger::instance().logf(L"Infor : quit classroom (%d)", reason);
    ::PostMessageW(m_hWnd, WM_CLOSE, 0, 0);
}

void CMainWnd::onQuit(WPARAM, LPARAM)
{
    ::PostMessageW(m_hWnd, WM_CLOSE, 0, 0);
}

void CMainWnd::onSetTextBan(WPARAM wParam, LPARAM lParam)
{
    setTextBan(std::uint32_t(lParam), wParam == 1);
}

void CMainWnd::setTextBan(std::uint32_t userId, bool ban)
{
    if (!m_protocol->sendType812(userId, ban ? 0x7FFF : 0))
        return;
    for (const wchar_t *name : {L"RoomList", L"SearchList"})
        if (auto *list = dynamic_cast<CTQRoomListUI *>(control(name)))
            list->setUserFlags(userId, 0x80, ban);
}

void CMainWnd::onMemberRight(WPARAM, LPARAM lParam)
{
    const auto *record = reinterpret_cast<const MemberRightRecord *>(lParam);
    if (!record || !record->userId || !acceptCommand(m_members, record->sender, WM_USER_MEMBER_RIGHT))
        return;
    CGlobalContext *context = CGlobalContext::instance();
    if (record->userId == context->userId()) {
        context->setUserFlag(0x80, record->value != 0);
        if (context->actFlags() & 0x0002)
            enableChatInput(record->value == 0);
        CLogger::instance().logf(L"Infor : own chat %s", record->value ? L"banned" : L"allowed");
        return;
    }
    const int role = context->userRole();
    if (role != 4 && role != 128 && role != 129 && role != 3 && role != 5)
        return;
    for (const wchar_t *name : {L"RoomList", L"SearchList"})
        if (auto *list = dynamic_cast<CTQRoomListUI *>(control(name)))
            list->setUserFlags(record->userId, 0x80, record->value != 0);
}

void CMainWnd::onRoomState(WPARAM, LPARAM lParam)
{
    const auto *record = reinterpret_cast<const RoomStateRecord *>(lParam);
    if (!record || !acceptCommand(m_members, record->sender, WM_USER_ROOM_STATE))
        return;
    storeRoomState(record->roomState, record->actFlags);
    CLogger::instance().logf(L"Infor : room state(%d), act flags(%d)", int(record->roomState), int(record->actFlags));
    // Every member's marquee follows the room's bit through its check box.
    if (auto *marquee = dynamic_cast<DuiLib::COptionUI *>(control(L"MarqueeCheck")))
        if (marquee->IsSelected() != bool(record->actFlags & 0x0008))
            marquee->Selected(record->actFlags & 0x0008);
    const int role = CGlobalContext::instance()->userRole();
    if (role == 4 || role == 128 || role == 129)
        updateRecordUi(role, CGlobalContext::instance()->roomState());
}

void CMainWnd::onRoleChanged(WPARAM, LPARAM lParam)
{
    const auto *record = reinterpret_cast<const RoleChangeRecord *>(lParam);
    if (!record)
        return;
    // A user may change his own role (asking to speak); anybody else's only the managers.
    if (record->sender != record->user.userId && !acceptCommand(m_members, record->sender, WM_USER_ROLE_CHANGED))
        return;
    CLogger::instance().logf(L"Infor : CMainWnd message %u not handled yet, record freed", unsigned(WM_USER_ROLE_CHANGED));
}

void CMainWnd::Notify(DuiLib::TNotifyUI &msg)
{
    const CString type = msg.sType;
    if (type == L"click") {
        if (onClick(msg))
            return;
    } else if (type == L"listcountchanged") {
        onListCountChanged(msg);
        return;
    } else if (type == L"forbidtext" || type == L"allowtext") {
        setTextBan(std::uint32_t(msg.lParam), type == L"forbidtext");
        return;
    } else if (type == L"return" && msg.pSender && msg.pSender->GetName() == L"InputEdit") {
        sendChatText();
        return;
    } else if (type == L"scrollchanged" && msg.pSender && msg.pSender->GetName() == L"OutputEdit") {
        onChatScroll(msg.wParam);
        return;
    } else if (type == L"itemselect" && msg.pSender
               && (msg.pSender->GetName() == L"FontType" || msg.pSender->GetName() == L"FontSize"
                   || msg.pSender->GetName() == L"FontColor")) {
        onChatFontItem(msg);
        return;
    } else if (type == L"windowinit") {
        createGiftLanes();
    } else if (type == L"selectchanged" && msg.pSender && msg.pSender->GetName() == L"GiftCheck") {
        if (static_cast<DuiLib::COptionUI *>(msg.pSender)->IsSelected())
            openGiftWindow();
        return;
    } else if (type == L"selectchanged" && msg.pSender && msg.pSender->GetName() == L"MarqueeCheck") {
        showMarquee(static_cast<DuiLib::COptionUI *>(msg.pSender)->IsSelected());
        return;
    } else if (type == L"selectchanged" && msg.pSender
               && (msg.pSender->GetName() == L"DisucssOp" || msg.pSender->GetName() == L"AttendanceOp")) {
        if (static_cast<DuiLib::COptionUI *>(msg.pSender)->IsSelected())
            reportPageView(msg.pSender->GetName() == L"DisucssOp" ? 1 : 2);
    } else if (type == L"selectchanged" && msg.pSender && msg.pSender->GetName() == L"RecordCheck") {
        onRecordCheck(static_cast<DuiLib::COptionUI *>(msg.pSender));
        return;
    } else if (type == L"selectchanged" && msg.pSender && msg.pSender->GetName() == L"FaceCheck") {
        if (static_cast<DuiLib::COptionUI *>(msg.pSender)->IsSelected())
            openEmotionPicker();
        return;
    } else if (type == L"return" && msg.pSender && msg.pSender->GetName() == L"SearchEdit") {
        startSearch();
        return;
    } else if (type == L"textchanged" && msg.pSender && msg.pSender->GetName() == L"SearchEdit") {
        if (msg.pSender->GetText().IsEmpty())
            endSearch();
        return;
    }
    WindowImplBase::Notify(msg);
}

bool CMainWnd::onClick(DuiLib::TNotifyUI &msg)
{
    const CString name = msg.pSender ? CString(msg.pSender->GetName()) : CString();
    if (onChatClick(name))
        return true;
    if (name == L"UploadFileBtn") {
        OnUploadFile();
        return true;
    }
    if (name == L"UploadImageBtn") {
        OnUploadImages();
        return true;
    }
    if (name == L"closebtn") {
        quitClassroom(1);
        return true;
    }
    if (name == L"SearchBtn") {
        startSearch();
        return true;
    }
    if (name == L"QuitSearchBtn") {
        if (DuiLib::CControlUI *edit = control(L"SearchEdit"))
            edit->SetText(L"");
        endSearch();
        return true;
    }
    return false;
}

LRESULT CMainWnd::ResponseDefaultKeyEvent(WPARAM)
{
    // Return and Escape neither close the window nor click a default button.
    return TRUE;
}

LRESULT CMainWnd::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    if (uMsg == WM_NCLBUTTONDBLCLK)
        return 0;
    if (uMsg == WM_TIMER && onTimer(wParam))
        return 0;
    return WindowImplBase::HandleMessage(uMsg, wParam, lParam);
}

LRESULT CMainWnd::HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL &bHandled)
{
    bHandled = dispatchPrivateMessage(*this, CMainWndTable::rows, L"CMainWnd", uMsg, wParam, lParam);
    return 0;
}

LRESULT CMainWnd::OnSysCommand(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL &bHandled)
{
    if ((wParam & 0xFFF0) == SC_CLOSE) {
        bHandled = TRUE;
        quitClassroom(1);
        return 0;
    }
    const bool wasZoomed = ::IsZoomed(m_hWnd);
    const LRESULT result = CWindowWnd::HandleMessage(uMsg, wParam, lParam);
    bHandled = TRUE;
    if (bool(::IsZoomed(m_hWnd)) != wasZoomed && !::IsIconic(m_hWnd)) {
        if (DuiLib::CControlUI *max = control(L"maxbtn"))
            max->SetVisible(wasZoomed);
        if (DuiLib::CControlUI *restore = control(L"restorebtn"))
            restore->SetVisible(!wasZoomed);
    }
    return result;
}

LRESULT CMainWnd::OnNcHitTest(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL &bHandled)
{
    // A running recording holds the frame still.
    if (m_flags & RecordingFlag)
        return HTCLIENT;
    return WindowImplBase::OnNcHitTest(uMsg, wParam, lParam, bHandled);
}

void CMainWnd::OnFinalMessage(HWND hWnd)
{
    // The application object owns the window; ending the loop ends the process.
    WindowImplBase::OnFinalMessage(hWnd);
    PostQuitMessage(0);
}

} // namespace tessaly
