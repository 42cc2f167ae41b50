#include "dialogs/CMonitorContainerWnd.h"

#include "dialogs/CLiveAVWnd.h"
#include "dialogs/CMonitorListUI.h"
#include "dialogs/CVideoStreamWnd.h"

#include "controls/CWinContainerUI.h"

namespace tessaly {

using namespace DuiLib;

CControlUI *CMonitorContainerWnd::CreateControl(LPCTSTR pstrClass)
{
    if (pstrClass && CDuiString(pstrClass).CompareNoCase(L"MonitorList") == 0)
        return new CMonitorListUI;
    return nullptr;
}

void CMonitorContainerWnd::Notify(TNotifyUI &)
{
    // The column has no buttons of its own: clicks do nothing here (no default close handling).
}

LRESULT CMonitorContainerWnd::MessageHandler(UINT, WPARAM, LPARAM, bool &)
{
    return 0;
}

void CMonitorContainerWnd::addMonitor(UserInfo user)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    auto *tile = new CWinContainerUI;
    auto *live = new CLiveAVWnd(::GetParent(m_hWnd)); // deletes itself with its window
    if (!DuiLib::CWindowWnd::CreateOrDelete(live, m_hWnd, L"MonitorWnd",
                                            WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0)) {
        delete tile; // a live window that failed to open is gone already: no entry for it
        return;
    }
    if (CVideoStreamWnd *video = live->largeVideoWnd())
        video->setLoadingText(user.screenName.toQString());
    live->showCaptionArea(false);
    m_windows.push_back(live);
    ++m_count;
    tile->setWindow(*live);
    tile->SetFixedWidth(kTileWidth);
    tile->SetFixedHeight(kTileHeight);
    if (!m_pList) {
        // Through its interface: a control of another class under that name is no column to fill.
        CControlUI *c = m_PaintManager.FindControl(L"MonitorWndContainer");
        m_pList = c ? static_cast<CMonitorListUI *>(c->GetInterface(L"MonitorList")) : nullptr;
    }
    if (!m_pList || !m_pList->Add(tile)) {
        // No column: the live window stays open in no tile, so the tile must not close it.
        tile->setWindow(0);
        delete tile;
    }
}

bool CMonitorContainerWnd::removeMonitor(int index)
{
    if (index < 0 || index >= m_count)
        return false;
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    CLiveAVWnd *live = m_windows[size_t(index)];
    if (::IsWindow(*live))
        live->Close();
    m_windows.erase(m_windows.begin() + index);
    if (m_pList)
        m_pList->RemoveAt(index);
    --m_count;
    return true;
}

CLiveAVWnd *CMonitorContainerWnd::windowAt(int index)
{
    if (index < 0 || index >= m_count)
        return nullptr;
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return m_windows[size_t(index)];
}

int CMonitorContainerWnd::count()
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return m_count;
}

void CMonitorContainerWnd::postToAll(UINT message, WPARAM wParam, LPARAM lParam)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    for (CLiveAVWnd *live : m_windows)
        if (::IsWindow(*live))
            ::PostMessageW(*live, message, wParam, lParam);
}

void CMonitorContainerWnd::OnFinalMessage(HWND hWnd)
{
    WindowImplBase::OnFinalMessage(hWnd);
    delete this;
}

} // namespace tessaly
