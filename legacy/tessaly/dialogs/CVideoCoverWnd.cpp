#include "dialogs/CVideoCoverWnd.h"

#include "dialogs/DialogHelpers.h"

#include "controls/CMouseMoveCtrlUI.h"

#include "duilib/UIContainer.h"

namespace tessaly {

using namespace DuiLib;

namespace {

int pageOfState(std::uint8_t state)
{
    switch (state) {
    case 2:
        return 0;
    case 128:
        return 1;
    case 64:
        return 2;
    case 32:
        return 3;
    case 16:
        return 4;
    default:
        return -1;
    }
}

} // namespace

CControlUI *CVideoCoverWnd::CreateControl(LPCTSTR pstrClass)
{
    if (pstrClass && CDuiString(pstrClass).CompareNoCase(L"TQMouseMoveCtrl") == 0)
        return new CMouseMoveCtrlUI;
    return nullptr;
}

void CVideoCoverWnd::InitWindow()
{
    // Skin pixels of exactly (204, 204, 204) become holes; the rest shows at 200/255.
    makeLayered(m_hWnd, 200, false, COLORREF(204 | 204 << 8 | 204 << 16));
    selectStateTab();
}

int CVideoCoverWnd::currentPage()
{
    auto *tabs = static_cast<CTabLayoutUI *>(m_PaintManager.FindControl(L"ItemTab"));
    return tabs && tabs->GetInterface(L"TabLayout") ? tabs->GetCurSel() : -1;
}

void CVideoCoverWnd::selectStateTab()
{
    auto *tabs = static_cast<CTabLayoutUI *>(m_PaintManager.FindControl(L"ItemTab"));
    const int page = pageOfState(m_state);
    if (tabs && tabs->GetInterface(L"TabLayout") && page >= 0 && tabs->GetCurSel() != page)
        tabs->SelectItem(page);
}

void CVideoCoverWnd::setState(std::uint8_t state)
{
    m_state = state;
    selectStateTab();
}

void CVideoCoverWnd::Notify(TNotifyUI &msg)
{
    if (!msg.pSender)
        return;
    const CDuiString name = msg.pSender->GetName();
    const int page = currentPage();
    const bool hoverable = page >= 0 && page <= 2;
    if (msg.sType == L"mouseenter" && hoverable) {
        if (name == L"ZoominBtn")
            setState(128);
        else if (name == L"CloseVideoBtn")
            setState(64);
    } else if (msg.sType == L"mouseleave" && hoverable) {
        if (name == L"ZoominBtn" || name == L"CloseVideoBtn")
            setState(2);
    } else if (msg.sType == L"buttondown") {
        if (name == L"ZoominBtn") {
            ::PostMessage(m_target, 2066, 0, 0);
            setState(32);
        } else if (name == L"CloseVideoBtn") {
            ::PostMessage(m_target, 2065, 0, 0);
            setState(16);
        } else if (name == L"OpenVideoBtn") {
            ::PostMessage(m_target, 2065, 1, 0);
            setState(2);
        }
    }
}

void CVideoCoverWnd::OnFinalMessage(HWND hWnd)
{
    WindowImplBase::OnFinalMessage(hWnd);
    delete this;
}

LRESULT CVideoCoverWnd::MessageHandler(UINT, WPARAM, LPARAM, bool &)
{
    return 0;
}

} // namespace tessaly
