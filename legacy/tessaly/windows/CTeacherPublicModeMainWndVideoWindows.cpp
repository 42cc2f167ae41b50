// The teacher window's video windows: his camera in the live video window (in the document area
// in publish mode, beside it otherwise), the student monitor's tiles for the speakers on stage,
// and his own tile taking his camera while he is on stage himself.
#include "CTeacherPublicModeMainWnd.h"
#include "LiveState.h"

#include "app/CGlobalContext.h"
#include "common/CLogger.h"
#include "controls/CWinContainerUI.h"
#include "dialogs/CLiveAVWnd.h"
#include "media/TRTCCloudCore.h"

#include "duilib/UICommonControls.h"

#include "win/WinUser.h"
#include "win32/msg/WindowState.h"

#include <QString>

#include <memory>
#include <string>

namespace tessaly {

using namespace livestate;

HWND CTeacherPublicModeMainWnd::ownCameraTarget()
{
    const HWND tile = bindOwnSpeakerTile(m_monitor.get(), m_speakers);
    return tile ? tile : presenterVideoTarget();
}

void CTeacherPublicModeMainWnd::showStudentMonitor(bool show)
{
    if (::IsWindowVisible(m_hWnd))
        applyMonitorShown(m_monitor.get(), m_speakers, show, 0);
}

bool CTeacherPublicModeMainWnd::hostCamera(bool inMain)
{
    CLiveAVWnd *live = presenterWindow();
    const wchar_t *place = inMain ? L"DocTabWndContainer" : L"PresenterVideoWndContainer";
    DuiLib::CControlUI *container = control(place);
    // Beside the documents the camera needs its place; the document area's controls are skipped
    // when the skin lacks them, and the camera still goes on the air.
    if (!inMain && (!live || !container))
        return false;
    if (!live)
        return true;
    if (inMain && container)
        showDocumentWindow(false);
    live->showVideoArea(true);
    if (container) {
        hostWindow(place, live->GetHWND());
        container->SetVisible(true);
    }
    win32::ShowWindow(live->GetHWND(), SW_SHOW);
    live->resetVideoModeItems();
    return true;
}

void CTeacherPublicModeMainWnd::onVideoWndPlace(WPARAM, LPARAM code)
{
    if (code != 1)
        return;
    auto *video = dynamic_cast<DuiLib::COptionUI *>(control(L"VideoCheck"));
    if (video) {
        video->SetToolTip(languageText(402, L""));
        if (video->IsSelected()) {
            // Its own handler ends the preview and comes back here.
            video->Selected(false);
            return;
        }
    }
    if (CLiveAVWnd *live = presenterWindow()) {
        auto *area = static_cast<CWinContainerUI *>(control(L"DocTabWndContainer")
                                                        ? control(L"DocTabWndContainer")->GetInterface(L"WinContainer")
                                                        : nullptr);
        if (area && area->window() == live->GetHWND()) {
            emptyContainer(L"DocTabWndContainer");
            showDocumentWindow(true);
        }
        live->showVideoArea(false);
        win32::ShowWindow(live->GetHWND(), SW_HIDE);
    }
    if (classRunsForOwnRole()) {
        ::PostMessageW(m_hWnd, 2030, 3, LPARAM(new std::uint8_t[2]{1, 0x02}));
    } else {
        m_liveState[Camera] = 1;
        m_liveState[CameraByte] = 0x02;
        m_liveState[Flags] |= CameraSet;
    }
}

} // namespace tessaly
