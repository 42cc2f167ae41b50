#pragma once
// The document tab's drop-down: the client's drop-down window under its own window class, below
// the tab's drop-down button (right-aligned to it when the tab names a drop width) or above the
// button where it would leave the work area. Escape closes it, other keys go to the tab.
#include "controls/CItemDropWnd.h"

namespace tessaly {

class CTQDocTabUI;

class CTQComboWnd : public CItemDropWnd
{
public:
    // `closed` runs once the window is gone.
    explicit CTQComboWnd(std::function<void()> closed);
    // Places the window by the tab's drop-down button and its visible entries, creates and shows
    // it; false when it was not created, the object deleted then.
    bool Init(CTQDocTabUI *tab);
};

} // namespace tessaly
