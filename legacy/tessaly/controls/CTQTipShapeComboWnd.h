#pragma once
// The shape picker's list: the client's drop-down window under its own window class, in the
// picker's list colours, below the picker (or above it where it would leave the work area) or
// beside its right edge.
#include "controls/CItemDropWnd.h"

namespace tessaly {

class CTQTipShapeComboUI;

class CTQTipShapeComboWnd : public CItemDropWnd
{
public:
    // `closed` runs once the window is gone.
    explicit CTQTipShapeComboWnd(std::function<void()> closed);
    // Places the window by the picker and its visible entries, creates and shows it; false when
    // it was not created.
    bool Init(CTQTipShapeComboUI *picker);
};

} // namespace tessaly
