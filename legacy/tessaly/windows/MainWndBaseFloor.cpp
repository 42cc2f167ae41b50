// The own user's floor, common to the classic and teacher windows: a granted floor ticks
// "ApplySpeakCheck" and is answered automatically or through the speak chooser; leaving the
// stage, or any plain role, unticks it and closes an open chooser.
#include "MainWndBase.h"

#include "app/CGlobalContext.h"
#include "common/CLogger.h"
#include "dialogs/CChooseSpeak.h"
#include "media/TRTCCloudCore.h"

#include "duilib/UICommonControls.h"
#include "win/WinUser.h"

namespace tessaly {

namespace {
constexpr int AnchorRole = 20; // the engine's anchor role
} // namespace

void MainWndBase::ownFloorGranted()
{
    selectOption(L"ApplySpeakCheck", true, false);
    const std::uint32_t self = CGlobalContext::instance()->userId();
    const int mode = autoAnswer();
    if (mode == 1) {
        ::PostMessageW(m_hWnd, 2029, 8, LPARAM(self));
        return;
    }
    if (mode == 2) {
        ::PostMessageW(m_hWnd, 2029, 7, LPARAM(self));
        return;
    }
    CGlobalContext::instance()->setUserRole(131);
    // A repeated grant finds the chooser open: that one answers, a second would outlive its owner pointer.
    if (m_speakChooser)
        return;
    CChooseSpeak chooser;
    if (!chooser.Create(m_hWnd, L"ChooseSpeakWnd", 0x80000000, 0))
        return;
    // No screen to choose while a share (bit 0x04 of the live flags) is on.
    enableScreenShareButton(&chooser, sharedScreenMode() == 0 && !(m_liveState[0] & 0x04));
    chooser.CenterWindow();
    m_speakChooser = &chooser;
    chooser.ShowModal();
    m_speakChooser = nullptr;
}

void MainWndBase::closeSpeakChooser()
{
    // Its own chooser only: a search by class finds any client's chooser on the machine.
    if (m_speakChooser && ::IsWindow(m_speakChooser->GetHWND()))
        ::PostMessageW(m_speakChooser->GetHWND(), WM_CLOSE, 0, 0);
}

void MainWndBase::leaveOwnStage(int role)
{
    selectOption(L"ApplySpeakCheck", false, false);
    CGlobalContext::instance()->setUserRole(role);
    TRTCCloudCore::instance()->stopLocalPreview();
    closeMic();
    if (trtc::ITRTCCloud *engine = TRTCCloudCore::instance()->cloud())
        engine->switchRole(AnchorRole);
}

void MainWndBase::enterOwnStage(int role)
{
    CGlobalContext::instance()->setUserRole(role);
    if (trtc::ITRTCCloud *engine = TRTCCloudCore::instance()->cloud())
        engine->switchRole(AnchorRole);
    setOwnMic(true);
    if (role == 132 && startCamera() != 0)
        showNotice(7);
}

void MainWndBase::setOwnMic(bool on)
{
    if (!on) {
        closeMic();
        return;
    }
    DuiLib::CControlUI *bar = control(L"LecstudentFunctionBar");
    auto *mic = bar ? dynamic_cast<DuiLib::COptionUI *>(m_PaintManager.FindSubControlByName(bar, L"MicCheck")) : nullptr;
    if (mic && !mic->IsSelected()) {
        // Its notification opens the microphone.
        mic->Selected(true);
        return;
    }
    if (openMic() != 0)
        showNotice(17);
}

void MainWndBase::showNotice(int id)
{
    CLogger::instance().logf(L"Infor : notice %d", id);
    ::PostMessageW(m_hWnd, 2037, WPARAM(id), 0);
}

void MainWndBase::closeOwnFloorRequest()
{
    closeSpeakChooser();
    selectOption(L"ApplySpeakCheck", false, false);
}

} // namespace tessaly
