/*
 * Draws the kit's basic controls and turns mouse and key input into window notifications. The
 * classes build on each other: the label paints text, the button adds state bits and images, the
 * option adds a selected flag that is exclusive within a named group. Attribute, interface and
 * paint methods deal with what is their own and leave the rest to the base class. Events change
 * the state bits and ask for a repaint, and painting reads them later. Link rectangles go the
 * other way: painting collects them and event handling uses them.
 */
#include "duilib/UICommonControls.h"

#include "duilib/UIManager.h"
#include "duilib/UIRender.h"

#include <QString>

namespace DuiLib {

namespace {
bool matches(LPCTSTR name, LPCTSTR wanted)
{
    return name && CDuiString(name).CompareNoCase(wanted) == 0;
}
QString q(LPCTSTR text)
{
    return QString::fromWCharArray(text ? text : L"");
}
} // namespace

LPVOID CLabelUI::GetInterface(LPCTSTR name)
{
    // The void pointer holds a CLabelUI pointer, so the caller must cast it to the class it asked
    // for. Derived classes test their own name and then come here, which is why an option also
    // answers to "Button" and "Label".
    return matches(name, L"Label") ? this : CControlUI::GetInterface(name);
}

void CLabelUI::SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue)
{
    const QString name = q(pstrName);
    const QString value = q(pstrValue);
    if (name == QLatin1String("align")) {
        // DT_LEFT is zero, so clearing the three bits already means left; a value with neither
        // "center" nor "right" in it, the empty one included, stays there.
        m_uTextStyle &= ~(DT_LEFT | DT_CENTER | DT_RIGHT);
        if (value.contains(QLatin1String("center")))
            m_uTextStyle |= DT_CENTER;
        else if (value.contains(QLatin1String("right")))
            m_uTextStyle |= DT_RIGHT;
        Invalidate();
    } else if (name == QLatin1String("valign")) {
        // DT_TOP is zero too, but here an unknown value gives the vertical centre, not the zero
        // style.
        m_uTextStyle &= ~(DT_TOP | DT_VCENTER | DT_BOTTOM);
        if (value.contains(QLatin1String("top")))
            m_uTextStyle |= DT_TOP;
        else if (value.contains(QLatin1String("bottom")))
            m_uTextStyle |= DT_BOTTOM;
        else
            m_uTextStyle |= DT_VCENTER;
        Invalidate();
    } else if (name == QLatin1String("endellipsis")) {
        if (parseBool(value))
            m_uTextStyle |= DT_END_ELLIPSIS;
        else
            m_uTextStyle &= ~DT_END_ELLIPSIS;
    } else if (name == QLatin1String("multiline") || name == QLatin1String("wordbreak")) {
        if (parseBool(value)) {
            m_uTextStyle &= ~DT_SINGLELINE;
            m_uTextStyle |= DT_WORDBREAK;
        } else {
            m_uTextStyle |= DT_SINGLELINE;
            m_uTextStyle &= ~DT_WORDBREAK;
        }
    } else if (name == QLatin1String("font")) {
        SetFont(value.toInt());
    } else if (name == QLatin1String("textcolor")) {
        SetTextColor(parseColor(value));
    } else if (name == QLatin1String("disabledtextcolor")) {
        SetDisabledTextColor(parseColor(value));
    } else if (name == QLatin1String("textpadding")) {
        SetTextPadding(parseRect(value));
    } else if (name == QLatin1String("showhtml")) {
        SetShowHtml(parseBool(value));
    } else {
        CControlUI::SetAttribute(pstrName, pstrValue);
    }
}

RECT CLabelUI::textRect() const
{
    RECT rc = m_rcItem;
    rc.left += m_rcTextPadding.left;
    rc.right -= m_rcTextPadding.right;
    rc.top += m_rcTextPadding.top;
    rc.bottom -= m_rcTextPadding.bottom;
    return rc;
}

void CLabelUI::PaintText(HDC hDC)
{
    if (m_sText.IsEmpty() || !m_pManager)
        return;
    // A colour of 0 means "not set" and takes the manager's default. The disabled colour comes
    // last, so it also replaces a hot, pushed or selected colour that a derived class has put into
    // m_dwTextColor.
    DWORD color = m_dwTextColor ? m_dwTextColor : m_pManager->GetDefaultFontColor();
    if (!IsEnabled())
        color = m_dwDisabledTextColor ? m_dwDisabledTextColor : m_pManager->GetDefaultDisabledColor();
    RECT rc = textRect();
    if (m_bShowHtml)
        CRenderEngine::DrawHtmlText(hDC, m_pManager, rc, m_sText, color, nullptr, m_iFont, m_uTextStyle);
    else
        CRenderEngine::DrawText(hDC, m_pManager, rc, m_sText, color, m_iFont, m_uTextStyle);
}

