#include "controls/CTQMenuComboUI.h"

#include "controls/CItemDropWnd.h"
#include "controls/ControlHelpers.h"

#include "duilib/UIManager.h"
#include "duilib/UIRender.h"
#include "win/Monitor.h"
#include "win/WinUser.h"

#include <QFontMetrics>

#include <cwchar>

namespace tessaly {

using namespace DuiLib;

namespace {

CTQTextMenuElementUI *asEntry(CControlUI *c)
{
    return c ? static_cast<CTQTextMenuElementUI *>(c->GetInterface(L"TQTextMenuElement")) : nullptr;
}

QString text(LPCTSTR v)
{
    return QString::fromWCharArray(v ? v : L"");
}

} // namespace

// ---- entry

LPVOID CTQTextMenuElementUI::GetInterface(LPCTSTR name)
{
    return name && std::wcscmp(name, L"TQTextMenuElement") == 0 ? this : nullptr;
}

void CTQTextMenuElementUI::SetEnabled(bool enabled)
{
    if (m_bEnabled == enabled)
        return;
    m_bEnabled = enabled;
    if (!enabled)
        m_uState = 0;
    Invalidate();
}

void CTQTextMenuElementUI::SetAttribute(LPCTSTR pName, LPCTSTR pValue)
{
    const QString name = text(pName);
    const QString value = text(pValue);
    if (name == QLatin1String("selected")) {
        if (value != QLatin1String("true") || !IsEnabled() || !m_pOwner)
            return;
        if (m_pOwner->canSelectItem() && m_bSelected)
            return;
        if (m_pOwner->canSelectItem())
            m_bSelected = true;
        m_pOwner->SelectItem(m_iIndex, true);
        Invalidate();
    } else if (name == QLatin1String("textcolor")) {
        m_dwTextColor = parseHexColor(value);
    } else if (name == QLatin1String("disabledtextcolor")) {
        m_dwDisabledTextColor = parseHexColor(value);
    } else if (name == QLatin1String("selectedimage")) {
        m_sSelectedImage = pValue;
    } else if (name == QLatin1String("textpadding")) {
        m_rcTextPadding = parsePadding(value);
    } else {
        CControlUI::SetAttribute(pName, pValue);
    }
}

bool CTQTextMenuElementUI::Select(bool select, bool notify)
{
    if (!IsEnabled() || !m_pOwner)
        return false;
    if (m_pOwner->canSelectItem()) {
        if (select == m_bSelected)
            return true;
        m_bSelected = select;
    }
    const bool result = select ? m_pOwner->SelectItem(m_iIndex, notify) : false;
    Invalidate();
    return result;
}

void CTQTextMenuElementUI::DoEvent(TEventUI &event)
{
    const bool mouse = event.Type > UIEVENT__MOUSEBEGIN && event.Type < UIEVENT__MOUSEEND;
    if (!mouse || IsMouseEnabled()) {
        switch (event.Type) {
        case UIEVENT_MOUSEMOVE:
        case UIEVENT_BUTTONUP:
            return;
        case UIEVENT_MOUSELEAVE:
            if (m_uState & UISTATE_HOT) {
                m_uState &= ~UISTATE_HOT;
                Invalidate();
            }
            return;
        case UIEVENT_MOUSEENTER:
            if (IsEnabled()) {
                m_uState |= UISTATE_HOT;
                Invalidate();
            }
            return;
        case UIEVENT_BUTTONDOWN:
        case UIEVENT_RBUTTONDOWN:
            if (IsEnabled() && m_pOwner) {
                if (!m_pOwner->canSelectItem()) {
                    m_pOwner->SelectItem(m_iIndex, true);
                } else if (!m_bSelected) {
                    m_bSelected = true;
                    m_pOwner->SelectItem(m_iIndex, true);
                }
                Invalidate();
            }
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

SIZE CTQTextMenuElementUI::EstimateSize(SIZE)
{
    if (m_cxyFixed.cy > 0)
        return m_cxyFixed;
    const QFont font = m_pManager ? m_pManager->GetFont(-1) : QFont();
    return SIZE{m_cxyFixed.cx, QFontMetrics(font).height() + 8};
}

void CTQTextMenuElementUI::PaintBkColor(HDC hDC)
{
    if (!m_pOwner)
        return;
    DWORD color = (m_dwBackColor >> 24) == 0xFF ? m_dwBackColor : m_pOwner->GetBkColor();
    if ((m_uState & UISTATE_HOT) && m_pOwner->itemHotBkColor())
        color = m_pOwner->itemHotBkColor();
    if (m_bSelected && m_pOwner->itemSelBkColor())
        color = m_pOwner->itemSelBkColor();
    fillColor(hDC, m_rcItem, color);
}

void CTQTextMenuElementUI::PaintBkImage(HDC hDC)
{
    if (m_pOwner && m_sBkImage.IsEmpty())
        m_sBkImage = m_pOwner->itemBkImage();
    if (!m_sBkImage.IsEmpty() && !DrawImage(hDC, m_sBkImage))
        m_sBkImage.Empty();
}

void CTQTextMenuElementUI::PaintStatusImage(HDC hDC)
{
    if (IsEnabled())
        m_uState &= ~UISTATE_DISABLED;
    else
        m_uState |= UISTATE_DISABLED;
    if (m_bSelected && !m_sSelectedImage.IsEmpty())
        DrawImage(hDC, m_sSelectedImage);
}

void CTQTextMenuElementUI::PaintText(HDC hDC)
{
    if (m_sText.IsEmpty())
        return;
    if (!m_dwTextColor) {
        if (m_pOwner && m_pOwner->itemTextColor())
            m_dwTextColor = m_pOwner->itemTextColor();
        else if (m_pManager)
            m_dwTextColor = m_pManager->GetDefaultFontColor();
    }
    DWORD color = m_dwTextColor;
    if (!IsEnabled()) {
        if (!m_dwDisabledTextColor && m_pManager)
            m_dwDisabledTextColor = m_pManager->GetDefaultDisabledColor();
        color = m_dwDisabledTextColor;
    } else if (m_pOwner && m_bSelected && m_pOwner->itemSelectedTextColor()) {
        color = m_pOwner->itemSelectedTextColor();
    } else if (m_pOwner && (m_uState & UISTATE_HOT) && m_pOwner->itemHotTextColor()) {
        color = m_pOwner->itemHotTextColor();
    }
    RECT rc = m_rcItem;
    rc.left += m_rcTextPadding.left;
    rc.top += m_rcTextPadding.top;
    rc.right -= m_rcTextPadding.right;
    rc.bottom -= m_rcTextPadding.bottom;
    CRenderEngine::DrawText(hDC, m_pManager, rc, m_sText, color | 0xFF000000, -1,
                            DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
}

// ---- combo

CTQMenuComboUI::~CTQMenuComboUI()
{
    if (m_pWindow) {
        CItemDropWnd *window = m_pWindow;
        m_pWindow = nullptr;
        window->ownerGone();
    }
}

LPVOID CTQMenuComboUI::GetInterface(LPCTSTR name)
{
    if (name && std::wcscmp(name, L"TQMenuCombo") == 0)
        return this;
    return CContainerUI::GetInterface(name);
}

void CTQMenuComboUI::SetAttribute(LPCTSTR pName, LPCTSTR pValue)
{
    const QString name = text(pName);
    const QString value = text(pValue);
    DWORD *colour = name == QLatin1String("itemselbkcolor")          ? &m_dwItemSelBkColor
                    : name == QLatin1String("itemhotbkcolor")        ? &m_dwItemHotBkColor
                    : name == QLatin1String("itemhottextcolor")      ? &m_dwItemHotTextColor
                    : name == QLatin1String("itemtextcolor")         ? &m_dwItemTextColor
                    : name == QLatin1String("itemselectedtextcolor") ? &m_dwItemSelectedTextColor
                    : name == QLatin1String("pushedbkcolor")         ? &m_dwPushedBkColor
                    : name == QLatin1String("textcolor")             ? &m_dwTextColor
                    : name == QLatin1String("pushtextcolor")         ? &m_dwPushTextColor
                    : name == QLatin1String("hottextcolor")          ? &m_dwHotTextColor
                                                                     : nullptr;
    if (colour)
        *colour = parseHexColor(value);
    else if (name == QLatin1String("dropboxsize")) {
        const RECT r = parsePadding(value);
        m_szDropBox = SIZE{r.left, r.top};
    } else if (name == QLatin1String("itembkimage"))
        m_sItemBkImage = pValue;
    else if (name == QLatin1String("canselectitem"))
        m_bCanSelect = value == QLatin1String("true");
    else if (name == QLatin1String("normalimage"))
        m_sNormalImage = pValue;
    else if (name == QLatin1String("hotimage"))
        m_sHotImage = pValue;
    else if (name == QLatin1String("pushedimage"))
        m_sPushedImage = pValue;
    else if (name == QLatin1String("disabledimage"))
        m_sDisabledImage = pValue;
    else if (name == QLatin1String("font"))
        m_iFont = value.toInt();
    else if (name == QLatin1String("textpadding"))
        m_rcTextPadding = parsePadding(value);
    else if (name == QLatin1String("itembkcolor"))
        SetBkColor(parseHexColor(value));
    else
        CContainerUI::SetAttribute(pName, pValue);
}

bool CTQMenuComboUI::Add(CControlUI *control)
{
    CTQTextMenuElementUI *entry = asEntry(control);
    if (!entry)
        return false;
    entry->setOwner(this);
    entry->setIndex(GetCount());
    return CContainerUI::AddAt(control, GetCount());
}

bool CTQMenuComboUI::AddAt(CControlUI *control, int index)
{
    CTQTextMenuElementUI *entry = asEntry(control);
    if (!entry || !CContainerUI::AddAt(control, index))
        return false;
    entry->setOwner(this);
    entry->setIndex(index);
    for (int i = index + 1; i < GetCount(); ++i)
        if (CTQTextMenuElementUI *e = asEntry(GetItemAt(i)))
            e->setIndex(i);
    if (m_iCurSel >= index)
        ++m_iCurSel;
    return true;
}

bool CTQMenuComboUI::Remove(CControlUI *control, bool doNotDestroy)
{
    const int index = GetItemIndex(control);
    return index >= 0 && RemoveAt(index, doNotDestroy);
}

int CTQMenuComboUI::findSelectable(int index, bool forward) const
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

bool CTQMenuComboUI::RemoveAt(int index, bool doNotDestroy)
{
    CControlUI *item = GetItemAt(index);
    if (!item || !CContainerUI::Remove(item, doNotDestroy))
        return false;
    for (int i = index; i < GetCount(); ++i)
        if (CTQTextMenuElementUI *e = asEntry(GetItemAt(i)))
            e->setIndex(i);
    if (index == m_iCurSel) {
        m_iCurSel = -1;
        SelectItem(findSelectable(index, false), true);
    } else if (index < m_iCurSel) {
        --m_iCurSel;
    }
    return true;
}

void CTQMenuComboUI::RemoveAll()
{
    m_iCurSel = -1;
    while (GetCount() > 0)
        CContainerUI::Remove(GetItemAt(GetCount() - 1));
}

bool CTQMenuComboUI::SelectItem(int index, bool notify)
{
    if (index < 0 || GetCount() == 0)
        return false;
    if (index >= GetCount())
        index = GetCount() - 1;
    const int previous = m_iCurSel;
    CTQTextMenuElementUI *entry = asEntry(GetItemAt(index));
    if (m_bCanSelect) {
        if (index == m_iCurSel)
            return true;
        if (!entry || !entry->IsEnabled())
            return false;
        if (CTQTextMenuElementUI *old = asEntry(GetItemAt(m_iCurSel)))
            old->Select(false, true);
        m_iCurSel = index;
        entry->Select(true, true); // re-enters for the same index and returns at once
    } else {
        if (!entry || !entry->IsVisible() || !entry->IsEnabled())
            return false;
        m_iCurSel = index;
    }
    if (m_pManager && notify)
        m_pManager->SendNotify(this, L"itemselect", WPARAM(m_iCurSel), LPARAM(previous));
    Invalidate();
    return true;
}

bool CTQMenuComboUI::Activate()
{
    if (!IsVisible() || !IsEnabled())
        return false;
    if (m_pWindow)
        return true;
    const RECT p = m_rcItem;
    RECT rc{p.left, p.bottom, p.right, p.bottom + m_szDropBox.cy};
    if (m_szDropBox.cx > 0)
        rc.left = p.right - m_szDropBox.cx;
    int height = 0;
    for (int i = 0; i < GetCount(); ++i) {
        CControlUI *c = GetItemAt(i);
        if (c->IsVisible())
            height += c->EstimateSize(SIZE{rc.right - rc.left, m_szDropBox.cy}).cy;
    }
    height = std::min(height + 2, int(m_szDropBox.cy));
    rc.bottom = rc.top + height;
    const RECT above{rc.left, p.top - height, rc.right, p.top};
    m_pWindow = new CItemDropWnd(L"__tqv3MenuComboWnd__", this, CItemDropWnd::Look{},
                                 [this] {
                                     m_pWindow = nullptr;
                                     m_uState &= ~UISTATE_PUSHED;
                                     Invalidate();
                                 });
    if (!m_pWindow->open(rc, true, above))
        m_pWindow = nullptr; // a window that failed in its creation took the object with it
    Invalidate();
    return true;
}

void CTQMenuComboUI::SetEnabled(bool enabled)
{
    if (m_bEnabled == enabled)
        return;
    m_bEnabled = enabled;
    if (!enabled)
        m_uState = 0;
    Invalidate();
}

void CTQMenuComboUI::DoEvent(TEventUI &event)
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
            m_uState |= UISTATE_PUSHED | UISTATE_CAPTURED;
        }
        return;
    case UIEVENT_BUTTONUP:
        if (m_uState & UISTATE_CAPTURED) {
            m_uState &= ~UISTATE_CAPTURED;
            Invalidate();
        }
        return;
    case UIEVENT_MOUSEENTER:
        if (PtInRect(&m_rcItem, event.ptMouse)) {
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
    case UIEVENT_MOUSEMOVE:
    case UIEVENT_CONTEXTMENU:
    case UIEVENT_SCROLLWHEEL:
        return;
    case UIEVENT_SETCURSOR:
        ::SetCursor(::LoadCursorW(nullptr, IDC_HAND));
        return;
    default:
        CControlUI::DoEvent(event);
    }
}

void CTQMenuComboUI::SetPos(RECT rc, bool needInvalidate)
{
    // Entries shown in an open drop-down (under its manager) keep their place there.
    for (CControlUI *item : m_items)
        if (item->GetManager() == m_pManager)
            item->SetPos(RECT{0, 0, 0, 0}, false);
    CControlUI::SetPos(rc, needInvalidate);
}

void CTQMenuComboUI::DoPaint(HDC hDC, const RECT &rcPaint)
{
    CControlUI::DoPaint(hDC, rcPaint); // the combo alone: its entries show in the drop-down
}

void CTQMenuComboUI::PaintBkColor(HDC hDC)
{
    const DWORD color = (m_dwPushedBkColor && (m_uState & (UISTATE_HOT | UISTATE_PUSHED))) ? m_dwPushedBkColor : m_dwBackColor;
    fillColor(hDC, m_rcItem, color);
}

void CTQMenuComboUI::PaintStatusImage(HDC hDC)
{
    if (IsFocused())
        m_uState |= UISTATE_FOCUSED;
    else
        m_uState &= ~UISTATE_FOCUSED;
    if (IsEnabled())
        m_uState &= ~UISTATE_DISABLED;
    else
        m_uState |= UISTATE_DISABLED;
    CDuiString *image = (m_uState & UISTATE_DISABLED) ? &m_sDisabledImage
                        : (m_uState & UISTATE_PUSHED) ? &m_sPushedImage
                        : (m_uState & UISTATE_HOT)    ? &m_sHotImage
                                                      : nullptr;
    if (image && !image->IsEmpty()) {
        if (DrawImage(hDC, *image))
            return;
        image->Empty();
    }
    if (!m_sNormalImage.IsEmpty() && !DrawImage(hDC, m_sNormalImage))
        m_sNormalImage.Empty();
}

void CTQMenuComboUI::PaintText(HDC hDC)
{
    if (m_sText.IsEmpty())
        return;
    RECT rc = m_rcItem;
    rc.left += m_rcTextPadding.left;
    rc.top += m_rcTextPadding.top;
    rc.right -= m_rcTextPadding.right;
    rc.bottom -= m_rcTextPadding.bottom;
    if (!m_dwTextColor && m_pManager)
        m_dwTextColor = m_pManager->GetDefaultFontColor();
    DWORD color = m_dwTextColor;
    if (m_uState & UISTATE_DISABLED) {
        if (!m_dwDisabledTextColor && m_pManager)
            m_dwDisabledTextColor = m_pManager->GetDefaultDisabledColor();
        color = m_dwDisabledTextColor;
    } else if ((m_uState & UISTATE_PUSHED) && m_dwPushTextColor) {
        color = m_dwPushTextColor;
    } else if ((m_uState & UISTATE_HOT) && m_dwHotTextColor) {
        color = m_dwHotTextColor;
    }
    CRenderEngine::DrawText(hDC, m_pManager, rc, m_sText, color, m_iFont,
                            DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
}

} // namespace tessaly
