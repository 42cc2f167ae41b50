/*
 * Keeps an ordered list of child controls and gives them their place, paint order, visibility and
 * manager. A change to the list or the spacing asks for an update; the layout then runs through
 * SetPos, which stores the container's rectangle first and derives the children's from it. The
 * plain container lays its children over one another, the vertical and horizontal ones share out
 * the space, and the tab layout shows one page at a time. The optional scroll bar holds the scroll
 * position, and the children's stored rectangles already include that offset.
 */
#include "duilib/UIContainer.h"

#include "duilib/UIManager.h"
#include "duilib/UIRender.h"
#include "win/Window.h"

#include <QPainter>

#include <algorithm>

namespace DuiLib {

namespace {
bool matches(LPCTSTR name, LPCTSTR wanted)
{
    return name && CDuiString(name).CompareNoCase(wanted) == 0;
}
} // namespace

CContainerUI::~CContainerUI()
{
    // The manager must not see half-freed items.
    const std::vector<CControlUI *> items = std::move(m_items);
    m_items.clear();
    // Without m_bAutoDestroy the items belong to someone else and outlive the container. The
    // scroll bar is deleted in either case.
    if (m_bAutoDestroy) {
        for (CControlUI *c : items)
            delete c;
    }
    delete m_pVerticalScrollBar;
}

LPVOID CContainerUI::GetInterface(LPCTSTR name)
{
    return matches(name, L"Container") || matches(name, L"IContainer") ? this : CControlUI::GetInterface(name);
}

CControlUI *CContainerUI::GetItemAt(int index) const
{
    return index >= 0 && index < GetCount() ? m_items[size_t(index)] : nullptr;
}

int CContainerUI::GetItemIndex(CControlUI *control) const
{
    const auto it = std::find(m_items.begin(), m_items.end(), control);
    return it == m_items.end() ? -1 : int(it - m_items.begin());
}

bool CContainerUI::SetItemIndex(CControlUI *control, int index)
{
    const int from = GetItemIndex(control);
    if (from < 0 || index < 0 || index >= GetCount())
        return false;
    // The index is the final position, counted after the item has been taken out: moving A to 2 in
    // A B C D leaves B C D and then gives B C A D.
    m_items.erase(m_items.begin() + from);
    m_items.insert(m_items.begin() + index, control);
    NeedUpdate();
    return true;
}

bool CContainerUI::Add(CControlUI *control)
{
    return AddAt(control, GetCount());
}

bool CContainerUI::AddAt(CControlUI *control, int index)
{
    // An index equal to the count appends. Null, an index out of range or a control already in the
    // list is refused, and the caller then still owns the control.
    if (!control || index < 0 || index > GetCount() || GetItemIndex(control) >= 0)
        return false;
    m_items.insert(m_items.begin() + index, control);
    // Without a manager only the parent is set; initialisation has to wait until SetManager passes
    // a manager down to the items.
    if (m_pManager)
        m_pManager->InitControls(control, this);
    else
        control->SetManager(nullptr, this, false);
    if (!IsVisible())
        control->SetInternVisible(false);
    NeedUpdate();
    return true;
}

bool CContainerUI::Remove(CControlUI *control, bool doNotDestroy)
{
    const int index = GetItemIndex(control);
    if (index < 0)
        return false;
    // The item leaves the list and the manager drops its references before anything is deleted, so
    // neither can reach a dead control.
    m_items.erase(m_items.begin() + index);
    if (m_pManager)
        m_pManager->ReapObjects(control);
    NeedUpdate();
    if (!doNotDestroy && m_bAutoDestroy) {
        // With delayed destruction the manager deletes the control later, which matters when the
        // removal comes from that control's own event handler.
        if (m_pManager && m_bDelayedDestroy)
            m_pManager->AddDelayedCleanup(control);
        else
            delete control;
    } else {
        // The caller keeps the control from here on, so its links to this container and manager
        // are cut.
        control->SetManager(nullptr, nullptr, false);
    }
    return true;
}

bool CContainerUI::RemoveAt(int index, bool doNotDestroy)
{
    CControlUI *c = GetItemAt(index);
    return c && Remove(c, doNotDestroy);
}

void CContainerUI::RemoveAll()
{
    // Goes through the virtual Remove so that a derived class can keep its own records right. An
    // override must really take the item out, or this loop does not end. Starting at the back
    // spares moving the remaining items.
    while (!m_items.empty())
        Remove(m_items.back());
}

void CContainerUI::SetInset(RECT rc)
{
    m_rcInset = rc;
    NeedUpdate();
}

void CContainerUI::SetChildPadding(int padding)
{
    m_iChildPadding = padding;
    NeedUpdate();
}

void CContainerUI::SetManager(CPaintManagerUI *manager, CControlUI *parent, bool init)
{
    for (CControlUI *c : m_items)
        c->SetManager(manager, this, init);
    if (m_pVerticalScrollBar)
        m_pVerticalScrollBar->SetManager(manager, this, init);
    CControlUI::SetManager(manager, parent, init);
}

void CContainerUI::SetVisible(bool visible)
{
    if (m_bVisible == visible)
        return;
    CControlUI::SetVisible(visible);
    // Uses SetInternVisible, not SetVisible, so an item's own visible setting is not overwritten
    // by that of its container.
    for (CControlUI *c : m_items)
        c->SetInternVisible(IsVisible());
}

void CContainerUI::SetInternVisible(bool visible)
{
    CControlUI::SetInternVisible(visible);
    for (CControlUI *c : m_items)
        c->SetInternVisible(IsVisible());
}

RECT CContainerUI::innerRect() const
{
    RECT rc = m_rcItem;
    rc.left += m_rcInset.left;
    rc.top += m_rcInset.top;
    rc.right -= m_rcInset.right;
    rc.bottom -= m_rcInset.bottom;
    return rc;
}

void CContainerUI::setFloatPos(CControlUI *control)
{
    // "pos" is relative to the container's top left; the size is the control's fixed one, which
    // "pos" sets and a fixed width or height changes.
    RECT target = control->GetFloatPos();
    if (control->GetFixedWidth() > 0)
        target.right = target.left + control->GetFixedWidth();
    if (control->GetFixedHeight() > 0)
        target.bottom = target.top + control->GetFixedHeight();
    // Offset from the outer corner, so the inset does not apply. A "pos" of 10,10,60,40 with a
    // fixed width of 80 in a container at 100,200 becomes 110,210,190,240.
    OffsetRect(&target, m_rcItem.left, m_rcItem.top);
    control->SetPos(target, false);
}

void CContainerUI::SetPos(RECT rc, bool needInvalidate)
{
    CControlUI::SetPos(rc, needInvalidate);
    // Read after the base call, which stores the new m_rcItem. Visible items that do not float all
    // get this same area less their padding; hidden ones keep their old rectangle until a layout
    // finds them visible.
    const RECT inner = innerRect();
    for (CControlUI *c : m_items) {
        if (!c->IsVisible())
            continue;
        if (c->IsFloat()) {
            setFloatPos(c);
            continue;
        }
        const RECT pad = c->GetPadding();
        c->SetPos(RECT{inner.left + pad.left, inner.top + pad.top, inner.right - pad.right, inner.bottom - pad.bottom},
                  false);
    }
}

void CContainerUI::SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue)
{
    const QString name = QString::fromWCharArray(pstrName ? pstrName : L"");
    const QString value = QString::fromWCharArray(pstrValue ? pstrValue : L"");
    // "vscrollbarstyle" reaches the bar only if "vscrollbar" has created it before. Otherwise the
    // text is kept as the image that DoPaint draws when items reach past the bottom.
    if (name == QLatin1String("inset"))
        SetInset(parseRect(value));
    else if (name == QLatin1String("childpadding"))
        SetChildPadding(value.toInt());
    else if (name == QLatin1String("vscrollbar"))
        EnableScrollBar(value == QLatin1String("true"), false);
    else if (name == QLatin1String("vscrollbarstyle") && m_pVerticalScrollBar)
        m_pVerticalScrollBar->ApplyAttributeList(pstrValue);
    else if (name == QLatin1String("vscrollbarstyle") || name == QLatin1String("vscrollbarimage"))
        m_sVScrollImage = pstrValue;
    else
        CControlUI::SetAttribute(pstrName, pstrValue);
}

