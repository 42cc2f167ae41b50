// The classic window's devices as the settings window and the volume popup change them (2032,
// 2044, 2045, through the main windows' MainWndDevices), the floating video closed (2067), a share
// reset (2031) and the network quality warning (1084).
#include "CMainWnd.h"

#include "app/CGlobalContext.h"
#include "common/CLogger.h"
#include "media/TRTCCloudCore.h"

#include "duilib/UICommonControls.h"

#include "win/WinUser.h"
#include "win32/msg/WindowState.h"

#include <memory>
#include <string>

namespace tessaly {

namespace {

constexpr DWORD QualityWarningGapMs = 60000;

} // namespace

void CMainWnd::onSettingChanged(WPARAM wParam, LPARAM lParam)
{
    m_flags |= MainWndDevices::applyChoice(m_PaintManager, int(wParam), int(lParam), {m_micVolume, m_speakerVolume});
}

void CMainWnd::onVolumeChanged(WPARAM wParam, LPARAM lParam)
{
    MainWndDevices::changeVolume(int(wParam), std::uint32_t(lParam), {m_micVolume, m_speakerVolume});
}

void CMainWnd::onVolumeSwitch(WPARAM wParam, LPARAM lParam)
{
    MainWndDevices::switchVolume(m_PaintManager, int(wParam), lParam != 0);
}

void CMainWnd::onFloatVideoClosed(WPARAM, LPARAM lParam)
{
    const std::uint32_t userId = std::uint32_t(lParam);
    TRTCCloudCore::instance()->stopRemoteView(userId, TRTCVideoStreamTypeBig);
    // The speaker's own tile takes his video back.
    if (m_monitor && m_speakers.contains(userId)) {
        const int index = m_monitor->indexOf(userId);
        if (index >= 0)
            m_monitor->setRemoteView(std::size_t(index), true);
    }
    hideFloatVideo();
}

void CMainWnd::onScreenShareReset(WPARAM wParam, LPARAM)
{
    if (wParam != 1)
        return;
    win32::ShowWindow(m_hWnd, SW_SHOW);
    hideShareView();
    selectQuietly(L"ScreenShareCheck", false);
    ::PostMessageW(m_hWnd, 2030, 4, 0);
}

void CMainWnd::onNetworkQuality(WPARAM wParam, LPARAM lParam)
{
    const std::unique_ptr<std::string> text(reinterpret_cast<std::string *>(wParam));
    if (!text)
        return;
    bool ok = false;
    const std::uint32_t userId = QString::fromStdString(*text).toUInt(&ok);
    if (!ok || userId != CGlobalContext::instance()->userId() || lParam <= 4)
        return;
    const DWORD now = ::GetTickCount();
    if (m_qualityWarnedAt && now - m_qualityWarnedAt < QualityWarningGapMs)
        return;
    m_qualityWarnedAt = now ? now : 1;
    const CString warning = languageText(953, L"Net quality is so bad");
    CLogger::instance().logf(L"Infor : %s", warning.GetString());
    const auto *video = dynamic_cast<const DuiLib::COptionUI *>(control(L"VideoCheck"));
    const bool sending = (m_liveState[0] & 0x04) || (video && video->IsSelected());
    DuiLib::CControlUI *documents = control(L"DocTabWndContainer");
    if (sending && documents && documents->IsVisible() && !::IsIconic(m_hWnd))
        showCaptureTip(warning, QString(), 0xFFFE4D4D);
}

} // namespace tessaly
