#pragma once
// The overlay window of a seat: a frameless translucent top-level kept exactly over the seat's
// native canvas, carrying every widget that must show above the video.
#include "view/common/FrameBase.h"

class VideoForegroundFrame : public FrameBase
{
    Q_OBJECT
public:
    explicit VideoForegroundFrame(QWidget *parent);

    void mouseEnter() override;
    void mouseLeave() override;

public slots:
    void raise() { QWidget::raise(); }
    void lower() { QWidget::lower(); }

signals:
    void signal_enter(bool isEnter);

protected:
    void mousePressEvent(QMouseEvent *event) override;
};
