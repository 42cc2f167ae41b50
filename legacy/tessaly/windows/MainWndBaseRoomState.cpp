// The room state applied to the class controls of the classic and teacher windows: at the media
// room's entry and at every change the room reports, for the own role.
#include "MainWndBase.h"
#include "LiveState.h"

#include "app/CGlobalContext.h"
#include "common/CLogger.h"
#include "controls/CTQMenuComboUI.h"
#include "controls/CTabWnd.h"
#include "dialogs/CLiveAVWnd.h"
#include "media/TRTCCloudCore.h"

#include "duilib/UICommonControls.h"

namespace tessaly {

void MainWndBase::changeRoomState(std::uint32_t state, std::uint32_t actFlags, bool initial)
{
    CGlobalContext *context = CGlobalContext::instance();
    const std::uint32_t oldState = context->roomState();
    CLogger::instance().logf(L"Info : change room state : form %d to  = %d, ACT from %d to %d", int(oldState),
                             int(state), int(context->actFlags()), int(actFlags));
    const int role = context->userRole();
    const bool teacher = isTeacherRole(role);
    if (initial) {
        if (teacher) {
            if (state == 2) {
                enableTeachingButtons(true, true, true);
                // Selecting it begins the class again: the room and the live state are re-sent.
                selectOption(L"ClassStateCheck", true);
            } else if (state == 5) {
                enableTeachingButtons(true, false, false);
                setRecorderSpeakerAudio(true);
                if (DuiLib::CControlUI *button = control(L"NewWbBtn"))
                    button->SetEnabled(false);
                // Quietly: its notification would end the assistant's running class with state 4.
                selectOption(L"ClassStateCheck", false, false);
            } else {
                enableTeachingButtons(true, true, false);
                // Quietly: its notification would send a class end for a class that is not running.
                selectOption(L"ClassStateCheck", false, false);
            }
            if (state == 5)
                setTeachingViewEnabled(false);
            else if (CTabWnd *tabs = tabWindow())
                tabs->setTabsEnabled(true);
        } else if (role == 5) {
            if (state == 2) {
                setAssistantControls(false);
                // Quietly: its notification would end the teacher's running class with state 4.
                selectOption(L"AssistantStateCheck", false, false);
                enableTeachingButtons(true, false, false);
                if (DuiLib::CControlUI *button = control(L"NewWbBtn"))
                    button->SetEnabled(false);
                setTeachingViewEnabled(false);
            } else {
                setAssistantControls(true);
                if (CTabWnd *tabs = tabWindow())
                    tabs->setTabsEnabled(true);
                enableTeachingButtons(true, true, state == 5);
                // As the teacher's box: selecting it begins his running class again, so his
                // microphone opens and the room and the live state are re-sent.
                selectOption(L"AssistantStateCheck", state == 5);
            }
        } else {
            showApplySpeak(state, true);
        }
        showActivityFlags(std::uint16_t(actFlags), 0xFFFF);
    } else if (state != oldState) {
        const bool student = isStudentRole(role);
        if (!teacher && role != 5)
            showApplySpeak(state, false);
        if (state == 4) {
            showStudentMonitor(false);
            const bool onAir = (m_liveState[livestate::Flags] & livestate::ShareLive)
                               || livestate::isLive(m_liveState[livestate::CameraByte]);
            // Share and camera both go off when both are live: a class that is over keeps neither on the air.
            stopCameraAndShare(false);
            if (!onAir && publishMode()) {
                // Nothing of the teacher's own was live: the published document area leaves the CDN.
                captureDocWindow(false);
                if (trtc::ITRTCCloud *cloud = TRTCCloudCore::instance()->cloud())
                    cloud->stopPublishing();
            }
            setClassStateLabel(0);
            if (student) {
                // The class is over for a student: the documents leave his view and his microphone closes.
                showDocInMain(false);
                closeMic();
            }
            // Whoever ran the class only as the other's helper gets his own class controls back.
            if (role == 5 && oldState == 2) {
                setAssistantControls(true);
                restoreTeachingControls();
                selectOption(L"AssistantStateCheck", false, false);
                selectOption(L"AssistantSpeakCheck", false);
            } else if (teacher && oldState == 5) {
                restoreTeachingControls();
            }
        } else {
            if (student)
                showDocInMain(true);
            if (state == 2) {
                if (role == 5) {
                    stopCameraAndShare(oldState == 5);
                    setAssistantControls(false);
                    enableTeachingButtons(true, false, false);
                    setTeachingViewEnabled(false);
                    setRecorderSpeakerAudio(true);
                    if (oldState == 5) {
                        closeMic();
                        CLogger::instance().logf(L"@ Onassistant to Onrun, close mic!");
                    }
                } else if (teacher && context->roomInfo().publishMode) {
                    startPublishing();
                    captureDocWindow(true);
                }
            } else if (state == 5 && teacher) {
                stopCameraAndShare(false);
                enableTeachingButtons(true, false, false);
                setTeachingViewEnabled(false);
                setClassStateLabel(409);
            }
        }
        // The state first: a flag box's own handler may send the room record, which must carry it.
        const std::uint16_t changed = std::uint16_t(actFlags ^ context->actFlags());
        if (state <= 5)
            context->setRoomState(state);
        showActivityFlags(std::uint16_t(actFlags), changed);
        context->setActFlags(actFlags);
        CLogger::instance().logf(L"Infor : old room state(%d),room state(%d),camara state(%d)", int(oldState),
                                 int(state), int(m_liveState[16] >> 6));
    } else {
        // The speak and chat permissions and the marquee change without a new room state too.
        showActivityFlags(std::uint16_t(actFlags), std::uint16_t(actFlags ^ context->actFlags()));
        context->setActFlags(actFlags);
    }
    // The state applied, not the stored one: a handed-over presenter applies state 4 before storing it.
    if (teacher || role == 5)
        muteLocalVideo(state != 2 && state != 5);
}

void MainWndBase::showActivityFlags(std::uint16_t flags, std::uint16_t changed)
{
    // Quietly: the combos' own notifications send the room record, which would echo this one back.
    const struct {
        const wchar_t *name;
        std::uint16_t bit;
    } combos[] = {{L"SpeakOptionCombo", 0x0001}, {L"ChatOptionCombo", 0x0002}};
    for (const auto &c : combos)
        if (changed & c.bit)
            if (auto *combo = dynamic_cast<CTQMenuComboUI *>(control(c.name)))
                combo->SelectItem((flags & c.bit) ? 0 : 1, false);
    if (changed & 0x0008) {
        // The box's handler sends the room record with the stored word: that must be the word
        // received, not the one it replaces, with only the marquee bit left for the handler to change.
        CGlobalContext *context = CGlobalContext::instance();
        context->setActFlags((flags & ~0x0008u) | (context->actFlags() & 0x0008u));
        selectOption(L"MarqueeCheck", (flags & 0x0008) != 0);
    }
}

void MainWndBase::setTeachingViewEnabled(bool enabled)
{
    if (CTabWnd *tabs = tabWindow())
        tabs->setTabsEnabled(enabled);
    if (CLiveAVWnd *live = presenterWindow())
        live->showVideoOptionCombo(enabled);
}

void MainWndBase::restoreTeachingControls()
{
    enableTeachingButtons(true, true, false);
    setTeachingViewEnabled(true);
    if (CTabWnd *tabs = tabWindow())
        if (livestate::isLive(m_liveState[livestate::DocumentByte]))
            tabs->setPptToolBarVisible(true);
}

void MainWndBase::showApplySpeak(std::uint32_t state, bool initial)
{
    DuiLib::CControlUI *apply = control(L"ApplySpeakCheck");
    if (!apply)
        return;
    const int role = CGlobalContext::instance()->userRole();
    if (state == 4)
        apply->SetVisible(false);
    else if (initial)
        apply->SetVisible((state == 2 || state == 5) && role != 250
                          && !(CGlobalContext::instance()->roomInfo().publishMode && isStudentRole(role)));
    else if (isStudentRole(role))
        apply->SetVisible(true);
}

void MainWndBase::setAssistantControls(bool assistant)
{
    if (DuiLib::CControlUI *check = control(L"ClassStateCheck"))
        check->SetVisible(false);
    // The other box hides: the room-state changes show "AssistantSpeakCheck" with the other two
    // hidden, and a box left visible would offer both at once.
    if (DuiLib::CControlUI *check = control(L"AssistantStateCheck"))
        check->SetVisible(assistant);
    if (DuiLib::CControlUI *check = control(L"AssistantSpeakCheck"))
        check->SetVisible(!assistant);
}

} // namespace tessaly
