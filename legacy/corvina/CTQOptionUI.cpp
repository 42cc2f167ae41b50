#include "CTQOptionUI.h"

#include "CTQHintEditUI.h"

#include "duilib/UIManager.h"
#include "duilib/UIRender.h"
#include "win/Monitor.h"

#include "logtext/LoggedMessage.h"

#include <QDebug>
#include <QFontMetrics>

namespace corvina {

using namespace DuiLib;

bool visibleWithParents(const CControlUI *control)
{
    for (const CControlUI *c = control; c; c = c->GetParent()) {
        if (!c->IsVisible())
            return false;
    }
    return true;
}

namespace {

// A decimal font index; one that cannot be read is logged and reads as 0, as colours do.
int parseFontIndex(const QString &text)
{
    bool ok = false;
    const int index = text.trimmed().toInt(&ok);
    if (!ok)
        qWarning().noquote() << "Skin: unreadable font index" << loggedMessage(text) << "(read as 0)";
    return ok ? index : 0;
}

} // namespace

CTQOptionUI::~CTQOptionUI()
{
    if (!m_group.IsEmpty() && m_pManager)
        m_pManager->RemoveOptionGroup(m_group, this);
}

LPVOID CTQOptionUI::GetInterface(LPCTSTR name)
{
    return QString::fromWCharArray(name) == QLatin1String("TQOption") ? this : nullptr;
}

void CTQOptionUI::setSelected(bool selected)
{
    if (m_selected == selected)
        return;
    m_selected = selected;
    if (selected)
        m_buttonState |= UISTATE_SELECTED;
    else
        m_buttonState &= ~UISTATE_SELECTED;
    if (m_pManager) {
        if (!m_group.IsEmpty()) {
            if (selected) {
                if (const auto *members = m_pManager->GetOptionGroup(m_group)) {
                    const std::vector<CControlUI *> copy = *members;
                    for (CControlUI *c : copy) {
                        auto *other = static_cast<CTQOptionUI *>(c->GetInterface(L"TQOption"));
                        if (other && other != this)
                            other->setSelected(false);
                    }
                }
                m_pManager->SendNotify(this, L"selectchanged");
            }
        } else {
            m_pManager->SendNotify(this, L"selectchanged");
        }
    }
    Invalidate();
}

void CTQOptionUI::setGroup(LPCTSTR group)
{
    if (!group || !*group) {
        if (m_group.IsEmpty())
            return;
        // It leaves the manager's group too: else the others would still deselect it, and the
        // group would keep it after it is deleted.
        if (m_pManager)
            m_pManager->RemoveOptionGroup(m_group, this);
        m_group.Empty();
        return;
    }
    if (m_group == group)
        return;
    if (!m_group.IsEmpty() && m_pManager)
        m_pManager->RemoveOptionGroup(m_group, this);
    m_group = group;
    if (m_pManager)
        m_pManager->AddOptionGroup(m_group, this);
}

void CTQOptionUI::SetManager(CPaintManagerUI *manager, CControlUI *parent, bool init)
{
    CControlUI::SetManager(manager, parent, init);
    if (init && manager && !m_group.IsEmpty())
        manager->AddOptionGroup(m_group, this);
}

bool CTQOptionUI::Activate()
{
    if (!visibleWithParents(this) || !IsEnabled())
        return false;
    setSelected(m_group.IsEmpty() ? !m_selected : true);
    return true;
}

void CTQOptionUI::SetEnabled(bool enabled)
{
    if (m_bEnabled == enabled)
        return;
    m_bEnabled = enabled;
    if (!enabled)
        m_buttonState = m_selected ? UISTATE_SELECTED : 0;
    Invalidate();
}

void CTQOptionUI::DoEvent(TEventUI &event)
{
    const bool pointer = event.Type > UIEVENT__MOUSEBEGIN && event.Type < UIEVENT__MOUSEEND;
    if (!IsMouseEnabled() && pointer) {
        if (m_pParent)
            m_pParent->DoEvent(event);
        else
            CControlUI::DoEvent(event);
        return;
    }
    const bool inside = PtInRect(&m_rcItem, event.ptMouse);
    switch (event.Type) {
    case UIEVENT_SETFOCUS:
    case UIEVENT_KILLFOCUS:
        Invalidate();
        CControlUI::DoEvent(event);
        return;
    case UIEVENT_MOUSEMOVE:
        if (m_buttonState & UISTATE_CAPTURED) {
            if (inside)
                m_buttonState |= UISTATE_PUSHED;
            else
                m_buttonState &= ~UISTATE_PUSHED;
        }
        Invalidate();
        return;
    case UIEVENT_BUTTONDOWN:
    case UIEVENT_DBLCLICK:
        if (inside && IsEnabled()) {
            m_buttonState |= UISTATE_PUSHED | UISTATE_CAPTURED;
            Invalidate();
        }
        return;
    case UIEVENT_BUTTONUP:
        if (m_buttonState & UISTATE_CAPTURED) {
            if (inside)
                Activate();
            m_buttonState &= ~(UISTATE_PUSHED | UISTATE_CAPTURED);
            Invalidate();
        }
        return;
    case UIEVENT_CONTEXTMENU:
        if (IsContextMenuUsed() && m_pManager)
            m_pManager->SendNotify(this, L"menu", event.wParam, event.lParam);
        return;
    case UIEVENT_MOUSEENTER:
    case UIEVENT_MOUSELEAVE:
        if (IsEnabled()) {
            if (event.Type == UIEVENT_MOUSEENTER)
                m_buttonState |= UISTATE_HOT;
            else
                m_buttonState &= ~UISTATE_HOT;
            Invalidate();
        }
        CControlUI::DoEvent(event);
        return;
    case UIEVENT_SETCURSOR:
        ::SetCursor(::LoadCursorW(nullptr, IDC_HAND));
        return;
    default:
        CControlUI::DoEvent(event);
    }
}

void CTQOptionUI::SetAttribute(LPCTSTR name, LPCTSTR value)
{
    const QString key = QString::fromWCharArray(name);
    const QString text = QString::fromWCharArray(value);
    if (key == QLatin1String("group"))
        setGroup(value);
    else if (key == QLatin1String("selected"))
        setSelected(text == QLatin1String("true"));
    else if (key == QLatin1String("image"))
        m_image = value;
    else if (key == QLatin1String("selectedimage"))
        m_selectedImage = value;
    else if (key == QLatin1String("selectedhotimage"))
        m_selectedHotImage = value;
    else if (key == QLatin1String("selectedbkimage"))
        m_selectedBkImage = value;
    else if (key == QLatin1String("selectedbkhotimage"))
        m_selectedHotBkImage = value;
    else if (key == QLatin1String("font"))
        m_font = parseFontIndex(text);
    else if (key == QLatin1String("textcolor"))
        m_textColor = parseHexColor(text);
    else if (key == QLatin1String("selectedbkcolor"))
        m_selectedBkColor = parseHexColor(text);
    else if (key == QLatin1String("hottextcolor"))
        m_hotTextColor = parseHexColor(text);
    else if (key == QLatin1String("selectedtextcolor"))
        m_selectedTextColor = parseHexColor(text);
    else if (key == QLatin1String("textpadding"))
        m_textPadding = parsePadding(text);
    else
        CControlUI::SetAttribute(name, value);
}

SIZE CTQOptionUI::EstimateSize(SIZE available)
{
    if (GetFixedHeight() > 0)
        return CControlUI::EstimateSize(available);
    const int height = m_pManager ? QFontMetrics(m_pManager->GetFont(m_font)).height() : 12;
    return SIZE{GetFixedWidth(), height + 8};
}

void CTQOptionUI::PaintBkColor(HDC hDC)
{
    const DWORD color = m_selected ? m_selectedBkColor : GetBkColor();
    if (color == 0)
        return;
    CRenderEngine::DrawColor(hDC, color >= 0xFF000000 ? m_rcPaint : m_rcItem, GetAdjustColor(color));
}

void CTQOptionUI::PaintBkImage(HDC hDC)
{
    if (m_selected) {
        const CDuiString &image = (m_buttonState & UISTATE_HOT) ? m_selectedHotBkImage : m_selectedBkImage;
        if (!image.IsEmpty())
            DrawImage(hDC, image);
    } else if (!m_sBkImage.IsEmpty()) {
        DrawImage(hDC, m_sBkImage);
    }
}

void CTQOptionUI::PaintStatusImage(HDC hDC)
{
    m_buttonState &= ~UISTATE_PUSHED;
    if ((m_buttonState & UISTATE_HOT) && m_selected && !m_selectedHotImage.IsEmpty()) {
        if (!DrawImage(hDC, m_selectedHotImage))
            m_selectedHotImage.Empty();
        return;
    }
    CDuiString &image = m_selected ? m_selectedImage : m_image;
    if (!image.IsEmpty() && !DrawImage(hDC, image))
        image.Empty();
}

void CTQOptionUI::PaintText(HDC hDC)
{
    if (m_sText.IsEmpty() || !m_pManager)
        return;
    DWORD color = m_selected ? m_selectedTextColor : ((m_buttonState & UISTATE_HOT) ? m_hotTextColor : m_textColor);
    if (color == 0)
        color = m_pManager->GetDefaultFontColor();
    RECT rc{m_rcItem.left + m_textPadding.left, m_rcItem.top + m_textPadding.top, m_rcItem.right - m_textPadding.right,
            m_rcItem.bottom - m_textPadding.bottom};
    CRenderEngine::DrawText(hDC, m_pManager, rc, m_sText, color, m_font, DT_SINGLELINE | DT_VCENTER);
}

} // namespace corvina
