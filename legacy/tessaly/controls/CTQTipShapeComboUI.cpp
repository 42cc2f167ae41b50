#include "controls/CTQTipShapeComboUI.h"

#include "controls/CItemDropWnd.h"
#include "controls/ControlHelpers.h"

#include "duilib/UIManager.h"
#include "duilib/UIRender.h"
#include "win/Monitor.h"
#include "win/WinUser.h"

#include <cwchar>

namespace tessaly {

using namespace DuiLib;

namespace {

CTQShapeElementUI *asEntry(CControlUI *c)
{
    return c ? static_cast<CTQShapeElementUI *>(c->GetInterface(L"TQShapeElement")) : nullptr;
}

QString text(LPCTSTR v)
{
    return QString::fromWCharArray(v ? v : L"");
}

} // namespace

// ---- entry

LPVOID CTQShapeElementUI::GetInterface(LPCTSTR name)
{
    return name && std::wcscmp(name, L"TQShapeElement") == 0 ? this : nullptr;
}

void CTQShapeElementUI::SetEnabled(bool enabled)
{
    if (m_bEnabled == enabled)
        return;
    m_bEnabled = enabled;
    if (!enabled)
        m_uState = 0;
    Invalidate();
}

void CTQShapeElementUI::SetAttribute(LPCTSTR pName, LPCTSTR pValue)
{
    const QString name = text(pName);
    const QString value = text(pValue);
    if (name == QLatin1String("selected"))
        select(true);
    else if (name == QLatin1String("shapecolor"))
        m_dwShapeColor = parseHexColor(value);
    else if (name == QLatin1String("shapewidth"))
        m_nShapeWidth = value.toInt();
    else if (name == QLatin1String("shapeheight"))
        m_nShapeHeight = value.toInt();
    else
        CControlUI::SetAttribute(pName, pValue);
}

bool CTQShapeElementUI::select(bool selected)
{
    if (!IsEnabled())
        return false;
    if (selected == m_bSelected)
        return true;
    m_bSelected = selected;
    if (selected && m_pOwner)
        m_pOwner->selectItem(m_iIndex);
    Invalidate();
    return true;
}

void CTQShapeElementUI::DoEvent(TEventUI &event)
{
    const bool mouse = event.Type > UIEVENT__MOUSEBEGIN && event.Type < UIEVENT__MOUSEEND;
    if (!mouse || IsMouseEnabled()) {
        switch (event.Type) {
        case UIEVENT_MOUSEENTER:
            if (IsEnabled()) {
                m_uState |= UISTATE_HOT;
                Invalidate();
            }
            return;
        case UIEVENT_MOUSELEAVE:
            if (m_uState & UISTATE_HOT) {
                m_uState &= ~UISTATE_HOT;
                Invalidate();
            }
            return;
        case UIEVENT_BUTTONDOWN:
        case UIEVENT_RBUTTONDOWN:
            if (IsEnabled()) {
                if (m_pManager)
                    m_pManager->SendNotify(this, L"itemclick");
                if (!m_bSelected)
                    select(true);
                Invalidate();
            }
            return;
        case UIEVENT_MOUSEMOVE:
        case UIEVENT_BUTTONUP:
            return;
        default:
            break;
        }
    }
    if (m_pOwner)
        m_pOwner->DoEvent(event);
    else
        CControlUI::DoEvent(event);
}

void CTQShapeElementUI::PaintBkColor(HDC hDC)
{
    if (!m_pOwner)
        return;
    DWORD color = m_dwBackColor;
    if (m_uState & UISTATE_HOT)
        color = m_pOwner->hotItemColor();
    if (m_bSelected)
        color = m_pOwner->selectedItemColor();
    fillColor(hDC, m_rcItem, color);
    if (!m_dwShapeColor)
        return;
    const int w = GetWidth();
    const int h = GetHeight();
    if (m_nShapeWidth <= 0 || m_nShapeWidth > w)
        m_nShapeWidth = w;
    if (m_nShapeHeight <= 0 || m_nShapeHeight > h)
        m_nShapeHeight = h;
    const int x = m_rcItem.left + (w - m_nShapeWidth) / 2;
    const int y = m_rcItem.top + (h - m_nShapeHeight) / 2;
    CRenderEngine::DrawColor(hDC, RECT{x, y, x + m_nShapeWidth, y + m_nShapeHeight}, m_dwShapeColor);
}

// ---- picker

CTQTipShapeComboUI::~CTQTipShapeComboUI()
{
    if (m_pWindow) {
        CItemDropWnd *window = m_pWindow;
        m_pWindow = nullptr;
        window->ownerGone();
    }
}

LPVOID CTQTipShapeComboUI::GetInterface(LPCTSTR name)
{
    if (name && std::wcscmp(name, L"TQTipShapeCombo") == 0)
        return this;
    return CContainerUI::GetInterface(name);
}

void CTQTipShapeComboUI::SetAttribute(LPCTSTR pName, LPCTSTR pValue)
{
    const QString name = text(pName);
    const QString value = text(pValue);
    DWORD *colour = name == QLatin1String("itembkcolor")          ? &m_dwItemBkColor
                    : name == QLatin1String("itemselbkcolor")     ? &m_dwItemSelBkColor
                    : name == QLatin1String("itemhotbkcolor")     ? &m_dwItemHotBkColor
                    : name == QLatin1String("dropboxbordercolor") ? &m_dwDropBorderColor
                    : name == QLatin1String("pushedbkcolor")      ? &m_dwPushedBkColor
                    : name == QLatin1String("pushedbordercolor")  ? &m_dwPushedBorderColor
                                                                  : nullptr;
    if (colour) {
        *colour = parseHexColor(value);
    } else if (name == QLatin1String("dropboxsize")) {
        const RECT r = parsePadding(value);
        m_szDropBox = SIZE{r.left, r.top};
    } else if (name == QLatin1String("disabledimage")) {
        m_sDisabledImage = pValue;
    } else if (name == QLatin1String("dropdown")) {
        m_bDropDown = value == QLatin1String("true");
    } else {
        CContainerUI::SetAttribute(pName, pValue);
    }
}

bool CTQTipShapeComboUI::Add(CControlUI *control)
{
    CTQShapeElementUI *entry = asEntry(control);
    if (!entry)
        return false;
    entry->setOwner(this);
    entry->setIndex(GetCount());
    return CContainerUI::AddAt(control, GetCount());
}

bool CTQTipShapeComboUI::AddAt(CControlUI *control, int index)
{
    CTQShapeElementUI *entry = asEntry(control);
    if (!entry || !CContainerUI::AddAt(control, index))
        return false;
    entry->setOwner(this);
    entry->setIndex(index);
    for (int i = index + 1; i < GetCount(); ++i)
        if (CTQShapeElementUI *e = asEntry(GetItemAt(i)))
            e->setIndex(i);
    if (m_iCurSel >= index)
        ++m_iCurSel;
    return true;
}

bool CTQTipShapeComboUI::Remove(CControlUI *control, bool doNotDestroy)
{
    const int index = GetItemIndex(control);
    return index >= 0 && RemoveAt(index, doNotDestroy);
}

int CTQTipShapeComboUI::findSelectable(int index, bool forward) const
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
    return -1;
}