CControlUI *CContainerUI::FindControl(FINDCONTROLPROC proc, LPVOID data, UINT flags)
{
    // Each of these tests rules out the whole subtree, not just the container. For a hit test,
    // data must point to a POINT.
    if ((flags & UIFIND_VISIBLE) && !IsVisible())
        return nullptr;
    if ((flags & UIFIND_ENABLED) && !IsEnabled())
        return nullptr;
    if ((flags & UIFIND_HITTEST) && !PtInRect(&m_rcItem, *static_cast<const POINT *>(data)))
        return nullptr;
    if (flags & UIFIND_ME_FIRST) {
        if (CControlUI *c = CControlUI::FindControl(proc, data, flags))
            return c;
    }
    // The bar lies over the items' right edge.
    if (m_pVerticalScrollBar)
        if (CControlUI *c = m_pVerticalScrollBar->FindControl(proc, data, flags))
            return c;
    // The item painted last is on top.
    if (flags & UIFIND_TOP_FIRST) {
        for (auto it = m_items.rbegin(); it != m_items.rend(); ++it)
            if (CControlUI *c = (*it)->FindControl(proc, data, flags))
                return c;
    } else {
        for (CControlUI *item : m_items)
            if (CControlUI *c = item->FindControl(proc, data, flags))
                return c;
    }
    // With UIFIND_ME_FIRST the container has already been asked above, so it is not asked twice.
    return (flags & UIFIND_ME_FIRST) ? nullptr : CControlUI::FindControl(proc, data, flags);
}

