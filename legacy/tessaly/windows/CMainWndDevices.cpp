// The classic window's floating video closed (2067); the device choices, volumes, share reset and
// network warning are the main windows' shared ones (MainWndBaseMedia.cpp).
#include "CMainWnd.h"

#include "media/TRTCCloudCore.h"

namespace tessaly {

void CMainWnd::onFloatVideoClosed(WPARAM, LPARAM lParam)
{
    const std::uint32_t userId = std::uint32_t(lParam);
    TRTCCloudCore::instance()->stopRemoteView(userId, TRTCVideoStreamTypeBig);
    // The speaker's own tile takes his video back.
    if (m_monitor && m_speakers.contains(userId)) {
        const int index = m_monitor->indexOf(userId);
        if (index >= 0) {
            m_monitor->videoClosed(std::size_t(index));
            m_monitor->setRemoteView(std::size_t(index), true);
        }
    }
    hideFloatVideo();
}

} // namespace tessaly
