// The teacher's own screen share ("ScreenShareCheck") on the main windows' shared share routines:
// the camera taken off or moved aside first, the preview held while a window is shared, the
// document area published again when the share ends, and the compact strip's buttons; and a
// speaker's own share, which is his role (133) and not the room's.
#include "CTeacherPublicModeMainWnd.h"

#include "controls/CWinContainerUI.h"
#include "dialogs/CLiveAVWnd.h"
#include "dialogs/CVideoStreamWnd.h"
#include "LiveState.h"

#include "app/CGlobalContext.h"
#include "common/CLogger.h"
#include "media/TRTCCloudCore.h"

#include "duilib/UICommonControls.h"

#include "win/WinUser.h"
#include "win32/msg/WindowState.h"

namespace tessaly {

using namespace livestate;

void CTeacherPublicModeMainWnd::onScreenShareCheck(bool on)
{
    if (!on) {
        stopOwnShare();
        return;
    }
    // Without a language table nothing is shared; the box goes back so that it claims no share.
    if (CGlobalContext::instance()->languageTable().isEmpty()) {
        CLogger::instance().logf(L"Warning : no language table, the own share does not start");
        selectOption(L"ScreenShareCheck", false, false);
        return;
    }
    // Published, one stream carries either the camera or the share; otherwise the share takes the
    // sub stream and a live camera stays on the air, moved aside below when it fills the area.
    if (isLive(m_liveState[CameraByte]) && publishMode()) {
        selectOption(L"VideoCheck", false, false);
        onVideoCheck(false);
        showSwitchTip(362, L"");
    }
    if (!pickShareSource(false))
        selectOption(L"ScreenShareCheck", false, false);
}

void CTeacherPublicModeMainWnd::startScreenShare()
{
    CGlobalContext *context = CGlobalContext::instance();
    if (context->languageTable().isEmpty()) {
        CLogger::instance().logf(L"Warning : no language table, the speaker's share does not start");
        return;
    }
    if (pickShareSource(true))
        return;
    // Nothing chosen: the box is his again and, unticked, gives the floor back.
    if (DuiLib::CControlUI *apply = control(L"ApplySpeakCheck")) {
        apply->SetEnabled(true);
        apply->SetToolTip(L"");
    }
    selectOption(L"ApplySpeakCheck", false);
}

void CTeacherPublicModeMainWnd::onShareStarting(const TRTCScreenCaptureSourceInfo &source, bool asSpeaker)
{
    // A speaker's share leaves the room's camera and the teacher's preview alone.
    if (asSpeaker)
        return;
    // A camera filling the document area moves aside for the share.
    std::uint8_t &camera = m_liveState[CameraByte];
    if (isLive(camera) && position(camera) == 1) {
        m_liveState[Camera] = 1;
        camera = 0x42;
        m_liveState[Flags] |= CameraSet;
        const bool placed = hostCamera(false);
        m_protocol->sendType822(&m_liveState[Camera]);
        if (placed) {
            presenterWindow()->showVideoOptionCombo(true);
            presenterWindow()->setDockItemVisible(false);
        }
    }
    if (source.type != 1) {
        if (DuiLib::CControlUI *preview = control(L"PublicModeVideoCheck")) {
            preview->SetEnabled(false);
            preview->SetToolTip(languageText(367, L""));
        }
    }
}

void CTeacherPublicModeMainWnd::onShareStopped()
{
    // The preview is let go after the strip and the capture have ended: its window stands apart
    // from both, so it need not go first.
    if (optionSelected(L"PublicModeVideoCheck"))
        selectOption(L"PublicModeVideoCheck", false);
    if (DuiLib::CControlUI *preview = control(L"PublicModeVideoCheck"))
        preview->SetEnabled(true);
    // Only the teacher's documents are the class's stream; a speaker publishes none.
    CGlobalContext *context = CGlobalContext::instance();
    if (publishMode() && !isLive(m_liveState[CameraByte]) && context->roomState() == 2
        && isTeacherRole(context->userRole()))
        publishDocumentArea(true);
}

void CTeacherPublicModeMainWnd::setShareLayout(bool compact, bool withMonitor, bool move)
{
    if (compact == m_compactStrip.on() && withMonitor == m_compactStrip.wide())
        return;
    const bool entering = compact && !m_compactStrip.on();
    if (compact && m_compactStrip.on())
        m_compactStrip.widen(m_hWnd, withMonitor);
    else if (compact)
        m_compactStrip.enter(m_hWnd, m_PaintManager, withMonitor, move);
    else
        // Leaving forgets the monitor's room: the next entry takes the width the monitor then needs.
        m_compactStrip.leave(m_hWnd, m_PaintManager);
    // The strip has no room for the shared screen's own view; a tip over the documents goes as
    // the strip is entered, one shown since then stays when only the monitor's room changes.
    DuiLib::CControlUI *area = control(L"DocTabWndContainer");
    auto *host = area ? static_cast<CWinContainerUI *>(area->GetInterface(L"WinContainer")) : nullptr;
    if (CVideoStreamWnd *share = shareVideoWindow())
        if (host && host->window() == share->GetHWND())
            win32::ShowWindow(share->GetHWND(), compact ? SW_HIDE : SW_SHOW);
    if (entering && ::IsWindowVisible(m_captureTipWindow))
        destroyCaptureTip();
    const std::uint8_t camera = m_liveState[CameraByte];
    if (isLive(camera) && position(camera) == 2)
        if (CLiveAVWnd *live = presenterWindow())
            live->showVideoOptionCombo(!compact);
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
