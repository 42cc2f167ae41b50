#pragma once
// The edition's volume popup: the base slider on the header bar's dark background.
#include "view/device/VolumePopupView.h"

class RyVolumePopupView : public VolumePopupView
{
    Q_OBJECT
public:
    explicit RyVolumePopupView(QWidget *parent = nullptr);

    void initialize() override;
};