void CContainerUI::DoPaint(HDC hDC, const RECT &rcPaint)
{
    RECT clip;
    if (!IntersectRect(&clip, &rcPaint, &m_rcItem))
        return;
    CControlUI::DoPaint(hDC, rcPaint);
    if (m_pVerticalScrollBar) {
        // Items scrolled partly out are cut at the view's edges.
        RECT view = scrollViewRect();
        RECT itemClip;
        if (IntersectRect(&itemClip, &clip, &view)) {
            // The clip is needed because an item scrolled halfway out still paints its full
            // rectangle. IntersectClip keeps any outer clip in force, and the restore has to come
            // before the bar, which lies outside the view.
            QPainter *p = painterOfDC(hDC);
            if (p) {
                p->save();
                p->setClipRect(QRect(itemClip.left, itemClip.top, itemClip.right - itemClip.left,
                                     itemClip.bottom - itemClip.top),
                               Qt::IntersectClip);
            }
            for (CControlUI *c : m_items) {
                if (c->IsVisible())
                    c->DoPaint(hDC, itemClip);
            }
            if (p)
                p->restore();
        }
        if (m_pVerticalScrollBar->IsVisible())
            m_pVerticalScrollBar->DoPaint(hDC, clip);
        return;
    }
    for (CControlUI *c : m_items) {
        if (c->IsVisible())
            c->DoPaint(hDC, clip);
    }
    // Items reaching past the bottom: the scroll bar image on the right edge.
    if (!m_sVScrollImage.IsEmpty() && !m_items.empty() && m_items.back()->GetPos().bottom > m_rcItem.bottom)
        CRenderEngine::DrawImageString(hDC, m_pManager,
                                       RECT{m_rcItem.right - 8, m_rcItem.top, m_rcItem.right, m_rcItem.bottom}, clip,
                                       m_sVScrollImage);
}

void CContainerUI::DoEvent(TEventUI &event)
{
    if (event.Type == UIEVENT_SCROLLWHEEL && m_pVerticalScrollBar && m_pVerticalScrollBar->IsVisible() &&
        m_pVerticalScrollBar->IsEnabled()) {
        if (LOWORD(event.wParam) == 0) // SB_LINEUP
            LineUp();
        else
            LineDown();
        // The wheel is used up here even at the end of the range, where the position no longer
        // changes.
        return;
    }
    CControlUI::DoEvent(event);
}

void CContainerUI::EnableScrollBar(bool enableVertical, bool)
{
    if (enableVertical == (m_pVerticalScrollBar != nullptr))
        return;
    if (enableVertical) {
        m_pVerticalScrollBar = new CScrollBarUI;
        m_pVerticalScrollBar->SetOwner(this);
        // The bar starts hidden; processScrollBar shows it once a layout finds too much content.
        m_pVerticalScrollBar->SetInternVisible(false);
        m_pVerticalScrollBar->SetManager(m_pManager, this, m_pManager != nullptr);
    } else {
        if (m_pManager)
            m_pManager->ReapObjects(m_pVerticalScrollBar);
        delete m_pVerticalScrollBar;
        m_pVerticalScrollBar = nullptr;
    }
    NeedUpdate();
}