CTextUI::CTextUI()
{
    m_uTextStyle = DT_WORDBREAK;
    m_bShowHtml = true;
}

LPVOID CTextUI::GetInterface(LPCTSTR name)
{
    return matches(name, L"Text") ? this : CLabelUI::GetInterface(name);
}

UINT CTextUI::GetControlFlags() const
{
    // The links are collected while painting, so the flag stays 0 until the text has been drawn
    // with a link in it.
    return IsEnabled() && !m_links.isEmpty() ? 1 : 0;
}

CDuiString CTextUI::GetLinkContent(int index) const
{
    return index >= 0 && index < m_links.size() ? CDuiString(m_links.at(index).second) : CDuiString();
}

void CTextUI::PaintText(HDC hDC)
{
    if (!m_pManager)
        return;
    const DWORD color = m_dwTextColor ? m_dwTextColor : m_pManager->GetDefaultFontColor();
    RECT rc = textRect();
    CRenderEngine::DrawHtmlText(hDC, m_pManager, rc, m_sText, color, &m_links, m_iFont, m_uTextStyle, m_hoverLink);
}

void CTextUI::DoEvent(TEventUI &event)
{
    if (event.Type == UIEVENT_MOUSEMOVE || event.Type == UIEVENT_MOUSELEAVE) {
        // The loop runs for MOUSEMOVE only, so on MOUSELEAVE hover stays -1 and the highlight is
        // taken off. Where rectangles overlap, the first link in the list wins.
        int hover = -1;
        const QPoint pt(event.ptMouse.x, event.ptMouse.y);
        for (int i = 0; event.Type == UIEVENT_MOUSEMOVE && i < m_links.size() && hover < 0; ++i)
            if (m_links.at(i).first.contains(pt))
                hover = i;
        if (hover != m_hoverLink) {
            m_hoverLink = hover;
            Invalidate();
        }
    }
    if (event.Type == UIEVENT_BUTTONUP && IsEnabled()) {
        const QPoint pt(event.ptMouse.x, event.ptMouse.y);
        for (int i = 0; i < m_links.size(); ++i) {
            if (m_links.at(i).first.contains(pt)) {
                if (m_pManager)
                    m_pManager->SendNotify(this, L"link", 0, LPARAM(i));
                return;
            }
        }
    }
    // These three end here even when no link was hit; MOUSELEAVE still goes on to the label.
    if (event.Type == UIEVENT_BUTTONDOWN || event.Type == UIEVENT_BUTTONUP || event.Type == UIEVENT_MOUSEMOVE)
        return;
    CLabelUI::DoEvent(event);
}

CButtonUI::CButtonUI()
{
    m_uTextStyle = DT_SINGLELINE | DT_VCENTER | DT_CENTER;
}

LPVOID CButtonUI::GetInterface(LPCTSTR name)
{
    return matches(name, L"Button") ? this : CLabelUI::GetInterface(name);
}

UINT CButtonUI::GetControlFlags() const
{
    return IsEnabled() ? 1 : 0;
}

bool CButtonUI::Activate()
{
    if (!CControlUI::Activate())
        return false;
    if (m_pManager)
        m_pManager->SendNotify(this, L"click");
    return true;
}

void CButtonUI::SetEnabled(bool enabled)
{
    CControlUI::SetEnabled(enabled);
    // Cancels a press in progress: the later BUTTONUP finds no captured bit and sends no click.
    // The hot bit must go as well, since MOUSELEAVE is ignored while the button is disabled.
    if (!enabled)
        m_uButtonState = 0;
}

