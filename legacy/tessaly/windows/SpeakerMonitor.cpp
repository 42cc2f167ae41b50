/*
 * Keeps a list of speaker tiles in step with the live windows inside one monitor container window.
 * A speaker stays in the list even when no window could be opened for him, so a tile's index and
 * its window's index can differ; windowIndex() translates and tileWindow() builds on it. Methods
 * that change a tile record the change in the list whether or not a window is there to be told.
 */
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
    // The handle is tested on each call because the window can be destroyed while this object
    // lives; the stored pointer is handed out only while the handle is still a window.
    return m_hwnd && ::IsWindow(m_hwnd) ? m_window : nullptr;
}

void SpeakerMonitor::addTile(const UserInfo &user)
{
    Tile tile{user, m_visible, false};
    if (CMonitorContainerWnd *monitor = window()) {
        const int before = monitor->count();
        monitor->addMonitor(user);
        // A live window that failed to open added none: the last one is another speaker's.
        tile.hasWindow = monitor->count() > before;
        if (!tile.hasWindow)
            CLogger::instance().write(L"Error : create student monitor tile failed");
    }
    m_tiles.push_back(tile);
    // Has to follow the push_back, because tileWindow() finds the window through m_tiles.
    if (CLiveAVWnd *live = tileWindow(m_tiles.size() - 1))
        live->SetSpeaker(user, true);
}

void SpeakerMonitor::removeTile(std::size_t index)
{
    if (index >= m_tiles.size())
        return;
    // Taken before the erase: afterwards the same index would mean the next tile, and the wrong
    // window would be removed.
    const int at = windowIndex(index);
    m_tiles.erase(m_tiles.begin() + long(index));
    if (CMonitorContainerWnd *monitor = window())
        if (at >= 0)
            monitor->removeMonitor(at);
}

void SpeakerMonitor::bindTile(std::size_t index, const UserInfo &user)
{
    if (index >= m_tiles.size())
        return;
    m_tiles[index].user = user;
    if (CLiveAVWnd *live = tileWindow(index))
        live->SetSpeaker(user, true);
}

void SpeakerMonitor::monitorShown(std::size_t index, bool shown)
{
    if (index >= m_tiles.size())
        return;
    m_tiles[index].monitorShown = shown;
    if (CLiveAVWnd *live = tileWindow(index))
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
    if (CLiveAVWnd *live = tileWindow(index))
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

int SpeakerMonitor::windowIndex(std::size_t index) const
{
    if (index >= m_tiles.size() || !m_tiles[index].hasWindow)
        return -1;
    // Counts the tiles with a window that come before this one. With windows on tiles 0 and 2 but
    // not 1, index 2 gives 1 and index 1 gives -1.
    int at = 0;
    for (std::size_t i = 0; i < index; ++i)
        at += m_tiles[i].hasWindow ? 1 : 0;
    return at;
}

CLiveAVWnd *SpeakerMonitor::tileWindow(std::size_t index) const
{
    CMonitorContainerWnd *monitor = window();
    const int at = windowIndex(index);
    // An index out of range, a tile without a window and a closed monitor all give null.
    return monitor && at >= 0 ? monitor->windowAt(at) : nullptr;
}

HWND SpeakerMonitor::videoTarget(std::size_t index) const
{
    CLiveAVWnd *live = tileWindow(index);
    CVideoStreamWnd *video = live ? live->largeVideoWnd() : nullptr;
    return video ? video->GetHWND() : HWND(0);
}

} // namespace tessaly