SIZE CContainerUI::GetScrollPos() const
{
    return SIZE{0, m_pVerticalScrollBar ? m_pVerticalScrollBar->GetScrollPos() : 0};
}

SIZE CContainerUI::GetScrollRange() const
{
    return SIZE{0, m_pVerticalScrollBar ? m_pVerticalScrollBar->GetScrollRange() : 0};
}

void CContainerUI::SetScrollPos(SIZE szPos)
{
    if (!m_pVerticalScrollBar)
        return;
    const int old = m_pVerticalScrollBar->GetScrollPos();
    m_pVerticalScrollBar->SetScrollPos(szPos.cy);
    // Items move by what the bar accepted, not by what was asked: if it goes from 90 to 100 on a
    // request for 120, they move up by 10. This shifts the existing rectangles without a new
    // layout, and floating items stay put.
    const int dy = m_pVerticalScrollBar->GetScrollPos() - old;
    if (dy == 0)
        return;
    for (CControlUI *c : m_items) {
        if (!c->IsVisible() || c->IsFloat())
            continue;
        RECT rc = c->GetPos();
        OffsetRect(&rc, 0, -dy);
        c->SetPos(rc, false);
    }
    Invalidate();
}

void CContainerUI::LineUp()
{
    if (m_pVerticalScrollBar)
        SetScrollPos(SIZE{0, GetScrollPos().cy - m_pVerticalScrollBar->GetLineSize()});
}

void CContainerUI::LineDown()
{
    if (m_pVerticalScrollBar)
        SetScrollPos(SIZE{0, GetScrollPos().cy + m_pVerticalScrollBar->GetLineSize()});
}

void CContainerUI::PageUp()
{
    const RECT inner = innerRect();
    SetScrollPos(SIZE{0, GetScrollPos().cy - qMax(0, int(inner.bottom - inner.top))});
}

void CContainerUI::PageDown()
{
    const RECT inner = innerRect();
    SetScrollPos(SIZE{0, GetScrollPos().cy + qMax(0, int(inner.bottom - inner.top))});
}

RECT CContainerUI::scrollViewRect() const
{
    RECT rc = innerRect();
    if (m_pVerticalScrollBar && m_pVerticalScrollBar->IsVisible())
        rc.right -= m_pVerticalScrollBar->GetFixedWidth();
    return rc;
}

bool CContainerUI::processScrollBar(int contentHeight)
{
    if (!m_pVerticalScrollBar)
        return false;
    const RECT inner = innerRect();
    // The range is the height that does not fit: 500 of content in 300 gives 200, while 300 or
    // less gives 0 and hides the bar.
    const int range = qMax(0, contentHeight - int(inner.bottom - inner.top));
    const bool wasShown = m_pVerticalScrollBar->IsVisible();
    const int oldPos = m_pVerticalScrollBar->GetScrollPos();
    m_pVerticalScrollBar->SetScrollRange(range);
    // Shown and hidden here, not through SetVisible: the layout that asks is already running.
    m_pVerticalScrollBar->SetInternVisible(range > 0);
    const int width = m_pVerticalScrollBar->GetFixedWidth();
    m_pVerticalScrollBar->SetPos(RECT{m_rcItem.right - width, m_rcItem.top, m_rcItem.right, m_rcItem.bottom}, false);
    // True means the items were placed for the wrong width or offset, since the bar came, went or
    // had its position pulled in by a new range. The caller must then lay them out again.
    return wasShown != m_pVerticalScrollBar->IsVisible() || oldPos != m_pVerticalScrollBar->GetScrollPos();
}

LPVOID CVerticalLayoutUI::GetInterface(LPCTSTR name)
{
    return matches(name, L"VerticalLayout") ? this : CContainerUI::GetInterface(name);
}

