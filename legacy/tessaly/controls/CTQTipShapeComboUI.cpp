/*
 * Draws a picker and its entries and keeps two records of the choice in step: a flag in the entry
 * and the current index in the picker. A click runs the entry's select(), which calls the picker's
 * selectItem(); that clears the old entry, stores the new index and sends the notice. The two
 * methods call each other, so both store their state before the call, and the call back then
 * returns at once. The open list is a separate window, which Activate() creates.
 */
#include "controls/CTQTipShapeComboUI.h"

#include "controls/CTQTipShapeComboWnd.h"
#include "controls/ControlHelpers.h"

#include "duilib/UIManager.h"
#include "duilib/UIRender.h"

#include <cwchar>

namespace tessaly {

using namespace DuiLib;

namespace {

QString text(LPCTSTR v)
{
    return QString::fromWCharArray(v ? v : L"");
}

} // namespace

// ---- entry

LPVOID CTQShapeElementUI::GetInterface(LPCTSTR name)
{
    // Answers to this one name alone; the names of its base classes give null here.
    return name && std::wcscmp(name, L"TQShapeElement") == 0 ? this : nullptr;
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

// Returns false only for a disabled entry; asking for the state the entry already has counts as
// success and repaints nothing.
bool CTQShapeElementUI::select(bool selected)
{
    if (!IsEnabled())
        return false;
    if (selected == m_bSelected)
        return true;
    // Set before the owner is called: selectItem() calls select(true) on this same entry, and the
    // test above then ends the round trip.
    m_bSelected = selected;
    if (selected && owner())
        owner()->selectItem(index());
    Invalidate();
    return true;
}

void CTQShapeElementUI::DoEvent(TEventUI &event)
{
    const bool mouse = event.Type > UIEVENT__MOUSEBEGIN && event.Type < UIEVENT__MOUSEEND;
    // With the mouse switched off for this entry, mouse events skip the switch and go on through
    // passOn(); other events still reach the switch.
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
                // The click is told before the selection, so a listener gets "itemclick" ahead of
                // the picker's "itemselect". A click on the entry already selected sends only the
                // first.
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
    passOn(event);
}

// Selection wins over hover because it is tested last. The shape is centred: in an entry 40 wide
// whose left is 10, a shape 20 wide starts at 10 + (40 - 20) / 2 = 20.
void CTQShapeElementUI::PaintBkColor(HDC hDC)
{
    if (!owner())
        return;
    DWORD color = m_dwBackColor;
    if (m_uState & UISTATE_HOT)
        color = owner()->hotItemColor();
    if (m_bSelected)
        color = owner()->selectedItemColor();
    fillColor(hDC, m_rcItem, color);
    // Colour 0 means an entry without a shape: only its background is painted.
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

CTQDropEntryUI *CTQTipShapeComboUI::asEntry(CControlUI *c) const
{
    // The void pointer was made from a CTQShapeElementUI, so it is cast back to exactly that type
    // before it converts to the base.
    return c ? static_cast<CTQShapeElementUI *>(c->GetInterface(L"TQShapeElement")) : nullptr;
}

CTQShapeElementUI *CTQTipShapeComboUI::entryAt(int index) const
{
    return static_cast<CTQShapeElementUI *>(asEntry(GetItemAt(index)));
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
    // All colours share one parse: the chain finds the member to fill, and null means the name is
    // no colour and the other names are tried.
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
        // Read as a padding, whose left and top then serve as the box's width and height.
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
    // The base takes the control first, since takeSelected() needs the entry's index in the list.
    if (!CTQDropListUI::Add(control))
        return false;
    takeSelected(control);
    return true;
}

bool CTQTipShapeComboUI::AddAt(CControlUI *control, int index)
{
    if (!CTQDropListUI::AddAt(control, index))
        return false;
    takeSelected(control);
    return true;
}

void CTQTipShapeComboUI::takeSelected(CControlUI *control)
{
    // The skin builder sets an entry's attributes before the entry joins its picker, so a
    // "selected" entry could not select itself there: the picker takes it as it arrives.
    auto *entry = static_cast<CTQShapeElementUI *>(asEntry(control));
    if (entry && entry->isSelected())
        selectItem(entry->index());
}

// An index past the end is pulled back to the last entry: with 5 entries, 9 becomes 4. Asking for
// the current index succeeds without a notice.
bool CTQTipShapeComboUI::selectItem(int index)
{
    if (index == m_iCurSel)
        return true;
    if (index < 0 || GetCount() == 0)
        return false;
    if (index >= GetCount())
        index = GetCount() - 1;
    CTQShapeElementUI *entry = entryAt(index);
    // Refused before the old entry is touched, so a hidden or disabled target leaves the selection
    // as it was.
    if (!entry || !entry->IsVisible() || !entry->IsEnabled())
        return false;
    const int previous = m_iCurSel;
    if (CTQShapeElementUI *old = entryAt(m_iCurSel); old && old->IsEnabled() && old->isSelected())
        old->select(false);
    // Stored before select(true), which calls back here with this index and must find it current;
    // otherwise the two would run the change twice.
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
    auto *window = new CTQTipShapeComboWnd([this] { dropDownClosed(); });
    m_pWindow = window;
    if (!window->Init(this))
        m_pWindow = nullptr; // a window that failed in its creation took the object with it
    Invalidate();
    return true;
}

void CTQTipShapeComboUI::DoEvent(TEventUI &event)
{
    // What the shared handling leaves over goes straight to CControlUI, past the container's own
    // DoEvent().
    if (!handleCommonEvent(event))
        CControlUI::DoEvent(event);
}

void CTQTipShapeComboUI::PaintBkColor(HDC hDC)
{
    // Pushed is tested before hot, as a pressed picker can be both. In the normal state nothing is
    // filled.
    if (m_uState & UISTATE_PUSHED)
        fillColor(hDC, m_rcItem, m_dwPushedBkColor);
    else if (m_uState & UISTATE_HOT)
        fillColor(hDC, m_rcItem, m_dwBackColor);
}

void CTQTipShapeComboUI::PaintBkImage(HDC hDC)
{
    // A reference to the member, not a copy: emptying it after a failed draw stops later paints
    // from trying the same image again.
    CDuiString &image = IsEnabled() ? m_sBkImage : m_sDisabledImage;
    if (!image.IsEmpty() && !DrawImage(hDC, image))
        image.Empty();
}

void CTQTipShapeComboUI::PaintBorder(HDC hDC)
{
    // Colour 0 stands for no border, which is also the result in the normal state.
    const DWORD color = (m_uState & UISTATE_PUSHED) ? m_dwPushedBorderColor : (m_uState & UISTATE_HOT) ? m_dwBorderColor : 0;
    if (color && m_nBorderSize > 0)
        CRenderEngine::DrawRect(hDC, m_rcItem, m_nBorderSize, color);
}

} // namespace tessaly
