#include "duilib/UICombo.h"

#include "duilib/UIManager.h"
#include "duilib/UIRender.h"
#include "duilib/WinImplBase.h"
#include "win/Monitor.h"

#include <QWidget>

namespace DuiLib {

// The drop-down window of one combo.
class CComboWnd : public CWindowWnd, public INotifyUI
{
public:
    explicit CComboWnd(CComboUI *owner) : m_pOwner(owner) {}

    void open()
    {
        CPaintManagerUI *ownerManager = m_pOwner->GetManager();
        const HWND ownerWindow = ownerManager->GetPaintWindow();
        RECT rc = m_pOwner->GetPos();
        POINT topLeft{rc.left, rc.bottom};
        ::ClientToScreen(ownerWindow, &topLeft);
        int height = 2;
        for (int i = 0; i < m_pOwner->GetCount(); ++i)
            height += m_pOwner->GetItemAt(i)->EstimateSize(SIZE{0, 0}).cy;
        height = qMin(height, m_pOwner->dropHeight());
        const int width = rc.right - rc.left;
        int y = topLeft.y;
        RECT work;
        if (SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0)) {
            if (y + height > work.bottom) {
                POINT top{rc.left, rc.top};
                ::ClientToScreen(ownerWindow, &top);
                y = top.y - height; // above the combo
            }
        }
        Create(ownerWindow, nullptr, WS_POPUP, DWORD(win32::WS_EX_TOOLWINDOW), topLeft.x, y, width, height);
        ShowWindow(true, true);
    }

    void Notify(TNotifyUI &msg) override
    {
        (void)msg;
    }

    CPaintManagerUI &manager() { return m_pm; }

protected:
    LPCTSTR GetWindowClassName() const override { return L"ComboWnd"; }
    UINT GetClassStyle() const override { return CS_DROPSHADOW; }

    LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override
    {
        if (uMsg == WM_CREATE) {
            m_pm.Init(m_hWnd);
            m_pLayout = new CVerticalLayoutUI; // the manager owns the tree
            m_pLayout->SetInset(RECT{1, 1, 1, 1});
            m_pLayout->SetBkColor(0xFFFFFFFF);
            m_pLayout->SetBorderColor(0xFF666666);
            m_pLayout->SetBorderSize(1);
            m_pLayout->SetAutoDestroy(false);
            // The combo's items move into the drop-down while it is open.
            while (m_pOwner->GetCount() > 0) {
                CControlUI *item = m_pOwner->GetItemAt(0);
                m_pOwner->CContainerUI::Remove(item, true);
                m_pLayout->Add(item);
            }
            m_pOwner->m_bItemsAway = true;
            m_pm.AttachDialog(m_pLayout);
            m_pm.AddNotifier(this);
            return 0;
        }
        if (uMsg == WM_KILLFOCUS && HWND(wParam) != m_hWnd) {
            Close();
            return 0;
        }
        if (uMsg == WM_KEYDOWN && wParam == VK_ESCAPE) {
            Close();
            return 0;
        }
        if (uMsg == WM_CLOSE) {
            giveBack();
            return DefWindowProcW(m_hWnd, uMsg, wParam, lParam);
        }
        LRESULT lRes = 0;
        if (m_pm.MessageHandler(uMsg, wParam, lParam, lRes))
            return lRes;
        return CWindowWnd::HandleMessage(uMsg, wParam, lParam);
    }

    void OnFinalMessage(HWND) override
    {
        giveBack();
        if (m_pOwner)
            m_pOwner->dropDownClosed();
        delete this;
    }

private:
    // The items go back to the combo, in their order.
    void giveBack()
    {
        if (!m_pLayout || !m_pOwner || !m_pOwner->m_bItemsAway)
            return;
        m_pOwner->m_bItemsAway = false;
        while (m_pLayout->GetCount() > 0) {
            CControlUI *item = m_pLayout->GetItemAt(0);
            m_pLayout->Remove(item, true);
            m_pOwner->CContainerUI::Add(item);
        }
    }

    CComboUI *m_pOwner;
    CPaintManagerUI m_pm;
    CVerticalLayoutUI *m_pLayout = nullptr;

    friend class CComboUI;
};

LPVOID CListLabelElementUI::GetInterface(LPCTSTR name)
{
    return name && (CDuiString(name).CompareNoCase(L"ListLabelElement") == 0 || CDuiString(name).CompareNoCase(L"ListItem") == 0)
               ? this
               : CControlUI::GetInterface(name);
}

