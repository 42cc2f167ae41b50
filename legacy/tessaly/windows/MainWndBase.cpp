#include "MainWndBase.h"

#include "dialogs/CLiveAVWnd.h"
#include "JoinReply.h"
#include "MainWndControls.h"
#include "SystemReport.h"

#include "app/CGlobalContext.h"
#include "common/CLogger.h"
#include "controls/CTQRoomListUI.h"
#include "dialogs/CLoginWnd.h"
#include "dialogs/CSettingWnd.h"
#include "dialogs/CTQCheckMessageBox.h"
#include "dialogs/CTQMessageBox.h"
#include "http/CHttpCommonDownload.h"
#include "http/CHttpRequestTask.h"

#include "duilib/UICommonControls.h"
#include "duilib/UIRichEdit.h"

#include "win/MessageLoop.h"
#include "win32/msg/WindowState.h"

#include <iterator>

namespace tessaly {

// The private messages every main window handles alike, and those the viewers swallow; a
// window's own rows come first.
struct MainWndBaseTable
{
    static constexpr DispatchEntry<MainWndBase> rows[] = {
        {1097, Handling::Swallow, nullptr, Record::None},
        {2027, Handling::Ask, nullptr, Record::None, &MainWndBase::onOpenSettings},
        {2040, Handling::Handle, &MainWndBase::onHttpTaskDone, Record::None},
        {2047, Handling::Handle, &MainWndBase::onQuit, Record::None},
        {2043, Handling::Handle, &MainWndBase::onKickOutRequest, Record::None},
        {2061, Handling::Handle, &MainWndBase::onSetTextBan, Record::None},
        {2064, Handling::Handle, &MainWndBase::onPollButton, Record::None},
        {2070, Handling::Handle, &MainWndBase::onSigninButton, Record::None},
        {WM_USER_LINK_RESULT, Handling::Handle, &MainWndBase::onLinkResult, Record::Protocol},
        {WM_USER_JOINROOM_RESULT, Handling::Handle, &MainWndBase::onJoinRoomResult, Record::Protocol},
        {WM_USER_MEMBER_LIST, Handling::Handle, &MainWndBase::onMemberList, Record::Protocol},
        {WM_USER_PRESENCE, Handling::Handle, &MainWndBase::onPresence, Record::Protocol},
        {WM_USER_DISCONNECTED, Handling::Handle, &MainWndBase::onDisconnected, Record::Protocol},
        {WM_USER_KICKED_OFF, Handling::Handle, &MainWndBase::onKickedOff, Record::Protocol},
        {WM_USER_CLASS_COUNTDOWN, Handling::Handle, &MainWndBase::onClassCountdown, Record::Protocol},
        {WM_USER_SAME_NAME_LOGIN, Handling::Handle, &MainWndBase::onSameNameLogin, Record::Protocol},
        {WM_USER_ROOM_STATE, Handling::Handle, &MainWndBase::onRoomState, Record::Protocol},
        {WM_USER_MEMBER_RIGHT, Handling::Handle, &MainWndBase::onMemberRight, Record::Protocol},
        {WM_USER_EXTEND_TIME, Handling::Handle, &MainWndBase::onExtendTime, Record::Protocol},
        {WM_USER_QUERYTLS_RESULT, Handling::Handle, &MainWndBase::onSignatureResult, Record::Protocol},
        {2024, Handling::Ask, nullptr, Record::None, &MainWndBase::onToggleRequest},
        {2030, Handling::Handle, &MainWndBase::onLiveChanged, Record::None},
        {2033, Handling::Handle, &MainWndBase::onFailureReport, Record::None},
        {2034, Handling::Handle, &MainWndBase::onPopupClosed, Record::None},
        {2037, Handling::Handle, &MainWndBase::onNotice, Record::None},
        {WM_USER_LIVE_DOC, Handling::Handle, &MainWndBase::onLiveDocument, Record::Protocol},
        {WM_USER_DOC_REMOVE, Handling::Handle, &MainWndBase::onDocumentChanged, Record::Protocol},
        {2110, Handling::Handle, &MainWndBase::onDocWindowResized, Record::None},
        {WM_USER_VERSION_RESULT, Handling::Handle, &MainWndBase::onVersionResult, Record::Protocol},
        {WM_USER_POLL_START, Handling::Handle, &MainWndBase::onPollStart, Record::Protocol},
        // The answer and reply records go on to the sponsor's window; their handlers free the rest.
        {WM_USER_POLL_ANSWER, Handling::Handle, &MainWndBase::onPollAnswer, Record::None},
        {WM_USER_POLL_RESULT, Handling::Handle, &MainWndBase::onPollResult, Record::Protocol},
        {WM_USER_POLL_STOP, Handling::Handle, &MainWndBase::onPollStop, Record::Protocol},
        {WM_USER_SIGNIN_START, Handling::Handle, &MainWndBase::onSigninStart, Record::Protocol},
        {WM_USER_SIGNIN_STOP, Handling::Handle, &MainWndBase::onSigninStop, Record::Protocol},
        {WM_USER_SIGNIN_CANCEL, Handling::Handle, &MainWndBase::onSigninCancel, Record::Protocol},
        // Only the classic and teacher windows collect sign-in replies (their own rows).
        {WM_USER_SIGNIN_REPLY, Handling::Swallow, nullptr, Record::Protocol},
        // The viewers keep no stage, camera, share or document list of their own: the classic
        // and teacher windows put their own rows first.
        {WM_USER_NOTATION_LIST, Handling::Handle, &MainWndBase::onNotationList, Record::Protocol},
        {WM_USER_LIVE_WB, Handling::Handle, &MainWndBase::onLiveWhiteboard, Record::Protocol},
        {WM_USER_LIVE_CAMERA, Handling::Swallow, nullptr, Record::Protocol},
        {WM_USER_NOTATION, Handling::Handle, &MainWndBase::onNotation, Record::Protocol},
        {WM_USER_FORWARD, Handling::Handle, &MainWndBase::onNotationCommand, Record::Protocol},
        {WM_USER_FILE_INFO, Handling::Swallow, nullptr, Record::Protocol},
        {WM_USER_FILE_LIST, Handling::Swallow, nullptr, Record::Protocol},
        {WM_USER_SCREEN_SHARE, Handling::Swallow, nullptr, Record::Protocol},
        {WM_USER_ROLE_CHANGED, Handling::Swallow, nullptr, Record::Protocol},
        {WM_USER_LIVING_STATE, Handling::Swallow, nullptr, Record::Protocol},
        {WM_USER_DOC_SELECT, Handling::Handle, &MainWndBase::onWhiteboardClosed, Record::Protocol},
    };
};

const DispatchTable<MainWndBase> &MainWndBase::commonRows()
{
    static const DispatchTable<MainWndBase> table{MainWndBaseTable::rows, std::size(MainWndBaseTable::rows)};
    return table;
}

MainWndBase::MainWndBase(const wchar_t *windowName, std::uint16_t flags)
    : m_protocol(std::make_unique<CProtocolMgr>()), m_flags(flags), m_windowName(windowName)
{
}

MainWndBase::~MainWndBase()
{
    // The process-wide context is ended by the application object once the window is gone, so
    // that windows made one after another in one process (as the tests make them) keep it.

    m_protocol->stop();
    m_requestTask.reset();
    closeStartClassTip();
    closeVolumeSlider();
}

void MainWndBase::InitWindow()
{
    if (auto *input = dynamic_cast<DuiLib::CRichEditUI *>(control(L"InputEdit")))
        input->SetLimitText(300);
    if (auto *output = dynamic_cast<DuiLib::CRichEditUI *>(control(L"OutputEdit"))) {
        output->SetReadOnly(true);
        output->SetAutoURLDetect(true);
    }
    if (hasDocumentWindow())
        createDocumentWindow();
    createVideoWindows();
}

DuiLib::CControlUI *MainWndBase::CreateControl(LPCTSTR pstrClass)
{
    return createMainWndControl(pstrClass);
}

DuiLib::CControlUI *MainWndBase::control(const wchar_t *name) const
{
    return const_cast<DuiLib::CPaintManagerUI &>(m_PaintManager).FindControl(name);
}

// A loaded table that lacks the text falls back as no table does, so no notice goes out empty.
CString MainWndBase::languageText(int id, const wchar_t *fallback) const
{
    const CString text = CGlobalContext::instance()->languageTable().text(id);
    return text.IsEmpty() ? CString(fallback) : text;
}

CString MainWndBase::codedText(int id, const wchar_t *leadFormat, const wchar_t *fallbackFormat, int code) const
{
    CString text;
    const CString lead = languageText(id, L"");
    if (lead.IsEmpty())
        text.Format(fallbackFormat, code);
    else
        text.Format(leadFormat, lead.GetString(), code);
    return text;
}

CLoginWnd *MainWndBase::loginWindow() const
{
    return m_loginWnd && ::IsWindow(m_loginHwnd) ? m_loginWnd : nullptr;
}

void MainWndBase::openLoginWindow()
{
    closeLoginWindow();
    // Only the start opens it, right after creation, when the window owns no shown pop-up to hide.
    win32::ShowWindow(m_hWnd, SW_HIDE);
    auto *login = new CLoginWnd(m_hWnd);
    const CString title = languageText(751, L"LoginWnd");
    if (!DuiLib::CWindowWnd::CreateOrDelete(login, m_hWnd, title.GetString(), 0x10CF0000, 0x00040000)) {
        CLogger::instance().logf(L"Error : login window could not be created");
        return;
    }
    login->SetIcon(128);
    login->CenterWindow();
    login->ShowWindow(true);
    m_loginWnd = login;
    m_loginHwnd = login->GetHWND();
}

bool MainWndBase::closeLoginWindow()
{
    if (!loginWindow())
        return false;
    m_loginWnd->Close(1);
    m_loginWnd = nullptr;
    m_loginHwnd = 0;
    return true;
}

bool MainWndBase::showLoginInformation(const CString &text, bool countdown)
{
    if (!loginWindow())
        return false;
    // Without a language table some texts are empty: nothing is shown.
    if (text.IsEmpty())
        return true;
    CLogger::instance().logf(L"Infor : login window: %s%s", text.GetString(), countdown ? L" (count-down)" : L"");
    m_loginWnd->showInformation(text.toQString(), countdown);
    return true;
}

void MainWndBase::showMessageBox(const CString &text, const CString &caption, const CString &warning)
{
    CLogger::instance().logf(L"Infor : message box %s: %s", caption.GetString(), text.GetString());
    showTQMessageBox(m_hWnd, text.toQString(), caption.toQString(), 0, warning.toQString());
}

void MainWndBase::appendSystemLine(const CString &text, bool bold)
{
    if (text.IsEmpty())
        return;
    AppendSystemMessage(text, bold);
    CLogger::instance().logf(L"Infor : system line: %s", text.GetString());
}

void MainWndBase::quitClassroom(int reason)
{
    CLogger::instance().logf(L"Infor : quit classroom (%d)", reason);
    ::PostMessageW(m_hWnd, WM_CLOSE, 0, 0);
}

bool MainWndBase::onOpenSettings(WPARAM wParam, LPARAM lParam)
{
    if (wParam != 1)
        return false;
    showSettingPage(m_hWnd, int(lParam));
    return true;
}

void MainWndBase::onQuit(WPARAM, LPARAM)
{
    ::PostMessageW(m_hWnd, WM_CLOSE, 0, 0);
}

void MainWndBase::onHttpTaskDone(WPARAM wParam, LPARAM)
{
    // The finished task goes; one that takes the addresses that came too late may follow.
    if (wParam == 1 && m_requestTask)
        m_requestTask = CHttpRequestTask::finish(std::move(m_requestTask));
}

void MainWndBase::queueWebRequest(const CString &url, const CString &cookie)
{
    if (m_requestTask) {
        // A run that has ended already keeps the address for the task that follows it.
        m_requestTask->addRequest(url, 0, 0, 0, cookie);
        return;
    }
    m_requestTask = std::make_unique<CHttpRequestTask>(url, cookie);
    m_requestTask->setTarget(m_hWnd, 2040, 1);
    m_requestTask->start();
}

void MainWndBase::reportPageView(int page)
{
    const CString url = pageViewReportUrl(page);
    if (!url.IsEmpty())
        queueWebRequest(url);
}

void MainWndBase::onSetTextBan(WPARAM wParam, LPARAM lParam)
{
    setTextBan(std::uint32_t(lParam), wParam == 1);
}

void MainWndBase::setTextBan(std::uint32_t userId, bool ban)
{
    if (!m_protocol->sendType812(userId, ban ? 0x7FFF : 0))
        return;
    markChatBan(userId, ban);
}

void MainWndBase::markChatBan(std::uint32_t userId, bool ban)
{
    for (const wchar_t *name : {L"RoomList", searchesMembers() ? L"SearchList" : nullptr})
        if (auto *list = name ? dynamic_cast<CTQRoomListUI *>(control(name)) : nullptr)
            list->setUserFlags(userId, 0x80, ban);
    // The member list is rebuilt from the records: a mark on the rows alone went with the next rebuild.
    m_members.setUserFlags(userId, 0x80, ban);
}

void MainWndBase::onKickOutRequest(WPARAM, LPARAM lParam)
{
    const auto userId = std::uint32_t(lParam);
    if (!userId || CGlobalContext::instance()->languageTable().isEmpty())
        return;
    const UINT result = showCheckMessageBox(m_hWnd, languageText(500, L"").toQString(), languageText(111, L"").toQString(),
                                            1, languageText(501, L"").toQString(), languageText(502, L"").toQString());
    if (!(result & CTQCheckMessageBox::kOk))
        return;
    if (result & CTQCheckMessageBox::kChecked)
        removeStudent(userId);
    else
        m_protocol->sendType824(userId);
}

void MainWndBase::removeStudent(std::uint32_t userId)
{
    if (!userId)
        return;
    m_protocol->sendType824(userId);
    CGlobalContext *context = CGlobalContext::instance();
    CString url;
    url.Format(L"http://%s:%d/liveCourse.do?action=deleteStudent&userId=%lu&handlerId=%lu&liveCourseId=%lu",
               context->webHost().GetString(), int(context->webPort()), static_cast<unsigned long>(userId),
               static_cast<unsigned long>(context->userId()), static_cast<unsigned long>(context->roomInfo().classId));
    // The login cookie lets the server check that the handler may remove the member.
    queueWebRequest(url, context->cookieString());
}

void MainWndBase::setStartButton(const wchar_t *name, bool checked, bool enabled, bool notify)
{
    // Any option class: the teacher's and the assistant's skins make these toggles plain check boxes.
    auto *box = dynamic_cast<DuiLib::COptionUI *>(control(name));
    if (!box)
        return;
    box->Selected(checked, notify);
    box->SetEnabled(enabled);
}

void MainWndBase::onPollButton(WPARAM, LPARAM lParam)
{
    // With its notification: the sponsor's box switched off ends his quiz and closes its windows.
    if (lParam >= 0 && lParam <= 2)
        setStartButton(L"StartPollCheck", lParam == 1, lParam != 2, true);
}

void MainWndBase::onSigninButton(WPARAM, LPARAM lParam)
{
    // With its notification: a set-up window cancelled by its sponsor is closed by the box's own handler.
    if (lParam >= 0 && lParam <= 2)
        setStartButton(L"StartSigninCheck", lParam == 1, lParam != 2, true);
}

void MainWndBase::onMemberRight(WPARAM, LPARAM lParam)
{
    const auto *record = reinterpret_cast<const MemberRightRecord *>(lParam);
    if (!record || !record->userId || !acceptCommand(m_members, record->sender, WM_USER_MEMBER_RIGHT))
        return;
    CGlobalContext *context = CGlobalContext::instance();
    if (record->userId == context->userId()) {
        context->setUserFlag(0x80, record->value != 0);
        CLogger::instance().logf(L"Infor : own chat %s", record->value ? L"banned" : L"allowed");
        if (context->actFlags() & 0x0002)
            enableChatInput(record->value == 0);
        return;
    }
    const int role = context->userRole();
    if (!marksOthersRights() || (role != 4 && role != 128 && role != 129 && role != 3 && role != 5))
        return;
    markChatBan(record->userId, record->value != 0);
}

void MainWndBase::onRoomState(WPARAM, LPARAM lParam)
{
    const auto *record = reinterpret_cast<const RoomStateRecord *>(lParam);
    if (!record || !acceptCommand(m_members, record->sender, WM_USER_ROOM_STATE))
        return;
    storeRoomState(record->roomState, record->actFlags);
    CLogger::instance().logf(L"Infor : room state(%d), act flags(%d)", int(record->roomState), int(record->actFlags));
}

bool MainWndBase::acceptRoleChange(const RoleChangeRecord &record) const
{
    return record.sender == record.user.userId || acceptCommand(m_members, record.sender, WM_USER_ROLE_CHANGED);
}

void MainWndBase::Notify(DuiLib::TNotifyUI &msg)
{
    const CString type = msg.sType;
    if (type == L"click") {
        if (onClick(msg))
            return;
    } else if (type == L"listcountchanged") {
        onListCountChanged(msg);
        return;
    } else if (type == L"kickout") {
        // The member menu names the member by his user id; the confirmation runs after this
        // notification is done.
        ::PostMessageW(m_hWnd, 2043, 0, msg.lParam);
        return;
    } else if (type == L"speak") {
        giveFloorFromMenu(msg.lParam);
        return;
    } else if (type == L"forbidtext" || type == L"allowtext") {
        setTextBan(std::uint32_t(msg.lParam), type == L"forbidtext");
        return;
    } else if (type == L"return" && searchesMembers() && msg.pSender && msg.pSender->GetName() == L"SearchEdit") {
        startSearch(false);
        return;
    } else if (type == L"textchanged" && searchesMembers() && msg.pSender && msg.pSender->GetName() == L"SearchEdit") {
        if (msg.pSender->GetText().IsEmpty())
            endSearch();
        return;
    } else if (type == L"poschanged") {
        onControlPos(msg.pSender);
    }
    WindowImplBase::Notify(msg);
}

void MainWndBase::giveFloorFromMenu(LPARAM row)
{
    // The menu's notification comes after it closed: the row is asked for only while a list
    // still holds it.
    for (const wchar_t *name : {L"RoomList", L"SearchList"}) {
        auto *list = dynamic_cast<CTQRoomListUI *>(control(name));
        for (int i = 0; list && i < list->GetCount(); ++i)
            if (reinterpret_cast<LPARAM>(list->rowAt(i)) == row) {
                list->requestMicChange(i, true);
                return;
            }
    }
    CLogger::instance().logf(L"Warning : %s floor for a member row no longer listed", m_windowName);
}

bool MainWndBase::onClick(DuiLib::TNotifyUI &msg)
{
    const CString name = msg.pSender ? CString(msg.pSender->GetName()) : CString();
    if (name == L"closebtn") {
        quitClassroom(1);
        return true;
    }
    if (name == L"SearchBtn" && searchesMembers()) {
        startSearch(true);
        return true;
    }
    // The viewers' skins show the button too, but only the windows with documents act on it.
    if (name == L"NewWbBtn" && hasDocumentWindow()) {
        if (tabWindow())
            dockLiveCamera();
        newWhiteboard();
        return true;
    }
    if (name == L"QuitSearchBtn" && searchesMembers()) {
        if (DuiLib::CControlUI *edit = control(L"SearchEdit"))
            edit->SetText(L"");
        endSearch();
        return true;
    }
    return false;
}

LRESULT MainWndBase::MessageHandler(UINT, WPARAM, LPARAM, bool &)
{
    return 0;
}

LRESULT MainWndBase::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    if (uMsg == WM_NCLBUTTONDBLCLK)
        return 0;
    if (uMsg == WM_TIMER && onTimer(wParam))
        return 0;
    routeKeyToDocWindow(uMsg, wParam, lParam);
    if (uMsg == WM_MOVE)
        onWindowMoved(wParam, lParam);
    return WindowImplBase::HandleMessage(uMsg, wParam, lParam);
}

