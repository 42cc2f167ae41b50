#pragma once
// The edition's volume popup: a horizontal slider on a dark rounded frame, below its anchor.
#include "view/device/VolumePopupView.h"

class RyVolumePopupView : public VolumePopupView
{
    Q_OBJECT
public:
    explicit RyVolumePopupView(QWidget *parent = nullptr);

public slots:
    void initUi() override;
    void showAt(QWidget *anchor) override;
};
