/*
 * Offers each event to the parent first and sorts what is left into notifications, plain control
 * handling and ordinary button handling.
 */
#include "controls/CMouseMoveCtrlUI.h"

#include "controls/ControlHelpers.h"

#include "duilib/UIManager.h"

#include <cwchar>

namespace tessaly {

using namespace DuiLib;

LPVOID CMouseMoveCtrlUI::GetInterface(LPCTSTR name)
{
    if (name && std::wcscmp(name, L"TQMouseMoveCtrl") == 0)
        return this;
    return CControlUI::GetInterface(name);
}

void CMouseMoveCtrlUI::DoEvent(TEventUI &event)
{
    bool noParent = false;
    if (handMouseEventToParent(this, event, &noParent))
        return;
    // With no parent to take the event, the button's own handling is skipped too.
    if (noParent) {
        CControlUI::DoEvent(event);
        return;
    }
    const wchar_t *type = event.Type == UIEVENT_MOUSEENTER   ? L"mouseenter"
                          : event.Type == UIEVENT_MOUSELEAVE ? L"mouseleave"
                          : event.Type == UIEVENT_BUTTONDOWN ? L"buttondown"
                                                             : nullptr;
    // These three end here even without a manager; passed on to CButtonUI they would change its
    // hot or pushed state.
    if (type) {
        if (m_pManager)
            m_pManager->SendNotify(this, type, event.wParam, event.lParam);
        return;
    }
    CButtonUI::DoEvent(event);
}

} // namespace tessaly