LRESULT MainWndBase::HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL &bHandled)
{
    bHandled = dispatch(uMsg, wParam, lParam);
    return 0;
}

void MainWndBase::swapMaximiseButtons(bool wasZoomed)
{
    if (DuiLib::CControlUI *max = control(L"maxbtn"))
        max->SetVisible(wasZoomed);
    if (DuiLib::CControlUI *restore = control(L"restorebtn"))
        restore->SetVisible(!wasZoomed);
}

LRESULT MainWndBase::OnSysCommand(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL &bHandled)
{
    // The low four bits of a system command are the system's own: a close sent with them set is still a close.
    if ((wParam & 0xFFF0) == SC_CLOSE) {
        bHandled = TRUE;
        quitClassroom(1);
        return 0;
    }
    const bool wasZoomed = ::IsZoomed(m_hWnd);
    const LRESULT result = CWindowWnd::HandleMessage(uMsg, wParam, lParam);
    bHandled = TRUE;
    if (bool(::IsZoomed(m_hWnd)) != wasZoomed && !(swapsOnlyWhenShown() && ::IsIconic(m_hWnd))) {
        swapMaximiseButtons(wasZoomed);
        onMaximiseChanged();
    }
    return result;
}

LRESULT MainWndBase::OnNcHitTest(UINT, WPARAM, LPARAM lParam, BOOL &)
{
    // A running recording holds the frame still.
    if (frameHeldByRecording())
        return HTCLIENT;
    POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    ::ScreenToClient(m_hWnd, &pt);
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    if (!::IsZoomed(m_hWnd)) {
        const RECT box = m_PaintManager.GetSizeBox();
        const bool left = pt.x < client.left + box.left;
        const bool right = pt.x > client.right - box.right;
        if (pt.y < client.top + box.top)
            return left ? HTTOPLEFT : right ? HTTOPRIGHT : HTTOP;
        if (pt.y > client.bottom - box.bottom)
            return left ? HTBOTTOMLEFT : right ? HTBOTTOMRIGHT : HTBOTTOM;
        if (left)
            return HTLEFT;
        if (right)
            return HTRIGHT;
    }
    // In the caption only a bare label or control drags the frame, whatever the others take.
    const RECT caption = m_PaintManager.GetCaptionRect();
    if (pt.x < client.left + caption.left || pt.x >= client.right - caption.right || pt.y < caption.top
        || pt.y >= caption.bottom)
        return HTCLIENT;
    DuiLib::CControlUI *under = m_PaintManager.FindControl(pt);
    if (!under)
        return HTCAPTION;
    const CString cls = under->GetClass();
    return cls == L"LabelUI" || cls == L"ControlUI" ? HTCAPTION : HTCLIENT;
}

void MainWndBase::OnFinalMessage(HWND hWnd)
{
    // The application object owns the window; ending the loop ends the process.
    closeLoginWindow();
    // The floating video window has no parent to go with.
    closeFloatVideoWindow();
    WindowImplBase::OnFinalMessage(hWnd);
    PostQuitMessage(0);
}

} // namespace tessaly
