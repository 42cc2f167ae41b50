// The classic window's floating video closed (2067); the device choices, volumes, share reset and
// network warning are the main windows' shared ones (MainWndBaseMedia.cpp).
#include "CMainWnd.h"

#include "media/TRTCCloudCore.h"

namespace tessaly {

void CMainWnd::onFloatVideoClosed(WPARAM, LPARAM lParam)
{
    floatVideoClosed(m_monitor.get(), m_speakers, std::uint32_t(lParam));
}

} // namespace tessaly