void CButtonUI::DoEvent(TEventUI &event)
{
    switch (event.Type) {
    case UIEVENT_SETFOCUS:
    case UIEVENT_KILLFOCUS:
        CLabelUI::DoEvent(event);
        return;
    case UIEVENT_BUTTONDOWN:
    case UIEVENT_DBLCLICK:
        // Windows sends a double-click in place of the second press, so both count as a press and
        // two quick clicks give two. CAPTURED records that the press began here, PUSHED that the
        // pointer is over the button now.
        if (PtInRect(&m_rcItem, event.ptMouse) && IsEnabled()) {
            m_uButtonState |= UISTATE_PUSHED | UISTATE_CAPTURED;
            Invalidate();
        }
        return;
    case UIEVENT_MOUSEMOVE:
        if (m_uButtonState & UISTATE_CAPTURED) {
            if (PtInRect(&m_rcItem, event.ptMouse))
                m_uButtonState |= UISTATE_PUSHED;
            else
                m_uButtonState &= ~UISTATE_PUSHED;
            Invalidate();
        }
        return;
    case UIEVENT_BUTTONUP:
        if (m_uButtonState & UISTATE_CAPTURED) {
            // Cleared before Activate, after which the button may be gone. A release outside ends
            // the press without a click.
            m_uButtonState &= ~(UISTATE_PUSHED | UISTATE_CAPTURED);
            Invalidate();
            if (PtInRect(&m_rcItem, event.ptMouse))
                Activate(); // may remove this button: nothing of it is touched after
        }
        return;
    case UIEVENT_MOUSEENTER:
        if (IsEnabled()) {
            m_uButtonState |= UISTATE_HOT;
            Invalidate();
        }
        return;
    case UIEVENT_MOUSELEAVE:
        if (IsEnabled()) {
            m_uButtonState &= ~UISTATE_HOT;
            Invalidate();
        }
        return;
    case UIEVENT_KEYDOWN:
        if (event.chKey == TCHAR(VK_SPACE) || event.chKey == TCHAR(VK_RETURN))
            Activate();
        return;
    default:
        CLabelUI::DoEvent(event);
    }
}

void CButtonUI::SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue)
{
    const QString name = q(pstrName);
    if (name == QLatin1String("normalimage"))
        SetNormalImage(pstrValue);
    else if (name == QLatin1String("hotimage"))
        SetHotImage(pstrValue);
    else if (name == QLatin1String("pushedimage"))
        SetPushedImage(pstrValue);
    else if (name == QLatin1String("focusedimage"))
        m_sFocusedImage = pstrValue;
    else if (name == QLatin1String("disabledimage"))
        SetDisabledImage(pstrValue);
    else if (name == QLatin1String("hottextcolor"))
        m_dwHotTextColor = parseColor(q(pstrValue));
    else if (name == QLatin1String("pushedtextcolor"))
        m_dwPushedTextColor = parseColor(q(pstrValue));
    else if (name == QLatin1String("hotbkcolor"))
        m_dwHotBkColor = parseColor(q(pstrValue));
    else
        CLabelUI::SetAttribute(pstrName, pstrValue);
}

void CButtonUI::PaintText(HDC hDC)
{
    // The label's painter reads m_dwTextColor, so the state's colour is lent to it for one call
    // and then put back. A pushed button without a pushed colour falls back to the hot one.
    const DWORD saved = m_dwTextColor;
    if ((m_uButtonState & UISTATE_PUSHED) && m_dwPushedTextColor)
        m_dwTextColor = m_dwPushedTextColor;
    else if ((m_uButtonState & UISTATE_HOT) && m_dwHotTextColor)
        m_dwTextColor = m_dwHotTextColor;
    CLabelUI::PaintText(hDC);
    m_dwTextColor = saved;
}

void CButtonUI::PaintStatusImage(HDC hDC)
{
    // An image ends the search only when it is set and DrawImage reports success. A button both
    // pushed and hot but without a pushed image therefore shows its hot image, or failing that the
    // focused or normal one.
    if (!IsEnabled() && !m_sDisabledImage.IsEmpty() && DrawImage(hDC, m_sDisabledImage))
        return;
    if ((m_uButtonState & UISTATE_PUSHED) && !m_sPushedImage.IsEmpty() && DrawImage(hDC, m_sPushedImage))
        return;
    // There is no return here, so the colour lies under the image drawn next.
    if ((m_uButtonState & UISTATE_HOT) && m_dwHotBkColor)
        CRenderEngine::DrawColor(hDC, m_rcItem, m_dwHotBkColor);
    if ((m_uButtonState & UISTATE_HOT) && !m_sHotImage.IsEmpty() && DrawImage(hDC, m_sHotImage))
        return;
    if (IsFocused() && !m_sFocusedImage.IsEmpty() && DrawImage(hDC, m_sFocusedImage))
        return;
    if (!m_sNormalImage.IsEmpty())
        DrawImage(hDC, m_sNormalImage);
}

COptionUI::~COptionUI()
{
    if (!m_sGroupName.IsEmpty() && m_pManager)
        m_pManager->RemoveOptionGroup(m_sGroupName, this);
}