SIZE CListLabelElementUI::EstimateSize(SIZE)
{
    return SIZE{m_cxyFixed.cx, m_cxyFixed.cy > 0 ? m_cxyFixed.cy : 22};
}

bool CListLabelElementUI::Activate()
{
    if (!CControlUI::Activate())
        return false;
    if (m_pOwner) {
        CComboUI *owner = m_pOwner;
        int index = -1;
        // The item's place in the combo's order, wherever it lives now.
        if (auto *parent = static_cast<CContainerUI *>(GetParent() ? GetParent()->GetInterface(L"IContainer") : nullptr))
            index = parent->GetItemIndex(this);
        owner->SelectItem(index, true, true);
        owner->closeDropDown();
    }
    return true;
}

void CListLabelElementUI::DoEvent(TEventUI &event)
{
    switch (event.Type) {
    case UIEVENT_BUTTONUP:
        if (PtInRect(&m_rcItem, event.ptMouse))
            Activate(); // the drop-down closes after this message
        return;
    case UIEVENT_BUTTONDOWN:
        return;
    case UIEVENT_MOUSEENTER:
        m_bHot = true;
        Invalidate();
        return;
    case UIEVENT_MOUSELEAVE:
        m_bHot = false;
        Invalidate();
        return;
    default:
        CControlUI::DoEvent(event);
    }
}

void CListLabelElementUI::PaintStatusImage(HDC hDC)
{
    if (!m_pOwner)
        return;
    if (m_bSelected)
        CRenderEngine::DrawColor(hDC, m_rcItem, m_pOwner->selectedItemBkColor());
    else if (m_bHot)
        CRenderEngine::DrawColor(hDC, m_rcItem, m_pOwner->hotItemBkColor());
}

void CListLabelElementUI::PaintText(HDC hDC)
{
    DrawItemText(hDC, m_rcItem);
}

void CListLabelElementUI::DrawItemText(HDC hDC, const RECT &rcItem)
{
    if (!m_pManager)
        return;
    RECT rc = rcItem;
    const RECT pad = m_pOwner ? m_pOwner->itemTextPadding() : RECT{};
    rc.left += pad.left;
    rc.right -= pad.right;
    CRenderEngine::DrawText(hDC, m_pManager, rc, m_sText, m_pManager->GetDefaultFontColor(), -1, DT_SINGLELINE | DT_VCENTER);
}

CComboUI::CComboUI() = default;

CComboUI::~CComboUI()
{
    if (m_pWindow) {
        CComboWnd *w = m_pWindow;
        m_pWindow = nullptr;
        w->m_pOwner = nullptr;
        // The items in the drop-down are still this combo's: take them back before it goes.
        if (m_bItemsAway && w->m_pLayout) {
            while (w->m_pLayout->GetCount() > 0) {
                CControlUI *item = w->m_pLayout->GetItemAt(0);
                w->m_pLayout->Remove(item, true);
                m_items.push_back(item);
            }
            m_bItemsAway = false;
        }
        ::DestroyWindow(w->GetHWND());
    }
}

LPVOID CComboUI::GetInterface(LPCTSTR name)
{
    return name && CDuiString(name).CompareNoCase(L"Combo") == 0 ? this : CContainerUI::GetInterface(name);
}

bool CComboUI::Add(CControlUI *control)
{
    return AddAt(control, GetCount());
}

bool CComboUI::AddAt(CControlUI *control, int index)
{
    auto *item = control ? static_cast<CListLabelElementUI *>(control->GetInterface(L"ListLabelElement")) : nullptr;
    if (item)
        item->SetOwner(this);
    return CContainerUI::AddAt(control, index);
}

bool CComboUI::Remove(CControlUI *control, bool doNotDestroy)
{
    const int index = GetItemIndex(control);
    if (!CContainerUI::Remove(control, doNotDestroy))
        return false;
    if (index == m_iCurSel)
        m_iCurSel = -1;
    else if (index < m_iCurSel)
        --m_iCurSel;
    return true;
}

void CComboUI::RemoveAll()
{
    m_iCurSel = -1;
    CContainerUI::RemoveAll();
}

CControlUI *CComboUI::GetSelectedItem() const
{
    CControlUI *c = GetItemAt(m_iCurSel);
    if (!c && m_pWindow && m_pWindow->m_pLayout)
        c = m_pWindow->m_pLayout->GetItemAt(m_iCurSel);
    return c;
}

