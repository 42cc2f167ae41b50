#include "SpeakerMonitor.h"

#include "common/CLogger.h"
#include "controls/CWinContainerUI.h"
#include "dialogs/CLiveAVWnd.h"
#include "dialogs/CMonitorContainerWnd.h"
#include "dialogs/CVideoStreamWnd.h"

#include "win/WinUser.h"

namespace tessaly {

SpeakerMonitor::SpeakerMonitor(HWND owner, CWinContainerUI *container)
{
    auto *monitor = new CMonitorContainerWnd;
    const HWND hwnd = DuiLib::CWindowWnd::CreateOrDelete(monitor, owner, L"MonitorContainerWnd",
                                                         WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, 0, 0, 0, 0);
    if (!hwnd) {
        CLogger::instance().write(L"Error : create student monitor window failed");
        return;
    }
    m_window = monitor;
    m_hwnd = hwnd;
    if (container)
        container->setWindow(hwnd);
}

CMonitorContainerWnd *SpeakerMonitor::window() const
{
    return m_hwnd && ::IsWindow(m_hwnd) ? m_window : nullptr;
}

void SpeakerMonitor::addTile(const UserInfo &user)
{
    m_tiles.push_back({user, m_visible, false});
    if (CMonitorContainerWnd *monitor = window()) {
        monitor->addMonitor(user);
        if (CLiveAVWnd *live = monitor->windowAt(monitor->count() - 1))
            live->SetSpeaker(user, true);
    }
}

void SpeakerMonitor::removeTile(std::size_t index)
{
    if (index >= m_tiles.size())
        return;
    m_tiles.erase(m_tiles.begin() + long(index));
    if (CMonitorContainerWnd *monitor = window())
        monitor->removeMonitor(int(index));
}

void SpeakerMonitor::bindTile(std::size_t index, const UserInfo &user)
{
    if (index >= m_tiles.size())
        return;
    m_tiles[index].user = user;
    if (CMonitorContainerWnd *monitor = window())
        if (CLiveAVWnd *live = monitor->windowAt(int(index)))
            live->SetSpeaker(user, true);
}

void SpeakerMonitor::monitorShown(std::size_t index, bool shown)
{
    if (index >= m_tiles.size())
        return;
    m_tiles[index].monitorShown = shown;
    if (CMonitorContainerWnd *monitor = window())
        if (CLiveAVWnd *live = monitor->windowAt(int(index)))
            ::PostMessageW(live->GetHWND(), 2069, shown ? 1 : 0, 0);
}

void SpeakerMonitor::setRemoteView(std::size_t index, bool on)
{
    if (index < m_tiles.size())
        m_tiles[index].remoteView = on;
}

void SpeakerMonitor::videoClosed(std::size_t index)
{
    setRemoteView(index, false);
    if (CMonitorContainerWnd *monitor = window())
        if (CLiveAVWnd *live = monitor->windowAt(int(index)))
            ::PostMessageW(live->GetHWND(), 2067, 0, 0);
}

int SpeakerMonitor::indexOf(std::uint32_t userId) const
{
    for (std::size_t i = 0; i < m_tiles.size(); ++i) {
        if (m_tiles[i].user.userId == userId)
            return int(i);
    }
    return -1;
}

HWND SpeakerMonitor::videoTarget(std::size_t index) const
{
    CMonitorContainerWnd *monitor = window();
    CLiveAVWnd *live = monitor ? monitor->windowAt(int(index)) : nullptr;
    CVideoStreamWnd *video = live ? live->largeVideoWnd() : nullptr;
    return video ? video->GetHWND() : HWND(0);
}

} // namespace tessaly
