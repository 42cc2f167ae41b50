/*
 * Implements a drop-down of text entries and the button-like combo that owns them. A press on an
 * entry runs through the entry's DoEvent into the combo's SelectItem, which stores the current
 * index and sends the notification; the entry's Select and the combo's SelectItem call each other,
 * so both stop early when nothing would change. The combo also holds the shared item colours and
 * background image, which entries look up through owner() while painting. Activate creates the
 * drop-down window, whose closing callback reports back to the combo. In the colour fields a value
 * of 0 means "not set" and leads to a fallback.
 */
#include "controls/CTQMenuComboUI.h"

#include "controls/CTQMenuComboWnd.h"
#include "controls/ControlHelpers.h"

#include "duilib/UIManager.h"
#include "duilib/UIRender.h"

#include <QFontMetrics>

#include <cwchar>

namespace tessaly {

using namespace DuiLib;

namespace {

// A null pointer becomes an empty QString, so attribute names and values can be compared without
// null checks.
QString text(LPCTSTR v)
{
    return QString::fromWCharArray(v ? v : L"");
}

} // namespace

// ---- entry

LPVOID CTQTextMenuElementUI::GetInterface(LPCTSTR name)
{
    // Answers to this one name and returns null for others. The result is a void pointer made from
    // this class, so asEntry must cast it back to exactly this class.
    return name && std::wcscmp(name, L"TQTextMenuElement") == 0 ? this : nullptr;
}

// The value "true" for "selected" acts like a click: it goes through the combo and notifies. It
// has no effect while the entry is disabled or has no owner yet, so the entry must already be in
// its combo when the attribute is set.
void CTQTextMenuElementUI::SetAttribute(LPCTSTR pName, LPCTSTR pValue)
{
    const QString name = text(pName);
    const QString value = text(pValue);
    if (name == QLatin1String("selected")) {
        if (value != QLatin1String("true") || !IsEnabled() || !owner())
            return;
        if (owner()->canSelectItem() && m_bSelected)
            return;
        // Marked before the combo is told, so that the Select(true) which SelectItem calls back
        // finds the mark in place and returns at once.
        if (owner()->canSelectItem())
            m_bSelected = true;
        owner()->SelectItem(index(), true);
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

// Marks or unmarks the entry and, when selecting, passes the choice to the combo. Unmarking a
// marked entry returns false although the mark was cleared, because only a selection yields the
// combo's result. When the combo does not keep selections, the mark stays untouched and
// Select(true) merely reports the choice.
bool CTQTextMenuElementUI::Select(bool select, bool notify)
{
    if (!IsEnabled() || !owner())
        return false;
    if (owner()->canSelectItem()) {
        if (select == m_bSelected)
            return true;
        m_bSelected = select;
    }
    const bool result = select ? owner()->SelectItem(index(), notify) : false;
    Invalidate();
    return result;
}

// A choice is made on the press, with either button; moves and releases are swallowed. Where
// selections are kept, pressing the marked entry again sends nothing, while a combo with
// "canselectitem" off reports each press. Mouse events for an entry with the mouse disabled go to
// passOn.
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
            if (IsEnabled() && owner()) {
                if (!owner()->canSelectItem()) {
                    owner()->SelectItem(index(), true);
                } else if (!m_bSelected) {
                    m_bSelected = true;
                    owner()->SelectItem(index(), true);
                }
                Invalidate();
            }
            return;
        default:
            break;
        }
    }
    passOn(event);
}

int CTQTextMenuElementUI::font() const
{
    return m_pManager ? m_pManager->GetFontIndex(L"宋体", 12, false, false, false) : -1;
}

// A fixed height wins; otherwise the height is that of the entry font plus 8, so a font 16 high
// gives 24.
SIZE CTQTextMenuElementUI::EstimateSize(SIZE)
{
    if (m_cxyFixed.cy > 0)
        return m_cxyFixed;
    const QFont entryFont = m_pManager ? m_pManager->GetFont(font()) : QFont();
    return SIZE{m_cxyFixed.cx, QFontMetrics(entryFont).height() + 8};
}