CDuiString CComboUI::GetText() const
{
    CControlUI *c = GetSelectedItem();
    return c ? c->GetText() : CDuiString();
}

bool CComboUI::SelectItem(int index, bool, bool triggerEvent)
{
    CContainerUI *holder = m_bItemsAway && m_pWindow ? static_cast<CContainerUI *>(m_pWindow->m_pLayout) : this;
    if (index < -1 || index >= holder->GetCount())
        return false;
    const int old = m_iCurSel;
    if (old == index)
        return true;
    if (auto *prev = holder->GetItemAt(old) ? static_cast<CListLabelElementUI *>(holder->GetItemAt(old)->GetInterface(L"ListLabelElement")) : nullptr)
        prev->Select(false);
    m_iCurSel = index;
    if (auto *now = holder->GetItemAt(index) ? static_cast<CListLabelElementUI *>(holder->GetItemAt(index)->GetInterface(L"ListLabelElement")) : nullptr)
        now->Select(true);
    Invalidate();
    if (triggerEvent && m_pManager)
        m_pManager->SendNotify(this, L"itemselect", WPARAM(index), LPARAM(old));
    return true;
}

bool CComboUI::Activate()
{
    if (!CControlUI::Activate() || m_pWindow)
        return false;
    m_pWindow = new CComboWnd(this); // deletes itself in its final message
    m_pWindow->open();
    if (m_pManager)
        m_pManager->SendNotify(this, L"dropdown");
    Invalidate();
    return true;
}

HWND CComboUI::dropDownWindow() const
{
    return m_pWindow ? m_pWindow->GetHWND() : 0;
}

void CComboUI::closeDropDown()
{
    if (m_pWindow)
        m_pWindow->Close();
}

void CComboUI::dropDownClosed()
{
    m_pWindow = nullptr;
    Invalidate();
}

void CComboUI::DoEvent(TEventUI &event)
{
    switch (event.Type) {
    case UIEVENT_BUTTONDOWN:
        return;
    case UIEVENT_BUTTONUP:
        if (PtInRect(&m_rcItem, event.ptMouse) && IsEnabled())
            Activate();
        return;
    case UIEVENT_SCROLLWHEEL:
        SelectItem(qBound(0, m_iCurSel + (event.wParam ? 1 : -1), GetCount() - 1));
        return;
    default:
        CContainerUI::DoEvent(event);
    }
}

void CComboUI::SetPos(RECT rc, bool needInvalidate)
{
    // The items are laid out by the drop-down, never inside the combo.
    CControlUI::SetPos(rc, needInvalidate);
    for (CControlUI *c : m_items)
        c->SetPos(RECT{}, false);
}

void CComboUI::DoPaint(HDC hDC, const RECT &rcPaint)
{
    CControlUI::DoPaint(hDC, rcPaint);
    if (!m_sNormalImage.IsEmpty())
        DrawImage(hDC, m_sNormalImage);
    RECT rc = m_rcItem;
    rc.left += m_rcItemTextPadding.left;
    rc.right -= m_rcItemTextPadding.right + 16;
    if (m_pManager)
        CRenderEngine::DrawText(hDC, m_pManager, rc, GetText(), m_dwTextColor ? m_dwTextColor : m_pManager->GetDefaultFontColor(),
                                -1, DT_SINGLELINE | DT_VCENTER);
}

void CComboUI::SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue)
{
    const QString name = QString::fromWCharArray(pstrName ? pstrName : L"");
    const QString value = QString::fromWCharArray(pstrValue ? pstrValue : L"");
    if (name == QLatin1String("dropboxsize"))
        m_iDropHeight = qMax(10, parseSize(value).cy);
    else if (name == QLatin1String("itemselectedbkcolor"))
        m_dwSelectedBkColor = parseColor(value);
    else if (name == QLatin1String("itemhotbkcolor"))
        m_dwHotBkColor = parseColor(value);
    else if (name == QLatin1String("itemtextpadding"))
        m_rcItemTextPadding = parseRect(value);
    else if (name == QLatin1String("normalimage"))
        m_sNormalImage = pstrValue;
    else if (name == QLatin1String("textcolor"))
        m_dwTextColor = parseColor(value);
    else
        CContainerUI::SetAttribute(pstrName, pstrValue);
}

} // namespace DuiLib
