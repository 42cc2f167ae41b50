#pragma once
// The device choices and volumes the classic and teacher windows apply alike: the settings
// window's choice (2032), the volume popup's level (2044) and switch (2045), on the check boxes
// of the own role's function bar.
#include "win32/Win32Types.h"

#include <cstdint>

namespace DuiLib {
class CControlUI;
class COptionUI;
class CPaintManagerUI;
} // namespace DuiLib

namespace tessaly {

class MainWndDevices
{
public:
    // Status bits of the window's flags a choice sets.
    static constexpr std::uint16_t CameraChosen = 0x1000;
    static constexpr std::uint16_t MicChosen = 0x0800;

    // "LecTeacherFunctionBar" for roles 3, 5 and 128, "LecstudentFunctionBar" for student-like
    // roles; null for any other role or a missing bar.
    static DuiLib::CControlUI *functionBar(DuiLib::CPaintManagerUI &manager, int role);
    // A check box of that bar ("MicCheck", "SpeakerCheck"), or null.
    static DuiLib::COptionUI *barCheck(DuiLib::CPaintManagerUI &manager, int role, const wchar_t *name);
    // The same box where the volume slider's switch and the classic window's device choice look
    // for it: "LecTeacherFunctionBar" for roles 3, 5 and 128, "LecstudentFunctionBar" for every
    // other role (the pinned role 4 too); null for a missing bar or box.
    static DuiLib::COptionUI *ownBarCheck(DuiLib::CPaintManagerUI &manager, int role, const wchar_t *name);

    // The window's volume levels, which the operations read and set.
    struct Volumes
    {
        std::uint32_t &mic;
        std::uint32_t &speaker;
    };

    // 2032: 1 the stored camera, 2 the stored microphone (its volume, 0 while "MicCheck" is
    // there and unticked), 3 the stored speaker likewise with "SpeakerCheck", 5 beauty and 6
    // whiteness levels (stored in the options). The status bits to set come back.
    static std::uint16_t applyChoice(DuiLib::CPaintManagerUI &manager, int kind, int value, const Volumes &volumes);
    // 2044: 2 microphone, 1 speaker; set in the engine only while the class runs (2 or 5).
    static void changeVolume(int kind, std::uint32_t value, const Volumes &volumes);
    // 2045: ticks or unticks the own bar's "MicCheck" (2) or "SpeakerCheck" (1).
    static void switchVolume(DuiLib::CPaintManagerUI &manager, int kind, bool on);
};

} // namespace tessaly
