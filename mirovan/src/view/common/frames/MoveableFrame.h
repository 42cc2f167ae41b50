#pragma once
// A floating frame dragged by any point of its surface and kept inside the main window while
// dragged (the movable chat window and the floating explore frame).
#include "view/common/FrameBase.h"

#include <QPoint>

class MoveableFrame : public FrameBase
{
public:
    explicit MoveableFrame(QWidget *parent = nullptr);
    ~MoveableFrame() override;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    bool pressed_ = false;
    QPoint pressPosition_; // frame coordinates
};
