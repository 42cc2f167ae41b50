#pragma once
// The menu combo's drop-down: the client's drop-down window under its own window class, below the
// combo (right-aligned to it when the combo names a drop width) or above it where it would leave
// the work area.
#include "controls/CItemDropWnd.h"

namespace tessaly {

class CTQMenuComboUI;

class CTQMenuComboWnd : public CItemDropWnd
{
public:
    // `closed` runs once the window is gone.
    explicit CTQMenuComboWnd(std::function<void()> closed);
    // Places the window by the combo and its visible entries, creates and shows it; false when it
    // was not created.
    bool Init(CTQMenuComboUI *owner);
};

} // namespace tessaly
