#pragma once
// The student monitor's column: tiles stack from top to bottom; a null tile is refused.
#include "duilib/UIContainer.h"

namespace tessaly {

class CMonitorListUI : public DuiLib::CVerticalLayoutUI
{
public:
    LPCTSTR GetClass() const override { return L"MonitorListUI"; }
    LPVOID GetInterface(LPCTSTR name) override;
    bool Add(DuiLib::CControlUI *control) override;
    bool RemoveAt(int index, bool doNotDestroy = false) override;
};

} // namespace tessaly
