// The classic window's devices as the settings window and the volume popup change them (2032,
// 2044, 2045), the floating video closed (2067), a share reset (2031) and the network quality
// warning (1084).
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

constexpr std::uint16_t CameraChosen = 0x1000;
constexpr std::uint16_t MicChosen = 0x0800;
constexpr DWORD QualityWarningGapMs = 60000;

} // namespace

DuiLib::COptionUI *CMainWnd::functionBarCheck(const wchar_t *name) const
{
    const int role = CGlobalContext::instance()->userRole();
    const bool teacherBar = speakroles::isTeacher(role) || role == 5;
    DuiLib::CControlUI *bar = control(teacherBar ? L"LecTeacherFunctionBar" : L"LecstudentFunctionBar");
    if (!bar)
        return nullptr;
    return dynamic_cast<DuiLib::COptionUI *>(m_PaintManager.FindSubControlByName(bar, name));
}

void CMainWnd::onSettingChanged(WPARAM wParam, LPARAM lParam)
{
    CGlobalContext *context = CGlobalContext::instance();
    TRTCCloudCore *core = TRTCCloudCore::instance();
    switch (wParam) {
    case 1:
        core->selectCamera(context->cameraId());
        m_flags |= CameraChosen;
        break;
    case 2: {
        core->selectMic(context->micId());
        const DuiLib::COptionUI *mic = functionBarCheck(L"MicCheck");
        core->setMicVolume(!mic || mic->IsSelected() ? m_micVolume : 0);
        m_flags |= MicChosen;
        break;
    }
    case 3: {
        core->selectSpeaker(context->speakerId());
        const DuiLib::COptionUI *speaker = functionBarCheck(L"SpeakerCheck");
        core->setSpeakerVolume(!speaker || speaker->IsSelected() ? m_speakerVolume : 0);
        break;
    }
    case 5:
    case 6: {
        OptionInfo options = context->options();
        (wParam == 5 ? options.skin_smooth : options.skin_white) = int(lParam);
        if (trtc::ITRTCCloud *engine = core->cloud())
            engine->setBeautyStyle(1, std::uint32_t(options.skin_smooth), std::uint32_t(options.skin_white), 0);
        context->setOptions(options);
        break;
    }
    default:
        break;
    }
}

void CMainWnd::onVolumeChanged(WPARAM wParam, LPARAM lParam)
{
    const std::uint32_t state = CGlobalContext::instance()->roomState();
    const bool running = state == 2 || state == 5;
    if (wParam == 2) {
        m_micVolume = std::uint32_t(lParam);
        if (running)
            TRTCCloudCore::instance()->setMicVolume(m_micVolume);
    } else if (wParam == 1) {
        m_speakerVolume = std::uint32_t(lParam);
        if (running)
            TRTCCloudCore::instance()->setSpeakerVolume(m_speakerVolume);
    }
}

void CMainWnd::onVolumeSwitch(WPARAM wParam, LPARAM lParam)
{
    DuiLib::COptionUI *box = functionBarCheck(wParam == 2 ? L"MicCheck" : wParam == 1 ? L"SpeakerCheck" : L"");
    if (box)
        box->Selected(lParam != 0);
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
        CLogger::instance().logf(L"Infor : capture tip: %s", warning.GetString());
}

} // namespace tessaly