LPVOID COptionUI::GetInterface(LPCTSTR name)
{
    return matches(name, L"Option") ? this : CButtonUI::GetInterface(name);
}

void COptionUI::SetManager(CPaintManagerUI *manager, CControlUI *parent, bool init)
{
    CButtonUI::SetManager(manager, parent, init);
    // Joining the group is part of initialisation: a bare hand-over (a drop-down giving its
    // items back) leaves the groups as they are.
    if (init && manager && !m_sGroupName.IsEmpty())
        manager->AddOptionGroup(m_sGroupName, this);
}

void COptionUI::SetGroup(LPCTSTR group)
{
    // The old group must be left while m_sGroupName still holds its name. Without a manager only
    // the new name is stored, and SetManager joins the group later.
    if (m_pManager && !m_sGroupName.IsEmpty())
        m_pManager->RemoveOptionGroup(m_sGroupName, this);
    m_sGroupName = group;
    if (m_pManager && !m_sGroupName.IsEmpty())
        m_pManager->AddOptionGroup(m_sGroupName, this);
    // Repeating the current flag makes an already selected option unselect the members of its new
    // group, without notifications. This also lets "selected" stand before "group" in an attribute
    // list.
    Selected(m_bSelected, false);
}

void COptionUI::Selected(bool selected, bool triggerEvent)
{
    const bool changed = m_bSelected != selected;
    m_bSelected = selected;
    if (m_bSelected && m_pManager && !m_sGroupName.IsEmpty()) {
        if (const auto *group = m_pManager->GetOptionGroup(m_sGroupName)) {
            // The list is copied because Selected is virtual and an override could change the
            // group during the loop. The inner call passes false and so skips this block, which
            // ends the recursion after one level.
            const std::vector<CControlUI *> members = *group;
            for (CControlUI *c : members) {
                auto *other = static_cast<COptionUI *>(c->GetInterface(L"Option"));
                if (other && other != this && other->IsSelected())
                    other->Selected(false, triggerEvent);
            }
        }
    }
    Invalidate();
    // A group member that loses the selection sends nothing: the member taking it says so.
    const bool quietDeselect = !m_bSelected && !m_sGroupName.IsEmpty();
    // With A selected, choosing B sets B's flag, unselects A silently and sends one
    // "selectchanged", from B. Choosing B again changes no flag and sends nothing.
    if (changed && triggerEvent && m_pManager && !quietDeselect)
        m_pManager->SendNotify(this, L"selectchanged");
}

bool COptionUI::Activate()
{
    // Calls the control's Activate, not the button's, which would send "click" too early. This way
    // "selectchanged" goes out first and a "click" handler finds the new selection in place.
    if (!CControlUI::Activate())
        return false;
    // In a group a click selects; alone it toggles.
    Selected(m_sGroupName.IsEmpty() ? !m_bSelected : true);
    if (m_pManager)
        m_pManager->SendNotify(this, L"click");
    return true;
}

void COptionUI::SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue)
{
    const QString name = q(pstrName);
    if (name == QLatin1String("group"))
        SetGroup(pstrValue);
    else if (name == QLatin1String("selected"))
        Selected(parseBool(q(pstrValue)), false);
    else if (name == QLatin1String("selectedimage"))
        SetSelectedImage(pstrValue);
    else if (name == QLatin1String("selectedhotimage"))
        m_sSelectedHotImage = pstrValue;
    else if (name == QLatin1String("selectedtextcolor"))
        m_dwSelectedTextColor = parseColor(q(pstrValue));
    else if (name == QLatin1String("selectedbkcolor"))
        m_dwSelectedBkColor = parseColor(q(pstrValue));
    else
        CButtonUI::SetAttribute(pstrName, pstrValue);
}

void COptionUI::PaintStatusImage(HDC hDC)
{
    if (m_bSelected) {
        // The colour lies under whatever follows. Once a selected image is drawn, the button's own
        // state images are left out; without one they are painted over the colour.
        if (m_dwSelectedBkColor)
            CRenderEngine::DrawColor(hDC, m_rcItem, m_dwSelectedBkColor);
        if ((m_uButtonState & UISTATE_HOT) && !m_sSelectedHotImage.IsEmpty() && DrawImage(hDC, m_sSelectedHotImage))
            return;
        if (!m_sSelectedImage.IsEmpty() && DrawImage(hDC, m_sSelectedImage))
            return;
    }
    CButtonUI::PaintStatusImage(hDC);
}