void CVerticalLayoutUI::SetPos(RECT rc, bool needInvalidate)
{
    // Skips CContainerUI::SetPos, which would place the items on top of one another first.
    CControlUI::SetPos(rc, needInvalidate);
    if (!m_pVerticalScrollBar) {
        layoutItems(innerRect(), 0);
        return;
    }
    // Twice at most: showing or hiding the bar narrows or widens the items once.
    for (int pass = 0; pass < 2; ++pass) {
        const int content = layoutItems(scrollViewRect(), m_pVerticalScrollBar->GetScrollPos());
        if (!processScrollBar(content))
            break;
    }
}

int CVerticalLayoutUI::layoutItems(const RECT &inner, int scrollY)
{
    const int available = inner.bottom - inner.top;
    const int width = inner.right - inner.left;
    // The first loop measures, the second places. An estimated height of 0 marks an item that
    // stretches: in 300 pixels, items of 50, 0 and 0 with a child padding of 10 use 70, so both
    // stretching ones get 115 and lie at 60 to 175 and 185 to 300. Limits are applied to the share
    // afterwards, without sharing out the difference.
    int fixedTotal = 0;
    int adjustables = 0;
    int visible = 0;
    for (CControlUI *c : m_items) {
        if (!c->IsVisible() || c->IsFloat())
            continue;
        ++visible;
        const RECT pad = c->GetPadding();
        const SIZE sz = c->EstimateSize(SIZE{width, available});
        if (sz.cy == 0)
            ++adjustables;
        else
            fixedTotal += qBound(c->GetMinHeight(), int(sz.cy), c->GetMaxHeight());
        fixedTotal += pad.top + pad.bottom;
    }
    fixedTotal += qMax(0, visible - 1) * m_iChildPadding;
    const int share = adjustables > 0 ? qMax(0, available - fixedTotal) / adjustables : 0;
    int y = inner.top - scrollY;
    bool placed = false;
    for (CControlUI *c : m_items) {
        if (!c->IsVisible())
            continue;
        if (c->IsFloat()) {
            setFloatPos(c);
            continue;
        }
        const RECT pad = c->GetPadding();
        const SIZE sz = c->EstimateSize(SIZE{width, available});
        const int h = sz.cy == 0 ? qBound(c->GetMinHeight(), share, c->GetMaxHeight())
                                 : qBound(c->GetMinHeight(), int(sz.cy), c->GetMaxHeight());
        int w = sz.cx == 0 ? width - pad.left - pad.right : qBound(c->GetMinWidth(), int(sz.cx), c->GetMaxWidth());
        w = qMin(w, qMax(0, width - int(pad.left) - int(pad.right)));
        y += pad.top;
        c->SetPos(RECT{inner.left + pad.left, y, inner.left + pad.left + w, y + h}, false);
        y += h + pad.bottom + m_iChildPadding;
        placed = true;
    }
    // The content height, without the gap added after the last item. Adding scrollY back makes it
    // independent of the scroll position, so the range does not change while scrolling; with
    // nothing placed it is 0.
    return (placed ? y - m_iChildPadding : y) + scrollY - int(inner.top);
}

LPVOID CHorizontalLayoutUI::GetInterface(LPCTSTR name)
{
    return matches(name, L"HorizontalLayout") ? this : CContainerUI::GetInterface(name);
}