bool CTQTipShapeComboUI::RemoveAt(int index, bool doNotDestroy)
{
    CControlUI *item = GetItemAt(index);
    if (!item || !CContainerUI::Remove(item, doNotDestroy))
        return false;
    for (int i = index; i < GetCount(); ++i)
        if (CTQShapeElementUI *e = asEntry(GetItemAt(i)))
            e->setIndex(i);
    if (index == m_iCurSel) {
        m_iCurSel = -1;
        selectItem(findSelectable(index, false));
    } else if (index < m_iCurSel) {
        --m_iCurSel;
    }
    return true;
}

void CTQTipShapeComboUI::RemoveAll()
{
    m_iCurSel = -1;
    while (GetCount() > 0)
        CContainerUI::Remove(GetItemAt(GetCount() - 1));
}

bool CTQTipShapeComboUI::selectItem(int index)
{
    if (index == m_iCurSel)
        return true;
    if (index < 0 || GetCount() == 0)
        return false;
    if (index >= GetCount())
        index = GetCount() - 1;
    if (index == m_iCurSel)
        return true;
    CTQShapeElementUI *entry = asEntry(GetItemAt(index));
    if (!entry || !entry->IsVisible() || !entry->IsEnabled())
        return false;
    const int previous = m_iCurSel;
    if (CTQShapeElementUI *old = asEntry(GetItemAt(m_iCurSel)); old && old->IsEnabled() && old->isSelected())
        old->select(false);
    m_iCurSel = index;
    entry->select(true);
    if (m_pManager)
        m_pManager->SendNotify(this, L"itemselect", WPARAM(index), LPARAM(previous));
    Invalidate();
    return true;
}

