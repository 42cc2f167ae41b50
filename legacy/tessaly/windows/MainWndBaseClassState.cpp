// Class begin and end as the classic and teacher windows run them: the room state sent, the
// teaching controls, local media and the speakers on stage following it; and a member's request
// for the floor.
#include "MainWndBase.h"
#include "LiveState.h"

#include "app/CGlobalContext.h"
#include "common/CLogger.h"
#include "controls/CTQRoomListUI.h"
#include "media/TRTCCloudCore.h"
#include "media/TRTCLivePlayer.h"
#include "protocol/CProtocolMgr.h"

#include "duilib/UICommonControls.h"

#include <string>

namespace tessaly {

using namespace livestate;

// A window without the control, or with one of another type, counts as not selected.
bool MainWndBase::optionSelected(const wchar_t *name) const
{
    auto *option = dynamic_cast<DuiLib::COptionUI *>(control(name));
    return option && option->IsSelected();
}

// An option already in the wanted state is left alone, so no needless notification goes out.
// Callers pass false for notify when they do the work themselves and the option's handler must not
// do it again.
void MainWndBase::selectOption(const wchar_t *name, bool selected, bool notify)
{
    if (auto *option = dynamic_cast<DuiLib::COptionUI *>(control(name)))
        if (option->IsSelected() != selected)
            option->Selected(selected, notify);
}

void MainWndBase::enableTeachingButtons(bool documents, bool camera, bool share)
{
    for (const wchar_t *name : {L"NewWbBtn", L"UploadFileBtn", L"UploadImageBtn"})
        if (DuiLib::CControlUI *button = control(name))
            button->SetEnabled(documents);
    if (DuiLib::CControlUI *check = control(L"VideoCheck"))
        check->SetEnabled(camera);
    if (DuiLib::CControlUI *check = control(L"ScreenShareCheck"))
        check->SetEnabled(share);
}

// Id 0 clears the label, which works without a language table as well.
void MainWndBase::setClassStateLabel(int textId)
{
    DuiLib::CControlUI *label = classStateLabel();
    // Without a language table there is no text to show, and the label keeps what it has.
    if (!label || (textId && CGlobalContext::instance()->languageTable().isEmpty()))
        return;
    label->SetText(textId ? languageText(textId, L"") : CString());
}

// While no class runs, text 83 is put on the chat and member controls; a running class takes it
// off again.
void MainWndBase::setManagerTooltips(bool classRuns)
{
    const CString tip = classRuns ? CString() : languageText(83, L"");
    for (const wchar_t *name : {L"OutputEdit", L"InputEdit", L"RoomList", L"SearchList"})
        if (DuiLib::CControlUI *c = control(name))
            c->SetToolTip(tip);
}

// Decodes the live state for the log. Numbers lie low byte first: page bytes 5 and 1 give 261, and
// the eight bytes from 3 on form the file id. In the state bytes 64 and above means live and the
// low six bits are the position, so 67 reads as live at position 3.
CString MainWndBase::liveStateLine() const
{
    const auto &s = m_liveState;
    std::uint64_t fileId = 0;
    for (int i = 0; i < 8; ++i)
        fileId |= std::uint64_t(s[3 + i]) << (8 * i);
    CString line;
    line.Format(L"wb(live--%d,page--%d,pos--%d); doc(live--%d,page--%d,pos--%d,fileid=%I64u); camera(live--%d,pos--%d)",
                s[14] >= 64, int(s[12] | (s[13] << 8)), s[14] & 0x3F, s[11] >= 64, int(s[1] | (s[2] << 8)),
                s[11] & 0x3F, static_cast<unsigned long long>(fileId), s[16] >= 64, s[16] & 0x3F);
    return line;
}

// Begins or ends the class for the teacher. Without the share or camera box a begin does nothing
// at all. The live state is sent after everything that may change it, so the class gets the state
// as it stands at the start.
void MainWndBase::onClassStateCheck(bool begin)
{
    CGlobalContext *context = CGlobalContext::instance();
    CLogger &log = CLogger::instance();
    if (begin) {
        if (!control(L"ScreenShareCheck") || !control(L"VideoCheck"))
            return;
        enableTeachingButtons(true, true, true);
        muteLocalVideo(false);
        // State 5 is a class the assistant began. Its camera, share and speakers are cleared
        // before the teacher's class starts. The stops are not announced one by one, since
        // sendLivingState below carries the result.
        if (context->roomState() == 5) {
            stopCameraAndShare(false);
            demoteActiveSpeakers();
        }
        if ((m_flags & InMediaRoom) && context->roomInfo().publishMode)
            startPublishing();
        // Set before sendType811, so the room info handed over is fetched after the change.
        context->setRoomState(2);
        m_protocol->sendType811(context->roomInfo());
        m_protocol->sendLivingState(m_liveState.data());
        log.logf(L"Infor : class begin---%s", liveStateLine().GetString());
        setManagerTooltips(true);
        setClassStateLabel(0);
        onClassBegun();
        return;
    }
    endClass();
}

// The assistant's class runs as state 5 instead of 2. Unlike the teacher's begin it starts no
// publishing and leaves the class label alone. Both end in endClass.
void MainWndBase::onAssistantStateCheck(bool begin)
{
    CGlobalContext *context = CGlobalContext::instance();
    CLogger &log = CLogger::instance();
    if (begin) {
        enableTeachingButtons(true, true, true);
        muteLocalVideo(false);
        context->setRoomState(5);
        m_protocol->sendType811(context->roomInfo());
        m_protocol->sendLivingState(m_liveState.data());
        log.logf(L"Infor : assistant class begin---%s", liveStateLine().GetString());
        setManagerTooltips(true);
        onClassBegun();
        return;
    }
    endClass();
}

// The shared end of both kinds of class, leaving the room in state 4. The media is taken down
// first, and the speakers lose the floor after the new state has been sent.
void MainWndBase::endClass()
{
    CGlobalContext *context = CGlobalContext::instance();
    CLogger::instance().logf(L"info : class over");
    takeMediaOffAtClassEnd();
    if (DuiLib::CControlUI *check = control(L"ScreenShareCheck"))
        check->SetEnabled(false);
    muteLocalVideo(true);
    context->setRoomState(4);
    m_protocol->sendType811(context->roomInfo());
    demoteActiveSpeakers();
    setManagerTooltips(false);
}

void MainWndBase::demoteActiveSpeakers()
{
    auto *list = dynamic_cast<CTQRoomListUI *>(control(L"RoomList"));
    if (!list)
        return;
    std::vector<UserInfo> active;
    list->collectActiveUsers(active);
    // Each user is a copy, so role 1 goes out with the request and the list entry is not changed
    // here. Active users without a speaking role are passed over.
    for (UserInfo user : active) {
        if (!isSpeakingRole(user.role))
            continue;
        user.role = 1;
        m_protocol->changeRole(&user);
    }
}

void MainWndBase::startPublishing()
{
    CGlobalContext *context = CGlobalContext::instance();
    // The viewers' player plays this very stream id.
    const std::string streamId =
        TRTCLivePlayer::streamId(context->trtcAppId(), context->roomInfo().roomId, context->userId());
    if (trtc::ITRTCCloud *cloud = TRTCCloudCore::instance()->cloud())
        cloud->startPublishing(streamId.c_str(), TRTCVideoStreamTypeBig);
    // The stream id is a narrow string, hence %S in the wide format.
    CLogger::instance().logf(L"info: start publish url = %S", streamId.c_str());
}

// Stops the user's own camera and share; students are left out. The boxes are cleared without
// notification because the stopping is done here. With announce false the caller has to send the
// changed live state itself, as onClassStateCheck does.
void MainWndBase::stopCameraAndShare(bool announce)
{
    if (isStudentRole(CGlobalContext::instance()->userRole()))
        return;
    selectOption(L"VideoCheck", false, false);
    selectOption(L"ScreenShareCheck", false, false);
    if (isLive(m_liveState[CameraByte])) {
        // Storing the bare position drops the live mark but keeps the camera's place for the next
        // start.
        m_liveState[CameraByte] = std::uint8_t(position(m_liveState[CameraByte]));
        m_liveState[Flags] |= CameraSet;
        TRTCCloudCore::instance()->stopLocalPreview();
        applyLiveCamera(cameraRecordOf(m_liveState));
        if (announce)
            m_protocol->sendType822(&m_liveState[Camera]);
    }
    if (m_liveState[Flags] & ShareLive) {
        m_liveState[Flags] &= ~ShareLive;
        // The share ends with the class: no capture, strip or drawing program is left behind.
        endShareCapture();
        m_shareViewText.Empty();
        onLiveScreenShare(false);
        if (announce)
            m_protocol->sendType823(false);
    }
}

// Mutes or opens the microphone together with the camera.
void MainWndBase::muteLocalVideo(bool mute)
{
    if (trtc::ITRTCCloud *cloud = TRTCCloudCore::instance()->cloud()) {
        cloud->muteLocalAudio(mute);
        cloud->muteLocalVideo(mute);
    }
    CLogger::instance().logf(L"Info : mute local video state = %d", mute ? 1 : 0);
}

// Returns -1 without a microphone, -2 without a speaker and otherwise the number of cameras. The
// microphone is checked first, so -1 also covers a user who lacks both.
int MainWndBase::checkDevices() const
{
    TRTCCloudCore *engine = TRTCCloudCore::instance();
    if (engine->micDevices().empty()) {
        CLogger::instance().logf(L"Error : getMicList failed ");
        return -1;
    }
    if (engine->speakerDevices().empty()) {
        CLogger::instance().logf(L"Error : getSpeakDevice failed ");
        return -2;
    }
    // The camera count for 1: the request to speak, shared with the teacher window, tells a
    // user without a camera (0) apart.
    return int(engine->cameraDevices().size());
}

// Asks for the floor with role 130 and gives it back with role 1. The own record is a copy, so the
// stored role is not changed here.
void MainWndBase::onApplySpeakCheck(bool selected)
{
    CGlobalContext *context = CGlobalContext::instance();
    UserInfo own = context->userInfo();
    if (!selected) {
        // Ending a speaker's share gives the floor back itself.
        if (context->userRole() == 133) {
            stopOwnShare();
            return;
        }
        own.role = 1;
        m_protocol->changeRole(&own);
        return;
    }
    const int devices = checkDevices();
    // No camera gives text 114, no microphone 115 and no speaker 116. Without a language table the
    // message is left out, but the request is still refused below.
    if (devices < 1 && !context->languageTable().isEmpty()) {
        const int textId = devices == 0 ? 114 : devices == -1 ? 115 : 116;
        showMessageBox(languageText(textId, L""), languageText(110, L""));
    }
    if (devices < 1 || (m_flags & OfflineFlag)) {
        // Unticked without notification, as the handler would otherwise run its give-back branch
        // and send a role change for a request that was not made. Being offline ends here without
        // a message.
        selectOption(L"ApplySpeakCheck", false, false);
        return;
    }
    own.role = 130;
    m_protocol->changeRole(&own);
}

} // namespace tessaly
