#pragma once
// The classic window's student monitor: the monitor window (one live video tile per speaker, in
// stage order) hosted in "MonitorWndContainer", and what the main window told each tile.
#include "MainWndSpeakers.h"

#include "duilib/WinImplBase.h"

#include <vector>

namespace tessaly {

class CLiveAVWnd;
class CMonitorContainerWnd;
class CWinContainerUI;

class SpeakerMonitor : public SpeakerTiles
{
public:
    struct Tile
    {
        UserInfo user;
        bool monitorShown = false; // the last 2069
        bool remoteView = false;   // the speaker's video plays in the tile
        bool hasWindow = false;    // its live window opened (the monitor's windows skip the others)
    };

    // The monitor window as a hidden child of `owner`, hosted in `container`; its tiles' live
    // windows report to the owner.
    SpeakerMonitor(HWND owner, CWinContainerUI *container);

    void addTile(const UserInfo &user) override;
    void removeTile(std::size_t index) override;
    void bindTile(std::size_t index, const UserInfo &user) override;

    // 2069 to the tile: the monitor was shown (true) or hidden.
    void monitorShown(std::size_t index, bool shown);
    // The tile's video on or off (off is the idle state).
    void setRemoteView(std::size_t index, bool on);
    // 2067 to the tile: its speaker's video went elsewhere or was closed.
    void videoClosed(std::size_t index);
    // The tile index of the user, -1 when none.
    int indexOf(std::uint32_t userId) const;
    // The tile's render target, 0 when the tile has no window.
    HWND videoTarget(std::size_t index) const;
    // The tile's live window, null when it has none.
    CLiveAVWnd *tileWindow(std::size_t index) const;

    const std::vector<Tile> &tiles() const { return m_tiles; }
    bool visible() const { return m_visible; }
    void setVisible(bool visible) { m_visible = visible; }
    // The monitor window while it exists, else null.
    CMonitorContainerWnd *window() const;

private:
    // The tile's place among the monitor's live windows, -1 when it has none.
    int windowIndex(std::size_t index) const;

    CMonitorContainerWnd *m_window = nullptr; // deletes itself with its window
    HWND m_hwnd = 0;
    std::vector<Tile> m_tiles;
    bool m_visible = false;
};

} // namespace tessaly
