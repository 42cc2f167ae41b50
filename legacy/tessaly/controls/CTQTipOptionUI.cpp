/*
 * Implements an option that toggles by itself or acts as one choice of a named group. Clicks,
 * Activate and the selected attribute lead to Select, which keeps m_bSelected and the selected bit
 * of m_uState equal, and the paint methods choose colours and border from these two. The paint
 * manager holds the group's members by pointer, so each change of name or manager and the
 * destructor must withdraw the option under the name it joined with.
 */
#include "controls/CTQTipOptionUI.h"

#include "controls/ControlHelpers.h"

#include "duilib/UIManager.h"
#include "duilib/UIRender.h"

#include <cwchar>

namespace tessaly {

using namespace DuiLib;

// The manager's group would otherwise keep a pointer to a destroyed option.
CTQTipOptionUI::~CTQTipOptionUI()
{
    if (m_pManager && !m_sGroupName.IsEmpty())
        m_pManager->RemoveOptionGroup(m_sGroupName, this);
}

LPVOID CTQTipOptionUI::GetInterface(LPCTSTR name)
{
    if (name && std::wcscmp(name, L"TQTipOption") == 0)
        return this;
    return CControlUI::GetInterface(name);
}

void CTQTipOptionUI::SetManager(CPaintManagerUI *manager, CControlUI *parent, bool init)
{
    // A move leaves the old manager's group (no manager keeps an option freed under another), so
    // every arrival joins again, init or not, as drop-downs hand items back without init.
    if (m_pManager && m_pManager != manager && !m_sGroupName.IsEmpty())
        m_pManager->RemoveOptionGroup(m_sGroupName, this);
    CControlUI::SetManager(manager, parent, init);
    if (manager && !m_sGroupName.IsEmpty())
        manager->AddOptionGroup(m_sGroupName, this);
}

// Without a group each activation toggles. In a group it can only select, so activating the
// selected option leaves it selected.
bool CTQTipOptionUI::Activate()
{
    if (!IsVisible() || !IsEnabled())
        return false;
    if (m_sGroupName.IsEmpty())
        Select(!m_bSelected);
    else
        Select(true);
    return true;
}

void CTQTipOptionUI::Select(bool selected)
{
    // Ends repeated calls: the new value is stored before the group is told, so a call back with
    // the same value stops here.
    if (m_bSelected == selected)
        return;
    m_bSelected = selected;
    if (selected)
        m_uState |= UISTATE_SELECTED;
    else
        m_uState &= ~UISTATE_SELECTED;
    tellOptionSelection(this, m_sGroupName, selected, L"TQTipOption");
    Invalidate();
}

void CTQTipOptionUI::SetGroup(LPCTSTR group)
{
    const CDuiString name(group ? group : L"");
    if (name == m_sGroupName)
        return;
    // Leaves under the old name, so this must come before the name is replaced. Without a manager
    // only the name is stored, and SetManager joins the group later.
    if (m_pManager && !m_sGroupName.IsEmpty())
        m_pManager->RemoveOptionGroup(m_sGroupName, this);
    m_sGroupName = name;
    if (m_pManager && !m_sGroupName.IsEmpty())
        m_pManager->AddOptionGroup(m_sGroupName, this);
}

void CTQTipOptionUI::SetEnabled(bool enabled)
{
    if (m_bEnabled == enabled)
        return;
    m_bEnabled = enabled;
    // Drops hot and pushed bits, which would otherwise still show when the option is enabled
    // again; only the selection survives.
    if (!enabled)
        m_uState = m_bSelected ? UISTATE_SELECTED : 0;
    Invalidate();
}

void CTQTipOptionUI::SetAttribute(LPCTSTR pName, LPCTSTR pValue)
{
    const QString name = QString::fromWCharArray(pName ? pName : L"");
    const QString value = QString::fromWCharArray(pValue ? pValue : L"");
    if (name == QLatin1String("selected"))
        Select(value == QLatin1String("true"));
    else if (name == QLatin1String("group"))
        SetGroup(pValue);
    else if (name == QLatin1String("selectedbkcolor"))
        m_dwSelectedBkColor = parseHexColor(value);
    else if (name == QLatin1String("selectedbordercolor"))
        m_dwSelectedBorderColor = parseHexColor(value);
    else if (name == QLatin1String("disabledimage"))
        m_sDisabledImage = pValue;
    else
        CControlUI::SetAttribute(pName, pValue);
}

void CTQTipOptionUI::DoEvent(TEventUI &event)
{
    if (!handleButtonEvent(this, m_uState, event, true))
        CControlUI::DoEvent(event);
}

void CTQTipOptionUI::PaintBkColor(HDC hDC)
{
    if (m_bSelected)
        fillAdjustedColor(hDC, this, m_dwSelectedBkColor);
    else if (m_uState & UISTATE_HOT)
        fillAdjustedColor(hDC, this, m_dwBackColor);
}

void CTQTipOptionUI::PaintBkImage(HDC hDC)
{
    // A reference, so that emptying it after a failed draw clears the member itself and later
    // paints do not try that image again.
    CDuiString &image = IsEnabled() ? m_sBkImage : m_sDisabledImage;
    if (!image.IsEmpty() && !DrawImage(hDC, image))
        image.Empty();
}

void CTQTipOptionUI::PaintBorder(HDC hDC)
{
    if (m_nBorderSize <= 0)
        return;
    // A selected option without a selected border colour gets no border, even while hot.
    if (m_bSelected) {
        if (m_dwSelectedBorderColor)
            CRenderEngine::DrawRect(hDC, m_rcItem, m_nBorderSize, GetAdjustColor(m_dwSelectedBorderColor));
    } else if ((m_uState & UISTATE_HOT) && m_dwBorderColor) {
        CRenderEngine::DrawRect(hDC, m_rcItem, m_nBorderSize, GetAdjustColor(m_dwBorderColor));
    }
}

} // namespace tessaly
