// The teacher window's devices: the function bar's microphone, speaker and camera, the private
// camera preview of the recorder library ("PublicModeVideoCheck"), the settings window's choices
// and the volume popup (shared with the classic window), the camera start (2057) and the speakers'
// videos (2065, 2067).
#include "CTeacherPublicModeMainWnd.h"
#include "LiveState.h"
#include "MainWndDevices.h"

#include "app/CGlobalContext.h"
#include "common/CLogger.h"
#include "dialogs/CVideoStreamWnd.h"
#include "media/RecorderPreview.h"
#include "media/TRTCCloudCore.h"

#include "duilib/UICommonControls.h"

#include "win/WinUser.h"

#include <memory>
#include <optional>

namespace tessaly {

using namespace livestate;

namespace {

bool mayOpenMic(int role, std::uint32_t state, bool assistantSpeaks)
{
    if ((role == 3 || role == 128) && state == 2)
        return true;
    if (role == 5 && (state == 5 || (state == 2 && assistantSpeaks)))
        return true;
    return (role == 2 || role == 132 || role == 133) && (state == 2 || state == 5);
}

} // namespace

void CTeacherPublicModeMainWnd::onMicCheck(bool on)
{
    if (!on) {
        closeMic();
        return;
    }
    CGlobalContext *context = CGlobalContext::instance();
    if (!mayOpenMic(context->userRole(), context->roomState(), optionSelected(L"AssistantSpeakCheck")))
        return;
    if (openMic() == 1)
        ::PostMessageW(m_hWnd, 2037, 2, 0);
}

void CTeacherPublicModeMainWnd::refreshOwnSpeakerWindow()
{
    // On stage himself, his own tile is bound again to show him speaking.
    if (const std::optional<UserInfo> self = m_speakers.find(CGlobalContext::instance()->userId()))
        m_speakers.update(*self);
}

void CTeacherPublicModeMainWnd::applyDeviceChoice(WPARAM kind, LPARAM value)
{
    CGlobalContext *context = CGlobalContext::instance();
    TRTCCloudCore *core = TRTCCloudCore::instance();
    const int role = context->userRole();
    switch (int(kind)) {
    case 2: {
        core->selectMicrophone(context->micId());
        const DuiLib::COptionUI *mic = MainWndDevices::barCheck(m_PaintManager, role, L"MicCheck");
        core->setMicVolume(!mic || mic->IsSelected() ? m_nMicVolume : 0);
        m_flags |= MainWndDevices::MicChosen;
        return;
    }
    case 3: {
        core->selectSpeaker(context->speakerId());
        const DuiLib::COptionUI *speaker = MainWndDevices::barCheck(m_PaintManager, role, L"SpeakerCheck");
        core->setPlayoutVolume(!speaker || speaker->IsSelected() ? m_nSpeakerVolume : 0);
        return;
    }
    default:
        // The camera and the beauty levels as every main window applies them.
        onSettingChanged(kind, value);
        return;
    }
}

void CTeacherPublicModeMainWnd::onVideoCheck(bool on)
{
    CGlobalContext *context = CGlobalContext::instance();
    if (!on) {
        TRTCCloudCore::instance()->stopLocalPreview();
        // The video windows give the camera's place back.
        ::SendMessageW(m_hWnd, 2028, 0, 1);
        if (publishMode() && !(m_liveState[Flags] & ShareLive) && context->roomState() == 2)
            publishDocumentArea(true);
        return;
    }
    if ((m_liveState[Flags] & ShareLive) && publishMode()) {
        selectOption(L"ScreenShareCheck", false, false);
        stopOwnShare();
        showSwitchTip(363, L"");
    }
    // Without a camera nothing goes on the air.
    if (startCamera() == 1) {
        ::PostMessageW(m_hWnd, 2037, 6, 0);
        return;
    }
    if (!hostCamera(publishMode()))
        return;
    ::PostMessageW(m_hWnd, 2030, 3, LPARAM(new std::uint8_t[2]{1, std::uint8_t(publishMode() ? 0x41 : 0x42)}));
}

void CTeacherPublicModeMainWnd::onPreviewCheck(bool on)
{
    if (!on) {
        closePreview();
        return;
    }
    if (!m_hPreview) {
        m_hPreview = RecorderPreview::create();
        if (!m_hPreview) {
            CLogger::instance().write(L"Error : create camera preview failed");
            selectOption(L"PublicModeVideoCheck", false, false);
            return;
        }
    }
    if (!::IsWindow(m_previewWindow)) {
        auto *preview = new CVideoStreamWnd(true); // deletes itself with its window
        m_previewWindow = DuiLib::CWindowWnd::CreateOrDelete(preview, 0, L"MasterPreviewWnd", 0x90000000, 0x00000008,
                                                             10, 10, 252, 192);
        if (!m_previewWindow) {
            // A ticked box with no window to draw in would claim a preview that never shows.
            CLogger::instance().write(L"Error : create camera preview window failed");
            selectOption(L"PublicModeVideoCheck", false, false);
            return;
        }
        m_pPreviewWnd = preview;
        ::SetWindowPos(m_previewWindow, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
    const auto &cameras = TRTCCloudCore::instance()->cameraDevices();
    if (cameras.empty()) {
        CLogger::instance().logf(L"Error : getCameraList failed ");
        selectOption(L"PublicModeVideoCheck", false);
        return;
    }
    int index = 0;
    for (std::size_t i = 0; i < cameras.size(); ++i)
        if (cameras[i].name == CGlobalContext::instance()->cameraId()) {
            index = int(i);
            break;
        }
    const int result = RecorderPreview::start(m_hPreview, index, m_previewWindow, RECT{1, 1, 241, 181});
    if (result > 0) {
        m_pPreviewWnd->setDragCaptionHeight(-1);
        m_pPreviewWnd->setDragBorder(0);
        m_pPreviewWnd->setNotify(m_hWnd, 2042);
        win32::ShowWindow(m_previewWindow, SW_SHOW);
        return;
    }
    CLogger::instance().logf(L"Error : start camera preview failed, ret=%d", result);
    // Deselecting runs the box's notification, so a failed start closes the handle and the window
    // rather than keeping them for another try: a failed start ends with the box deselected.
    selectOption(L"PublicModeVideoCheck", false);
}

void CTeacherPublicModeMainWnd::closePreview()
{
    RecorderPreview::close(m_hPreview);
    m_hPreview = nullptr;
    if (::IsWindow(m_previewWindow))
        DestroyWindow(m_previewWindow);
    m_previewWindow = 0;
}

bool CTeacherPublicModeMainWnd::onPreviewNotice(WPARAM kind, LPARAM lParam)
{
    // The notices stay the kit's; the record of a resize (7) is the receiver's to free.
    if (kind == 7)
        delete reinterpret_cast<VideoSizingRecord *>(lParam);
    return false;
}

void CTeacherPublicModeMainWnd::onStartCamera(WPARAM, LPARAM)
{
    startCamera();
}

void CTeacherPublicModeMainWnd::onSpeakerVideo(WPARAM wParam, LPARAM lParam)
{
    speakerTileVideo(m_monitor.get(), m_speakers, wParam != 0, std::uint32_t(lParam));
}

void CTeacherPublicModeMainWnd::onSpeakerVideoRemoved(WPARAM, LPARAM lParam)
{
    floatVideoClosed(m_monitor.get(), m_speakers, std::uint32_t(lParam));
}

} // namespace tessaly
