#include "controls/CTQCheckBoxUI.h"

#include "controls/ControlHelpers.h"

#include "duilib/UIManager.h"

#include <cwchar>

namespace tessaly {

using namespace DuiLib;

LPVOID CTQCheckBoxUI::GetInterface(LPCTSTR name)
{
    return name && std::wcscmp(name, L"TQCheckBox") == 0 ? this : nullptr;
}

void CTQCheckBoxUI::DoEvent(TEventUI &event)
{
    bool noParent = false;
    if (handMouseEventToParent(this, event, &noParent))
        return;
    if (!noParent && IsEnabled() && (event.Type == UIEVENT_MOUSELEAVE || event.Type == UIEVENT_MOUSEENTER)) {
        const bool enter = event.Type == UIEVENT_MOUSEENTER;
        if (enter)
            m_uButtonState |= UISTATE_HOT;
        else
            m_uButtonState &= ~UISTATE_HOT;
        if (m_pManager)
            m_pManager->SendNotify(this, enter ? L"mouseenter" : L"mouseleave");
        Invalidate();
        return;
    }
    CButtonUI::DoEvent(event);
}

} // namespace tessaly
