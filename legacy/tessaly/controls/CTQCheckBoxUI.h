#pragma once
// The kit's check box that also reports the pointer entering and leaving.
#include "duilib/UICommonControls.h"

namespace tessaly {

class CTQCheckBoxUI : public DuiLib::CCheckBoxUI
{
public:
    LPCTSTR GetClass() const override { return L"TQCheckBoxUI"; }
    // Only "TQCheckBox": the skins find it by that name alone.
    LPVOID GetInterface(LPCTSTR name) override;
    void DoEvent(DuiLib::TEventUI &event) override;
};

} // namespace tessaly
