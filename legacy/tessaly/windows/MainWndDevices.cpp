/*
 * Carries device choices and volume changes to the engine, with the check boxes of the function
 * bar acting as mute switches. No state is kept here: levels live with the caller and are reached
 * through the references in Volumes, so a level set by changeVolume() is what applyChoice() later
 * sends. Device ids are read from the global context and must be stored there before applyChoice()
 * runs.
 */
#include "MainWndDevices.h"
#include "MainWndSpeakers.h"

#include "app/CGlobalContext.h"
#include "media/TRTCCloudCore.h"

#include "duilib/UICommonControls.h"
#include "duilib/UIManager.h"

namespace tessaly {

DuiLib::CControlUI *MainWndDevices::functionBar(DuiLib::CPaintManagerUI &manager, int role)
{
    if (isTeacherRole(role) || role == 5)
        return manager.FindControl(L"LecTeacherFunctionBar");
    if (isStudentRole(role))
        return manager.FindControl(L"LecstudentFunctionBar");
    // A role of neither kind (4) has no function bar of its own in the teacher window.
    return nullptr;
}

DuiLib::COptionUI *MainWndDevices::ownBarCheck(DuiLib::CPaintManagerUI &manager, int role, const wchar_t *name)
{
    DuiLib::CControlUI *bar = manager.FindControl(isTeacherRole(role) || role == 5 ? L"LecTeacherFunctionBar"
                                                                                          : L"LecstudentFunctionBar");
    // Searched inside the bar only, as the same box names are looked up in either bar.
    return bar ? dynamic_cast<DuiLib::COptionUI *>(manager.FindSubControlByName(bar, name)) : nullptr;
}

DuiLib::COptionUI *MainWndDevices::barCheck(DuiLib::CPaintManagerUI &manager, int role, const wchar_t *name)
{
    DuiLib::CControlUI *bar = functionBar(manager, role);
    return bar ? dynamic_cast<DuiLib::COptionUI *>(manager.FindSubControlByName(bar, name)) : nullptr;
}

std::uint16_t MainWndDevices::applyChoice(DuiLib::CPaintManagerUI &manager, int kind, int value, const Volumes &volumes)
{
    CGlobalContext *context = CGlobalContext::instance();
    TRTCCloudCore *core = TRTCCloudCore::instance();
    const int role = context->userRole();
    switch (kind) {
    case 1:
        core->selectCamera(context->cameraId());
        return CameraChosen;
    case 2: {
        core->selectMic(context->micId());
        const DuiLib::COptionUI *mic = ownBarCheck(manager, role, L"MicCheck");
        // A missing box counts as ticked. With a level of 80 and the box unticked the engine gets
        // 0, while the stored level stays 80.
        core->setMicVolume(!mic || mic->IsSelected() ? volumes.mic : 0);
        return MicChosen;
    }
    case 3: {
        core->selectSpeaker(context->speakerId());
        const DuiLib::COptionUI *speaker = ownBarCheck(manager, role, L"SpeakerCheck");
        core->setSpeakerVolume(!speaker || speaker->IsSelected() ? volumes.speaker : 0);
        return 0;
    }
    case 5:
    case 6: {
        // Both levels go to the engine together, so the one not being changed comes from the
        // stored options. Without an engine the new value is still stored.
        OptionInfo options = context->options();
        // The whiteness is kept as the byte the store reads back after a restart.
        if (kind == 5)
            options.skin_smooth = value;
        else
            options.skin_white = std::uint8_t(value);
        if (trtc::ITRTCCloud *engine = core->cloud())
            engine->setBeautyStyle(1, std::uint32_t(options.skin_smooth), std::uint32_t(options.skin_white), 0);
        context->setOptions(options);
        return 0;
    }
    default:
        return 0;
    }
}

void MainWndDevices::changeVolume(int kind, std::uint32_t value, const Volumes &volumes)
{
    const std::uint32_t state = CGlobalContext::instance()->roomState();
    const bool running = state == 2 || state == 5;
    if (kind == 2) {
        // Kept even while no class runs: a level of 60 set then reaches the engine with the next
        // microphone choice.
        volumes.mic = value;
        if (running)
            TRTCCloudCore::instance()->setMicVolume(value);
    } else if (kind == 1) {
        volumes.speaker = value;
        // The playout volume by the cloud wrapper's own name (setPlayoutVolume is the same call).
        if (running)
            TRTCCloudCore::instance()->setSpeakerVolume(value);
    }
}

void MainWndDevices::switchVolume(DuiLib::CPaintManagerUI &manager, int kind, bool on)
{
    // Any other kind has no box and changes nothing.
    const wchar_t *name = kind == 2 ? L"MicCheck" : kind == 1 ? L"SpeakerCheck" : nullptr;
    if (!name)
        return;
    if (DuiLib::COptionUI *box = ownBarCheck(manager, CGlobalContext::instance()->userRole(), name))
        box->Selected(on);
}

} // namespace tessaly
