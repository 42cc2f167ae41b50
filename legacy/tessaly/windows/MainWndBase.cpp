#include "MainWndBase.h"
#include "JoinReply.h"
#include "MainWndControls.h"

#include "app/CGlobalContext.h"
#include "common/CLogger.h"
#include "controls/CTQRoomListUI.h"
#include "dialogs/CLoginWnd.h"
#include "dialogs/CTQMessageBox.h"

#include "duilib/UIRichEdit.h"

#include "win/MessageLoop.h"
#include "win32/msg/WindowState.h"

#include <iterator>

namespace tessaly {

// The private messages every main window handles alike; a window's own rows come first.
struct MainWndBaseTable
{
    static constexpr DispatchEntry<MainWndBase> rows[] = {
        {1097, Handling::Swallow, nullptr, Record::None},
        {2040, Handling::Handle, &MainWndBase::onHttpTaskDone, Record::None},
        {2047, Handling::Handle, &MainWndBase::onQuit, Record::None},
        {2061, Handling::Handle, &MainWndBase::onSetTextBan, Record::None},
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
    m_protocol->stop();
}

void MainWndBase::InitWindow()
{
    if (auto *input = dynamic_cast<DuiLib::CRichEditUI *>(control(L"InputEdit")))
        input->SetLimitText(300);
    if (auto *output = dynamic_cast<DuiLib::CRichEditUI *>(control(L"OutputEdit"))) {
        output->SetReadOnly(true);
        output->SetAutoURLDetect(true);
    }
}

DuiLib::CControlUI *MainWndBase::CreateControl(LPCTSTR pstrClass)
{
    return createMainWndControl(pstrClass);
}

DuiLib::CControlUI *MainWndBase::control(const wchar_t *name) const
{
    return const_cast<DuiLib::CPaintManagerUI &>(m_PaintManager).FindControl(name);
}

CString MainWndBase::languageText(int id, const wchar_t *fallback) const
{
    const CString text = CGlobalContext::instance()->languageTable().text(id);
    return text.IsEmpty() ? CString(fallback) : text;
}

CLoginWnd *MainWndBase::loginWindow() const
{
    return m_loginWnd && ::IsWindow(m_loginHwnd) ? m_loginWnd : nullptr;
}

void MainWndBase::openLoginWindow()
{
    closeLoginWindow();
    win32::ShowWindow(m_hWnd, SW_HIDE);
    auto *login = new CLoginWnd(m_hWnd);
    const CString title = languageText(751, L"LoginWnd");
    if (!login->Create(m_hWnd, title.GetString(), 0x10CF0000, 0x00040000)) {
        CLogger::instance().logf(L"Error : login window could not be created");
        delete login;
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

void MainWndBase::appendSystemMessage(const CString &text)
{
    if (text.IsEmpty())
        return;
    auto *output = dynamic_cast<DuiLib::CRichEditUI *>(control(L"OutputEdit"));
    if (output) {
        const long end = output->GetTextLength();
        output->SetSel(end, end);
        output->ReplaceSel(text + L"\n");
        output->EndDown();
    }
    CLogger::instance().logf(L"Infor : system line: %s", text.GetString());
}

void MainWndBase::quitClassroom(int reason)
{
    CLogger::instance().logf(L"Infor : quit classroom (%d)", reason);
    ::PostMessageW(m_hWnd, WM_CLOSE, 0, 0);
}

void MainWndBase::onQuit(WPARAM, LPARAM)
{
    ::PostMessageW(m_hWnd, WM_CLOSE, 0, 0);
}

void MainWndBase::onHttpTaskDone(WPARAM, LPARAM)
{
    // The web requests of the windows come with their features.
}

void MainWndBase::onSetTextBan(WPARAM wParam, LPARAM lParam)
{
    setTextBan(std::uint32_t(lParam), wParam == 1);
}

void MainWndBase::setTextBan(std::uint32_t userId, bool ban)
{
    if (!m_protocol->sendType812(userId, ban ? 0x7FFF : 0))
        return;
    for (const wchar_t *name : {L"RoomList", L"SearchList"})
        if (auto *list = dynamic_cast<CTQRoomListUI *>(control(name)))
            list->setUserFlags(userId, 0x80, ban);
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
        return;
    }
    const int role = context->userRole();
    if (role != 4 && role != 128 && role != 129 && role != 3 && role != 5)
        return;
    for (const wchar_t *name : {L"RoomList", L"SearchList"})
        if (auto *list = dynamic_cast<CTQRoomListUI *>(control(name)))
            list->setUserFlags(record->userId, 0x80, record->value != 0);
}

void MainWndBase::onRoomState(WPARAM, LPARAM lParam)
{
    const auto *record = reinterpret_cast<const RoomStateRecord *>(lParam);
    if (!record || !acceptCommand(m_members, record->sender, WM_USER_ROOM_STATE))
        return;
    storeRoomState(record->roomState, record->actFlags);
    CLogger::instance().logf(L"Infor : room state(%d), act flags(%d)", int(record->roomState), int(record->actFlags));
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
    } else if (type == L"forbidtext" || type == L"allowtext") {
        setTextBan(std::uint32_t(msg.lParam), type == L"forbidtext");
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

bool MainWndBase::onClick(DuiLib::TNotifyUI &msg)
{
    const CString name = msg.pSender ? CString(msg.pSender->GetName()) : CString();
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

LRESULT MainWndBase::ResponseDefaultKeyEvent(WPARAM)
{
    // Return and Escape neither close the window nor click a default button.
    return TRUE;
}

LRESULT MainWndBase::HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    if (uMsg == WM_NCLBUTTONDBLCLK)
        return 0;
    if (uMsg == WM_TIMER && onTimer(wParam))
        return 0;
    return WindowImplBase::HandleMessage(uMsg, wParam, lParam);
}

void MainWndBase::swapMaximiseButtons(bool wasZoomed)
{
    if (DuiLib::CControlUI *max = control(L"maxbtn"))
        max->SetVisible(wasZoomed);
    if (DuiLib::CControlUI *restore = control(L"restorebtn"))
        restore->SetVisible(!wasZoomed);
}

LRESULT MainWndBase::OnNcHitTest(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL &bHandled)
{
    // A running recording holds the frame still.
    if (frameHeldByRecording())
        return HTCLIENT;
    return WindowImplBase::OnNcHitTest(uMsg, wParam, lParam, bHandled);
}

void MainWndBase::OnFinalMessage(HWND hWnd)
{
    // The application object owns the window; ending the loop ends the process.
    closeLoginWindow();
    WindowImplBase::OnFinalMessage(hWnd);
    PostQuitMessage(0);
}

} // namespace tessaly
