#pragma once
// The class-room actions popup that the small-class tool case opens beside itself. Its actions
// come with the explore frames; until then it is an empty dark panel that closes like every
// anchored popup.
#include "view/common/basepopupview/BasePopupView.h"

class XRoomPopUp : public BasePopupView
{
    Q_OBJECT
public:
    explicit XRoomPopUp(QWidget *parent = nullptr);

    void initContent(QWidget *centerFrame) override;
};
