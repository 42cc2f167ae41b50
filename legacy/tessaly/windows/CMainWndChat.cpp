// The classic window's chat input switch: the room's bit, "NoChatLabel" and the buttons (received
// texts, the output, the unread count and the held view are the base's).
#include "CMainWnd.h"

#include "app/CGlobalContext.h"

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

} // namespace tessaly