bool CTQTipShapeComboUI::Activate()
{
    if (!IsVisible() || !IsEnabled())
        return false;
    if (m_pWindow)
        return true;
    const RECT p = m_rcItem;
    RECT rc = m_bDropDown ? RECT{p.left, p.bottom, p.right, p.bottom + m_szDropBox.cy}
                          : RECT{p.right + 1, p.top, p.right + m_szDropBox.cx, p.top + m_szDropBox.cy};
    if (m_szDropBox.cx > 0)
        rc.right = rc.left + m_szDropBox.cx;
    else if (!m_bDropDown)
        rc.right = rc.left + (p.right - p.left); // a right-opening list of width 0 takes the picker's width
    int height = 4;
    for (int i = 0; i < GetCount(); ++i) {
        CControlUI *c = GetItemAt(i);
        if (c->IsVisible())
            height += c->EstimateSize(SIZE{rc.right - rc.left, rc.bottom - rc.top}).cy;
    }
    height = std::min(height, int(m_szDropBox.cy));
    if (m_bDropDown)
        rc.bottom = rc.top + height;
    else
        rc.top = rc.bottom - height;
    const RECT above{p.left, p.top - height, m_szDropBox.cx > 0 ? p.left + m_szDropBox.cx : p.right, p.top};
    CItemDropWnd::Look look;
    look.bkColor = m_dwItemBkColor;
    look.borderColor = m_dwDropBorderColor;
    m_pWindow = new CItemDropWnd(L"__tqv3TipShapeComboWnd__", this, look, [this] {
        m_pWindow = nullptr;
        m_uState &= ~kOpen;
        Invalidate();
    });
    if (!m_pWindow->open(rc, m_bDropDown, above))
        m_pWindow = nullptr;
    Invalidate();
    return true;
}

void CTQTipShapeComboUI::SetPos(RECT rc, bool needInvalidate)
{
    for (CControlUI *item : m_items)
        if (item->GetManager() == m_pManager)
            item->SetPos(RECT{0, 0, 0, 0}, false);
    CControlUI::SetPos(rc, needInvalidate);
}

void CTQTipShapeComboUI::SetEnabled(bool enabled)
{
    if (m_bEnabled == enabled)
        return;
    m_bEnabled = enabled;
    if (!enabled)
        m_uState = 0;
    Invalidate();
}

void CTQTipShapeComboUI::DoEvent(TEventUI &event)
{
    const bool mouse = event.Type > UIEVENT__MOUSEBEGIN && event.Type < UIEVENT__MOUSEEND;
    if (mouse && !IsMouseEnabled()) {
        if (m_pParent)
            m_pParent->DoEvent(event);
        else
            CContainerUI::DoEvent(event);
        return;
    }
    switch (event.Type) {
    case UIEVENT_SETFOCUS:
    case UIEVENT_KILLFOCUS:
        m_bFocused = event.Type == UIEVENT_SETFOCUS;
        Invalidate();
        return;
    case UIEVENT_BUTTONDOWN:
        if (IsEnabled()) {
            Activate();
            m_uState |= kOpen | kHeld;
        }
        return;
    case UIEVENT_BUTTONUP:
        if (m_uState & kHeld) {
            m_uState &= ~kHeld;
            Invalidate();
        }
        return;
    case UIEVENT_MOUSEENTER:
        if (PtInRect(&m_rcItem, event.ptMouse)) {
            m_uState |= kHot;
            Invalidate();
        }
        return;
    case UIEVENT_MOUSELEAVE:
        if (m_uState & kHot) {
            m_uState &= ~kHot;
            Invalidate();
        }
        return;
    case UIEVENT_SETCURSOR:
        ::SetCursor(::LoadCursorW(nullptr, IDC_HAND));
        return;
    case UIEVENT_CONTEXTMENU:
    case UIEVENT_MOUSEMOVE:
        return;
    default:
        CControlUI::DoEvent(event);
    }
}

void CTQTipShapeComboUI::DoPaint(HDC hDC, const RECT &rcPaint)
{
    CControlUI::DoPaint(hDC, rcPaint); // the picker alone: its entries show in the open list
}

void CTQTipShapeComboUI::PaintBkColor(HDC hDC)
{
    if (m_uState & kOpen)
        fillColor(hDC, m_rcItem, m_dwPushedBkColor);
    else if (m_uState & kHot)
        fillColor(hDC, m_rcItem, m_dwBackColor);
}

void CTQTipShapeComboUI::PaintBkImage(HDC hDC)
{
    CDuiString &image = IsEnabled() ? m_sBkImage : m_sDisabledImage;
    if (!image.IsEmpty() && !DrawImage(hDC, image))
        image.Empty();
}

void CTQTipShapeComboUI::PaintBorder(HDC hDC)
{
    const DWORD color = (m_uState & kOpen) ? m_dwPushedBorderColor : (m_uState & kHot) ? m_dwBorderColor : 0;
    if (color && m_nBorderSize > 0)
        CRenderEngine::DrawRect(hDC, m_rcItem, m_nBorderSize, color);
}

} // namespace tessaly
