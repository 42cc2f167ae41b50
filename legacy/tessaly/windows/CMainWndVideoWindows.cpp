// The classic window's video windows: where the presenter's video lies (beside the documents in
// "PresenterVideoWndContainer" or in the main live container "DocTabWndContainer"), the
// presenter's camera played into it, and the floating window that enlarges one speaker.
#include "CMainWnd.h"
#include "LiveState.h"

#include "app/CGlobalContext.h"
#include "common/CLogger.h"
#include "controls/CWinContainerUI.h"
#include "dialogs/CLiveAVWnd.h"
#include "media/TRTCCloudCore.h"

#include "win/WinUser.h"
#include "win32/msg/WindowState.h"

#include <QString>

#include <memory>
#include <mutex>
#include <string>

namespace tessaly {

using namespace livestate;

namespace {

constexpr LPARAM CloseVideo = 1;
constexpr LPARAM DockVideo = 3;
constexpr LPARAM EmbedVideo = 4;

std::uint8_t *cameraRecord(std::uint8_t byte)
{
    return new std::uint8_t[2]{1, byte};
}

} // namespace

HWND CMainWnd::ownCameraTarget()
{
    // A speaker's own camera plays in his tile.
    const HWND tile = bindOwnSpeakerTile(m_monitor.get(), m_speakers);
    return tile ? tile : presenterVideoTarget();
}

void CMainWnd::mainAreaTakeover()
{
    showDocInMain(false);
    if (m_screenShareMode != 2)
        return;
    const std::uint32_t sharer = m_screenSharerId;
    onStudentScreenShare(false);
    const UserInfo *member = m_members.find(sharer);
    if (member && member->role == 133)
        sendRole(*member, 1);
}

void CMainWnd::onVideoWndPlace(WPARAM, LPARAM code)
{
    CGlobalContext *context = CGlobalContext::instance();
    const int role = context->userRole();
    const std::uint32_t state = context->roomState();
    const bool manager = isTeacherRole(role) || role == 5;
    const bool shareLive = m_liveState[Flags] & ShareLive;
    switch (code) {
    case CloseVideo: {
        auto *video = dynamic_cast<DuiLib::COptionUI *>(control(L"VideoCheck"));
        if (video)
            video->SetToolTip(languageText(402, L""));
        // Another member's camera on the air is not the own box's to end.
        const bool othersCamera = ((isTeacherRole(role) && state == 5) || (role == 5 && state == 2)) &&
                                  isLive(m_liveState[CameraByte]);
        if (!othersCamera && video && video->IsSelected()) {
            // Its own handler turns the camera off and closes the video again.
            video->Selected(false);
            return;
        }
        if (!shareLive) {
            if (manager) {
                if (m_screenShareMode == 0)
                    showDocInMain(true);
            } else {
                emptyContainer(L"DocTabWndContainer");
            }
        }
        presenterVideoOff();
        if (classRunsForOwnRole()) {
            ::PostMessageW(m_hWnd, 2030, 3, LPARAM(cameraRecord(2)));
            if (DuiLib::CControlUI *media = control(L"UploadPlayMediaFileOpt"))
                media->SetEnabled(true);
        } else {
            m_liveState[Camera] = 1;
            m_liveState[CameraByte] = 2;
            m_liveState[Flags] |= CameraSet;
        }
        return;
    }
    case DockVideo:
        showDocInMain(true);
        if (m_screenShareMode == 2)
            emptyContainer(L"DocTabWndContainer");
        presenterVideoIn(L"PresenterVideoWndContainer");
        ::PostMessageW(m_hWnd, 2030, 3, LPARAM(cameraRecord(0x42)));
        return;
    case EmbedVideo:
        if (shareLive)
            if (auto *share = dynamic_cast<DuiLib::COptionUI *>(control(L"ScreenShareCheck")))
                share->Selected(false);
        if (DuiLib::CControlUI *beside = control(L"PresenterVideoWndContainer"))
            beside->SetVisible(false);
        emptyContainer(L"PresenterVideoWndContainer");
        showDocInMain(false);
        presenterVideoIn(L"DocTabWndContainer");
        ::PostMessageW(m_hWnd, 2030, 3, LPARAM(cameraRecord(0x41)));
        return;
    default:
        CLogger::instance().logf(L"Warning : video window place %d ignored", int(code));
        return;
    }
}

void CMainWnd::clearStudentMonitor()
{
    {
        std::lock_guard<std::recursive_mutex> guard(m_speakers.lock());
        for (const UserInfo &speaker : m_speakers.list())
            m_speakers.remove(speaker.userId);
    }
    ensureStudentMonitor(false);
}

void CMainWnd::showPresenterOptions(bool manager)
{
    CLiveAVWnd *live = presenterWindow();
    if (!live)
        return;
    if (!manager)
        live->showVideoOptionCombo(false);
    else if (isLive(m_liveState[CameraByte]))
        live->showVideoOptionCombo(true);
}

} // namespace tessaly
