// The classic window's media room (entry, result, devices, microphone) and the room's live state:
// which content, camera and screen share are on air.
#include "CMainWnd.h"
#include "LiveState.h"

#include "app/CGlobalContext.h"
#include "common/CLogger.h"
#include "common/TextHelpers.h"
#include "controls/CTQRoomListUI.h"
#include "dialogs/CChooseSpeak.h"
#include "dialogs/CLoginWnd.h"
#include "media/TRTCCloudCore.h"

#include "mfc/Bstr.h"
#include "win/MessageLoop.h"
#include "win32/msg/Messages.h"
#include "win32/msg/WindowState.h"

#include <cstring>
#include <string>

namespace tessaly {

using namespace livestate;

namespace {

// Takes the window through the life of the media room and keeps its display in step with what is
// live. Engine events are registered for the window and come back through onEngineMessage; the
// result of enterMediaRoom ends in onJoinAVRoom, which opens the classroom or reports the failure.
// InMediaRoom in m_flags decides how leaving works: while it is set the engine's exit event closes
// the window, otherwise a close is posted directly. m_liveState holds the document, whiteboard,
// camera and share state, which is applied on entry and taken down when the class ends.
constexpr UINT kMediaEvents[] = {1025, 1026, 1029, 1030, 1031, 1036, 1037, 1038, 1039, 1073, 1074, 1075, 1078,
                                 1079, 1082, 1083, 1084, 1085, 1086, 1087, 1088, 1092, 1093};

} // namespace

void CMainWnd::registerMediaEvents()
{
    TRTCCloudCore *engine = TRTCCloudCore::instance();
    engine->init();
    for (UINT id : kMediaEvents)
        engine->registerMessage(id, m_hWnd);
    m_mediaEvents = true;
}

void CMainWnd::enterMediaRoom()
{
    trtc::ITRTCCloud *cloud = TRTCCloudCore::instance()->cloud();
    if (!cloud)
        return;
    CGlobalContext *context = CGlobalContext::instance();
    // params keeps bare pointers into these two strings, so both must be named locals that live
    // until enterRoom has returned.
    const std::string userId = std::to_string(context->userId());
    const std::string signature = wideToAnsi(m_userSig.str());
    TRTCParams params;
    params.sdkAppId = context->trtcAppId();
    params.userId = userId.c_str();
    params.userSig = signature.c_str();
    params.roomId = context->roomId();
    params.role = isStudentRole(context->userRole()) ? 21 : 20;
    // This only starts the entry. The outcome arrives later as WM_USER_TRTC_ENTER_ROOM, and
    // InMediaRoom is not set before then.
    cloud->enterRoom(params, 1);
}

void CMainWnd::leaveMediaRoom()
{
    // Out of the media room no exit event comes: the window closes at once.
    if (!(m_flags & InMediaRoom)) {
        ::PostMessageW(m_hWnd, WM_CLOSE, 0, 0);
        return;
    }
    // Publishing and local media are stopped before the room is left. With an engine present the
    // window is not closed here: onExitRoomEvent does that once the exit is reported. Without one
    // no such event can come, so the close is posted below.
    TRTCCloudCore *engine = TRTCCloudCore::instance();
    trtc::ITRTCCloud *cloud = engine->cloud();
    CGlobalContext *context = CGlobalContext::instance();
    if (cloud && context->roomInfo().publishMode && isTeacherRole(context->userRole()))
        cloud->stopPublishing();
    engine->stopMedia();
    if (cloud)
        cloud->exitRoom();
    else
        ::PostMessageW(m_hWnd, WM_CLOSE, 0, 0);
}

void CMainWnd::onExitRoomEvent()
{
    m_flags &= ~InMediaRoom;
    TRTCCloudCore::instance()->uninit();
    // m_leaving marks a window that is already closing another way, as in the failure path of
    // onJoinAVRoom; a close posted here could end it while its message box is still open.
    if (!m_leaving)
        ::PostMessageW(m_hWnd, WM_CLOSE, 0, 0);
}

void CMainWnd::onRejoined()
{
    CGlobalContext *context = CGlobalContext::instance();
    if (context->roomState() != 2 || !isTeacherRole(context->userRole()))
        return;
    DuiLib::CControlUI *bar = control(L"LecTeacherFunctionBar");
    // The search starts at the teachers' bar because the students' bar holds a box of the same
    // name.
    auto *mic = bar ? dynamic_cast<DuiLib::COptionUI *>(m_PaintManager.FindSubControlByName(bar, L"MicCheck")) : nullptr;
    if (mic && mic->IsSelected()) {
        CLogger::instance().logf(L"Infor : %s opens the microphone again", windowName());
        if (openMic() == 1)
            showNotice(17);
    }
    // Publishing starts again whether or not the microphone was on.
    if (publishMode())
        startPublishing();
}

// Stops the media and leaves the room first, then takes down what this role had live. tellClass
// governs only the messages: a live camera is cleared in m_liveState either way.
void CMainWnd::onClassEnding(bool tellClass)
{
    TRTCCloudCore *engine = TRTCCloudCore::instance();
    engine->stopMedia();
    if (trtc::ITRTCCloud *cloud = engine->cloud())
        cloud->exitRoom();
    if (classRunsForOwnRole()) {
        std::uint8_t &flags = m_liveState[Flags];
        std::uint8_t &camera = m_liveState[CameraByte];
        if (isLive(camera)) {
            // Keeps the position and drops the live mark. This must come before the send, which
            // reads the same bytes, so that the class receives the camera as ended.
            camera = std::uint8_t(position(camera));
            if (tellClass)
                m_protocol->sendType822(&m_liveState[Camera]);
        } else if ((flags & ShareLive) && tellClass) {
            m_protocol->sendType823(false);
        }
        if ((flags & MediaFileLive) && tellClass)
            m_protocol->sendType839(false);
    }
    destroyRecorder();
}

void CMainWnd::onCountdownEnd()
{
    CGlobalContext *context = CGlobalContext::instance();
    const int role = context->userRole();
    auto *list = dynamic_cast<CTQRoomListUI *>(control(L"RoomList"));
    UserInfo found;
    const bool teacherListed = list && list->findTeacher(found);
    const bool assistantListed = list && list->findAssistant(found);
    if (m_liveState[Flags] & ShareLive) {
        // Role 5 ends the share only in room state 5 or when no teacher is listed; otherwise it is
        // left to the teacher.
        if (isTeacherRole(role) || (role == 5 && (context->roomState() == 5 || !teacherListed))) {
            CLogger::instance().logf(L"Infor : close share screen, when count  end!");
            selectOption(L"ScreenShareCheck", false);
        }
    } else if (m_screenSharerId != 0 && m_screenSharerId == context->userId()) {
        // Reached when ShareLive is not set and this user is the one named by the last share
        // notice. The test for 0 keeps "nobody shares" from matching.
        startSpeakerScreenShare(false);
    }
    showStudentMonitor(false);
    // The room state goes out while the protocol client still runs and the member list still
    // names who is left; the class end stops the one and empties the other.
    if ((isTeacherRole(role) && !assistantListed) || (role == 5 && !teacherListed)) {
        // Only the last manager changes the room state: a teacher with no assistant listed, or
        // role 5 with no teacher listed. With both present, neither sends it. Once the flag is
        // cleared, a later leaveMediaRoom posts the close instead of waiting for an exit event.
        m_flags &= ~InMediaRoom;
        context->setActFlags(context->actFlags() & ~0x0004u);
        const RoomInfo room = context->roomInfo();
        if (!m_protocol->sendType811(room))
            CLogger::instance().logf(L"Error : change room state failed");
    }
    // Runs for each role, and also after a failed state change.
    classOver(true, true);
}

// Returns true for the events it consumes. Some carry a heap string that must be deleted here
// exactly once, and its place differs: lParam for the error, wParam for user audio and the first
// video frame. Deleting the wrong parameter would free something that is not a string.
bool CMainWnd::onEngineMessage(UINT id, WPARAM wParam, LPARAM lParam)
{
    switch (id) {
    case WM_USER_TRTC_ENTER_ROOM: onEnterRoomEvent(int(lParam)); return true;
    case WM_USER_TRTC_EXIT_ROOM: onExitRoomEvent(); return true;
    // No handling of its own, but the wrapper's text is the receiver's to free.
    case WM_USER_TRTC_ERROR: delete reinterpret_cast<std::string *>(lParam); return true;
    case WM_USER_TRTC_USER_AUDIO:
        m_speakerVolume = TRTCCloudCore::instance()->speakerVolume();
        delete reinterpret_cast<std::string *>(wParam);
        return true;
    case WM_USER_TRTC_USER_SUBSTREAM: onUserSubStream(wParam, lParam); return true;
    case WM_USER_TRTC_USER_VIDEO: onPresenterVideo(wParam, lParam); return true;
    case WM_USER_TRTC_FIRST_VIDEO_FRAME: delete reinterpret_cast<std::string *>(wParam); return true;
    default: return false;
    }
}

void CMainWnd::onEnterRoomEvent(int result)
{
    // 0 is no success either: the engine reports the milliseconds taken when it entered.
    if (result < 1) {
        m_flags &= ~InMediaRoom;
        CLogger::instance().logf(L"Error : onEnterRoom failed, result = %d", result);
    } else {
        CGlobalContext *context = CGlobalContext::instance();
        const VideoEncodeSettings &video =
            context->roomInfo().publishMode ? context->publicModeVideoSettings() : context->videoSettings();
        if (trtc::ITRTCCloud *cloud = TRTCCloudCore::instance()->cloud())
            cloud->setVideoEncoderParam(encoderParam(video));
        // Set before onJoinAVRoom, so that whatever runs from there already sees the room as
        // entered.
        m_flags |= InMediaRoom;
    }
    onJoinAVRoom(result);
}

void CMainWnd::onJoinAVRoom(int result)
{
    // Only the first result counts; a later one returns here and cannot open or close the
    // classroom a second time.
    if (m_flags & MediaResultSeen)
        return;
    m_flags |= MediaResultSeen;
    CGlobalContext *context = CGlobalContext::instance();
    CLogger &log = CLogger::instance();
    const int role = context->userRole();
    const bool manager = isTeacherRole(role) || role == 5;
    if (result < 1) {
        CString text;
        // With a result of -5 and no table text the message reads "Error : enter trtc room failed,
        // code = -5"; with one it is that text followed by "(Error : -5)".
        const CString lead = languageText(76, L"");
        if (lead.IsEmpty())
            text.Format(L"Error : enter trtc room failed, code = %d", result);
        else
            text.Format(L"%s(Error : %d)", lead.GetString(), result);
        // A failure is reported where the user can see it: managers through the login information,
        // others in the login window's status line. With no login window, a hidden main window
        // only logs it, and a visible one shows a box and quits.
        if (manager) {
            if (!showLoginInformation(text, false))
                log.logf(L"Error : Login Room Failed, but no login window to set the error msg. (%s)", text.GetString());
            return;
        }
        log.logf(L"Error : Join AVRoom Failed, code=%d", result);
        if (CLoginWnd *login = loginWindow()) {
            // The login window's status line; it frees the text.
            BSTR status = ::SysAllocString(text.GetString());
            // A successful post passes the text on, so it may be freed here only when the post
            // fails.
            if (!::PostMessageW(login->GetHWND(), CLoginWnd::kStatusMessage, 0, LPARAM(status)))
                ::SysFreeString(status);
            return;
        }
        if (!::IsWindowVisible(m_hWnd)) {
            log.logf(L"Error : Join Room Failed, but can not find login window to set the error msg. (%s)",
                     text.GetString());
            return;
        }
        // The media room was never entered, so no exit event would close the window: it closes
        // at once after the box.
        m_leaving = true;
        classOver(true, true);
        showMessageBox(text, languageText(110, L"Error"));
        quitClassroom(1);
        return;
    }
    closeLoginWindow();
    win32::ShowWindow(m_hWnd, SW_SHOWNORMAL);
    const std::uint32_t state = context->roomState();
    changeRoomState(state, context->actFlags(), true);
    if ((state == 1 || state == 4) && isTeacherRole(role))
        startTimer(FollowUpTimer, 100);
    ::PostMessageW(m_hWnd, 2055, 0, 0);
    // A student stops here unless the room state is 2 or 5: no devices are chosen and no live
    // content is applied.
    if (state != 2 && state != 5 && isStudentRole(role))
        return;

    TRTCCloudCore *engine = TRTCCloudCore::instance();
    // Also for a student-like role in a publish-mode room: this window hears the room through the
    // engine it entered, never through the stream player, so its devices are the engine's.
    {
        // Each volume is read after its device has been selected, so that it belongs to that
        // device.
        engine->selectMic(context->micId());
        m_micVolume = engine->micVolume();
        engine->selectSpeaker(context->speakerId());
        m_speakerVolume = engine->speakerVolume();
        DuiLib::CControlUI *bar = control(manager ? L"LecTeacherFunctionBar" : L"LecstudentFunctionBar");
        // The second argument of true raises the change notice, so the box's handler also runs.
        // The search is limited to the role's own bar, since both bars use the same names.
        auto unselect = [&](const wchar_t *name) {
            auto *box = bar ? dynamic_cast<DuiLib::COptionUI *>(m_PaintManager.FindSubControlByName(bar, name)) : nullptr;
            if (box && box->IsSelected())
                box->Selected(false, true);
        };
        if (m_micVolume == 0)
            unselect(L"MicCheck");
        if (m_speakerVolume == 0)
            unselect(L"SpeakerCheck");
    }

    std::uint8_t &flags = m_liveState[Flags];
    std::uint8_t &camera = m_liveState[CameraByte];
    if (isTeacherRole(role) && state != 5) {
        // Outside state 2 the stored state is reset: the camera keeps its position but is no
        // longer live, and the share mark is dropped. In state 2 a share survives, and the next
        // test then acts on it.
        if (state != 2) {
            camera &= PositionBits;
            flags |= CameraSet;
            flags &= ~ShareLive;
        }
        if (flags & ShareLive) {
            ::PostMessageW(m_hWnd, 2030, 4, 0);
            cameraTakesMainArea();
        }
        if (publishMode())
            captureDocWindow(true);
    } else if (role == 5 && state != 2) {
        // For role 5 it is state 5 that keeps the stored state; in the other states reaching this
        // branch a share is cleared, so the test below finds none.
        if (state != 5) {
            camera &= PositionBits;
            flags |= CameraSet;
            flags &= ~ShareLive;
        }
        if (flags & ShareLive) {
            if (state == 5)
                ::PostMessageW(m_hWnd, 2030, 4, 0);
            cameraTakesMainArea();
        }
    } else if (isStudentRole(role) || role == 5 || isTeacherRole(role)) {
        // Whoever is not presenting gets the stored state applied as if it had just been
        // announced: students, role 5 in state 2 and a teacher in state 5.
        applyLiveCamera(cameraRecordOf(m_liveState));
        onLiveScreenShare(flags & ShareLive);
        // onLiveScreenShare(false) can switch off the label of a live camera, so the label is set
        // again here. The share comes last, so with both live its text 404 replaces 408.
        if (isStudentRole(role)) {
            if (isLive(camera))
                setLiveStatusLabel(true, 408);
            if (flags & ShareLive)
                setLiveStatusLabel(true, 404);
        }
    }

    if ((state == 2 || state == 5) && m_screenShareMode == 2)
        onStudentScreenShare(true);

    // Stored content is shown only while the main area is free, with no share running and no live
    // camera at position 1. A live document goes before a live whiteboard, and either one ends the
    // method.
    if (!(flags & ShareLive) && !(isLive(camera) && position(camera) == 1)) {
        if (isLive(m_liveState[DocumentByte])) {
            applyStoredLiveDocument();
            return;
        }
        if (isLive(m_liveState[WhiteboardByte])) {
            liveWhiteboard(pageAt(m_liveState, Whiteboard), m_liveState[WhiteboardByte]);
            return;
        }
    }
    // Nothing has been stored yet: no whiteboard page, no document page and no file. The room then
    // starts on whiteboard page 1, and the two "current" marks are exchanged without touching the
    // other flags.
    if (pageAt(m_liveState, Whiteboard) == 0 && pageAt(m_liveState, Document) == 0 && fileIdOf(m_liveState) == 0) {
        flags = std::uint8_t((flags & ~DocumentCurrent) | WhiteboardCurrent);
        liveWhiteboard(1, 0x41);
    }
}

void CMainWnd::cameraTakesMainArea()
{
    // Position 1 is the main area. The live mark is not tested, so a camera that is placed there
    // but not live also passes.
    if (documentArea() && presenterWindow() && position(m_liveState[CameraByte]) == 1) {
        // The document leaves the area before the video is put into the same container.
        showDocInMain(false);
        presenterVideoIn(L"DocTabWndContainer");
    }
}

void CMainWnd::onMicCheck(DuiLib::COptionUI *box)
{
    DuiLib::CControlUI *tabs = control(L"FunctionTabBar");
    if (!tabs || !box)
        return;
    if (box->IsSelected()) {
        // The two microphone boxes show one state.
        auto *mic = dynamic_cast<DuiLib::COptionUI *>(m_PaintManager.FindSubControlByName(tabs, L"MicCheck"));
        // The other box is ticked without a change notice; with one, onMicCheck would run again
        // and open the microphone twice.
        if (mic && !mic->IsSelected())
            mic->Selected(true, false);
        if (openMic() == 1)
            showNotice(17);
    } else {
        closeMic();
    }
}

void CMainWnd::onSpeakerCheck(DuiLib::COptionUI *box)
{
    switchSpeaker(box->IsSelected());
}

DuiLib::CControlUI *CMainWnd::classStateLabel() const
{
    const int role = CGlobalContext::instance()->userRole();
    DuiLib::CControlUI *bar = control(isTeacherRole(role) || role == 5 ? L"LecTeacherFunctionBar"
                                                                                        : L"LecstudentFunctionBar");
    // The lookup is not const in DuiLib, hence the cast; nothing is changed by it. The result is
    // null when the role's bar or its label is missing.
    return bar ? const_cast<DuiLib::CPaintManagerUI &>(m_PaintManager).FindSubControlByName(bar, L"ClassStateLb")
               : nullptr;
}

void CMainWnd::onLiveCameraApplied(std::uint8_t before, std::uint8_t now)
{
    // A live camera that only moves to the other area leaves the student's label as it is.
    if (isLive(before) && isLive(now) && position(now) != position(before))
        return;
    if (isStudentRole(CGlobalContext::instance()->userRole()))
        setLiveStatusLabel(isLive(now), 408);
}

void CMainWnd::onLiveScreenShare(bool live)
{
    // An ending share leaves the label alone while mode 2 is set, the mode in which onJoinAVRoom
    // shows a student's share. The mode is read before the call below.
    const bool kept = !live && m_screenShareMode == 2;
    showLiveScreenShare(live);
    if (!kept && isStudentRole(CGlobalContext::instance()->userRole()))
        setLiveStatusLabel(live, live ? 404 : 0);
}

void CMainWnd::onLiveWB(WPARAM, LPARAM lParam)
{
    // A null record is ignored, and the record is only read here, not freed.
    if (const auto *record = reinterpret_cast<const LiveWbRecord *>(lParam))
        liveWhiteboard(record->page, record->state);
}

void CMainWnd::onLiveCamera(WPARAM, LPARAM lParam)
{
    // The camera's state byte sits in the upper half of value: 0x4102 shifted right by 8 gives
    // 0x41, from which the position is taken.
    const auto *record = reinterpret_cast<const LiveCameraRecord *>(lParam);
    if (!record)
        return;
    // The camera takes the main area: an open speak chooser declines as by its close button.
    if (position(std::uint8_t(record->value >> 8)) == 1 && m_speakChooser)
        m_speakChooser->cancelChoice();
    applyLiveCamera(record->value);
}

void CMainWnd::onScreenShareNotice(WPARAM wParam, LPARAM lParam)
{
    const bool live = lParam != 0;
    // Id and mode change together, and 0 in both means that nobody shares. onCountdownEnd compares
    // this id with the user's own.
    m_screenSharerId = live ? std::uint32_t(wParam) : 0;
    m_screenShareMode = live ? 1 : 0;
    // An open speak chooser offers the screen only while nothing is shared.
    enableScreenShareButton(m_speakChooser, !live);
    // Must follow the new mode: onLiveScreenShare keeps the label while the mode is 2, so an end
    // notice has to set 0 first for a student's label to go out.
    onLiveScreenShare(live);
}

void CMainWnd::onSameNameLogout(WPARAM wParam, LPARAM lParam)
{
    // A teacher who is sharing closes the share and tells the class first, and only then does the
    // common handling of the same-name login take over.
    if ((m_liveState[Flags] & ShareLive)
        && isTeacherRole(CGlobalContext::instance()->userRole())) {
        closeShareVideoWindow();
        m_liveState[Flags] &= ~ShareLive;
        m_protocol->sendType823(false);
    }
    onSameNameLogin(wParam, lParam);
}

} // namespace tessaly
