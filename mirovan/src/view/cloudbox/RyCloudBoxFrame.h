#pragma once
// The edition's cloud-disk frame: the same page with rounded corners.
#include "view/cloudbox/CloudBoxFrame.h"

class RyCloudBoxFrame : public CloudBoxFrame
{
    Q_OBJECT
public:
    explicit RyCloudBoxFrame(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
