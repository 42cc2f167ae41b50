#include "controls/CTQDropListUI.h"

#include "win/Monitor.h"

namespace tessaly {

using namespace DuiLib;

// ---- entry

void CTQDropEntryUI::SetEnabled(bool enabled)
{
    if (m_bEnabled == enabled)
        return;
    m_bEnabled = enabled;
    if (!enabled)
        m_uState = 0;
    Invalidate();
}

void CTQDropEntryUI::passOn(TEventUI &event)
{
    if (m_pList)
        m_pList->DoEvent(event);
    else
        CControlUI::DoEvent(event);
}

// ---- list

CTQDropListUI::~CTQDropListUI()
{
    if (m_pWindow) {
        CItemDropWnd *window = m_pWindow;
        m_pWindow = nullptr;
        window->ownerGone();
    }
}

void CTQDropListUI::SetEnabled(bool enabled)
{
    if (m_bEnabled == enabled)
        return;
    m_bEnabled = enabled;
    if (!enabled)
        m_uState = 0;
    Invalidate();
}

void CTQDropListUI::SetPos(RECT rc, bool needInvalidate)
{
    // Entries shown in an open drop-down (under its manager) keep their place there.
    for (CControlUI *item : m_items)
        if (item->GetManager() == m_pManager)
            item->SetPos(RECT{0, 0, 0, 0}, false);
    CControlUI::SetPos(rc, needInvalidate);
}

void CTQDropListUI::DoPaint(HDC hDC, const RECT &rcPaint)
{
    CControlUI::DoPaint(hDC, rcPaint); // the list alone: its entries show in the drop-down
}

bool CTQDropListUI::Add(CControlUI *control)
{
    CTQDropEntryUI *entry = asEntry(control);
    if (!entry)
        return false;
    entry->setList(this);
    entry->setIndex(GetCount());
    return CContainerUI::AddAt(control, GetCount());
}

bool CTQDropListUI::AddAt(CControlUI *control, int index)
{
    CTQDropEntryUI *entry = asEntry(control);
    if (!entry || !CContainerUI::AddAt(control, index))
        return false;
    entry->setList(this);
    entry->setIndex(index);
    for (int i = index + 1; i < GetCount(); ++i)
        if (CTQDropEntryUI *e = asEntry(GetItemAt(i)))
            e->setIndex(i);
    if (m_iCurSel >= index)
        ++m_iCurSel;
    return true;
}

bool CTQDropListUI::Remove(CControlUI *control, bool doNotDestroy)
{
    const int index = GetItemIndex(control);
    return index >= 0 && RemoveAt(index, doNotDestroy);
}

void CTQDropListUI::closeDropDown()
{
    if (m_pWindow && ::IsWindow(m_pWindow->GetHWND()))
        ::SendMessage(m_pWindow->GetHWND(), WM_CLOSE, 0, 0);
}

bool CTQDropListUI::RemoveAt(int index, bool doNotDestroy)
{
    CControlUI *item = GetItemAt(index);
    if (!item)
        return false;
    // The open drop-down shows the entries: it gives them back before one goes.
    closeDropDown();
    if (!CContainerUI::Remove(item, doNotDestroy))
        return false;
    for (int i = index; i < GetCount(); ++i)
        if (CTQDropEntryUI *e = asEntry(GetItemAt(i)))
            e->setIndex(i);
    if (index == m_iCurSel) {
        m_iCurSel = -1;
        reselect(findSelectable(index, false));
    } else if (index < m_iCurSel) {
        --m_iCurSel;
    }
    return true;
}

void CTQDropListUI::RemoveAll()
{
    closeDropDown();
    m_iCurSel = -1;
    while (GetCount() > 0)
        CContainerUI::Remove(GetItemAt(GetCount() - 1));
}

int CTQDropListUI::findSelectable(int index, bool forward) const
{
    const int count = GetCount();
    if (count == 0)
        return -1;
    index = qBound(0, index, count - 1);
    for (int i = index; forward ? i < count : i >= 0; forward ? ++i : --i) {
        CControlUI *c = GetItemAt(i);
        if (asEntry(c) && c->IsVisible() && c->IsEnabled())
            return i;
    }
    // Nothing selectable at or above the index: the first one below it, as the kit's own search does.
    return forward ? -1 : findSelectable(0, true);
}

bool CTQDropListUI::handleCommonEvent(TEventUI &event)
{
    const bool mouse = event.Type > UIEVENT__MOUSEBEGIN && event.Type < UIEVENT__MOUSEEND;
    if (mouse && !IsMouseEnabled()) {
        if (m_pParent)
            m_pParent->DoEvent(event);
        else
            CContainerUI::DoEvent(event);
        return true;
    }
    switch (event.Type) {
    case UIEVENT_SETFOCUS:
    case UIEVENT_KILLFOCUS:
        m_bFocused = event.Type == UIEVENT_SETFOCUS;
        Invalidate();
        return true;
    case UIEVENT_BUTTONDOWN:
        if (IsEnabled()) {
            Activate();
            // Pushed only with the drop-down open: its close is what clears it, so a drop-down
            // that could not be made would leave the control drawn pressed.
            m_uState |= m_pWindow ? UISTATE_PUSHED | UISTATE_CAPTURED : UISTATE_CAPTURED;
        }
        return true;
    case UIEVENT_BUTTONUP:
        if (m_uState & UISTATE_CAPTURED) {
            m_uState &= ~UISTATE_CAPTURED;
            Invalidate();
        }
        return true;
    case UIEVENT_MOUSEENTER:
        if (PtInRect(&m_rcItem, event.ptMouse)) {
            m_uState |= UISTATE_HOT;
            Invalidate();
        }
        return true;
    case UIEVENT_MOUSELEAVE:
        if (m_uState & UISTATE_HOT) {
            m_uState &= ~UISTATE_HOT;
            Invalidate();
        }
        return true;
    case UIEVENT_MOUSEMOVE:
    case UIEVENT_CONTEXTMENU:
        return true;
    case UIEVENT_SETCURSOR:
        ::SetCursor(::LoadCursorW(nullptr, IDC_HAND));
        return true;
    default:
        return false;
    }
}

int CTQDropListUI::entriesHeight(SIZE available) const
{
    int height = 0;
    for (int i = 0; i < GetCount(); ++i) {
        CControlUI *c = GetItemAt(i);
        if (c->IsVisible())
            height += c->EstimateSize(available).cy;
    }
    return height;
}

void CTQDropListUI::dropDownClosed()
{
    m_pWindow = nullptr;
    m_uState &= ~UISTATE_PUSHED;
    Invalidate();
}

} // namespace tessaly
