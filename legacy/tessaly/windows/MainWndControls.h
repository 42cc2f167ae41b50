#pragma once
// The custom controls the main windows' skins create by tag (case-insensitive), one routine for
// every main window.
#include "duilib/UIControl.h"

namespace tessaly {

// Null for a tag that is not one of the main windows' controls.
DuiLib::CControlUI *createMainWndControl(LPCTSTR className);

} // namespace tessaly