void CTQTextMenuElementUI::PaintBkColor(HDC hDC)
{
    if (!owner())
        return;
    // The entry's own colour counts only when fully opaque: 0xFF202020 is used, 0x80202020 gives
    // way to the combo's background. A hover colour replaces it, and the selection colour, tested
    // last, replaces both.
    DWORD color = (m_dwBackColor >> 24) == 0xFF ? m_dwBackColor : owner()->GetBkColor();
    if ((m_uState & UISTATE_HOT) && owner()->itemHotBkColor())
        color = owner()->itemHotBkColor();
    if (m_bSelected && owner()->itemSelBkColor())
        color = owner()->itemSelBkColor();
    fillAdjustedColor(hDC, this, color);
}

void CTQTextMenuElementUI::PaintBkImage(HDC hDC)
{
    // The combo's image is copied into the entry on the first paint that finds none. An image that
    // cannot be drawn is dropped, so an entry whose own image failed takes the combo's on its next
    // paint.
    if (owner() && m_sBkImage.IsEmpty())
        m_sBkImage = owner()->itemBkImage();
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
    // The fallback colour is stored in the entry, so a change of the combo's "itemtextcolor" after
    // this no longer reaches it.
    if (!m_dwTextColor) {
        if (owner() && owner()->itemTextColor())
            m_dwTextColor = owner()->itemTextColor();
        else if (m_pManager)
            m_dwTextColor = m_pManager->GetDefaultFontColor();
    }
    DWORD color = m_dwTextColor;
    // Disabled comes before selected, and selected before hover. The combo's selected and hover
    // colours apply only when set; otherwise the next case or the entry's own colour is used.
    if (!IsEnabled()) {
        if (!m_dwDisabledTextColor && m_pManager)
            m_dwDisabledTextColor = m_pManager->GetDefaultDisabledColor();
        color = m_dwDisabledTextColor;
    } else if (owner() && m_bSelected && owner()->itemSelectedTextColor()) {
        color = owner()->itemSelectedTextColor();
    } else if (owner() && (m_uState & UISTATE_HOT) && owner()->itemHotTextColor()) {
        color = owner()->itemHotTextColor();
    }
    RECT rc = m_rcItem;
    rc.left += m_rcTextPadding.left;
    rc.top += m_rcTextPadding.top;
    rc.right -= m_rcTextPadding.right;
    rc.bottom -= m_rcTextPadding.bottom;
    // The alpha is forced to opaque, so 0x00FF0000 is drawn as 0xFFFF0000. DT_NOPREFIX keeps an
    // ampersand in the text visible instead of turning it into an underline.
    CRenderEngine::DrawText(hDC, m_pManager, rc, m_sText, color | 0xFF000000, font(),
                            DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
}

// ---- combo

CTQDropEntryUI *CTQMenuComboUI::asEntry(CControlUI *c) const
{
    // Other kinds of control, and null, give null, which callers must check before use.
    return c ? static_cast<CTQTextMenuElementUI *>(c->GetInterface(L"TQTextMenuElement")) : nullptr;
}

CTQTextMenuElementUI *CTQMenuComboUI::entryAt(int index) const
{
    return static_cast<CTQTextMenuElementUI *>(asEntry(GetItemAt(index)));
}

LPVOID CTQMenuComboUI::GetInterface(LPCTSTR name)
{
    if (name && std::wcscmp(name, L"TQMenuCombo") == 0)
        return this;
    return CContainerUI::GetInterface(name);
}

// Colour names are resolved to a field pointer first, so one parse serves them all. "itembkcolor"
// becomes the combo's own background, which entries without an opaque colour read back through
// GetBkColor.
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
        // The padding parser is reused for a size: its left value becomes the drop width and its
        // top value the drop height.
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

// An index past the end is clamped to the last entry, so 7 among 3 entries means 2; a negative
// index or an empty combo fails. Where selections are kept, choosing the current index succeeds
// without a notification. Otherwise the same index can be reported repeatedly, but the entry must
// be visible as well as enabled.
bool CTQMenuComboUI::SelectItem(int index, bool notify)
{
    if (index < 0 || GetCount() == 0)
        return false;
    if (index >= GetCount())
        index = GetCount() - 1;
    const int previous = m_iCurSel;
    CTQTextMenuElementUI *entry = entryAt(index);
    if (m_bCanSelect) {
        if (index == m_iCurSel)
            return true;
        if (!entry || !entry->IsEnabled())
            return false;
        // Must run while m_iCurSel still holds the old index, since that is how the entry to
        // unmark is found.
        if (CTQTextMenuElementUI *old = entryAt(m_iCurSel))
            old->Select(false, true);
        // Stored before the entry is marked: with the old index still in place, the nested
        // SelectItem would run through and send a second notification.
        m_iCurSel = index;
        entry->Select(true, true); // re-enters for the same index and returns at once
    } else {
        if (!entry || !entry->IsVisible() || !entry->IsEnabled())
            return false;
        m_iCurSel = index;
    }
    // Carries the new index first and the previous one second: moving from 0 to 2 sends 2 and 0.
    if (m_pManager && notify)
        m_pManager->SendNotify(this, L"itemselect", WPARAM(m_iCurSel), LPARAM(previous));
    Invalidate();
    return true;
}

bool CTQMenuComboUI::Activate()
{
    if (!IsVisible() || !IsEnabled())
        return false;
    // An open drop-down counts as success and no second window is made.
    if (m_pWindow)
        return true;
    auto *window = new CTQMenuComboWnd([this] { dropDownClosed(); });
    // Set before Init, so the combo already counts as open while the window is being created.
    m_pWindow = window;
    if (!window->Init(this))
        m_pWindow = nullptr; // a window that failed in its creation took the object with it
    Invalidate();
    return true;
}

void CTQMenuComboUI::DoEvent(TEventUI &event)
{
    if (handleCommonEvent(event) || event.Type == UIEVENT_SCROLLWHEEL)
        return;
    CControlUI::DoEvent(event);
}

void CTQMenuComboUI::PaintBkColor(HDC hDC)
{
    // The pushed colour serves for hover too, and applies only when it has been set.
    const DWORD color = (m_dwPushedBkColor && (m_uState & (UISTATE_HOT | UISTATE_PUSHED))) ? m_dwPushedBkColor : m_dwBackColor;
    fillAdjustedColor(hDC, this, color);
}

void CTQMenuComboUI::updateStateBits()
{
    if (IsFocused())
        m_uState |= UISTATE_FOCUSED;
    else
        m_uState &= ~UISTATE_FOCUSED;
    if (IsEnabled())
        m_uState &= ~UISTATE_DISABLED;
    else
        m_uState |= UISTATE_DISABLED;
}

void CTQMenuComboUI::PaintStatusImage(HDC hDC)
{
    updateStateBits();
    // Points at the member itself, so that emptying a picture that failed to draw keeps later
    // paints from trying it again. The same paint then falls through to the normal image.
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
    updateStateBits();
    RECT rc = m_rcItem;
    rc.left += m_rcTextPadding.left;
    rc.top += m_rcTextPadding.top;
    rc.right -= m_rcTextPadding.right;
    rc.bottom -= m_rcTextPadding.bottom;
    if (!m_dwTextColor && m_pManager)
        m_dwTextColor = m_pManager->GetDefaultFontColor();
    DWORD color = m_dwTextColor;
    // Disabled wins over pushed and pushed over hover; a pushed or hover colour of 0 leaves the
    // next choice in force.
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