void COptionUI::PaintText(HDC hDC)
{
    // The button's painter may still replace the selected colour with its pushed or hot one, so
    // those two take precedence.
    const DWORD saved = m_dwTextColor;
    if (m_bSelected && m_dwSelectedTextColor)
        m_dwTextColor = m_dwSelectedTextColor;
    CButtonUI::PaintText(hDC);
    m_dwTextColor = saved;
}

LPVOID CCheckBoxUI::GetInterface(LPCTSTR name)
{
    return matches(name, L"CheckBox") ? this : COptionUI::GetInterface(name);
}

void CCheckBoxUI::DoEvent(TEventUI &event)
{
    const bool hover = event.Type == UIEVENT_MOUSEENTER || event.Type == UIEVENT_MOUSELEAVE;
    const bool enabled = IsEnabled();
    COptionUI::DoEvent(event);
    // Sent last, when the button code has already set or cleared the hot bit.
    if (hover && enabled && m_pManager)
        m_pManager->SendNotify(this, event.Type == UIEVENT_MOUSEENTER ? L"mouseenter" : L"mouseleave");
}

LPVOID CProgressUI::GetInterface(LPCTSTR name)
{
    return matches(name, L"Progress") ? this : CLabelUI::GetInterface(name);
}

void CProgressUI::SetMinValue(int value)
{
    m_nMin = value;
    Invalidate();
}

void CProgressUI::SetMaxValue(int value)
{
    m_nMax = value;
    Invalidate();
}

void CProgressUI::SetValue(int value)
{
    // Clamped to the range as it is now, so the range has to be set first: with the default 0 to
    // 100, a value of 150 is stored as 100 even if the maximum is raised to 200 afterwards. qMin
    // and qMax keep the bounds in order for qBound when the minimum exceeds the maximum.
    m_nValue = qBound(qMin(m_nMin, m_nMax), value, qMax(m_nMin, m_nMax));
    Invalidate();
}

void CProgressUI::SetAttribute(LPCTSTR pstrName, LPCTSTR pstrValue)
{
    const QString name = q(pstrName);
    const QString value = q(pstrValue);
    if (name == QLatin1String("hor"))
        SetHorizontal(parseBool(value));
    else if (name == QLatin1String("min"))
        SetMinValue(value.toInt());
    else if (name == QLatin1String("max"))
        SetMaxValue(value.toInt());
    else if (name == QLatin1String("value"))
        SetValue(value.toInt());
    else if (name == QLatin1String("foreimage"))
        SetForeImage(pstrValue);
    else if (name == QLatin1String("forecolor"))
        m_dwForeColor = parseColor(value);
    else
        CLabelUI::SetAttribute(pstrName, pstrValue);
}

RECT CProgressUI::GetForeRect() const
{
    RECT rc = m_rcItem;
    // An empty or reversed range yields a rectangle without width, which also keeps zero out of
    // the divisions below.
    const int range = m_nMax - m_nMin;
    if (range <= 0)
        return RECT{rc.left, rc.top, rc.left, rc.bottom};
    // The product is taken in 64 bits so that a large value times the width does not overflow. A
    // value of 30 in 0 to 100 fills 60 of 200 pixels from the left, or, when vertical, 15 of 50
    // from the bottom. Fractions are cut off.
    const qint64 done = qint64(m_nValue - m_nMin);
    if (m_bHorizontal)
        rc.right = rc.left + int(done * (rc.right - rc.left) / range);
    else
        rc.top = rc.bottom - int(done * (rc.bottom - rc.top) / range);
    return rc;
}

void CProgressUI::PaintStatusImage(HDC hDC)
{
    const RECT fore = GetForeRect();
    if (IsRectEmpty(&fore))
        return;
    if (m_dwForeColor)
        CRenderEngine::DrawColor(hDC, fore, m_dwForeColor);
    if (!m_sForeImage.IsEmpty()) {
        // The image is cut to the filled part, as a source and a dest of that size.
        const RECT local{fore.left - m_rcItem.left, fore.top - m_rcItem.top, fore.right - m_rcItem.left,
                         fore.bottom - m_rcItem.top};
        const QString modify = QStringLiteral("dest='%1,%2,%3,%4'").arg(local.left).arg(local.top).arg(local.right).arg(local.bottom);
        // A named string, so that the pointer from c_str() stays valid during the call.
        const std::wstring w = modify.toStdWString();
        DrawImage(hDC, m_sForeImage, w.c_str());
    }
}

} // namespace DuiLib
