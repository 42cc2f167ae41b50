#include "SpeakerMonitorStandIn.h"

namespace tessaly {

void SpeakerMonitorStandIn::addTile(const UserInfo &user)
{
    m_tiles.push_back({user, m_visible, false});
}

void SpeakerMonitorStandIn::removeTile(std::size_t index)
{
    if (index < m_tiles.size())
        m_tiles.erase(m_tiles.begin() + long(index));
}

void SpeakerMonitorStandIn::bindTile(std::size_t index, const UserInfo &user)
{
    if (index < m_tiles.size())
        m_tiles[index].user = user;
}

void SpeakerMonitorStandIn::monitorShown(std::size_t index, bool shown)
{
    if (index < m_tiles.size())
        m_tiles[index].monitorShown = shown;
}

void SpeakerMonitorStandIn::setRemoteView(std::size_t index, bool on)
{
    if (index < m_tiles.size())
        m_tiles[index].remoteView = on;
}

int SpeakerMonitorStandIn::indexOf(std::uint32_t userId) const
{
    for (std::size_t i = 0; i < m_tiles.size(); ++i) {
        if (m_tiles[i].user.userId == userId)
            return int(i);
    }
    return -1;
}

} // namespace tessaly
