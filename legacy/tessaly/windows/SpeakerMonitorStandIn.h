#pragma once
// The student monitor in the classic window until the monitor container with its video windows
// is there: one tile record per speaker, in stage order, with what the window told it.
#include "MainWndSpeakers.h"

#include <vector>

namespace tessaly {

class SpeakerMonitorStandIn : public SpeakerTiles
{
public:
    struct Tile
    {
        UserInfo user;
        bool monitorShown = false; // the last 2069
        bool remoteView = false;   // the speaker's video plays in the tile
    };

    void addTile(const UserInfo &user) override;
    void removeTile(std::size_t index) override;
    void bindTile(std::size_t index, const UserInfo &user) override;

    // 2069: the monitor was shown (true) or hidden.
    void monitorShown(std::size_t index, bool shown);
    // The tile's video on or off (off is the idle state).
    void setRemoteView(std::size_t index, bool on);
    // The tile index of the user, -1 when none.
    int indexOf(std::uint32_t userId) const;

    const std::vector<Tile> &tiles() const { return m_tiles; }
    bool visible() const { return m_visible; }
    void setVisible(bool visible) { m_visible = visible; }

private:
    std::vector<Tile> m_tiles;
    bool m_visible = false;
};

} // namespace tessaly
