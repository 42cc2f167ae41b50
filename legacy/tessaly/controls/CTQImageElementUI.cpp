#include "controls/CTQImageElementUI.h"

#include "controls/ControlHelpers.h"

#include "duilib/UIManager.h"
#include "duilib/UIRender.h"

#include <cwchar>

namespace tessaly {

using namespace DuiLib;

LPVOID CTQImageElementUI::GetInterface(LPCTSTR name)
{
    return name && std::wcscmp(name, L"TQImageElement") == 0 ? this : nullptr;
}

bool CTQImageElementUI::Activate()
{
    if (!IsEnabled() || !IsVisible())
        return false;
    if (m_pManager)
        m_pManager->SendNotify(this, L"faceselected", 0, 0, true);
    return true;
}

void CTQImageElementUI::DoEvent(TEventUI &event)
{
    bool noParent = false;
    if (handMouseEventToParent(this, event, &noParent))
        return;
    if (!noParent) {
        switch (event.Type) {
        case UIEVENT_MOUSEMOVE:
            return;
        case UIEVENT_MOUSELEAVE:
            m_uState &= ~UISTATE_HOT;
            invalidateVisiblePart(this);
            return;
        case UIEVENT_MOUSEENTER:
            if (IsEnabled())
                m_uState |= UISTATE_HOT;
            invalidateVisiblePart(this);
            return;
        case UIEVENT_BUTTONUP:
            if ((m_uState & UISTATE_HOT) && PtInRect(&m_rcItem, event.ptMouse))
                Activate();
            invalidateVisiblePart(this);
            return;
        case UIEVENT_SETFOCUS:
        case UIEVENT_KILLFOCUS:
            m_bFocused = event.Type == UIEVENT_SETFOCUS;
            invalidateVisiblePart(this);
            return;
        default:
            break;
        }
    }
    CControlUI::DoEvent(event);
}

void CTQImageElementUI::PaintBorder(HDC hDC)
{
    if (m_uState & UISTATE_HOT)
        CControlUI::PaintBorder(hDC);
}

} // namespace tessaly
