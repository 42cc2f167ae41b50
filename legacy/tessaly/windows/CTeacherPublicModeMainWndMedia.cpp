// The teacher window's media room: entry after the first join, the enter result and the document
// area as the main stream.
#include "CTeacherPublicModeMainWnd.h"
#include "JoinReply.h"
#include "LiveState.h"
#include "MainWndDevices.h"

#include "app/CGlobalContext.h"
#include "common/CLogger.h"
#include "common/TextHelpers.h"
#include "dialogs/CLoginWnd.h"
#include "media/TRTCCloudCore.h"

#include "duilib/UICommonControls.h"
#include "mfc/Bstr.h"
#include "win32/msg/WindowState.h"

#include <cstdint>
#include <string>

namespace tessaly {

using namespace livestate;

bool CTeacherPublicModeMainWnd::publishing() const
{
    return classRunsForOwnRole();
}

void CTeacherPublicModeMainWnd::onFirstJoin(const JoinReply &reply)
{
    CGlobalContext *context = CGlobalContext::instance();
    enableTeachingButtons(true, true, false);
    // The role the room granted, not the command line's: a student here gets no class controls.
    // Set after the reply's room state is stored: a student's speak box follows this reply's state.
    applyOwnRoleControls(context->userRole());
    MainWndBase::onFirstJoin(reply);
    reportLoginStatistics();

    trtc::ITRTCCloud *cloud = TRTCCloudCore::instance()->cloud();
    if (!cloud) {
        CLogger::instance().logf(L"Error : enter trtc room failed, no cloud");
        return;
    }
    const std::string userId = std::to_string(context->userId());
    const std::string userSig = wideToAnsi(m_userSig.GetString());
    TRTCParams params;
    params.sdkAppId = context->trtcAppId();
    params.roomId = context->roomInfo().roomId;
    params.userId = userId.c_str();
    params.userSig = userSig.c_str();
    params.role = isStudentRole(context->userRole()) ? 21 : 20;
    cloud->enterRoom(params, 1);
}

void CTeacherPublicModeMainWnd::onRejoined()
{
    CGlobalContext *context = CGlobalContext::instance();
    if (context->roomState() != 2 || !isTeacherRole(context->userRole()))
        return;
    // The teacher bar's own box: a student bar's "MicCheck" says nothing of the teacher's microphone.
    DuiLib::COptionUI *mic = MainWndDevices::barCheck(m_PaintManager, context->userRole(), L"MicCheck");
    if (mic && mic->IsSelected()) {
        CLogger::instance().logf(L"Infor : %s opens the microphone again", windowName());
        if (openMic() == 1)
            showNotice(17);
    }
    if (context->roomInfo().publishMode)
        startPublishing();
}

void CTeacherPublicModeMainWnd::onTrtcEnterRoom(int result)
{
    // 0 is no success either, as the continuation counts it: the engine reports the milliseconds
    // taken when it entered, and a window marked inside would wait on leaving for an exit event.
    if (result < 1) {
        m_flags &= ~InMediaRoom;
        CLogger::instance().logf(L"Error : onEnterRoom failed, result = %d", result);
    } else {
        CGlobalContext *context = CGlobalContext::instance();
        if (trtc::ITRTCCloud *cloud = TRTCCloudCore::instance()->cloud())
            cloud->setVideoEncoderParam(encoderParam(context->roomInfo().publishMode ? context->publicModeVideoSettings()
                                                                                     : context->videoSettings()));
        m_flags |= InMediaRoom;
    }
    onEnterRoomResult(result);
}

void CTeacherPublicModeMainWnd::onEnterRoomResult(int result)
{
    if (m_flags & MediaResultSeen)
        return;
    m_flags |= MediaResultSeen;
    CGlobalContext *context = CGlobalContext::instance();
    const int role = context->userRole();
    // A result of 0 is no elapsed time: the entry failed.
    if (result < 1) {
        const CString text = codedText(76, L"%s(Error : %d)", L"Error : enter trtc room failed, code = %d", result);
        if (isTeacherRole(role) || role == 5) {
            if (!showLoginInformation(text, false))
                CLogger::instance().logf(L"Error : Login Room Failed, but no login window to set the error msg. (%s)",
                                         text.GetString());
            return;
        }
        CLogger::instance().logf(L"Error : Join AVRoom Failed, code=%d", result);
        if (CLoginWnd *login = loginWindow()) {
            // The login window shows the text when it takes the message, and frees it.
            ::PostMessageW(login->GetHWND(), CLoginWnd::kStatusMessage, 0, LPARAM(::SysAllocString(text.GetString())));
            return;
        }
        if (!::IsWindowVisible(m_hWnd)) {
            CLogger::instance().logf(L"Error : Join Room Failed, but can not find login window to set the error msg. (%s)",
                                     text.GetString());
            return;
        }
        // The exit routine ends the window; the media room's exit event must not close it again.
        m_leaving = true;
        classOver(true, true);
        showMessageBox(text, languageText(110, L"Error"));
        quitClassroom(1);
        return;
    }
    closeLoginWindow();
    win32::ShowWindow(m_hWnd, SW_SHOWNORMAL);
    changeRoomState(context->roomState(), context->actFlags(), true);
    const std::uint32_t state = context->roomState();
    if ((state == 1 || state == 4) && isTeacherRole(role))
        startTimer(FollowUpTimer, 100);
    ::PostMessageW(m_hWnd, 2055, 0, 0);
    if (state != 2 && state != 5 && isStudentRole(role))
        return;

    // Only a publishing teacher opens this window and enters its media room: the live player's
    // devices (a student's in publish mode) have no use here.
    TRTCCloudCore *core = TRTCCloudCore::instance();
    core->selectMicrophone(context->micId());
    core->selectSpeaker(context->speakerId());
    m_nMicVolume = core->micVolume();
    m_nSpeakerVolume = core->speakerVolume();
    // Only the own role's bar: a student-like role's boxes are in a bar this skin does not have.
    if (m_nMicVolume == 0)
        if (DuiLib::COptionUI *mic = MainWndDevices::barCheck(m_PaintManager, role, L"MicCheck");
            mic && mic->IsSelected())
            mic->Selected(false);
    if (m_nSpeakerVolume == 0)
        if (DuiLib::COptionUI *speaker = MainWndDevices::barCheck(m_PaintManager, role, L"SpeakerCheck");
            speaker && speaker->IsSelected())
            speaker->Selected(false);

    if (isTeacherRole(role) && state != 5) {
        takeLiveStateBack(state, state == 2);
        if (context->roomInfo().publishMode)
            publishDocumentArea(true);
    }
    if (isStudentRole(role) || (role == 5 && state == 2) || (isTeacherRole(role) && state == 5)) {
        applyLiveCamera(cameraRecordOf(m_liveState));
        onLiveScreenShare(m_liveState[Flags] & ShareLive);
        if (isStudentRole(role)) {
            if (isLive(m_liveState[CameraByte]))
                setClassStateLabel(408);
            if (m_liveState[Flags] & ShareLive)
                setClassStateLabel(404);
        }
    } else if (role == 5) {
        takeLiveStateBack(state, state == 5);
    }
    // Without a known sharer there is no member's share to show: id 0 would put the own share's
    // view in place of the documents.
    if ((state == 2 || state == 5) && m_nSharedSpeakerMode == 2 && m_nSharedSpeakerId)
        showLiveScreenShare(true, m_nSharedSpeakerId);

    const bool shareLive = m_liveState[Flags] & ShareLive;
    const bool cameraFillsArea = isLive(m_liveState[CameraByte]) && position(m_liveState[CameraByte]) == 1;
    if (!shareLive && !cameraFillsArea) {
        if (isLive(m_liveState[DocumentByte])) {
            applyStoredLiveDocument();
            return;
        }
        if (isLive(m_liveState[WhiteboardByte])) {
            showLiveWhiteboard(pageAt(m_liveState, Whiteboard));
            return;
        }
    }
    bool blank = true;
    for (int i = 1; i <= 10; ++i)
        blank = blank && m_liveState[i] == 0;
    blank = blank && m_liveState[Whiteboard] == 0 && m_liveState[Whiteboard + 1] == 0;
    if (blank) {
        // Nothing was ever live: the first whiteboard goes on the air.
        m_liveState[Whiteboard] = 1;
        m_liveState[WhiteboardByte] = 0x41;
        // Flagged as a whiteboard like every stored whiteboard record, so that the record sent at
        // class begin agrees with itself.
        m_liveState[Flags] = std::uint8_t((m_liveState[Flags] & ~0x01) | 0x02);
        showLiveWhiteboard(1);
    }
}

void CTeacherPublicModeMainWnd::takeLiveStateBack(std::uint32_t state, bool running)
{
    // Outside his own class nothing of his is on the air.
    if (!running) {
        if (isLive(m_liveState[CameraByte])) {
            m_liveState[CameraByte] = std::uint8_t(position(m_liveState[CameraByte]));
            m_liveState[Flags] |= CameraSet;
        }
        m_liveState[Flags] &= ~ShareLive;
    }
    if (!(m_liveState[Flags] & ShareLive))
        return;
    // The share did not survive the window: the room hears it is off, and a camera that filled
    // the document area takes it again.
    if (isTeacherRole(CGlobalContext::instance()->userRole()) || state == 5)
        ::PostMessageW(m_hWnd, 2030, 4, 0);
    if (isLive(m_liveState[CameraByte]) && position(m_liveState[CameraByte]) == 1)
        hostCamera(true);
}

void CTeacherPublicModeMainWnd::onTrtcExitRoom()
{
    // Out of the room the wrapper posts to no window and takes no engine callback.
    TRTCCloudCore::instance()->uninit();
    m_flags &= ~InMediaRoom;
    // A session loss still telling its box closes the window itself once the box is answered.
    if (!m_leaving)
        ::PostMessageW(m_hWnd, WM_CLOSE, 0, 0);
}

void CTeacherPublicModeMainWnd::publishDocumentArea(bool on)
{
    captureDocWindow(on);
}

} // namespace tessaly
