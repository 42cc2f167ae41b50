// The classic window's screen shares: the own share through the picker with the compact strip
// and the drawing program, a speaker's share shown in place of the documents, the sub streams
// (1074) the engine offers, the camera switch, and the screenshot of "CaptureBtn".
#include "CMainWnd.h"
#include "LiveState.h"

#include "dialogs/CGiftWnd.h"
#include "dialogs/CLiveAVWnd.h"

#include "app/CGlobalContext.h"
#include "common/CLogger.h"
#include "media/TRTCCloudCore.h"


#include "duilib/UICommonControls.h"

#include "win/WinUser.h"
#include "win32/msg/WindowState.h"

#include <QDir>

#include <memory>
#include <string>

namespace tessaly {

namespace {

constexpr std::uint8_t ScreenShareBit = 0x04;

} // namespace

void CMainWnd::onStudentScreenShare(bool live)
{
    CLogger::instance().logf(L"Infor : On Live Screen Share, live=%d", live ? 1 : 0);
    CGlobalContext *context = CGlobalContext::instance();
    const int role = context->userRole();
    const std::uint32_t state = context->roomState();
    const bool runs = speakroles::runsClass(role, int(state));
    if (live) {
        // The sharer's own screen is his capture, started with his share; the others play his
        // sub stream, which is the share this notice is about, not the presenter's.
        if (m_screenSharerId != context->userId())
            showShareView(m_screenSharerId);
        if (isStudentRole(role))
            setLiveStatusLabel(true, 404);
        if (runs) {
            for (const wchar_t *name : {L"NewWbBtn", L"UploadFileBtn", L"UploadImageBtn", L"VideoCheck"})
                if (DuiLib::CControlUI *c = control(name))
                    c->SetEnabled(true);
            if (DuiLib::CControlUI *share = control(L"ScreenShareCheck"))
                share->SetEnabled(false);
        }
        return;
    }
    if (m_screenSharerId == context->userId() && (m_liveState[0] & ScreenShareBit)) {
        // The own running share ends whole: stopping only its capture would leave its bit and sound on.
        stopOwnShare();
    } else {
        CLogger::instance().write(L"Infor : on close share screen");
        m_drawingProgram.end();
        if (DuiLib::CControlUI *small = control(L"smallwindowbtn"))
            small->SetVisible(false);
        if (m_compactStrip.on())
            setCompactMode(false, false, true);
        TRTCCloudCore::instance()->stopScreenCapture();
        if (trtc::ITRTCCloud *cloud = TRTCCloudCore::instance()->cloud())
            cloud->stopSystemAudioLoopback();
    }
    // The documents take the area back while nothing else holds it and one of them is on the air.
    using namespace livestate;
    const std::uint8_t camera = m_liveState[CameraByte];
    const bool documentLive = isLive(m_liveState[DocumentByte]) || isLive(m_liveState[WhiteboardByte]);
    const bool documentsMayShow =
        state == 2 || state == 5 || (state == 4 && (isTeacherRole(role) || role == 5));
    if (control(L"DocTabWndContainer") && tabWindow() && !(m_liveState[Flags] & ShareLive)
        && !(isLive(camera) && position(camera) == 1) && documentLive && documentsMayShow)
        showDocInMain(true);
    hideShareView();
    if (isStudentRole(role))
        setLiveStatusLabel(false, 0);
    if (runs) {
        for (const wchar_t *name : {L"NewWbBtn", L"UploadFileBtn", L"UploadImageBtn", L"VideoCheck", L"ScreenShareCheck"})
            if (DuiLib::CControlUI *c = control(name))
                c->SetEnabled(true);
    }
}

void CMainWnd::onScreenShareCheck(bool checked)
{
    if (!checked) {
        stopOwnShare();
        return;
    }
    // In publish mode one stream carries either the camera or the share.
    if (publishMode() && livestate::isLive(m_liveState[livestate::CameraByte])) {
        selectQuietly(L"VideoCheck", false);
        onVideoCheck(false);
        showSwitchTip(362, L"");
    }
    if (!pickShareSource(false))
        selectQuietly(L"ScreenShareCheck", false);
}

void CMainWnd::startSpeakerScreenShare(bool on)
{
    if (!on) {
        stopOwnShare();
        return;
    }
    if (CGlobalContext::instance()->languageTable().isEmpty()) {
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

void CMainWnd::onShareStarting(const TRTCScreenCaptureSourceInfo &, bool asSpeaker)
{
    if (!asSpeaker)
        m_screenShareMode = 1;
    // A camera filling the main area moves beside it for the share.
    const std::uint8_t camera = m_liveState[16];
    if (camera >= 0x40 && (camera & 0x3F) == 1) {
        applyLiveCamera(std::uint16_t(1 | 0x42 << 8));
        m_protocol->sendType822(&m_liveState[15]);
        if (CLiveAVWnd *live = presenterWindow()) {
            live->showVideoOptionCombo(true);
            live->setDockItemVisible(false);
        }
    }
}

void CMainWnd::onShareStopped()
{
    if (m_screenShareMode == 1)
        m_screenShareMode = 0;
    // The documents are the stream again once neither the share nor the camera is.
    if (publishMode() && !livestate::isLive(m_liveState[livestate::CameraByte]) && CGlobalContext::instance()->roomState() == 2)
        captureDocWindow(true);
}

void CMainWnd::reshowAfterShare()
{
    if (m_giftWnd && ::IsWindow(m_giftWnd->GetHWND()))
        m_giftWnd->ShowWindow(true, true);
}

void CMainWnd::onOwnShareChanged(bool live)
{
    m_screenSharerId = live ? CGlobalContext::instance()->userId() : 0;
    m_screenShareMode = live ? 1 : 0;
}

void CMainWnd::onVideoCheck(bool checked)
{
    if (!checked) {
        TRTCCloudCore::instance()->stopLocalPreview();
        // The presenter video closes.
        ::SendMessageW(m_hWnd, 2028, 0, 1);
        if (publishMode() && !(m_liveState[0] & ScreenShareBit) && CGlobalContext::instance()->roomState() == 2)
            captureDocWindow(true);
        return;
    }
    if (publishMode() && (m_liveState[0] & ScreenShareBit)) {
        selectQuietly(L"ScreenShareCheck", false);
        onScreenShareCheck(false);
        showSwitchTip(363, L"");
    }
    // Without a camera nothing goes on the air.
    if (startCamera() == 1) {
        showNotice(6);
        return;
    }
    CLiveAVWnd *live = presenterWindow();
    std::uint8_t place = 0;
    if (publishMode() && live && control(L"DocTabWndContainer")) {
        live->showVideoArea(true);
        presenterVideoIn(L"DocTabWndContainer");
        place = 0x41;
    } else if (live && control(L"PresenterVideoWndContainer")) {
        live->showVideoArea(true);
        // Beside the documents its menu offers the main area (a closed video hid the item).
        live->resetVideoModeItems();
        presenterVideoIn(L"PresenterVideoWndContainer");
        place = 0x42;
    } else {
        return;
    }
    ::PostMessageW(m_hWnd, 2030, 3, LPARAM(new std::uint8_t[2]{1, place}));
}

bool CMainWnd::onShareClick(const CString &name)
{
    if (name == L"CaptureBtn") {
        takeScreenshot();
        return true;
    }
    if (name == L"smallwindowbtn" || name == L"restorewindowbtn") {
        showStudentMonitor(false);
        setCompactMode(name == L"smallwindowbtn", m_compactStrip.wide(), true);
        return true;
    }
    return false;
}

} // namespace tessaly
