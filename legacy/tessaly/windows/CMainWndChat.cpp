// The classic window's side of the chat: the unread count cleared, the chat input switched, the
// held view and its buttons (received texts, the output and the caption flash are the base's).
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
    if (onChatButton(name))
        return true;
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
