// The teacher's own screen share ("ScreenShareCheck") on the main windows' shared share routines:
// the camera taken off or moved aside first, the preview held while a window is shared, the
// document area published again when the share ends, and the compact strip's buttons.
#include "CTeacherPublicModeMainWnd.h"

#include "dialogs/CLiveAVWnd.h"
#include "LiveState.h"

#include "app/CGlobalContext.h"
#include "media/TRTCCloudCore.h"

#include "duilib/UICommonControls.h"

namespace tessaly {

using namespace livestate;

void CTeacherPublicModeMainWnd::onScreenShareCheck(bool on)
{
    if (!on) {
        stopOwnShare();
        return;
    }
    // One stream carries either the camera or the share.
    if (isLive(m_liveState[CameraByte]) && publishMode()) {
        selectOption(L"VideoCheck", false, false);
        onVideoCheck(false);
        showSwitchTip(362, L"摄像头已关闭，正在共享屏幕");
    }
    if (!pickShareSource(false))
        selectOption(L"ScreenShareCheck", false, false);
}

void CTeacherPublicModeMainWnd::onShareStarting(const TRTCScreenCaptureSourceInfo &source, bool)
{
    // A camera filling the document area moves aside for the share.
    std::uint8_t &camera = m_liveState[CameraByte];
    if (isLive(camera) && position(camera) == 1) {
        m_liveState[Camera] = 1;
        camera = 0x42;
        m_liveState[Flags] |= CameraSet;
        m_protocol->sendType822(&m_liveState[Camera]);
        if (hostCamera(false)) {
            presenterWindow()->showVideoOptionCombo(true);
            presenterWindow()->setDockItemVisible(false);
        }
    }
    if (source.type != 1) {
        if (DuiLib::CControlUI *preview = control(L"PublicModeVideoCheck")) {
            preview->SetEnabled(false);
            preview->SetToolTip(languageText(367, L"共享窗口时不能预览摄像头"));
        }
    }
}

void CTeacherPublicModeMainWnd::onShareStopped()
{
    if (optionSelected(L"PublicModeVideoCheck"))
        selectOption(L"PublicModeVideoCheck", false);
    if (DuiLib::CControlUI *preview = control(L"PublicModeVideoCheck"))
        preview->SetEnabled(true);
    if (publishMode() && !isLive(m_liveState[CameraByte]) && CGlobalContext::instance()->roomState() == 2)
        publishDocumentArea(true);
}

bool CTeacherPublicModeMainWnd::onShareClick(const CString &name)
{
    if (name != L"smallwindowbtn" && name != L"restorewindowbtn")
        return false;
    showStudentMonitor(false);
    setCompactMode(name == L"smallwindowbtn", m_compactStrip.wide(), true);
    return true;
}

} // namespace tessaly
