#include "controls/CTQDocTabUI.h"

#include "controls/CTQComboWnd.h"
#include "controls/CTQEditWnd.h"
#include "controls/ControlHelpers.h"

#include "duilib/UIManager.h"
#include "duilib/UIRender.h"
#include "win/Monitor.h"
#include "win/WinUser.h"

#include <QFontMetrics>

#include <algorithm>
#include <cwchar>

namespace tessaly {

using namespace DuiLib;

namespace {

QString text(LPCTSTR v)
{
    return QString::fromWCharArray(v ? v : L"");
}

CTQTabOpItemUI *asItem(CControlUI *c)
{
    return c ? static_cast<CTQTabOpItemUI *>(c->GetInterface(L"TQTabOpItem")) : nullptr;
}

} // namespace

// ---- operation entry

LPVOID CTQTabOpItemUI::GetInterface(LPCTSTR name)
{
    if (name && std::wcscmp(name, L"TQTabOpItem") == 0)
        return this;
    return CControlUI::GetInterface(name);
}

bool CTQTabOpItemUI::Activate()
{
    if (!IsEnabled())
        return false;
    if (m_pOwner)
        m_pOwner->SelectItem(m_iIndex); // may close the drop-down: nothing of this entry after
    return true;
}

void CTQTabOpItemUI::SetEnabled(bool enabled)
{
    CControlUI::SetEnabled(enabled);
    if (!enabled)
        m_uState = 0;
}

void CTQTabOpItemUI::SetAttribute(LPCTSTR pName, LPCTSTR pValue)
{
    if (text(pName) == QLatin1String("bkcolor2"))
        m_dwHotBkColor = parseHexColor(text(pValue));
    else
        CControlUI::SetAttribute(pName, pValue);
}

void CTQTabOpItemUI::DoEvent(TEventUI &event)
{
    const bool mouse = event.Type > UIEVENT__MOUSEBEGIN && event.Type < UIEVENT__MOUSEEND;
    if (!mouse || IsMouseEnabled()) {
        switch (event.Type) {
        case UIEVENT_MOUSEMOVE:
        case UIEVENT_BUTTONUP:
            return;
        case UIEVENT_MOUSELEAVE:
            if (IsEnabled() && (m_uState & UISTATE_HOT)) {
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
            if (IsEnabled())
                Activate();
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

SIZE CTQTabOpItemUI::EstimateSize(SIZE)
{
    if (m_cxyFixed.cy > 0)
        return m_cxyFixed;
    const QFont font = m_pManager ? m_pManager->GetFont(-1) : QFont();
    return SIZE{m_cxyFixed.cx, QFontMetrics(font).height() + 10};
}

void CTQTabOpItemUI::PaintBkColor(HDC hDC)
{
    fillColor(hDC, m_rcItem, (m_uState & UISTATE_HOT) ? m_dwHotBkColor : m_dwBackColor);
}

void CTQTabOpItemUI::PaintText(HDC hDC)
{
    if (m_sText.IsEmpty())
        return;
    RECT rc{m_rcItem.left + 8, m_rcItem.top, m_rcItem.right - 8, m_rcItem.bottom};
    CRenderEngine::DrawText(hDC, m_pManager, rc, m_sText, (m_uState & UISTATE_HOT) ? 0xFFE6E6E6 : 0xFF555555, -1,
                            DT_VCENTER | DT_SINGLELINE);
}

// ---- tab

CTQDocTabUI::~CTQDocTabUI()
{
    // The drop-down refers to this tab: it goes first.
    if (m_pDropDown) {
        CTQComboWnd *window = m_pDropDown;
        m_pDropDown = nullptr;
        window->ownerGone();
    }
    // So does the editor.
    if (m_pEditor) {
        CTQEditWnd *editor = m_pEditor;
        m_pEditor = nullptr;
        editor->tabGone();
    }
    if (m_pManager && !m_sGroupName.IsEmpty())
        m_pManager->RemoveOptionGroup(m_sGroupName, this);
}

void CTQDocTabUI::BeginEdit()
{
    if (m_pEditor || !m_pManager)
        return;
    SetFocus();
    openEditor();
}

void CTQDocTabUI::openEditor()
{
    m_pEditor = new CTQEditWnd;
    CTQEditWnd *editor = m_pEditor;
    if (!editor->Init(this)) {
        m_pEditor = nullptr; // a window that failed in its creation took the editor with it
        return;
    }
    ::SendMessageW(editor->GetHWND(), EM_SETSEL, 0, m_sText.IsEmpty() ? 1 : LPARAM(m_sText.GetLength()));
    ::SetFocus(editor->GetHWND());
}

void CTQDocTabUI::editorClosed(CTQEditWnd *editor)
{
    Invalidate();
    if (m_pEditor != editor)
        return;
    m_pEditor = nullptr;
    if (m_pManager)
        m_pManager->SendNotify(this, L"textchanged");
}

LPVOID CTQDocTabUI::GetInterface(LPCTSTR name)
{
    return name && std::wcscmp(name, L"TQDocTab") == 0 ? this : nullptr;
}

void CTQDocTabUI::SetManager(CPaintManagerUI *manager, CControlUI *parent, bool init)
{
    // The kit takes a removed tab's manager away before it deletes it: the group lets go here.
    if (m_pManager && m_pManager != manager && !m_sGroupName.IsEmpty())
        m_pManager->RemoveOptionGroup(m_sGroupName, this);
    CContainerUI::SetManager(manager, parent, init);
    if (manager && !m_sGroupName.IsEmpty())
        manager->AddOptionGroup(m_sGroupName, this);
}

void CTQDocTabUI::SetGroup(LPCTSTR group)
{
    const CDuiString name(group ? group : L"");
    if (name == m_sGroupName)
        return;
    if (m_pManager && !m_sGroupName.IsEmpty())
        m_pManager->RemoveOptionGroup(m_sGroupName, this);
    m_sGroupName = name;
    if (m_pManager && !m_sGroupName.IsEmpty())
        m_pManager->AddOptionGroup(m_sGroupName, this);
}

void CTQDocTabUI::SetAttribute(LPCTSTR pName, LPCTSTR pValue)
{
    const QString name = text(pName);
    const QString value = text(pValue);
    if (name == QLatin1String("font")) {
        m_iFont = value.toInt();
    } else if (name == QLatin1String("textpadding")) {
        m_rcTextPadding = parsePadding(value);
    } else if (name == QLatin1String("flagimage")) {
        m_sFlagImage = pValue;
    } else if (name == QLatin1String("hotflagimage")) {
        m_sHotFlagImage = pValue;
    } else if (name == QLatin1String("selected")) {
        Select(value == QLatin1String("true"));
    } else if (name == QLatin1String("group")) {
        SetGroup(pValue);
    } else if (name == QLatin1String("hotbkcolor")) {
        m_dwHotBkColor = parseHexColor(value);
    } else if (name == QLatin1String("selectedbkcolor")) {
        m_dwSelectedBkColor = parseHexColor(value);
    } else if (name == QLatin1String("dropboxsize")) {
        const RECT r = parsePadding(value);
        m_szDropBox = SIZE{r.left, r.top};
    } else if (name == QLatin1String("selectminwidth")) {
        m_nSelectMinWidth = std::uint16_t(value.toInt());
    } else if (name == QLatin1String("hotminwidth")) {
        m_nHotMinWidth = std::uint16_t(value.toInt());
    } else {
        CContainerUI::SetAttribute(pName, pValue);
    }
}

bool CTQDocTabUI::Add(CControlUI *control)
{
    CTQTabOpItemUI *item = asItem(control);
    if (!item)
        return false;
    item->setOwner(this);
    item->setIndex(GetCount());
    return CContainerUI::AddAt(control, GetCount());
}

bool CTQDocTabUI::AddAt(CControlUI *control, int index)
{
    CTQTabOpItemUI *item = asItem(control);
    if (!item || !CContainerUI::AddAt(control, index))
        return false;
    item->setOwner(this);
    for (int i = index; i < GetCount(); ++i)
        if (CTQTabOpItemUI *e = asItem(GetItemAt(i)))
            e->setIndex(i);
    return true;
}

bool CTQDocTabUI::Activate()
{
    if (!IsVisible() || !IsEnabled())
        return false;
    Select(m_sGroupName.IsEmpty() ? !m_bSelected : true);
    return true;
}

void CTQDocTabUI::setFixedWidthAndRelayout(int width)
{
    m_cxyFixed.cx = width;
    NeedParentUpdate();
}

void CTQDocTabUI::applySelectMinWidth()
{
    const int width = GetWidth();
    if (m_bSelected) {
        if (m_nSelectMinWidth && width > 0 && width < m_nSelectMinWidth)
            setFixedWidthAndRelayout(m_nSelectMinWidth);
    } else if (m_cxyFixed.cx) {
        setFixedWidthAndRelayout(0);
    }
}

void CTQDocTabUI::Select(bool selected)
{
    if (m_bSelected == selected)
        return;
    m_bSelected = selected;
    if (selected)
        m_uState |= UISTATE_SELECTED;
    else
        m_uState &= ~UISTATE_SELECTED;
    tellOptionSelection(this, m_sGroupName, selected, L"TQDocTab");
    applySelectMinWidth();
    Invalidate();
}

void CTQDocTabUI::SetShowClose(bool show)
{
    m_bShowClose = show;
    Invalidate();
}

void CTQDocTabUI::SetEnabled(bool enabled)
{
    if (m_bEnabled == enabled)
        return;
    m_bEnabled = enabled;
    if (!enabled)
        m_uState = m_bSelected ? UISTATE_SELECTED : 0;
    Invalidate();
}

void CTQDocTabUI::SetPos(RECT rc, bool needInvalidate)
{
    // Entries shown in an open drop-down (under its manager) keep their place there.
    for (CControlUI *item : m_items)
        if (item->GetManager() == m_pManager)
            item->SetPos(RECT{0, 0, 0, 0}, false);
    CControlUI::SetPos(rc, needInvalidate);
    if (m_bSelected)
        applySelectMinWidth();
    else if (m_nSelectMinWidth && m_cxyFixed.cx == m_nSelectMinWidth)
        setFixedWidthAndRelayout(0);
}

bool CTQDocTabUI::SelectItem(int index)
{
    if (m_pDropDown)
        m_pDropDown->PostMessage(WM_CLOSE);
    if (index < 0 || GetCount() == 0 || index >= GetCount())
        return false;
    CControlUI *item = GetItemAt(index);
    if (!item->IsEnabled())
        return false;
    if (m_pManager)
        m_pManager->SendNotify(this, L"itemselect", WPARAM(index), reinterpret_cast<LPARAM>(item));
    return true;
}

void CTQDocTabUI::NotifyClose()
{
    if (IsVisible() && IsEnabled() && m_bShowClose && m_pManager)
        m_pManager->SendNotify(this, L"closedoc"); // the window may remove this tab here
}

void CTQDocTabUI::OpenDropDown()
{
    if (!IsVisible() || !IsEnabled() || m_pDropDown)
        return;
    auto *window = new CTQComboWnd([this] { m_pDropDown = nullptr; });
    m_pDropDown = window;
    if (!window->Init(this))
        m_pDropDown = nullptr; // a window that failed in its creation took the object with it
}

void CTQDocTabUI::DoEvent(TEventUI &event)
{
    const bool mouse = event.Type > UIEVENT__MOUSEBEGIN && event.Type < UIEVENT__MOUSEEND;
    if (mouse && !IsMouseEnabled()) {
        if (m_pParent)
            m_pParent->DoEvent(event);
        else
            CContainerUI::DoEvent(event);
        return;
    }
    const POINT pt = event.ptMouse;
    const RECT body{m_rcItem.left, m_rcItem.top, m_rcName.right, m_rcItem.bottom};
    switch (event.Type) {
    case UIEVENT_SETFOCUS:
    case UIEVENT_KILLFOCUS:
        m_bFocused = event.Type == UIEVENT_SETFOCUS;
        if (event.Type == UIEVENT_KILLFOCUS && m_pEditor)
            m_pEditor->PostMessage(WM_CLOSE);
        Invalidate();
        return;
    case UIEVENT_DBLCLICK:
        if (PtInRect(&m_rcName, pt)) {
            if (IsEnabled() && !m_pEditor && m_pManager) {
                openEditor(); // the kit gives a clicked tab the focus before its event
                Invalidate();
                break;
            }
            return;
        }
        break;
    case UIEVENT_BUTTONDOWN:
        if (!IsEnabled())
            return;
        if (PtInRect(&body, pt))
            m_uState |= UISTATE_PUSHED | UISTATE_CAPTURED;
        else if (PtInRect(&m_rcDrop, pt))
            m_uState |= kDropPushed | kDropCaptured;
        else if (PtInRect(&m_rcClose, pt))
            m_uState |= kClosePushed | kCloseCaptured;
        Invalidate();
        return;
    case UIEVENT_BUTTONUP:
        // The bits are cleared before the press is acted on: what it starts may remove the tab.
        if (m_uState & UISTATE_CAPTURED) {
            m_uState &= ~(UISTATE_PUSHED | UISTATE_CAPTURED);
            Invalidate();
            if (PtInRect(&body, pt))
                Activate();
        } else if (m_uState & kCloseCaptured) {
            m_uState &= ~(kClosePushed | kCloseCaptured);
            Invalidate();
            if (PtInRect(&m_rcClose, pt) && m_bShowClose)
                NotifyClose(); // may free this tab: nothing of it is touched after
        } else if (m_uState & kDropCaptured) {
            m_uState &= ~(kDropPushed | kDropCaptured);
            Invalidate();
            if (PtInRect(&m_rcDrop, pt))
                OpenDropDown();
        }
        return;
    case UIEVENT_MOUSEMOVE: {
        if (!IsEnabled())
            return;
        const UINT before = m_uState;
        const UINT dropBits = kDropHot | kDropPushed | kDropCaptured;
        const UINT closeBits = kCloseHot | kClosePushed | kCloseCaptured;
        if (PtInRect(&m_rcName, pt)) {
            if (m_uState & UISTATE_CAPTURED)
                m_uState |= UISTATE_PUSHED;
            m_uState &= ~(closeBits | dropBits);
        } else if (PtInRect(&m_rcClose, pt)) {
            if (m_uState & kCloseCaptured)
                m_uState |= kClosePushed;
            else
                m_uState |= kCloseHot;
            m_uState &= ~dropBits;
        } else if (PtInRect(&m_rcDrop, pt)) {
            if (m_uState & kDropCaptured)
                m_uState |= kDropPushed;
            else
                m_uState |= kDropHot;
            m_uState &= ~closeBits;
        }
        if (before != m_uState)
            Invalidate();
        return;
    }
    case UIEVENT_MOUSEENTER:
        if (IsEnabled()) {
            m_uState |= UISTATE_HOT;
            if (PtInRect(&m_rcClose, pt))
                m_uState |= kCloseHot;
            else if (PtInRect(&m_rcDrop, pt))
                m_uState |= kDropHot;
            Invalidate();
            if (m_nHotMinWidth && GetWidth() > 0 && GetWidth() < m_nHotMinWidth)
                setFixedWidthAndRelayout(m_nHotMinWidth);
        }
        break;
    case UIEVENT_MOUSELEAVE:
        if (IsEnabled()) {
            m_uState &= ~(UISTATE_HOT | kCloseHot | kDropHot);
            Invalidate();
            if (m_cxyFixed.cx)
                setFixedWidthAndRelayout(0);
        }
        break;
    case UIEVENT_CONTEXTMENU:
        if (IsContextMenuUsed()) {
            if (m_pManager)
                m_pManager->SendNotify(this, L"menu", event.wParam, event.lParam);
            return;
        }
        break;
    case UIEVENT_SETCURSOR:
        ::SetCursor(::LoadCursorW(nullptr, m_pEditor ? IDC_IBEAM : IDC_HAND));
        return;
    default:
        break;
    }
    CContainerUI::DoEvent(event);
}

void CTQDocTabUI::DoPaint(HDC hDC, const RECT &rcPaint)
{
    // The tab alone: its entries show in the drop-down. The kit's controls have no rounded
    // corners, so there is no round clip to make.
    CControlUI::DoPaint(hDC, rcPaint);
}

void CTQDocTabUI::PaintBkColor(HDC hDC)
{
    if (IsEnabled())
        m_uState &= ~UISTATE_DISABLED;
    else
        m_uState |= UISTATE_DISABLED;
    if (!m_dwSelectedBkColor)
        m_dwSelectedBkColor = 0xFFFFFFFF; // the kit has no default selected colour: white
    const DWORD color = m_bSelected ? m_dwSelectedBkColor : (m_uState & UISTATE_HOT) ? m_dwHotBkColor : m_dwBackColor;
    fillAdjustedColor(hDC, this, color);
}

void CTQDocTabUI::PaintStatusImage(HDC hDC)
{
    if (m_sFlagImage.IsEmpty())
        return;
    const bool bodyHot = (m_uState & (UISTATE_HOT | kCloseHot | kDropHot)) == UISTATE_HOT;
    CDuiString modify;
    modify.Format(L"dest='0,0,20,%d'", GetHeight());
    DrawImage(hDC, bodyHot ? m_sHotFlagImage : m_sFlagImage, modify);
    if (m_bShowClose) {
        m_rcClose = RECT{m_rcItem.right - 18, m_rcItem.top, m_rcItem.right - 5, m_rcItem.top + 23};
        modify.Format(L"dest='%d,0,%d,23'", GetWidth() - 18, GetWidth() - 5);
        DrawImage(hDC,
                  (m_uState & (kCloseHot | kClosePushed)) ? L"file='Icons_new.png' source='548,33,561,56'"
                                                          : L"file='Icons_new.png' source='548,3,561,26'",
                  modify);
    } else {
        m_rcClose = RECT{m_rcItem.right, m_rcItem.top, m_rcItem.right, m_rcItem.top + 23};
    }
    if (m_bSelected && IsEnabled()) {
        m_rcDrop = RECT{m_rcClose.left - 18, m_rcItem.top, m_rcClose.left - 5, m_rcItem.top + 23};
        modify.Format(L"dest='%d,0,%d,23'", m_rcDrop.left - m_rcItem.left, m_rcDrop.right - m_rcItem.left);
        DrawImage(hDC,
                  (m_uState & (kDropHot | kDropPushed)) ? L"file='Icons_new.png' source='518,33,531,56'"
                                                        : L"file='Icons_new.png' source='518,3,531,26'",
                  modify);
    } else {
        m_rcDrop = RECT{0, 0, 0, 0};
    }
}

void CTQDocTabUI::PaintText(HDC hDC)
{
    RECT r = m_rcItem;
    if (m_sFlagImage.IsEmpty()) {
        // No buttons without a flag picture, and no button rectangles measured: the name reaches
        // to where a hidden close button starts, or it would be empty and the tab unclickable.
        r.right = m_rcItem.right - 5;
    } else {
        r.right = (m_rcDrop.left ? m_rcDrop.left : m_rcClose.left) - 5;
        r.left += 20;
    }
    r.left += m_rcTextPadding.left;
    r.top += m_rcTextPadding.top;
    r.right -= m_rcTextPadding.right;
    r.bottom -= m_rcTextPadding.bottom;
    m_rcName = r;
    if (m_sText.IsEmpty())
        return;
    const bool bodyHot = (m_uState & (UISTATE_HOT | kCloseHot | kDropHot)) == UISTATE_HOT;
    // Names as typed: no prefix processing, so "&" shows.
    CRenderEngine::DrawText(hDC, m_pManager, r, m_sText, bodyHot ? 0xFF3894E5 : 0xFF56616C, m_iFont,
                            DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
}

void CTQDocTabUI::PaintBorder(HDC hDC)
{
    if (m_rcItem.right)
        CRenderEngine::DrawLine(hDC, RECT{m_rcItem.right - 1, m_rcItem.top, m_rcItem.right - 1, m_rcItem.bottom}, 1,
                                0xFFC1D0DB);
    if (!m_bSelected)
        CRenderEngine::DrawLine(hDC, RECT{m_rcItem.left, m_rcItem.bottom - 1, m_rcItem.right, m_rcItem.bottom - 1}, 1,
                                0xFFC1D0DB);
}

// ---- strip

LPVOID CTQDocTabHorLayoutUI::GetInterface(LPCTSTR name)
{
    if (name && std::wcscmp(name, L"TQDocTabHorLayout") == 0)
        return this;
    return CContainerUI::GetInterface(name);
}

void CTQDocTabHorLayoutUI::SetPos(RECT rc, bool needInvalidate)
{
    CControlUI::SetPos(rc, needInvalidate);
    if (m_items.empty())
        return;
    const RECT inner = innerRect();
    const SIZE available{inner.right - inner.left, inner.bottom - inner.top};
    const auto clampWidth = [](CControlUI *c, int width) {
        return std::min(std::max(width, c->GetMinWidth()), c->GetMaxWidth());
    };
    int adjustables = 0;
    int estimated = 0;
    int fixedTotal = 0;
    for (CControlUI *c : m_items) {
        if (!c->IsVisible() || c->IsFloat())
            continue;
        const SIZE sz = c->EstimateSize(available);
        const RECT pad = c->GetPadding();
        if (sz.cx == 0)
            ++adjustables;
        fixedTotal += (sz.cx == 0 ? 0 : clampWidth(c, sz.cx)) + pad.left + pad.right;
        ++estimated;
    }
    fixedTotal += (estimated - 1) * m_iChildPadding;
    const int share = adjustables ? std::max(0, (available.cx - fixedTotal) / adjustables) : 0;
    int x = inner.left;
    int remaining = available.cx;
    int fixedRemaining = fixedTotal;
    int adjusted = 0;
    for (CControlUI *c : m_items) {
        if (!c->IsVisible())
            continue;
        if (c->IsFloat()) {
            setFloatPos(c);
            continue;
        }
        const RECT pad = c->GetPadding();
        remaining -= pad.left;
        const SIZE sz = c->EstimateSize(SIZE{remaining, available.cy});
        int width = sz.cx;
        if (width == 0) {
            // The last one of open width takes the rounding and whatever clamped shares left.
            width = ++adjusted == adjustables ? std::max(0, remaining - int(pad.right) - fixedRemaining) : share;
            width = clampWidth(c, width);
        } else {
            width = clampWidth(c, width);
            fixedRemaining -= width;
        }
        fixedRemaining -= m_iChildPadding;
        int height = c->GetFixedHeight();
        if (height == 0)
            height = std::max(0, int(available.cy - pad.top - pad.bottom));
        height = std::min(std::max(height, c->GetMinHeight()), c->GetMaxHeight());
        c->SetPos(RECT{x + pad.left, inner.top + pad.top, x + pad.left + width + pad.right, inner.top + pad.top + height},
                  false);
        x += width + m_iChildPadding + pad.left + pad.right;
        remaining -= width + m_iChildPadding + pad.right;
    }
}

} // namespace tessaly
