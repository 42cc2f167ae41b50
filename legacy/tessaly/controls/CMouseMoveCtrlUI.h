#pragma once
// A button that reports the pointer entering, leaving and pressing as notifications (with the
// mouse event's wParam and lParam) instead of showing hot or pushed states.
#include "duilib/UICommonControls.h"

namespace tessaly {

class CMouseMoveCtrlUI : public DuiLib::CButtonUI
{
public:
    LPCTSTR GetClass() const override { return L"MouseMoveCtrlUI"; }
    LPVOID GetInterface(LPCTSTR name) override;
    void DoEvent(DuiLib::TEventUI &event) override;
};

} // namespace tessaly
