// The teacher window's local recording: a class begun closes the start-class tip, opens the
// microphone and, with the options' "record at class begin", ticks the record box, which runs the
// shared recording; the recording's speaker sound follows the stage.
#include "CTeacherPublicModeMainWnd.h"
#include "MainWndDevices.h"

#include "app/CGlobalContext.h"

#include "duilib/UICommonControls.h"

namespace tessaly {

void CTeacherPublicModeMainWnd::onClassBegun()
{
    closeStartClassTip();
    // Whoever begins the class has the tabs and the video options, also after helping in the other's.
    setTeachingViewEnabled(true);
    // Status bit 0x0400 (in the media room): he speaks from the start. The ticked box's own
    // handler opens the microphone; a box ticked already leaves that to this routine. It opens
    // after the room and live-state records went out: neither carries the microphone.
    if (m_flags & InMediaRoom) {
        DuiLib::COptionUI *mic = MainWndDevices::barCheck(m_PaintManager, CGlobalContext::instance()->userRole(), L"MicCheck");
        if (mic && !mic->IsSelected())
            mic->Selected(true);
        if (!m_bMicOpen && openMic() != 0)
            showNotice(17);
    }
    auto *box = dynamic_cast<DuiLib::COptionUI *>(control(L"RecordCheck"));
    if (CGlobalContext::instance()->options().recordauto && box && box->IsVisible() && !box->IsSelected())
        box->Selected(true, true);
}

void CTeacherPublicModeMainWnd::recordStageSound()
{
    if (!m_speakers.empty()) {
        setRecorderSpeakerAudio(true);
        return;
    }
    // The last speaker gone: the sound stays only for a share with its sound.
    CGlobalContext *context = CGlobalContext::instance();
    const std::uint32_t state = context->roomState();
    const int role = context->userRole();
    if (!m_bShareSound && ((state == 2 && isTeacherRole(role)) || (state == 5 && role == 5)))
        setRecorderSpeakerAudio(false);
}

} // namespace tessaly