void CHorizontalLayoutUI::SetPos(RECT rc, bool needInvalidate)
{
    CControlUI::SetPos(rc, needInvalidate);
    const RECT inner = innerRect();
    const int available = inner.right - inner.left;
    const int height = inner.bottom - inner.top;
    // The same two steps along the width: in 400 pixels, an 80 wide button, a stretching item and
    // another such button with a child padding of 5 leave the middle one 230.
    int fixedTotal = 0;
    int adjustables = 0;
    int visible = 0;
    for (CControlUI *c : m_items) {
        if (!c->IsVisible() || c->IsFloat())
            continue;
        ++visible;
        const RECT pad = c->GetPadding();
        const SIZE sz = c->EstimateSize(SIZE{available, height});
        if (sz.cx == 0)
            ++adjustables;
        else
            fixedTotal += qBound(c->GetMinWidth(), int(sz.cx), c->GetMaxWidth());
        fixedTotal += pad.left + pad.right;
    }
    fixedTotal += qMax(0, visible - 1) * m_iChildPadding;
    const int share = adjustables > 0 ? qMax(0, available - fixedTotal) / adjustables : 0;
    int x = inner.left;
    for (CControlUI *c : m_items) {
        if (!c->IsVisible())
            continue;
        if (c->IsFloat()) {
            setFloatPos(c);
            continue;
        }
        const RECT pad = c->GetPadding();
        const SIZE sz = c->EstimateSize(SIZE{available, height});
        const int w = sz.cx == 0 ? qBound(c->GetMinWidth(), share, c->GetMaxWidth())
                                 : qBound(c->GetMinWidth(), int(sz.cx), c->GetMaxWidth());
        int h = sz.cy == 0 ? height - pad.top - pad.bottom : qBound(c->GetMinHeight(), int(sz.cy), c->GetMaxHeight());
        // Capped to the room inside the padding, so the centring below never starts above it. A
        // height of 24 in 40 without padding begins 8 down.
        h = qMin(h, qMax(0, height - int(pad.top) - int(pad.bottom)));
        x += pad.left;
        // A fixed height is centred, as the kit places buttons in a bar.
        const int top = sz.cy == 0 ? inner.top + pad.top : inner.top + pad.top + (height - pad.top - pad.bottom - h) / 2;
        c->SetPos(RECT{x, top, x + w, top + h}, false);
        x += w + pad.right + m_iChildPadding;
    }
}

LPVOID CTabLayoutUI::GetInterface(LPCTSTR name)
{
    return matches(name, L"TabLayout") ? this : CContainerUI::GetInterface(name);
}

bool CTabLayoutUI::Add(CControlUI *control)
{
    return AddAt(control, GetCount());
}

bool CTabLayoutUI::AddAt(CControlUI *control, int index)
{
    if (!CContainerUI::AddAt(control, index))
        return false;
    // The first visible page becomes the current one. Later pages are hidden, and one inserted at
    // or before the current page moves its index up: current 1, insert at 0, current 2.
    if (m_iCurSel == -1 && control->IsVisible()) {
        m_iCurSel = GetItemIndex(control);
    } else {
        if (index <= m_iCurSel)
            ++m_iCurSel;
        control->SetVisible(false);
    }
    return true;
}

bool CTabLayoutUI::Remove(CControlUI *control, bool doNotDestroy)
{
    const int index = GetItemIndex(control);
    if (index < 0)
        return false;
    const bool wasCurrent = index == m_iCurSel;
    if (!CContainerUI::Remove(control, doNotDestroy))
        return false;
    if (wasCurrent) {
        // Reset first, or SelectItem would return early: after page 1 of three is removed, its
        // successor has index 1 too and would stay hidden. Removing the last page selects the new
        // last one.
        m_iCurSel = -1;
        if (GetCount() > 0)
            SelectItem(qMin(index, GetCount() - 1));
    } else if (index < m_iCurSel) {
        --m_iCurSel;
    }
    return true;
}

void CTabLayoutUI::RemoveAll()
{
    // With no current page, Remove has no neighbour to select, so emptying the tab sends no
    // "tabselect".
    m_iCurSel = -1;
    CContainerUI::RemoveAll();
}

bool CTabLayoutUI::SelectItem(int index)
{
    if (index < 0 || index >= GetCount())
        return false;
    if (index == m_iCurSel)
        return true;
    const int old = m_iCurSel;
    m_iCurSel = index;
    for (int i = 0; i < GetCount(); ++i)
        GetItemAt(i)->SetVisible(i == index);
    // Hidden pages are skipped by the layout, so the page just shown needs a fresh one.
    NeedParentUpdate();
    if (m_pManager)
        m_pManager->SendNotify(this, L"tabselect", WPARAM(index), LPARAM(old));
    return true;
}

void CTabLayoutUI::SetPos(RECT rc, bool needInvalidate)
{
    CContainerUI::SetPos(rc, needInvalidate);
}

void CTabLayoutUI::SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue)
{
    // The page must already have been added, as an index out of range is ignored. Text that is not
    // a number counts as 0.
    if (pstrName && CDuiString(pstrName) == L"selectedid")
        SelectItem(QString::fromWCharArray(pstrValue ? pstrValue : L"").toInt());
    else
        CContainerUI::SetAttribute(pstrName, pstrValue);
}

} // namespace DuiLib
