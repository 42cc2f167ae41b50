// The classic window's side of the chat: received texts, the unread count and the caption flash,
// the font choices, the emoticon picker and the held view (the output itself is the base's).
#include "CMainWnd.h"

#include "app/CGlobalContext.h"
#include "common/CLogger.h"
#include "common/Utilities.h"
#include "controls/CTQHintOptionUI.h"
#include "controls/CTQRoomListUI.h"
#include "controls/CTQTipShapeComboUI.h"
#include "store/CSqliteMgr.h"

#include "duilib/UICombo.h"
#include "duilib/UICommonControls.h"
#include "duilib/UIRichEdit.h"
#include "mfc/Bstr.h"
#include "win/WinUser.h"

#include <QFileInfo>
#include <QFontMetrics>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTextEdit>

#include <algorithm>

namespace tessaly {

void CMainWnd::onChatMessage(WPARAM, LPARAM lParam)
{
    onChatMessage(reinterpret_cast<const ChatRecord *>(lParam));
}

int CMainWnd::onChatMessage(const ChatRecord *record)
{
    if (!record || !control(L"RoomList"))
        return -1;
    FontInfo font = record->font;
    if (font.family.IsEmpty())
        font.family = ChatFace;
    if (m_members.userCame(record->sender))
        rebuildMemberList();
    const UserInfo &s = record->sender;
    if (record->kind == 0) {
        CLogger::instance().logf(L"Error : private text(%d), sender(%u, %s, %s)", record->kind, s.userId,
                                 s.userName.GetString(), s.screenName.GetString());
        return 0;
    }
    if (record->kind != 1) {
        CLogger::instance().logf(L"Error : text type error(%d), sender(%u, %s, %s)", record->kind, s.userId,
                                 s.userName.GetString(), s.screenName.GetString());
        return record->kind;
    }
    if (!(m_flags & ClassOverFlag))
        showChatMessage(s, record->text, font);
    if (!((m_flags & DiscussionInView) && !(m_flags & OutputHeld))) {
        ++m_unreadCount;
        CString hint;
        if (m_unreadCount >= 100)
            hint = L"99+";
        else
            hint.Format(L"%d", int(m_unreadCount));
        for (const wchar_t *name : {L"DisucssOp", L"DisucssOpVer"}) {
            auto *option = dynamic_cast<CTQHintOptionUI *>(control(name));
            if (option && option->IsVisible()) {
                if (CString(option->GetHintText()) != hint)
                    option->SetHintText(hint);
                break;
            }
        }
    }
    startTimer(ChatFlashTimer, 1000);
    return 1;
}

void CMainWnd::clearUnread()
{
    m_unreadCount = 0;
    for (const wchar_t *name : {L"DisucssOp", L"DisucssOpVer"}) {
        auto *option = dynamic_cast<CTQHintOptionUI *>(control(name));
        if (option && option->IsVisible()) {
            option->SetHintText(L"");
            break;
        }
    }
}

void CMainWnd::flashCaption()
{
    if (::GetForegroundWindow() == m_hWnd) {
        stopTimer(ChatFlashTimer);
        return;
    }
    ::FlashWindow(m_hWnd, TRUE);
}

void CMainWnd::enableChatInput(bool on)
{
    // Only while the room allows chat.
    if (on && !(CGlobalContext::instance()->actFlags() & 0x0002))
        on = false;
    if (DuiLib::CControlUI *input = control(L"InputEdit")) {
        input->SetEnabled(on);
        if (DuiLib::CControlUI *label = control(L"NoChatLabel")) {
            input->SetVisible(on);
            label->SetVisible(!on);
        }
    }
    for (const wchar_t *name : {L"SendTextBtn", L"FlowerBtn"})
        if (DuiLib::CControlUI *c = control(name))
            c->SetEnabled(on);
}

void CMainWnd::onChatScroll(WPARAM code)
{
    DuiLib::CControlUI *jump = control(L"JumpToLastMsgBtn");
    if (code <= 3 || code == 6) {
        if (jump)
            jump->SetVisible(true);
        m_flags |= OutputHeld;
    } else if (code == 7) {
        if (jump)
            jump->SetVisible(false);
        m_flags &= ~OutputHeld;
        if (m_flags & DiscussionInView)
            clearUnread();
    }
}

bool CMainWnd::onChatClick(const CString &name)
{
    if (name == L"SendTextBtn") {
        sendChatText();
        return true;
    }
    if (name == L"FlowerBtn") {
        sendFlower();
        return true;
    }
    if (name == L"JumpToLastMsgBtn") {
        if (auto *output = dynamic_cast<DuiLib::CRichEditUI *>(control(L"OutputEdit")))
            output->EndDown();
        m_flags &= ~OutputHeld;
        if (DuiLib::CControlUI *jump = control(L"JumpToLastMsgBtn"))
            jump->SetVisible(false);
        return true;
    }
    return false;
}

} // namespace tessaly
